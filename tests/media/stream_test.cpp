// Live streams through the SDK alone: vmx_stream_open puts a stream on the
// supervised list, its session plays, and whole frames reach the stream's
// callback; silence closes and re-opens it.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bits.h"
#include "media_env.h"
#include "media/media.h"
#include "media/media_test_seams.h"
#include "rtp_build.h"
#include "sdk/vmx_net_api.h"
#include "sdk/vmx_stream.h"
#include "sim/rtsp_server.h"

namespace {

struct Events {
  std::mutex mu;
  std::condition_variable cv;
  struct Ev {
    int id, size;
    frm_hdr_t hdr;
    std::vector<uint8_t> payload;
  };
  std::vector<Ev> list;
  static void cb(vmx_stream_cb_t* block, vmx_event_t* ev) {
    auto* e = static_cast<Events*>(block->user);
    Ev x{ev->id, ev->size, {}, {}};
    if (ev->id == VMX_STREAM_DATA && ev->data) {
      x.hdr = *static_cast<frm_hdr_t*>(ev->data);
      const uint8_t* p = static_cast<const uint8_t*>(x.hdr.data);
      x.payload.assign(p, p + x.hdr.size);
    }
    std::lock_guard<std::mutex> g(e->mu);
    e->list.push_back(std::move(x));
    e->cv.notify_all();
  }
  size_t count(int id) {
    std::lock_guard<std::mutex> g(mu);
    size_t n = 0;
    for (auto& x : list) n += x.id == id;
    return n;
  }
  bool wait_count(int id, size_t n, int ms = 5000) {
    std::unique_lock<std::mutex> g(mu);
    return cv.wait_for(g, std::chrono::milliseconds(ms), [&] {
      size_t k = 0;
      for (auto& x : list) k += x.id == id;
      return k >= n;
    });
  }
};

std::vector<uint8_t> key_frame(uint16_t seq, uint32_t ts, const std::vector<uint8_t>& sps) {
  rtpb::DevExt e;
  e.type = 1;
  e.len = uint32_t(4 + sps.size());
  return rtpb::packet(96, seq, ts, sps, &e);
}

TEST(NetStream, SdkStreamDeliversFramesAndReopensAfterSilence) {
  rtsp_test_set_timers(20, 400);
  ASSERT_EQ(vmx_net_init(), 0);
  sim::RtspServer::Options o;
  o.auth = "digest";
  sim::RtspServer srv;
  ASSERT_TRUE(srv.start(o));
  Events ev;
  vmx_stream_cb_t block{&ev, Events::cb};
  vmx_stream_set_credentials("admin", "s3cret");
  vmx_stream_t* s = vmx_stream_new(srv.url().c_str(), &block);
  ASSERT_NE(s, nullptr);
  s->timeout = 1;  // one second of silence closes the stream
  auto t0 = std::chrono::steady_clock::now();
  ASSERT_EQ(vmx_stream_open(s, 0), 0);
  EXPECT_EQ(vmx_stream_open(s, 0), -1);  // already listed
  ASSERT_TRUE(srv.wait_method("PLAY", 20000));
  // opened at the next supervision tick, not after a whole ttl of 60 s; the
  // bound is wide so that a loaded machine does not trip it
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(15));
  ASSERT_TRUE(ev.wait_count(5, 2));

  auto sps = h264_sps({});
  ASSERT_TRUE(srv.send_interleaved(0, key_frame(1, 9000, sps)));
  ASSERT_TRUE(srv.send_interleaved(2, rtpb::packet(8, 1, 800, std::vector<uint8_t>(160, 0xD5))));
  ASSERT_TRUE(ev.wait_count(VMX_STREAM_DATA, 2));
  {
    std::lock_guard<std::mutex> g(ev.mu);
    size_t open_at = 0, video_at = 0;
    for (size_t i = 0; i < ev.list.size(); ++i) {
      if (ev.list[i].id == VMX_STREAM_OPEN) open_at = i + 1;
      if (ev.list[i].id == VMX_STREAM_DATA && ev.list[i].hdr.media == 0) video_at = i + 1;
    }
    ASSERT_GT(open_at, 0u);
    ASSERT_GT(video_at, open_at);
    const auto& v = ev.list[video_at - 1];
    EXPECT_EQ(v.hdr.type, 1);
    EXPECT_EQ(v.hdr.width, 1920);
    EXPECT_EQ(v.hdr.height, 1080);
    EXPECT_EQ(v.hdr.time, 100u);
    std::vector<uint8_t> annexb = {0, 0, 0, 1};
    annexb.insert(annexb.end(), sps.begin(), sps.end());
    EXPECT_EQ(v.payload, annexb);
    bool audio = false;
    for (auto& x : ev.list)
      if (x.id == VMX_STREAM_DATA && x.hdr.media == 2) {
        audio = true;
        EXPECT_EQ(x.hdr.size, 160u);
      }
    EXPECT_TRUE(audio);
  }
  // Silence: the stream reports its close and opens a new session.
  ASSERT_TRUE(ev.wait_count(VMX_STREAM_CLOSE, 1, 10000));
  for (int i = 0; i < 100 && srv.accepted() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_GE(srv.accepted(), 2);

  vmx_stream_close(s);
  size_t after = 0;
  {
    std::lock_guard<std::mutex> g(ev.mu);
    after = ev.list.size();
  }
  srv.send_interleaved(0, key_frame(2, 18000, sps));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  {
    std::lock_guard<std::mutex> g(ev.mu);
    EXPECT_EQ(ev.list.size(), after);
  }
  EXPECT_EQ(vmx_net_uninit(), 0);
  // other suites of this binary keep a running media client
  rtsp_watch_init(1, 0.1, 0.008);
}

// Standard error into a file that the test reads while the library goes on
// writing to it.
class StderrTap {
 public:
  StderrTap() {
    fflush(stderr);
    char path[] = "/tmp/kestrune-stderr-XXXXXX";
    fd_ = mkostemp(path, O_CLOEXEC);
    if (fd_ >= 0) unlink(path);
    saved_ = dup(2);
    if (fd_ >= 0 && saved_ >= 0) dup2(fd_, 2);
  }
  ~StderrTap() {
    fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, 2);
      close(saved_);
    }
    if (fd_ >= 0) close(fd_);
  }
  std::string text() const {
    std::string t;
    char buf[4096];
    ssize_t n;
    for (off_t at = 0; fd_ >= 0 && (n = pread(fd_, buf, sizeof buf, at)) > 0; at += n) t.append(buf, size_t(n));
    return t;
  }
  bool wait_for(const std::string& needle, int ms) const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (text().find(needle) == std::string::npos) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

 private:
  int fd_ = -1, saved_ = -1;
};

// A device that refuses the connection: the failure is reported without a
// final report, and closing the stream still frees everything (the leak
// checker of the test build watches).
TEST(NetStream, RefusedDeviceLeavesNothingBehind) {
  // Only the refusal may end the connect: a loaded machine can let a short
  // connect wait run out before the loop looks at the socket, and that
  // failure is another one.
  constexpr int kHangMs = 60000;
  rtsp_test_set_timers(20, kHangMs);
  ASSERT_EQ(vmx_net_init(), 0);
  Events ev;
  vmx_stream_cb_t block{&ev, Events::cb};
  std::string url = "rtsp://127.0.0.1:" + std::to_string(unused_loopback_port()) + "/x";
  vmx_stream_t* s = vmx_stream_new(url.c_str(), &block);
  {
    StderrTap tap;
    ASSERT_EQ(vmx_stream_open(s, 1), 0);
    // The supervision opens the session at its next tick and the loop then
    // sees the refusal; the wait only catches one that never comes.
    bool refused = tap.wait_for("[FC] rtsp_conn_writable()->err:111", kHangMs);
    vmx_stream_close(s);
    EXPECT_TRUE(refused) << tap.text();
  }
  EXPECT_EQ(ev.count(VMX_STREAM_OPEN), 0u);
  EXPECT_EQ(vmx_net_uninit(), 0);
  rtsp_test_set_timers(20, 400);
  rtsp_watch_init(1, 0.1, 0.008);
}

// The library stops while a stream plays: the stream leaves the list with
// its session, and closing it later (after a new start) touches nothing of
// the old list or session.
TEST(NetStream, ShutdownWithAPlayingStreamThenClose) {
  rtsp_test_set_timers(20, 400);
  ASSERT_EQ(vmx_net_init(), 0);
  sim::RtspServer srv;
  ASSERT_TRUE(srv.start({}));
  Events ev;
  vmx_stream_cb_t block{&ev, Events::cb};
  vmx_stream_set_credentials("", "");
  vmx_stream_t* s = vmx_stream_new(srv.url().c_str(), &block);
  ASSERT_EQ(vmx_stream_open(s, 0), 0);
  ASSERT_TRUE(srv.wait_method("PLAY", 5000));
  ASSERT_TRUE(ev.wait_count(5, 2));
  EXPECT_EQ(vmx_net_uninit(), 0);
  size_t after = 0;
  {
    std::lock_guard<std::mutex> g(ev.mu);
    after = ev.list.size();
  }
  srv.send_interleaved(0, key_frame(1, 9000, h264_sps({})));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  {
    std::lock_guard<std::mutex> g(ev.mu);
    EXPECT_EQ(ev.list.size(), after);
  }
  ASSERT_EQ(vmx_net_init(), 0);
  vmx_stream_close(s);
  EXPECT_EQ(vmx_net_uninit(), 0);
  rtsp_watch_init(1, 0.1, 0.008);
}

TEST(NetStream, OpenNeedsARunningLibrary) {
  vmx_stream_cb_t block{nullptr, nullptr};
  vmx_stream_t* s = vmx_stream_new("rtsp://127.0.0.1:1/x", &block);
  EXPECT_EQ(vmx_stream_open(s, 1), -1);
  vmx_stream_close(s);
}

}  // namespace
