// Peers that send faster than the client reads, or send what never ends:
// the session's own close and the other sessions of the media loops still
// get through, and a head that does not end fails its session.
#include <arpa/inet.h>
#include <errno.h>
#include <malloc.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "media/lib/rtsp-watch/rtsp_internal.h"
#include "media_env.h"
#include "rtp_build.h"
#include "sim/rtsp_server.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// The one bound on what a case waits for: it only catches a client that
// hangs (or one that a flood holds), never a slow machine.
constexpr int kHangMs = 60000;

int ms_left(Clock::time_point deadline) {
  return int(std::max<int64_t>(
      0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count()));
}

// A hostile RTSP server on loopback: it answers DESCRIBE, SETUP and PLAY
// (one video medium, over TCP or UDP) and then does what `mode` says until
// the client's end is gone or the test stops it:
//   flood_tcp   interleaved RTP frames, many per send call
//   flood_udp   RTP datagrams to the client's port from two threads
//   long_line   a DESCRIBE answer whose header line never ends
//   long_head   a DESCRIBE answer whose header lines never end
// It notes when it found the client's end gone (a failed send). Twice the
// cases' hang bound ends a flood that nothing stopped.
class HostileServer {
 public:
  enum Mode { flood_tcp, flood_udp, long_line, long_head };

  explicit HostileServer(Mode m) : mode_(m), max_ms_(2 * kHangMs) {
    sockaddr_in a;
    listen_ = loopback_tcp(&a);
    listen(listen_, 2);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { run(); });
  }
  ~HostileServer() {
    stop();
    thread_.join();
    close(listen_);
  }
  // Ends the flood: the case has what it checks, or has failed.
  void stop() { stop_ = true; }
  std::string url() const { return "rtsp://127.0.0.1:" + std::to_string(port_) + "/live"; }
  // The flood has begun and still runs: the client takes it and the server
  // was neither stopped nor reached its own bound.
  bool still_flooding() const { return flooding_ && !ended_ && !gone_ && !stop_; }
  // Time the server found the client's end gone, or none yet.
  bool gone(Clock::time_point* at) {
    if (!gone_.load()) return false;
    *at = gone_at_;
    return true;
  }
  // Waits until the server finds the client's end gone; false at once when
  // the flood ended without finding it.
  bool wait_gone(int ms) {
    auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (!gone_.load() && !ended_.load() && Clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return gone_.load();
  }
  uint64_t bytes_sent() const { return sent_.load(); }

 private:
  void mark_gone() {
    if (gone_.exchange(true)) return;
    gone_at_ = Clock::now();
  }
  bool timed_out(Clock::time_point start) const { return stop_ || ms_since(start) > max_ms_; }

  // Reads one request head; its method and CSeq.
  bool read_request(int fd, std::string* method, int* cseq, std::string* transport) {
    std::string head;
    while (head.find("\r\n\r\n") == std::string::npos) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) {
        if (stop_) return false;
        continue;
      }
      char c;
      if (recv(fd, &c, 1, 0) != 1) return false;
      head += c;
    }
    *method = head.substr(0, head.find(' '));
    size_t at = head.find("CSeq: ");
    *cseq = at == std::string::npos ? 0 : atoi(head.c_str() + at + 6);
    at = head.find("Transport: ");
    *transport = at == std::string::npos ? "" : head.substr(at + 11, head.find("\r\n", at) - at - 11);
    return true;
  }

  bool send_all(int fd, const std::string& text) {
    size_t off = 0;
    while (off < text.size()) {
      ssize_t n = send(fd, text.data() + off, text.size() - off, MSG_NOSIGNAL);
      if (n <= 0) return false;
      off += size_t(n);
      sent_ += uint64_t(n);
    }
    return true;
  }

  void run() {
    int fd = -1;
    while (fd < 0 && !stop_) {
      pollfd p{listen_, POLLIN, 0};
      if (poll(&p, 1, 100) > 0) fd = accept(listen_, nullptr, nullptr);
    }
    if (fd < 0) return;
    const std::string sdp =
        "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=x\r\nt=0 0\r\nm=video 0 RTP/AVP 96\r\n"
        "a=rtpmap:96 H264/90000\r\na=control:trackID=0\r\n";
    int client_rtp = 0;
    std::string method, transport;
    int cseq = 0;
    while (read_request(fd, &method, &cseq, &transport)) {
      std::string head = "RTSP/1.0 200 OK\r\nCSeq: " + std::to_string(cseq) + "\r\n";
      if (method == "DESCRIBE" && (mode_ == long_line || mode_ == long_head)) {
        endless_head(fd, head);
        ended_ = true;
        break;
      }
      if (method == "DESCRIBE") {
        send_all(fd, head + "Content-Base: " + url() + "/\r\nContent-Length: " + std::to_string(sdp.size()) +
                         "\r\n\r\n" + sdp);
      } else if (method == "SETUP") {
        size_t cp = transport.find("client_port=");
        if (cp != std::string::npos) client_rtp = atoi(transport.c_str() + cp + 12);
        send_all(fd, head + "Transport: " + transport + "\r\nSession: F100D;timeout=60\r\n\r\n");
      } else if (method == "PLAY") {
        send_all(fd, head + "Session: F100D\r\n\r\n");
        if (mode_ == flood_tcp) flood_over_tcp(fd);
        if (mode_ == flood_udp) flood_over_udp(client_rtp);
        ended_ = true;
        break;
      } else {
        send_all(fd, head + "\r\n");
      }
    }
    while (!stop_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    close(fd);
  }

  void endless_head(int fd, const std::string& head) {
    auto start = Clock::now();
    flooding_ = true;
    if (!send_all(fd, head + (mode_ == long_line ? "X-Pad: " : ""))) return mark_gone();
    const std::string piece = mode_ == long_line ? std::string(4096, 'a') : [] {
      std::string s;
      for (int i = 0; i < 256; ++i) s += "X-Pad: aaaaaaaa\r\n";
      return s;
    }();
    // Sends while the client takes bytes; the client's end of the stream
    // (or a reset) is its giving up.
    while (!timed_out(start)) {
      pollfd p{fd, POLLIN | POLLOUT, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
        char c;
        if (recv(fd, &c, 1, MSG_DONTWAIT) <= 0) return mark_gone();
      }
      if (p.revents & POLLOUT) {
        ssize_t n = send(fd, piece.data(), piece.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno != EAGAIN) return mark_gone();
        if (n > 0) sent_ += uint64_t(n);
      }
    }
  }

  // Small packets: the most work for the client per byte sent.
  void flood_over_tcp(int fd) {
    auto rtp = rtpb::packet(96, 1, 1000, {0x41, 1, 2, 3});
    std::string frame = "$";
    frame += char(0);
    frame += char(rtp.size() >> 8);
    frame += char(rtp.size() & 0xFF);
    frame.append(rtp.begin(), rtp.end());
    std::string batch;
    while (batch.size() < 256 * 1024) batch += frame;
    auto start = Clock::now();
    flooding_ = true;
    while (!timed_out(start))
      if (!send_all(fd, batch)) return mark_gone();
  }

  void flood_over_udp(int port) {
    auto start = Clock::now();
    auto sender = [&] {
      int u = socket(AF_INET, SOCK_DGRAM, 0);
      sockaddr_in to{};
      to.sin_family = AF_INET;
      to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      to.sin_port = htons(uint16_t(port));
      connect(u, reinterpret_cast<sockaddr*>(&to), sizeof to);
      auto rtp = rtpb::packet(96, 1, 1000, {0x41, 1, 2, 3});
      // Many datagrams per call: the senders outpace a reader that takes
      // one datagram per call.
      std::vector<iovec> iov(256, iovec{rtp.data(), rtp.size()});
      std::vector<mmsghdr> msgs(256);
      for (size_t i = 0; i < msgs.size(); ++i) {
        msgs[i].msg_hdr = msghdr{};
        msgs[i].msg_hdr.msg_iov = &iov[i];
        msgs[i].msg_hdr.msg_iovlen = 1;
      }
      while (!timed_out(start) && !gone_) {
        int n = sendmmsg(u, msgs.data(), unsigned(msgs.size()), 0);
        if (n > 0) sent_ += uint64_t(n) * rtp.size();
      }
      close(u);
    };
    // The client's socket is gone once its port can be bound again.
    auto probe = [&] {
      while (!timed_out(start) && !gone_) {
        int u = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(uint16_t(port));
        if (bind(u, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) mark_gone();
        close(u);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    };
    flooding_ = true;
    std::vector<std::thread> senders;
    for (int i = 0; i < 2; ++i) senders.emplace_back(sender);
    senders.emplace_back(probe);
    for (auto& t : senders) t.join();
  }

  Mode mode_;
  int max_ms_;
  int listen_ = -1, port_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false}, flooding_{false}, ended_{false}, gone_{false};
  std::atomic<uint64_t> sent_{0};
  Clock::time_point gone_at_{};
};

// An owner that counts what its session hands out and spends 20 us on each
// packet, as an owner that assembles frames does: the client cannot keep
// up with the flood.
struct Counter {
  std::atomic<uint64_t> packets{0};
  std::atomic<bool> freed{false};
  static void on_exception(void* u, int reason) {
    if (reason == 255) static_cast<Counter*>(u)->freed = true;
  }
  static void on_data(void* u, rtp_pkt_desc_t* pkt, rtp_param_rec_t*, int) {
    if (!pkt) return;
    static_cast<Counter*>(u)->packets++;
    auto t = Clock::now();
    while (Clock::now() - t < std::chrono::microseconds(20)) {
    }
  }
};

// Waits for the final report of a counter's session (a hang bound only).
void wait_freed(const Counter& c) {
  for (int i = 0; i < 6000 && !c.freed; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(c.freed.load()) << "the session's final report never came";
}

rtsp_s* counted_session(Counter* c) {
  rtsp_watch_init(1, 0.1, 0.008);
  rtsp_s* s = rtsp_session_new();
  rtsp_session_set_callbacks(s, c, Counter::on_exception, Counter::on_data);
  return s;
}

// A session on a well-behaved server: the milliseconds from its open until
// the server saw its PLAY (-1: not within the limit) and the loops it got.
struct Opened {
  sim::RtspServer srv;
  MediaRecorder* rec = &make_recorder();
  rtsp_s* s = nullptr;
  bool played = false;  // the server saw its PLAY
  bool during = false;  // ... while the flood still ran
  double open_ms = -1;
  j_loop_t* loops[2] = {nullptr, nullptr};  // of its timer and its watch
};

void open_normal(Opened* o) {
  EXPECT_TRUE(o->srv.start({}));
  o->s = new_session(o->rec);
  EXPECT_EQ(rtsp_session_open(o->s, o->srv.url().c_str(), 0, nullptr, nullptr), 0);
  rtsp_session_play(o->s, 0, 0);
}

// Waits for a session's PLAY until `deadline` (a hang bound only) and notes
// whether it came while the flood, if any, still ran, and how long the open
// took.
void await_normal(Opened* o, Clock::time_point t, const HostileServer* flood = nullptr,
                  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kHangMs)) {
  o->played = o->srv.wait_method("PLAY", ms_left(deadline));
  if (o->played) {
    o->open_ms = ms_since(t);
    o->during = flood != nullptr && flood->still_flooding();
  }
  j_mutex_lock(o->s->lock);
  o->loops[0] = o->s->timer ? o->s->timer->loop : nullptr;
  o->loops[1] = o->s->watch ? o->s->watch->base.loop : nullptr;
  j_mutex_unlock(o->s->lock);
}

// The loop of the flooded socket of a session: its connection watch, or
// its first stream's RTP watch.
j_loop_t* flooded_loop(rtsp_s* s, bool udp) {
  j_mutex_lock(s->lock);
  j_loop_t* l = nullptr;
  if (!udp && s->watch) l = s->watch->base.loop;
  if (udp && s->media && s->media->head && s->media->head->stream->rtp_watch)
    l = s->media->head->stream->rtp_watch->loop;
  j_mutex_unlock(s->lock);
  return l;
}

// A flooding server holds one media loop as hard as it can: three sessions
// opened meanwhile, at least one of them on that loop, play while the flood
// still runs, and closing the flooded session ends its connection (the
// server finds it gone) while the flood still runs. The flood goes on until
// the case has all that; only a client that the flood holds misses it.
void flood_case(HostileServer::Mode mode) {
  const bool udp = mode == HostileServer::flood_udp;
  rtsp_test_set_timers(20, 3000);
  // The open time of a session on a quiet client, for the record.
  double quiet_ms;
  {
    Opened q;
    auto t = Clock::now();
    open_normal(&q);
    await_normal(&q, t);
    quiet_ms = q.open_ms;
    EXPECT_TRUE(finish_session(q.s, *q.rec));
  }

  HostileServer flood(mode);
  Counter counter;
  rtsp_s* victim = counted_session(&counter);
  ASSERT_EQ(rtsp_session_open(victim, flood.url().c_str(), udp ? 1 : 0, nullptr, nullptr), 0);
  rtsp_session_play(victim, 0, 0);
  auto t0 = Clock::now();
  while (counter.packets < 2000 && ms_since(t0) < kHangMs) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_GE(counter.packets.load(), 2000u) << "the flood never reached the session";
  j_loop_t* hot = flooded_loop(victim, udp);
  ASSERT_NE(hot, nullptr);

  Opened others[3];
  auto t = Clock::now();
  const auto deadline = t + std::chrono::milliseconds(kHangMs);
  for (auto& o : others) open_normal(&o);
  bool shares = false, all_played = true;
  for (auto& o : others) {
    await_normal(&o, t, &flood, deadline);
    shares = shares || o.loops[0] == hot || o.loops[1] == hot;
    all_played = all_played && o.played;
  }
  EXPECT_TRUE(flood.still_flooding()) << "the flood ended before the close";
  // A client that the flood holds may not let its close through before the
  // flood ends: the case has failed, the flood goes.
  if (!all_played) flood.stop();

  auto tc = Clock::now();
  ASSERT_EQ(rtsp_session_destroy(victim), 0);
  const double destroy_ms = ms_since(tc);
  const bool gone = flood.wait_gone(kHangMs);
  flood.stop();
  Clock::time_point gone_at;
  const double gone_ms =
      flood.gone(&gone_at) ? std::chrono::duration<double, std::milli>(gone_at - tc).count() : -1;

  printf("[ figures  ] %s flood: quiet open %.0f ms; opens during the flood", udp ? "UDP" : "TCP", quiet_ms);
  for (auto& o : others) printf(" %.0f", o.open_ms);
  printf(" ms; close returned after %.1f ms, the socket was gone after %.1f ms\n", destroy_ms, gone_ms);
  EXPECT_TRUE(gone) << "the closed session's socket still takes the flood";
  EXPECT_TRUE(shares) << "no session shared the flooded loop";
  for (auto& o : others) {
    EXPECT_TRUE(o.played) << "a session never played";
    EXPECT_TRUE(o.during) << "a session played only after the flood";
    EXPECT_TRUE(finish_session(o.s, *o.rec));
  }
  wait_freed(counter);
  rtsp_test_set_timers(0, 0);
}

TEST(NetFlood, TcpFloodLeavesTheLoopToOthersAndToTheClose) { flood_case(HostileServer::flood_tcp); }

TEST(NetFlood, UdpFloodLeavesTheLoopToOthersAndToTheClose) { flood_case(HostileServer::flood_udp); }

// A DESCRIBE answer whose header line, or whose header block, never ends
// fails the session: its connection is shut at once, and the loop it held
// plays a session opened afterwards.
TEST(NetFlood, EndlessHeadFailsTheSession) {
  rtsp_test_set_timers(20, 3000);
  for (auto mode : {HostileServer::long_line, HostileServer::long_head}) {
    SCOPED_TRACE(mode == HostileServer::long_line ? "endless line" : "endless header block");
    HostileServer srv(mode);
    Counter counter;
    rtsp_s* s = counted_session(&counter);
    auto t = Clock::now();
    ASSERT_EQ(rtsp_session_open(s, srv.url().c_str(), 0, nullptr, nullptr), 0);
    EXPECT_TRUE(srv.wait_gone(kHangMs)) << "the client read on";
    srv.stop();
    printf("[ figures  ] %s: connection shut after %.0f ms, %llu bytes sent\n",
           mode == HostileServer::long_line ? "endless line" : "endless header block", ms_since(t),
           (unsigned long long)srv.bytes_sent());
    Opened o;
    auto t2 = Clock::now();
    open_normal(&o);
    await_normal(&o, t2);
    EXPECT_TRUE(o.played);
    EXPECT_TRUE(finish_session(o.s, *o.rec));
    ASSERT_EQ(rtsp_session_destroy(s), 0);
    // The session's last report reaches the counter from a loop thread:
    // the counter must outlive it.
    wait_freed(counter);
  }
  rtsp_test_set_timers(0, 0);
}

// A server that stops reading while it keeps sending sender reports: the
// client answers each with a receiver report that its connection cannot
// send. The connection counts all that its send queue holds, each report's
// text and chunk record as the allocator has them, so the queue holds at
// most its limit and the one report taken just below it; once the limit is
// reached, further reports are refused and the queue holds no more.
TEST(NetFlood, SendQueueOfAServerThatStopsReadingHoldsItsLimit) {
  rtsp_watch_init(1, 0.1, 0.008);
  sim::RtspServer::Options o;
  o.sdp = "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=x\r\nt=0 0\r\nm=video 0 RTP/AVP 96\r\n"
          "a=rtpmap:96 H264/90000\r\na=control:trackID=0\r\n";
  o.stop_reading_after_play = true;
  sim::RtspServer srv;
  ASSERT_TRUE(srv.start(o));
  auto& rec = make_recorder();
  rtsp_s* s = new_session(&rec);
  ASSERT_EQ(rtsp_session_open(s, srv.url().c_str(), 0, nullptr, nullptr), 0);
  rtsp_session_play(s, 0, 0);
  ASSERT_TRUE(srv.wait_method("PLAY", kHangMs));

  // What one queued receiver report holds: its text ('$', the channel, the
  // length and the 48-byte report) and its chunk record, as the allocator
  // gives them.
  void* text = malloc(4 + 48);
  void* record = malloc(sizeof(rtsp_chunk_t));
  const size_t kReport = malloc_usable_size(text) + malloc_usable_size(record);
  free(text);
  free(record);
  const int kBatch = 1000, kMaxBatches = 200;
  size_t held = 0, most = 0;
  uint32_t counted = 0;
  int chunks = 0, full_at = -1, batch = 0;
  for (; batch < kMaxBatches; ++batch) {
    for (int i = 0; i < kBatch; ++i)
      ASSERT_TRUE(srv.send_interleaved(1, rtpb::sender_report(0x5E, uint32_t(batch), uint32_t(i))));
    // An RTP packet after the reports: once the client has it, it has
    // answered every report before it.
    ASSERT_TRUE(srv.send_interleaved(0, rtpb::packet(96, uint16_t(batch), 0, {0x41, 1})));
    ASSERT_TRUE(rec.wait([&](MediaRecorder& r) { return r.packets.size() >= size_t(batch + 1); }, kHangMs));
    const int chunks_before = chunks;
    held = rtsp_test_send_queue_held(s, &counted, &chunks);
    most = std::max(most, held);
    EXPECT_EQ(held, counted) << "batch " << batch;
    EXPECT_LE(held, RTSP_WATCH_QUEUE_MAX + kReport) << "batch " << batch;
    if (full_at >= 0) {
      // a whole batch after the queue was full: every report was refused
      EXPECT_EQ(chunks, chunks_before) << "the full queue took more";
      break;
    }
    if (counted >= RTSP_WATCH_QUEUE_MAX) full_at = batch;
  }
  printf("[ figures  ] a server that stops reading: %d reports sent, the queue was full after %d; "
         "%d chunks counted as %u bytes, holding %zu bytes (at most %zu) against a limit of %u "
         "and %zu bytes a report\n",
         (batch + 1) * kBatch, (full_at + 1) * kBatch, chunks, counted, held, most, RTSP_WATCH_QUEUE_MAX, kReport);
  EXPECT_GE(full_at, 0) << "the queue never reached its limit";
  EXPECT_TRUE(finish_session(s, rec));
}

// A multicast port is bound to any address: RTCP from anyone but the RTSP
// server is not answered (the client is no reflector), the server's is.
TEST(NetnsRtcp, MulticastAnswersOnlyTheServer) {
  if (!getenv("MEDIA_IN_NETNS")) GTEST_SKIP() << "needs its own network namespace (run through ctest)";
  rtsp_watch_init(1, 0.1, 0.008);
  rtsp_test_set_timers(20, 3000);
  sim::RtspServer::Options opt;
  opt.bind_ip = "198.51.100.1";
  opt.multicast_group = "239.255.7.9";
  opt.multicast_port = 27100;
  sim::RtspServer srv;
  ASSERT_TRUE(srv.start(opt));
  auto& rec = make_recorder();
  rtsp_s* s = new_session(&rec);
  ASSERT_EQ(rtsp_session_open(s, srv.url().c_str(), 2, nullptr, nullptr), 0);
  rtsp_session_play(s, 0, 0);
  ASSERT_TRUE(srv.wait_method("PLAY", 5000));
  auto ports = srv.client_ports();
  ASSERT_FALSE(ports.empty());

  // A stranger writes a sender report straight to the RTCP port.
  int stranger = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in me{};
  me.sin_family = AF_INET;
  inet_pton(AF_INET, "127.0.0.2", &me.sin_addr);
  ASSERT_EQ(bind(stranger, reinterpret_cast<sockaddr*>(&me), sizeof me), 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  inet_pton(AF_INET, "198.51.100.1", &to.sin_addr);
  to.sin_port = htons(uint16_t(ports[0].second));
  auto sr = rtpb::sender_report(0x51, 1, 2);
  ASSERT_EQ(sendto(stranger, sr.data(), sr.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
            ssize_t(sr.size()));
  // The server's report, to the group, after it: once the server has its
  // answer the stranger's datagram has been dealt with.
  bool answered = false;
  for (int i = 0; i < 20 && !answered; ++i) {
    srv.send_udp(0, rtpb::sender_report(0x99, 1, 2), true);
    answered = srv.wait_client_rtcp(1, 250);
  }
  EXPECT_TRUE(answered);
  pollfd p{stranger, POLLIN, 0};
  EXPECT_EQ(poll(&p, 1, 200), 0) << "the stranger was answered";
  close(stranger);
  EXPECT_TRUE(finish_session(s, rec));
  rtsp_test_set_timers(0, 0);
}

}  // namespace
