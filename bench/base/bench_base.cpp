// Framing io throughput over a loopback TCP pair against a plain copy of
// the same bytes, and cross-thread command latency on a loop against a
// plain condition-variable hand-off.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/base.h"

namespace {

// ---------------------------------------------------------------------------
// A minimal frame protocol: 8-byte header {magic 0xB7, 3 spare bytes,
// 32-bit big-endian payload length}. Packets are descriptors of caller-owned
// bytes, so the codec adds no copy of its own.
struct Packet {
  const uint8_t* data;
  int len;
};

constexpr int kHead = 8;

int frame_len(const uint8_t* s, const uint8_t* e) {
  if (e - s < kHead) return 0;
  if (s[0] != 0xB7) return J_ERR_BAD_FRAME;
  uint32_t n = (uint32_t(s[4]) << 24) | (uint32_t(s[5]) << 16) | (uint32_t(s[6]) << 8) | s[7];
  if (uint64_t(e - s) < uint64_t(n) + kHead) return 0;
  return static_cast<int>(n + kHead);
}

int frame_parse(uint8_t* s, uint8_t* e, j_frame_info_t* info) {
  info->payload = s + kHead;
  info->length = static_cast<int32_t>(e - s - kHead);
  return 0;
}

int frame_fmt(void*, int len, uint8_t* buf, size_t size) {
  if (size < kHead) return J_ERR_HEAD_SPACE;
  uint32_t n = static_cast<uint32_t>(len);
  buf[0] = 0xB7;
  buf[1] = buf[2] = buf[3] = 0;
  buf[4] = uint8_t(n >> 24);
  buf[5] = uint8_t(n >> 16);
  buf[6] = uint8_t(n >> 8);
  buf[7] = uint8_t(n);
  return kHead;
}

std::atomic<int64_t> g_received_bytes{0};
Packet g_token;

void* unpack(uint8_t*, int len, int) {
  g_received_bytes.fetch_add(len, std::memory_order_relaxed);
  return &g_token;
}

int pack(void* p, uint8_t* buf, size_t size) {
  Packet* pk = static_cast<Packet*>(p);
  if (static_cast<size_t>(pk->len) > size) return -1;
  memcpy(buf, pk->data, static_cast<size_t>(pk->len));
  return pk->len;
}

void free_packet(void*) {}

int reader(j_net_io_t*, void*, void*) {
  return 0;
}

const j_frame_ops kFrameOps = {frame_len, frame_parse, frame_fmt};
const j_codec_ops kCodecOps = {unpack, pack, free_packet};

void tcp_pair(int fds[2]) {
  int l = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(l, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(l, reinterpret_cast<sockaddr*>(&a), &len);
  listen(l, 1);
  fds[0] = socket(AF_INET, SOCK_STREAM, 0);
  connect(fds[0], reinterpret_cast<sockaddr*>(&a), sizeof a);
  fds[1] = accept(l, nullptr, nullptr);
  close(l);
  // Small frames are measured, not the acknowledgement timer.
  int one = 1;
  setsockopt(fds[0], IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  setsockopt(fds[1], IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

j_net_t* bench_net() {
  static j_net_t* net = [] {
    j_net_t* n = static_cast<j_net_t*>(__malloc0(sizeof(j_net_t)));
    j_net_init(n);
    return n;
  }();
  return net;
}

j_net_io_t* make_io(int fd) {
  j_sock_t* sock = static_cast<j_sock_t*>(__malloc0(sizeof(j_sock_t)));
  sock->fd = fd;
  sock->flags = J_SOCK_FLAG_CREATED;
  j_sock_set_nonblock(sock);
  int err = 0;
  j_net_io_t* io = j_net_io_new(&err, sock, &kFrameOps, &kCodecOps, nullptr);
  j_net_io_set_reader(io, reader, nullptr);
  j_net_add_io(io, bench_net(), nullptr, 0);
  return io;
}

constexpr int kFramesPerIteration = 64;

// Frames written with j_net_io_write on one io, cut and delivered by the
// framing io at the other end of a loopback TCP connection.
void BM_FramingTcp(benchmark::State& state) {
  const int payload = static_cast<int>(state.range(0));
  int fds[2];
  tcp_pair(fds);
  j_net_io_t* tx = make_io(fds[0]);
  j_net_io_t* rx = make_io(fds[1]);
  std::vector<uint8_t> bytes(static_cast<size_t>(payload), 0x5A);
  Packet p{bytes.data(), payload};
  for (auto _ : state) {
    const int64_t target = g_received_bytes.load() + int64_t(payload) * kFramesPerIteration;
    for (int i = 0; i < kFramesPerIteration;) {
      int r = j_net_io_write(tx, &p);
      if (r > 0)
        ++i;
      else
        std::this_thread::yield();  // ring full: let the peer catch up
    }
    while (g_received_bytes.load(std::memory_order_relaxed) < target) std::this_thread::yield();
  }
  state.SetBytesProcessed(state.iterations() * int64_t(payload) * kFramesPerIteration);
  j_net_del_io(bench_net(), tx);
  j_net_del_io(bench_net(), rx);
  j_net_io_unref(tx);
  j_net_io_unref(rx);
}

// The same bytes, framed the same way by hand, through a plain socket pair:
// one thread sends, another reads them back.
void plain_copy(benchmark::State& state, int domain) {
  const int payload = static_cast<int>(state.range(0));
  int fds[2];
  if (domain == AF_UNIX)
    socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
  else
    tcp_pair(fds);
  const size_t frame = size_t(payload) + kHead;
  const size_t per_iteration = frame * kFramesPerIteration;
  std::atomic<int64_t> got{0};
  std::atomic<bool> stop{false};
  std::thread rx([&] {
    std::vector<char> buf(65536);
    while (!stop.load()) {
      ssize_t n = recv(fds[1], buf.data(), buf.size(), 0);
      if (n <= 0) break;
      got.fetch_add(n, std::memory_order_relaxed);
    }
  });
  std::vector<uint8_t> out(frame, 0x5A);
  frame_fmt(nullptr, payload, out.data(), out.size());
  int64_t sent = 0;
  for (auto _ : state) {
    for (int i = 0; i < kFramesPerIteration; ++i) {
      size_t off = 0;
      while (off < frame) {
        ssize_t n = send(fds[0], out.data() + off, frame - off, MSG_NOSIGNAL);
        if (n > 0) off += size_t(n);
      }
    }
    sent += int64_t(per_iteration);
    while (got.load(std::memory_order_relaxed) < sent) std::this_thread::yield();
  }
  state.SetBytesProcessed(state.iterations() * int64_t(payload) * kFramesPerIteration);
  stop = true;
  shutdown(fds[0], SHUT_RDWR);
  rx.join();
  close(fds[0]);
  close(fds[1]);
}

void BM_PlainSocketpairCopy(benchmark::State& state) { plain_copy(state, AF_UNIX); }
void BM_PlainTcpCopy(benchmark::State& state) { plain_copy(state, AF_INET); }

BENCHMARK(BM_FramingTcp)->Arg(256)->Arg(4096)->Arg(65536)->UseRealTime();
BENCHMARK(BM_PlainSocketpairCopy)->Arg(256)->Arg(4096)->Arg(65536)->UseRealTime();
BENCHMARK(BM_PlainTcpCopy)->Arg(256)->Arg(4096)->Arg(65536)->UseRealTime();

// ---------------------------------------------------------------------------
// Cross-thread command latency: a command queued from this thread runs on
// the loop thread. Each round queues an attach and a detach of a bare
// source and drops the creator's reference; the source's finalize (run on
// the loop thread when the detach command lets go of it) answers.

j_loop_t* bench_loop() {
  static j_loop_t* loop = [] {
    j_loop_t* l = static_cast<j_loop_t*>(__malloc0(sizeof(j_loop_t)));
    j_loop_init(l);
    j_thread_new(__loop_thread, l, nullptr);
    return l;
  }();
  return loop;
}

std::atomic<int> g_done{0};

void on_finalize(j_event_t*) {
  g_done.store(1, std::memory_order_release);
  g_done.notify_one();
}

void BM_LoopCommandRoundTrip(benchmark::State& state) {
  j_loop_t* loop = bench_loop();
  for (auto _ : state) {
    g_done.store(0);
    j_event_t* ev = j_event_new(0, sizeof(j_event_t), -1);
    ev->finalize = on_finalize;
    j_event_attach(ev, loop);
    j_event_detach(ev, loop);
    j_event_unref(ev);
    g_done.wait(0);
  }
}

// The same hand-off done by hand: a waiting thread woken through a mutex and
// condition variable, answering through an atomic.
void BM_CondvarRoundTrip(benchmark::State& state) {
  std::mutex m;
  std::condition_variable cv;
  int pending = 0;
  bool stop = false;
  std::atomic<int> done{0};
  std::thread worker([&] {
    std::unique_lock<std::mutex> g(m);
    for (;;) {
      cv.wait(g, [&] { return pending > 0 || stop; });
      if (stop) return;
      pending = 0;
      done.store(1, std::memory_order_release);
      done.notify_one();
    }
  });
  for (auto _ : state) {
    done.store(0);
    {
      std::lock_guard<std::mutex> g(m);
      pending = 1;
    }
    cv.notify_one();
    done.wait(0);
  }
  {
    std::lock_guard<std::mutex> g(m);
    stop = true;
  }
  cv.notify_one();
  worker.join();
}

BENCHMARK(BM_LoopCommandRoundTrip)->UseRealTime();
BENCHMARK(BM_CondvarRoundTrip)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
