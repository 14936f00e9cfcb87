// ONVIF (id 61) and active report (id 62) settings through pack and unpack.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "protocol/device/sys_onvif_report.h"
#include "codec_test_util.h"

namespace {

using namespace sys_codec;

class SysOnvifReport : public SysCodec {};

TEST_F(SysOnvifReport, RandomRoundTrip) {
  // The seed is fixed, so each run builds the same 40 ONVIF and report records.
  Rng rng(61);
  for (int i = 0; i < 40; i++) {
    auto o = rng.any<NET_DEV_PARAM_ONVIF_CFG_T>();
    expect_round_trip(61, o);
    auto r = rng.any<NET_DEV_PARAM_ACTIVE_REPORT_CFG_T>();
    // rng.any fills every byte, DistHostIp included; rng.text puts a text there instead, because
    // the codec carries that field as a terminated string of at most 127 characters (see the
    // decode case below).
    rng.text(r.DistHostIp);
    expect_round_trip(62, r);
  }
}

TEST_F(SysOnvifReport, EdgeCases) {
  NET_DEV_PARAM_ONVIF_CFG_T onvif{};
  NET_DEV_PARAM_ACTIVE_REPORT_CFG_T report{};
  report.DistPort = 8000;
  // Zeroed Res arrays still travel as Base64. 32 'A' characters are 24 zero bytes for the ONVIF
  // Res, and 168 'A' characters are 126 zero bytes for the report Res. An empty DistHostIp is
  // still written as an empty element.
  run_encode_cases({
      {"zero ONVIF settings", content_of(pack_answer(61, onvif)),
       "<OnvifRtspPort>0</OnvifRtspPort><OnvifRtspAuth>0</OnvifRtspAuth><OnvifAuth>0</OnvifAuth>"
       "<OnvifPort>0</OnvifPort><Res>" + repeat('A', 32) + "</Res>"},
      {"zero report settings", content_of(pack_request(62, report)),
       "<DistHostIp></DistHostIp><DistPort>8000</DistPort><Res>" + repeat('A', 168) + "</Res>"},
  });
  // 32 'B' characters plus "AQ==" decode to 24 + 1 = 25 bytes. That is one more than Res holds, so
  // the whole value is skipped rather than cut.
  run_decode_cases<NET_DEV_PARAM_ONVIF_CFG_T>(
      61, {
              {"Res of 25 bytes is dropped", "<Res>" + repeat('B', 32) + "AQ==</Res>",
               [](const NET_DEV_PARAM_ONVIF_CFG_T& o) { EXPECT_TRUE(all_zero(o.Res, sizeof o.Res)); }},
              {"Res of 3 bytes fills the start", "<Res>AQID</Res><OnvifPort>65536</OnvifPort>",
               [](const NET_DEV_PARAM_ONVIF_CFG_T& o) {
                 EXPECT_EQ(o.Res[0], 1);
                 EXPECT_EQ(o.Res[2], 3);
                 // Together with the three bytes checked above, this covers all 24 bytes of Res.
                 EXPECT_TRUE(all_zero(o.Res + 3, 21));
                 // 65536 is 0x10000, and keeping only its low 16 bits leaves 0.
                 EXPECT_EQ(o.OnvifPort, 0);
               }},
          });
  run_decode_cases<NET_DEV_PARAM_ACTIVE_REPORT_CFG_T>(
      62, {{"host text cut to 127", "<DistHostIp>" + repeat('h', 200) + "</DistHostIp><DistPort>8000</DistPort>",
            [](const NET_DEV_PARAM_ACTIVE_REPORT_CFG_T& r) {
              // 200 characters are cut to the 127 that fit. The port that follows is still read.
              EXPECT_EQ(std::string(r.DistHostIp), repeat('h', 127));
              EXPECT_EQ(r.DistPort, 8000);
            }}});

  // The uncut name finds the kind registered under its cut wire name.
  EXPECT_EQ(wire_name(62, PT_GSET_GET), "GET_NET_DEV_PARAM_ACTIVE_REPORT");
  // The full name is 35 characters, over the 31 the registry keeps. Unpacking still resolves it to
  // id 62.
  const std::string uncut = std::string(kHead) +
      "Name=\"GET_NET_DEV_PARAM_ACTIVE_REPORT_CFG\" Type=\"RES\" Err=\"0\"><Content><DistPort>80</DistPort>"
      "</Content></Message>\n";
  EXPECT_EQ(unpack_text<NET_DEV_PARAM_ACTIVE_REPORT_CFG_T>(uncut, 62, PT_GSET_GET).DistPort, 80);
}

TEST_F(SysOnvifReport, GoldenOnvifAnswer) {
  NET_DEV_PARAM_ONVIF_CFG_T o{};
  o.OnvifRtspPort = 554;
  o.OnvifRtspAuth = 1;
  o.OnvifAuth = 0;
  o.OnvifPort = 8899;
  // The last of the 24 bytes is set, so the Base64 ends in "AAAB": the final 3-byte group 0, 0, 1
  // encodes as "AAAB".
  o.Res[23] = 1;
  const std::string golden = std::string(kHead) +
      "Name=\"GET_NET_DEV_PARAM_ONVIF_CFG\" Type=\"RES\" Err=\"0\"><Content><OnvifRtspPort>554</OnvifRtspPort>"
      "<OnvifRtspAuth>1</OnvifRtspAuth><OnvifAuth>0</OnvifAuth><OnvifPort>8899</OnvifPort>"
      "<Res>AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAB</Res></Content></Message>\n";
  expect_golden_answer(61, o, golden);
}

TEST_F(SysOnvifReport, GoldenReportRequest) {
  NET_DEV_PARAM_ACTIVE_REPORT_CFG_T r{};
  std::strcpy(r.DistHostIp, "report.example.org");
  r.DistPort = 7661;
  // A request carries no Err attribute. Its Res is 168 'A' characters, which are 126 zero bytes.
  const std::string golden = std::string(kHead) +
      "Name=\"SET_NET_DEV_PARAM_ACTIVE_REPORT\" Type=\"REQ\"><Content><DistHostIp>report.example.org</DistHostIp>"
      "<DistPort>7661</DistPort><Res>"
      "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
      "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
      "</Res></Content></Message>\n";
  expect_golden_request(62, r, golden);
}

}  // namespace
