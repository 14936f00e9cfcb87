// UPnP (id 44) and dynamic DNS (id 45) settings through pack and unpack.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "protocol/device/sys_upnp_ddns.h"
#include "codec_test_util.h"

namespace {

using namespace sys_codec;

class SysUpnpDdns : public SysCodec {};

TEST_F(SysUpnpDdns, RandomRoundTrip) {
  // The UPnP address and the DDNS texts are patched, because random bytes in string fields would
  // not come back unchanged.
  Rng rng(44);
  for (int i = 0; i < 40; i++) {
    auto u = rng.any<NET_DEV_PARAM_UPNP_CFG_T>();
    rng.ip(u.IpAddr);
    expect_round_trip(44, u);

    auto d = rng.any<NET_DEV_PARAM_DDNS_CFG_T>();
    rng.text(d.Account);
    rng.text(d.UserName);
    rng.text(d.PassWord);
    expect_round_trip(45, d);
  }
}

TEST_F(SysUpnpDdns, EdgeCases) {
  NET_DEV_PARAM_UPNP_CFG_T refresh{};
  // 65535 is the largest 16-bit value, and it is written as is.
  refresh.RefreshTime = 65535;
  NET_DEV_PARAM_DDNS_CFG_T ddns{};
  std::strcpy(ddns.Account, "acct");
  std::strcpy(ddns.PassWord, "pw");
  // A zeroed port mapping still writes both its Enable and ExtPort elements.
  const std::string no_port = "<Enable>0</Enable><ExtPort>0</ExtPort>";
  // The last argument, 7, is the answer's error value. With it set, Content is empty even though
  // ddns holds an account and password.
  run_encode_cases({
      {"RefreshTime 65535", content_of(pack_answer(44, refresh)),
       "<EnableUpnp>0</EnableUpnp><EnableNat>0</EnableNat><IpAddr><IpV4></IpV4><IpV6></IpV6></IpAddr>"
       "<NatMode>0</NatMode><RefreshTime>65535</RefreshTime><ExpectMsgPort>" + no_port +
           "</ExpectMsgPort><ExpectRtspPort>" + no_port + "</ExpectRtspPort><ExpectHttpPort>" + no_port +
           "</ExpectHttpPort><ExpectRtmpPort>" + no_port + "</ExpectRtmpPort>"},
      {"answer with an error carries no settings",
       content_of(pack(45, PT_GSET_GET, 1, &ddns, sizeof ddns, 7)), ""},
  });
  run_decode_cases<NET_DEV_PARAM_UPNP_CFG_T>(
      44, {
              {"only the HTTP mapping", "<ExpectHttpPort><ExtPort>8080</ExtPort></ExpectHttpPort><Enable>1</Enable>",
               [](const NET_DEV_PARAM_UPNP_CFG_T& u) {
                 EXPECT_EQ(u.ExpectHttpPort.ExtPort, 8080);
                 EXPECT_EQ(u.ExpectHttpPort.Enable, 0);
                 EXPECT_TRUE(all_zero(&u.ExpectMsgPort, sizeof u.ExpectMsgPort));
                 EXPECT_TRUE(all_zero(&u.ExpectRtspPort, sizeof u.ExpectRtspPort));
                 EXPECT_TRUE(all_zero(&u.ExpectRtmpPort, sizeof u.ExpectRtmpPort));
               }},
              {"numbers keep 16 bits",
               "<ExpectRtmpPort><ExtPort>70000</ExtPort></ExpectRtmpPort><RefreshTime>-1</RefreshTime>",
               [](const NET_DEV_PARAM_UPNP_CFG_T& u) {
                 // Both numbers keep 16 bits: 70000 - 65536 = 4464, and -1 wraps to 65535.
                 EXPECT_EQ(u.ExpectRtmpPort.ExtPort, 4464);
                 EXPECT_EQ(u.RefreshTime, 65535);
               }},
              {"IpAddr is the address pair",
               "<IpAddr><Addr>host</Addr><IpV4>" + repeat('4', 20) + "</IpV4></IpAddr>",
               [](const NET_DEV_PARAM_UPNP_CFG_T& u) { EXPECT_EQ(std::string(u.IpAddr.IpV4), repeat('4', 15)); }},
          });
  run_decode_cases<NET_DEV_PARAM_DDNS_CFG_T>(
      45, {
              {"texts cut, Enable and Type read under Content",
               "<Account>" + repeat('a', 40) + "</Account><PassWord>" + repeat('p', 20) +
                   "</PassWord><Enable>1</Enable><Type>3</Type>",
               [](const NET_DEV_PARAM_DDNS_CFG_T& d) {
                 EXPECT_EQ(std::string(d.Account), repeat('a', 31));
                 EXPECT_EQ(std::string(d.PassWord), repeat('p', 15));
                 EXPECT_EQ(d.Enable, 1);
                 EXPECT_EQ(d.Type, 3);
               }},
          });
}

TEST_F(SysUpnpDdns, GoldenUpnpAnswer) {
  NET_DEV_PARAM_UPNP_CFG_T u{};
  u.EnableUpnp = 1;
  u.EnableNat = 1;
  std::strcpy(u.IpAddr.IpV4, "192.0.2.1");
  u.NatMode = 2;
  u.RefreshTime = 30;
  // The brace lists give Enable first, then ExtPort, the same order the golden text writes them.
  u.ExpectMsgPort = {1, 6000};
  u.ExpectRtspPort = {1, 554};
  u.ExpectHttpPort = {0, 8080};
  u.ExpectRtmpPort = {1, 1935};
  const std::string golden = std::string(kHead) +
      "Name=\"GET_NET_DEV_PARAM_UPNP_CFG\" Type=\"RES\" Err=\"0\"><Content><EnableUpnp>1</EnableUpnp>"
      "<EnableNat>1</EnableNat><IpAddr><IpV4>192.0.2.1</IpV4><IpV6></IpV6></IpAddr><NatMode>2</NatMode>"
      "<RefreshTime>30</RefreshTime><ExpectMsgPort><Enable>1</Enable><ExtPort>6000</ExtPort></ExpectMsgPort>"
      "<ExpectRtspPort><Enable>1</Enable><ExtPort>554</ExtPort></ExpectRtspPort>"
      "<ExpectHttpPort><Enable>0</Enable><ExtPort>8080</ExtPort></ExpectHttpPort>"
      "<ExpectRtmpPort><Enable>1</Enable><ExtPort>1935</ExtPort></ExpectRtmpPort></Content></Message>\n";
  expect_golden_answer(44, u, golden);
}

TEST_F(SysUpnpDdns, GoldenDdnsRequest) {
  NET_DEV_PARAM_DDNS_CFG_T d{};
  std::strcpy(d.Account, "cam1.example.net");
  std::strcpy(d.UserName, "owner");
  std::strcpy(d.PassWord, "ddnspw");
  d.Enable = 1;
  d.Type = 4;
  // Port and UpdateInterval are written after Type, following the struct order shown in the golden
  // text.
  d.Port = 80;
  d.UpdateInterval = 600;
  const std::string golden = std::string(kHead) +
      "Name=\"SET_NET_DEV_PARAM_DDNS_CFG\" Type=\"REQ\"><Content><Account>cam1.example.net</Account>"
      "<UserName>owner</UserName><PassWord>ddnspw</PassWord><Enable>1</Enable><Type>4</Type><Port>80</Port>"
      "<UpdateInterval>600</UpdateInterval></Content></Message>\n";
  expect_golden_request(45, d, golden);
}

}  // namespace
