// End-to-end runs against GStreamer's RTSP server: the handshake with
// Digest and Basic, the three transports, H.264 frames with their real SPS
// sizes and G.711 audio, through a bare session and through the SDK.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <set>
#include <thread>

#include "gst_peer.h"
#include "media_env.h"
#include "sdk/vmx_net_api.h"
#include "sdk/vmx_stream.h"

namespace {

// The server builds its pipelines (an H.264 encoder among them) at the
// first request: a loaded machine takes long over that. The waits only
// catch a peer that never delivers.
constexpr int kPeerWaitMs = 120000;

struct Outcome {
  int frames = 0, key_frames = 0, audio = 0;
  int width = 0, height = 0;
};

// Runs the recorded packets through the frame assemblers, as the SDK does.
Outcome assemble(MediaRecorder& rec) {
  Outcome o;
  testing::internal::CaptureStderr();
  h264_framer_t* f = _frm_init();
  std::lock_guard<std::mutex> g(rec.mu);
  for (auto& p : rec.packets) {
    if (p.kind == 0) {
      frm_obj_t* obj = nullptr;
      if (h264_frm_fill(int(p.data.size()), p.data.data(), f, &obj, 0) == 1) {
        frm_hdr_t* h = frm_obj_get(obj, nullptr);
        o.frames++;
        if (h->type == 1) o.key_frames++;
        o.width = h->width;
        o.height = h->height;
        frm_obj_unref(obj);
      }
    } else if (p.kind == 1) {
      frm_hdr_t h{};
      if (h264_g711_fill(int(p.data.size()), &h, p.data.data(), p.ts, 0) == 0 && h.media == 2) o.audio++;
    }
  }
  _frm_fin(f);
  testing::internal::GetCapturedStderr();
  return o;
}

struct GstCase {
  const char* name;
  int transport;
  const char* auth;
  const char* password;
  bool plays;
};

// `peer_up` (when given) tells whether the server came up.
void run_case(const GstCase& c, const std::vector<std::string>& extra = {}, bool* peer_up = nullptr) {
  SCOPED_TRACE(c.name);
  GstPeer peer;
  std::string why;
  std::vector<std::string> args = {"--auth", c.auth};
  args.insert(args.end(), extra.begin(), extra.end());
  const bool up = peer.start(args, &why);
  if (peer_up) *peer_up = up;
  if (!up) {
    if (!testing::Test::HasFailure()) GTEST_SKIP() << why;
    return;
  }
  rtsp_watch_init(1, 0.1, 0.008);
  auto& rec = make_recorder();
  rtsp_s* s = new_session(&rec);
  std::string url = "rtsp://" + GstPeer::host() + ":" + std::to_string(peer.port()) + "/test";
  GstFailureOutput out;
  out.watch(peer, "the server");
  ASSERT_EQ(rtsp_session_open(s, url.c_str(), c.transport, "admin", c.password), 0);
  rtsp_session_play(s, 0, 0);
  if (c.plays) {
    EXPECT_TRUE(rec.wait(
        [](MediaRecorder& r) {
          // Count pictures, not packets: a loaded encoder makes larger
          // pictures of more packets each.
          std::set<uint32_t> pictures;
          int a = 0;
          for (auto& p : r.packets) {
            if (p.kind == 0)
              pictures.insert(p.ts);
            else
              a++;
          }
          return pictures.size() >= 40 && a >= 10;
        },
        kPeerWaitMs));
  } else {
    EXPECT_TRUE(rec.wait([](MediaRecorder& r) { return !r.reasons.empty(); }, kPeerWaitMs));
  }
  EXPECT_EQ(out.end_capture().find("s3cret"), std::string::npos);
  EXPECT_TRUE(finish_session(s, rec));
  if (!c.plays) {
    EXPECT_TRUE(rec.has_reason(254));
    return;
  }
  {
    std::lock_guard<std::mutex> g(rec.mu);
    ASSERT_EQ(rec.params.size(), 2u);
    EXPECT_GT(rec.params[0].sps_len, 0u);
    EXPECT_NE(strstr(rec.params[0].sdp, "H264/90000"), nullptr);
  }
  Outcome o = assemble(rec);
  EXPECT_GE(o.frames, 20);
  EXPECT_GE(o.key_frames, 1);
  EXPECT_EQ(o.width, 640);
  EXPECT_EQ(o.height, 480);
  EXPECT_GE(o.audio, 10);
}

TEST(SlowGst, HandshakeAuthAndTransports) {
  const GstCase cases[] = {
      {"interleaved, no auth", 0, "none", "s3cret", true},
      {"udp, digest", 1, "digest", "s3cret", true},
      {"interleaved, basic", 0, "basic", "s3cret", true},
      {"interleaved, digest", 0, "digest", "s3cret", true},
      {"digest, wrong password", 0, "digest", "wrong", false},
      {"basic, wrong password", 1, "basic", "wrong", false},
  };
  for (const auto& c : cases) {
    bool up = false;
    run_case(c, {}, &up);
    if (!up) return;
  }
}

// Multicast needs a group route: it runs in a network namespace of its own
// (see in_netns.sh), where loopback carries multicast.
TEST(NetnsGst, Multicast) {
  if (!getenv("MEDIA_IN_NETNS")) GTEST_SKIP() << "needs its own network namespace (run through ctest)";
  run_case({"multicast, digest", 2, "digest", "s3cret", true}, {"--multicast", "239.255.42.42"});
}

// The server ends a session that shows no sign of life for 10 s and sends
// no RTCP, so no receiver report refreshes the session: only the keep-alive
// keeps a stream going, over TCP and UDP alike, for a whole minute.
//
// Each session has a server of its own. The server's media is shared
// between the sessions of one server, every PLAY asks for "Range:
// npt=0.000-", and the second session's PLAY seeks the shared pipeline
// while it runs: GStreamer's server may abort over that or hang its request
// thread.
TEST(SlowGst, KeepAliveHoldsTheSessionWithoutRtcp) {
  const int transports[] = {0, 1};
  const char* const names[] = {"interleaved", "udp"};
  GstPeer peers[2];
  for (auto& peer : peers) {
    std::string why;
    if (!peer.start({"--session-timeout", "10", "--no-rtcp"}, &why)) {
      if (!HasFailure()) GTEST_SKIP() << why;
      return;
    }
  }
  rtsp_watch_init(1, 0.1, 0.008);
  GstFailureOutput out;
  for (int i = 0; i < 2; ++i) out.watch(peers[i], std::string("the ") + names[i] + " session's server");
  struct Run {
    MediaRecorder* rec;
    rtsp_s* s;
  };
  std::vector<Run> runs;
  for (int i = 0; i < 2; ++i) {
    const std::string url = "rtsp://" + GstPeer::host() + ":" + std::to_string(peers[i].port()) + "/test";
    auto& rec = make_recorder();
    rtsp_s* s = new_session(&rec);
    ASSERT_EQ(rtsp_session_open(s, url.c_str(), transports[i], nullptr, nullptr), 0);
    rtsp_session_play(s, 0, 0);
    runs.push_back({&rec, s});
  }
  // Video packets so far (the recorder's lock held).
  auto video = [](const MediaRecorder& r) {
    size_t v = 0;
    for (auto& p : r.packets) v += p.kind == 0;
    return v;
  };
  for (size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_TRUE(runs[i].rec->wait([](MediaRecorder& m) { return !m.packets.empty(); }, kPeerWaitMs));
    EXPECT_EQ(rtsp_test_session_timeout(runs[i].s), 10);
  }
  // A minute of playing, then the stream must still be handing out packets:
  // more come (a hang bound only; a session the server ended sends none).
  std::this_thread::sleep_for(std::chrono::seconds(60));
  std::vector<size_t> before;
  for (auto& r : runs) {
    std::lock_guard<std::mutex> g(r.rec->mu);
    before.push_back(video(*r.rec));
  }
  for (size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(names[i]);
    const size_t was = before[i];
    EXPECT_TRUE(runs[i].rec->wait([&](MediaRecorder& m) { return video(m) > was; }, 60000));
  }
  out.end_capture();
  for (size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_TRUE(finish_session(runs[i].s, *runs[i].rec));
  }
}

TEST(SlowGst, SdkStreamHandsOutFrames) {
  GstPeer peer;
  std::string why;
  if (!peer.start({"--auth", "digest"}, &why)) {
    if (!HasFailure()) GTEST_SKIP() << why;
    return;
  }
  ASSERT_EQ(vmx_net_init(), 0);
  struct Seen {
    std::mutex mu;
    std::condition_variable cv;
    int opens = 0, video = 0, audio = 0, w = 0, h = 0;
  } seen;
  vmx_stream_cb_t block{&seen, [](vmx_stream_cb_t* b, vmx_event_t* ev) {
                          auto* x = static_cast<Seen*>(b->user);
                          std::lock_guard<std::mutex> g(x->mu);
                          if (ev->id == VMX_STREAM_OPEN) x->opens++;
                          if (ev->id == VMX_STREAM_DATA) {
                            auto* hd = static_cast<frm_hdr_t*>(ev->data);
                            if (hd->media == 0) {
                              x->video++;
                              x->w = hd->width;
                              x->h = hd->height;
                            } else if (hd->media == 2) {
                              x->audio++;
                            }
                          }
                          x->cv.notify_all();
                        }};
  vmx_stream_set_credentials("admin", "s3cret");
  std::string url = "rtsp://127.0.0.1:" + std::to_string(peer.port()) + "/test";
  vmx_stream_t* s = vmx_stream_new(url.c_str(), &block);
  GstFailureOutput out;
  out.watch(peer, "the server");
  ASSERT_EQ(vmx_stream_open(s, 1), 0);
  {
    std::unique_lock<std::mutex> g(seen.mu);
    EXPECT_TRUE(seen.cv.wait_for(g, std::chrono::milliseconds(kPeerWaitMs),
                                 [&] { return seen.video >= 30 && seen.audio >= 5; }));
    EXPECT_EQ(seen.opens, 1);
    EXPECT_EQ(seen.w, 640);
    EXPECT_EQ(seen.h, 480);
  }
  vmx_stream_close(s);
  out.end_capture();
  EXPECT_EQ(vmx_net_uninit(), 0);
  rtsp_watch_init(1, 0.1, 0.008);
}

}  // namespace
