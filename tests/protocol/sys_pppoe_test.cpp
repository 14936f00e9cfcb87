// PPPoE (id 38), PPP (id 39) and dial-up (id 40) settings through pack and
// unpack.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "protocol/device/sys_pppoe.h"
#include "codec_test_util.h"

namespace {

using namespace sys_codec;

class SysPppoe : public SysCodec {};

// An address pair with both texts empty is written as two empty elements.
const std::string kZeroIp = "<IpV4></IpV4><IpV6></IpV6>";

TEST_F(SysPppoe, RandomRoundTrip) {
  Rng rng(38);
  for (int i = 0; i < 40; i++) {
    auto e = rng.any<NET_DEV_PARAM_PPPOECFG_T>();
    // The address and account texts are replaced with text the codec carries as strings. Random
    // bytes in them would not survive a round trip.
    rng.ip(e.IPAddr);
    rng.text(e.UserName);
    rng.text(e.Passwd);
    expect_round_trip(38, e);

    auto p = rng.any<NET_DEV_PARAM_PPPCFG_T>();
    rng.ip(p.RemoteIP);
    rng.ip(p.LocalIP);
    rng.ip(p.LocalNetmask);
    rng.text(p.UserName);
    rng.text(p.PassWord);
    rng.text(p.TelNumber);
    expect_round_trip(39, p);

    auto d = rng.any<NET_DEV_PARAM_DIALPARAM_T>();
    // In the dial-up record the text and address fields sit inside PppdParam, so they are patched
    // there.
    rng.text(d.PppdParam.DialNum);
    rng.text(d.PppdParam.UserName);
    rng.text(d.PppdParam.Password);
    rng.text(d.PppdParam.Apn);
    rng.ip(d.PppdParam.LocalIp);
    rng.ip(d.PppdParam.RemoteIp);
    rng.text(d.UimNumber);
    expect_round_trip(40, d);
  }
}

TEST_F(SysPppoe, EdgeCases) {
  NET_DEV_PARAM_DIALPARAM_T zero{};
  // Every reserved array is written even when zero. Res1 "AAAAAAAAAAAAAA==" is 10 bytes. The
  // PppdParam Res of 34 'A' plus "==" is 25 bytes. The QosParam Res "AAAAAAAAAA==" is 7 bytes.
  // Res2 of 32 'A' is 24 bytes.
  run_encode_cases({
      {"zero dial-up: every Base64 array written", content_of(pack_answer(40, zero)),
       "<Enable3G>0</Enable3G><DialMethod>0</DialMethod><SwitchMethod>0</SwitchMethod>"
       "<EnaAlarmInDial>0</EnaAlarmInDial><Res1>AAAAAAAAAAAAAA==</Res1><OffLineTime>0</OffLineTime>"
       "<PppdParam><DialNum></DialNum><UserName></UserName><Password></Password><Apn></Apn>"
       "<LocalIp>" + kZeroIp + "</LocalIp><RemoteIp>" + kZeroIp + "</RemoteIp><Mtu>0</Mtu>"
       "<VerifyProtocal>0</VerifyProtocal><Res>" + repeat('A', 34) + "==</Res></PppdParam>"
       "<QosParam><MaxBitUL>0</MaxBitUL><MaxBitDL>0</MaxBitDL><TrafficClass>0</TrafficClass>"
       "<Res>AAAAAAAAAA==</Res></QosParam><UimNumber></UimNumber><Res2>" + repeat('A', 32) + "</Res2>"},
  });

  NET_DEV_PARAM_PPPCFG_T mtu{};
  // 70000 needs more than 16 bits. The PPP Mtu carries it back whole, unlike the dial-up Mtu
  // below, which reads 70000 as 4464.
  mtu.Mtu = 70000;
  EXPECT_EQ(unpack_text<NET_DEV_PARAM_PPPCFG_T>(pack_request(39, mtu), 39, PT_GSET_SET).Mtu, 70000);

  run_decode_cases<NET_DEV_PARAM_PPPOECFG_T>(
      38, {
              {"account texts cut",
               "<UserName>" + repeat('u', 40) + "</UserName><Passwd>" + repeat('p', 20) + "</Passwd>"
               "<PassWord>x</PassWord>",
               [](const NET_DEV_PARAM_PPPOECFG_T& e) {
                 EXPECT_EQ(std::string(e.UserName), repeat('u', 31));
                 EXPECT_EQ(std::string(e.Passwd), repeat('p', 15));
               }},
              {"IPAddr with upper-case IP", "<IpAddr><IpV4>x</IpV4></IpAddr><IPAddr><IpV4>y</IpV4></IPAddr>",
               [](const NET_DEV_PARAM_PPPOECFG_T& e) { EXPECT_STREQ(e.IPAddr.IpV4, "y"); }},
          });
  run_decode_cases<NET_DEV_PARAM_PPPCFG_T>(
      39, {
              {"byte keeps its low bits", "<DataEncrypt>300</DataEncrypt>",
               [](const NET_DEV_PARAM_PPPCFG_T& p) { EXPECT_EQ(p.DataEncrypt, 44); }},
              {"RemoteIP and LocalIP, not RemoteIp and LocalIp",
               "<RemoteIp><IpV4>a</IpV4></RemoteIp><LocalIp><IpV4>b</IpV4></LocalIp>"
               "<RemoteIP><IpV4>c</IpV4></RemoteIP><LocalIP><IpV4>d</IpV4></LocalIP><Password>x</Password>",
               [](const NET_DEV_PARAM_PPPCFG_T& p) {
                 EXPECT_STREQ(p.RemoteIP.IpV4, "c");
                 EXPECT_STREQ(p.LocalIP.IpV4, "d");
                 // This record spells the password PassWord, so a Password element leaves it
                 // empty.
                 EXPECT_STREQ(p.PassWord, "");
               }},
          });

  // 11 bytes, 5 bytes (1, 2, 3, 1, 2).
  run_decode_cases<NET_DEV_PARAM_DIALPARAM_T>(
      40, {
              {"Mtu keeps 16 bits", "<PppdParam><Mtu>70000</Mtu></PppdParam>",
               [](const NET_DEV_PARAM_DIALPARAM_T& d) { EXPECT_EQ(d.PppdParam.Mtu, 4464); }},
              {"Res1 of 11 bytes is dropped", "<Res1>AQIDAQIDAQIDAQI=</Res1>",
               [](const NET_DEV_PARAM_DIALPARAM_T& d) { EXPECT_TRUE(all_zero(d.Res1, sizeof d.Res1)); }},
              {"Res1 of 5 bytes fills the start", "<Res1>AQIDAQI=</Res1>",
               [](const NET_DEV_PARAM_DIALPARAM_T& d) {
                 // The five decoded bytes fill the front of Res1, and the other five stay zero.
                 const unsigned char want[10] = {1, 2, 3, 1, 2};
                 EXPECT_EQ(0, std::memcmp(d.Res1, want, 10));
               }},
              {"each Res in its own group, none under Content",
               "<Res>AQID</Res><UserName>u</UserName><Mtu>9</Mtu>"
               "<PppdParam><Res>BAUG</Res></PppdParam><QosParam><Res>BwgJ</Res></QosParam>",
               [](const NET_DEV_PARAM_DIALPARAM_T& d) {
                 // A Res under Content matches no field, because the top level has only Res1 and
                 // Res2. Each group's Res is read from inside that group. UserName and Mtu
                 // likewise count only inside PppdParam.
                 const unsigned char p[3] = {4, 5, 6}, q[3] = {7, 8, 9};
                 EXPECT_EQ(0, std::memcmp(d.PppdParam.Res, p, 3));
                 // 3 + 22 covers the 25-byte PppdParam Res.
                 EXPECT_TRUE(all_zero(d.PppdParam.Res + 3, 22));
                 EXPECT_EQ(0, std::memcmp(d.QosParam.Res, q, 3));
                 EXPECT_TRUE(all_zero(d.Res1, sizeof d.Res1));
                 EXPECT_TRUE(all_zero(d.Res2, sizeof d.Res2));
                 EXPECT_STREQ(d.PppdParam.UserName, "");
                 EXPECT_EQ(d.PppdParam.Mtu, 0);
               }},
              {"RemoteIp and LocalIp, not RemoteIP and LocalIP",
               "<PppdParam><RemoteIP><IpV4>a</IpV4></RemoteIP><LocalIP><IpV4>b</IpV4></LocalIP>"
               "<RemoteIp><IpV4>c</IpV4></RemoteIp><LocalIp><IpV4>d</IpV4></LocalIp></PppdParam>",
               [](const NET_DEV_PARAM_DIALPARAM_T& d) {
                 // Inside PppdParam the names are RemoteIp and LocalIp, the reverse of the PPP
                 // record (id 39) above.
                 EXPECT_STREQ(d.PppdParam.RemoteIp.IpV4, "c");
                 EXPECT_STREQ(d.PppdParam.LocalIp.IpV4, "d");
               }},
              {"empty Content gives a zero struct", "",
               [](const NET_DEV_PARAM_DIALPARAM_T& d) { EXPECT_TRUE(all_zero(&d, sizeof d)); }},
          });
}

TEST_F(SysPppoe, GoldenPppoeAnswer) {
  NET_DEV_PARAM_PPPOECFG_T e{};
  e.EnablePPPOE = 1;
  e.NICUsed = 0;
  // The IPv6 half stays empty, and it is still written as an empty IpV6 element.
  std::strcpy(e.IPAddr.IpV4, "198.51.100.9");
  std::strcpy(e.UserName, "isp-user");
  std::strcpy(e.Passwd, "s3cret");
  e.Status = 2;
  e.OnlineTime = 3600;
  const std::string golden = std::string(kHead) +
      "Name=\"GET_NET_DEV_PARAM_PPPOECFG\" Type=\"RES\" Err=\"0\"><Content><EnablePPPOE>1</EnablePPPOE>"
      "<NICUsed>0</NICUsed><IPAddr><IpV4>198.51.100.9</IpV4><IpV6></IpV6></IPAddr><UserName>isp-user</UserName>"
      "<Passwd>s3cret</Passwd><Status>2</Status><OnlineTime>3600</OnlineTime></Content></Message>\n";
  expect_golden_answer(38, e, golden);
}

TEST_F(SysPppoe, GoldenPppRequest) {
  NET_DEV_PARAM_PPPCFG_T p{};
  std::strcpy(p.RemoteIP.IpV4, "198.51.100.1");
  std::strcpy(p.LocalIP.IpV4, "198.51.100.2");
  std::strcpy(p.LocalNetmask.IpV4, "255.255.255.255");
  std::strcpy(p.UserName, "dial");
  std::strcpy(p.PassWord, "pw");
  p.PPPMode = 1;
  p.Redial = 1;
  p.RedialMode = 0;
  p.DataEncrypt = 1;
  // Mtu 1500 and the "*99#" telephone number go out as plain element text.
  p.Mtu = 1500;
  std::strcpy(p.TelNumber, "*99#");
  const std::string golden = std::string(kHead) +
      "Name=\"SET_NET_DEV_PARAM_PPPCFG\" Type=\"REQ\"><Content>"
      "<RemoteIP><IpV4>198.51.100.1</IpV4><IpV6></IpV6></RemoteIP>"
      "<LocalIP><IpV4>198.51.100.2</IpV4><IpV6></IpV6></LocalIP>"
      "<LocalNetmask><IpV4>255.255.255.255</IpV4><IpV6></IpV6></LocalNetmask>"
      "<UserName>dial</UserName><PassWord>pw</PassWord><PPPMode>1</PPPMode><Redial>1</Redial>"
      "<RedialMode>0</RedialMode><DataEncrypt>1</DataEncrypt><Mtu>1500</Mtu><TelNumber>*99#</TelNumber>"
      "</Content></Message>\n";
  expect_golden_request(39, p, golden);
}

TEST_F(SysPppoe, GoldenDialAnswer) {
  NET_DEV_PARAM_DIALPARAM_T d{};
  d.Enable3G = 1;
  d.DialMethod = 2;
  d.SwitchMethod = 0;
  d.EnaAlarmInDial = 1;
  d.OffLineTime = 300;
  std::strcpy(d.PppdParam.DialNum, "*99#");
  std::strcpy(d.PppdParam.UserName, "card");
  std::strcpy(d.PppdParam.Password, "card");
  std::strcpy(d.PppdParam.Apn, "internet");
  // LocalIp is left zero and is written as an empty address pair. RemoteIp carries only IPv4.
  std::strcpy(d.PppdParam.RemoteIp.IpV4, "198.51.100.1");
  d.PppdParam.Mtu = 1400;
  d.PppdParam.VerifyProtocal = 2;
  d.QosParam.MaxBitUL = 512;
  d.QosParam.MaxBitDL = 2048;
  d.QosParam.TrafficClass = 3;
  // Res1, the PppdParam and QosParam Res and Res2 are all left zero, so the golden text holds
  // their all-'A' Base64 forms.
  std::strcpy(d.UimNumber, "8986");
  const std::string golden = std::string(kHead) +
      "Name=\"GET_NET_DEV_PARAM_DIALPARAM\" Type=\"RES\" Err=\"0\"><Content><Enable3G>1</Enable3G>"
      "<DialMethod>2</DialMethod><SwitchMethod>0</SwitchMethod><EnaAlarmInDial>1</EnaAlarmInDial>"
      "<Res1>AAAAAAAAAAAAAA==</Res1><OffLineTime>300</OffLineTime><PppdParam><DialNum>*99#</DialNum>"
      "<UserName>card</UserName><Password>card</Password><Apn>internet</Apn>"
      "<LocalIp><IpV4></IpV4><IpV6></IpV6></LocalIp><RemoteIp><IpV4>198.51.100.1</IpV4><IpV6></IpV6></RemoteIp>"
      "<Mtu>1400</Mtu><VerifyProtocal>2</VerifyProtocal><Res>AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA==</Res>"
      "</PppdParam><QosParam><MaxBitUL>512</MaxBitUL><MaxBitDL>2048</MaxBitDL><TrafficClass>3</TrafficClass>"
      "<Res>AAAAAAAAAA==</Res></QosParam><UimNumber>8986</UimNumber>"
      "<Res2>AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA</Res2></Content></Message>\n";
  expect_golden_answer(40, d, golden);
}

}  // namespace
