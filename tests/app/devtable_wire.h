// Builds device-information payloads byte by byte, big-endian, for the main
// window's tests (independent of the program's decoder).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace devtable_wire {

// Fields of one record for Encode; the defaults fill every field of the first network block, while
// the empty third-block strings and zero use3 leave those bytes zero.
struct Device {
  std::string id = "dev";            // source id of the answer
  std::string dev_id_text = "own";   // the record's own first 64 bytes
  std::string sw = "V1.0", hw = "H1", serial = "SN";
  uint16_t word192 = 0;
  uint8_t type = 2;
  std::string ip1 = "192.0.2.100", mask1 = "255.255.255.0", mac1 = "00:00:00:00:00:01";
  uint8_t dhcp1 = 0;
  std::string ip3 = "", mask3 = "", mac3 = "";
  uint8_t dhcp3 = 0;
  uint32_t use3 = 0;
  uint16_t ports[4] = {8000, 554, 80, 1935};
};

// Copies at most `size` bytes and writes no terminator: a shorter string is padded only by the
// zeros Encode starts with, a string of exactly `size` bytes fills the field with no zero after
// it, and a longer one is cut.
inline void Put(std::vector<uint8_t>& b, size_t off, size_t size, const std::string& s) {
  std::memcpy(b.data() + off, s.data(), s.size() < size ? s.size() : size);
}
// High byte first: port 8000 (0x1F40) is written as 0x1F, then 0x40.
inline void Be16(std::vector<uint8_t>& b, size_t off, uint16_t v) {
  b[off] = static_cast<uint8_t>(v >> 8);
  b[off + 1] = static_cast<uint8_t>(v);
}
inline void Be32(std::vector<uint8_t>& b, size_t off, uint32_t v) {
  // Step i takes bits 24 - 8i upward, so 0x01020304 becomes the bytes 01 02 03 04.
  for (int i = 0; i < 4; ++i) b[off + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

inline std::vector<uint8_t> Encode(const Device& d) {
  // 1276 bytes, because the last field, the four ports, takes bytes 1268 to 1275.
  std::vector<uint8_t> b(1276, 0);
  Put(b, 0, 64, d.dev_id_text);
  Put(b, 96, 32, d.sw);
  Put(b, 128, 32, d.hw);
  Put(b, 160, 32, d.serial);
  Be16(b, 192, d.word192);
  b[194] = d.type;
  // Lays out one network block at `at`: the address at +0, the mask at +64, a 20-byte MAC at +192
  // and the DHCP flag at +212, and leaves +128 to +191 zero.
  auto block = [&](size_t at, const std::string& ip, const std::string& mask, const std::string& mac, uint8_t dhcp) {
    Put(b, at + 0, 64, ip);
    Put(b, at + 64, 64, mask);
    Put(b, at + 192, 20, mac);
    b[at + 212] = dhcp;
  };
  block(232, d.ip1, d.mask1, d.mac1, d.dhcp1);
  // use3 sits just before the second block, at 920 to 923, and the block starts at 924.
  Be32(b, 920, d.use3);
  block(924, d.ip3, d.mask3, d.mac3, d.dhcp3);
  for (int i = 0; i < 4; ++i) Be16(b, 1268 + 2 * i, d.ports[i]);
  return b;
}

}  // namespace devtable_wire
