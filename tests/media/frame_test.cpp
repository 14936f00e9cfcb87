// Frame assembler: RTP packets built from RFC 6184 / 7798 / 2435 / 3640
// into frames, the frame pool, and the picture size readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "bits.h"
#include "media/frame_internal.h"
#include "media/media.h"
#include "rtp_build.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Framer {
  h264_framer_t* f;
  std::vector<frm_obj_t*> frames;
  Framer() {
    testing::internal::CaptureStderr();
    f = _frm_init();
    testing::internal::GetCapturedStderr();
  }
  ~Framer() {
    for (auto* o : frames) frm_obj_unref(o);
    testing::internal::CaptureStderr();
    _frm_fin(f);
    testing::internal::GetCapturedStderr();
  }
  int video(const Bytes& p, int kind = 0) {
    frm_obj_t* o = nullptr;
    int rc = h264_frm_fill(int(p.size()), p.data(), f, &o, kind);
    if (rc == 1) frames.push_back(o);
    return rc;
  }
  int jpeg(const Bytes& p) {
    frm_obj_t* o = nullptr;
    int rc = h264_jpeg_fill(p.data(), f, int(p.size()), &o);
    if (rc == 1) frames.push_back(o);
    return rc;
  }
  int meta(const Bytes& p) {
    frm_obj_t* o = nullptr;
    int rc = h264_meta_fill(p.data(), f, int(p.size()), &o);
    if (rc == 1) frames.push_back(o);
    return rc;
  }
  frm_hdr_t* hdr(size_t i, int* len = nullptr) { return frm_obj_get(frames.at(i), len); }
};

struct Nal {
  uint32_t off, size;
};

std::vector<Nal> table(const frm_hdr_t* h) {
  const uint8_t* t = static_cast<const uint8_t*>(h->nal);
  uint32_t count;
  memcpy(&count, t, 4);
  std::vector<Nal> out;
  for (uint32_t i = 0; i < count; ++i) {
    Nal n;
    memcpy(&n.off, t + 4 + 8 * i, 4);
    memcpy(&n.size, t + 8 + 8 * i, 4);
    out.push_back(n);
  }
  return out;
}

Bytes payload(const frm_hdr_t* h) {
  const uint8_t* p = static_cast<const uint8_t*>(h->data);
  return Bytes(p, p + h->size);
}

// NAL units of an Annex B run.
std::vector<Bytes> annexb(const Bytes& run) {
  std::vector<Bytes> out;
  size_t i = 0;
  while (i + 4 <= run.size()) {
    EXPECT_EQ(run[i + 3], 1);
    size_t j = i + 4;
    while (j + 4 <= run.size() && !(run[j] == 0 && run[j + 1] == 0 && run[j + 2] == 0 && run[j + 3] == 1)) ++j;
    if (j + 4 > run.size()) j = run.size();
    out.emplace_back(run.begin() + long(i) + 4, run.begin() + long(j));
    i = j;
  }
  return out;
}

Bytes seq(size_t n, uint8_t start) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(start + i * 7 + 1) | 0x10;  // never 00
  return b;
}

rtpb::DevExt ext(uint32_t len, uint8_t type = 2, uint32_t time = 0x1234) {
  rtpb::DevExt e;
  e.type = type;
  e.len = len;
  e.time = time;
  return e;
}

Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(Framer, SingleNalFrameWithLength) {
  Framer fr;
  Bytes nal = cat({{0x65}, seq(100, 3)});
  auto e = ext(uint32_t(4 + nal.size()));
  ASSERT_EQ(fr.video(rtpb::packet(96, 10, 900000, nal, &e)), 1);
  int len = 0;
  frm_hdr_t* h = fr.hdr(0, &len);
  EXPECT_EQ(h->media, 0);
  EXPECT_EQ(h->time, 10000u);
  EXPECT_EQ(h->type, 2);
  EXPECT_EQ(h->ext, 0x1234u);
  EXPECT_EQ(h->size, 4 + nal.size());
  EXPECT_EQ(len, int(sizeof(frm_hdr_t) + FRM_NAL_TABLE_SIZE + h->size));
  EXPECT_EQ(static_cast<uint8_t*>(h->data), static_cast<uint8_t*>(h->nal) + FRM_NAL_TABLE_SIZE);
  auto t = table(h);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].off, 0u);
  EXPECT_EQ(t[0].size, 4 + nal.size());
  EXPECT_EQ(payload(h), cat({{0, 0, 0, 1}, nal}));
}

TEST(Framer, FuAFragmentsRebuildOneNalUnit) {
  Framer fr;
  Bytes a = seq(500, 1), b = seq(500, 2), c = seq(123, 3);
  const uint8_t ind = 0x60 | 28;  // NRI 3, FU-A
  Bytes nal = cat({{uint8_t(0x60 | 5)}, a, b, c});
  auto e = ext(uint32_t(4 + nal.size()), 1);
  EXPECT_EQ(fr.video(rtpb::packet(96, 1, 90, cat({{ind, 0x80 | 5}, a}), &e)), 0);
  EXPECT_EQ(fr.video(rtpb::packet(96, 2, 90, cat({{ind, 5}, b}), &e)), 0);
  ASSERT_EQ(fr.video(rtpb::packet(96, 3, 90, cat({{ind, 0x40 | 5}, c}), &e)), 1);
  frm_hdr_t* h = fr.hdr(0);
  EXPECT_EQ(payload(h), cat({{0, 0, 0, 1}, nal}));
  ASSERT_EQ(table(h).size(), 1u);
}

TEST(Framer, StapASplitsIntoNalUnitsAndReadsTheSize) {
  Framer fr;
  Bytes sps = h264_sps({});
  Bytes pps = {0x68, 0xCE, 0x3C, 0x80};
  Bytes idr = cat({{0x65}, seq(40, 9)});
  Bytes stap = {0x78};
  for (const Bytes* n : {&sps, &pps, &idr}) {
    stap.push_back(uint8_t(n->size() >> 8));
    stap.push_back(uint8_t(n->size()));
    stap.insert(stap.end(), n->begin(), n->end());
  }
  auto e = ext(uint32_t(12 + sps.size() + pps.size() + idr.size()), 1);
  ASSERT_EQ(fr.video(rtpb::packet(96, 1, 90, stap, &e)), 1);
  frm_hdr_t* h = fr.hdr(0);
  EXPECT_EQ(h->type, 1);
  EXPECT_EQ(h->width, 1920);
  EXPECT_EQ(h->height, 1080);
  auto units = annexb(payload(h));
  ASSERT_EQ(units.size(), 3u);
  EXPECT_EQ(units[0], sps);
  EXPECT_EQ(units[2], idr);
  auto t = table(h);
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[1].off, 4 + sps.size());
  EXPECT_EQ(t[1].size, 4 + pps.size());
  // The next frame without a parameter set keeps the size, type 2.
  Bytes p = cat({{0x41}, seq(30, 4)});
  auto e2 = ext(uint32_t(4 + p.size()));
  ASSERT_EQ(fr.video(rtpb::packet(96, 2, 180, p, &e2)), 1);
  EXPECT_EQ(fr.hdr(1)->type, 2);
  EXPECT_EQ(fr.hdr(1)->width, 1920);
}

TEST(Framer, H265FragmentsAndAggregation) {
  for (uint8_t type : {uint8_t(1), uint8_t(0)}) {
    SCOPED_TRACE(int(type));
    Framer fr;
    Bytes a = seq(300, 5), b = seq(77, 6);
    Bytes hdr = {uint8_t(49 << 1), 0x01};
    Bytes nal = cat({{uint8_t(type << 1), 0x01}, a, b});
    auto e = ext(uint32_t(4 + nal.size()));
    EXPECT_EQ(fr.video(rtpb::packet(97, 1, 90, cat({hdr, {uint8_t(0x80 | type)}, a}), &e), 1), 0);
    ASSERT_EQ(fr.video(rtpb::packet(97, 2, 90, cat({hdr, {uint8_t(0x40 | type)}, b}), &e), 1), 1);
    EXPECT_EQ(fr.hdr(0)->media, 6);
    EXPECT_EQ(payload(fr.hdr(0)), cat({{0, 0, 0, 1}, nal}));
  }
  Framer fr;
  Bytes vps = {0x40, 0x01, 0x0C, 0x01};
  Bytes sps = h265_sps(1920, 1088);
  Bytes pps = {0x44, 0x01, 0xC1, 0x72};
  Bytes ap = {uint8_t(48 << 1), 0x01};
  for (const Bytes* n : {&vps, &sps, &pps}) {
    ap.push_back(uint8_t(n->size() >> 8));
    ap.push_back(uint8_t(n->size()));
    ap.insert(ap.end(), n->begin(), n->end());
  }
  auto e = ext(uint32_t(12 + vps.size() + sps.size() + pps.size()));
  ASSERT_EQ(fr.video(rtpb::packet(97, 1, 90, ap, &e), 1), 1);
  frm_hdr_t* h = fr.hdr(0);
  EXPECT_EQ(h->type, 1);
  EXPECT_EQ(h->width, 1920);
  EXPECT_EQ(h->height, 1088);
  auto units = annexb(payload(h));
  ASSERT_EQ(units.size(), 3u);
  EXPECT_EQ(units[1], sps);
}

TEST(Framer, LossDropsFramesUntilTheNextWholeKeyFrame) {
  Framer fr;
  Bytes sps = h264_sps({});
  auto key = [&](uint16_t s, uint32_t ts) {
    // SPS, then an IDR in two fragments
    Bytes idr_a = seq(50, 1), idr_b = seq(50, 2);
    uint32_t len = uint32_t(4 + sps.size() + 4 + 1 + 100);
    auto e = ext(len, 1);
    std::vector<Bytes> pk;
    pk.push_back(rtpb::packet(96, s, ts, sps, &e));
    pk.push_back(rtpb::packet(96, uint16_t(s + 1), ts, cat({{0x7C, 0x85}, idr_a}), &e));
    pk.push_back(rtpb::packet(96, uint16_t(s + 2), ts, cat({{0x7C, 0x45}, idr_b}), &e));
    return pk;
  };
  auto delta = [&](uint16_t s, uint32_t ts) {
    Bytes p = cat({{0x41}, seq(60, 3)});
    auto e = ext(uint32_t(4 + p.size()));
    return rtpb::packet(96, s, ts, p, &e);
  };
  auto k1 = key(1, 1000);
  for (auto& p : k1) fr.video(p);
  ASSERT_EQ(fr.frames.size(), 1u);
  EXPECT_EQ(fr.video(delta(4, 2000)), 1);
  // seq 5 lost inside a key frame: that frame and the delta after it go
  auto k2 = key(5, 3000);
  fr.video(k2[0]);
  fr.video(k2[2]);
  EXPECT_EQ(fr.video(delta(8, 4000)), 0);
  EXPECT_EQ(fr.frames.size(), 2u);
  // the next whole key frame and what follows are handed out again
  for (auto& p : key(9, 5000)) fr.video(p);
  EXPECT_EQ(fr.frames.size(), 3u);
  EXPECT_EQ(fr.video(delta(12, 6000)), 1);
  EXPECT_EQ(fr.frames.size(), 4u);
}

TEST(Framer, WithoutExtensionFramesEndAtTheNextTimestamp) {
  Framer fr;
  Bytes a = cat({{0x65}, seq(20, 1)}), b = cat({{0x41}, seq(20, 2)});
  EXPECT_EQ(fr.video(rtpb::packet(96, 1, 900, a)), 0);
  ASSERT_EQ(fr.video(rtpb::packet(96, 2, 1800, b)), 1);
  EXPECT_EQ(fr.hdr(0)->no, 2);  // the counter of the frame that ended it
  EXPECT_EQ(payload(fr.hdr(0)), cat({{0, 0, 0, 1}, a}));
  EXPECT_EQ(fr.hdr(0)->time, 10u);
}

// A packet that ends the previous frame and completes its own: both frames
// come out, the second with the next packet (none is lost or leaked).
TEST(Framer, TwoFramesFinishedByOnePacket) {
  Framer fr;
  Bytes a = cat({{0x41}, seq(20, 1)}), b = cat({{0x41}, seq(30, 2)}), c = {0x41, 7};
  EXPECT_EQ(fr.video(rtpb::packet(96, 1, 900, a)), 0);
  auto e = ext(uint32_t(4 + b.size()));
  ASSERT_EQ(fr.video(rtpb::packet(96, 2, 1800, b, &e)), 1);
  EXPECT_EQ(payload(fr.hdr(0)), cat({{0, 0, 0, 1}, a}));
  ASSERT_EQ(fr.video(rtpb::packet(96, 3, 2700, c)), 1);
  EXPECT_EQ(payload(fr.hdr(1)), cat({{0, 0, 0, 1}, b}));
  // the same when the packet that ends a frame cannot be stored
  testing::internal::CaptureStderr();
  ASSERT_EQ(fr.video(rtpb::packet(96, 4, 3600, {0x78, 0xFF, 0xFF, 0x41})), 1);  // STAP-A overrun
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(payload(fr.hdr(2)), cat({{0, 0, 0, 1}, c}));
}

TEST(Framer, RefusalsAndBadPackets) {
  Framer fr;
  Bytes nal = {0x41, 1, 2};
  EXPECT_EQ(fr.video(rtpb::packet(96, 1, 90, nal)), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(fr.video(rtpb::packet(97, 2, 90, nal)), -1);
  auto eof = ext(0, 0xFF);
  EXPECT_EQ(fr.video(rtpb::packet(96, 3, 90, nal, &eof)), -1);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("err pt = 96, payload_type = 97 !!!"), std::string::npos);
  EXPECT_NE(err.find("NET_DEV_MEDIA_FRAME_TYPE_EOF is true"), std::string::npos);
  // shorter than the fixed header, or than its extension says
  EXPECT_EQ(fr.video(Bytes(11, 0x80)), -1);
  auto e = ext(10);
  Bytes p = rtpb::packet(96, 4, 90, nal, &e);
  p[15] = 40;  // extension of 160 bytes in a shorter packet
  EXPECT_EQ(fr.video(p), -1);
  // an FU-A without its FU header
  testing::internal::CaptureStderr();
  EXPECT_EQ(fr.video(rtpb::packet(96, 5, 180, {0x7C})), 0);
  testing::internal::GetCapturedStderr();
}

TEST(Framer, OversizeFrameIsLostAndTheNextIsWhole) {
  Framer fr;
  const size_t chunk = 16000;
  auto e = ext(0x7FFFFFFF);
  testing::internal::CaptureStderr();
  uint16_t s = 1;
  fr.video(rtpb::packet(96, s++, 90, cat({{0x7C, 0x85}, Bytes(chunk, 0x11)}), &e));
  for (size_t total = chunk; total < 1100000; total += chunk)
    EXPECT_EQ(fr.video(rtpb::packet(96, s++, 90, cat({{0x7C, 0x05}, Bytes(chunk, 0x11)}), &e)), 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("h264_unpack_frm _ctx:"), std::string::npos);
  EXPECT_NE(err.find("err: -2; frm_buf_size:"), std::string::npos);
  EXPECT_TRUE(fr.frames.empty());
  Bytes nal = {0x41, 9, 9};
  auto e2 = ext(7);
  EXPECT_EQ(fr.video(rtpb::packet(96, s++, 180, nal, &e2)), 1);
}

TEST(Framer, MoreThanNineNalUnitsShareTheLastEntry) {
  Framer fr;
  std::vector<Bytes> nals;
  uint32_t total = 0;
  for (int i = 0; i < 12; ++i) {
    nals.push_back(cat({{0x41}, seq(size_t(10 + i), uint8_t(i))}));
    total += uint32_t(4 + nals.back().size());
  }
  auto e = ext(total);
  for (int i = 0; i < 12; ++i) fr.video(rtpb::packet(96, uint16_t(i + 1), 90, nals[size_t(i)], &e));
  ASSERT_EQ(fr.frames.size(), 1u);
  frm_hdr_t* h = fr.hdr(0);
  auto t = table(h);
  ASSERT_EQ(t.size(), 9u);
  uint32_t last_span = 0;
  for (int i = 8; i < 12; ++i) last_span += uint32_t(4 + nals[size_t(i)].size());
  EXPECT_EQ(t[8].size, last_span);
  EXPECT_EQ(t[8].off + t[8].size, h->size);
  EXPECT_EQ(annexb(payload(h)), nals);
}

// An FU's unit type is its start fragment's: a later fragment whose FU
// header names another type neither makes the unit a parameter set nor
// stops it being one, and the size reader sees a set only when it is whole.
TEST(Framer, FragmentedUnitKeepsTheStartFragmentsType) {
  // A picture parameter set with two slice groups, map type 3 and a change
  // rate of 2^32 (64 zero bits read as rate_minus1 = 2^32-1), an IDR slice
  // behind it in the same unit.
  BitWriter w;
  w.ue(0);
  w.ue(0);
  w.u(2, 0);
  w.ue(1);
  w.ue(3);
  w.u(1, 0);
  w.u(32, 0);
  w.u(32, 0);
  w.ue(0);
  w.ue(0);
  w.u(3, 0);
  w.trailing();
  const Bytes pps_and_slice = cat({nal_escape({0x68}, w.bytes), {0, 0, 0, 1, 0x65, 0x88, 0x84, 0x00, 0x33, 0xFF}});
  const Bytes sps = h264_sps({});
  struct Case {
    const char* name;
    const Bytes* unit;
    uint8_t end_type;  // type field of the end fragment's FU header
    uint8_t frame_type;
    uint16_t width, height;
  } cases[] = {
      {"parameter set named by the end fragment only", &pps_and_slice, 7, 2, 0, 0},
      {"sequence parameter set whose end fragment names a slice", &sps, 1, 1, 1920, 1080},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Framer fr;
    const Bytes& u = *c.unit;
    const uint8_t ind = uint8_t((u[0] & 0xE0) | 28);
    // the start fragment holds only the first three bytes after the header
    Bytes first(u.begin() + 1, u.begin() + 4), rest(u.begin() + 4, u.end());
    auto e = ext(uint32_t(4 + u.size()));
    EXPECT_EQ(fr.video(rtpb::packet(96, 1, 90, cat({{ind, uint8_t(0x80 | (u[0] & 0x1F))}, first}), &e)), 0);
    ASSERT_EQ(fr.video(rtpb::packet(96, 2, 90, cat({{ind, uint8_t(0x40 | c.end_type)}, rest}), &e)), 1);
    frm_hdr_t* h = fr.hdr(0);
    EXPECT_EQ(payload(h), cat({{0, 0, 0, 1}, u}));
    EXPECT_EQ(h->type, c.frame_type);
    EXPECT_EQ(h->width, c.width);
    EXPECT_EQ(h->height, c.height);
  }
}

// Frames of a standard server (no frame length): each ends at the next
// timestamp. A frame that lost its last fragment, holds an FU that never
// ended, or an aggregation unit of size zero is not whole: it is not handed
// out, and the frames after it wait for the next whole key frame.
TEST(Framer, DamagedFramesAreNotHandedOut) {
  const uint8_t ind = 0x7C;  // NRI 3, FU-A
  const Bytes a = seq(600, 1), b = seq(600, 2), c = seq(204, 3);
  struct Pkt {
    uint16_t seq;
    Bytes payload;
  };
  struct Case {
    const char* name;
    std::vector<Pkt> frame;  // the first frame, timestamp 900
    bool whole;
  } cases[] = {
      {"whole FU", {{1, cat({{ind, 0x85}, a})}, {2, cat({{ind, 0x05}, b})}, {3, cat({{ind, 0x45}, c})}}, true},
      {"last fragment lost", {{1, cat({{ind, 0x85}, a})}, {2, cat({{ind, 0x05}, b})}}, false},
      {"FU never ended",
       {{1, cat({{ind, 0x85}, a})}, {2, cat({{ind, 0x05}, b})}, {3, {0x41, 1, 2, 3}}},
       false},
      {"aggregation of one empty unit", {{1, {0x78, 0, 0}}, {2, {0x78, 0, 0}}, {3, {0x78, 0, 0}}}, false},
      {"empty unit beside a whole one", {{1, {0x78, 0, 3, 0x41, 1, 2, 0, 0}}, {2, {0x41, 5}}, {3, {0x41, 6}}}, false},
  };
  const Bytes sps = h264_sps({});
  for (const auto& cs : cases) {
    SCOPED_TRACE(cs.name);
    Framer fr;
    for (const auto& p : cs.frame) fr.video(rtpb::packet(96, p.seq, 900, p.payload));
    // a delta frame, a key frame, a delta frame, then the next one's start
    fr.video(rtpb::packet(96, 4, 1800, {0x41, 9, 9}));
    fr.video(rtpb::packet(96, 5, 2700, sps));
    fr.video(rtpb::packet(96, 6, 3600, {0x41, 8, 8}));
    fr.video(rtpb::packet(96, 7, 4500, {0x41, 7, 7}));
    // all four frames, or the key frame and the one after it
    EXPECT_EQ(fr.frames.size(), cs.whole ? 4u : 2u);
    if (fr.frames.size() != (cs.whole ? 4u : 2u)) continue;
    frm_hdr_t* first = fr.hdr(0);
    if (!cs.whole) {
      EXPECT_EQ(first->type, 1);
      EXPECT_EQ(annexb(payload(first)), std::vector<Bytes>{sps});
    } else {
      EXPECT_EQ(annexb(payload(first)), std::vector<Bytes>{cat({{0x65}, a, b, c})});
    }
    for (size_t i = 0; i < fr.frames.size(); ++i) EXPECT_GT(table(fr.hdr(i)).size(), 0u);
  }
}

// After a loss an IDR (H.265: an IRAP picture) ends the drop once the
// picture size is known, from an earlier in-band set or from the SDP's; a
// stream that never sends a set in-band takes its size from the SDP.
TEST(Framer, IdrEndsTheDropOnceThePictureSizeIsKnown) {
  H264SpsFields f720;
  f720.w_mbs_minus1 = 79;
  f720.h_map_minus1 = 44;
  f720.crop_b = 0;
  struct Case {
    const char* name;
    int kind;               // 0 H.264, 1 H.265
    Bytes inband;           // a first frame that holds a set, or none
    Bytes sdp_sps, sdp_pps; // the parameter record's sets
    uint8_t idr_type;
    bool recovers;
    uint16_t width, height;
  } cases[] = {
      {"in-band set before the loss", 0, h264_sps({}), {}, {}, 5, true, 1920, 1080},
      {"set only in the SDP", 0, {}, h264_sps(f720), {0x68, 0xCE, 0x3C, 0x80}, 5, true, 1280, 720},
      {"SDP's sets in the other order", 0, {}, {0x68, 0xCE, 0x3C, 0x80}, h264_sps(f720), 5, true, 1280, 720},
      {"size unknown", 0, {}, {}, {}, 5, false, 0, 0},
      {"a non-IDR slice", 0, {}, h264_sps(f720), {}, 1, false, 1280, 720},
      {"H.265 IDR_W_RADL from the SDP", 1, {}, h265_sps(1920, 1088), {}, 19, true, 1920, 1088},
      {"H.265 CRA from the SDP", 1, {}, h265_sps(1920, 1088), {}, 21, true, 1920, 1088},
      {"H.265 trailing picture", 1, {}, h265_sps(1920, 1088), {}, 1, false, 1920, 1088},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Framer fr;
    rtp_param_rec_t rec{};
    std::copy(c.sdp_sps.begin(), c.sdp_sps.end(), rec.sps);
    rec.sps_len = uint32_t(c.sdp_sps.size());
    std::copy(c.sdp_pps.begin(), c.sdp_pps.end(), rec.pps);
    rec.pps_len = uint32_t(c.sdp_pps.size());
    EXPECT_EQ(h264_frm_sdp_params(fr.f, &rec, c.kind), c.sdp_sps.empty() && c.sdp_pps.empty() ? -1 : 0);
    auto unit = [&](uint8_t type, uint8_t fill) {
      return c.kind ? Bytes{uint8_t(type << 1), 0x01, fill, fill} : Bytes{uint8_t(0x60 | type), fill, fill};
    };
    auto frame = [&](uint16_t s, uint32_t ts, const Bytes& nal) {
      auto e = ext(uint32_t(4 + nal.size()), 1);
      return fr.video(rtpb::packet(96, s, ts, nal, &e), c.kind);
    };
    uint16_t s = 1;
    if (!c.inband.empty()) {
      EXPECT_EQ(frame(s++, 900, c.inband), 1);
    }
    const uint8_t delta = 1;
    EXPECT_EQ(frame(s++, 1800, unit(delta, 1)), 1);
    s++;  // lost
    EXPECT_EQ(frame(s++, 3600, unit(delta, 2)), 0);
    EXPECT_EQ(frame(s++, 4500, unit(c.idr_type, 3)), c.recovers ? 1 : 0);
    EXPECT_EQ(frame(s++, 5400, unit(delta, 4)), c.recovers ? 1 : 0);
    frm_hdr_t* last = fr.hdr(fr.frames.size() - 1);
    EXPECT_EQ(last->width, c.width);
    EXPECT_EQ(last->height, c.height);
  }
  // a record without a readable set changes nothing
  Framer fr;
  rtp_param_rec_t rec{};
  rec.sps[0] = 0x67;
  rec.sps_len = 1;
  EXPECT_EQ(h264_frm_sdp_params(fr.f, &rec, 0), -1);
  EXPECT_EQ(h264_frm_sdp_params(nullptr, &rec, 0), -1);
}

// RTP padding (RFC 3550 5.1) is not payload: a padded packet that carries
// the frame length completes its frame, fragments lose their padding, and
// a padding count the packet cannot hold refuses it.
TEST(Framer, PaddingIsNotPayload) {
  {
    Framer fr;
    Bytes nal = cat({{0x65}, seq(40, 1)});
    auto e = ext(uint32_t(4 + nal.size()));
    ASSERT_EQ(fr.video(rtpb::padded(rtpb::packet(96, 1, 90, nal, &e), 4)), 1);
    EXPECT_EQ(payload(fr.hdr(0)), cat({{0, 0, 0, 1}, nal}));
  }
  {
    Framer fr;
    Bytes a = seq(100, 1), b = seq(50, 2);
    EXPECT_EQ(fr.video(rtpb::padded(rtpb::packet(96, 1, 90, cat({{0x7C, 0x85}, a})), 3)), 0);
    EXPECT_EQ(fr.video(rtpb::padded(rtpb::packet(96, 2, 90, cat({{0x7C, 0x45}, b})), 1)), 0);
    ASSERT_EQ(fr.video(rtpb::packet(96, 3, 180, {0x41, 1})), 1);
    EXPECT_EQ(payload(fr.hdr(0)), cat({{0, 0, 0, 1, 0x65}, a, b}));
  }
  // refused: a count of zero, or beyond the payload (3 + 4 bytes of video,
  // 8 + 4 of JPEG, 160 + 4 of G.711)
  for (int count : {0, 13, 255}) {
    SCOPED_TRACE(count);
    Framer fr;
    EXPECT_EQ(fr.video(rtpb::padded(rtpb::packet(96, 1, 90, {0x41, 1, 2}), 4, count)), -1);
    EXPECT_EQ(fr.jpeg(rtpb::padded(rtpb::packet(26, 1, 90, Bytes(8, 0)), 4, count)), -1);
    frm_hdr_t h{};
    Bytes pcma = rtpb::padded(rtpb::packet(8, 1, 800, Bytes(160, 0xD5)), 4, count ? 165 + count % 90 : 0);
    EXPECT_EQ(h264_g711_fill(int(pcma.size()), &h, pcma.data(), 800, 0), -1);
  }
  {
    // a count of the whole payload: the packet is taken and is no frame
    Framer fr;
    EXPECT_EQ(fr.video(rtpb::padded(rtpb::packet(96, 1, 90, {0x41, 1, 2}), 4, 7)), 0);
    EXPECT_TRUE(fr.frames.empty());
  }
  // audio and JPEG lengths leave the padding out
  frm_hdr_t h{};
  Bytes pcma = rtpb::padded(rtpb::packet(8, 1, 800, Bytes(160, 0xD5)), 8);
  ASSERT_EQ(h264_g711_fill(int(pcma.size()), &h, pcma.data(), 800, 0), 0);
  EXPECT_EQ(h.size, 160u);
  Bytes aac = rtpb::padded(rtpb::packet(97, 5, 8000, cat({{0x00, 0x10, 0x05, 0xF8}, Bytes(184, 0x21)})), 12);
  ASSERT_EQ(h264_aac_fill(8000, int(aac.size()), &h, aac.data()), 0);
  EXPECT_EQ(h.size, 191u);
  Framer fr;
  Bytes jpeg = cat({{0, 0, 0, 0, 1, 255, 80, 60}, Bytes(30, 0x33)});
  auto e = ext(30, 1);
  ASSERT_EQ(fr.jpeg(rtpb::padded(rtpb::packet(26, 1, 90, jpeg, &e), 5)), 1);
  EXPECT_EQ(fr.hdr(0)->size, 30u);
}

// A packet of padding only (a sender keeping its rate) is a packet of the
// sequence and of no frame: between the fragments of a frame or between
// frames, with another frame's timestamp or the marker set, it neither ends
// nor starts nor damages a frame, and every frame is handed out whole. A
// loss before it is still a loss. The sequence numbers wrap inside each
// stream.
TEST(Framer, PaddingOnlyPacketsBelongToTheSequenceAndToNoFrame) {
  const uint8_t ind = 0x7C;  // NRI 3, FU-A
  const Bytes a = seq(300, 1), b = seq(200, 2), c = seq(100, 3);
  const Bytes sps = h264_sps({});
  const Bytes d = cat({{0x41}, seq(50, 4)});
  const Bytes fu_s = cat({{ind, 0x85}, a}), fu_m = cat({{ind, 0x05}, b}), fu_e = cat({{ind, 0x45}, c});
  // the frames as they are handed out
  const Bytes key = cat({{0, 0, 0, 1}, sps, {0, 0, 0, 1, 0x65}, a, b, c});
  const Bytes delta = cat({{0, 0, 0, 1}, d});
  const uint32_t K = uint32_t(key.size()), D = uint32_t(delta.size());
  enum What { data, pad, lost };
  struct Step {
    What what;
    uint32_t ts = 0;
    Bytes payload;
    uint32_t len = 0;  // the frame length of the device's extension; 0 none
    bool marker = false;
  };
  auto P = [](uint32_t ts, const Bytes& p, uint32_t len = 0) { return Step{data, ts, p, len, false}; };
  auto Z = [](uint32_t ts, bool marker = false) { return Step{pad, ts, {}, 0, marker}; };
  const Step L{lost, 0, {}, 0, false};
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<Bytes> frames;
  } cases[] = {
      {"frames with a length",
       {P(900, sps, K), Z(900), P(900, fu_s, K), Z(1800, true), P(900, fu_m, K), Z(0, true), Z(900),
        P(900, fu_e, K), Z(1800), P(1800, d, D), Z(2700, true), P(2700, d, D)},
       {key, delta, delta}},
      {"frames that end at the next timestamp",
       {P(900, sps), P(900, fu_s), Z(1800, true), P(900, fu_m), P(900, fu_e), Z(900, true), Z(1800),
        P(1800, d), Z(2700, true), Z(2700), P(2700, d)},
       {key, delta}},
      {"a loss before a padding packet",
       {P(900, sps, K), P(900, fu_s, K), P(900, fu_m, K), P(900, fu_e, K), L, Z(1800), P(1800, d, D), Z(2700),
        P(2700, sps, K), P(2700, fu_s, K), P(2700, fu_m, K), P(2700, fu_e, K)},
       {key, key}},
  };
  for (const auto& cs : cases) {
    SCOPED_TRACE(cs.name);
    Framer fr;
    uint16_t s = 65530;
    for (const auto& st : cs.steps) {
      const uint16_t sq = s++;
      if (st.what == lost) continue;
      auto e = ext(st.len);
      Bytes p = rtpb::packet(96, sq, st.ts, st.payload, st.len ? &e : nullptr, st.marker);
      if (st.what == pad) {
        EXPECT_EQ(fr.video(rtpb::padded(p, 16)), 0) << sq;
      } else {
        fr.video(p);
      }
    }
    EXPECT_EQ(fr.frames.size(), cs.frames.size());
    if (fr.frames.size() != cs.frames.size()) continue;
    for (size_t i = 0; i < cs.frames.size(); ++i) EXPECT_EQ(payload(fr.hdr(i)), cs.frames[i]) << i;
  }
  // JPEG: the frame around a padding packet is whole
  Framer fr;
  auto jp = [](const Bytes& data) { return cat({{0, 0, 0, 0, 1, 255, 80, 45}, data}); };
  auto e = ext(600, 1);
  EXPECT_EQ(fr.jpeg(rtpb::packet(26, 65535, 9000, jp(a), &e)), 0);
  EXPECT_EQ(fr.jpeg(rtpb::padded(rtpb::packet(26, 0, 18000, {}, &e, true), 20)), 0);
  EXPECT_EQ(fr.jpeg(rtpb::packet(26, 1, 9000, jp(b), &e)), 0);
  ASSERT_EQ(fr.jpeg(rtpb::packet(26, 2, 9000, jp(c), &e)), 1);
  EXPECT_EQ(payload(fr.hdr(0)), cat({a, b, c}));
}

TEST(Framer, JpegFramesFromThreePackets) {
  Framer fr;
  auto jp = [](uint8_t w8, uint8_t h8, const Bytes& data) { return cat({{0, 0, 0, 0, 1, 255, w8, h8}, data}); };
  Bytes a = seq(100, 1), b = seq(200, 2), c = seq(50, 3);
  auto e = ext(350, 1);
  e.no = 0x10007;
  EXPECT_EQ(fr.jpeg(rtpb::packet(26, 1, 9000, jp(80, 45, a), &e)), 0);
  EXPECT_EQ(fr.jpeg(rtpb::packet(26, 2, 9000, jp(1, 1, b), &e)), 0);
  ASSERT_EQ(fr.jpeg(rtpb::packet(26, 3, 9000, jp(1, 1, c), &e)), 1);
  frm_hdr_t* h = fr.hdr(0);
  EXPECT_EQ(h->media, 4);
  EXPECT_EQ(h->width, 640);
  EXPECT_EQ(h->height, 360);
  EXPECT_EQ(h->no, 7);
  EXPECT_EQ(h->time, 100u);
  EXPECT_EQ(h->nal, nullptr);
  EXPECT_EQ(payload(h), cat({a, b, c}));
  // a payload shorter than the main JPEG header cannot be read
  testing::internal::CaptureStderr();
  EXPECT_EQ(fr.jpeg(rtpb::packet(26, 4, 18000, {1, 2, 3}, &e)), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("h264_unpack_jpeg"), std::string::npos);
}

TEST(Framer, MetadataNeedsTheExtensionAndSkipsDamagedFrames) {
  Framer fr;
  testing::internal::CaptureStderr();
  auto zero = ext(0, 3);
  EXPECT_EQ(fr.meta(rtpb::packet(107, 1, 5, {1, 2}, &zero)), -1);
  EXPECT_EQ(fr.meta(rtpb::packet(107, 1, 5, {1, 2})), -1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("h264_meta_fill >>> checksum: 0, frm.type: 3 !!!"),
            std::string::npos);
  auto e = ext(6, 3);
  e.subtype = 0x77;
  EXPECT_EQ(fr.meta(rtpb::packet(107, 10, 5, {1, 2, 3}, &e)), 0);
  ASSERT_EQ(fr.meta(rtpb::packet(107, 11, 5, {4, 5, 6}, &e)), 1);
  EXPECT_EQ(fr.hdr(0)->media, 5);
  EXPECT_EQ(fr.hdr(0)->width, 0x77);
  EXPECT_EQ(fr.hdr(0)->time, 5u);
  // seq 13 lost: this frame goes, the next whole one comes
  EXPECT_EQ(fr.meta(rtpb::packet(107, 12, 6, {1, 2, 3}, &e)), 0);
  EXPECT_EQ(fr.meta(rtpb::packet(107, 14, 6, {4, 5, 6}, &e)), 0);
  EXPECT_EQ(fr.meta(rtpb::packet(107, 15, 7, {1, 2, 3}, &e)), 0);
  EXPECT_EQ(fr.meta(rtpb::packet(107, 16, 7, {4, 5, 6}, &e)), 1);
}

TEST(AudioFill, G711AndAac) {
  frm_hdr_t h{};
  Bytes short_pkt = rtpb::packet(8, 1, 800, Bytes(67, 0xD5));
  ASSERT_EQ(short_pkt.size(), 79u);
  EXPECT_EQ(h264_g711_fill(int(short_pkt.size()), &h, short_pkt.data(), 800, 0), -1);
  Bytes pcma = rtpb::packet(8, 42, 1600, Bytes(160, 0xD5));
  ASSERT_EQ(h264_g711_fill(int(pcma.size()), &h, pcma.data(), 1600, 1), 0);
  EXPECT_EQ(h.media, 2);
  EXPECT_EQ(h.size, 160u);
  EXPECT_EQ(h.time, 200u);
  EXPECT_EQ(h.no, 42);
  EXPECT_EQ(h.height, 2);
  EXPECT_EQ(h.width, 0x1008);
  EXPECT_EQ(h.data, pcma.data() + 12);

  Bytes aac = rtpb::packet(97, 5, 8000, cat({{0x00, 0x10, 0x05, 0xF8}, Bytes(184, 0x21)}));
  ASSERT_EQ(aac.size(), 200u);
  ASSERT_EQ(h264_aac_fill(8000, int(aac.size()), &h, aac.data()), 0);
  EXPECT_EQ(h.size, 191u);
  EXPECT_EQ(h.data, aac.data() + 9);
  EXPECT_EQ(Bytes(aac.begin() + 9, aac.begin() + 16), (Bytes{0xFF, 0xF1, 0x6C, 0x40, 0x17, 0xFF, 0xFC}));
  EXPECT_EQ(h.time, 1000u);
  // A unit of 3000 bytes keeps its full 13-bit length.
  Bytes big = rtpb::packet(97, 6, 8000, cat({{0x00, 0x10, 0x05, 0xF8}, Bytes(2993, 0x21)}));
  ASSERT_EQ(h264_aac_fill(8000, int(big.size()), &h, big.data()), 0);
  EXPECT_EQ(h.size, 3000u);
  const uint8_t* adts = static_cast<uint8_t*>(h.data);
  uint32_t len = (uint32_t(adts[3] & 3) << 11) | (uint32_t(adts[4]) << 3) | (adts[5] >> 5);
  EXPECT_EQ(len, 3000u);
  Bytes tiny = rtpb::packet(97, 7, 8000, {0, 0});
  EXPECT_EQ(h264_aac_fill(8000, int(tiny.size()), &h, tiny.data()), -1);
}

TEST(PayloadTable, EveryKindHasItsHandlerAndMinimum) {
  Framer fr;
  frm_hdr_t audio{};
  struct Case {
    int kind;
    Bytes pkt;
    int rc;
  };
  auto e = ext(6, 1);  // start code and two NAL bytes
  Case cases[] = {
      {MEDIA_PAYLOAD_H264, Bytes(12, 0x80), -1},
      {MEDIA_PAYLOAD_H264, rtpb::packet(96, 1, 90, {0x41, 1}, &e), 1},
      {MEDIA_PAYLOAD_G711, rtpb::packet(8, 1, 8, Bytes(67, 0xD5)), -1},
      {MEDIA_PAYLOAD_G711, rtpb::packet(8, 1, 8, Bytes(68, 0xD5)), 1},
      {MEDIA_PAYLOAD_AAC, rtpb::packet(97, 1, 8, {0, 16, 0}), -1},
      {MEDIA_PAYLOAD_JPEG, rtpb::packet(26, 1, 8, {0, 0, 0}), -1},
      {MEDIA_PAYLOAD_KINDS, rtpb::packet(96, 1, 90, Bytes(20, 1)), -1},
  };
  for (auto& c : cases) {
    media_payload_io_t io{c.pkt.data(), int(c.pkt.size()), 8, 0, nullptr, &audio};
    EXPECT_EQ(media_payload_fill(fr.f, c.kind, &io), c.rc) << c.kind << " " << c.pkt.size();
    if (io.frame) fr.frames.push_back(io.frame);
  }
  for (int k = 0; k < MEDIA_PAYLOAD_KINDS; ++k) EXPECT_EQ(media_payload_handler(k)->kind, k);
}

// Through the payload table every kind takes a packet of padding only,
// however short its smallest packet with payload: the smallest such packet
// (the fixed header and a count of 1) and a larger one are taken, hand out
// and describe nothing, and the frame after them is whole. A count of 0 or
// one beyond the payload is still refused, and a packet of padding only
// after a gap does not hide the loss from the framed kinds.
TEST(PayloadTable, PaddingOnlyPacketsAreTakenByEveryKind) {
  struct Kind {
    int kind;
    const char* name;
    uint8_t pt;
    bool framed;  // a frame object; else an audio frame described in place
  } kinds[] = {
      {MEDIA_PAYLOAD_H264, "H264", 96, true}, {MEDIA_PAYLOAD_H265, "H265", 96, true},
      {MEDIA_PAYLOAD_JPEG, "JPEG", 26, true}, {MEDIA_PAYLOAD_META, "META", 107, true},
      {MEDIA_PAYLOAD_G711, "G711", 8, false}, {MEDIA_PAYLOAD_AAC, "AAC", 97, false},
  };
  static_assert(sizeof kinds / sizeof kinds[0] == MEDIA_PAYLOAD_KINDS, "a row for every kind");
  // One packet that is one whole frame of the kind, and the frame's payload
  // as it is handed out.
  struct Frame {
    Bytes pkt, want;
  };
  auto frame = [](const Kind& k, uint16_t sq, uint32_t ts) -> Frame {
    const Bytes data = seq(40, uint8_t(sq));
    switch (k.kind) {
      case MEDIA_PAYLOAD_H264:
      case MEDIA_PAYLOAD_H265: {
        Bytes nal = k.kind == MEDIA_PAYLOAD_H264 ? cat({{0x65}, data}) : cat({{19 << 1, 0x01}, data});
        auto e = ext(uint32_t(4 + nal.size()), 1);
        return {rtpb::packet(k.pt, sq, ts, nal, &e), cat({{0, 0, 0, 1}, nal})};
      }
      case MEDIA_PAYLOAD_JPEG: {
        auto e = ext(uint32_t(data.size()), 1);
        return {rtpb::packet(k.pt, sq, ts, cat({{0, 0, 0, 0, 1, 255, 80, 45}, data}), &e), data};
      }
      case MEDIA_PAYLOAD_META: {
        auto e = ext(uint32_t(data.size()), 3);
        return {rtpb::packet(k.pt, sq, ts, data, &e), data};
      }
      case MEDIA_PAYLOAD_G711: {
        const Bytes pcm = seq(160, uint8_t(sq));
        return {rtpb::packet(k.pt, sq, ts, pcm), pcm};
      }
      default:
        return {rtpb::packet(k.pt, sq, ts, cat({{0x00, 0x10, 0x05, 0xF8}, data})),
                cat({{0xFF, 0xF1, 0x6C, 0x40, 0x05, 0xFF, 0xFC}, data})};
    }
  };
  const int kSmall = 1, kLarge = 84;  // packets of 13 and 96 bytes
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    for (bool gap : {false, true}) {
      SCOPED_TRACE(gap ? "a packet lost before the padding" : "in order");
      Framer fr;
      frm_hdr_t audio{};
      std::vector<Bytes> handed;
      // The result of one packet; what it handed out or described is kept.
      auto feed = [&](Bytes p) {
        audio.data = nullptr;
        media_payload_io_t io{p.data(), int(p.size()), 8000, 0, nullptr, &audio};
        const int rc = media_payload_fill(fr.f, k.kind, &io);
        frm_hdr_t* h = io.frame ? frm_obj_get(io.frame, nullptr) : rc >= 0 && audio.data ? &audio : nullptr;
        if (h) handed.push_back(payload(h));
        if (io.frame) fr.frames.push_back(io.frame);
        return rc;
      };
      testing::internal::CaptureStderr();
      const Frame first = frame(k, 1, 9000), next = frame(k, 4, 18000);
      feed(first.pkt);
      const uint16_t pad_seq = gap ? 3 : 2;
      const Bytes small = rtpb::padded(rtpb::packet(k.pt, pad_seq, 18000, {}), kSmall);
      ASSERT_EQ(small.size(), 13u);
      EXPECT_EQ(feed(small), 0);
      if (!gap) {
        EXPECT_EQ(feed(rtpb::padded(rtpb::packet(k.pt, 3, 18000, {}), kLarge)), 0);
      }
      // refused, and not taken into the sequence either
      EXPECT_EQ(feed(rtpb::padded(rtpb::packet(k.pt, 4, 18000, {}), 1, 0)), -1);
      EXPECT_EQ(feed(rtpb::padded(rtpb::packet(k.pt, 4, 18000, {}), 1, 2)), -1);
      feed(next.pkt);
      testing::internal::GetCapturedStderr();
      std::vector<Bytes> want = {first.want, next.want};
      if (gap && k.framed) want.pop_back();
      EXPECT_EQ(handed.size(), want.size()) << "frames handed out";
      EXPECT_EQ(handed, want);
    }
  }
}

// An audio packet with no audio in it is taken like one of padding only and
// describes nothing: a G.711 packet whose payload is all header extension,
// an AAC packet that ends with its AU header section (whatever size the AU
// header announces). The packet is left as it came. One byte of audio more
// is a frame.
TEST(PayloadTable, AudioPacketsWithNoAudioAreTakenAndDescribeNothing) {
  auto long_ext = [](int words) {
    rtpb::DevExt e = ext(0, 1);
    e.words = words;
    return e;
  };
  const rtpb::DevExt e16 = long_ext(16), e100 = long_ext(100), e4 = long_ext(4);  // 80, 416, 32 bytes of header
  const Bytes section = {0x00, 0x10, 0x05, 0xF8};  // one AU header: 191 bytes
  struct Case {
    const char* name;
    int kind;
    Bytes pkt;
    int rc;
    uint32_t size;  // of the frame described
  } cases[] = {
      {"G.711, all header extension", MEDIA_PAYLOAD_G711, rtpb::packet(8, 1, 800, {}, &e16), 0, 0},
      {"G.711, a long header extension", MEDIA_PAYLOAD_G711, rtpb::packet(0, 2, 800, {}, &e100), 0, 0},
      {"G.711, a byte after the extension", MEDIA_PAYLOAD_G711, rtpb::packet(8, 3, 800, {0xD5}, &e16), 1, 1},
      {"AAC, the AU header section alone", MEDIA_PAYLOAD_AAC, rtpb::packet(97, 1, 800, section), 0, 0},
      {"AAC, the section announcing no bytes", MEDIA_PAYLOAD_AAC, rtpb::packet(97, 2, 800, {0x00, 0x10, 0, 0}), 0, 0},
      {"AAC, header extension and the section", MEDIA_PAYLOAD_AAC, rtpb::packet(97, 3, 800, section, &e4), 0, 0},
      {"AAC, the section and padding", MEDIA_PAYLOAD_AAC, rtpb::padded(rtpb::packet(97, 4, 800, section), 8), 0, 0},
      {"AAC, a byte after the section", MEDIA_PAYLOAD_AAC, rtpb::packet(97, 5, 800, cat({section, {0x21}})), 1, 8},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_GE(c.pkt.size(), media_payload_handler(c.kind)->min_len);
    frm_hdr_t audio{};
    audio.size = 0xDEAD;
    const Bytes sent = c.pkt;
    media_payload_io_t io{c.pkt.data(), int(c.pkt.size()), 8000, 0, nullptr, &audio};
    EXPECT_EQ(media_payload_fill(nullptr, c.kind, &io), c.rc);
    EXPECT_EQ(io.frame, nullptr);
    if (c.rc == 1) {
      EXPECT_EQ(audio.size, c.size);
      continue;
    }
    EXPECT_EQ(audio.data, nullptr) << "described " << audio.size << " bytes";
    EXPECT_EQ(audio.size, 0xDEADu);
    EXPECT_EQ(c.pkt, sent) << "the packet was written";
  }
}

TEST(FramePool, ClassesGrowAndTrim) {
  testing::internal::CaptureStderr();
  buf_pool_t* big = buf_pl_get(int(FRM_SIZE));
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->block_size, 1049600);
  EXPECT_EQ(buf_pl_get(int(FRM_SIZE)), big);
  EXPECT_EQ(buf_pl_get(1049601), nullptr);
  buf_pool_t* small = buf_pl_get(300);
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(small->block_size, 400);
  EXPECT_EQ(small->grow, 64);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("BUF_POOL SUPPORT MAX_MTU:1049600, mtu:1049601"), std::string::npos);

  // A private pool for counting: grow 2, trim above 40.
  testing::internal::CaptureStderr();
  buf_pool_t* p = buf_pl_new(1024, 2);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->total, 2);
  std::vector<buf_block_t*> taken;
  for (int i = 0; i < 3; ++i) taken.push_back(buf_pl_alloc(p));
  EXPECT_EQ(p->total, 4);
  EXPECT_EQ(p->free_count, 1);
  for (int i = 0; i < 40; ++i) taken.push_back(buf_pl_alloc(p));
  EXPECT_EQ(p->total, 44);
  testing::internal::GetCapturedStderr();
  buf_pl_put(taken.back());  // 44 > 40: freed
  taken.pop_back();
  EXPECT_EQ(p->total, 43);
  while (p->total > 40) {
    buf_pl_put(taken.back());
    taken.pop_back();
  }
  int free_before = p->free_count;
  buf_pl_put(taken.back());  // at 40: kept
  taken.pop_back();
  EXPECT_EQ(p->total, 40);
  EXPECT_EQ(p->free_count, free_before + 1);
  for (auto* b : taken) buf_pl_put(b);
  // the table's reference: the last one destroys the pool
  testing::internal::CaptureStderr();
  if (p->ref.fetch_sub(1) == 1) buf_pl_free(p);
  EXPECT_EQ(testing::internal::GetCapturedStderr().find("BUG"), std::string::npos);

  h264_unpack_parm_t parm{big, FRM_SIZE, frm_mem_size, frm_mem_alloc, frm_mem_free};
  uint32_t size = 0, reserve = 0;
  EXPECT_EQ(frm_mem_size(&parm, 3, &size, &reserve), int(FRM_SIZE - sizeof(frm_hdr_t)));
  EXPECT_EQ(reserve, sizeof(frm_hdr_t));
}

struct SpsCase {
  const char* name;
  H264SpsFields f;
  int w, h;
};

TEST(SpsSize, H264Table) {
  H264SpsFields hd;
  H264SpsFields right = hd;
  right.crop_r = 4;
  H264SpsFields clamp = hd;
  clamp.crop_b = 9;
  H264SpsFields inter;
  inter.frame_mbs_only = 0;
  inter.h_map_minus1 = 17;
  inter.w_mbs_minus1 = 43;
  inter.crop = false;
  H264SpsFields high = hd;
  high.profile = 100;
  H264SpsFields high444 = hd;
  high444.profile = 100;
  high444.chroma = 3;
  high444.crop_b = 20;
  H264SpsFields poc1 = hd;
  poc1.poc_type = 1;
  H264SpsFields vui = high;
  vui.vui = true;
  const SpsCase cases[] = {
      {"1080p", hd, 1920, 1080},        {"right crop", right, 1912, 1080}, {"clamped bottom", clamp, 1920, 1074},
      {"interlaced", inter, 704, 576},  {"high profile", high, 1920, 1080}, {"4:4:4 clamp 15", high444, 1920, 1073},
      {"poc type 1", poc1, 1920, 1080},  {"with VUI and HRD", vui, 1920, 1080},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes data = with_start_code(h264_sps(c.f));
    uint16_t w = 1, h = 1;
    ASSERT_EQ(h264_sps_size(data.data(), int(data.size()), &w, &h), 0);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
  }
  // the NAL units before the SPS are read and passed over: access unit
  // delimiter, SEI, PPS and a slice
  Bytes sei = {0x06, 0x05, 0x02, 0xAA, 0xBB, 0x80};
  Bytes pps = {0x68, 0xCE, 0x3C, 0x80};
  Bytes slice = {0x65, 0x88, 0x84, 0x00, 0x33, 0xFF};
  Bytes two = cat({with_start_code({0x09, 0xF0}), with_start_code(sei), with_start_code(pps),
                   with_start_code(slice), with_start_code(h264_sps(hd))});
  uint16_t w = 0, h = 0;
  EXPECT_EQ(h264_sps_size(two.data(), int(two.size()), &w, &h), 0);
  EXPECT_EQ(w, 1920);
  Bytes none = {1, 2, 3, 4, 5, 6, 7, 8};
  w = h = 9;
  EXPECT_EQ(h264_sps_size(none.data(), int(none.size()), &w, &h), -1);
  EXPECT_EQ(w, 9);
  // a cut-off SPS reads zeros past its end and stays inside the data
  Bytes cut = with_start_code(h264_sps(hd));
  cut.resize(8);
  h264_sps_size(cut.data(), int(cut.size()), &w, &h);
}

// The readers of the other NAL unit kinds take hostile contents in their
// stride: runs of escaped zeros make every Exp-Golomb count as large as it
// gets (slice groups, reference lists, SEI sizes), runs of 0xFF make every
// flag set. The SPS behind them is still found and read.
TEST(SpsSize, HostileUnitsBeforeTheSps) {
  Bytes zeros, ones, mixed;
  for (int i = 0; i < 64; ++i) {
    zeros.insert(zeros.end(), {0x00, 0x00, 0x03});
    ones.push_back(0xFF);
    mixed.insert(mixed.end(), {0x80, 0x00, 0x00, 0x03, 0xFF});
  }
  // SEI, PPS, non-IDR and IDR slices (with and without reference), AUD,
  // auxiliary slice: the PPS read first shapes the slices read after it
  const uint8_t headers[] = {0x06, 0x68, 0x21, 0x41, 0x65, 0x05, 0x09, 0x73};
  for (const Bytes* body : {&zeros, &ones, &mixed}) {
    Bytes data;
    for (uint8_t hdr : headers) {
      Bytes unit = {hdr};
      unit.insert(unit.end(), body->begin(), body->end());
      data = cat({data, with_start_code(unit)});
    }
    data = cat({data, with_start_code(h264_sps({}))});
    uint16_t w = 0, h = 0;
    ASSERT_EQ(h264_sps_size(data.data(), int(data.size()), &w, &h), 0);
    EXPECT_EQ(w, 1920);
    EXPECT_EQ(h, 1080);
  }
}

// Values at the ends of their ranges: a delta_scale of 2^31-1 in a scaling
// list, and a slice-group change rate of 2^32 in a picture parameter set
// read before a slice. The reader neither overflows nor divides by zero,
// and the set after the extreme delta is still read.
TEST(SpsSize, ExtremeValuesDoNotFault) {
  BitWriter w;
  w.u(8, 100);
  w.u(8, 0);
  w.u(8, 40);
  w.ue(0);
  w.ue(1);
  w.ue(0);
  w.ue(0);
  w.u(1, 0);
  w.u(1, 1);           // seq_scaling_matrix_present_flag
  w.u(1, 1);           // list 0 present
  w.ue(0xFFFFFFFDu);   // delta_scale 2^31-1: next scale 7
  w.ue(14);            // delta_scale -7: next scale 0, the list ends
  w.u(7, 0);
  w.ue(0);
  w.ue(0);
  w.ue(0);
  w.ue(1);
  w.u(1, 0);
  w.ue(119);
  w.ue(67);
  w.u(1, 1);
  w.u(1, 1);
  w.u(1, 1);
  w.ue(0);
  w.ue(0);
  w.ue(0);
  w.ue(4);
  w.u(1, 0);
  w.trailing();
  Bytes sps = with_start_code(nal_escape({0x67}, w.bytes));
  uint16_t wd = 0, ht = 0;
  ASSERT_EQ(h264_sps_size(sps.data(), int(sps.size()), &wd, &ht), 0);
  EXPECT_EQ(wd, 1920);
  EXPECT_EQ(ht, 1080);

  BitWriter p;
  p.ue(0);
  p.ue(0);
  p.u(2, 0);
  p.ue(1);  // two slice groups
  p.ue(3);  // map type 3
  p.u(1, 0);
  p.u(32, 0);  // 64 zero bits: slice_group_change_rate_minus1 = 2^32-1
  p.u(32, 0);
  p.ue(0);
  p.trailing();
  for (uint8_t slice : {uint8_t(0x65), uint8_t(0x41)}) {
    Bytes data = cat({with_start_code(nal_escape({0x68}, p.bytes)),
                      with_start_code({slice, 0x88, 0x84, 0x00, 0x33, 0xFF})});
    wd = ht = 3;
    EXPECT_EQ(h264_sps_size(data.data(), int(data.size()), &wd, &ht), -1);
    EXPECT_EQ(wd, 3);
  }
}

TEST(SpsSize, H265CodedSize) {
  for (uint32_t layers : {0u, 2u}) {
    Bytes data = cat({with_start_code({0x40, 0x01, 0x0C}), with_start_code(h265_sps(1920, 1088, layers))});
    uint16_t w = 0, h = 0;
    ASSERT_EQ(h265_sps_size(data.data(), int(data.size()), &w, &h), 0) << layers;
    EXPECT_EQ(w, 1920);
    EXPECT_EQ(h, 1088);
  }
  Bytes none = {1, 2, 3, 4, 5, 6, 7, 8};
  uint16_t w = 5, h = 5;
  EXPECT_EQ(h265_sps_size(none.data(), int(none.size()), &w, &h), -1);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
}

}  // namespace
