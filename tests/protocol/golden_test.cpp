// Exact packed texts of a few messages, written by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "codec_test_util.h"
#include "protocol/device/dev_session.h"
#include "protocol/device/sys_base.h"
#include "protocol/protocol.h"

namespace {

using namespace pttest;

// Each case packs a record made by envelope(id, gset, direction, content, size) and compares the
// full text. Ids 3, 1000, 1001 and 1014 pack under the names shown in the expected texts.
class Golden : public Registered {};

TEST_F(Golden, EnvelopeOnlyRequest) {
  // A request without content still writes an empty Content element, and requests carry no Err
  // attribute.
  MessageRecord r = envelope(3, PT_GSET_GET, 0);
  EXPECT_EQ(pack_record(r),
            kHead + "Name=\"GET_NET_DEV_PARAM_TIME\" Type=\"REQ\"><Content></Content></Message>\n");
}

TEST_F(Golden, AnswerWithErrHasEmptyContent) {
  NET_DEV_PARAM_TIME_T t{};
  t.Year = 2024;
  MessageRecord r = envelope(3, PT_GSET_GET, 1, &t, sizeof t);
  // A non-zero err drops the content even though Year was set.
  r.err = -5;
  EXPECT_EQ(pack_record(r),
            kHead + "Name=\"GET_NET_DEV_PARAM_TIME\" Type=\"RES\" Err=\"-5\"><Content></Content></Message>\n");
}

TEST_F(Golden, SessionDeviceAndChannel) {
  MessageRecord r = envelope(1014, PT_GSET_POST, 0);
  std::strcpy(r.session, "S-42");
  // Dev text is escaped on writing, and a channel of 0 is written as its own Channel element.
  std::strcpy(r.dev, "cam<1>");
  r.channel = 0;
  EXPECT_EQ(pack_record(r),
            kHead + "Name=\"POST_NET_DEV_MSG_KEEPALIVE\" Type=\"REQ\"><Session>S-42</Session>"
                    "<Dev>cam&lt;1&gt;</Dev><Channel>0</Channel><Content></Content></Message>\n");
}

TEST_F(Golden, LoginRequest) {
  NET_DEV_MSG_LOGIN_REQ_T req{};
  std::strcpy(req.User.UserName, "admin");
  // The & in the password is escaped as &amp;.
  std::strcpy(req.User.PassWord, "pw&1");
  req.KeepAliveTime = 30;
  MessageRecord r = envelope(1000, PT_GSET_POST, 0, &req, sizeof req);
  EXPECT_EQ(pack_record(r),
            kHead + "Name=\"POST_NET_DEV_MSG_LOGIN\" Type=\"REQ\"><Content><User><UserName>admin</UserName>"
                    "<PassWord>pw&amp;1</PassWord></User><KeepAliveTime>30</KeepAliveTime></Content>"
                    "</Message>\n");
}

TEST_F(Golden, LoginAnswer) {
  NET_DEV_PARAM_USER_ADD_T u{};
  std::strcpy(u.UserName, "admin");
  u.LocalRight = -1;
  u.RemoteRight = 7;
  // The login answer writes the user record under UserInfo with every field, including the empty
  // PassWord and Reserve 0.
  MessageRecord r = envelope(1000, PT_GSET_POST, 1, &u, sizeof u);
  std::strcpy(r.session, "abc");
  EXPECT_EQ(pack_record(r),
            kHead + "Name=\"POST_NET_DEV_MSG_LOGIN\" Type=\"RES\" Err=\"0\"><Session>abc</Session><Content>"
                    "<UserInfo><UserName>admin</UserName><PassWord></PassWord><LocalRight>-1</LocalRight>"
                    "<RemoteRight>7</RemoteRight><Reserve>0</Reserve></UserInfo></Content></Message>\n");
}

TEST_F(Golden, Logout) {
  NET_DEV_PARAM_USER_DEL_T u{};
  std::strcpy(u.UserName, "op");
  std::strcpy(u.PassWord, "x");
  MessageRecord r = envelope(1001, PT_GSET_POST, 0, &u, sizeof u);
  EXPECT_EQ(pack_record(r),
            kHead + "Name=\"POST_NET_DEV_MSG_LOGOUT\" Type=\"REQ\"><Content><UserName>op</UserName>"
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
  // The keepalive answer carries its time under TimeEx, with every field in table order.
  MessageRecord r = envelope(1014, PT_GSET_POST, 1, &t, sizeof t);
  EXPECT_EQ(pack_record(r),
            kHead + "Name=\"POST_NET_DEV_MSG_KEEPALIVE\" Type=\"RES\" Err=\"0\"><Content><TimeEx><Zone>8</Zone>"
                    "<Year>2024</Year><Month>2</Month><Date>29</Date><Hour>13</Hour><Minute>5</Minute>"
                    "<Second>9</Second><Day>5</Day><MilliSec>250</MilliSec></TimeEx></Content></Message>\n");
}

}  // namespace
