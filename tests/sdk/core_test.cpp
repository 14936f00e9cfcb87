// Start-up counting, the log function and the data channel's framing and
// writes, without a network.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "sdk/data_io.h"
#include "sdk/vmx_internal.h"
#include "test_util.h"

namespace {

std::vector<std::string>* g_lines = nullptr;
void capture(const char* text) {
  if (g_lines) g_lines->push_back(text);
}

// Only level 1 reaches the output; levels 2 and 3 are dropped. Each written line has the form
// tag:file:(line):fn =>|text, and a 10000-character message comes out cut to 8191 characters.
TEST(Log, OnlyErrorsAreWrittenWithThePrefixAndCutAtTheBuffer) {
  std::vector<std::string> lines;
  g_lines = &lines;
  vmx_log_set_output(capture);
  vmx_log("fn", "file.cpp", 12, 2, "VaVar", "warning %d", 1);
  vmx_log("fn", "file.cpp", 12, 3, "VaVar", "info");
  EXPECT_TRUE(lines.empty());
  vmx_log("fn", "file.cpp", 12, 1, "VaVar", "hello %s", "there");
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ("VaVar:file.cpp:(12):fn =>|hello there", lines[0]);
  std::string big(10000, 'x');
  vmx_log("fn", "file.cpp", 12, 1, "VaVar", "%s", big.c_str());
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ(8191u, lines[1].size());
  // The output is reset before g_lines is cleared, so a later log call cannot push into this
  // test's vector after it is gone.
  vmx_log_set_output(nullptr);
  g_lines = nullptr;
}

// The suite's environment already holds one start, so this init raises the count to two. The
// uninit brings it back to one and leaves the same net running.
TEST(Startup, NestedStartsAreCounted) {
  ASSERT_NE(nullptr, g_vmx.net);  // started by the suite's environment
  EXPECT_EQ(0, vmx_net_init());
  j_net_t* net = g_vmx.net;
  EXPECT_EQ(0, vmx_net_uninit());
  EXPECT_EQ(net, g_vmx.net);  // still running: one start left
  EXPECT_EQ(1, g_vmx.starts.load());
}

// A connection whose io cannot join a net (the net is already killed)
// gets the reference it lent the io back, and nothing else is released.
TEST(Connect, IoRefusedByAKilledNetGivesTheConnectionBack) {
  // The connection is built by hand: count 1 is the caller's reference, and the finalizer frees
  // only the proto and the mutex made here.
  auto* c = static_cast<vmx_conn_t*>(calloc(1, sizeof(vmx_conn_t)));
  c->count = 1;
  c->mutex = j_mutex_new();
  c->proto = proto_ops_new();
  c->finalizer = [](void* obj) {
    auto* conn = static_cast<vmx_conn_t*>(obj);
    proto_ops_free(conn->proto);
    j_mutex_free(conn->mutex);
  };
  j_net_t* net = jnet_new();
  // The net is killed before the io is made, so the io cannot join it.
  j_net_kill(net);
  int err = 0;
  j_sock_t* sock = j_sock_tcp_new(&err);
  ASSERT_NE(nullptr, sock);
  // This raises the count to two, the reference a connect lends its io.
  vmx_conn_ref(c);  // the io's reference, as a connect lends it
  EXPECT_EQ(nullptr, j_net_io_new_tcp(c->proto, sock, net, c, &err));
  EXPECT_EQ(J_ERR_NET_KILLED, err);
  EXPECT_EQ(nullptr, c->io);
  // The failed io neither kept nor dropped the lent reference. The two unrefs below drop it and
  // then the caller's own.
  EXPECT_EQ(2, c->count);  // still the caller's to drop
  vmx_conn_unref(c);
  vmx_conn_unref(c);
  j_net_unref(net);
}

// ---------------------------------------------------------------------------
struct Received {
  std::vector<std::string> msgs;
  std::vector<int> errs;
  // A non-null msg is one whole message. A null msg ends the stream with err.
  static void handler(void* user, const uint8_t* msg, int err) {
    auto* r = static_cast<Received*>(user);
    if (msg) {
      size_t len = sim_len(msg);
      r->msgs.emplace_back(reinterpret_cast<const char*>(msg), len);
    } else {
      r->errs.push_back(err);
    }
  }
  // Reads the big-endian body length at bytes 8 to 11 of a delivered message and adds DATA_HDR. A
  // delivered message is the wire frame without its first four bytes, so these are wire bytes 12
  // to 15.
  static size_t sim_len(const uint8_t* m) {
    return DATA_HDR + ((size_t(m[8]) << 24) | (size_t(m[9]) << 16) | (size_t(m[10]) << 8) | m[11]);
  }
};

class DataStream : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, fds));
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    st = data_io_stream_new(fds[0], &rx, 1);
    st->handler = Received::handler;
  }
  void TearDown() override {
    gsource_unref(&st->base);  // closes fds[0]
    close(fds[1]);
  }
  void feed(const std::string& bytes) { ASSERT_EQ(ssize_t(bytes.size()), write(fds[1], bytes.data(), bytes.size())); }

  // Builds a wire frame: two fixed bytes, a 16-bit length of 12 plus the body, a 16-bit id, six
  // fixed bytes, a 32-bit body length, then the body. For "ABCD" the length is 16, the body length
  // 4, and the frame 20 bytes.
  static std::string msg(uint16_t id, const std::string& body, int len_adjust = 0, int body_len_adjust = 0) {
    std::string m = "\x24\x63";
    uint16_t len = uint16_t(12 + body.size() + len_adjust);
    m.push_back(char(len >> 8));
    m.push_back(char(len));
    m.push_back(char(id >> 8));
    m.push_back(char(id));
    m += std::string("\x00\x00\x00\x00\x00\x07", 6);
    uint32_t bl = uint32_t(body.size() + body_len_adjust);
    m.push_back(char(bl >> 24));
    m.push_back(char(bl >> 16));
    m.push_back(char(bl >> 8));
    m.push_back(char(bl));
    return m + body;
  }

  int fds[2];
  Received rx;
  data_io_stream_t* st = nullptr;
};

TEST_F(DataStream, MessageSplitOverReadsIsDeliveredOnceWhole) {
  std::string m = msg(0x0101, "ABCD");
  ASSERT_EQ(20u, m.size());
  // 1, 2 and 13 bytes, then the rest.
  size_t pieces[] = {1, 2, 13, 4};
  size_t pos = 0;
  for (size_t p : pieces) {
    feed(m.substr(pos, p));
    pos += p;
    // Each read returns 1 while the stream goes on, whether or not a whole message has arrived
    // yet.
    EXPECT_EQ(1, data_msg_read(st));
  }
  ASSERT_EQ(1u, rx.msgs.size());
  EXPECT_EQ(m.substr(4), rx.msgs[0]);
  // Two in one read.
  feed(msg(0, "") + msg(0x0102, "xyzw"));
  EXPECT_EQ(1, data_msg_read(st));
  ASSERT_EQ(3u, rx.msgs.size());
  EXPECT_TRUE(rx.errs.empty());
}

TEST_F(DataStream, BadLengthsEndTheStreamAsBroken) {
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"length below the header", msg(1, "", -1)},
      {"length above the buffer", std::string("\x24\x63\xF0\x01", 4)},
      {"body length disagrees", msg(1, "ABCD", 0, 1)},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    Received r;
    int sp[2];
    ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, sp));
    fcntl(sp[0], F_SETFL, O_NONBLOCK);
    data_io_stream_t* s = data_io_stream_new(sp[0], &r, 1);
    s->handler = Received::handler;
    // The padding makes more bytes available after the bad header. The read must still deliver
    // nothing, return 0 and report -1 exactly once.
    std::string b = c.bytes + std::string(64, 'p');
    ASSERT_EQ(ssize_t(b.size()), write(sp[1], b.data(), b.size()));
    EXPECT_EQ(0, data_msg_read(s));
    EXPECT_TRUE(r.msgs.empty());
    EXPECT_EQ(std::vector<int>{-1}, r.errs);
    gsource_unref(&s->base);
    close(sp[1]);
  }
}

TEST_F(DataStream, PeerClosingIsMinusOne) {
  // The peer's end closes, so the read sees end of stream. A /dev/null descriptor takes the place
  // of fds[1] so TearDown's close has something to close.
  close(fds[1]);
  fds[1] = open("/dev/null", O_RDONLY);
  EXPECT_EQ(0, data_msg_read(st));
  EXPECT_EQ(std::vector<int>{-1}, rx.errs);
}

TEST_F(DataStream, WritesNeverWaitAndAStalledPeerFailsAfterTheTimeout) {
  // Nobody reads fds[1], so the socket buffer fills. A return of 1 means busy, and the loop
  // retries every 20 ms until a call fails. The 2000 rounds bound the loop at about 40 s.
  std::string body(8192, 'b');
  std::string m = msg(0x0103, body).substr(4);
  int busy = 0;
  uint64_t worst = 0;
  uint64_t first_busy = 0;
  int r = 0;
  for (int i = 0; i < 2000; ++i) {
    uint64_t t0 = now_ms();
    r = data_msg_write(st, reinterpret_cast<const uint8_t*>(m.data()), int(m.size()));
    worst = std::max(worst, now_ms() - t0);
    // first_busy marks the first busy return, from which the stall limit is measured.
    if (r == 1 && !busy++) first_busy = now_ms();
    if (r < 0) break;
    if (r == 1) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_GT(busy, 0);
  EXPECT_EQ(-1, r);
  // No call waited on the socket: a wait would last until the stall limit.
  printf("data: longest write call %llu ms\n", (unsigned long long)worst);
  EXPECT_LT(worst, 900u);
  EXPECT_GE(now_ms() - first_busy, 900u);  // the 1 s stall limit
}

}  // namespace

// ---------------------------------------------------------------------------
#include "sdk/vmx_stream.h"

namespace {

int g_umap_port = 0;
void* g_umap_arg = nullptr;
int fake_umap(void* arg, int port) {
  g_umap_arg = arg;
  g_umap_port = port;
  return 7;
}

TEST(P2P, HooksAreCalledOnlyWhenSet) {
  // With no hook set the call returns 0.
  EXPECT_EQ(0, vmx_p2p_umap(1234, nullptr));  // no hook: logged, 0
  // The global hook table is saved and restored at the end so later tests see it unchanged.
  vmx_p2p_fun_t saved = __vmx_p2p_fun;
  __vmx_p2p_fun.umap = fake_umap;
  int arg = 0;
  // Port 0 returns 0 without calling the hook, so g_umap_port stays 0.
  EXPECT_EQ(0, vmx_p2p_umap(0, &arg));  // no port: nothing to unmap
  EXPECT_EQ(0, g_umap_port);
  EXPECT_EQ(7, vmx_p2p_umap(1234, &arg));
  EXPECT_EQ(1234, g_umap_port);
  EXPECT_EQ(&arg, g_umap_arg);
  __vmx_p2p_fun = saved;
}

TEST(Stream, ListedStreamRetriesWhileItsOpenFails) {
  EventLog events;
  vmx_stream_cb_t block{&events, EventLog::stream_cb};
  // A URL without a path cannot be opened.
  vmx_stream_t* s = vmx_stream_new("rtsp://127.0.0.1:554", &block);
  // These are the defaults of a new stream: timeout 60 and ttl 600.
  EXPECT_EQ(60, s->timeout);
  EXPECT_EQ(600, s->ttl);
  // Capture starts before the first open so its error message, and any from retries, are kept for
  // the check at the end.
  testing::internal::CaptureStderr();
  EXPECT_EQ(-1, __stream2_open(s));
  s->timeout = 1;
  s->ttl = 0;
  // This extra reference belongs to the streams list. The stream is added under the list's mutex
  // so the library's own thread can pick it up and retry its open.
  vmx_stream_ref(s);
  j_mutex_lock(g_vmx.streams->mutex);
  j_list_add(&s->link, &g_vmx.streams->head);
  j_mutex_unlock(g_vmx.streams->mutex);
  // Out of ST_DISCONNECTED at once, the open fails, back to ST_DISCONNECTED.
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  j_mutex_lock(g_vmx.streams->mutex);
  j_list_del(&s->link);
  j_mutex_unlock(g_vmx.streams->mutex);
  EXPECT_EQ(ST_DISCONNECTED, s->state.load());
  EXPECT_EQ(0, s->opened);
  EXPECT_EQ(0u, events.size());
  EXPECT_NE(testing::internal::GetCapturedStderr().find("[FC] Invalid URL given."), std::string::npos);
  // These drop the list's reference and then the creator's.
  vmx_stream_unref(s);
  vmx_stream_unref(s);
}

}  // namespace
