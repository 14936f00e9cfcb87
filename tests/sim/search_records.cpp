/*
 * Byte-level helpers for the search records: big-endian number writers and readers, fixed
 * NUL-padded text fields, and the layouts of the network block and the crop payload. Each layout's
 * writer and reader use the same offsets, so a value written and read back comes out unchanged,
 * except for text longer than its field.
 */
#include "sim/search_records.h"

#include <cstring>

namespace sim::search {

void be16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v >> 8);
  p[1] = uint8_t(v & 0xFF);
}

void be32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (24 - 8 * i));
}

uint16_t rd16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

uint32_t rd32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// A string as long as the field or longer is stored without a terminator: 40 characters into a
// 32-byte field keep 32 bytes, and read_text gives back those 32.
void text(uint8_t* field, size_t size, const std::string& s) {
  std::memset(field, 0, size);
  std::memcpy(field, s.data(), s.size() < size ? s.size() : size);
}

std::string read_text(const uint8_t* field, size_t size) {
  size_t n = 0;
  while (n < size && field[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(field), n);
}

// Bytes 214 and 215 are padding and stay zero; the last field ends at 344, which is kNetBlockSize.
void write_net_block(uint8_t* b, const NetBlock& n) {
  std::memset(b, 0, kNetBlockSize);
  text(b + 0, 64, n.ipv4);
  text(b + 64, 64, n.netmask);
  text(b + 128, 64, n.gateway);
  text(b + 192, 20, n.mac);
  b[212] = n.dhcp;
  b[213] = n.auto_dns;
  text(b + 216, 64, n.dns1);
  text(b + 280, 64, n.dns2);
}

NetBlock read_net_block(const uint8_t* b) {
  NetBlock n;
  n.ipv4 = read_text(b + 0, 64);
  n.netmask = read_text(b + 64, 64);
  n.gateway = read_text(b + 128, 64);
  n.mac = read_text(b + 192, 20);
  n.dhcp = b[212];
  n.auto_dns = b[213];
  n.dns1 = read_text(b + 216, 64);
  n.dns2 = read_text(b + 280, 64);
  return n;
}

// Bytes 1 to 3 stay zero; negative coordinates travel as two's complement, and read_crop casts
// them back to the same signed values.
std::array<uint8_t, kCropSize> write_crop(const Crop& c) {
  std::array<uint8_t, kCropSize> p{};
  p[0] = c.enabled;
  be32(&p[4], uint32_t(c.x));
  be32(&p[8], uint32_t(c.y));
  be32(&p[12], uint32_t(c.width));
  be32(&p[16], uint32_t(c.height));
  return p;
}

Crop read_crop(const uint8_t* p) {
  Crop c;
  c.enabled = p[0];
  c.x = int32_t(rd32(p + 4));
  c.y = int32_t(rd32(p + 8));
  c.width = int32_t(rd32(p + 12));
  c.height = int32_t(rd32(p + 16));
  return c;
}

}  // namespace sim::search
