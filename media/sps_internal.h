// Internals of the picture-size readers: the bit reader, the H.264
// records, and the steps of the slice header that the reader runs in turn.
#pragma once

#include <cstddef>
#include <cstdint>

namespace media_sps {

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
  bool eof() const { return bit >= len * 8; }
  // Data left before the stop bit of the trailing bits. The stop bit is
  // found once per unit: a unit of many short SEI messages asks after
  // every one.
  bool more_rbsp_data() {
    if (eof()) return false;
    if (stop == kStopUnknown) {
      stop = len * 8;
      while (stop > 0 && !((data[(stop - 1) >> 3] >> (7 - ((stop - 1) & 7))) & 1)) --stop;
    }
    return stop > bit + 1;
  }
  static constexpr size_t kStopUnknown = ~size_t(0);
  size_t stop = kStopUnknown;  // one past the last 1 bit of the data
  uint32_t ue() {
    int zeros = 0;
    while (zeros < 32 && bit < len * 8 && u1() == 0) ++zeros;
    if (zeros == 0) return 0;
    uint64_t b = u(zeros);
    return uint32_t((uint64_t(1) << zeros) - 1 + b);
  }
  // k = 2^32-1 would be 2^31, one past int32_t: it reads as the largest.
  int32_t se() {
    uint32_t k = ue();
    if (k & 1) return int32_t(k / 2 + 1 > 0x7FFFFFFFu ? 0x7FFFFFFFu : k / 2 + 1);
    return -int32_t(k / 2);
  }
};

// ---- H.264

struct h264_hrd {
  uint32_t cpb_cnt_minus1, bit_rate_scale, cpb_size_scale;
  uint32_t bit_rate_value_minus1[32], cpb_size_value_minus1[32], cbr_flag[32];
  uint32_t initial_cpb_removal_delay_length_minus1, cpb_removal_delay_length_minus1;
  uint32_t dpb_output_delay_length_minus1, time_offset_length;
};

struct h264_vui {
  uint32_t aspect_ratio_info_present_flag, aspect_ratio_idc, sar_width, sar_height;
  uint32_t overscan_info_present_flag, overscan_appropriate_flag;
  uint32_t video_signal_type_present_flag, video_format, video_full_range_flag;
  uint32_t colour_description_present_flag, colour_primaries, transfer_characteristics, matrix_coefficients;
  uint32_t chroma_loc_info_present_flag, chroma_sample_loc_type_top_field, chroma_sample_loc_type_bottom_field;
  uint32_t timing_info_present_flag, num_units_in_tick, time_scale, fixed_frame_rate_flag;
  uint32_t nal_hrd_parameters_present_flag, vcl_hrd_parameters_present_flag;
  h264_hrd nal_hrd, vcl_hrd;
  uint32_t low_delay_hrd_flag, pic_struct_present_flag, bitstream_restriction_flag;
  uint32_t motion_vectors_over_pic_boundaries_flag, max_bytes_per_pic_denom, max_bits_per_mb_denom;
  uint32_t log2_max_mv_length_horizontal, log2_max_mv_length_vertical, num_reorder_frames, max_dec_frame_buffering;
};

struct h264_sps {
  uint32_t profile_idc, level_idc, id;
  uint32_t chroma_format_idc;
  uint32_t log2_max_frame_num_minus4, pic_order_cnt_type, log2_max_pic_order_cnt_lsb_minus4;
  uint32_t delta_pic_order_always_zero_flag;
  uint32_t pic_width_in_mbs_minus1, pic_height_in_map_units_minus1;
  uint32_t frame_mbs_only_flag;
  uint32_t crop_left, crop_right, crop_top, crop_bottom;
  uint32_t vui_parameters_present_flag;
  int32_t offset_for_ref_frame[256];
  int32_t scaling[8][64];
  h264_vui vui;
};

struct h264_pps {
  uint32_t id, sps_id, entropy_coding_mode_flag, pic_order_present_flag;
  uint32_t num_slice_groups_minus1, slice_group_map_type, slice_group_change_rate_minus1;
  uint32_t num_ref_idx_l0_active_minus1, num_ref_idx_l1_active_minus1;
  uint32_t weighted_pred_flag, weighted_bipred_idc;
  int32_t pic_init_qp_minus26, pic_init_qs_minus26, chroma_qp_index_offset;
  uint32_t deblocking_filter_control_present_flag, constrained_intra_pred_flag, redundant_pic_cnt_present_flag;
  uint32_t transform_8x8_mode_flag, pic_scaling_matrix_present_flag;
  int32_t second_chroma_qp_index_offset;
  int32_t scaling[12][64];
};

struct h264_sei {
  uint32_t payload_type, payload_size;
};

struct h264_slice_header {
  uint32_t first_mb_in_slice, slice_type, pps_id, frame_num;
  uint32_t field_pic_flag, bottom_field_flag, idr_pic_id, pic_order_cnt_lsb;
  int32_t delta_pic_order_cnt_bottom, delta_pic_order_cnt[2];
  uint32_t redundant_pic_cnt, direct_spatial_mv_pred_flag;
  uint32_t num_ref_idx_active_override_flag, num_ref_idx_l0_active_minus1, num_ref_idx_l1_active_minus1;
  uint32_t cabac_init_idc, disable_deblocking_filter_idc;
  int32_t slice_qp_delta, slice_alpha_c0_offset_div2, slice_beta_offset_div2;
  uint32_t slice_group_change_cycle;
};

// One reader per size query: the records of every NAL unit kind it reads.
typedef struct h264_reader {
  uint32_t forbidden_zero_bit, nal_ref_idc, nal_unit_type;
  h264_sps sps;
  h264_pps pps;
  uint32_t primary_pic_type;
  h264_sei sei[16];
  int sei_count;
  h264_slice_header sh;
} h264_reader_t;

// The slice header (7.3.3) in the order of its syntax, each step reading on
// from where the one before it stopped; the reader's SPS and PPS shape them.
// first_mb_in_slice to redundant_pic_cnt.
void h264_slice_head(bit_reader& br, h264_reader_t* r);
// num_ref_idx_active_override and ref_pic_list_reordering (7.3.3.1).
void h264_slice_ref_lists(bit_reader& br, h264_reader_t* r);
// pred_weight_table (7.3.3.2), when the PPS weights this kind of slice.
void h264_slice_pred_weights(bit_reader& br, h264_reader_t* r);
// dec_ref_pic_marking (7.3.3.3) of a reference slice.
void h264_slice_ref_marking(bit_reader& br, h264_reader_t* r);
// cabac_init_idc to slice_group_change_cycle.
void h264_slice_tail(bit_reader& br, h264_reader_t* r);

}  // namespace media_sps
