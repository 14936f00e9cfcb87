// Sports camera (id 57), power (id 58) and automatic reboot (id 64) settings
// through pack and unpack.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "protocol/device/sys_power.h"
#include "codec_test_util.h"

namespace {

using namespace sys_codec;

class SysPower : public SysCodec {};

TEST_F(SysPower, RandomRoundTrip) {
  // Every field of these three structs is a number or a byte array, so the random records go
  // through without any text being patched.
  Rng rng(57);
  for (int i = 0; i < 40; i++) {
    auto s = rng.any<NET_DEV_PARAM_SPORT_CFG_T>();
    expect_round_trip(57, s);
    auto p = rng.any<NET_DEV_PARAM_POWER_CFG_T>();
    expect_round_trip(58, p);
    auto r = rng.any<NET_DEV_PARAM_AUTO_REBOOT_CFG_T>();
    expect_round_trip(64, r);
  }
}

TEST_F(SysPower, EdgeCases) {
  NET_DEV_PARAM_AUTO_REBOOT_CFG_T reboot{};
  reboot.Enable = 1;
  reboot.WeekDay = 3;
  reboot.Time = 7200;
  NET_DEV_PARAM_POWER_CFG_T power{};
  power.DelaySec = 30;
  power.Enable = 1;
  // Fields are written in struct order, so the 2-byte reserved block "AAA=" appears between Enable
  // and WeekDay.
  run_encode_cases({
      {"reserved bytes in the middle", content_of(pack_request(64, reboot)),
       "<Enable>1</Enable><Res>AAA=</Res><WeekDay>3</WeekDay><Time>7200</Time>"},
      {"27 reserved bytes", content_of(pack_answer(58, power)),
       "<DelaySec>30</DelaySec><Enable>1</Enable><Res>" + repeat('A', 36) + "</Res>"},
  });
  // Element names are matched case by case: VoMode and NightMode are ignored, while voMode is
  // read.
  run_decode_cases<NET_DEV_PARAM_SPORT_CFG_T>(
      57, {
              {"capitalised names are not read", "<VoMode>1</VoMode><NightMode>2</NightMode><voMode>3</voMode>",
               [](const NET_DEV_PARAM_SPORT_CFG_T& s) {
                 EXPECT_EQ(s.voMode, 3);
                 EXPECT_EQ(s.nightMode, 0);
               }},
              {"one byte keeps its low bits", "<recSegTime>300</recSegTime>",
               [](const NET_DEV_PARAM_SPORT_CFG_T& s) { EXPECT_EQ(s.recSegTime, 44); }},
              {"three bytes do not fit Res", "<Res>AQID</Res>",
               [](const NET_DEV_PARAM_SPORT_CFG_T& s) { EXPECT_TRUE(all_zero(s.Res, 2)); }},
              {"two bytes do", "<Res>AQI=</Res>",
               [](const NET_DEV_PARAM_SPORT_CFG_T& s) {
                 EXPECT_EQ(s.Res[0], 1);
                 EXPECT_EQ(s.Res[1], 2);
               }},
          });
  run_decode_cases<NET_DEV_PARAM_POWER_CFG_T>(
      58, {{"Res of 28 bytes is dropped", "<Res>" + repeat('B', 36) + "AA==</Res><Enable>257</Enable>",
            [](const NET_DEV_PARAM_POWER_CFG_T& p) {
              EXPECT_TRUE(all_zero(p.Res, sizeof p.Res));
              EXPECT_EQ(p.Enable, 1);
            }}});

  // The uncut name of id 64 finds the kind under its cut wire name.
  EXPECT_EQ(wire_name(64, PT_GSET_SET), "SET_NET_DEV_PARAM_AUTO_REBOOT_C");
  // The uncut name ends in "_CFG" and exceeds 31 characters. It still maps to id 64 and a SET
  // request.
  const std::string uncut = std::string(kHead) +
      "Name=\"SET_NET_DEV_PARAM_AUTO_REBOOT_CFG\" Type=\"REQ\"><Content><WeekDay>6</WeekDay></Content></Message>\n";
  EXPECT_EQ(unpack_text<NET_DEV_PARAM_AUTO_REBOOT_CFG_T>(uncut, 64, PT_GSET_SET).WeekDay, 6);
}

TEST_F(SysPower, GoldenSportAnswer) {
  NET_DEV_PARAM_SPORT_CFG_T s{};
  s.ShutDownTime = 5;
  s.KeyToneEn = 1;
  s.voMode = 2;
  s.nightMode = 1;
  s.recBootup = 1;
  s.recSegTime = 3;
  s.recReduceTime = 10;
  s.recThumbTime = 4;
  s.capWaitTime = 2;
  s.capAutoTime = 60;
  // The two-byte Res holds 0xff, 0x00, which encodes as "/wA=".
  s.Res[0] = 0xff;
  const std::string golden = std::string(kHead) +
      "Name=\"GET_NET_DEV_PARAM_SPORT_CFG\" Type=\"RES\" Err=\"0\"><Content><ShutDownTime>5</ShutDownTime>"
      "<KeyToneEn>1</KeyToneEn><voMode>2</voMode><nightMode>1</nightMode><recBootup>1</recBootup>"
      "<recSegTime>3</recSegTime><recReduceTime>10</recReduceTime><recThumbTime>4</recThumbTime>"
      "<capWaitTime>2</capWaitTime><capAutoTime>60</capAutoTime><Res>/wA=</Res></Content></Message>\n";
  expect_golden_answer(57, s, golden);
}

TEST_F(SysPower, GoldenRebootRequest) {
  NET_DEV_PARAM_AUTO_REBOOT_CFG_T r{};
  r.Enable = 1;
  // A zero WeekDay is still written as an element, not left out.
  r.WeekDay = 0;
  r.Time = 10800;
  const std::string golden = std::string(kHead) +
      "Name=\"SET_NET_DEV_PARAM_AUTO_REBOOT_C\" Type=\"REQ\"><Content><Enable>1</Enable><Res>AAA=</Res>"
      "<WeekDay>0</WeekDay><Time>10800</Time></Content></Message>\n";
  expect_golden_request(64, r, golden);
}

}  // namespace
