// Connections against the simulated device: log-in, keepalive, reconnect,
// unsolicited messages, requests and their time-outs, host names.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "protocol/device/sys_base.h"
#include "sdk/vmx_internal.h"
#include "sdk/vmx_test_seams.h"
#include "sdk_env.h"
#include "sim/ctl_data_server.h"
#include "sim/ctl_server.h"
#include "test_util.h"

namespace {

constexpr int kTimeout = 2;  // seconds: keepalive every 1 s, session lost after 3 s
const char* kLogin = "POST_NET_DEV_MSG_LOGIN";
const char* kKeepalive = "POST_NET_DEV_MSG_KEEPALIVE";

class NetConn : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dev.start()); }
  void TearDown() override {
    if (conn) vmx_net_dev_close(conn);
    dev.stop();
  }
  void open(const char* host = "127.0.0.1", int timeout = kTimeout, const char* password = "secret") {
    vmx_conn_cb_t block{&events, EventLog::conn_cb};
    conn = jcu_net_login(&block, "admin", password, host, dev.port(), timeout);
    ASSERT_NE(nullptr, conn);
  }
  void open_logged_in() {
    open();
    RecordedEvent e;
    ASSERT_TRUE(events.wait(VMX_EVENT_OPEN, 3000, &e));
    ASSERT_EQ(0, e.err);
  }

  sim::CtlServer dev;
  EventLog events;
  vmx_conn_t* conn = nullptr;
};

TEST_F(NetConn, LoginSucceedsWithOpenEventAndExactFrame) {
  open();
  RecordedEvent e;
  ASSERT_TRUE(events.wait(VMX_EVENT_OPEN, 3000, &e));
  EXPECT_EQ(0, e.err);
  EXPECT_EQ(USERlOGIN, vmx_test_conn_state(conn));
  EXPECT_EQ(1, vmx_test_conn_keepalive(conn));
  char session[32];
  vmx_test_conn_session(conn, session);
  EXPECT_STREQ("sess-1", session);

  auto logins = dev.frames_named(kLogin);
  ASSERT_EQ(1u, logins.size());
  const std::string& raw = logins[0].raw;
  // Header: magic, sequence, length, then 0 1 1 0.
  ASSERT_GE(raw.size(), 16u);
  EXPECT_EQ(std::string("\xF0\xF1\xF2\xF3", 4), raw.substr(0, 4));
  EXPECT_EQ(std::string("\x00\x01\x01\x00", 4), raw.substr(12, 4));
  EXPECT_EQ(raw.size() - 16, logins[0].length);
  EXPECT_EQ(0u, logins[0].length % 4);
  // The text as a device reads it, written out by hand.
  const std::string want =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Message\nName=\"POST_NET_DEV_MSG_LOGIN\" Type=\"REQ\">"
      "<Channel>0</Channel><Content><User><UserName>admin</UserName><PassWord>secret</PassWord></User>"
      "<KeepAliveTime>2</KeepAliveTime></Content></Message>\n";
  EXPECT_EQ(want, logins[0].xml);
  // Text, NUL, zero padding.
  std::string tail = raw.substr(16 + want.size());
  EXPECT_EQ(std::string(tail.size(), '\0'), tail);
  EXPECT_LE(tail.size(), 4u);
  EXPECT_GE(tail.size(), 1u);
}

TEST_F(NetConn, LongPasswordIsCutToFifteenCharacters) {
  open("127.0.0.1", kTimeout, "0123456789abcdefghij");
  ASSERT_TRUE(dev.wait_count(kLogin, 1, 3000));
  EXPECT_EQ("0123456789abcde", sim::ctl_content_text(dev.frames_named(kLogin)[0].xml, "User/PassWord"));
  EXPECT_EQ("2", sim::ctl_content_text(dev.frames_named(kLogin)[0].xml, "KeepAliveTime"));
}

TEST_F(NetConn, RefusalGivesTheDeviceErrorThenReconnects) {
  sim::CtlScript refuse;
  refuse.err = 7;
  refuse.count = 1;
  dev.script(kLogin, refuse);
  open();
  RecordedEvent e;
  ASSERT_TRUE(events.wait(VMX_EVENT_OPEN, 3000, &e));
  EXPECT_EQ(7, e.err);
  EXPECT_TRUE(wait_until([&] { return vmx_test_conn_state(conn) == DISCONNECTING; }, 1000));
  // Time-out seconds later it connects again and the second log-in succeeds.
  ASSERT_TRUE(events.wait(VMX_EVENT_OPEN, 6000, &e, 2));
  EXPECT_EQ(0, e.err);
  EXPECT_EQ(2, dev.accepted_total());
  EXPECT_EQ(1u, events.count(VMX_EVENT_OPEN) - 1);
}

TEST_F(NetConn, NoAnswerGivesOpenTimeout) {
  sim::CtlScript silent;
  silent.action = sim::CtlAction::Silence;
  dev.script(kLogin, silent);
  uint64_t t0 = now_ms();
  open();
  RecordedEvent e;
  ASSERT_TRUE(events.wait(VMX_EVENT_OPEN, 15000, &e));
  uint64_t dt = now_ms() - t0;
  EXPECT_EQ(1, e.err);
  // Never before the time-out; within a second after it on the 1 s timer,
  // with room for a loaded machine.
  printf("conn: log-in without answer ended after %llu ms (time-out %d s)\n", (unsigned long long)dt, kTimeout);
  EXPECT_GE(dt, uint64_t(kTimeout) * 1000);
  EXPECT_LE(dt, uint64_t(kTimeout + 1) * 1000 + 5000);
}

TEST_F(NetConn, DeviceClosingBeforeLoginGivesOpenTimeoutOnce) {
  sim::CtlScript close;
  close.action = sim::CtlAction::Close;
  close.count = 1;
  dev.script(kLogin, close);
  open();
  RecordedEvent e;
  ASSERT_TRUE(events.wait(VMX_EVENT_OPEN, 2000, &e));
  EXPECT_EQ(1, e.err);
  // The log-in request of the closed io must not report again, nor end the
  // session of the next attempt.
  ASSERT_TRUE(events.wait(VMX_EVENT_OPEN, 8000, &e, 2));
  EXPECT_EQ(0, e.err);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_EQ(USERlOGIN, vmx_test_conn_state(conn));
  EXPECT_EQ(2u, events.count(VMX_EVENT_OPEN));
  EXPECT_EQ(0u, events.count(VMX_EVENT_CLOSE));
}

TEST_F(NetConn, DeviceClosingAfterLoginGivesClose) {
  open_logged_in();
  dev.close_all();
  RecordedEvent e;
  ASSERT_TRUE(events.wait(VMX_EVENT_CLOSE, 2000, &e));
  EXPECT_EQ(0, e.err);
  EXPECT_TRUE(wait_until([&] { return vmx_test_conn_state(conn) == DISCONNECTING; }, 1000));
}

TEST_F(NetConn, BrokenFramesFromTheDeviceEndTheConnection) {
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"bad magic", std::string("\x01\x02\x03\x04garbage-not-a-frame!", 24)},
      {"oversize length", std::string("\xF0\xF1\xF2\xF3\x00\x00\x00\x01\x00\x03\x00\x00\x00\x01\x01\x00xxxx", 20)},
  };
  open_logged_in();
  size_t closes = 0;
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (closes) {
      ASSERT_TRUE(events.wait(VMX_EVENT_OPEN, 8000, nullptr, closes + 1));
    }
    dev.send_raw_all(c.bytes);
    ++closes;
    ASSERT_TRUE(events.wait(VMX_EVENT_CLOSE, 2000, nullptr, closes));
  }
}

TEST_F(NetConn, KeepalivesCarryTheSessionAndSilenceEndsIt) {
  open_logged_in();
  ASSERT_TRUE(dev.wait_count(kKeepalive, 2, 3000));
  for (auto& f : dev.frames_named(kKeepalive)) {
    EXPECT_EQ("sess-1", f.msg.session);
    EXPECT_EQ("REQ", f.msg.type);
  }
  EXPECT_EQ(0u, events.count(VMX_EVENT_CLOSE));
  sim::CtlScript silent;
  silent.action = sim::CtlAction::Silence;
  dev.script(kKeepalive, silent);
  uint64_t t0 = now_ms();
  RecordedEvent e;
  ASSERT_TRUE(events.wait(VMX_EVENT_CLOSE, 15000, &e));
  EXPECT_EQ(0, e.err);
  // Three keepalive periods without an answer, counted from the last answer
  // (at most one period before the silence began); the upper bound only
  // catches a session that never ends.
  uint64_t dt = now_ms() - t0;
  printf("conn: session without keepalive answers ended after %llu ms\n", (unsigned long long)dt);
  EXPECT_GE(dt, 1500u);
  EXPECT_LE(dt, 10000u);
}

TEST_F(NetConn, TimeoutOfOneSecondKeepsAliveEverySecond) {
  open("127.0.0.1", 1);
  ASSERT_TRUE(events.wait(VMX_EVENT_OPEN, 3000));
  EXPECT_EQ(1, vmx_test_conn_keepalive(conn));
  ASSERT_TRUE(dev.wait_count(kKeepalive, 2, 3000));
  EXPECT_EQ(0u, events.count(VMX_EVENT_CLOSE));
}

TEST_F(NetConn, UnsolicitedMessagesOnlyWhenLoggedIn) {
  sim::CtlScript silent;
  silent.action = sim::CtlAction::Silence;
  silent.count = 1;
  dev.script(kLogin, silent);
  open();
  ASSERT_TRUE(dev.wait_count(kLogin, 1, 3000));
  const std::string time_content =
      "<Zone>8</Zone><Year>2026</Year><Month>12</Month><Date>14</Date><Hour>1</Hour>"
      "<Minute>2</Minute><Second>3</Second><Day>1</Day><MilliSec>0</MilliSec>";
  dev.send_message_all("SET_NET_DEV_PARAM_TIME", time_content);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(0u, events.count(3));
  RecordedEvent first;
  ASSERT_TRUE(events.wait(VMX_EVENT_OPEN, 8000, &first));
  EXPECT_EQ(1, first.err);
  ASSERT_TRUE(events.wait(VMX_EVENT_OPEN, 8000, &first, 2));  // after the retry
  EXPECT_EQ(0, first.err);
  dev.send_message_all("SET_NET_DEV_PARAM_TIME", time_content);
  RecordedEvent e;
  ASSERT_TRUE(events.wait(3, 2000, &e));
  EXPECT_EQ(0, e.err);
  ASSERT_EQ(int(sizeof(NET_DEV_PARAM_TIME_T)), e.size);
  NET_DEV_PARAM_TIME_T t;
  memcpy(&t, e.data.data(), sizeof t);
  EXPECT_EQ(2026, t.Year);
  EXPECT_EQ(3, t.Second);
}

TEST_F(NetConn, RefusedConnectReportsOpenTimeoutAndRetries) {
  uint16_t port = dev.port();
  dev.stop();
  vmx_conn_cb_t block{&events, EventLog::conn_cb};
  conn = jcu_net_login(&block, "admin", "secret", "127.0.0.1", port, kTimeout);
  RecordedEvent e;
  // Linux reports the refusal through the socket's error: the io closes
  // before log-in, which is an open time-out.
  ASSERT_TRUE(events.wait(VMX_EVENT_OPEN, 1000, &e));
  EXPECT_EQ(1, e.err);
  ASSERT_TRUE(events.wait(VMX_EVENT_OPEN, 6000, &e, 2));
  EXPECT_EQ(1, e.err);
}

TEST_F(NetConn, HostNameResolvedThroughTheNameServer) {
  g_dns->add_a("camera-1.kestrune.test", "127.0.0.1");
  int q0 = g_dns->queries();
  open("camera-1.kestrune.test");
  RecordedEvent e;
  ASSERT_TRUE(events.wait(VMX_EVENT_OPEN, 5000, &e));
  EXPECT_EQ(0, e.err);
  EXPECT_GT(g_dns->queries(), q0);
  char host[128];
  vmx_test_conn_host(conn, host);
  EXPECT_STREQ("127.0.0.1", host);
}

TEST_F(NetConn, NameWithoutAddressNeverConnects) {
  g_dns->add_no_a("no-address.kestrune.test");
  int q0 = g_dns->queries();
  open("no-address.kestrune.test");
  ASSERT_TRUE(wait_until([&] { return g_dns->queries() > q0 + 1; }, 3000));  // asked again
  EXPECT_EQ(0, dev.accepted_total());
  EXPECT_EQ(DISCONNECTED, vmx_test_conn_state(conn));
}

// A process with many descriptors open: the resolver's socket lies above
// the range a select() set can hold, and names still resolve.
TEST_F(NetConn, HostNameResolvedWithTheResolverOnAHighDescriptor) {
  struct Filler : std::vector<int> {
    ~Filler() {
      for (int fd : *this) ::close(fd);
    }
  } filler;
  auto fill_to = [&](int floor) {
    for (;;) {
      int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
      ASSERT_GE(fd, 0);
      filler.push_back(fd);
      if (fd >= floor) return;
    }
  };
  ASSERT_EQ(0, vmx_net_uninit());  // the suite's own start
  fill_to(FD_SETSIZE + 16);
  ASSERT_EQ(0, vmx_net_init());  // the resolver socket is now a high one
  g_dns->add_a("camera-2.kestrune.test", "127.0.0.1");
  open("camera-2.kestrune.test");
  RecordedEvent e;
  EXPECT_TRUE(events.wait(VMX_EVENT_OPEN, 5000, &e));
  EXPECT_EQ(0, e.err);
}

// ---------------------------------------------------------------------------
class NetRequest : public NetConn {};

TEST_F(NetRequest, RefusedUnlessLoggedIn) {
  sim::CtlScript silent;
  silent.action = sim::CtlAction::Silence;
  dev.script(kLogin, silent);
  open();
  ASSERT_TRUE(wait_until([&] { return vmx_test_conn_state(conn) == WAIT_LOGIN; }, 3000));
  vmx_cb_t block{0, &events, EventLog::req_cb};
  EXPECT_EQ(-1, vmx_net_dev_cfg_get(conn, 3, nullptr, 0, &block));
  EXPECT_EQ(0u, dev.count("GET_NET_DEV_PARAM_TIME"));
}

TEST_F(NetRequest, AnswersMatchedBySequenceWhateverTheirOrder) {
  sim::CtlScript slow;
  slow.delay_ms = 400;
  slow.has_content = true;
  slow.content = "<Zone>1</Zone><Year>2001</Year>";
  dev.script("GET_NET_DEV_PARAM_TIME", slow);
  sim::CtlScript err;
  err.err = 9;
  dev.script("GET_NET_DEV_PARAM_VERSION", err);
  open_logged_in();
  EventLog a, b;
  vmx_cb_t ba{0, &a, EventLog::req_cb};
  vmx_cb_t bb{0, &b, EventLog::req_cb};
  ASSERT_EQ(0, vmx_net_dev_cfg_get(conn, 3, nullptr, 0, &ba));
  ASSERT_EQ(0, vmx_net_dev_cfg_get(conn, 1, nullptr, 0, &bb));
  RecordedEvent ea, eb;
  ASSERT_TRUE(b.wait(1, 2000, &eb));
  ASSERT_TRUE(a.wait(3, 2000, &ea));
  EXPECT_EQ(9, eb.err);  // the device's Err passes through
  EXPECT_EQ(0, ea.err);
  ASSERT_EQ(int(sizeof(NET_DEV_PARAM_TIME_T)), ea.size);
  NET_DEV_PARAM_TIME_T t;
  memcpy(&t, ea.data.data(), sizeof t);
  EXPECT_EQ(2001, t.Year);
  // The GET requests went out with the session.
  for (auto& f : dev.frames_named("GET_NET_DEV_PARAM_TIME")) EXPECT_EQ("sess-1", f.msg.session);
  EXPECT_EQ(0, vmx_test_pending_requests());
}

TEST_F(NetRequest, SynchronousRequestWaitsAndCallsBackOnItsThread) {
  open_logged_in();
  EventLog a;
  vmx_cb_t block{1, &a, EventLog::req_cb};
  NET_DEV_PARAM_TIME_T t{};
  t.Year = 2030;
  ASSERT_EQ(0, vmx_net_dev_cfg_set(conn, 3, &t, int(sizeof t), &block));
  auto all = a.all();
  ASSERT_EQ(1u, all.size());
  EXPECT_EQ(0, all[0].err);
  EXPECT_EQ(std::this_thread::get_id(), all[0].thread);
  auto sets = dev.frames_named("SET_NET_DEV_PARAM_TIME");
  ASSERT_EQ(1u, sets.size());
  EXPECT_EQ("2030", sim::ctl_content_text(sets[0].xml, "Year"));
}

TEST_F(NetRequest, TimeoutThenLateAnswerDropped) {
  sim::CtlScript late;
  late.delay_ms = (kTimeout + 2) * 1000;
  dev.script("GET_NET_DEV_PARAM_TIME", late);
  open_logged_in();
  EventLog a;
  vmx_cb_t block{0, &a, EventLog::req_cb};
  uint64_t t0 = now_ms();
  ASSERT_EQ(0, vmx_net_dev_cfg_get(conn, 3, nullptr, 0, &block));
  RecordedEvent e;
  ASSERT_TRUE(a.wait(3, 15000, &e));
  uint64_t dt = now_ms() - t0;
  EXPECT_EQ(1, e.err);
  printf("conn: request without answer ended after %llu ms (time-out %d s)\n", (unsigned long long)dt, kTimeout);
  EXPECT_GE(dt, uint64_t(kTimeout) * 1000);
  EXPECT_LE(dt, uint64_t(kTimeout + 1) * 1000 + 5000);
  // The late answer arrives and is dropped.
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  EXPECT_EQ(1u, a.size());
}

// The request timer's rounds run by the test, each as if the clock stood
// some time after the send: a round just before the time-out leaves the
// request waiting (an answer then still counts), the first round at it ends
// the request with error 1, once. The log-in is a request like any other.
class NetRequestDeadline : public NetRequest {
 protected:
  void SetUp() override {
    NetRequest::SetUp();
    vmx_test_req_timer_manual(1);
  }
  void TearDown() override {
    vmx_test_req_timer_manual(0);
    NetRequest::TearDown();
  }
  // A round as if `ms` had passed since the send (the send was a moment ago).
  static void round_at(uint64_t ms) { vmx_test_req_timer_round(ms); }
  static void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(200)); }
  static constexpr uint64_t kJustBefore = uint64_t(kTimeout) * 1000 - 300;
  static constexpr uint64_t kJustAfter = uint64_t(kTimeout) * 1000 + 200;

  // A GET of the time, read by the device and left unanswered.
  void send_unanswered_get(EventLog& a) {
    sim::CtlScript silent;
    silent.action = sim::CtlAction::Silence;
    dev.script("GET_NET_DEV_PARAM_TIME", silent);
    open_logged_in();
    vmx_cb_t block{0, &a, EventLog::req_cb};
    ASSERT_EQ(0, vmx_net_dev_cfg_get(conn, 3, nullptr, 0, &block));
    ASSERT_TRUE(dev.wait_count("GET_NET_DEV_PARAM_TIME", 1, 3000));
  }
  // A log-in that the device reads, then answers after `delay_ms` or never
  // (a negative delay).
  void log_in_answered_after(int delay_ms) {
    sim::CtlScript s;
    if (delay_ms < 0)
      s.action = sim::CtlAction::Silence;
    else
      s.delay_ms = delay_ms;
    dev.script(kLogin, s);
    open();
    ASSERT_TRUE(dev.wait_count(kLogin, 1, 3000));
  }
};

TEST_F(NetRequestDeadline, UnansweredRequestEndsAtItsTimeOutNotBefore) {
  EventLog a;
  send_unanswered_get(a);
  round_at(0);
  round_at(kJustBefore);
  settle();
  EXPECT_EQ(0u, a.size());
  EXPECT_EQ(1, vmx_test_pending_requests());
  round_at(kJustAfter);
  RecordedEvent e;
  ASSERT_TRUE(a.wait(3, 3000, &e));
  EXPECT_EQ(1, e.err);
  round_at(uint64_t(kTimeout) * 1000 + 1200);
  settle();
  EXPECT_EQ(1u, a.size());  // answered once
  EXPECT_EQ(0, vmx_test_pending_requests());
}

TEST_F(NetRequestDeadline, AnswerJustBeforeTheTimeOutCounts) {
  EventLog a;
  send_unanswered_get(a);
  round_at(kJustBefore);
  dev.send_answer_all(dev.frames_named("GET_NET_DEV_PARAM_TIME")[0].seq, "GET_NET_DEV_PARAM_TIME", 0);
  RecordedEvent e;
  ASSERT_TRUE(a.wait(3, 3000, &e));
  EXPECT_EQ(0, e.err);
  round_at(kJustAfter);
  settle();
  EXPECT_EQ(1u, a.size());
}

TEST_F(NetRequestDeadline, UnansweredLogInEndsAtItsTimeOutNotBefore) {
  log_in_answered_after(-1);
  round_at(kJustBefore);
  settle();
  EXPECT_EQ(0u, events.count(VMX_EVENT_OPEN));
  EXPECT_EQ(WAIT_LOGIN, vmx_test_conn_state(conn));
  round_at(kJustAfter);
  RecordedEvent e;
  ASSERT_TRUE(events.wait(VMX_EVENT_OPEN, 3000, &e));
  EXPECT_EQ(1, e.err);
  EXPECT_TRUE(wait_until([&] { return vmx_test_conn_state(conn) == DISCONNECTING; }, 1000));
}

TEST_F(NetRequestDeadline, LogInAnsweredJustBeforeTheTimeOutLogsIn) {
  log_in_answered_after(800);
  round_at(kJustBefore);
  RecordedEvent e;
  ASSERT_TRUE(events.wait(VMX_EVENT_OPEN, 5000, &e));
  EXPECT_EQ(0, e.err);
  EXPECT_TRUE(wait_until([&] { return vmx_test_conn_state(conn) == USERlOGIN; }, 1000));
  round_at(kJustAfter);
  settle();
  EXPECT_EQ(1u, events.count(VMX_EVENT_OPEN));
  EXPECT_EQ(USERlOGIN, vmx_test_conn_state(conn));
}

TEST_F(NetRequest, AnswerFromAnotherDeviceDoesNotEndTheRequest) {
  sim::CtlScript silent;
  silent.action = sim::CtlAction::Silence;
  dev.script("GET_NET_DEV_PARAM_TIME", silent);
  open_logged_in();
  sim::CtlServer other;
  ASSERT_TRUE(other.start());
  EventLog other_events;
  vmx_conn_cb_t ob{&other_events, EventLog::conn_cb};
  vmx_conn_t* oc = jcu_net_login(&ob, "admin", "secret", "127.0.0.1", other.port(), kTimeout);
  ASSERT_NE(nullptr, oc);
  ASSERT_TRUE(other_events.wait(VMX_EVENT_OPEN, 3000));

  EventLog a;
  vmx_cb_t block{0, &a, EventLog::req_cb};
  ASSERT_EQ(0, vmx_net_dev_cfg_get(conn, 3, nullptr, 0, &block));
  ASSERT_TRUE(dev.wait_count("GET_NET_DEV_PARAM_TIME", 1, 2000));
  uint32_t seq = dev.frames_named("GET_NET_DEV_PARAM_TIME")[0].seq;
  // The other device answers with that number: the request stays pending
  // and ends by its own time-out.
  other.send_answer_all(seq, "GET_NET_DEV_PARAM_TIME", 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(0u, a.size());
  RecordedEvent e;
  ASSERT_TRUE(a.wait(3, (kTimeout + 2) * 1000, &e));
  EXPECT_EQ(1, e.err);
  vmx_net_dev_close(oc);
  other.stop();
}

TEST_F(NetRequest, ClosingEndsPendingRequestsBeforeItReturns) {
  // The device answers neither request, and both have reached it before the
  // close: neither can have ended by an answer, nor (the request timer
  // stopped) by its time-out on a slow machine.
  struct TimerStopped {
    TimerStopped() { vmx_test_req_timer_manual(1); }
    ~TimerStopped() { vmx_test_req_timer_manual(0); }
  } timer_stopped;
  sim::CtlScript silent;
  silent.action = sim::CtlAction::Silence;
  dev.script("GET_NET_DEV_PARAM_TIME", silent);
  dev.script("GET_NET_DEV_PARAM_VERSION", silent);
  open_logged_in();
  EventLog a;
  vmx_cb_t block{0, &a, EventLog::req_cb};
  ASSERT_EQ(0, vmx_net_dev_cfg_get(conn, 3, nullptr, 0, &block));
  ASSERT_EQ(0, vmx_net_dev_cfg_get(conn, 1, nullptr, 0, &block));
  // Hang bounds only: neither request can end by now.
  ASSERT_TRUE(dev.wait_count("GET_NET_DEV_PARAM_TIME", 1, 10000));
  ASSERT_TRUE(dev.wait_count("GET_NET_DEV_PARAM_VERSION", 1, 10000));
  EXPECT_EQ(0u, a.size());
  vmx_net_dev_close(conn);
  conn = nullptr;
  auto all = a.all();
  ASSERT_EQ(2u, all.size());
  for (auto& e : all) EXPECT_EQ(-1, e.err);
  // No log-in or close event follows the application's own close.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(0u, events.count(VMX_EVENT_CLOSE));
}

// ---------------------------------------------------------------------------
// The program closes while jobs run: their clean-up calls the library after
// its shutdown, or while it runs.

int64_t tiny_size(vmx_file_cb_t*) { return 4; }
int tiny_read(vmx_file_cb_t*, int64_t, void* buf, int* len) {
  if (*len > 4) *len = 4;
  memcpy(buf, "fwfw", size_t(*len));
  return 0;
}

// What the connections of a stopped library still report (their sockets
// close later) goes to a log that lives as long as the process.
EventLog& late_events() {
  static EventLog* log = new EventLog;
  return *log;
}

TEST_F(NetConn, EveryCallAfterTheShutdownFails) {
  vmx_conn_cb_t late{&late_events(), EventLog::conn_cb};
  conn = jcu_net_login(&late, "admin", "secret", "127.0.0.1", dev.port(), kTimeout);
  ASSERT_NE(nullptr, conn);
  ASSERT_TRUE(wait_until([&] { return vmx_test_conn_state(conn) == USERlOGIN; }, 3000));
  sim::DataServer data;
  sim::DataScript silent;
  silent.open = sim::DataScript::Open::Silence;
  data.set_script(silent);
  ASSERT_TRUE(data.start());
  char url[256];
  vmx_net_url_make(nullptr, url, sizeof url, "127.0.0.1", data.port(), 0, 0, 0, 0, 0);
  vmx_file_cb_t file{nullptr, tiny_size, tiny_read};
  EventLog progress_log;
  vmx_progress_cb_t progress{&progress_log, nullptr};
  vmx_stream_cb_t stream_block{&late_events(), EventLog::stream_cb};
  vmx_upload_handle_t* up = tarn_cu_net_upg_open(url, &file, &progress);
  ASSERT_NE(nullptr, up);
  vmx_stream_t* st = vmx_stream_new(url, &stream_block);
  ASSERT_NE(nullptr, st);
  ASSERT_EQ(0, tarn_cu_net_export_param_open(st, url));
  ASSERT_TRUE(data.wait_sessions(2, 3000));

  ASSERT_EQ(0, vmx_net_uninit());  // the suite's own start
  vmx_cb_t block{0, &late_events(), EventLog::req_cb};
  vmx_conn_cb_t conn_block{&late_events(), EventLog::conn_cb};
  EXPECT_EQ(-1, vmx_net_dev_cfg_get(conn, 3, nullptr, 0, &block));
  EXPECT_EQ(-1, vmx_net_dev_cfg_set(conn, 3, nullptr, 0, &block));
  EXPECT_EQ(-1, msg_eng_send2(conn, 3, 1, nullptr, 0, &block));
  // The connection's close says the library is stopped, and still lets the
  // device go.
  EXPECT_EQ(-1, vmx_net_dev_close(conn));
  EXPECT_TRUE(wait_until([&] { return dev.open_connections() == 0; }, 3000));
  EXPECT_EQ(nullptr, jcu_net_login(&conn_block, "admin", "secret", "127.0.0.1", dev.port(), kTimeout));
  EXPECT_EQ(nullptr, tarn_cu_net_upg_open(url, &file, &progress));
  EXPECT_EQ(nullptr, tarn_cu_net_import_param_open(url, &file, &progress));
  EXPECT_EQ(nullptr, vmx_stream_new(url, &stream_block));
  EXPECT_EQ(-1, tarn_cu_net_export_param_open(st, url));
  EXPECT_EQ(-1, vmx_stream_open(st, 0));
  EXPECT_EQ(nullptr, vmx_test_nlogin_new("127.0.0.1", dev.port(), kTimeout, 1014, nullptr, 0, &block));
  // So do the closes of uploads and exports.
  tarn_cu_net_upg_close(up);
  tarn_cu_net_export_param_close(st);
  ASSERT_EQ(0, vmx_net_init());
  conn = nullptr;  // it belonged to the library that stopped
  data.stop();
}

TEST(NetShutdown, CallsRacingTheShutdownEndCleanly) {
  sim::CtlServer dev;
  ASSERT_TRUE(dev.start());
  std::atomic<bool> stop{false};
  std::atomic<int> made{0}, refused{0};
  EventLog& events = late_events();
  std::vector<std::thread> workers;
  for (int i = 0; i < 4; ++i) {
    workers.emplace_back([&] {
      vmx_conn_cb_t block{&events, EventLog::conn_cb};
      vmx_cb_t req{0, &events, EventLog::req_cb};
      vmx_stream_cb_t sb{&events, EventLog::stream_cb};
      while (!stop.load()) {
        vmx_conn_t* c = jcu_net_login(&block, "admin", "secret", "127.0.0.1", dev.port(), kTimeout);
        if (c == nullptr) {
          ++refused;
        } else {
          ++made;
          vmx_net_dev_cfg_get(c, 3, nullptr, 0, &req);
          vmx_net_dev_close(c);
        }
        vmx_stream_close(vmx_stream_new("rtsp://127.0.0.1:1/0/0/0/", &sb));
      }
    });
  }
  ASSERT_TRUE(wait_until([&] { return made.load() > 20; }, 10000));
  ASSERT_EQ(0, vmx_net_uninit());  // the suite's own start
  ASSERT_TRUE(wait_until([&] { return refused.load() > 20; }, 10000));
  stop = true;
  for (auto& t : workers) t.join();
  ASSERT_EQ(0, vmx_net_init());
  dev.stop();
}

}  // namespace
