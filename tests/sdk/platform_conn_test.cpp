// The platform and no-login connection kinds, reached through the test
// seams (no flow of the program creates them), against simulated control
// servers: the login-server redirect, the platform log-in with the centre's
// keepalive period, and one stored request answered synchronously or
// asynchronously.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "protocol/platform/mc_accounts.h"
#include "protocol/platform/mc_admin.h"
#include "protocol/platform/mc_session.h"
#include "sdk/vmx_internal.h"
#include "sdk/vmx_test_seams.h"
#include "sim/ctl_server.h"
#include "test_util.h"

namespace {

// The message names the simulated servers are scripted by and by which their received frames are
// picked out again.
const char* kGetLoginServer = "POST_MSG_GETLOGINSERVER";
const char* kUserLogin = "POST_MSG_USERLOGIN";
const char* kUserKeepalive = "POST_MSG_USERKEEPALIVE";

// What stands between <Content> and </Content> in a received text.
std::string content_of(const sim::CtlFrameRecord& f) {
  // The opening tag is searched from the front and the closing one from the back, so the result
  // runs from the first Content to the last; a missing or misordered tag gives a marker text that
  // no expectation matches.
  size_t b = f.xml.find("<Content>");
  size_t e = f.xml.rfind("</Content>");
  if (b == std::string::npos || e == std::string::npos || e < b) return "<no Content>";
  // The 9 is the length of "<Content>": for "<Content>ab</Content>", b is 0 and e is 11, so
  // substr(9, 2) gives "ab".
  return f.xml.substr(b + 9, e - b - 9);
}

// Sets has_content even when content is empty, so the error-only answers of the refusal tests
// still carry a content.
sim::CtlScript answer_with(const std::string& content, int err = 0) {
  sim::CtlScript s;
  s.err = err;
  s.has_content = true;
  s.content = content;
  return s;
}

// The lookup server redirects to the centre, so a log-in travels from lookup to centre and stays
// with the centre.
class NetPlatformConn : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(lookup.start());
    ASSERT_TRUE(centre.start());
    // The redirect can name the centre's port only after the centre has started, hence this order
    // in SetUp.
    lookup.script(kGetLoginServer, answer_with("<Host>127.0.0.1</Host><Port>" + std::to_string(centre.port()) +
                                               "</Port>"));
  }
  void TearDown() override {
    // Tests that close the connection themselves set conn back to nullptr so it is not closed a
    // second time here.
    if (conn) vmx_net_dev_close(conn);
    lookup.stop();
    centre.stop();
  }
  void open(int timeout_s) {
    vmx_conn_cb_t block{&events, EventLog::conn_cb};
    // The "<" in the password shows the escaping in the login frame ("pa&lt;ss"); 3 and 7 come
    // back as its Type and Version. The tests expect the client's own keepalive to be half the
    // time-out: 6 gives 3 here, and 4 gives 2 below.
    conn = vmx_test_platform_login(&block, "op", "pa<ss", "127.0.0.1", lookup.port(), timeout_s, 3, 7);
    ASSERT_NE(nullptr, conn);
  }

  sim::CtlServer lookup;  // answers which server logs the user in
  sim::CtlServer centre;  // logs the user in and keeps the session
  EventLog events;
  vmx_conn_t* conn = nullptr;
};

TEST_F(NetPlatformConn, RedirectLoginAndTheCentresKeepalive) {
  centre.script(kUserLogin, answer_with("<NickName>Op</NickName><Sex>0</Sex><Permissions>9</Permissions>"
                                        "<KeepAlive>1</KeepAlive>"));
  open(6);  // the client's own keepalive would be 3 s
  RecordedEvent e;
  ASSERT_TRUE(events.wait(VMX_EVENT_OPEN, 5000, &e));
  EXPECT_EQ(0, e.err);
  // The open event carries the login answer's record as raw bytes of exactly its size, hence the
  // size check before the memcpy.
  ASSERT_EQ(int(sizeof(MSG_USERLOGIN_RSP_T)), e.size);
  MSG_USERLOGIN_RSP_T rsp;
  std::memcpy(&rsp, e.data.data(), sizeof rsp);
  EXPECT_EQ(9, rsp.Permissions);
  EXPECT_EQ(USERlOGIN, vmx_test_conn_state(conn));
  EXPECT_EQ(1, vmx_test_conn_keepalive(conn));
  char session[32];
  vmx_test_conn_session(conn, session);
  // The session the centre handed out; every keepalive must carry it too.
  EXPECT_STREQ("sess-1", session);

  auto asks = lookup.frames_named(kGetLoginServer);
  ASSERT_EQ(1u, asks.size());
  // The redirect request names the user and the address the client was given.
  EXPECT_EQ("<User>op</User><Host>127.0.0.1</Host>", content_of(asks[0]));
  auto logins = centre.frames_named(kUserLogin);
  ASSERT_EQ(1u, logins.size());
  EXPECT_EQ("<Name>op</Name><Password>pa&lt;ss</Password><Type>3</Type><Version>7</Version>",
            content_of(logins[0]));
  // The log-in went only to the centre that the redirect named.
  EXPECT_EQ(0u, lookup.count(kUserLogin));

  // Keepalives every second, with the session and channel 0.
  ASSERT_TRUE(centre.wait_count(kUserKeepalive, 2, 4000));
  for (auto& f : centre.frames_named(kUserKeepalive)) {
    EXPECT_EQ("sess-1", f.msg.session);
    EXPECT_EQ("0", f.msg.channel);
    EXPECT_EQ("", content_of(f));
  }
  // No close event: the keepalives kept the session.
  EXPECT_EQ(0u, events.count(VMX_EVENT_CLOSE));
}

TEST_F(NetPlatformConn, KeepaliveZeroOrNegativeKeepsTheClientsOwn) {
  // Both a zero and a negative period are ignored, so the client keeps its own: time-out 4 gives
  // 2.
  for (const char* asked : {"0", "-5"}) {
    SCOPED_TRACE(asked);
    centre.script(kUserLogin, answer_with(std::string("<KeepAlive>") + asked + "</KeepAlive>"));
    EventLog log;
    vmx_conn_cb_t block{&log, EventLog::conn_cb};
    // Each round has its own connection and log and closes the connection at the end, so the
    // fixture's conn stays null.
    vmx_conn_t* c = vmx_test_platform_login(&block, "op", "pw", "127.0.0.1", lookup.port(), 4, 0, 0);
    ASSERT_NE(nullptr, c);
    RecordedEvent e;
    ASSERT_TRUE(log.wait(VMX_EVENT_OPEN, 5000, &e));
    EXPECT_EQ(0, e.err);
    EXPECT_EQ(2, vmx_test_conn_keepalive(c));
    vmx_net_dev_close(c);
  }
}

TEST_F(NetPlatformConn, RedirectRefusalClosesAndLoginRefusalReports) {
  // A refused redirect (error 5) ends as a close event carrying that error, and the centre never
  // sees a log-in.
  lookup.script(kGetLoginServer, answer_with("", 5));
  open(2);
  RecordedEvent e;
  ASSERT_TRUE(events.wait(VMX_EVENT_CLOSE, 5000, &e));
  EXPECT_EQ(5, e.err);
  EXPECT_EQ(0u, centre.count(kUserLogin));
  vmx_net_dev_close(conn);
  // Reset so that TearDown does not close it again.
  conn = nullptr;

  // Second half: the redirect works again but the centre refuses with 4, which arrives as the open
  // event's error; this conn is left to TearDown.
  lookup.script(kGetLoginServer, answer_with("<Host>127.0.0.1</Host><Port>" + std::to_string(centre.port()) +
                                             "</Port>"));
  centre.script(kUserLogin, answer_with("", 4));
  EventLog log;
  vmx_conn_cb_t block{&log, EventLog::conn_cb};
  conn = vmx_test_platform_login(&block, "op", "pw", "127.0.0.1", lookup.port(), 2, 0, 0);
  ASSERT_TRUE(log.wait(VMX_EVENT_OPEN, 5000, &e));
  EXPECT_EQ(4, e.err);
  EXPECT_NE(USERlOGIN, vmx_test_conn_state(conn));
}

// ---- no-login requests --------------------------------------------------------

class NetNoLogin : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server.start()); }
  void TearDown() override {
    // Every object made is closed here, answered or not.
    for (vmx_conn_t* c : objects) vmx_test_nlogin_close(c);
    server.stop();
  }
  // A port of 0 means the fixture's server; objects that fail to be made are not recorded.
  vmx_conn_t* make(int msg_id, const void* content, int size, const vmx_cb_t& block, uint16_t port = 0,
                   int timeout_s = 2) {
    vmx_conn_t* c = vmx_test_nlogin_new("127.0.0.1", port ? port : server.port(), timeout_s, msg_id, content, size,
                                        &block);
    if (c) objects.push_back(c);
    return c;
  }

  sim::CtlServer server;
  std::vector<vmx_conn_t*> objects;
};

TEST_F(NetNoLogin, SynchronousExistenceCheckKeepsTheAnswer) {
  server.script("POST_MSG_CHECKEXIST", answer_with("<Exist>1</Exist>"));
  MSG_CHECKEXIST_REQ_T q{};
  q.Type = 2;
  // The "&" shows the content's escaping ("cam&amp;1").
  std::strcpy(q.Name, "cam&1");
  // The block the synchronous tests pass: no callback, the result is fetched with
  // vmx_test_nlogin_result.
  vmx_cb_t block{1, nullptr, nullptr};
  vmx_conn_t* c = make(221, &q, sizeof q, block);
  ASSERT_NE(nullptr, c);
  int err = -9, size = 0;
  MSG_CHECKEXIST_RSP_T rsp{};
  // The returned size equals the whole answer record.
  ASSERT_EQ(0, vmx_test_nlogin_result(c, 5000, &err, &rsp, sizeof rsp, &size));
  EXPECT_EQ(0, err);
  EXPECT_EQ(int(sizeof rsp), size);
  EXPECT_EQ(1, rsp.Exist);
  auto frames = server.frames_named("POST_MSG_CHECKEXIST");
  ASSERT_EQ(1u, frames.size());
  EXPECT_EQ("<Type>2</Type><Name>cam&amp;1</Name>", content_of(frames[0]));
  // No session and no channel: the request goes out without any log-in.
  EXPECT_EQ("", frames[0].msg.session);
  EXPECT_EQ("", frames[0].msg.channel);
  // No log-in of any kind went out.
  EXPECT_EQ(1u, server.frames().size());
}

TEST_F(NetNoLogin, AsynchronousRequestsCallBackOnce) {
  // The refusal's error (7) reaches the callback; the event's id is the request's message id, 222.
  server.script("POST_MSG_GETVERCODE", answer_with("", 7));
  EventLog log;
  MSG_GETVERCODE_T v{};
  std::strcpy(v.Phone, "5550100");
  ASSERT_NE(nullptr, make(222, &v, sizeof v, vmx_cb_t{0, &log, EventLog::req_cb}));
  RecordedEvent e;
  ASSERT_TRUE(log.wait(222, 5000, &e));
  EXPECT_EQ(7, e.err);
  EXPECT_EQ("<Phone>5550100</Phone>", content_of(server.frames_named("POST_MSG_GETVERCODE")[0]));

  // A user registration with its whole record; an answer that never comes
  // ends with the library's time-out.
  sim::CtlScript silent;
  // Silence: the server never answers, so the 1 s time-out given to make ends the request with
  // error 1.
  silent.action = sim::CtlAction::Silence;
  server.script("POST_MSG_REGISTERUSER", silent);
  MSG_REGISTERUSER_T u{};
  std::strcpy(u.Name, "li");
  std::strcpy(u.Password, "pw");
  u.VerCode = 123;
  EventLog late;
  ASSERT_NE(nullptr, make(225, &u, sizeof u, vmx_cb_t{0, &late, EventLog::req_cb}, 0, 1));
  ASSERT_TRUE(late.wait(225, 5000, &e));
  EXPECT_EQ(1, e.err);
  // The whole record goes out, its empty and zero fields included.
  EXPECT_EQ("<Name>li</Name><Sex>0</Sex><Password>pw</Password><Email></Email><Phone></Phone><VerCode>123</VerCode>",
            content_of(server.frames_named("POST_MSG_REGISTERUSER")[0]));
  // Exactly one callback each, whether refused or timed out.
  EXPECT_EQ(1u, log.size());
  EXPECT_EQ(1u, late.size());
}

TEST_F(NetNoLogin, ContentShorterThanTheRecordIsRefused) {
  MSG_CHECKEXIST_REQ_T q{};
  // Content one byte shorter than the record, or no content at all, is refused when the object is
  // made.
  EXPECT_EQ(nullptr, make(221, &q, int(sizeof q) - 1, vmx_cb_t{1, nullptr, nullptr}));
  EXPECT_EQ(nullptr, make(225, nullptr, 0, vmx_cb_t{1, nullptr, nullptr}));
}

TEST_F(NetNoLogin, UnreachableServerEndsTheSynchronousWait) {
  // A port nobody listens on: the connect is refused and the request never
  // goes out, yet the waiting creator gets the library's time-out.
  sim::CtlServer gone;
  ASSERT_TRUE(gone.start());
  uint16_t port = gone.port();
  // The port of a server already stopped, so the connect is refused.
  gone.stop();
  MSG_GETVERCODE_T v{};
  vmx_conn_t* c = make(222, &v, sizeof v, vmx_cb_t{1, nullptr, nullptr}, port, 1);
  ASSERT_NE(nullptr, c);
  int err = 0;
  // The 8 s wait covers the 1 s time-out with room to spare.
  ASSERT_EQ(0, vmx_test_nlogin_result(c, 8000, &err, nullptr, 0, nullptr));
  EXPECT_EQ(1, err);
}

}  // namespace
