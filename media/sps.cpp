// Picture size from H.264 and H.265 sequence parameter sets.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "media/media.h"

namespace {

// Bits most significant first; a bit at or past the end reads as 0.
struct bit_reader {
  const uint8_t* data;
  size_t len;
  size_t bit = 0;

  uint32_t u1() {
    if (bit >= len * 8) return 0;
    uint32_t v = (data[bit >> 3] >> (7 - (bit & 7))) & 1;
    ++bit;
    return v;
  }
  uint32_t u(int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 1) | u1();
    return v;
  }
  void skip(size_t n) { bit += n; }
  uint32_t ue() {
    int zeros = 0;
    while (zeros < 32 && bit < len * 8 && u1() == 0) ++zeros;
    if (zeros == 0) return 0;
    uint64_t b = u(zeros);
    return uint32_t((uint64_t(1) << zeros) - 1 + b);
  }
  int32_t se() {
    uint32_t k = ue();
    return (k & 1) ? int32_t((k + 1) / 2) : -int32_t(k / 2);
  }
};

// ---- H.264

struct h264_sps {
  uint32_t profile_idc, level_idc, id;
  uint32_t chroma_format_idc;
  uint32_t pic_width_in_mbs_minus1, pic_height_in_map_units_minus1;
  uint32_t frame_mbs_only_flag;
  uint32_t crop_left, crop_right, crop_top, crop_bottom;
  int32_t offset_for_ref_frame[256];
  int32_t scaling[8][64];
};

// 0 NAL units: none; else the length, -1 when the unit runs to the end.
int h264_nal_find(const uint8_t* data, int len, int* start, int* end) {
  int i = 0;
  for (;;) {
    if (len - i < 5) return 0;
    if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
      i += 3;
      break;
    }
    if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 0 && data[i + 3] == 1) {
      i += 4;
      break;
    }
    ++i;
  }
  *start = i;
  for (int j = i; j + 3 <= len; ++j) {
    if (data[j] == 0 && data[j + 1] == 0 && (data[j + 2] == 0 || data[j + 2] == 1)) {
      *end = j;
      return j - i;
    }
  }
  *end = len;
  return -1;
}

// From the second byte on: 00 00 03 becomes 00 00, 00 00 01 ends the copy.
void h264_nal_unescape(const uint8_t* nal, int len, std::vector<uint8_t>* out) {
  out->clear();
  if (len < 2) return;
  int i = 1;
  while (i < len) {
    if (i + 2 < len && nal[i] == 0 && nal[i + 1] == 0 && nal[i + 2] == 3) {
      out->push_back(0);
      out->push_back(0);
      i += 3;
      continue;
    }
    if (i + 2 < len && nal[i] == 0 && nal[i + 1] == 0 && nal[i + 2] == 1) break;
    out->push_back(nal[i++]);
  }
}

void scaling_list(bit_reader& br, int32_t* list, int size) {
  int32_t last = 8, next = 8;
  for (int j = 0; j < size; ++j) {
    if (next != 0) next = (last + br.se() + 256) % 256;
    list[j] = next == 0 ? last : next;
    last = list[j];
  }
}

// False when the set cannot be read within its own bounds.
bool read_h264_sps(bit_reader& br, h264_sps* s) {
  s->profile_idc = br.u(8);
  br.u(4);  // constraint_set0..3
  br.u(4);  // reserved_zero_4bits
  s->level_idc = br.u(8);
  s->id = br.ue();
  const uint32_t p = s->profile_idc;
  if (p == 100 || p == 110 || p == 122 || p == 144) {
    s->chroma_format_idc = br.ue();
    if (s->chroma_format_idc == 3) br.u1();
    br.ue();  // bit_depth_luma_minus8
    br.ue();  // bit_depth_chroma_minus8
    br.u1();  // qpprime_y_zero_transform_bypass_flag
    if (br.u1()) {
      for (int i = 0; i < 8; ++i)
        if (br.u1()) scaling_list(br, s->scaling[i], i < 6 ? 16 : 64);
    }
  }
  br.ue();  // log2_max_frame_num_minus4
  uint32_t poc_type = br.ue();
  if (poc_type == 0) {
    br.ue();
  } else if (poc_type == 1) {
    br.u1();
    br.se();
    br.se();
    uint32_t n = br.ue();
    if (n > 255) return false;
    for (uint32_t i = 0; i < n; ++i) s->offset_for_ref_frame[i] = br.se();
  }
  br.ue();  // num_ref_frames
  br.u1();  // gaps_in_frame_num_value_allowed_flag
  s->pic_width_in_mbs_minus1 = br.ue();
  s->pic_height_in_map_units_minus1 = br.ue();
  s->frame_mbs_only_flag = br.u1();
  if (!s->frame_mbs_only_flag) br.u1();
  br.u1();  // direct_8x8_inference_flag
  if (br.u1()) {
    s->crop_left = br.ue();
    s->crop_right = br.ue();
    s->crop_top = br.ue();
    s->crop_bottom = br.ue();
  }
  // The VUI and the trailing bits follow; the size is known by now.
  return true;
}

// ---- H.265

const uint8_t* h265_startcode_find(const uint8_t* p, const uint8_t* end) {
  if (end - p < 4) return end;
  const uint8_t* last = end - 3;
  while (p < last && (reinterpret_cast<uintptr_t>(p) & 3)) {
    if (p[0] == 0 && p[1] == 0 && p[2] == 1) return p;
    ++p;
  }
  while (p + 4 <= last) {
    uint32_t w;
    memcpy(&w, p, 4);
    if ((w - 0x01010101u) & ~w & 0x80808080u) {
      for (int k = 0; k < 4; ++k)
        if (p[k] == 0 && p[k + 1] == 0 && p[k + 2] == 1) return p + k;
    }
    p += 4;
  }
  for (; p < last; ++p)
    if (p[0] == 0 && p[1] == 0 && p[2] == 1) return p;
  return end;
}

const uint8_t kLog2[256] = {
#define L2(i) ((i) >= 128 ? 7 : (i) >= 64 ? 6 : (i) >= 32 ? 5 : (i) >= 16 ? 4 : (i) >= 8 ? 3 : (i) >= 4 ? 2 : (i) >= 2 ? 1 : 0)
#define R4(i) L2(i), L2(i + 1), L2(i + 2), L2(i + 3)
#define R16(i) R4(i), R4(i + 4), R4(i + 8), R4(i + 12)
    R16(0),   R16(16),  R16(32),  R16(48),  R16(64),  R16(80),  R16(96),  R16(112),
    R16(128), R16(144), R16(160), R16(176), R16(192), R16(208), R16(224), R16(240)
#undef R16
#undef R4
#undef L2
};

uint32_t h265_ue(bit_reader& br) {
  // Leading zeros from the next 32 bits by the log2 table.
  size_t save = br.bit;
  uint32_t w = br.u(32);
  br.bit = save;
  if (w == 0) {
    br.bit += 32;
    return 0;
  }
  int lg;
  if (w >> 16) {
    uint32_t h = w >> 16;
    lg = (h >> 8) ? 24 + kLog2[h >> 8] : 16 + kLog2[h];
  } else {
    lg = (w >> 8) ? 8 + kLog2[w >> 8] : kLog2[w];
  }
  int z = 31 - lg;
  br.skip(size_t(z));
  uint64_t v = br.u(z + 1);
  return uint32_t(v - 1);
}

int h265_sps_parse(const uint8_t* nal, int type, size_t len, uint16_t* width, uint16_t* height) {
  if (type != 33) return -1;
  bit_reader br{nal, len, 16};
  br.skip(4);
  uint32_t max_sub_layers_minus1 = br.u(3);
  br.u1();
  // profile_tier_level(1, max_sub_layers_minus1)
  br.skip(96);
  uint32_t prof[8] = {0}, lvl[8] = {0};
  for (uint32_t i = 0; i < max_sub_layers_minus1; ++i) {
    prof[i] = br.u1();
    lvl[i] = br.u1();
  }
  if (max_sub_layers_minus1 > 0)
    for (uint32_t i = max_sub_layers_minus1; i < 8; ++i) br.skip(2);
  for (uint32_t i = 0; i < max_sub_layers_minus1; ++i) {
    if (prof[i]) br.skip(88);
    if (lvl[i]) br.skip(8);
  }
  h265_ue(br);  // sps_seq_parameter_set_id
  uint32_t chroma = h265_ue(br);
  if (chroma == 3) br.u1();
  *width = uint16_t(h265_ue(br));
  *height = uint16_t(h265_ue(br));
  return 0;
}

// Copies the two header bytes, then 00 00 03 -> 00 00 while three bytes remain.
std::vector<uint8_t> h265_nal_unescape(const uint8_t* nal, size_t len) {
  std::vector<uint8_t> out;
  out.reserve(len);
  size_t i = 0;
  for (; i < len && i < 2; ++i) out.push_back(nal[i]);
  while (i < len) {
    if (i + 2 < len && nal[i] == 0 && nal[i + 1] == 0 && nal[i + 2] == 3) {
      out.push_back(0);
      out.push_back(0);
      i += 3;
      continue;
    }
    out.push_back(nal[i++]);
  }
  return out;
}

}  // namespace

int h264_sps_size(const uint8_t* data, int len, uint16_t* width, uint16_t* height) {
  if (!data || len <= 0) return -1;
  std::vector<uint8_t> rbsp;
  int pos = 0;
  for (;;) {
    int start = 0, end = 0;
    int r = h264_nal_find(data + pos, len - pos, &start, &end);
    if (r == 0) return -1;
    const uint8_t* nal = data + pos + start;
    int nal_len = end - start;
    if (nal_len >= 1 && (nal[0] & 0x1F) == 7) {
      h264_nal_unescape(nal, nal_len, &rbsp);
      auto* s = static_cast<h264_sps*>(calloc(1, sizeof(h264_sps)));
      if (!s) return -1;
      bit_reader br{rbsp.data(), rbsp.size()};
      bool ok = read_h264_sps(br, s);
      if (ok) {
        const int c = s->chroma_format_idc == 3 ? 1 : 0;
        const uint32_t lim = (8u << c) - 1;
        uint32_t cr = s->crop_right < lim ? s->crop_right : lim;
        uint32_t cb = s->crop_bottom < lim ? s->crop_bottom : lim;
        uint32_t f = s->frame_mbs_only_flag ? (2u >> c) : (4u >> c);
        uint32_t w = 16 * (s->pic_width_in_mbs_minus1 + 1) - (2u >> c) * cr;
        uint32_t h = 16 * (2 - s->frame_mbs_only_flag) * (s->pic_height_in_map_units_minus1 + 1) - f * cb;
        *width = uint16_t(w);
        *height = uint16_t(h);
      }
      free(s);
      return ok ? 0 : -1;
    }
    if (r < 0) return -1;
    pos += end;
    if (pos >= len) return -1;
  }
}

int h265_sps_size(const uint8_t* data, int len, uint16_t* width, uint16_t* height) {
  uint16_t w = 0, h = 0;
  if (data && len > 0) {
    const uint8_t* end = data + len;
    const uint8_t* sc = h265_startcode_find(data, end);
    if (sc != end && sc > data && sc[-1] == 0) --sc;
    while (sc < end) {
      // a four-byte start code is assumed for the type
      const uint8_t* nal = sc;
      while (nal < end && *nal == 0) ++nal;
      ++nal;  // the 01
      if (nal > end) break;
      const uint8_t* next = h265_startcode_find(nal, end);
      const uint8_t* nal_end = next;
      if (next != end && next > nal && next[-1] == 0) --nal_end;
      int type = (sc + 4 < end) ? (sc[4] >> 1) & 0x3F : -1;
      if (type == 33 && nal_end > nal) {
        std::vector<uint8_t> rbsp = h265_nal_unescape(nal, size_t(nal_end - nal));
        h265_sps_parse(rbsp.data(), 33, rbsp.size(), &w, &h);
      }
      sc = nal_end;
      if (next == end) break;
    }
  }
  *width = w;
  *height = h;
  return w && h ? 0 : -1;
}
