// Network time settings (id 41) through pack and unpack.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "protocol/device/sys_ntp.h"
#include "codec_test_util.h"

namespace {

using namespace sys_codec;

// Fixture for id 41.
class SysNtp : public SysCodec {};

// Seed 41 keeps the passes repeatable. NTPServer.Addr is reset to printable text so the
// whole-struct compare holds.
TEST_F(SysNtp, RandomRoundTrip) {
  Rng rng(41);
  for (int i = 0; i < 40; i++) {
    auto n = rng.any<NET_DEV_PARAM_NTPCFG_T>();
    rng.text(n.NTPServer.Addr);
    expect_round_trip(41, n);
  }
}

TEST_F(SysNtp, EdgeCases) {
  NET_DEV_PARAM_NTPCFG_T empty{};
  empty.EnableNTP = 1;
  // An empty server still writes NTPServer with an empty Addr inside it.
  run_encode_cases({
      {"empty server text keeps its Addr", content_of(pack_request(41, empty)),
       "<EnableNTP>1</EnableNTP><EnableDST>0</EnableDST><NTPServer><Addr></Addr></NTPServer>"
       "<TimeZone>0</TimeZone><UpdateInterval>0</UpdateInterval><WebTimeSync>0</WebTimeSync>"},
  });
  // 300 characters are cut to 255. Only an Addr nested in NTPServer is read; a bare Addr, or text
  // placed straight inside NTPServer, leaves it empty, while TimeZone still takes a negative
  // value.
  run_decode_cases<NET_DEV_PARAM_NTPCFG_T>(
      41, {
              {"server text cut to 255", "<NTPServer><Addr>" + repeat('n', 300) + "</Addr></NTPServer>",
               [](const NET_DEV_PARAM_NTPCFG_T& n) { EXPECT_EQ(std::string(n.NTPServer.Addr), repeat('n', 255)); }},
              {"Addr outside NTPServer is not read", "<Addr>10.0.0.1</Addr><NTPServer></NTPServer>",
               [](const NET_DEV_PARAM_NTPCFG_T& n) { EXPECT_STREQ(n.NTPServer.Addr, ""); }},
              {"text straight in NTPServer is not read", "<NTPServer>10.0.0.1</NTPServer><TimeZone>-3</TimeZone>",
               [](const NET_DEV_PARAM_NTPCFG_T& n) {
                 EXPECT_STREQ(n.NTPServer.Addr, "");
                 EXPECT_EQ(n.TimeZone, -3);
               }},
          });

  // An answer with an error: empty Content, and a zero struct on decoding.
  NET_DEV_PARAM_NTPCFG_T full{};
  full.EnableNTP = 1;
  std::strcpy(full.NTPServer.Addr, "10.0.0.1");
  // With err 1, Content is written empty, even though the struct holds a server and EnableNTP.
  const std::string text = pack(41, PT_GSET_GET, 1, &full, sizeof full, 1);
  EXPECT_EQ(text, std::string(kHead) +
                      "Name=\"GET_NET_DEV_PARAM_NTPCFG\" Type=\"RES\" Err=\"1\"><Content></Content></Message>\n");
  int err = 0;
  // Decoding returns the error and still attaches a content struct, all zero; unpack_text records
  // a failure when none is attached.
  NET_DEV_PARAM_NTPCFG_T back = unpack_text<NET_DEV_PARAM_NTPCFG_T>(text, 41, PT_GSET_GET, &err);
  EXPECT_EQ(err, 1);
  EXPECT_TRUE(all_zero(&back, sizeof back));
}

TEST_F(SysNtp, GoldenSetRequest) {
  NET_DEV_PARAM_NTPCFG_T n{};
  n.EnableNTP = 1;
  n.EnableDST = 0;
  std::strcpy(n.NTPServer.Addr, "10.0.0.1");
  n.TimeZone = 12;
  n.UpdateInterval = 60;
  n.WebTimeSync = 0;
  const std::string golden = std::string(kHead) +
      "Name=\"SET_NET_DEV_PARAM_NTPCFG\" Type=\"REQ\"><Content><EnableNTP>1</EnableNTP><EnableDST>0</EnableDST>"
      "<NTPServer><Addr>10.0.0.1</Addr></NTPServer><TimeZone>12</TimeZone><UpdateInterval>60</UpdateInterval>"
      "<WebTimeSync>0</WebTimeSync></Content></Message>\n";
  expect_golden_request(41, n, golden);
}

}  // namespace
