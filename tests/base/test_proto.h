// A small frame protocol of the suites' own: an 8-byte header (0xA5 0x5A,
// 16-bit sequence, 32-bit payload length, big-endian) and the payload.
#pragma once

#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "base/base.h"

// Packet object the codec callbacks pass around as void*: test_unpack makes one on the heap,
// test_pack reads it, and test_free or Received::reader deletes it.
struct TestPacket {
  int seq = 0;
  std::string payload;
};

// Both the length arithmetic in test_frame_len and the payload offset in test_frame_parse rest on
// this header size.
inline constexpr int kTestHead = 8;

// Most significant byte first, as the header's length field is laid out.
inline void put_be32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

inline uint32_t get_be32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// The bytes of one frame, as a peer sends them.
inline std::string test_frame(int seq, const std::string& payload) {
  std::string f(kTestHead, '\0');
  uint8_t* h = reinterpret_cast<uint8_t*>(f.data());
  h[0] = 0xA5;
  h[1] = 0x5A;
  h[2] = static_cast<uint8_t>(seq >> 8);
  h[3] = static_cast<uint8_t>(seq);
  put_be32(h + 4, static_cast<uint32_t>(payload.size()));
  return f + payload;
}

// Returns 0 while more bytes are needed, J_ERR_BAD_FRAME when the first two bytes are not the
// marker, else the whole frame's length; a header announcing 5 payload bytes gives 13 once 13
// bytes are buffered and 0 before.
inline int test_frame_len(const uint8_t* start, const uint8_t* end) {
  if (end - start < kTestHead) return 0;
  if (start[0] != 0xA5 || start[1] != 0x5A) return J_ERR_BAD_FRAME;
  // Summed in 64 bits, so a length field near 2^32 cannot wrap around and look small.
  const uint64_t total = uint64_t(get_be32(start + 4)) + kTestHead;
  if (uint64_t(end - start) < total) return 0;
  return static_cast<int>(total);
}

// Relies on test_frame_len having checked the marker and bounds: the payload is everything from
// the header to end, not the length field.
inline int test_frame_parse(uint8_t* start, uint8_t* end, j_frame_info_t* info) {
  info->seq = (start[2] << 8) | start[3];
  info->payload = start + kTestHead;
  info->length = static_cast<int32_t>(end - start - kTestHead);
  return 0;
}

// Writes only the header and returns its size, so the caller can place the payload after it.
inline int test_frame_fmt(void* packet, int payload_len, uint8_t* buf, size_t size) {
  if (size < static_cast<size_t>(kTestHead)) return J_ERR_HEAD_SPACE;
  const TestPacket* p = static_cast<const TestPacket*>(packet);
  buf[0] = 0xA5;
  buf[1] = 0x5A;
  buf[2] = static_cast<uint8_t>(p->seq >> 8);
  buf[3] = static_cast<uint8_t>(p->seq);
  put_be32(buf + 4, static_cast<uint32_t>(payload_len));
  return kTestHead;
}

// Copies len payload bytes into a new TestPacket; the caller owns the result.
inline void* test_unpack(uint8_t* payload, int len, int seq) {
  TestPacket* p = new TestPacket;
  p->seq = seq;
  p->payload.assign(reinterpret_cast<const char*>(payload), static_cast<size_t>(len));
  return p;
}

inline int test_pack(void* packet, uint8_t* buf, size_t size) {
  const TestPacket* p = static_cast<const TestPacket*>(packet);
  // Returns -1 rather than write past a buffer too small for the payload.
  if (p->payload.size() > size) return -1;
  memcpy(buf, p->payload.data(), p->payload.size());
  return static_cast<int>(p->payload.size());
}

inline void test_free(void* packet) { delete static_cast<TestPacket*>(packet); }

// The callbacks in the field order of j_frame_ops and j_codec_ops.
inline const j_frame_ops kTestFrameOps = {test_frame_len, test_frame_parse, test_frame_fmt};
inline const j_codec_ops kTestCodecOps = {test_unpack, test_pack, test_free};

// Collects what a reader receives.
struct Received {
  std::mutex m;
  std::vector<TestPacket> packets;
  int refuse = 0;  // non-zero: the reader refuses with this value

  // Reader callback: when refuse is set it returns that value and leaves the packet alone;
  // otherwise it stores a copy and deletes the packet.
  static int reader(j_net_io_t*, void* packet, void* user) {
    Received* r = static_cast<Received*>(user);
    std::lock_guard<std::mutex> g(r->m);
    if (r->refuse) return r->refuse;
    TestPacket* p = static_cast<TestPacket*>(packet);
    r->packets.push_back(*p);
    // The copy is already stored, so the heap packet from test_unpack is deleted here.
    delete p;
    return 0;
  }
  size_t size() {
    std::lock_guard<std::mutex> g(m);
    return packets.size();
  }
};
