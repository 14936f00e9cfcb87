// Fuzz target of the search answers as the two transports receive them:
// UDP datagrams and captured raw frames, version 0 and version 1 (scrambled).
//
// Input: one byte whose low bit picks the transport (0 UDP, 1 raw frame),
// then the datagram or the frame. The adapter's own id is kOwnId.
#include <cstring>
#include <vector>

#include "search/src/sadp_msg.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

constexpr char kOwnId[] = "#02:00:00:00:00:01#42#v1";

volatile unsigned g_sink;  // keeps the payload's sum alive

// What an accepted answer must hold, checked byte by byte so that a read
// past the buffer shows.
void check(const sadp::Answer& a, const uint8_t* buf_end) {
  if (std::strlen(a.src_id) >= sizeof a.src_id) __builtin_trap();
  if (a.payload + a.h.payload_len > buf_end) __builtin_trap();
  unsigned sum = 0;
  for (uint32_t i = 0; i < a.h.payload_len; ++i) sum += a.payload[i];
  g_sink = sum;
}

}  // namespace

KESTRUNE_FUZZ_TARGET(search_answer) {
  if (size < 1) return 0;
  const bool raw = (data[0] & 1) != 0;
  ++data;
  --size;
  if (size > sadp::kBufferSize) return 0;  // neither transport reads more
  sadp::Answer a{};
  if (!raw) {
    // The receive buffer: the datagram, and zeros up to a header's length.
    std::vector<uint8_t> dgram(data, data + size);
    if (dgram.size() < sadp::kHeaderSize) dgram.resize(sadp::kHeaderSize, 0);
    if (!sadp::read_udp_answer(dgram.data(), size, kOwnId, &a)) return 0;
    check(a, dgram.data() + size);
    // Descrambling is its own inverse: scrambling again gives the datagram.
    if (a.h.version == 1) {
      sadp::scramble(dgram.data(), a.h.payload_len);
      if (std::memcmp(dgram.data(), data, size) != 0) __builtin_trap();
    }
    return 0;
  }
  std::vector<uint8_t> frame(data, data + size);
  std::vector<uint8_t> buf(sadp::kBufferSize);
  if (!sadp::read_raw_answer(frame.data(), frame.size(), kOwnId, buf.data(), buf.size(), &a)) return 0;
  check(a, buf.data() + buf.size());
  return 0;
}
