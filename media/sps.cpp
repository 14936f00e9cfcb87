// Picture size from H.264 and H.265 sequence parameter sets.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "media/media.h"
#include "media/sps_internal.h"

using namespace media_sps;

namespace {

// ---- H.264

// Result of h264_nal_find for a unit that runs to the end of the data.
constexpr int kNalToEnd = -1;

// 0 NAL units: none; else the length, kNalToEnd when the unit runs to the end.
int h264_nal_find(const uint8_t* data, int len, int* start, int* end) {
  // Start codes are looked for only while at least 5 bytes remain, so a code in the last four
  // bytes is never found. *start ends up just past the 00 00 01 or 00 00 00 01.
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
  // The unit ends at the next 00 00 00 or 00 00 01. For 00 00 01 67 … 00 00 01 68, start is 3 and
  // end is the offset of the second code, which the caller adds to its position to search again.
  for (int j = i; j + 3 <= len; ++j) {
    if (data[j] == 0 && data[j + 1] == 0 && (data[j + 2] == 0 || data[j + 2] == 1)) {
      *end = j;
      return j - i;
    }
  }
  *end = len;
  return kNalToEnd;
}

// From the second byte on: 00 00 03 becomes 00 00, 00 00 01 ends the copy.
void h264_nal_unescape(const uint8_t* nal, int len, std::vector<uint8_t>* out) {
  // The header byte nal[0] is not copied; the caller decodes it from nal directly.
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
    // An embedded start code ends the copy, so bytes of a following unit are not taken in.
    if (i + 2 < len && nal[i] == 0 && nal[i + 1] == 0 && nal[i + 2] == 1) break;
    out->push_back(nal[i++]);
  }
}

// delta_scale is meant to lie in -128..127; any 32-bit value is taken modulo
// 256 in 64-bit arithmetic, so no sum overflows.
void scaling_list(bit_reader& br, int32_t* list, int size) {
  // Both values start at 8. Example: with last 8, a delta of -3 gives next 5; a delta of -10 gives
  // (-2 % 256 + 256) % 256 = 254. Once next is 0, no more deltas are read and each remaining entry
  // repeats last.
  int32_t last = 8, next = 8;
  for (int j = 0; j < size; ++j) {
    if (next != 0) next = int32_t(((int64_t(last) + br.se()) % 256 + 256) % 256);
    list[j] = next == 0 ? last : next;
    last = list[j];
  }
}

// E.1.2; at most 32 CPB specifications.
void read_hrd(bit_reader& br, h264_hrd* h) {
  // The loop stops after 32 entries or at the end of data, and the four length fields are read
  // after it either way.
  h->cpb_cnt_minus1 = br.ue();
  h->bit_rate_scale = br.u(4);
  h->cpb_size_scale = br.u(4);
  for (uint32_t i = 0; i <= h->cpb_cnt_minus1 && i < 32 && !br.eof(); ++i) {
    h->bit_rate_value_minus1[i] = br.ue();
    h->cpb_size_value_minus1[i] = br.ue();
    h->cbr_flag[i] = br.u1();
  }
  h->initial_cpb_removal_delay_length_minus1 = br.u(5);
  h->cpb_removal_delay_length_minus1 = br.u(5);
  h->dpb_output_delay_length_minus1 = br.u(5);
  h->time_offset_length = br.u(5);
}

// E.1.1.
void read_vui(bit_reader& br, h264_vui* v) {
  // Each part is read only when its flag is set, so the fields of an absent part keep their
  // earlier values; h264_nal_parse zeroes the whole set before reading.
  v->aspect_ratio_info_present_flag = br.u1();
  if (v->aspect_ratio_info_present_flag) {
    v->aspect_ratio_idc = br.u(8);
    if (v->aspect_ratio_idc == 255) {  // Extended_SAR
      v->sar_width = br.u(16);
      v->sar_height = br.u(16);
    }
  }
  v->overscan_info_present_flag = br.u1();
  if (v->overscan_info_present_flag) v->overscan_appropriate_flag = br.u1();
  v->video_signal_type_present_flag = br.u1();
  if (v->video_signal_type_present_flag) {
    v->video_format = br.u(3);
    v->video_full_range_flag = br.u1();
    v->colour_description_present_flag = br.u1();
    if (v->colour_description_present_flag) {
      v->colour_primaries = br.u(8);
      v->transfer_characteristics = br.u(8);
      v->matrix_coefficients = br.u(8);
    }
  }
  v->chroma_loc_info_present_flag = br.u1();
  if (v->chroma_loc_info_present_flag) {
    v->chroma_sample_loc_type_top_field = br.ue();
    v->chroma_sample_loc_type_bottom_field = br.ue();
  }
  v->timing_info_present_flag = br.u1();
  if (v->timing_info_present_flag) {
    v->num_units_in_tick = br.u(32);
    v->time_scale = br.u(32);
    v->fixed_frame_rate_flag = br.u1();
  }
  v->nal_hrd_parameters_present_flag = br.u1();
  if (v->nal_hrd_parameters_present_flag) read_hrd(br, &v->nal_hrd);
  v->vcl_hrd_parameters_present_flag = br.u1();
  if (v->vcl_hrd_parameters_present_flag) read_hrd(br, &v->vcl_hrd);
  // This flag is present only when at least one HRD block was read.
  if (v->nal_hrd_parameters_present_flag || v->vcl_hrd_parameters_present_flag) v->low_delay_hrd_flag = br.u1();
  v->pic_struct_present_flag = br.u1();
  v->bitstream_restriction_flag = br.u1();
  if (v->bitstream_restriction_flag) {
    v->motion_vectors_over_pic_boundaries_flag = br.u1();
    v->max_bytes_per_pic_denom = br.ue();
    v->max_bits_per_mb_denom = br.ue();
    v->log2_max_mv_length_horizontal = br.ue();
    v->log2_max_mv_length_vertical = br.ue();
    v->num_reorder_frames = br.ue();
    v->max_dec_frame_buffering = br.ue();
  }
}

// False when the set cannot be read within its own bounds.
bool read_h264_sps(bit_reader& br, h264_sps* s) {
  // The constraint flags and the reserved bits are read as two 4-bit groups and discarded.
  s->profile_idc = br.u(8);
  br.u(4);  // constraint_set0..3
  br.u(4);  // reserved_zero_4bits
  s->level_idc = br.u(8);
  s->id = br.ue();
  const uint32_t p = s->profile_idc;
  // Only these profile_idc values carry chroma format, bit depths and scaling matrices; for other
  // profiles chroma_format_idc stays at the 0 left by zeroing.
  if (p == 100 || p == 110 || p == 122 || p == 144) {
    s->chroma_format_idc = br.ue();
    if (s->chroma_format_idc == 3) br.u1();
    br.ue();  // bit_depth_luma_minus8
    br.ue();  // bit_depth_chroma_minus8
    br.u1();  // qpprime_y_zero_transform_bypass_flag
    if (br.u1()) {
      // The first six lists have 16 entries and the last two have 64.
      for (int i = 0; i < 8; ++i)
        if (br.u1()) scaling_list(br, s->scaling[i], i < 6 ? 16 : 64);
    }
  }
  s->log2_max_frame_num_minus4 = br.ue();
  uint32_t poc_type = br.ue();
  s->pic_order_cnt_type = poc_type;
  if (poc_type == 0) {
    s->log2_max_pic_order_cnt_lsb_minus4 = br.ue();
  } else if (poc_type == 1) {
    s->delta_pic_order_always_zero_flag = br.u1();
    br.se();
    br.se();
    uint32_t n = br.ue();
    // A count above 255 is the only case in which the set counts as unreadable.
    if (n > 255) return false;
    for (uint32_t i = 0; i < n; ++i) s->offset_for_ref_frame[i] = br.se();
  }
  br.ue();  // num_ref_frames
  br.u1();  // gaps_in_frame_num_value_allowed_flag
  s->pic_width_in_mbs_minus1 = br.ue();
  s->pic_height_in_map_units_minus1 = br.ue();
  s->frame_mbs_only_flag = br.u1();
  // mb_adaptive_frame_field_flag is present only when frame_mbs_only_flag is 0.
  if (!s->frame_mbs_only_flag) br.u1();
  br.u1();  // direct_8x8_inference_flag
  // frame_cropping_flag; without it, all four crops stay 0.
  if (br.u1()) {
    s->crop_left = br.ue();
    s->crop_right = br.ue();
    s->crop_top = br.ue();
    s->crop_bottom = br.ue();
  }
  s->vui_parameters_present_flag = br.u1();
  if (s->vui_parameters_present_flag) read_vui(br, &s->vui);
  return true;
}

// 7.3.2.2.
void read_pps(bit_reader& br, const h264_sps& sps, h264_pps* p) {
  p->id = br.ue();
  p->sps_id = br.ue();
  p->entropy_coding_mode_flag = br.u1();
  p->pic_order_present_flag = br.u1();
  p->num_slice_groups_minus1 = br.ue();
  if (p->num_slice_groups_minus1 > 0) {
    p->slice_group_map_type = br.ue();
    // groups is num_slice_groups_minus1 limited to 7, and it bounds every per-group loop below.
    const uint32_t groups = p->num_slice_groups_minus1 < 8 ? p->num_slice_groups_minus1 : 7;
    if (p->slice_group_map_type == 0) {
      for (uint32_t i = 0; i <= groups && !br.eof(); ++i) br.ue();  // run_length_minus1
    } else if (p->slice_group_map_type == 2) {
      for (uint32_t i = 0; i < groups && !br.eof(); ++i) {
        br.ue();  // top_left
        br.ue();  // bottom_right
      }
    } else if (p->slice_group_map_type >= 3 && p->slice_group_map_type <= 5) {
      br.u1();  // slice_group_change_direction_flag
      p->slice_group_change_rate_minus1 = br.ue();
    } else if (p->slice_group_map_type == 6) {
      // The width of each id is the number of bits needed for groups + 1 values, capped at 3:
      // groups 1 gives 1 bit, 2 gives 2 bits and 7 gives 3 bits.
      uint32_t units = br.ue() + 1;  // pic_size_in_map_units_minus1 + 1
      int bits = 0;
      while ((1u << bits) < groups + 1 && bits < 3) ++bits;
      for (uint32_t i = 0; i < units && !br.eof(); ++i) br.u(bits);  // slice_group_id
    }
  }
  p->num_ref_idx_l0_active_minus1 = br.ue();
  p->num_ref_idx_l1_active_minus1 = br.ue();
  p->weighted_pred_flag = br.u1();
  p->weighted_bipred_idc = br.u(2);
  p->pic_init_qp_minus26 = br.se();
  p->pic_init_qs_minus26 = br.se();
  p->chroma_qp_index_offset = br.se();
  p->deblocking_filter_control_present_flag = br.u1();
  p->constrained_intra_pred_flag = br.u1();
  p->redundant_pic_cnt_present_flag = br.u1();
  // The 8x8 transform fields are optional and are read only when RBSP data remain before the stop
  // bit.
  if (br.more_rbsp_data()) {
    p->transform_8x8_mode_flag = br.u1();
    p->pic_scaling_matrix_present_flag = br.u1();
    if (p->pic_scaling_matrix_present_flag) {
      // 6 lists for 4x4, plus 2 or 6 for 8x8 when transform_8x8_mode_flag is set:
      // chroma_format_idc 1 with the flag gives 8 lists, and 3 gives 12.
      const int lists = 6 + ((sps.chroma_format_idc != 3) ? 2 : 6) * int(p->transform_8x8_mode_flag);
      for (int i = 0; i < lists && i < 12; ++i)
        if (br.u1()) scaling_list(br, p->scaling[i], i < 6 ? 16 : 64);
    }
    p->second_chroma_qp_index_offset = br.se();
  }
}

// 7.3.2.3: payload type and size as runs of 0xFF plus a final byte.
void read_sei(bit_reader& br, h264_reader_t* r) {
  // Type and size each add 255 per 0xFF byte plus the final byte, so FF FF 05 is 515. Only the
  // first 16 (type, size) pairs are stored, but every payload is skipped.
  while (br.more_rbsp_data()) {
    uint32_t type = 0, size = 0, b;
    while ((b = br.u(8)) == 0xFF && !br.eof()) type += 255;
    type += b;
    while ((b = br.u(8)) == 0xFF && !br.eof()) size += 255;
    size += b;
    if (r->sei_count < 16) r->sei[r->sei_count++] = {type, size};
    br.skip(size_t(size) * 8);
  }
}

// Smallest n with 2^n >= v, at most 32: v of 0 or 1 gives 0, 5 gives 3 and 8 gives 3.
uint32_t ceil_log2(uint64_t v) {
  uint32_t n = 0;
  while (n < 32 && (uint64_t(1) << n) < v) ++n;
  return n;
}

// 7.3.3 with 7.3.3.1 to 7.3.3.3.
void read_slice_header(bit_reader& br, h264_reader_t* r) {
  // The steps share r->sh and the reader position, and each one depends on fields set by an
  // earlier one, so this order is required.
  h264_slice_head(br, r);
  h264_slice_ref_lists(br, r);
  h264_slice_pred_weights(br, r);
  h264_slice_ref_marking(br, r);
  h264_slice_tail(br, r);
}

// The NAL header and the payload of the kinds the reader knows; false when
// a sequence parameter set could not be read.
bool h264_nal_parse(h264_reader_t* r, const uint8_t* nal, int len, std::vector<uint8_t>* rbsp) {
  // Empty input leaves the reader unchanged and counts as success.
  if (len < 1) return true;
  r->forbidden_zero_bit = nal[0] >> 7;
  r->nal_ref_idc = (nal[0] >> 5) & 3;
  r->nal_unit_type = nal[0] & 0x1F;
  // The header byte was decoded above, so the bit reader sees only the payload.
  h264_nal_unescape(nal, len, rbsp);
  bit_reader br{rbsp->data(), rbsp->size()};
  switch (r->nal_unit_type) {
    case 7:
      // Zeroing first makes fields that the set does not carry read as 0 rather than as values
      // from an earlier set. Only this kind can return false.
      memset(&r->sps, 0, sizeof r->sps);
      return read_h264_sps(br, &r->sps);
    case 8:
      // The PPS is read against whichever SPS is held at that moment, because its scaling list
      // count depends on chroma_format_idc.
      read_pps(br, r->sps, &r->pps);
      break;
    case 6:
      // sei_count starts over for each SEI unit.
      r->sei_count = 0;
      read_sei(br, r);
      break;
    case 9:
      r->primary_pic_type = br.u(3);
      break;
    case 1:
    case 5:
    case 19:
      read_slice_header(br, r);
      break;
    default:
      break;
  }
  return true;
}

// ---- H.265

const uint8_t* h265_startcode_find(const uint8_t* p, const uint8_t* end) {
  // Returns the first byte of a 00 00 01, or end; fewer than 4 bytes never match.
  if (end - p < 4) return end;
  const uint8_t* last = end - 3;
  // Steps byte by byte until p is 4-byte aligned, then scans whole words.
  while (p < last && (reinterpret_cast<uintptr_t>(p) & 3)) {
    if (p[0] == 0 && p[1] == 0 && p[2] == 1) return p;
    ++p;
  }
  while (p + 4 <= last) {
    uint32_t w;
    memcpy(&w, p, 4);
    // This test is nonzero exactly when one of the four bytes is zero, and only then are the four
    // starting positions checked. Those checks read at most two bytes past the word, which is
    // still below end because p + 4 <= last.
    if ((w - 0x01010101u) & ~w & 0x80808080u) {
      for (int k = 0; k < 4; ++k)
        if (p[k] == 0 && p[k + 1] == 0 && p[k + 2] == 1) return p + k;
    }
    p += 4;
  }
  // The remaining tail is scanned byte by byte.
  for (; p < last; ++p)
    if (p[0] == 0 && p[1] == 0 && p[2] == 1) return p;
  return end;
}

// Floor of log2 for each byte value, with 0 mapped to 0: entry 1 is 0, entry 5 is 2 and entry 255
// is 7.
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

// Exp-Golomb code: z leading zero bits, then z+1 bits whose value minus 1 is the result.
uint32_t h265_ue(bit_reader& br) {
  // Leading zeros from the next 32 bits by the log2 table.
  size_t save = br.bit;
  uint32_t w = br.u(32);
  br.bit = save;
  // When all 32 peeked bits are zero, they are skipped and read as 0.
  if (w == 0) {
    br.bit += 32;
    return 0;
  }
  int lg;
  // lg is the index of the highest set bit of w, found one byte at a time through kLog2.
  if (w >> 16) {
    uint32_t h = w >> 16;
    lg = (h >> 8) ? 24 + kLog2[h >> 8] : 16 + kLog2[h];
  } else {
    lg = (w >> 8) ? 8 + kLog2[w >> 8] : kLog2[w];
  }
  // Example: bits 00101… give lg 29 and z 2; after the two zeros are skipped, the 3 bits 101 = 5
  // are read and 4 is returned.
  int z = 31 - lg;
  br.skip(size_t(z));
  uint64_t v = br.u(z + 1);
  return uint32_t(v - 1);
}

int h265_sps_parse(const uint8_t* nal, int type, size_t len, uint16_t* width, uint16_t* height) {
  // Only NAL type 33 is parsed.
  if (type != 33) return FRM_ERR_FAIL;
  bit_reader br{nal, len, 16};
  // sps_video_parameter_set_id.
  br.skip(4);
  uint32_t max_sub_layers_minus1 = br.u(3);
  // sps_temporal_id_nesting_flag.
  br.u1();
  // profile_tier_level(1, max_sub_layers_minus1)
  br.skip(96);
  uint32_t prof[8] = {0}, lvl[8] = {0};
  // Each sub-layer has a profile-present flag and a level-present flag.
  for (uint32_t i = 0; i < max_sub_layers_minus1; ++i) {
    prof[i] = br.u1();
    lvl[i] = br.u1();
  }
  // When sub-layers exist, 2-bit reserved entries pad the count up to 8: max_sub_layers_minus1 = 1
  // gives 14 padding bits.
  if (max_sub_layers_minus1 > 0)
    for (uint32_t i = max_sub_layers_minus1; i < 8; ++i) br.skip(2);
  // A present sub-layer profile takes 88 bits, and a present level takes 8.
  for (uint32_t i = 0; i < max_sub_layers_minus1; ++i) {
    if (prof[i]) br.skip(88);
    if (lvl[i]) br.skip(8);
  }
  h265_ue(br);  // sps_seq_parameter_set_id
  // The width and height follow as ue values and are stored truncated to 16 bits.
  uint32_t chroma = h265_ue(br);
  if (chroma == 3) br.u1();
  *width = uint16_t(h265_ue(br));
  *height = uint16_t(h265_ue(br));
  // Success is reported once the fields have been read, whatever values they hold.
  return 0;
}

// Copies the two header bytes, then 00 00 03 -> 00 00 while three bytes remain.
std::vector<uint8_t> h265_nal_unescape(const uint8_t* nal, size_t len) {
  std::vector<uint8_t> out;
  out.reserve(len);
  size_t i = 0;
  // The two header bytes are kept, so positions in the output still count from the start of the
  // unit.
  for (; i < len && i < 2; ++i) out.push_back(nal[i]);
  while (i < len) {
    // Example: 00 00 03 01 becomes 00 00 01. Unlike the H.264 version, a 00 00 01 does not stop
    // the copy.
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


// ---- H.264 slice header steps

namespace {

// 0 P, 1 B, 2 I, 3 SP, 4 SI
enum slice_kind : uint32_t { SLICE_P = 0, SLICE_B = 1, SLICE_I = 2, SLICE_SP = 3, SLICE_SI = 4 };

slice_kind kind_of(const h264_slice_header* h) { return slice_kind(h->slice_type % 5); }

}  // namespace

namespace media_sps {

void h264_slice_head(bit_reader& br, h264_reader_t* r) {
  h264_slice_header* h = &r->sh;
  const h264_sps& sps = r->sps;
  const h264_pps& pps = r->pps;
  h->first_mb_in_slice = br.ue();
  h->slice_type = br.ue();
  h->pps_id = br.ue();
  // frame_num is log2_max_frame_num_minus4 + 4 bits wide, capped at 32: a value of 0 gives 4 bits.
  h->frame_num = br.u(int(sps.log2_max_frame_num_minus4 + 4 > 32 ? 32 : sps.log2_max_frame_num_minus4 + 4));
  if (!sps.frame_mbs_only_flag) {
    h->field_pic_flag = br.u1();
    if (h->field_pic_flag) h->bottom_field_flag = br.u1();
  }
  // idr_pic_id is present only in IDR slices.
  if (r->nal_unit_type == 5) h->idr_pic_id = br.ue();
  if (sps.pic_order_cnt_type == 0) {
    // The lsb width follows the same rule, capped at 32 bits.
    uint32_t bits = sps.log2_max_pic_order_cnt_lsb_minus4 + 4;
    h->pic_order_cnt_lsb = br.u(int(bits > 32 ? 32 : bits));
    // The bottom-field delta is present only for frame pictures when the PPS sets the flag.
    if (pps.pic_order_present_flag && !h->field_pic_flag) h->delta_pic_order_cnt_bottom = br.se();
  }
  if (sps.pic_order_cnt_type == 1 && !sps.delta_pic_order_always_zero_flag) {
    h->delta_pic_order_cnt[0] = br.se();
    if (pps.pic_order_present_flag && !h->field_pic_flag) h->delta_pic_order_cnt[1] = br.se();
  }
  if (pps.redundant_pic_cnt_present_flag) h->redundant_pic_cnt = br.ue();
}

void h264_slice_ref_lists(bit_reader& br, h264_reader_t* r) {
  h264_slice_header* h = &r->sh;
  const h264_pps& pps = r->pps;
  const slice_kind type = kind_of(h);
  if (type == SLICE_B) h->direct_spatial_mv_pred_flag = br.u1();
  // The PPS values serve as defaults, which the override flag can replace.
  h->num_ref_idx_l0_active_minus1 = pps.num_ref_idx_l0_active_minus1;
  h->num_ref_idx_l1_active_minus1 = pps.num_ref_idx_l1_active_minus1;
  if (type == SLICE_P || type == SLICE_SP || type == SLICE_B) {
    h->num_ref_idx_active_override_flag = br.u1();
    if (h->num_ref_idx_active_override_flag) {
      h->num_ref_idx_l0_active_minus1 = br.ue();
      if (type == SLICE_B) h->num_ref_idx_l1_active_minus1 = br.ue();
    }
  }
  if (type == SLICE_I || type == SLICE_SI) return;
  // ref_pic_list_reordering: a flag per list, then operations up to idc 3
  for (int list = 0; list < (type == SLICE_B ? 2 : 1); ++list) {
    if (!br.u1()) continue;
    // At most 64 operations per list, ending at idc 3; every other idc carries one ue value.
    for (int n = 0; n < 64 && !br.eof(); ++n) {
      uint32_t idc = br.ue();
      if (idc == 3) break;
      br.ue();  // abs_diff_pic_num_minus1 or long_term_pic_num
    }
  }
}

void h264_slice_pred_weights(bit_reader& br, h264_reader_t* r) {
  const h264_slice_header* h = &r->sh;
  const h264_sps& sps = r->sps;
  const h264_pps& pps = r->pps;
  const slice_kind type = kind_of(h);
  const bool weighted = (pps.weighted_pred_flag && (type == SLICE_P || type == SLICE_SP)) ||
                        (pps.weighted_bipred_idc == 1 && type == SLICE_B);
  if (!weighted) return;
  br.ue();                                  // luma_log2_weight_denom
  if (sps.chroma_format_idc != 0) br.ue();  // chroma_log2_weight_denom
  for (int list = 0; list < (type == SLICE_B ? 2 : 1); ++list) {
    // Entries equal num_ref_idx_active_minus1 + 1, read up to 32.
    uint32_t n = (list ? h->num_ref_idx_l1_active_minus1 : h->num_ref_idx_l0_active_minus1) + 1;
    for (uint32_t i = 0; i < n && i < 32 && !br.eof(); ++i) {
      // A luma flag brings a weight and an offset; a chroma flag brings two weights and two
      // offsets.
      if (br.u1()) {
        br.se();
        br.se();
      }
      if (sps.chroma_format_idc != 0 && br.u1())
        for (int j = 0; j < 4; ++j) br.se();
    }
  }
}

void h264_slice_ref_marking(bit_reader& br, h264_reader_t* r) {
  // Non-reference pictures carry no marking.
  if (r->nal_ref_idc == 0) return;
  if (r->nal_unit_type == 5) {
    br.u1();  // no_output_of_prior_pics_flag
    br.u1();  // long_term_reference_flag
    return;
  }
  if (!br.u1()) return;  // adaptive_ref_pic_marking_mode_flag
  // Operation 0 ends the list, and at most 64 operations are read; each operation brings the
  // values listed for it.
  for (int n = 0; n < 64 && !br.eof(); ++n) {
    uint32_t op = br.ue();
    if (op == 0) break;
    if (op == 1 || op == 3) br.ue();  // difference_of_pic_nums_minus1
    if (op == 2) br.ue();             // long_term_pic_num
    if (op == 3 || op == 6) br.ue();  // long_term_frame_idx
    if (op == 4) br.ue();             // max_long_term_frame_idx_plus1
  }
}

void h264_slice_tail(bit_reader& br, h264_reader_t* r) {
  h264_slice_header* h = &r->sh;
  const h264_sps& sps = r->sps;
  const h264_pps& pps = r->pps;
  const slice_kind type = kind_of(h);
  if (pps.entropy_coding_mode_flag && type != SLICE_I && type != SLICE_SI) h->cabac_init_idc = br.ue();
  h->slice_qp_delta = br.se();
  if (type == SLICE_SP || type == SLICE_SI) {
    if (type == SLICE_SP) br.u1();  // sp_for_switch_flag
    br.se();                        // slice_qs_delta
  }
  if (pps.deblocking_filter_control_present_flag) {
    h->disable_deblocking_filter_idc = br.ue();
    // The offsets are absent when deblocking is disabled with idc 1.
    if (h->disable_deblocking_filter_idc != 1) {
      h->slice_alpha_c0_offset_div2 = br.se();
      h->slice_beta_offset_div2 = br.se();
    }
  }
  if (pps.num_slice_groups_minus1 > 0 && pps.slice_group_map_type >= 3 && pps.slice_group_map_type <= 5) {
    // 64-bit: the sizes and the rate come from the peer; rate_minus1 =
    // 2^32-1 must not wrap the rate to zero.
    const uint64_t units =
        (uint64_t(sps.pic_width_in_mbs_minus1) + 1) * (uint64_t(sps.pic_height_in_map_units_minus1) + 1);
    const uint64_t rate = uint64_t(pps.slice_group_change_rate_minus1) + 1;
    // Example: 120 by 68 gives 8160 map units, and with rate 1 ceil_log2(8161) is 13 bits.
    h->slice_group_change_cycle = br.u(int(ceil_log2(units / rate + 1)));
  }
}

}  // namespace media_sps

int h264_sps_size(const uint8_t* data, int len, uint16_t* width, uint16_t* height) {
  if (!data || len <= 0) return FRM_ERR_FAIL;
  // The reader starts zeroed, so a PPS or slice that comes before any SPS reads zero SPS fields.
  auto* r = static_cast<h264_reader_t*>(calloc(1, sizeof(h264_reader_t)));
  if (!r) return FRM_ERR_FAIL;
  // One RBSP buffer is reused for every unit.
  std::vector<uint8_t> rbsp;
  int pos = 0, rc = FRM_ERR_FAIL;
  for (;;) {
    int start = 0, end = 0;
    int found = h264_nal_find(data + pos, len - pos, &start, &end);
    if (found == 0) break;
    const uint8_t* nal = data + pos + start;
    const bool ok = h264_nal_parse(r, nal, end - start, &rbsp);
    // The first SPS unit ends the search whether or not it could be read; when it could not,
    // FRM_ERR_FAIL is returned.
    if (end - start >= 1 && r->nal_unit_type == 7) {
      if (ok) {
        const h264_sps& s = r->sps;
        // c is 1 for chroma_format_idc 3, which gives a horizontal crop unit of 1; otherwise the
        // unit is 2.
        const int c = s.chroma_format_idc == 3 ? 1 : 0;
        // Crops are clamped to 7, or to 15 when c is 1.
        const uint32_t lim = (8u << c) - 1;
        uint32_t cr = s.crop_right < lim ? s.crop_right : lim;
        uint32_t cb = s.crop_bottom < lim ? s.crop_bottom : lim;
        // The vertical crop unit f is 2 or 4 when c is 0, and 1 or 2 when c is 1. Example:
        // width_in_mbs_minus1 119 gives 1920; height units minus1 67 with frame_mbs_only 1 and
        // crop_bottom 4 gives 16*68 - 2*4 = 1080.
        uint32_t f = s.frame_mbs_only_flag ? (2u >> c) : (4u >> c);
        *width = uint16_t(16 * (s.pic_width_in_mbs_minus1 + 1) - (2u >> c) * cr);
        *height = uint16_t(16 * (2 - s.frame_mbs_only_flag) * (s.pic_height_in_map_units_minus1 + 1) - f * cb);
        rc = 0;
      }
      break;
    }
    // A unit that runs to the end of the data ends the loop.
    if (found == kNalToEnd) break;
    // pos moves to the start code that ended this unit.
    pos += end;
    if (pos >= len) break;
  }
  free(r);
  return rc;
}

int h265_sps_size(const uint8_t* data, int len, uint16_t* width, uint16_t* height) {
  // When no SPS is read, the sizes stay 0 and FRM_ERR_FAIL is returned.
  uint16_t w = 0, h = 0;
  if (data && len > 0) {
    const uint8_t* end = data + len;
    const uint8_t* sc = h265_startcode_find(data, end);
    // Backs up onto a preceding zero, so sc covers a four-byte code.
    if (sc != end && sc > data && sc[-1] == 0) --sc;
    while (sc < end) {
      // a four-byte start code is assumed for the type
      const uint8_t* nal = sc;
      while (nal < end && *nal == 0) ++nal;
      if (nal >= end) break;
      ++nal;  // the 01
      const uint8_t* next = h265_startcode_find(nal, end);
      const uint8_t* nal_end = next;
      // A zero just before the next code belongs to that code and is kept out of this unit.
      if (next != end && next > nal && next[-1] == 0) --nal_end;
      // The type is taken from sc[4], and -1 is used when that byte lies past end.
      int type = (sc + 4 < end) ? (sc[4] >> 1) & 0x3F : -1;
      if (type == 33 && nal_end > nal) {
        std::vector<uint8_t> rbsp = h265_nal_unescape(nal, size_t(nal_end - nal));
        // Each SPS overwrites w and h, so the sizes of the last SPS are the ones reported.
        h265_sps_parse(rbsp.data(), 33, rbsp.size(), &w, &h);
      }
      // The next search starts where this unit ended.
      sc = nal_end;
      if (next == end) break;
    }
  }
  *width = w;
  *height = h;
  return w && h ? 0 : FRM_ERR_FAIL;
}
