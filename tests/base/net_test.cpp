/*
 * Tests the network layer, in which a net holds ios that each wrap a socket and its watch, with
 * frames encoded by the test protocol ops. The fixture builds a net whose close hook records into
 * a global probe and opens a loopback listener. Client ios connect without blocking, and the test
 * plays the peer with plain sockets, poll and blocking reads. Hook results are polled with
 * wait_until instead of fixed sleeps, so a test waits only as long as it needs. TearDown removes
 * and unrefs every io it created, closes every descriptor, kills the net and frees it once only
 * its own reference is left.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/base.h"
#include "test_proto.h"
#include "test_support.h"

namespace {

// One close report: the io and the error code that on_close was given.
struct Closed {
  j_net_io_t* io;
  int err;
};

// What the net's hooks saw; one per fixture.
struct NetProbe {
  std::mutex m;
  std::vector<Closed> closed;
  // Bumped by on_connected without taking the mutex, so it is atomic.
  std::atomic<int> connected{0};

  size_t closed_count() {
    std::lock_guard<std::mutex> g(m);
    return closed.size();
  }
};

// The hooks ignore their void* argument and reach the current fixture's probe through this global;
// SetUp points it at the fixture's probe before any io exists.
NetProbe* g_probe = nullptr;

// Every report is kept, so tests can check that a close is reported exactly once.
void on_close(j_net_io_t* io, int err, void*) {
  std::lock_guard<std::mutex> g(g_probe->m);
  g_probe->closed.push_back({io, err});
}

void on_connected(j_net_io_t*, void*) { ++g_probe->connected; }

// The port is left at zero so the kernel picks a free one (read back by port_of). SO_RCVBUF is set
// before listen so that accepted sockets take it over, which the small-buffer fixture relies on.
int listen_loopback(int rcvbuf = 0) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (rcvbuf) setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &rcvbuf, sizeof rcvbuf);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  listen(fd, 8);
  return fd;
}

int port_of(int fd) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  return ntohs(a.sin_port);
}

// Polls first, so a connection that never comes costs at most ms milliseconds and gives -1 instead
// of blocking the test.
int accept_within(int listener, int ms = 3000) {
  pollfd p{listener, POLLIN, 0};
  if (poll(&p, 1, ms) != 1) return -1;
  return accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
}

// Reads exactly n bytes (blocking, with a time-out per step).
bool read_exact(int fd, std::string& out, size_t n, int ms = 3000) {
  // Each recv asks only for the bytes still missing, so bytes of a following frame stay in the
  // socket for the next call. A time-out, an end of stream (0) or an error gives false.
  out.clear();
  while (out.size() < n) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, ms) != 1) return false;
    char buf[65536];
    ssize_t r = recv(fd, buf, std::min(sizeof buf, n - out.size()), 0);
    if (r <= 0) return false;
    out.append(buf, static_cast<size_t>(r));
  }
  return true;
}

// Reads one frame of the test protocol.
bool read_frame(int fd, TestPacket& p) {
  // The head parsed here is kTestHead bytes: two check bytes, a big-endian 16-bit seq at offsets 2
  // and 3, and a big-endian 32-bit body length at offset 4. For example, seq bytes 0x01 0x02 give
  // 258. Any other check bytes give false.
  std::string head, body;
  if (!read_exact(fd, head, kTestHead)) return false;
  const uint8_t* h = reinterpret_cast<const uint8_t*>(head.data());
  if (h[0] != 0xA5 || h[1] != 0x5A) return false;
  if (!read_exact(fd, body, get_be32(h + 4))) return false;
  p.seq = (h[2] << 8) | h[3];
  p.payload = body;
  return true;
}

void send_str(int fd, const std::string& s) {
  // MSG_NOSIGNAL makes a send to a closed peer fail with an error instead of raising SIGPIPE. A
  // short send fails the test.
  ASSERT_EQ(send(fd, s.data(), s.size(), MSG_NOSIGNAL), static_cast<ssize_t>(s.size()));
}

struct NetIoFixture : testing::Test {
  NetProbe probe;
  j_net_t* net = nullptr;
  int listener = -1;
  // Each io here is released by TearDown with j_net_del_io and then j_net_io_unref.
  std::vector<j_net_io_t*> ios;  // the creator references
  // Every descriptor on the test side, the listener included; TearDown closes each one.
  std::vector<int> fds;

  void SetUp() override {
    g_probe = &probe;
    net = static_cast<j_net_t*>(__malloc0(sizeof(j_net_t)));
    j_net_init(net);
    net->on_close = on_close;
    // rcvbuf() is virtual and is called from SetUp, not from a constructor, so a subclass override
    // does take effect.
    listener = listen_loopback(rcvbuf());
    fds.push_back(listener);
  }
  virtual int rcvbuf() { return 0; }

  void TearDown() override {
    for (j_net_io_t* io : ios) {
      j_net_del_io(net, io);  // -312 for those already closed
      j_net_io_unref(io);
    }
    for (int fd : fds) close(fd);
    // The net goes once its ios let go of it (their watches finish on the
    // loop thread).
    j_net_kill(net);
    // A count of 1 means only the fixture's own reference is left; the ios drop theirs later, on
    // their own.
    EXPECT_TRUE(wait_until([&] { return std::atomic_ref<int32_t>(net->ref_count).load() == 1; }));
    j_net_unref(net);
  }

  // A client io connecting without blocking to `port`.
  j_net_io_t* connect_io(int port, Received* got, int sndbuf = 0) {
    int err = 0;
    j_sock_t* sock = j_sock_tcp_new(&err);
    EXPECT_NE(sock, nullptr);
    EXPECT_EQ(sock->flags, 0x101u);
    if (sndbuf) setsockopt(sock->fd, SOL_SOCKET, SO_SNDBUF, &sndbuf, sizeof sndbuf);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    // On loopback the connect may finish at once. If it does not, it must be EINPROGRESS, and the
    // socket is marked as connecting before the io is built on it.
    if (connect(sock->fd, reinterpret_cast<sockaddr*>(&a), sizeof a) < 0) {
      EXPECT_EQ(errno, EINPROGRESS);
      sock->flags |= J_SOCK_FLAG_CONNECTING;
    }
    j_net_io_t* io = j_net_io_new(&err, sock, &kTestFrameOps, &kTestCodecOps, nullptr);
    EXPECT_NE(io, nullptr);
    io->connected = on_connected;
    // With no Received the io gets no reader, so frames from the peer are not collected.
    if (got) j_net_io_set_reader(io, Received::reader, got);
    EXPECT_EQ(j_net_add_io(io, net, nullptr, 0), 0);
    ios.push_back(io);
    return io;
  }

  int accept_peer() {
    int fd = accept_within(listener);
    EXPECT_GE(fd, 0);
    fds.push_back(fd);
    return fd;
  }

  // io_list is read under the net's mutex, because the net changes it on its own thread, as on a
  // close.
  bool listed(j_net_io_t* io) {
    j_mutex_lock(net->mutex);
    bool r = j_plist_find(net->io_list, io) != nullptr;
    j_mutex_unlock(net->mutex);
    return r;
  }
};

TEST_F(NetIoFixture, FramesBothWays) {
  Received got;
  j_net_io_t* io = connect_io(port_of(listener), &got);
  int peer = accept_peer();
  ASSERT_TRUE(wait_until([&] { return probe.connected == 1; }));

  // Several frames in one send, a frame larger than one read step, and a
  // frame trickled in small pieces.
  send_str(peer, test_frame(1, "one") + test_frame(2, "") + test_frame(3, "three"));
  const std::string big(100000, 'B');
  send_str(peer, test_frame(4, big));
  const std::string trickled = test_frame(5, "trickled");
  // Pieces of 3 bytes with 2 ms gaps make the io see a partial head and partial bodies, which it
  // must buffer until the frame is whole.
  for (size_t i = 0; i < trickled.size(); i += 3) {
    send_str(peer, trickled.substr(i, 3));
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(wait_until([&] { return got.size() == 5; }));
  {
    std::lock_guard<std::mutex> g(got.m);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(got.packets[i].seq, i + 1);
    EXPECT_EQ(got.packets[0].payload, "one");
    EXPECT_EQ(got.packets[3].payload, big);
    EXPECT_EQ(got.packets[4].payload, "trickled");
  }

  for (int i = 0; i < 20; ++i) {
    TestPacket p{100 + i, std::string(static_cast<size_t>(i * 500), static_cast<char>('a' + i))};
    // A write returns the head plus the payload length; for example, i = 3 gives kTestHead + 1500.
    EXPECT_EQ(j_net_io_write(io, &p), kTestHead + i * 500);
  }
  for (int i = 0; i < 20; ++i) {
    TestPacket p;
    ASSERT_TRUE(read_frame(peer, p));
    EXPECT_EQ(p.seq, 100 + i);
    EXPECT_EQ(p.payload, std::string(static_cast<size_t>(i * 500), static_cast<char>('a' + i)));
  }
  EXPECT_EQ(probe.closed_count(), 0u);
}

TEST_F(NetIoFixture, EndlessFrameClosesTheIo) {
  Received got;
  j_net_io_t* io = connect_io(port_of(listener), &got);
  int peer = accept_peer();
  ASSERT_TRUE(wait_until([&] { return probe.connected == 1; }));
  std::string head = test_frame(1, "");
  // The length field is overwritten with a body size far beyond any buffer. Filling the receive
  // buffer with J_WATCH_RECV_BUF more bytes must end in J_ERR_BAD_FRAME rather than waiting
  // forever.
  put_be32(reinterpret_cast<uint8_t*>(head.data()) + 4, 0x7FFFFFF0u);
  send_str(peer, head + std::string(J_WATCH_RECV_BUF, 'z'));
  ASSERT_TRUE(wait_until([&] { return probe.closed_count() == 1; }));
  {
    std::lock_guard<std::mutex> g(probe.m);
    EXPECT_EQ(probe.closed[0].io, io);
    EXPECT_EQ(probe.closed[0].err, J_ERR_BAD_FRAME);
  }
  // After such a close the io is out of the net's list, its watch is gone, writes send nothing and
  // a second removal is refused.
  EXPECT_FALSE(listed(io));
  EXPECT_EQ(io->io_watch, nullptr);
  TestPacket p{1, "late"};
  EXPECT_EQ(j_net_io_write(io, &p), 0);  // killed: nothing sent
  EXPECT_EQ(j_net_del_io(net, io), J_ERR_NOT_IN_NET);
  EXPECT_EQ(got.size(), 0u);
  // The sleep gives a duplicate report time to appear.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(probe.closed_count(), 1u);  // reported once
}

// The listener's 4096-byte receive buffer passes to the accepted peer, and connect_io gets a
// 4096-byte send buffer. The kernel buffers fill quickly, so unsent frames back up inside the io.
struct NetIoSmallBuffers : NetIoFixture {
  int rcvbuf() override { return 4096; }
};

TEST_F(NetIoSmallBuffers, RingFillsWhileThePeerStopsReading) {
  j_net_io_t* io = connect_io(port_of(listener), nullptr, 4096);
  int peer = accept_peer();
  ASSERT_TRUE(wait_until([&] { return probe.connected == 1; }));
  // Frames too large for two to share a ring buffer.
  const size_t payload = J_NET_BUF_SIZE / 2 + 64;
  int accepted = 0, dropped_at = -1;
  for (int i = 1; i <= 40 && dropped_at < 0; ++i) {
    TestPacket p{i, std::string(payload, static_cast<char>('a' + i % 26))};
    int r = j_net_io_write(io, &p);
    // A return of 0 means the whole frame was refused; the loop stops at the first refusal.
    if (r == 0)
      dropped_at = i;
    else {
      ASSERT_EQ(r, static_cast<int>(kTestHead + payload));
      ++accepted;
    }
  }
  ASSERT_GT(dropped_at, 0) << "the ring never filled";
  EXPECT_GE(accepted, J_WATCH_NET_BUFS);
  // The peer reads again: every accepted frame arrives whole and in order.
  for (int i = 1; i <= accepted; ++i) {
    TestPacket p;
    ASSERT_TRUE(read_frame(peer, p)) << i;
    ASSERT_EQ(p.seq, i);
    ASSERT_EQ(p.payload, std::string(payload, static_cast<char>('a' + i % 26)));
  }
  pollfd pf{peer, POLLIN, 0};
  // Nothing arrives within 100 ms, so no part of the refused frame was sent.
  EXPECT_EQ(poll(&pf, 1, 100), 0);  // nothing after them
  // Drained: writes go straight through again.
  TestPacket p{77, "after"};
  EXPECT_EQ(j_net_io_write(io, &p), kTestHead + 5);
  ASSERT_TRUE(read_frame(peer, p));
  EXPECT_EQ(p.seq, 77);
  // pending_write is read atomically because the watch clears it on its own thread once the
  // backlog is written.
  EXPECT_TRUE(wait_until([&] { return io->io_watch && !std::atomic_ref<int32_t>(io->io_watch->pending_write).load(); }));
}

TEST_F(NetIoFixture, RefusedConnectIsReportedOnce) {
  int dead = listen_loopback();
  int port = port_of(dead);
  // The listener is closed right after its port is read, so a connect to that port is refused.
  close(dead);
  testing::internal::CaptureStdout();
  j_net_io_t* io = connect_io(port, nullptr);
  bool closed = wait_until([&] { return probe.closed_count() == 1; });
  // The extra 30 ms lets a second report or log line show up before the capture ends.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  const std::string log = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(closed);
  // Reported as a write-side error with the negated code.
  EXPECT_NE(log.find("write error, Err: '" + std::to_string(-ECONNREFUSED) + "'"), std::string::npos) << log;
  std::lock_guard<std::mutex> g(probe.m);
  ASSERT_EQ(probe.closed.size(), 1u);
  EXPECT_EQ(probe.closed[0].io, io);
  EXPECT_EQ(probe.closed[0].err, -ECONNREFUSED);
  EXPECT_EQ(probe.connected.load(), 0);
}

TEST_F(NetIoFixture, PeerResetDoesNotEndTheProcess) {
  // With the default action back in place, any SIGPIPE would end the test process, so a pass shows
  // that no signal was raised.
  signal(SIGPIPE, SIG_DFL);  // a send without MSG_NOSIGNAL would kill us
  Received got;
  connect_io(port_of(listener), &got);
  int peer = accept_peer();
  ASSERT_TRUE(wait_until([&] { return probe.connected == 1; }));
  // Linger on with a zero time-out makes close send a reset instead of an orderly end.
  linger lg{1, 0};
  setsockopt(peer, SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
  close(peer);  // reset
  // accept_peer pushed this descriptor last, so it is taken off fds and TearDown does not close it
  // a second time.
  fds.pop_back();
  ASSERT_TRUE(wait_until([&] { return probe.closed_count() == 1; }));
  {
    std::lock_guard<std::mutex> g(probe.m);
    // A reset may surface as -ECONNRESET, or as a plain end of stream reported with 0.
    EXPECT_TRUE(probe.closed[0].err == -ECONNRESET || probe.closed[0].err == 0) << probe.closed[0].err;
  }

  // Sending on a reset connection: errors, no signal.
  int c = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port_of(listener)));
  ASSERT_EQ(connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  int s = accept_within(listener);
  setsockopt(s, SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
  close(s);
  // A stack j_sock_t on the raw client descriptor, which is closed directly at the end of the test
  // instead of through j_sock_free.
  j_sock_t sock{c, J_SOCK_FLAG_CREATED};
  int last = 0;
  // The first sends can still be taken into the socket buffer before the reset is seen, so up to
  // 50 tries are made, stopping at the first negative result.
  for (int i = 0; i < 50 && last >= 0; ++i) {
    last = j_sock_send_all("payload", &sock, 7);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(last == -EPIPE || last == -ECONNRESET) << last;
  close(c);
}

TEST(NetSock, SendAllStopsWhenTheSocketIsFull) {
  signal(SIGPIPE, SIG_DFL);
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, sv), 0);
  int small = 4096;
  setsockopt(sv[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  j_sock_t sock{sv[0], J_SOCK_FLAG_CREATED | J_SOCK_FLAG_NONBLOCK};
  const std::string lots(1 << 20, 'x');
  // On a full non-blocking socket send_all returns the bytes taken so far, fewer than the 1 MiB
  // asked for.
  int first = j_sock_send_all(lots.data(), &sock, static_cast<int>(lots.size()));
  EXPECT_GT(first, 0);
  EXPECT_LT(first, static_cast<int>(lots.size()));  // the bytes taken so far
  // While the buffer stays full, nothing more is taken and the result is 0.
  EXPECT_EQ(j_sock_send_all(lots.data(), &sock, 100), 0);
  close(sv[1]);
  EXPECT_EQ(j_sock_send_all(lots.data(), &sock, 100), -EPIPE);  // and no signal
  close(sv[0]);

  j_sock_t bad{-1, J_SOCK_FLAG_CREATED};
  // A failed fcntl comes back as a negated errno, and the non-blocking flag stays clear.
  EXPECT_EQ(j_sock_set_nonblock(&bad), -EBADF);
  EXPECT_EQ(bad.flags & J_SOCK_FLAG_NONBLOCK, 0u);
}

// Connections closed on one thread while new ones open on another, as a
// batch job of 300 devices does: a closed socket ends once its loop has let
// go of it (its peer sees the end), and the new connections, which get the
// descriptor numbers just freed, keep working both ways.
TEST_F(NetIoFixture, ClosingManyWhileNewOnesOpen) {
  // Two rounds of 150, so 300 connections in all.
  constexpr int kCount = 150;
  const int port = port_of(listener);
  std::vector<j_net_io_t*> old_ios;
  std::vector<int> old_peers;
  for (int i = 0; i < kCount; ++i) {
    old_ios.push_back(connect_io(port, nullptr));
    old_peers.push_back(accept_peer());
  }
  // probe.connected counts both rounds, so the second wait is for 2 * kCount.
  ASSERT_TRUE(wait_until([&] { return probe.connected == kCount; }, 30000));

  // Every other one is held by a sender (a write under way) while it is
  // killed: the sender lets go only after the loop has taken the watch off
  // and seen its peer go, so the last reference goes on the closing thread.
  std::thread closer([&] {
    for (size_t i = 0; i < old_ios.size(); ++i) {
      j_net_io_t* io = old_ios[i];
      // Odd indices take an extra reference on the watch before the io is removed, standing in for
      // a write still under way.
      j_watch_t* sender = i % 2 ? io->io_watch : nullptr;
      if (sender) j_watch_ref(sender);
      EXPECT_EQ(j_net_del_io(net, io), 0);
      if (!sender) continue;
      // Shutting the peer's write side lets the loop see the connection end, so the watch can
      // detach.
      shutdown(old_peers[i], SHUT_WR);
      EXPECT_TRUE(wait_until([&] {
        return !(std::atomic_ref<uint32_t>(sender->base.flags).load() & J_EVENT_FLAG_ATTACHED);
      }));
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      j_watch_unref(sender);
    }
  });
  std::vector<std::unique_ptr<Received>> got;
  std::vector<j_net_io_t*> new_ios;
  std::vector<int> new_peers;
  // These connects run while the closer thread is removing ios, so they can reuse descriptor
  // numbers just freed.
  for (int i = 0; i < kCount; ++i) {
    got.push_back(std::make_unique<Received>());
    new_ios.push_back(connect_io(port, got.back().get()));
    new_peers.push_back(accept_peer());
  }
  closer.join();
  ASSERT_TRUE(wait_until([&] { return probe.connected == 2 * kCount; }, 30000));

  for (int i = 0; i < kCount; ++i) {
    send_str(new_peers[size_t(i)], test_frame(i, "to " + std::to_string(i)));
    TestPacket p{i, "from " + std::to_string(i)};
    EXPECT_EQ(j_net_io_write(new_ios[size_t(i)], &p), int(kTestHead + p.payload.size()));
  }
  for (int i = 0; i < kCount; ++i) {
    TestPacket p;
    ASSERT_TRUE(read_frame(new_peers[size_t(i)], p)) << i;
    EXPECT_EQ(p.seq, i);
    EXPECT_EQ(p.payload, "from " + std::to_string(i));
    Received& r = *got[size_t(i)];
    ASSERT_TRUE(wait_until([&] { return r.size() == 1; }, 10000)) << i;
    std::lock_guard<std::mutex> g(r.m);
    EXPECT_EQ(r.packets[0].payload, "to " + std::to_string(i));
  }
  // Each old peer must see an end of stream (recv returns 0) and no data.
  for (int peer : old_peers) {
    pollfd pf{peer, POLLIN, 0};
    ASSERT_EQ(poll(&pf, 1, 10000), 1);
    char c;
    EXPECT_EQ(recv(peer, &c, 1, 0), 0);  // the end, nothing else
  }
  // None of these removals goes through on_close; closed_count stays 0.
  EXPECT_EQ(probe.closed_count(), 0u);
  for (j_net_io_t* io : new_ios) EXPECT_TRUE(listed(io));
}

// Returns the int that arg points to; a nonzero result refuses the add.
int refuse_hook(j_net_io_t*, void* arg) { return *static_cast<int*>(arg); }

TEST_F(NetIoFixture, AddAndRemoveRules) {
  Received got;
  j_net_io_t* io = connect_io(port_of(listener), &got);
  accept_peer();
  // Adding an io that is already in the net gives J_ERR_EXIST.
  EXPECT_EQ(j_net_add_io(io, net, nullptr, 0), J_ERR_EXIST);

  // An io that was never added.
  int err = 0;
  j_sock_t* sock = j_sock_tcp_new(&err);
  j_net_io_t* loose = j_net_io_new(&err, sock, &kTestFrameOps, &kTestCodecOps, nullptr);
  EXPECT_EQ(j_net_del_io(net, loose), J_ERR_NOT_IN_NET);

  // The on-add hook may refuse; the io is then removed and killed.
  int refusal = -42;
  net->on_add = refuse_hook;
  EXPECT_EQ(j_net_add_io(loose, net, &refusal, 1), -42);
  EXPECT_FALSE(listed(loose));
  EXPECT_EQ(loose->io_watch, nullptr);
  // loose is not in ios, so its creator reference is dropped here.
  j_net_io_unref(loose);
  net->on_add = nullptr;

  // A blocking socket gets no watch.
  j_sock_t* blocking = j_sock_tcp_new(&err);
  // With the non-blocking flag cleared, j_net_io_new returns null and sets J_ERR_NO_WATCH, and the
  // socket stays with the caller, who frees it.
  blocking->flags &= ~J_SOCK_FLAG_NONBLOCK;
  err = 0;
  EXPECT_EQ(j_net_io_new(&err, blocking, &kTestFrameOps, &kTestCodecOps, nullptr), nullptr);
  EXPECT_EQ(err, J_ERR_NO_WATCH);
  j_sock_free(blocking);

  // A closing watch refuses writes.
  ASSERT_TRUE(wait_until([&] { return probe.connected == 1; }));
  j_watch_close(io->io_watch);
  TestPacket p{1, "x"};
  // Writes are refused with J_ERR_CLOSING while the watch closes; once the io is removed they send
  // nothing and return 0.
  EXPECT_EQ(j_net_io_write(io, &p), J_ERR_CLOSING);
  EXPECT_EQ(j_net_del_io(net, io), 0);
  EXPECT_EQ(j_net_io_write(io, &p), 0);

  // A killed net takes no io.
  j_net_kill(net);
  sock = j_sock_tcp_new(&err);
  j_net_io_t* late = j_net_io_new(&err, sock, &kTestFrameOps, &kTestCodecOps, nullptr);
  // An io that a killed net refuses is still the caller's to kill and unref.
  EXPECT_EQ(j_net_add_io(late, net, nullptr, 0), J_ERR_NET_KILLED);
  j_net_io_kill(late);
  j_net_io_unref(late);
}

TEST(NetIoDeath, FreeingANetThatIsInUse) {
  use_threadsafe_death_tests();
  static j_net_t* net;
  // j_net_free stops the process unless the net was killed first.
  EXPECT_EXIT(
      {
        net = static_cast<j_net_t*>(__malloc0(sizeof(j_net_t)));
        j_net_init(net);
        j_net_free(net);
      },
      testing::ExitedWithCode(255), "BUG_ON\\(!net->killed\\) at file:.*j_net.cpp");
  // Even on a killed net, an idle io stays listed, so the free stops at the check that io_list is
  // empty.
  EXPECT_EXIT(
      {
        net = static_cast<j_net_t*>(__malloc0(sizeof(j_net_t)));
        j_net_init(net);
        // An idle connected socket: the io stays in the net.
        int sv[2];
        socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, sv);
        j_sock_t* sock = static_cast<j_sock_t*>(__malloc0(sizeof(j_sock_t)));
        sock->fd = sv[0];
        sock->flags = J_SOCK_FLAG_CREATED | J_SOCK_FLAG_NONBLOCK;
        int err = 0;
        j_net_io_t* io = j_net_io_new(&err, sock, &kTestFrameOps, &kTestCodecOps, nullptr);
        j_net_add_io(io, net, nullptr, 0);
        j_net_kill(net);
        j_net_free(net);
      },
      testing::ExitedWithCode(255), "BUG_ON\\(net->io_list\\) at file:.*j_net.cpp");
}

}  // namespace
