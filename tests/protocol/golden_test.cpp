// Exact packed texts of a few messages, written by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "protocol/device/dev_session.h"
#include "protocol/device/sys_base.h"
#include "protocol/protocol.h"

namespace {

class Golden : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { pt_register_all_messages(); }

  static MessageRecord record(int id, int gset, int is_response) {
    MessageRecord r{};
    r.id = id;
    r.gset = gset;
    r.is_response = is_response;
    r.channel = -1;
    return r;
  }

  static std::string pack(const MessageRecord& r) {
    char buf[8192];
    int n = pt_pack_message(&r, buf, sizeof buf);
    EXPECT_GE(n, 0);
    return n >= 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
  }
};

const char kHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Message\n";

TEST_F(Golden, EnvelopeOnlyRequest) {
  MessageRecord r = record(3, PT_GSET_GET, 0);
  EXPECT_EQ(pack(r), std::string(kHead) +
                         "Name=\"GET_NET_DEV_PARAM_TIME\" Type=\"REQ\"><Content></Content></Message>\n");
}

TEST_F(Golden, AnswerWithErrHasEmptyContent) {
  NET_DEV_PARAM_TIME_T t{};
  t.Year = 2024;
  MessageRecord r = record(3, PT_GSET_GET, 1);
  r.err = -5;
  r.content = &t;
  r.content_size = sizeof t;
  EXPECT_EQ(pack(r), std::string(kHead) +
                         "Name=\"GET_NET_DEV_PARAM_TIME\" Type=\"RES\" Err=\"-5\"><Content></Content></Message>\n");
}

TEST_F(Golden, SessionDeviceAndChannel) {
  MessageRecord r = record(1014, PT_GSET_POST, 0);
  std::strcpy(r.session, "S-42");
  std::strcpy(r.dev, "cam<1>");
  r.channel = 0;
  EXPECT_EQ(pack(r), std::string(kHead) +
                         "Name=\"POST_NET_DEV_MSG_KEEPALIVE\" Type=\"REQ\"><Session>S-42</Session>"
                         "<Dev>cam&lt;1&gt;</Dev><Channel>0</Channel><Content></Content></Message>\n");
}

TEST_F(Golden, LoginRequest) {
  NET_DEV_MSG_LOGIN_REQ_T req{};
  std::strcpy(req.User.UserName, "admin");
  std::strcpy(req.User.PassWord, "pw&1");
  req.KeepAliveTime = 30;
  MessageRecord r = record(1000, PT_GSET_POST, 0);
  r.content = &req;
  r.content_size = sizeof req;
  EXPECT_EQ(pack(r), std::string(kHead) +
                         "Name=\"POST_NET_DEV_MSG_LOGIN\" Type=\"REQ\"><Content><User><UserName>admin</UserName>"
                         "<PassWord>pw&amp;1</PassWord></User><KeepAliveTime>30</KeepAliveTime></Content>"
                         "</Message>\n");
}

TEST_F(Golden, LoginAnswer) {
  NET_DEV_PARAM_USER_ADD_T u{};
  std::strcpy(u.UserName, "admin");
  u.LocalRight = -1;
  u.RemoteRight = 7;
  MessageRecord r = record(1000, PT_GSET_POST, 1);
  std::strcpy(r.session, "abc");
  r.content = &u;
  r.content_size = sizeof u;
  EXPECT_EQ(pack(r), std::string(kHead) +
                         "Name=\"POST_NET_DEV_MSG_LOGIN\" Type=\"RES\" Err=\"0\"><Session>abc</Session><Content>"
                         "<UserInfo><UserName>admin</UserName><PassWord></PassWord><LocalRight>-1</LocalRight>"
                         "<RemoteRight>7</RemoteRight><Reserve>0</Reserve></UserInfo></Content></Message>\n");
}

TEST_F(Golden, Logout) {
  NET_DEV_PARAM_USER_DEL_T u{};
  std::strcpy(u.UserName, "op");
  std::strcpy(u.PassWord, "x");
  MessageRecord r = record(1001, PT_GSET_POST, 0);
  r.content = &u;
  r.content_size = sizeof u;
  EXPECT_EQ(pack(r), std::string(kHead) +
                         "Name=\"POST_NET_DEV_MSG_LOGOUT\" Type=\"REQ\"><Content><UserName>op</UserName>"
                         "<PassWord>x</PassWord></Content></Message>\n");
}

TEST_F(Golden, KeepaliveAnswer) {
  NET_DEV_PARAM_TIME_T t{};
  t.Zone = 8;
  t.Year = 2024;
  t.Month = 2;
  t.Date = 29;
  t.Hour = 13;
  t.Minute = 5;
  t.Second = 9;
  t.Day = 5;
  t.MilliSec = 250;
  MessageRecord r = record(1014, PT_GSET_POST, 1);
  r.content = &t;
  r.content_size = sizeof t;
  EXPECT_EQ(pack(r), std::string(kHead) +
                         "Name=\"POST_NET_DEV_MSG_KEEPALIVE\" Type=\"RES\" Err=\"0\"><Content><TimeEx><Zone>8</Zone>"
                         "<Year>2024</Year><Month>2</Month><Date>29</Date><Hour>13</Hour><Minute>5</Minute>"
                         "<Second>9</Second><Day>5</Day><MilliSec>250</MilliSec></TimeEx></Content></Message>\n");
}

}  // namespace
