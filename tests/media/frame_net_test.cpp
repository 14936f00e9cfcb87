// Frames of a live stream through the SDK from a scripted server: padded
// RTP packets and packets of padding only over the RTSP connection and over
// UDP, and a camera that sends its parameter sets only in the SDP and
// recovers from a loss at its next IDR picture, and a slow opening thread
// that loses none of the SDP's records.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bits.h"
#include "media/media.h"
#include "media/media_test_seams.h"
#include "media_env.h"
#include "rtp_build.h"
#include "sdk/vmx_net_api.h"
#include "sdk/vmx_stream.h"
#include "sdk/vmx_test_seams.h"
#include "sim/rtsp_server.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct VideoFrames {
  std::mutex mu;
  std::condition_variable cv;
  std::vector<frm_hdr_t> hdrs;
  std::vector<Bytes> payloads;
  int records = 0;
  std::vector<rtp_param_rec_t> recs;  // event 5: the block, kind and SDP left empty
  // Every event's id, and every frame of any medium: its media code and
  // payload.
  std::vector<int> events;
  std::vector<std::pair<int, Bytes>> all;
  static void cb(vmx_stream_cb_t* block, vmx_event_t* ev) {
    auto* v = static_cast<VideoFrames*>(block->user);
    std::lock_guard<std::mutex> g(v->mu);
    v->events.push_back(ev->id);
    if (ev->id == 5) {
      v->records++;
      rtp_param_rec_t rec{};
      if (ev->data && ev->size == RTP_PARAM_BLOCK_SIZE)
        memcpy(reinterpret_cast<uint8_t*>(&rec) + offsetof(rtp_param_rec_t, sps), ev->data, RTP_PARAM_BLOCK_SIZE);
      v->recs.push_back(rec);
    }
    if (ev->id == VMX_STREAM_DATA && ev->data) {
      frm_hdr_t h = *static_cast<frm_hdr_t*>(ev->data);
      const uint8_t* p = static_cast<const uint8_t*>(h.data);
      v->all.emplace_back(h.media, p ? Bytes(p, p + h.size) : Bytes{});
      if (h.media == 0 || h.media == 6) {
        v->hdrs.push_back(h);
        v->payloads.emplace_back(p, p + h.size);
      }
    }
    v->cv.notify_all();
  }
  template <class F>
  bool wait(F pred, int ms = 60000) {
    std::unique_lock<std::mutex> g(mu);
    return cv.wait_for(g, std::chrono::milliseconds(ms), [&] { return pred(); });
  }
};

std::string base64(const Bytes& b) {
  static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < b.size(); i += 3) {
    uint32_t v = uint32_t(b[i]) << 16;
    if (i + 1 < b.size()) v |= uint32_t(b[i + 1]) << 8;
    if (i + 2 < b.size()) v |= b[i + 2];
    out += abc[(v >> 18) & 63];
    out += abc[(v >> 12) & 63];
    out += i + 1 < b.size() ? abc[(v >> 6) & 63] : '=';
    out += i + 2 < b.size() ? abc[v & 63] : '=';
  }
  return out;
}

Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// One SDK stream on a scripted server, playing over `transport` (0 the
// RTSP connection, 1 UDP); send() puts a packet of the video medium on it.
struct Live {
  sim::RtspServer srv;
  VideoFrames frames;
  vmx_stream_cb_t block{&frames, VideoFrames::cb};
  vmx_stream_t* s = nullptr;
  int transport = 0;
  int timeout = 0;  // the stream's silence time-out in seconds (0: the default)

  // Until the server has the PLAY.
  bool start(int tr, const std::string& sdp) {
    transport = tr;
    rtsp_test_set_timers(20, 400);
    if (vmx_net_init() != 0) return false;
    sim::RtspServer::Options o;
    o.sdp = sdp;
    if (!srv.start(o)) return false;
    vmx_stream_set_credentials("", "");
    s = vmx_stream_new(srv.url().c_str(), &block);
    if (s && timeout) s->timeout = timeout;
    if (!s || vmx_stream_open(s, tr) != 0) return false;
    return srv.wait_method("PLAY", 20000);
  }
  bool open(int tr, const std::string& sdp, int media = 1) {
    return start(tr, sdp) && frames.wait([&] { return frames.records >= media; });
  }
  bool send(const Bytes& p) { return transport == 0 ? srv.send_interleaved(0, p) : srv.send_udp(0, p); }
  ~Live() {
    if (s) vmx_stream_close(s);
    vmx_net_uninit();
    // other suites of this binary keep a running media client
    rtsp_watch_init(1, 0.1, 0.008);
  }
};

std::string video_sdp(const std::string& rtpmap, const std::string& fmtp) {
  return "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=Kestrune test\r\nt=0 0\r\n"
         "m=video 0 RTP/AVP 96\r\na=rtpmap:96 " +
         rtpmap + "\r\na=fmtp:96 " + fmtp + "\r\na=control:trackID=0\r\n";
}

rtpb::DevExt frame_ext(size_t nal_bytes) {
  rtpb::DevExt e;
  e.type = 1;
  e.len = uint32_t(nal_bytes);
  return e;
}

// A device frame of an SPS and an IDR slice in two padded FU-A fragments:
// with its padding removed it reaches its frame length and is handed out
// whole, on either path.
TEST(NetFrames, PaddedPacketsCompleteTheirFrames) {
  for (int transport : {0, 1}) {
    SCOPED_TRACE(transport);
    Live live;
    ASSERT_TRUE(live.open(transport, sim::RtspServer::default_sdp()));
    Bytes sps = h264_sps({});
    Bytes a(300, 0x21), b(200, 0x42);
    auto e = frame_ext(4 + sps.size() + 4 + 1 + a.size() + b.size());
    ASSERT_TRUE(live.send(rtpb::padded(rtpb::packet(96, 1, 9000, sps, &e), 3)));
    ASSERT_TRUE(live.send(rtpb::padded(rtpb::packet(96, 2, 9000, cat({{0x7C, 0x85}, a}), &e), 4)));
    ASSERT_TRUE(live.send(rtpb::padded(rtpb::packet(96, 3, 9000, cat({{0x7C, 0x45}, b}), &e), 17)));
    ASSERT_TRUE(live.frames.wait([&] { return !live.frames.hdrs.empty(); }));
    std::lock_guard<std::mutex> g(live.frames.mu);
    EXPECT_EQ(live.frames.hdrs[0].type, 1);
    EXPECT_EQ(live.frames.hdrs[0].width, 1920);
    EXPECT_EQ(live.frames.payloads[0], cat({{0, 0, 0, 1}, sps, {0, 0, 0, 1, 0x65}, a, b}));
  }
}

// A sender that keeps its rate with packets of padding only, between the
// fragments of a frame (carrying the next frame's timestamp and the marker)
// and between frames: on either path every frame is handed out whole and
// none is dropped.
TEST(NetFrames, PaddingOnlyPacketsLeaveEveryFrameWhole) {
  const int kFrames = 12;  // a key frame, ten delta frames, a key frame
  for (int transport : {0, 1}) {
    SCOPED_TRACE(transport);
    Live live;
    ASSERT_TRUE(live.open(transport, sim::RtspServer::default_sdp()));
    const Bytes sps = h264_sps({});
    uint16_t seq = 65500;  // the numbers wrap on the way
    std::vector<Bytes> sent;
    auto pad = [&](uint32_t ts, bool marker) {
      return live.send(rtpb::padded(rtpb::packet(96, seq++, ts, {}, nullptr, marker), 32));
    };
    for (int i = 0; i < kFrames; ++i) {
      const bool key = i == 0 || i == kFrames - 1;
      const uint32_t ts = 3000u * uint32_t(i + 1);
      const uint8_t type = key ? 5 : 1, ind = uint8_t(key ? 0x7C : 0x5C);
      const Bytes a(400, uint8_t(0x10 + i)), b(300, uint8_t(0x30 + i)), c(77, uint8_t(0x50 + i));
      Bytes frame = key ? cat({{0, 0, 0, 1}, sps}) : Bytes{};
      frame = cat({frame, {0, 0, 0, 1, uint8_t((ind & 0xE0) | type)}, a, b, c});
      auto e = frame_ext(frame.size());
      e.type = key ? 1 : 2;
      e.no = uint32_t(i);
      if (key) {
        ASSERT_TRUE(live.send(rtpb::packet(96, seq++, ts, sps, &e)));
      }
      ASSERT_TRUE(live.send(rtpb::packet(96, seq++, ts, cat({{ind, uint8_t(0x80 | type)}, a}), &e)));
      ASSERT_TRUE(pad(ts + 3000, true));
      ASSERT_TRUE(live.send(rtpb::packet(96, seq++, ts, cat({{ind, type}, b}), &e)));
      ASSERT_TRUE(pad(ts, false));
      ASSERT_TRUE(pad(ts + 3000, false));
      ASSERT_TRUE(live.send(rtpb::packet(96, seq++, ts, cat({{ind, uint8_t(0x40 | type)}, c}), &e)));
      ASSERT_TRUE(pad(ts, true));
      sent.push_back(frame);
    }
    // the last key frame comes out whatever was dropped before it
    const bool last = live.frames.wait(
        [&] { return !live.frames.payloads.empty() && live.frames.payloads.back() == sent.back(); }, 60000);
    std::lock_guard<std::mutex> g(live.frames.mu);
    const size_t out = live.frames.payloads.size();
    printf("[ figures  ] padding stream over %s: %d frames sent, %zu handed out, %zu dropped\n",
           transport == 0 ? "TCP" : "UDP", kFrames, out, size_t(kFrames) - std::min(out, size_t(kFrames)));
    EXPECT_TRUE(last) << "the last frame never came";
    ASSERT_EQ(out, sent.size());
    for (size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(live.frames.payloads[i], sent[i]) << i;
  }
}

// A sender that keeps its rate with packets of padding only, on every kind
// of medium: the smallest such packet (the fixed header and a count of 1)
// and a larger one are taken quietly between two frames. The frame after
// them is handed out whole, no error or close event is raised and nothing
// empty is handed out. A key frame closes each row: once it is out, every
// packet before it was handled.
TEST(NetFrames, PaddingOnlyPacketsOfEveryKindAreTakenQuietly) {
  struct Frame {
    Bytes pkt, want;  // the packet, and the payload it is handed out as
  };
  using Make = Frame (*)(uint8_t pt, uint16_t seq, uint32_t ts);
  auto video_row = [](bool h265) -> Make {
    if (h265)
      return [](uint8_t pt, uint16_t seq, uint32_t ts) {
        Bytes nal = cat({{19 << 1, 0x01}, Bytes(60, uint8_t(0x20 + seq))});
        auto e = frame_ext(4 + nal.size());
        return Frame{rtpb::packet(pt, seq, ts, nal, &e), cat({{0, 0, 0, 1}, nal})};
      };
    return [](uint8_t pt, uint16_t seq, uint32_t ts) {
      Bytes nal = cat({{0x65}, Bytes(60, uint8_t(0x20 + seq))});
      auto e = frame_ext(4 + nal.size());
      return Frame{rtpb::packet(pt, seq, ts, nal, &e), cat({{0, 0, 0, 1}, nal})};
    };
  };
  // The video media name their parameter sets: an IDR picture after a loss
  // is then a key frame.
  const std::string h264 = "m=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\na=fmtp:96 sprop-parameter-sets=" +
                           base64(h264_sps({})) + "," + base64({0x68, 0xCE, 0x3C, 0x80}) +
                           "\r\na=control:trackID=0\r\n";
  const std::string h265 = "m=video 0 RTP/AVP 96\r\na=rtpmap:96 H265/90000\r\na=fmtp:96 sprop-sps=" +
                           base64(h265_sps(1920, 1088)) + ";sprop-pps=" + base64({0x44, 0x01, 0xC1, 0x72}) +
                           "\r\na=control:trackID=0\r\n";
  auto sdp = [](const std::string& media) {
    return "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=Kestrune test\r\nt=0 0\r\n" + media;
  };
  struct Row {
    const char* name;
    std::string sdp;
    int media_count, channel;
    uint8_t pt;
    int media;  // the media code of the frames handed out
    Make frame;
  } rows[] = {
      {"H.264", sdp(h264), 1, 0, 96, 0, video_row(false)},
      {"H.265", sdp(h265), 1, 0, 96, 6, video_row(true)},
      {"JPEG", sdp("m=video 0 RTP/AVP 26\r\na=rtpmap:26 JPEG/90000\r\na=control:trackID=0\r\n"), 1, 0, 26, 4,
       [](uint8_t pt, uint16_t seq, uint32_t ts) {
         Bytes data(60, uint8_t(0x20 + seq));
         rtpb::DevExt e = frame_ext(data.size());
         return Frame{rtpb::packet(pt, seq, ts, cat({{0, 0, 0, 0, 1, 255, 80, 45}, data}), &e), data};
       }},
      {"metadata", sdp(h264 + "m=meta 0 RTP/AVP 107\r\na=rtpmap:107 vnd.meta/90000\r\na=control:trackID=1\r\n"),
       2, 2, 107, 5,
       [](uint8_t pt, uint16_t seq, uint32_t ts) {
         Bytes data(60, uint8_t(0x20 + seq));
         rtpb::DevExt e = frame_ext(data.size());
         e.type = 3;
         return Frame{rtpb::packet(pt, seq, ts, data, &e), data};
       }},
      {"G.711", sdp(h264 + "m=audio 0 RTP/AVP 8\r\na=rtpmap:8 PCMA/8000/1\r\na=control:trackID=1\r\n"), 2, 2, 8, 2,
       [](uint8_t pt, uint16_t seq, uint32_t ts) {
         Bytes pcm(160, uint8_t(0x20 + seq));
         return Frame{rtpb::packet(pt, seq, ts, pcm), pcm};
       }},
      {"AAC", sdp(h264 + "m=audio 0 RTP/AVP 97\r\na=rtpmap:97 MPEG4-GENERIC/8000/1\r\na=control:trackID=1\r\n"),
       2, 2, 97, 7,
       [](uint8_t pt, uint16_t seq, uint32_t ts) {
         Bytes unit(40, uint8_t(0x20 + seq));  // behind an ADTS header of length 47
         return Frame{rtpb::packet(pt, seq, ts, cat({{0x00, 0x10, 0x05, 0xF8}, unit})),
                      cat({{0xFF, 0xF1, 0x6C, 0x40, 0x05, 0xFF, 0xFC}, unit})};
       }},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Live live;
    ASSERT_TRUE(live.open(0, r.sdp, r.media_count));
    const Frame before = r.frame(r.pt, 1, 3000), after = r.frame(r.pt, 4, 6000), last = r.frame(r.pt, 5, 9000);
    const Bytes small = rtpb::padded(rtpb::packet(r.pt, 2, 6000, {}), 1);
    const Bytes large = rtpb::padded(rtpb::packet(r.pt, 3, 6000, {}), 84);
    ASSERT_EQ(small.size(), 13u);
    ASSERT_EQ(large.size(), 96u);
    for (const Bytes& p : {before.pkt, small, large, after.pkt, last.pkt})
      ASSERT_TRUE(live.srv.send_interleaved(r.channel, p));
    auto frames_of = [&] {
      std::vector<Bytes> out;
      for (const auto& f : live.frames.all)
        if (f.first == r.media) out.push_back(f.second);
      return out;
    };
    const bool came = live.frames.wait([&] {
      auto got = frames_of();
      return !got.empty() && got.back() == last.want;
    });
    std::lock_guard<std::mutex> g(live.frames.mu);
    const std::vector<Bytes> got = frames_of();
    printf("[ figures  ] padding only, %s: 3 frames sent, %zu handed out\n", r.name, got.size());
    EXPECT_TRUE(came) << "the last frame never came";
    EXPECT_EQ(got, (std::vector<Bytes>{before.want, after.want, last.want}));
    for (int id : live.frames.events) {
      EXPECT_NE(id, 4) << "video error";
      EXPECT_NE(id, VMX_STREAM_CLOSE);
    }
    for (const auto& f : live.frames.all) EXPECT_FALSE(f.second.empty()) << "an empty frame of media " << f.first;
  }
}

// A camera that names its parameter sets only in the SDP: its frames carry
// the SDP's picture size, and after a lost packet its next IDR picture is
// handed out with the frames after it.
TEST(NetFrames, SetsOnlyInTheSdpAndRecoveryAtTheNextIdr) {
  H264SpsFields f720;
  f720.w_mbs_minus1 = 79;
  f720.h_map_minus1 = 44;
  f720.crop_b = 0;
  struct Case {
    const char* name;
    std::string rtpmap, fmtp;
    int media;
    uint8_t idr, delta;
    uint16_t width, height;
  } cases[] = {
      {"H.264", "H264/90000",
       "packetization-mode=1;sprop-parameter-sets=" + base64(h264_sps(f720)) + "," + base64({0x68, 0xCE, 0x3C, 0x80}),
       0, 5, 1, 1280, 720},
      {"H.265", "H265/90000",
       "sprop-vps=" + base64({0x40, 0x01, 0x0C, 0x01}) + ";sprop-sps=" + base64(h265_sps(1920, 1088)) +
           ";sprop-pps=" + base64({0x44, 0x01, 0xC1, 0x72}),
       6, 19, 1, 1920, 1088},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Live live;
    ASSERT_TRUE(live.open(0, video_sdp(c.rtpmap, c.fmtp)));
    auto unit = [&](uint8_t type, uint8_t fill) {
      return c.media ? Bytes{uint8_t(type << 1), 0x01, fill, fill, fill} : Bytes{uint8_t(0x60 | type), fill, fill};
    };
    auto send = [&](uint16_t seq, uint8_t type, uint8_t fill) {
      Bytes nal = unit(type, fill);
      auto e = frame_ext(4 + nal.size());
      return live.send(rtpb::packet(96, seq, 9000u * seq, nal, &e));
    };
    ASSERT_TRUE(send(1, c.idr, 1));
    ASSERT_TRUE(send(2, c.delta, 2));
    // 3 is lost: 4 is not handed out, 5 (an IDR picture) and 6 are
    ASSERT_TRUE(send(4, c.delta, 4));
    ASSERT_TRUE(send(5, c.idr, 5));
    ASSERT_TRUE(send(6, c.delta, 6));
    ASSERT_TRUE(live.frames.wait([&] { return live.frames.hdrs.size() >= 4; }));
    std::lock_guard<std::mutex> g(live.frames.mu);
    const uint8_t fills[] = {1, 2, 5, 6};
    for (size_t i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      const frm_hdr_t& h = live.frames.hdrs[i];
      EXPECT_EQ(h.media, c.media);
      EXPECT_EQ(h.width, c.width);
      EXPECT_EQ(h.height, c.height);
      EXPECT_EQ(live.frames.payloads[i].back(), fills[i]);
    }
  }
}

// An opening thread that returns late, long after the session handed out
// the SDP's records on a loop thread: every record the SDP carries arrives
// (the H.265 parameter sets and the meta block with the video medium, an
// empty one with the metadata medium), and the H.265 frames sent once the
// open has returned are handed out as H.265 with the SDP's picture size, on
// either path.
TEST(NetFrames, SlowOpenKeepsTheSdpRecords) {
  struct OpenDelay {
    OpenDelay() { vmx_test_set_stream_open_delay(300); }
    ~OpenDelay() { vmx_test_set_stream_open_delay(0); }
  } delay;
  const Bytes sps = h265_sps(1920, 1088), pps{0x44, 0x01, 0xC1, 0x72}, meta{0x6D, 0x65, 0x74, 0x61, 0x01, 0x02};
  const std::string sdp = "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=Kestrune test\r\nt=0 0\r\n"
                          "m=video 0 RTP/AVP 96\r\na=rtpmap:96 H265/90000\r\na=fmtp:96 sprop-vps=" +
                          base64({0x40, 0x01, 0x0C, 0x01}) + ";sprop-sps=" + base64(sps) +
                          ";sprop-pps=" + base64(pps) + "\r\na=pri:meta-inf=" + base64(meta) +
                          "\r\na=control:trackID=0\r\n"
                          "m=meta 0 RTP/AVP 107\r\na=rtpmap:107 vnd.meta/90000\r\na=control:trackID=1\r\n";
  for (int transport : {0, 1}) {
    SCOPED_TRACE(transport == 0 ? "TCP" : "UDP");
    Live live;
    ASSERT_TRUE(live.start(transport, sdp));
    // The open has returned once the supervision marks the stream opened.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (live.s->state.load() != ST_OPENED && std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(live.s->state.load(), ST_OPENED) << "the open never returned";
    auto send = [&](uint16_t seq, uint8_t type) {
      Bytes nal = {uint8_t(type << 1), 0x01, uint8_t(seq), uint8_t(seq), uint8_t(seq)};
      auto e = frame_ext(4 + nal.size());
      return live.send(rtpb::packet(96, seq, 9000u * seq, nal, &e));
    };
    ASSERT_TRUE(send(1, 19));  // an IDR picture
    ASSERT_TRUE(send(2, 1));
    const bool came = live.frames.wait([&] { return live.frames.hdrs.size() >= 2; });
    std::lock_guard<std::mutex> g(live.frames.mu);
    printf("[ figures  ] slow open over %s: %d records, %zu video frames, first of media %d\n",
           transport == 0 ? "TCP" : "UDP", live.frames.records, live.frames.hdrs.size(),
           live.frames.hdrs.empty() ? -1 : int(live.frames.hdrs[0].media));
    EXPECT_TRUE(came) << "the frames never came";
    EXPECT_EQ(live.frames.recs.size(), 2u) << "records of the SDP";
    if (live.frames.recs.size() == 2) {
      const rtp_param_rec_t& v = live.frames.recs[0];
      EXPECT_EQ(Bytes(v.sps, v.sps + std::min<uint32_t>(v.sps_len, 512)), sps);
      EXPECT_EQ(Bytes(v.pps, v.pps + std::min<uint32_t>(v.pps_len, 512)), pps);
      EXPECT_EQ(Bytes(v.meta, v.meta + std::min<uint32_t>(v.meta_len, 512)), meta);
      const rtp_param_rec_t& m = live.frames.recs[1];
      EXPECT_EQ(m.sps_len + m.pps_len + m.meta_len, 0u);
    }
    for (size_t i = 0; i < live.frames.hdrs.size(); ++i) {
      SCOPED_TRACE(i);
      const frm_hdr_t& h = live.frames.hdrs[i];
      EXPECT_EQ(h.media, 6) << "not handed out as H.265";
      EXPECT_EQ(h.width, 1920);
      EXPECT_EQ(h.height, 1088);
      EXPECT_EQ(live.frames.payloads[i], cat({{0, 0, 0, 1, uint8_t(i == 0 ? 19 << 1 : 1 << 1), 0x01},
                                              Bytes(3, uint8_t(i + 1))}));
    }
  }
}


// A stream's callback that calls into the stream list: `act` runs once, at
// the first event `on`, and then the event goes on to the stream's frames.
struct ListCaller {
  VideoFrames* frames = nullptr;
  int on = 5;
  std::function<void()> act;
  std::mutex mu;
  std::condition_variable cv;
  bool entered = false, returned = false;

  static void cb(vmx_stream_cb_t* block, vmx_event_t* ev) {
    auto* c = static_cast<ListCaller*>(block->user);
    bool mine = false;
    {
      std::lock_guard<std::mutex> g(c->mu);
      if (ev->id == c->on && !c->entered) mine = c->entered = true;
    }
    if (mine) {
      c->act();
      std::lock_guard<std::mutex> g(c->mu);
      c->returned = true;
      c->cv.notify_all();
    }
    vmx_stream_cb_t fwd{c->frames, VideoFrames::cb};
    VideoFrames::cb(&fwd, ev);
  }
  bool wait_returned(int ms) {
    std::unique_lock<std::mutex> g(mu);
    return cv.wait_for(g, std::chrono::milliseconds(ms), [&] { return returned; });
  }
  // The open of this caller's stream holds between its session's open and
  // its PLAY until the callback has returned: the session's callbacks run
  // meanwhile, and the PLAY waits for the session's lock that they hold.
  static void hold(vmx_stream_t* s, void* user) {
    auto* c = static_cast<ListCaller*>(user);
    if (s->cb.user == c && c->on == 5) c->wait_returned(30000);
  }
};

// One H.264 frame of the default SDP's video medium.
bool send_frame(Live& live, uint16_t seq) {
  Bytes nal = cat({{0x65}, Bytes(40, uint8_t(seq))});
  auto e = frame_ext(4 + nal.size());
  return live.send(rtpb::packet(96, seq, 3000u * seq, nal, &e));
}

// A stream's callback may open and close other streams while its own stream
// opens (the records of the SDP arrive before the PLAY is asked for) and when
// its stream falls silent: the callback returns, and the streams it opened
// and the stream itself hand out frames.
TEST(NetFrames, CallbacksOpenAndCloseOtherStreams) {
  enum Act { OPEN_OTHER, CLOSE_OTHER };
  struct Row {
    const char* name;
    int on;  // 5, the records during the open, or the silence's close
    Act act;
  } rows[] = {
      {"opens another at the records", 5, OPEN_OTHER},
      {"closes another at the records", 5, CLOSE_OTHER},
      {"opens another at the silence", VMX_STREAM_CLOSE, OPEN_OTHER},
      {"closes another at the silence", VMX_STREAM_CLOSE, CLOSE_OTHER},
  };
  const std::string sdp = sim::RtspServer::default_sdp();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ListCaller caller;
    struct Hook {
      explicit Hook(ListCaller* c) { vmx_test_set_stream_open_hook(ListCaller::hold, c); }
      ~Hook() { vmx_test_set_stream_open_hook(nullptr, nullptr); }
    } hook(&caller);
    Live main, other;
    caller.frames = &main.frames;
    caller.on = r.on;
    main.block = {&caller, ListCaller::cb};
    if (r.on == VMX_STREAM_CLOSE) main.timeout = 1;  // silent for a second once opened
    int other_events = -1;  // those of the other stream when it was closed
    if (r.act == OPEN_OTHER) {
      sim::RtspServer::Options o;
      o.sdp = sdp;
      ASSERT_TRUE(other.srv.start(o));
      ASSERT_EQ(vmx_net_init(), 0);  // the fixture's close ends it
      other.s = vmx_stream_new(other.srv.url().c_str(), &other.block);
      ASSERT_NE(other.s, nullptr);
      caller.act = [&] { EXPECT_EQ(vmx_stream_open(other.s, 0), 0); };
    } else {
      ASSERT_TRUE(other.open(0, sdp));
      caller.act = [&] {
        vmx_stream_close(other.s);
        other.s = nullptr;
        std::lock_guard<std::mutex> g(other.frames.mu);
        other_events = int(other.frames.events.size());
      };
    }
    ASSERT_TRUE(main.start(0, sdp));
    ASSERT_TRUE(caller.wait_returned(60000)) << "the callback never returned";
    if (r.act == OPEN_OTHER) {
      ASSERT_TRUE(other.srv.wait_method("PLAY", 60000)) << "the other stream never played";
      ASSERT_TRUE(send_frame(other, 2));
      EXPECT_TRUE(other.frames.wait([&] { return !other.frames.hdrs.empty(); })) << "no frame from the other stream";
    }
    if (r.on == 5) {
      // the held open went on to its PLAY: the stream hands out frames
      ASSERT_TRUE(send_frame(main, 3));
      EXPECT_TRUE(main.frames.wait([&] { return !main.frames.hdrs.empty(); })) << "no frame from the stream";
    } else {
      // the supervision goes on: the silent stream is opened again
      auto plays = [&] {
        auto reqs = main.srv.requests();
        return std::count_if(reqs.begin(), reqs.end(), [](const sim::RtspRequest& q) { return q.method == "PLAY"; });
      };
      const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (plays() < 2 && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      EXPECT_GE(plays(), 2) << "the silent stream was never opened again";
    }
    if (r.act == CLOSE_OTHER) {
      // nothing of the closed stream after its close returned
      std::lock_guard<std::mutex> g(other.frames.mu);
      EXPECT_EQ(int(other.frames.events.size()), other_events);
    }
  }
}

}  // namespace
