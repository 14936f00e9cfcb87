#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/base.h"
#include "test_proto.h"
#include "test_support.h"

namespace {

// A framing io that is never attached to a loop: input is fed by hand.
struct LooseIo {
  j_net_io_t* io = nullptr;
  Received got;

  LooseIo() {
    j_sock_t* sock = static_cast<j_sock_t*>(__malloc0(sizeof(j_sock_t)));
    sock->fd = -1;
    sock->flags = J_SOCK_FLAG_CREATED | J_SOCK_FLAG_NONBLOCK;
    int err = 0;
    io = j_net_io_new(&err, sock, &kTestFrameOps, &kTestCodecOps, nullptr);
    j_net_io_set_reader(io, Received::reader, &got);
  }
  ~LooseIo() {
    j_net_io_kill(io);
    j_net_io_unref(io);
  }
  j_watch_t* watch() { return io->io_watch; }
  int feed(const std::string& s) {
    return j_io_input(watch(), reinterpret_cast<const uint8_t*>(s.data()), static_cast<int>(s.size()));
  }
};

TEST(Framing, SplitAtEveryByteAndSeveralFramesInOneRead) {
  const std::string stream = test_frame(1, "a") + test_frame(2, std::string(13, 'b')) + test_frame(3, "");
  // One split point, every possible place; and every byte on its own.
  for (size_t cut = 0; cut <= stream.size(); ++cut) {
    LooseIo lio;
    ASSERT_EQ(lio.feed(stream.substr(0, cut)), 0);
    ASSERT_EQ(lio.feed(stream.substr(cut)), 0);
    ASSERT_EQ(lio.got.packets.size(), 3u) << "cut " << cut;
    EXPECT_EQ(lio.got.packets[0].seq, 1);
    EXPECT_EQ(lio.got.packets[1].payload, std::string(13, 'b'));
    EXPECT_EQ(lio.got.packets[2].seq, 3);
    EXPECT_EQ(lio.watch()->start_pos, 0);
    EXPECT_EQ(lio.watch()->end_pos, 0);
  }
  LooseIo bytewise;
  for (char c : stream) ASSERT_EQ(bytewise.feed(std::string(1, c)), 0);
  EXPECT_EQ(bytewise.got.packets.size(), 3u);
}

TEST(Framing, BrokenAndEndlessFrames) {
  {
    LooseIo lio;
    std::string bad = test_frame(1, "xy");
    bad[1] = 0x5B;
    EXPECT_EQ(lio.feed(bad), J_ERR_BAD_FRAME);
  }
  {
    // A frame that never completes fills the receive buffer; the next input
    // is refused.
    LooseIo lio;
    std::string head = test_frame(1, "");
    put_be32(reinterpret_cast<uint8_t*>(head.data()) + 4, 0x7FFFFFF0u);
    EXPECT_EQ(lio.feed(head + std::string(J_WATCH_RECV_BUF - kTestHead, 'z')), 0);
    EXPECT_EQ(lio.watch()->end_pos, J_WATCH_RECV_BUF);
    EXPECT_EQ(lio.feed("z"), J_ERR_BAD_FRAME);
    EXPECT_TRUE(lio.got.packets.empty());
  }
  {
    // The largest frame the receive buffer holds is delivered.
    LooseIo lio;
    EXPECT_EQ(lio.feed(test_frame(9, std::string(J_WATCH_RECV_BUF - kTestHead, 'q'))), 0);
    ASSERT_EQ(lio.got.packets.size(), 1u);
    EXPECT_EQ(lio.got.packets[0].payload.size(), size_t(J_WATCH_RECV_BUF - kTestHead));
  }
}

TEST(Framing, RefusedPacketsAreFreedAndReadingGoesOn) {
  LooseIo lio;
  lio.got.refuse = -1;
  // The codec frees a refused packet (the leak checker watches this).
  EXPECT_EQ(lio.feed(test_frame(1, "one")), 0);
  lio.got.refuse = 0;
  EXPECT_EQ(lio.feed(test_frame(2, "two")), 0);
  ASSERT_EQ(lio.got.packets.size(), 1u);
  EXPECT_EQ(lio.got.packets[0].payload, "two");
}

TEST(Framing, FormatWritesHeaderPayloadAndRealLength) {
  LooseIo lio;
  TestPacket p{7, "hello"};
  uint8_t buf[64];
  int n = j_io_format(lio.watch(), &p, buf, sizeof buf);
  ASSERT_EQ(n, kTestHead + 5);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), n), test_frame(7, "hello"));
  // A header that does not fit.
  EXPECT_EQ(j_io_format(lio.watch(), &p, buf, 4), J_ERR_HEAD_SPACE);
  // A payload that does not fit.
  EXPECT_EQ(j_io_format(lio.watch(), &p, buf, kTestHead + 2), -1);
}

// ---------------------------------------------------------------------------
// Send ring with a scripted socket.

struct FakeSocket {
  std::string wire;
  int accept_limit = 1 << 30;  // bytes the socket takes per call
  int error = 0;               // non-zero: every send fails with it
};

FakeSocket* g_fake = nullptr;

int fake_send(const void* data, j_sock_t*, int len) {
  if (g_fake->error) return g_fake->error;
  int n = len < g_fake->accept_limit ? len : g_fake->accept_limit;
  g_fake->wire.append(static_cast<const char*>(data), static_cast<size_t>(n));
  return n;
}

struct RingFixture : testing::Test {
  FakeSocket fake;
  j_net_buf_t* ring = nullptr;
  void SetUp() override {
    g_fake = &fake;
    ring = j_net_buf_alloc(J_WATCH_NET_BUFS);
    ring->send = fake_send;
  }
  void TearDown() override { j_net_buf_free(ring); }
  int write(const std::string& s) {
    return j_net_buf_write(ring, reinterpret_cast<const uint8_t*>(s.data()), static_cast<int>(s.size()));
  }
};

TEST_F(RingFixture, SizeLimitAndDirectSend) {
  EXPECT_EQ(write(std::string(J_NET_BUF_SIZE, 'a')), J_NET_BUF_SIZE);
  EXPECT_EQ(write(std::string(J_NET_BUF_SIZE + 1, 'b')), J_ERR_TOO_LARGE);
  EXPECT_EQ(write(""), 0);
  EXPECT_EQ(fake.wire.size(), size_t(J_NET_BUF_SIZE));
  EXPECT_EQ(ring->r_idx, ring->count);  // nothing queued
}

TEST_F(RingFixture, FullRingDropsWholeFramesAndFlushKeepsOrder) {
  fake.accept_limit = 0;  // the peer stopped reading
  const int big = J_NET_BUF_SIZE / 2 + 1;  // two never share a buffer
  std::string expect;
  for (int i = 0; i < J_WATCH_NET_BUFS; ++i) {
    std::string f(big, static_cast<char>('A' + i));
    ASSERT_EQ(write(f), big) << i;
    expect += f;
  }
  EXPECT_TRUE(ring->full);
  EXPECT_EQ(write(std::string(big, 'Z')), 0);  // dropped whole
  EXPECT_EQ(ring->pending, big * J_WATCH_NET_BUFS);

  // A partly sent buffer keeps the ring full; a small frame still joins the
  // last buffer while it fits.
  fake.accept_limit = 1000;
  EXPECT_EQ(j_net_buf_flush(ring), big * J_WATCH_NET_BUFS - 1000);
  EXPECT_TRUE(ring->full);
  EXPECT_EQ(write("tail"), 4);
  fake.accept_limit = 1 << 30;
  expect += "tail";
  EXPECT_EQ(j_net_buf_flush(ring), 0);
  EXPECT_EQ(ring->pending, 0);
  EXPECT_EQ(ring->r_idx, ring->count);
  EXPECT_EQ(fake.wire, expect);

  // Afterwards frames go straight out again.
  EXPECT_EQ(write("next"), 4);
  EXPECT_EQ(fake.wire, expect + "next");
}

TEST_F(RingFixture, PartialSendQueuesTheRest) {
  fake.accept_limit = 3;
  EXPECT_EQ(write("0123456789"), 10);
  EXPECT_EQ(fake.wire, "012");
  EXPECT_EQ(ring->pending, 7);
  fake.accept_limit = 2;
  EXPECT_EQ(j_net_buf_flush(ring), 5);
  fake.error = -ECONNRESET;
  EXPECT_EQ(j_net_buf_flush(ring), -ECONNRESET);
  fake.error = 0;
  fake.accept_limit = 100;
  EXPECT_EQ(j_net_buf_flush(ring), 0);
  EXPECT_EQ(fake.wire, "0123456789");
  fake.error = -EPIPE;
  EXPECT_EQ(write("x"), -EPIPE);
}

}  // namespace

namespace {

int accept_nothing(const void*, j_sock_t*, int) { return 0; }

// Frames written while the connect is still pending wait in the ring; the
// completed connect must leave write events on so that they go out.
TEST(NetWatch, FramesQueuedDuringTheConnectAreFlushedAfterIt) {
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, sv), 0);
  j_sock_t* sock = static_cast<j_sock_t*>(__malloc0(sizeof(j_sock_t)));
  sock->fd = sv[0];
  sock->flags = J_SOCK_FLAG_CREATED | J_SOCK_FLAG_NONBLOCK | J_SOCK_FLAG_CONNECTING;
  int err = 0;
  j_net_io_t* io = j_net_io_new(&err, sock, &kTestFrameOps, &kTestCodecOps, nullptr);
  ASSERT_NE(io, nullptr);
  j_watch_t* w = io->io_watch;
  EXPECT_EQ(w->base.events, J_EVENT_WRITE);

  w->send_buf->send = accept_nothing;  // the connect has not completed
  TestPacket p{3, "queued"};
  EXPECT_EQ(j_net_io_write(io, &p), kTestHead + 6);
  EXPECT_EQ(w->pending_write, 1);

  w->send_buf->send = j_sock_send_all;
  EXPECT_EQ(__watch_dispatch(&w->base, EV_WRITE, nullptr), 1);  // connect done
  EXPECT_EQ(w->sock->flags & J_SOCK_FLAG_CONNECTING, 0u);
  EXPECT_EQ(w->base.events, J_EVENT_READ | J_EVENT_WRITE);
  EXPECT_EQ(__watch_dispatch(&w->base, EV_WRITE, nullptr), 1);  // flush
  EXPECT_EQ(w->base.events, J_EVENT_READ);
  EXPECT_EQ(w->pending_write, 0);
  char buf[64];
  ASSERT_EQ(read(sv[1], buf, sizeof buf), kTestHead + 6);
  EXPECT_EQ(std::string(buf, kTestHead + 6), test_frame(3, "queued"));

  j_net_io_kill(io);
  j_net_io_unref(io);
  close(sv[1]);
}

}  // namespace
