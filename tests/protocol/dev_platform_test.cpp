// Platform registration messages (1100-1103) through the registry.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "codec_test_util.h"
#include "protocol/device/dev_platform.h"

using namespace devtest;

namespace {

const char kRegister[] = "POST_NET_DEV_MSG_PF_REGISTER";
const char kGetMds[] = "POST_NET_DEV_MSG_PF_GETMDS";
const char kKeepalive[] = "POST_NET_DEV_MSG_PF_KEEPALIVE";
const char kMdsUpdate[] = "POST_NET_DEV_MSG_PF_MDSUPDATE";

class DevPlatform : public Registered {};

TEST_F(DevPlatform, GoldenTexts) {
  Body<NET_DEV_MSG_PF_REGISTER_REQ_T> reg;
  std::strcpy(reg->DevID, "KS-000123");
  // The angle brackets in the password are escaped in the packed text.
  std::strcpy(reg->Passwd, "p<w>");
  std::strcpy(reg->Ingress, "pf.example.test:9000");
  reg->OEMID = 12;
  const std::string reg_text =
      message(kRegister, false,
              "<Content><DevID>KS-000123</DevID><Passwd>p&lt;w&gt;</Passwd><Ingress>pf.example.test:9000</Ingress>"
              "<OEMID>12</OEMID></Content>");
  expect_golden(1100, false, reg, reg_text);

  Body<NET_DEV_MSG_PF_REGISTER_RSP_T> reg_rsp;
  reg_rsp->KeepAlive = 30;
  EXPECT_EQ(pack(record(1100, true, reg_rsp)),
            message(kRegister, true, "<Content><KeepAlive>30</KeepAlive></Content>"));

  Body<NET_DEV_MSG_PF_GETMDS_REQ_T> mq;
  // DevID is left empty but still written as its own element.
  std::strcpy(mq->Ingress, "in");
  // An empty DevID still has its element.
  const std::string mq_text =
      message(kGetMds, false, "<Content><DevID></DevID><Ingress>in</Ingress></Content>");
  expect_golden(1101, false, mq, mq_text);

  Body<NET_DEV_MSG_PF_GETMDS_RSP_T> ma;
  std::strcpy(ma->Ip.IpV4, "198.51.100.60");
  std::strcpy(ma->Ip.IpV6, "2001:db8::60");
  ma->Port = 8000;
  const std::string ma_text = message(
      kGetMds, true,
      "<Content><Ip><IpV4>198.51.100.60</IpV4><IpV6>2001:db8::60</IpV6></Ip><Port>8000</Port></Content>");
  expect_golden(1101, true, ma, ma_text);

  Body<NET_DEV_MSG_PF_KEEPALIVE_T> ka;
  *ka = {1700000000, 60};
  const std::string ka_text =
      message(kKeepalive, true, "<Content><UTCTime>1700000000</UTCTime><KeepAlive>60</KeepAlive></Content>");
  expect_golden(1102, true, ka, ka_text);
}

// The keepalive request, and both directions of the 1103 update, carry only the envelope.
TEST_F(DevPlatform, EnvelopeOnlyDirections) {
  Body<NET_DEV_MSG_PF_KEEPALIVE_T> ka;
  ka->KeepAlive = 9;
  EXPECT_EQ(pack(record(1102, false, ka)), message(kKeepalive, false, "<Content></Content>"));
  for (bool answer : {false, true}) {
    EXPECT_EQ(pack(record(1103, answer, ka)), message(kMdsUpdate, answer, "<Content></Content>"));
    // Even with a KeepAlive element present, the 1103 decode keeps the id but attaches no content.
    Record r = unpack(message(kMdsUpdate, answer, "<Content><KeepAlive>1</KeepAlive></Content>"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->id, 1103);
    EXPECT_EQ(r->content, nullptr);
    EXPECT_EQ(r->content_size, 0u);
  }
}

TEST_F(DevPlatform, DecodeEdgeCases) {
  Record r = unpack(message(kRegister, false,
                            "<Content><Passwd>01234567890123456789</Passwd><Ingress>" + std::string(200, 'i') +
                                "</Ingress></Content>"));
  const auto* reg = content<NET_DEV_MSG_PF_REGISTER_REQ_T>(r);
  ASSERT_TRUE(reg);
  // Passwd keeps 15 of 20 characters, and Ingress keeps 127 of 200.
  EXPECT_STREQ(reg->Passwd, "012345678901234");
  EXPECT_EQ(std::string(reg->Ingress), std::string(127, 'i'));

  // An IpV6 missing inside Ip leaves that string empty.
  Record m = unpack(message(kGetMds, true, "<Content><Ip><IpV4>192.0.2.7</IpV4></Ip></Content>"));
  const auto* mds = content<NET_DEV_MSG_PF_GETMDS_RSP_T>(m);
  ASSERT_TRUE(mds);
  EXPECT_STREQ(mds->Ip.IpV4, "192.0.2.7");
  EXPECT_STREQ(mds->Ip.IpV6, "");

  // IpV4 outside Ip is ignored, while Port next to it is still read.
  Record flat = unpack(message(kGetMds, true, "<Content><IpV4>192.0.2.7</IpV4><Port>1</Port></Content>"));
  const auto* f = content<NET_DEV_MSG_PF_GETMDS_RSP_T>(flat);
  ASSERT_TRUE(f);
  EXPECT_STREQ(f->Ip.IpV4, "");
  EXPECT_EQ(f->Port, 1);
}

TEST_F(DevPlatform, RandomRoundTrip) {
  Rng g(1100);
  // Only directions that carry content are round-tripped. The keepalive request and both
  // directions of 1103 are left out.
  for (int i = 0; i < 30; i++) {
    Body<NET_DEV_MSG_PF_REGISTER_REQ_T> reg;
    g.text(reg->DevID);
    g.text(reg->Passwd);
    g.text(reg->Ingress);
    reg->OEMID = g.i32();
    expect_round_trip(1100, false, reg);
    Body<NET_DEV_MSG_PF_REGISTER_RSP_T> rr;
    rr->KeepAlive = g.i32();
    expect_round_trip(1100, true, rr);
    Body<NET_DEV_MSG_PF_GETMDS_REQ_T> mq;
    g.text(mq->DevID);
    g.text(mq->Ingress);
    expect_round_trip(1101, false, mq);
    Body<NET_DEV_MSG_PF_GETMDS_RSP_T> ma;
    g.text(ma->Ip.IpV4);
    g.text(ma->Ip.IpV6);
    ma->Port = g.i32();
    expect_round_trip(1101, true, ma);
    Body<NET_DEV_MSG_PF_KEEPALIVE_T> ka;
    *ka = {g.i32(), g.i32()};
    expect_round_trip(1102, true, ka);
  }
}

}  // namespace
