// Bit writer for parameter sets built in the tests (Exp-Golomb codes of
// ITU-T H.264 9.1 / H.265 9.2, emulation prevention of 7.4.1).
#pragma once

#include <cstdint>
#include <vector>

// Appends bits most significant first into bytes. bytes always holds ceil(nbits / 8) bytes, and
// their unused low bits are zero.
struct BitWriter {
  std::vector<uint8_t> bytes;
  int nbits = 0;
  // Writes the low n bits of v, pushing a fresh zero byte whenever nbits reaches a byte boundary.
  // For example, u(3, 5) on an empty writer gives bytes {0xA0} and nbits 3.
  void u(int n, uint32_t v) {
    for (int i = n - 1; i >= 0; --i) {
      if (nbits % 8 == 0) bytes.push_back(0);
      if ((v >> i) & 1) bytes.back() |= uint8_t(0x80 >> (nbits % 8));
      ++nbits;
    }
  }
  void ue(uint32_t v) {
    // Exp-Golomb: with x = v + 1, len counts the bits of x after its leading one. The code is then
    // len zeros followed by x in len + 1 bits. For v = 3, x = 4 and len = 2, giving 00100.
    uint64_t x = uint64_t(v) + 1;
    int len = 0;
    while ((x >> len) > 1) ++len;
    u(len, 0);
    u(len + 1, uint32_t(x));
  }
  // Positive v maps to 2v - 1 and the rest map to -2v, so se(-1) writes ue(2) and se(2) writes
  // ue(3).
  void se(int32_t v) { ue(v > 0 ? uint32_t(2 * v - 1) : uint32_t(-2 * v)); }
  // rbsp_trailing_bits
  void trailing() {
    u(1, 1);
    while (nbits % 8) u(1, 0);
  }
};

// NAL unit from a header and an RBSP, with emulation-prevention bytes.
inline std::vector<uint8_t> nal_escape(const std::vector<uint8_t>& header, const std::vector<uint8_t>& rbsp) {
  std::vector<uint8_t> out = header;
  int zeros = 0;
  for (uint8_t b : rbsp) {
    // After two zero bytes, a byte of 0-3 gets a 0x03 in front of it. The count then restarts, so
    // the inserted byte breaks the run. The header bytes are copied unescaped.
    if (zeros == 2 && b <= 3) {
      out.push_back(3);
      zeros = 0;
    }
    out.push_back(b);
    zeros = b == 0 ? zeros + 1 : 0;
  }
  return out;
}

struct H264SpsFields {
  uint32_t profile = 66;
  uint32_t chroma = 1;
  // With the defaults, 120 x 68 macroblocks are 1920 x 1088 samples. crop_b 4 removes 8 rows in
  // 4:2:0 frame coding, leaving 1080.
  uint32_t w_mbs_minus1 = 119, h_map_minus1 = 67;
  uint32_t frame_mbs_only = 1;
  bool crop = true;
  uint32_t crop_l = 0, crop_r = 0, crop_t = 0, crop_b = 4;
  uint32_t poc_type = 0;
  bool vui = false;  // aspect ratio, colour, timing, NAL HRD, restrictions
};

inline std::vector<uint8_t> h264_sps(const H264SpsFields& f) {
  BitWriter w;
  w.u(8, f.profile);
  w.u(8, 0);
  w.u(8, 40);
  w.ue(0);
  // Only these profile values carry the chroma and bit-depth fields, so f.chroma is ignored for
  // any other profile.
  if (f.profile == 100 || f.profile == 110 || f.profile == 122 || f.profile == 144) {
    w.ue(f.chroma);
    if (f.chroma == 3) w.u(1, 0);
    w.ue(0);
    w.ue(0);
    w.u(1, 0);
    w.u(1, 0);
  }
  w.ue(0);
  w.ue(f.poc_type);
  if (f.poc_type == 0) {
    w.ue(0);
  } else if (f.poc_type == 1) {
    w.u(1, 0);
    w.se(-1);
    w.se(2);
    w.ue(2);
    w.se(3);
    w.se(-4);
  }
  w.ue(1);
  w.u(1, 0);
  w.ue(f.w_mbs_minus1);
  w.ue(f.h_map_minus1);
  w.u(1, f.frame_mbs_only);
  if (!f.frame_mbs_only) w.u(1, 0);
  w.u(1, 1);
  w.u(1, f.crop ? 1 : 0);
  if (f.crop) {
    w.ue(f.crop_l);
    w.ue(f.crop_r);
    w.ue(f.crop_t);
    w.ue(f.crop_b);
  }
  w.u(1, f.vui ? 1 : 0);
  if (f.vui) {
    w.u(1, 1);
    w.u(8, 255);
    w.u(16, 16);
    w.u(16, 9);
    w.u(1, 0);
    w.u(1, 1);
    w.u(3, 5);
    w.u(1, 0);
    w.u(1, 1);
    w.u(8, 1);
    w.u(8, 1);
    w.u(8, 1);
    w.u(1, 0);
    w.u(1, 1);
    w.u(32, 1);
    w.u(32, 50);
    w.u(1, 1);
    w.u(1, 1);  // NAL HRD
    w.ue(0);
    w.u(4, 4);
    w.u(4, 6);
    w.ue(1000);
    w.ue(2000);
    w.u(1, 0);
    w.u(5, 23);
    w.u(5, 23);
    w.u(5, 23);
    w.u(5, 24);
    w.u(1, 0);  // no VCL HRD
    w.u(1, 0);  // low_delay_hrd_flag
    w.u(1, 0);
    w.u(1, 1);
    w.u(1, 1);
    w.ue(0);
    w.ue(0);
    w.ue(16);
    w.ue(16);
    w.ue(0);
    w.ue(4);
  }
  w.trailing();
  return nal_escape({0x67}, w.bytes);
}

inline std::vector<uint8_t> h265_sps(uint32_t width, uint32_t height, uint32_t sub_layers_minus1 = 0) {
  BitWriter w;
  w.u(4, 0);
  w.u(3, sub_layers_minus1);
  w.u(1, 1);
  // profile_tier_level: general part, 96 bits
  w.u(2, 0);
  w.u(1, 0);
  w.u(5, 1);
  w.u(32, 0x60000000);
  w.u(4, 0x9);
  w.u(32, 0);
  w.u(11, 0);
  w.u(1, 0);
  w.u(8, 120);
  // Each extra sub-layer sets both present flags, so each one later gets 88 profile bits and an
  // 8-bit level. The 2-bit fillers pad the flag list to eight entries.
  for (uint32_t i = 0; i < sub_layers_minus1; ++i) {
    w.u(1, 1);  // sub_layer_profile_present_flag
    w.u(1, 1);  // sub_layer_level_present_flag
  }
  if (sub_layers_minus1 > 0)
    for (uint32_t i = sub_layers_minus1; i < 8; ++i) w.u(2, 0);
  for (uint32_t i = 0; i < sub_layers_minus1; ++i) {
    w.u(32, 0);
    w.u(32, 0);
    w.u(24, 0);
    w.u(8, 90);
  }
  w.ue(0);
  w.ue(1);
  w.ue(width);
  w.ue(height);
  w.u(1, 1);  // conformance window
  w.ue(0);
  w.ue(0);
  w.ue(0);
  w.ue(4);
  w.trailing();
  return nal_escape({0x42, 0x01}, w.bytes);
}

inline std::vector<uint8_t> with_start_code(const std::vector<uint8_t>& nal) {
  std::vector<uint8_t> out = {0, 0, 0, 1};
  out.insert(out.end(), nal.begin(), nal.end());
  return out;
}
