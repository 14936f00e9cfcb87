// RTP packets built from RFC 3550 for the tests, with the device's header
// extension (profile 0x2X: frame type, number, length, time, subtype).
#pragma once

#include <cstdint>
#include <vector>

namespace rtpb {

struct DevExt {
  uint8_t type = 1;
  uint32_t no = 0;
  uint32_t len = 0;  // bytes of the whole assembled frame
  uint32_t time = 0;
  uint16_t subtype = 0;
  int words = 4;     // extension length in 32-bit words
};

inline void put16(std::vector<uint8_t>& v, uint16_t x) {
  v.push_back(uint8_t(x >> 8));
  v.push_back(uint8_t(x));
}
inline void put32(std::vector<uint8_t>& v, uint32_t x) {
  put16(v, uint16_t(x >> 16));
  put16(v, uint16_t(x));
}

inline std::vector<uint8_t> packet(uint8_t pt, uint16_t seq, uint32_t ts, const std::vector<uint8_t>& payload,
                                   const DevExt* ext = nullptr, bool marker = false, uint32_t ssrc = 0x11223344) {
  std::vector<uint8_t> p;
  p.push_back(uint8_t(0x80 | (ext ? 0x10 : 0)));
  p.push_back(uint8_t((marker ? 0x80 : 0) | (pt & 0x7F)));
  put16(p, seq);
  put32(p, ts);
  put32(p, ssrc);
  if (ext) {
    p.push_back(0x20);
    p.push_back(ext->type);
    put16(p, uint16_t(ext->words));
    std::vector<uint8_t> body;
    put32(body, ext->no);
    put32(body, ext->len);
    put32(body, ext->time);
    put16(body, ext->subtype);
    put16(body, 0);
    body.resize(size_t(ext->words) * 4, 0);
    p.insert(p.end(), body.begin(), body.end());
  }
  p.insert(p.end(), payload.begin(), payload.end());
  return p;
}

// The packet with RFC 3550 padding: the P bit and `n` bytes, the last of
// which holds `count` (n when 0).
inline std::vector<uint8_t> padded(std::vector<uint8_t> p, uint8_t n, int count = -1) {
  p[0] |= 0x20;
  for (uint8_t i = 1; i < n; ++i) p.push_back(0xA5);
  p.push_back(uint8_t(count < 0 ? n : count));
  return p;
}

// RTCP sender report (RFC 3550 6.4.1) with no report blocks.
inline std::vector<uint8_t> sender_report(uint32_t ssrc, uint32_t ntp_hi, uint32_t ntp_lo) {
  std::vector<uint8_t> p = {0x80, 200, 0, 6};
  put32(p, ssrc);
  put32(p, ntp_hi);
  put32(p, ntp_lo);
  put32(p, 0x1000);  // RTP timestamp
  put32(p, 10);      // packets
  put32(p, 1000);    // octets
  return p;
}

}  // namespace rtpb
