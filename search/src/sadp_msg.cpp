/*
 * Encodes and decodes the search datagram: fixed-offset big-endian numbers and fixed-size text
 * fields in a 200-byte header, then the payload. Both receive paths read the header numbers, check
 * the length field against what arrived, and XOR-descramble version-1 text fields and payload.
 * They then keep only answers addressed to the caller's id. build_request writes texts, payload
 * and scramble first, then the header numbers, which the scramble never touches.
 */
#include "search/src/sadp_msg.h"

#include "search/vuri_zer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace sadp {

uint16_t get_be16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }

uint32_t get_be32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

void put_be16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v >> 8);
  p[1] = uint8_t(v);
}

void put_be32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}

Header read_header(const uint8_t* d) {
  Header h;
  h.msg_id = get_be32(d + kOffMsgId);
  h.req_no = get_be32(d + kOffReqNo);
  h.type = get_be16(d + kOffType);
  h.dir = get_be16(d + kOffDir);
  h.port = get_be16(d + kOffPort);
  h.version = get_be16(d + kOffVersion);
  h.status = int32_t(get_be32(d + kOffStatus));
  h.payload_len = get_be32(d + kOffPayloadLen);
  return h;
}

void write_header_numbers(uint8_t* d, const Header& h) {
  put_be32(d + kOffMsgId, h.msg_id);
  put_be32(d + kOffReqNo, h.req_no);
  put_be16(d + kOffType, h.type);
  put_be16(d + kOffDir, h.dir);
  put_be16(d + kOffPort, h.port);
  put_be16(d + kOffVersion, h.version);
  put_be32(d + kOffStatus, uint32_t(h.status));
  put_be32(d + kOffPayloadLen, h.payload_len);
}

// Parses decimal digits after the first "#v", clamping at 0xFFFF. For example "cam#v12" gives 12,
// "#v70000" gives 65535, and "#vx" gives 0.
uint16_t version_of(const char* dst_id) {
  if (dst_id == nullptr) return 0;
  const char* v = std::strstr(dst_id, "#v");
  if (v == nullptr) return 0;
  v += 2;
  unsigned long n = 0;
  bool any = false;
  while (*v >= '0' && *v <= '9') {
    any = true;
    n = n * 10 + unsigned(*v - '0');
    // Clamping on every digit keeps n bounded, so long digit runs cannot overflow.
    if (n > 0xFFFF) n = 0xFFFF;
    ++v;
  }
  return any ? uint16_t(n) : 0;
}

// Covers the user and password fields and the payload only, so the numbers read by read_header
// stay readable whether or not the buffer is scrambled.
void scramble(uint8_t* d, size_t payload_len) {
  for (size_t i = 0; i < kUserSize; ++i) d[kOffUser + i] ^= uint8_t(SADP_SCRAMBLE_MASK);
  for (size_t i = 0; i < kPasswordSize; ++i) d[kOffPassword + i] ^= uint8_t(SADP_SCRAMBLE_MASK);
  for (size_t i = 0; i < payload_len; ++i) d[kHeaderSize + i] ^= uint8_t(SADP_SCRAMBLE_MASK);
}

bool udp_length_ok(size_t received, uint32_t payload_len) {
  // The first test keeps the subtraction from wrapping. For example, 208 received bytes need
  // payload_len 8.
  return received >= kHeaderSize && size_t(payload_len) == received - kHeaderSize;
}

bool raw_header_ok(size_t captured) { return captured >= kFrameHeaderSize; }

bool raw_payload_ok(size_t captured, uint32_t payload_len) {
  // For example, 300 captured bytes allow payload_len up to 84.
  return captured >= kFrameHeaderSize && size_t(payload_len) <= captured - kFrameHeaderSize;
}

void put_text(uint8_t* field, size_t size, const char* text) {
  std::memset(field, 0, size);
  if (text == nullptr) return;
  // A text of exactly `size` bytes fills the field with no terminator.
  size_t n = strnlen(text, size);
  std::memcpy(field, text, n);
}

bool id_equals(const uint8_t* field, const char* id) {
  // The length is capped at 64, so an id of more than 64 characters never matches.
  size_t n = strnlen(reinterpret_cast<const char*>(field), kIdSize);
  return std::strlen(id) == n && std::memcmp(field, id, n) == 0;
}

void copy_id(char out[64], const uint8_t* field) {
  std::memcpy(out, field, kIdSize);
  out[kIdSize - 1] = '\0';
}

bool read_udp_answer(uint8_t* dgram, size_t received, const char* own_id, Answer* out) {
  Header h = read_header(dgram);
  // The length check comes before the scramble, so the in-place XOR stays within the payload bytes
  // that arrived.
  if (!udp_length_ok(received, h.payload_len)) {
    std::printf("cu bad len msg %d != %d!\n", int(h.payload_len), int(received) - int(kHeaderSize));
    return false;
  }
  if (h.version == 1) scramble(dgram, h.payload_len);
  if (h.dir != kDirAnswer) return false;
  if (!id_equals(dgram + kOffDstId, own_id)) return false;
  out->h = h;
  copy_id(out->src_id, dgram + kOffSrcId);
  out->payload = dgram + kHeaderSize;
  return true;
}

bool read_raw_answer(const uint8_t* frame, size_t captured, const char* own_id, uint8_t* buf, size_t room,
                     Answer* out) {
  if (!raw_header_ok(captured)) return false;
  const uint8_t* dg = frame + kLinkHeaderSize;
  Header h = read_header(dg);
  if (!raw_payload_ok(captured, h.payload_len)) return false;
  // Frames carrying this adapter's own id as source are rejected before any copy.
  if (id_equals(dg + kOffSrcId, own_id)) return false;  // our own broadcast
  if (!id_equals(dg + kOffDstId, own_id) || h.dir != kDirAnswer) return false;
  size_t len = kHeaderSize + h.payload_len;  // fits: within what was captured
  if (len > room) return false;
  // Descrambling the copy in `buf` leaves the const captured frame untouched.
  std::memcpy(buf, dg, len);
  if (h.version == 1) scramble(buf, h.payload_len);
  out->h = h;
  copy_id(out->src_id, buf + kOffSrcId);
  out->payload = buf + kHeaderSize;
  return true;
}

size_t build_request(uint8_t* d, size_t room, const Request& r, uint16_t* version) {
  if (room < kHeaderSize || size_t(r.payload_len) > room - kHeaderSize) return 0;
  std::memset(d, 0, kHeaderSize + r.payload_len);
  put_text(d + kOffDstId, kIdSize, r.dst_id);
  // Forces a terminator when dst_id fills all 64 bytes.
  d[kOffDstId + kIdSize - 1] = 0;
  Header h;
  h.msg_id = r.msg_id;
  h.req_no = r.req_no;
  h.type = r.type;
  h.dir = kDirRequest;
  h.port = r.port;
  h.version = version_of(r.dst_id);
  h.payload_len = r.payload_len;
  if (r.user != nullptr) put_text(d + kOffUser, kUserSize, r.user);
  if (r.password != nullptr) put_text(d + kOffPassword, kPasswordSize, r.password);
  if (r.payload != nullptr && r.payload_len > 0) std::memcpy(d + kHeaderSize, r.payload, r.payload_len);
  // The texts and payload are scrambled before the numbers are written, so the length and version
  // fields go out unscrambled.
  if (h.version == 1) scramble(d, r.payload_len);
  write_header_numbers(d, h);
  if (version != nullptr) *version = h.version;
  return kHeaderSize + r.payload_len;
}

}  // namespace sadp
