// Image stabilisation (id 55) and the twin-lens camera (id 60) through pack
// and unpack.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "param_test_util.h"
#include "protocol/device/vid_optics.h"

namespace {

using namespace param_test;

// Fixture with no members of its own for image stabilisation (id 55) and the twin-lens camera (id
// 60).
class VidOptics : public SysCodec {};

TEST_F(VidOptics, EdgeCases) {
  // A zero struct still packs every field, byte arrays included as base64. The zero vi_res is 176
  // 'A' characters, the length the 132-byte case below also uses.
  run_element_cases({{"all zero: every element", packed_content(55, NET_DEV_PARAM_IS_CFG_T{}),
                      "<struDis><isp_en>0</isp_en><isp_res>" + repeat('A', 16) +
                          "</isp_res><vi_en>0</vi_en><vi_moving>0</vi_moving><vi_nomovement>0</vi_nomovement><vi_res>" +
                          repeat('A', 176) + "</vi_res></struDis><struOis><en>0</en><oisbarcode>AAAAAAAAAAA=</oisbarcode>"
                          "<iirki>AAAAAAAAAAA=</iirki><oiskct>" + repeat('A', 22) +
                          "==</oiskct><tmperature>0</tmperature><correct_flag>0</correct_flag><res>" + repeat('A', 16) +
                          "</res></struOis>"}});
  // Each field is read only in its own group: isp_en under struOis, en under struDis and vi_en at
  // Content level are all skipped.
  run_decode_cases<NET_DEV_PARAM_IS_CFG_T>(
      55, {
              {"each field only in its own group",
               "<struOis><isp_en>1</isp_en></struOis><struDis><en>1</en></struDis><vi_en>1</vi_en>",
               [](const NET_DEV_PARAM_IS_CFG_T& c) { EXPECT_TRUE(all_zero(&c, sizeof c)); }},
              {"temperature and Res are other elements",
               "<struOis><temperature>40</temperature><Res>AQID</Res><tmperature>41</tmperature></struOis>",
               [](const NET_DEV_PARAM_IS_CFG_T& c) {
                 // The element is spelled tmperature, so temperature is skipped. The byte field is
                 // lowercase res, so Res is skipped and the 12 bytes stay zero.
                 EXPECT_EQ(c.struOis.tmperature, 41);
                 EXPECT_TRUE(all_zero(c.struOis.res, 12));
               }},
              {"vi_res of 132 bytes", "<struDis><vi_res>" + repeat('/', 176) + "</vi_res></struDis>",
               [](const NET_DEV_PARAM_IS_CFG_T& c) { EXPECT_EQ(c.struDis.vi_res[131], 0xff); }},
              {"vi_res of 133 bytes is dropped", "<struDis><vi_res>" + repeat('/', 176) + "/w==</vi_res></struDis>",
               [](const NET_DEV_PARAM_IS_CFG_T& c) { EXPECT_TRUE(all_zero(c.struDis.vi_res, 132)); }},
              {"vi_res of 10 bytes fills 10", "<struDis><vi_res>" + repeat('/', 12) + "/w==</vi_res></struDis>",
               [](const NET_DEV_PARAM_IS_CFG_T& c) {
                 // A shorter input fills only its own length: 10 bytes written and the other 122
                 // of the 132 left zero.
                 EXPECT_EQ(c.struDis.vi_res[9], 0xff);
                 EXPECT_TRUE(all_zero(c.struDis.vi_res + 10, 122));
               }},
          });
  run_decode_cases<NET_DEV_PARAM_TWIN_ONE_CFG_T>(
      60, {
              {"viewMode 258 is 2, res a number", "<viewMode>258</viewMode><res>7</res>",
               [](const NET_DEV_PARAM_TWIN_ONE_CFG_T& t) {
                 // viewMode is one byte, so 258 keeps 258 − 256 = 2. Here res is a number, unlike
                 // the base64 res of id 55.
                 EXPECT_EQ(t.viewMode, 2);
                 EXPECT_EQ(t.res, 7);
               }},
              {"wrapped fields are not read", "<Twin><viewMode>1</viewMode><camId>2</camId></Twin>",
               [](const NET_DEV_PARAM_TWIN_ONE_CFG_T& t) { EXPECT_TRUE(all_zero(&t, sizeof t)); }},
          });
}

TEST_F(VidOptics, GoldenStabilisation) {
  NET_DEV_PARAM_IS_CFG_T c{};
  c.struDis.isp_en = 1;
  // Only the first byte of isp_res is set, so the golden shows where byte 0 lands in the base64
  // text.
  c.struDis.isp_res[0] = 0xff;
  c.struDis.vi_en = 1;
  c.struDis.vi_moving = 3;
  c.struDis.vi_nomovement = -1;
  c.struOis.en = 1;
  const uint8_t bar[8] = {'S', 'N', '0', '1', '2', '3', '4', '5'};
  std::memcpy(c.struOis.oisbarcode, bar, 8);
  // Setting only the last byte of oiskct fixes the other end of the array in the base64 output.
  c.struOis.oiskct[15] = 1;
  // tmperature and vi_nomovement are negative to cover signed output in both groups.
  c.struOis.tmperature = -12;
  c.struOis.correct_flag = 1;
  expect_golden(55, c, kHead + R"(Name="GET_NET_DEV_PARAM_IS_CFG" Type="RES" Err="0"><Content>
    <struDis><isp_en>1</isp_en><isp_res>/wAAAAAAAAAAAAAA</isp_res><vi_en>1</vi_en><vi_moving>3</vi_moving>
      <vi_nomovement>-1</vi_nomovement><vi_res>)" + repeat('A', 176) + R"(</vi_res></struDis>
    <struOis><en>1</en><oisbarcode>U04wMTIzNDU=</oisbarcode><iirki>AAAAAAAAAAA=</iirki>
      <oiskct>AAAAAAAAAAAAAAAAAAAAAQ==</oiskct><tmperature>-12</tmperature><correct_flag>1</correct_flag>
      <res>AAAAAAAAAAAAAAAA</res></struOis>
  </Content></Message>)");
}

TEST_F(VidOptics, GoldenTwinLens) {
  // Aggregate order viewMode, scanDrive, scanSpeed, osdEnable, osdPosition, osdColor, camId, res
  // matches the golden's element order; osdColor 255 fills its byte.
  NET_DEV_PARAM_TWIN_ONE_CFG_T t{2, 1, 5, 1, 3, 255, 7, 9};
  expect_golden(60, t, kHead + R"(Name="GET_NET_DEV_PARAM_TWIN_ONE_CFG" Type="RES" Err="0"><Content>
    <viewMode>2</viewMode><scanDrive>1</scanDrive><scanSpeed>5</scanSpeed><osdEnable>1</osdEnable>
    <osdPosition>3</osdPosition><osdColor>255</osdColor><camId>7</camId><res>9</res>
  </Content></Message>)");
}

}  // namespace
