// The steps of the H.264 slice header reader, one case per syntax branch:
// each step reads exactly the bits its branch holds, shaped by the SPS and
// PPS in the reader, and keeps the fields that later steps use.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "bits.h"
#include "media/sps_internal.h"

namespace {

using media_sps::bit_reader;
using media_sps::h264_reader_t;
using Step = void (*)(bit_reader&, h264_reader_t*);

// Each case runs one step on a reader shaped by setup, feeds it the bits that bits writes, and
// lets check see the fields the step kept; a branch that reads nothing gets an empty writer.
struct StepCase {
  const char* name;
  Step step;
  std::function<void(h264_reader_t&)> setup;
  std::function<void(BitWriter&)> bits;
  std::function<void(const h264_reader_t&)> check;
};

TEST(SliceHeaderSteps, EachStepReadsItsBranch) {
  const StepCase cases[] = {
      {"head: IDR, progressive, picture order type 0", media_sps::h264_slice_head,
       [](h264_reader_t& r) { r.nal_unit_type = 5, r.sps.frame_mbs_only_flag = 1; },
       [](BitWriter& w) {
         w.ue(0), w.ue(7), w.ue(0), w.u(4, 5);  // first_mb, I slice, pps, frame_num
         w.ue(3), w.u(4, 9);                    // idr_pic_id, pic_order_cnt_lsb
       },
       [](const h264_reader_t& r) {
         EXPECT_EQ(r.sh.slice_type, 7u);
         EXPECT_EQ(r.sh.frame_num, 5u);
         EXPECT_EQ(r.sh.idr_pic_id, 3u);
         EXPECT_EQ(r.sh.pic_order_cnt_lsb, 9u);
       }},
      {"head: field of an interlaced stream, picture order type 1", media_sps::h264_slice_head,
       [](h264_reader_t& r) {
         // nal_unit_type 1 skips idr_pic_id, and frame_mbs_only_flag left at 0 lets field_pic_flag
         // be read.
         r.nal_unit_type = 1, r.sps.pic_order_cnt_type = 1, r.pps.pic_order_present_flag = 1;
         r.pps.redundant_pic_cnt_present_flag = 1;
       },
       [](BitWriter& w) {
         w.ue(10), w.ue(0), w.ue(0), w.u(4, 1);
         w.u(1, 1), w.u(1, 1);  // field_pic_flag, bottom_field_flag
         w.se(-3);              // delta_pic_order_cnt[0]; a field has no [1]
         w.ue(2);               // redundant_pic_cnt
       },
       [](const h264_reader_t& r) {
         EXPECT_EQ(r.sh.bottom_field_flag, 1u);
         EXPECT_EQ(r.sh.delta_pic_order_cnt[0], -3);
         // A field slice reads no second delta, so it stays at 0 though pic_order_present_flag is
         // 1.
         EXPECT_EQ(r.sh.delta_pic_order_cnt[1], 0);
         EXPECT_EQ(r.sh.redundant_pic_cnt, 2u);
       }},
      {"head: frame_num longer than 32 bits is read as 32", media_sps::h264_slice_head,
       [](h264_reader_t& r) {
         // A log2_max_frame_num_minus4 of 40 asks for 44 bits; the step reads 32, and picture
         // order type 2 reads nothing after them.
         r.nal_unit_type = 1, r.sps.frame_mbs_only_flag = 1, r.sps.log2_max_frame_num_minus4 = 40;
         r.sps.pic_order_cnt_type = 2;
       },
       [](BitWriter& w) { w.ue(0), w.ue(5), w.ue(0), w.u(32, 0xDEADBEEF); },
       [](const h264_reader_t& r) { EXPECT_EQ(r.sh.frame_num, 0xDEADBEEFu); }},
      {"reference lists: B slice with override and reordering", media_sps::h264_slice_ref_lists,
       [](h264_reader_t& r) { r.sh.slice_type = 6; },
       [](BitWriter& w) {
         // Slice type 6 is a B slice, so the direct flag and both list counts are read.
         w.u(1, 1), w.u(1, 1), w.ue(2), w.ue(3);  // direct, override, l0, l1
         w.u(1, 1), w.ue(0), w.ue(5), w.ue(3);    // list 0 reordered: one operation, end
         w.u(1, 0);                               // list 1 not
       },
       [](const h264_reader_t& r) {
         EXPECT_EQ(r.sh.direct_spatial_mv_pred_flag, 1u);
         EXPECT_EQ(r.sh.num_ref_idx_l0_active_minus1, 2u);
         EXPECT_EQ(r.sh.num_ref_idx_l1_active_minus1, 3u);
       }},
      {"reference lists: P slice takes the PPS counts", media_sps::h264_slice_ref_lists,
       [](h264_reader_t& r) { r.sh.slice_type = 0, r.pps.num_ref_idx_l0_active_minus1 = 4; },
       [](BitWriter& w) { w.u(1, 0), w.u(1, 0); },
       [](const h264_reader_t& r) { EXPECT_EQ(r.sh.num_ref_idx_l0_active_minus1, 4u); }},
      {"reference lists: an I slice has none", media_sps::h264_slice_ref_lists,
       [](h264_reader_t& r) { r.sh.slice_type = 2; }, [](BitWriter&) {}, [](const h264_reader_t&) {}},
      {"weights: weighted P slice of two references with chroma", media_sps::h264_slice_pred_weights,
       [](h264_reader_t& r) {
         // weighted_pred_flag makes a P slice read the table, chroma_format_idc 1 adds chroma
         // entries, and num_ref_idx_l0_active_minus1 of 1 gives two references.
         r.sh.slice_type = 0, r.pps.weighted_pred_flag = 1, r.sps.chroma_format_idc = 1;
         r.sh.num_ref_idx_l0_active_minus1 = 1;
       },
       [](BitWriter& w) {
         w.ue(5), w.ue(4);                                     // luma and chroma denominators
         w.u(1, 1), w.se(2), w.se(-1), w.u(1, 0);              // reference 0: luma only
         // A chroma entry holds a weight and an offset for each of two components, hence four se
         // values.
         w.u(1, 0), w.u(1, 1), w.se(1), w.se(1), w.se(1), w.se(1);  // reference 1: chroma only
       },
       [](const h264_reader_t&) {}},
      {"weights: an unweighted B slice reads none", media_sps::h264_slice_pred_weights,
       [](h264_reader_t& r) { r.sh.slice_type = 1, r.pps.weighted_bipred_idc = 2; }, [](BitWriter&) {},
       [](const h264_reader_t&) {}},
      {"marking: IDR reference slice", media_sps::h264_slice_ref_marking,
       [](h264_reader_t& r) { r.nal_unit_type = 5, r.nal_ref_idc = 3; }, [](BitWriter& w) { w.u(2, 1); },
       [](const h264_reader_t&) {}},
      {"marking: adaptive operations up to 0", media_sps::h264_slice_ref_marking,
       [](h264_reader_t& r) { r.nal_unit_type = 1, r.nal_ref_idc = 2; },
       [](BitWriter& w) {
         // adaptive_ref_pic_marking_mode_flag; operations follow until operation 0.
         w.u(1, 1);
         w.ue(1), w.ue(7);          // short-term unused
         w.ue(3), w.ue(2), w.ue(1);  // short-term to long-term
         w.ue(4), w.ue(3);          // max long-term index
         w.ue(0);
       },
       [](const h264_reader_t&) {}},
      {"marking: a non-reference slice reads none", media_sps::h264_slice_ref_marking,
       [](h264_reader_t& r) { r.nal_unit_type = 1; }, [](BitWriter&) {}, [](const h264_reader_t&) {}},
      {"tail: CABAC P slice with deblocking and slice groups", media_sps::h264_slice_tail,
       [](h264_reader_t& r) {
         // cabac_init_idc is read for a CABAC slice that is not I; deblocking control reads
         // disable_deblocking_filter_idc 0, which lets both offsets follow.
         r.sh.slice_type = 0, r.pps.entropy_coding_mode_flag = 1, r.pps.deblocking_filter_control_present_flag = 1;
         r.pps.num_slice_groups_minus1 = 1, r.pps.slice_group_map_type = 4;
         // With a change rate of 0 + 1 = 1, 8160 ÷ 1 + 1 = 8161 lies between 4096 and 8192, so the
         // cycle takes 13 bits.
         r.sps.pic_width_in_mbs_minus1 = 119, r.sps.pic_height_in_map_units_minus1 = 67;  // 8160 units, 13 bits
       },
       [](BitWriter& w) { w.ue(2), w.se(-4), w.ue(0), w.se(1), w.se(-1), w.u(13, 4321); },
       [](const h264_reader_t& r) {
         EXPECT_EQ(r.sh.cabac_init_idc, 2u);
         EXPECT_EQ(r.sh.slice_qp_delta, -4);
         EXPECT_EQ(r.sh.slice_beta_offset_div2, -1);
         EXPECT_EQ(r.sh.slice_group_change_cycle, 4321u);
       }},
      {"tail: SP slice, a change rate of 2^32 gives a cycle of no bits", media_sps::h264_slice_tail,
       [](h264_reader_t& r) {
         // Slice type 3 is SP, which adds sp_for_switch_flag and slice_qs_delta after
         // slice_qp_delta; CAVLC and no deblocking control read nothing else.
         r.sh.slice_type = 3, r.pps.num_slice_groups_minus1 = 1, r.pps.slice_group_map_type = 3;
         // With picture sizes left at 0 the picture is one map unit, and against this rate the
         // cycle gets 0 bits, so none is read and it stays 0.
         r.pps.slice_group_change_rate_minus1 = 0xFFFFFFFF;
       },
       [](BitWriter& w) { w.se(3), w.u(1, 1), w.se(-2); },
       [](const h264_reader_t& r) {
         EXPECT_EQ(r.sh.slice_qp_delta, 3);
         EXPECT_EQ(r.sh.slice_group_change_cycle, 0u);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // make_unique value-initializes the reader, so each case starts from the same state.
    auto r = std::make_unique<h264_reader_t>();
    c.setup(*r);
    BitWriter w;
    c.bits(w);
    const int written = w.nbits;
    w.u(8, 0xFF);  // what follows the step is not read by it
    bit_reader br{w.bytes.data(), w.bytes.size()};
    c.step(br, r.get());
    // The step must stop where its branch ends: too few bits read leaves some behind, too many
    // reach into the trailing byte.
    EXPECT_EQ(br.bit, size_t(written));
    c.check(*r);
  }
}

}  // namespace
