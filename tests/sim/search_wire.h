// The search datagram as a simulated device reads and writes it: a 200-byte
// header (source id 64, destination id 64, message id, request number, type,
// direction, port, version, status, user name 32, password 16, payload
// length), then the payload. Numbers big-endian; version 1 scrambles the
// user name, password and payload with the protocol's mask byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sim::search {

constexpr size_t kWireHeader = 200;
constexpr size_t kLinkHeader = 16;
constexpr uint16_t kEtherTypeMode0 = 0x8888;
constexpr uint16_t kEtherTypeMode1 = 0x8887;

struct Wire {
  std::string src_id, dst_id;
  uint32_t msg_id = 0;
  uint32_t req_no = 0;
  uint16_t type = 0;   // 1 data, 2 query
  uint16_t dir = 0;    // 1 request, 2 answer
  uint16_t port = 0;
  uint16_t version = 0;
  int32_t status = 0;
  std::string user, password;
  std::vector<uint8_t> payload;
};

uint8_t scramble_mask();
// The version a destination id asks for: the number after its first "#v".
uint16_t wire_version(const std::string& dst_id);
// Reads a datagram of `n` bytes; false when it is shorter than its header or
// than its length field says. Unscrambles version 1.
bool parse_wire(const uint8_t* p, size_t n, Wire& w);
// Writes a datagram; scrambles version 1. `length_skew` is added to the
// length field only (to make a malformed datagram).
std::vector<uint8_t> encode_wire(const Wire& w, int length_skew = 0);

}  // namespace sim::search
