/*
 * Converts between raw search datagrams and Wire records. parse_wire reads the fixed 200-byte
 * header at set offsets and then the payload, and encode_wire writes the same layout. Both XOR
 * version 1 fields with the same mask, so encoding and then parsing gives back the record.
 * wire_version reads the version that a destination id asks for.
 */
#include "sim/search_wire.h"

#include "search/vuri_zer.h"
#include "sim/search_records.h"

#include <cstring>

namespace sim::search {

uint8_t scramble_mask() { return uint8_t(SADP_SCRAMBLE_MASK); }

// Examples: "DEV#v12x" gives 12, and "DEV#v" gives 0 because no digit follows. The value is
// clamped at 65535 on each digit, so a long run of digits cannot overflow.
uint16_t wire_version(const std::string& dst_id) {
  size_t at = dst_id.find("#v");
  if (at == std::string::npos) return 0;
  unsigned v = 0;
  bool any = false;
  for (size_t i = at + 2; i < dst_id.size() && dst_id[i] >= '0' && dst_id[i] <= '9'; ++i) {
    any = true;
    v = v * 10 + unsigned(dst_id[i] - '0');
    if (v > 0xFFFF) v = 0xFFFF;
  }
  return any ? uint16_t(v) : 0;
}

bool parse_wire(const uint8_t* p, size_t n, Wire& w) {
  if (n < kWireHeader) return false;
  uint32_t len = rd32(p + 196);
  // The check above keeps n - kWireHeader from underflowing. A length larger than the bytes
  // received rejects the datagram, while extra bytes after the payload are ignored.
  if (len > n - kWireHeader) return false;
  w.src_id = read_text(p, 64);
  w.dst_id = read_text(p + 64, 64);
  w.msg_id = rd32(p + 128);
  w.req_no = rd32(p + 132);
  w.type = rd16(p + 136);
  w.dir = rd16(p + 138);
  w.port = rd16(p + 140);
  w.version = rd16(p + 142);
  w.status = int32_t(rd32(p + 144));
  uint8_t user[32], pass[16];
  std::memcpy(user, p + 148, 32);
  std::memcpy(pass, p + 180, 16);
  w.payload.assign(p + kWireHeader, p + kWireHeader + len);
  // The mask is removed from local copies after the header numbers are read, so those numbers are
  // never masked. Any version other than 1 is taken as it is.
  if (w.version == 1) {
    for (auto& b : user) b ^= scramble_mask();
    for (auto& b : pass) b ^= scramble_mask();
    for (auto& b : w.payload) b ^= scramble_mask();
  }
  w.user = read_text(user, 32);
  w.password = read_text(pass, 16);
  return true;
}

std::vector<uint8_t> encode_wire(const Wire& w, int length_skew) {
  std::vector<uint8_t> out(kWireHeader + w.payload.size(), 0);
  uint8_t* p = out.data();
  text(p, 64, w.src_id);
  text(p + 64, 64, w.dst_id);
  be32(p + 128, w.msg_id);
  be32(p + 132, w.req_no);
  be16(p + 136, w.type);
  be16(p + 138, w.dir);
  be16(p + 140, w.port);
  be16(p + 142, w.version);
  be32(p + 144, uint32_t(w.status));
  text(p + 148, 32, w.user);
  text(p + 180, 16, w.password);
  // Only the length field is skewed; the buffer still holds the real payload. For example, a
  // 10-byte payload with skew 5 writes 15, which parse_wire rejects because 15 > 10.
  be32(p + 196, uint32_t(int64_t(w.payload.size()) + length_skew));
  if (!w.payload.empty()) std::memcpy(p + kWireHeader, w.payload.data(), w.payload.size());
  if (w.version == 1) {
    // Bytes 148 to 195 are the user name and password fields; the length field at 196 is left
    // unmasked.
    for (size_t i = 148; i < 196; ++i) p[i] ^= scramble_mask();
    for (size_t i = kWireHeader; i < out.size(); ++i) p[i] ^= scramble_mask();
  }
  return out;
}

}  // namespace sim::search
