// The RTSP connection watch's send queue and the RTP port map.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "media/lib/rtsp-watch/rtsp_internal.h"
#include "media/media_test_seams.h"

namespace {

// The watch's io events, which its loop thread changes.
int events_of(rtsp_watch_t* w) { return std::atomic_ref<int32_t>(w->base.events).load(); }

uint8_t* block_of(const std::string& s) {
  auto* b = static_cast<uint8_t*>(malloc(s.size()));
  memcpy(b, s.data(), s.size());
  return b;
}

struct Pair {
  int fds[2];
  Pair() {
    socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
    int small = 4096;
    setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    setsockopt(fds[1], SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
  }
  ~Pair() { close(fds[1]); }
  // Reads until `n` bytes came or nothing more arrives for a second.
  std::string drain(size_t n) {
    std::string out;
    char buf[65536];
    pollfd p{fds[1], POLLIN, 0};
    while (out.size() < n && poll(&p, 1, 1000) > 0) {
      ssize_t k = read(fds[1], buf, sizeof buf);
      if (k <= 0) break;
      out.append(buf, size_t(k));
    }
    return out;
  }
};

// A watch on a session that never opened (its user value), not on a loop.
struct Watch {
  rtsp_s* s;
  rtsp_watch_t* w;
  explicit Watch(int fd) {
    rtsp_watch_init(1, 0.1, 0.008);
    s = rtsp_session_new();
    rtsp_session_unlist(s);  // the list's reference is now ours
    w = rtsp_watch_new(fd, s);  // takes our reference
  }
  ~Watch() { gsource_unref(&w->base); }
};

TEST(RtspWatch, SmallRequestGoesOutAtOnce) {
  Pair p;
  Watch w(p.fds[0]);
  std::string req(300, 'r');
  EXPECT_EQ(rtsp_watch_write(w.w, block_of(req), uint32_t(req.size())), 0);
  EXPECT_EQ(w.w->q_count, 0);
  EXPECT_EQ(events_of(w.w) & J_EVENT_WRITE, 0);
  EXPECT_EQ(p.drain(req.size()), req);
}

TEST(RtspWatch, BackPressureQueuesInOrderAndCapsTheQueue) {
  Pair p;
  Watch w(p.fds[0]);
  // The first write fills the socket; the rest of it and what follows queue.
  std::string expect;
  for (char c : {'a', 'b', 'c'}) {
    std::string chunk(100000, c);
    ASSERT_EQ(rtsp_watch_write(w.w, block_of(chunk), uint32_t(chunk.size())), 0);
    expect += chunk;
  }
  EXPECT_GT(w.w->q_count, 0);
  EXPECT_TRUE(events_of(w.w) & J_EVENT_WRITE);
  // Below 256 KiB queued a write is taken (and may pass the mark), at or
  // above it one is refused.
  int refused = 0;
  for (int i = 0; i < 10 && !refused; ++i) {
    std::string chunk(65536, char('d' + i));
    uint32_t before = w.w->queued;
    int rc = rtsp_watch_write(w.w, block_of(chunk), uint32_t(chunk.size()));
    if (rc == -3) {
      EXPECT_GE(before, RTSP_WATCH_QUEUE_MAX);
      refused = 1;
    } else {
      EXPECT_LT(before, RTSP_WATCH_QUEUE_MAX);
      expect += chunk;
    }
  }
  EXPECT_TRUE(refused);
  // On a loop, writability flushes the queue in the order written.
  rtsp_watch_attach(w.w);
  std::string got = p.drain(expect.size());
  EXPECT_EQ(got.size(), expect.size());
  EXPECT_TRUE(got == expect);
  for (int i = 0; i < 100 && (events_of(w.w) & J_EVENT_WRITE); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(events_of(w.w) & J_EVENT_WRITE, 0);
  rtsp_sched_del(&w.w->base);
}

// A write whose chunk record cannot be allocated is refused whole: nothing
// of it is queued or sent, the count is unchanged, and what was taken
// before and after it goes out in order. A write that meets an empty queue
// needs no record: the socket takes what it can and the rest waits as it is.
TEST(RtspWatch, WriteWithoutMemoryIsRefusedWhole) {
  struct Seam {
    ~Seam() { rtsp_test_fail_chunk_records(0); }
  } seam;
  Pair p;
  Watch w(p.fds[0]);
  rtsp_test_fail_chunk_records(1000);
  const std::string a(100000, 'a'), b(1000, 'b'), c(2000, 'c');
  ASSERT_EQ(rtsp_watch_write(w.w, block_of(a), uint32_t(a.size())), 0);
  EXPECT_EQ(w.w->q_count, 0);
  EXPECT_TRUE(events_of(w.w) & J_EVENT_WRITE);
  const uint32_t before = w.w->queued;
  EXPECT_GT(before, 0u);
  EXPECT_EQ(rtsp_watch_write(w.w, block_of(b), uint32_t(b.size())), -1);
  EXPECT_EQ(w.w->q_count, 0);
  EXPECT_EQ(w.w->queued, before);
  rtsp_test_fail_chunk_records(0);
  ASSERT_EQ(rtsp_watch_write(w.w, block_of(c), uint32_t(c.size())), 0);
  EXPECT_EQ(w.w->q_count, 1);
  EXPECT_GT(w.w->queued, before);
  rtsp_watch_attach(w.w);
  std::string got = p.drain(a.size() + c.size());
  EXPECT_EQ(got.size(), a.size() + c.size());
  EXPECT_TRUE(got == a + c);
  for (int i = 0; i < 100 && (events_of(w.w) & J_EVENT_WRITE); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(events_of(w.w) & J_EVENT_WRITE, 0);
  rtsp_sched_del(&w.w->base);
}

TEST(RtspWatch, SendMessageNeedsWatchAndMessage) {
  testing::internal::CaptureStderr();
  rtsp_msg_t m{};
  EXPECT_EQ(rtsp_watch_send_message(&m, nullptr), -2);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("g_return_val_if_fail\"watch != NULL\""), std::string::npos);
}

// A request goes out whole or not at all. The text must fit its block with
// the terminating zero, so 4,095 bytes is the longest that goes out; one
// that does not fit is refused, and neither the socket nor the queue holds
// any byte of it.
TEST(RtspWatch, ARequestThatDoesNotFitIsRefusedWhole) {
  // The length of a request's text with a URI of `n` characters (the Date
  // header it gets has a fixed length).
  auto request = [](rtsp_msg_t* m, size_t n) {
    rtsp_msg_init_request(m, RTSP_SETUP, std::string(n, 'u').c_str());
    rtsp_msg_add_header_str(m, RTSP_HDR_CSEQ, "3");
    rtsp_msg_add_header_str(m, RTSP_HDR_TRANSPORT, "RTP/AVP/TCP;unicast;interleaved=0-1");
  };
  rtsp_msg_t probe{};
  request(&probe, 1);
  char text[RTSP_TEXT_MAX];
  const int head = rtsp_msg_to_text(&probe, text) - 1;  // all but the URI
  rtsp_msg_clear(&probe);
  ASSERT_GT(head, 0);
  const size_t fits = size_t(RTSP_TEXT_MAX - 1 - head);
  const struct {
    const char* name;
    size_t uri;
    bool sent;
  } cases[] = {
      {"fits exactly", fits, true},
      {"one byte over", fits + 1, false},
      {"cut inside the request line", RTSP_TEXT_MAX, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    std::string got;
    int rc;
    {
      Watch w(fds[0]);
      rtsp_msg_t m{};
      request(&m, c.uri);
      rc = rtsp_watch_send_message(&m, w.w);
      rtsp_msg_clear(&m);
      // A write that meets an empty queue is sent at once: what the socket
      // did not take would wait in the watch.
      EXPECT_EQ(w.w->cur, nullptr);
      EXPECT_EQ(w.w->q_count, 0);
      EXPECT_EQ(w.w->queued, 0u);
      char buf[2 * RTSP_TEXT_MAX];
      ssize_t k;
      while ((k = recv(fds[1], buf, sizeof buf, MSG_DONTWAIT)) > 0) got.append(buf, size_t(k));
    }
    close(fds[1]);
    if (c.sent) {
      EXPECT_EQ(rc, 0);
      ASSERT_EQ(got.size(), size_t(RTSP_TEXT_MAX - 1));
      EXPECT_EQ(got.rfind("SETUP " + std::string(c.uri, 'u') + " RTSP/1.0\r\nCSeq: 3\r\n", 0), 0u);
      EXPECT_EQ(got.substr(got.size() - 4), "\r\n\r\n");
      EXPECT_EQ(got.find('\0'), std::string::npos);
    } else {
      EXPECT_EQ(rc, RTSP_ERR_FAILED);
      EXPECT_EQ(got.size(), 0u) << "the peer received a request cut short";
    }
  }
}

// The port map is shared with live sessions: these cases run alone.
TEST(PortMap, PairsWrapAndExhaust) {
  rtsp_watch_init(1, 0.1, 0.008);
  pthread_mutex_lock(&rtp_port_mutex);
  rtp_port_map_init();
  int a = 0, b = 0;
  ASSERT_EQ(rtsp_port_pair_alloc(&a, &b), 0);
  EXPECT_EQ(a, 25000);
  EXPECT_EQ(b, 25001);
  ASSERT_EQ(rtsp_port_pair_alloc(&a, &b), 0);
  EXPECT_EQ(a, 25002);
  // Take every pair up to 29996/29997, give 25000/25001 back.
  while (a < 29996) ASSERT_EQ(rtsp_port_pair_alloc(&a, &b), 0);
  rtp_port_release(25000);
  rtp_port_release(25001);
  ASSERT_EQ(rtsp_port_pair_alloc(&a, &b), 0);
  EXPECT_EQ(a, 29998);
  ASSERT_EQ(rtsp_port_pair_alloc(&a, &b), 0);
  EXPECT_EQ(a, 25000);  // wrapped
  // All 5000 in use: a single take fails at once; with 4999 a pair does.
  int port = 0, first = 0, end = 0, used = 0;
  rtp_port_map_range(&first, &end, &used);
  EXPECT_EQ(used, 5000);
  EXPECT_EQ(rtp_port_take(&port), -1);
  rtp_port_release(27000);
  EXPECT_EQ(rtsp_port_pair_alloc(&a, &b), -1);
  EXPECT_EQ(rtp_port_take(&port), 0);
  EXPECT_EQ(port, 27000);
  // an odd free port alone is not a pair
  rtp_port_release(27001);
  EXPECT_EQ(rtsp_port_pair_alloc(&a, &b), -1);
  rtp_port_map_init();
  pthread_mutex_unlock(&rtp_port_mutex);
}

TEST(Module, SessionsNeedAStartedClientAndUnlistOnce) {
  rtsp_watch_init(1, 0.1, 0.008);
  rtsp_s* s = rtsp_session_new();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(rtsp_session_unlist(s), 1);
  EXPECT_EQ(rtsp_session_unlist(s), 0);
  EXPECT_EQ(rtsp_session_destroy(s), -1);  // not listed: still the caller's
  rtsp_session_close(s);
  rtsp_session_unref(s);
  EXPECT_EQ(rtsp_session_destroy(nullptr), -1);
}

// Session texts are guarded blocks: the allocator checks each size when it
// is given back, so a copy or a formatted text freed with the wrong size
// ends the test run.
TEST(Module, TextHelpersGiveGuardedBlocks) {
  EXPECT_EQ(rtsp_strdup(nullptr), nullptr);
  rtsp_strfree(nullptr);
  char* c = rtsp_strdup("rtsp://192.0.2.7:554/live");
  EXPECT_STREQ(c, "rtsp://192.0.2.7:554/live");
  rtsp_strfree(c);
  char* f = rtsp_format("rtsp://%s:%s%s", "192.0.2.7", "8554", "/a");
  EXPECT_STREQ(f, "rtsp://192.0.2.7:8554/a");
  rtsp_format_free(f);
  // a text longer than the block is cut to 4095 characters
  std::string big(5000, 'x');
  char* cut = rtsp_format("%s", big.c_str());
  EXPECT_EQ(strlen(cut), size_t(RTSP_FORMAT_SIZE - 1));
  rtsp_format_free(cut);
}

}  // namespace
