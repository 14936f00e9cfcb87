// Video-input effect (id 10), camera pipeline (id 12), camera module (id 56)
// and day and night (id 35) through pack and unpack.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "param_test_util.h"
#include "protocol/device/vid_image.h"

namespace {

using namespace param_test;

// Fixture with no members of its own for the image and camera tests.
class VidImage : public SysCodec {};

// Covers ids 10, 12 and 56: which elements are read where, how values wider than their fields
// wrap, and how byte fields of the wrong length are handled.
TEST_F(VidImage, EffectAndCameraEdgeCases) {
  EXPECT_EQ(wire_name(10, PT_GSET_GET), "GET_NET_DEV_PARAM_VIDEOIN_EFFEC");
  EXPECT_EQ(wire_name(10, PT_GSET_SET), "SET_NET_DEV_PARAM_VIDEOIN_EFFEC");
  // Effect fields are read only when nested in CustomizeMode.
  run_decode_cases<NET_DEV_PARAM_VIDEOIN_EFFECT_T>(
      10, {
              {"Contrast outside CustomizeMode is not read", "<EffectMode>2</EffectMode><Contrast>9</Contrast>",
               [](const NET_DEV_PARAM_VIDEOIN_EFFECT_T& e) {
                 EXPECT_EQ(e.EffectMode, 2);
                 EXPECT_EQ(e.CustomizeMode.Contrast, 0);
               }},
              {"inside it is", "<CustomizeMode><Contrast>9</Contrast><Brightness>4</Brightness></CustomizeMode>",
               [](const NET_DEV_PARAM_VIDEOIN_EFFECT_T& e) {
                 EXPECT_EQ(e.CustomizeMode.Contrast, 9);
                 // The element for this field is Bright, so Brightness is skipped while Contrast
                 // in the same group is read.
                 EXPECT_EQ(e.CustomizeMode.Bright, 0);
               }},
          });

  // Frezon is packed under exactly that name, the one the decoder also expects.
  NET_DEV_PARAM_CAMERA_CFG_T frezon{};
  frezon.CameraParam.Frezon = 1;
  EXPECT_NE(packed_content(12, frezon).find("<Frezon>1</Frezon>"), std::string::npos);
  run_decode_cases<NET_DEV_PARAM_CAMERA_CFG_T>(
      12, {
              {"no CameraParam", "<CameraMode>3</CameraMode><Mirror>1</Mirror>",
               [](const NET_DEV_PARAM_CAMERA_CFG_T& c) {
                 EXPECT_EQ(c.CameraMode, 3);
                 // With no CameraParam element, the whole nested group stays zero while the
                 // top-level fields are read.
                 EXPECT_TRUE(all_zero(&c.CameraParam, sizeof c.CameraParam));
               }},
              {"Frozen and Freeze are not Frezon, SceneMode not ScenceMode",
               "<CameraParam><Frozen>1</Frozen><Freeze>1</Freeze><SceneMode>2</SceneMode>"
               "<WdrStrength>3</WdrStrength><BLC>4</BLC></CameraParam>",
               [](const NET_DEV_PARAM_CAMERA_CFG_T& c) { EXPECT_TRUE(all_zero(&c, sizeof c)); }},
          });

  NET_DEV_PARAM_CAM_CFG_T gain{};
  // Gain is one unsigned byte; 255 packs unchanged.
  gain.PvCamCfg.Gain = 255;
  EXPECT_NE(packed_content(56, gain).find("<Gain>255</Gain>"), std::string::npos);
  run_decode_cases<NET_DEV_PARAM_CAM_CFG_T>(
      56, {
              {"Gain 300 is 44", "<PvCamCfg><Gain>300</Gain></PvCamCfg>",
               [](const NET_DEV_PARAM_CAM_CFG_T& c) { EXPECT_EQ(c.PvCamCfg.Gain, 44); }},
              {"Gain -1 is 255", "<PvCamCfg><Gain>-1</Gain></PvCamCfg>",
               [](const NET_DEV_PARAM_CAM_CFG_T& c) { EXPECT_EQ(c.PvCamCfg.Gain, 255); }},
              {"Res under Content is not read", "<Res>AQIDBA==</Res><PvCamCfg><Iris>3</Iris></PvCamCfg>",
               [](const NET_DEV_PARAM_CAM_CFG_T& c) {
                 // Res at Content level is skipped: it is read only inside PvCamCfg, whose Iris is
                 // still read.
                 EXPECT_TRUE(all_zero(c.PvCamCfg.Res, 5));
                 EXPECT_EQ(c.PvCamCfg.Iris, 3);
               }},
              {"Res of four bytes", "<PvCamCfg><Res>AQIDBA==</Res></PvCamCfg>",
               [](const NET_DEV_PARAM_CAM_CFG_T& c) {
                 // Per the case name, four decoded bytes fill Res[0..3] of the five-byte field,
                 // and Res[4] stays zero.
                 EXPECT_EQ(c.PvCamCfg.Res[3], 4);
                 EXPECT_EQ(c.PvCamCfg.Res[4], 0);
               }},
              {"Res of six bytes is dropped", "<PvCamCfg><Res>AQIDBAUG</Res></PvCamCfg>",
               [](const NET_DEV_PARAM_CAM_CFG_T& c) { EXPECT_TRUE(all_zero(c.PvCamCfg.Res, 5)); }},
          });
}

// Day and night (id 35): the segment list is always four long, Item children are counted by
// position, and time fields are stored as given.
TEST_F(VidImage, DayNightEdgeCases) {
  // A zero struct still packs all four segments and the Res bytes as base64, so the element count
  // never depends on the values.
  run_element_cases({{"all zero", packed_content(35, NET_DEV_PARAM_DAYNIGHT_T{}),
                      "<DayNightFilterType>0</DayNightFilterType><FilterLevel>0</FilterLevel>"
                      "<AlarmTrigState>0</AlarmTrigState><FilterSignal>0</FilterSignal><Segs>" +
                          items(zero_seg(), 4) + "</Segs><IRThreshold>0</IRThreshold><Res>AAAA</Res>"}});
  const std::string seg = "<Item><Enable>1</Enable></Item>";
  run_decode_cases<NET_DEV_PARAM_DAYNIGHT_T>(
      35, {
              {"two Items fill two segments", "<Segs>" + seg + seg + "</Segs>",
               [](const NET_DEV_PARAM_DAYNIGHT_T& d) {
                 // Two Items fill Segs[0] and Segs[1]. Segs[2] is checked as 16 raw bytes to show
                 // it stays zero.
                 EXPECT_EQ(d.Segs[1].Enable, 1);
                 EXPECT_TRUE(all_zero(&d.Segs[2], 16));
               }},
              {"Item, other, Item fills 0 and 2", "<Segs>" + seg + "<Seg><Enable>1</Enable></Seg>" + seg + "</Segs>",
               [](const NET_DEV_PARAM_DAYNIGHT_T& d) {
                 // Every child of Segs takes an index, but only Item children are read. So the Seg
                 // in the middle uses up slot 1, and the third child lands in Segs[2].
                 EXPECT_EQ(d.Segs[0].Enable, 1);
                 EXPECT_EQ(d.Segs[1].Enable, 0);
                 EXPECT_EQ(d.Segs[2].Enable, 1);
               }},
              {"six Items fill four", "<Segs>" + seg + seg + seg + seg + seg + seg + "</Segs>",
               [](const NET_DEV_PARAM_DAYNIGHT_T& d) {
                 // Four slots exist, so the fifth and sixth Items are skipped.
                 for (const auto& s : d.Segs) EXPECT_EQ(s.Enable, 1);
               }},
              {"no range check on times",
               "<Segs><Item><StartHour>25</StartHour><EndMin>300</EndMin><Enable>-1</Enable>"
               "<IRThreshold>9</IRThreshold></Item></Segs>",
               [](const NET_DEV_PARAM_DAYNIGHT_T& d) {
                 // No range check: hour 25 is kept, EndMin 300 keeps its low byte 44 (300 − 256),
                 // and Enable -1 stays signed.
                 EXPECT_EQ(d.Segs[0].StartHour, 25);
                 EXPECT_EQ(d.Segs[0].EndMin, 44);
                 EXPECT_EQ(d.Segs[0].Enable, -1);
                 EXPECT_EQ(d.IRThreshold, 0);  // not read inside an Item
               }},
              {"Res of two bytes", "<Res>AQI=</Res>",
               [](const NET_DEV_PARAM_DAYNIGHT_T& d) {
                 // Two decoded bytes fill Res[0..1], and Res[2] stays zero.
                 EXPECT_EQ(d.Res[1], 2);
                 EXPECT_EQ(d.Res[2], 0);
               }},
              {"Res of four bytes is dropped", "<Res>AQIDBA==</Res>",
               [](const NET_DEV_PARAM_DAYNIGHT_T& d) { EXPECT_TRUE(all_zero(d.Res, 3)); }},
          });
}

TEST_F(VidImage, GoldenEffect) {
  // Aggregate order is EffectMode, then CustomizeMode's Contrast, Bright, Hue, Saturation,
  // Sharpness, matching the golden's element order.
  NET_DEV_PARAM_VIDEOIN_EFFECT_T e{0, {128, 130, 120, 140, 100}};
  expect_golden(10, e, kHead + R"(Name="GET_NET_DEV_PARAM_VIDEOIN_EFFEC" Type="RES" Err="0"><Content>
    <EffectMode>0</EffectMode>
    <CustomizeMode><Contrast>128</Contrast><Bright>130</Bright><Hue>120</Hue><Saturation>140</Saturation>
      <Sharpness>100</Sharpness></CustomizeMode>
  </Content></Message>)");
}

TEST_F(VidImage, GoldenCamera) {
  NET_DEV_PARAM_CAMERA_CFG_T c{};
  c.CameraMode = 1;
  // Treats the 24 int32 fields of CameraParam, from Mirror onward, as one array and numbers them 1
  // to 24. The golden then fixes each name to its position.
  int32_t* v = &c.CameraParam.Mirror;
  for (int i = 0; i < 24; i++) v[i] = i + 1;
  // The 21st field is overwritten with -2, the only signed value in the golden.
  c.CameraParam.AECompLevel = -2;
  expect_golden(12, c, kHead + R"(Name="GET_NET_DEV_PARAM_CAMERA_CFG" Type="RES" Err="0"><Content>
    <CameraMode>1</CameraMode>
    <CameraParam>
      <Mirror>1</Mirror><Flip>2</Flip><ScenceMode>3</ScenceMode><AntiFlicker>4</AntiFlicker>
      <WdrMode>5</WdrMode><WdrStreng>6</WdrStreng><DeNoiseLevel>7</DeNoiseLevel><LdcStreng>8</LdcStreng>
      <AntiFog>9</AntiFog><Rotate>10</Rotate><Shutter>11</Shutter><AwbMode>12</AwbMode><AwbRed>13</AwbRed>
      <AwbBlue>14</AwbBlue><Blc>15</Blc><Frezon>16</Frezon><Hlc>17</Hlc><Dis>18</Dis><DisVi>19</DisVi>
      <Ois>20</Ois><AECompLevel>-2</AECompLevel><ISO>22</ISO><Gamma>23</Gamma><AfMode>24</AfMode>
    </CameraParam>
  </Content></Message>)");
}

TEST_F(VidImage, GoldenCameraModule) {
  NET_DEV_PARAM_CAM_CFG_T c{};
  c.CamType = 2;
  c.CameraId = -1;
  // Treats the 27 byte fields from FocusMode to CameraAddr as one array holding i × 9. The largest
  // value, 26 × 9 = 234, still fits a byte.
  uint8_t* b = &c.PvCamCfg.FocusMode;
  for (int i = 0; i < 27; i++) b[i] = static_cast<uint8_t>(i * 9);
  const uint8_t res[5] = {1, 2, 3, 4, 5};
  // The five Res bytes pack as base64 after CameraAddr.
  std::memcpy(c.PvCamCfg.Res, res, 5);
  expect_golden(56, c, kHead + R"(Name="GET_NET_DEV_PARAM_CAM_CFG" Type="RES" Err="0"><Content>
    <CamType>2</CamType><CameraId>-1</CameraId>
    <PvCamCfg>
      <FocusMode>0</FocusMode><FocusNLimit>9</FocusNLimit><AwbMode>18</AwbMode><AwbRGain>27</AwbRGain>
      <AwbBGain>36</AwbBGain><PicEffect>45</PicEffect><AeMode>54</AeMode><Gain>63</Gain><Shutter>72</Shutter>
      <Iris>81</Iris><AeComp>90</AeComp><AeCompPos>99</AeCompPos><AeSpot>108</AeSpot><AeSpotPosX>117</AeSpotPosX>
      <AeSpotPosY>126</AeSpotPosY><AeSlowShutter>135</AeSlowShutter><BLC>144</BLC><WDR>153</WDR>
      <Denoise>162</Denoise><Freeze>171</Freeze><Gamma>180</Gamma><Defog>189</Defog><Brightness>198</Brightness>
      <Contrast>207</Contrast><Aperture>216</Aperture><ByPassZoomRatio>225</ByPassZoomRatio>
      <CameraAddr>234</CameraAddr><Res>AQIDBAU=</Res>
    </PvCamCfg>
  </Content></Message>)");
}

TEST_F(VidImage, GoldenDayNight) {
  NET_DEV_PARAM_DAYNIGHT_T d{};
  d.DayNightFilterType = 2;
  d.FilterLevel = 1;
  // Segment aggregates run Enable, StartHour, StartMin, EndHour, EndMin. Segs[3] holds values
  // (Enable -1, hour 25) that pack unchanged.
  d.Segs[0] = {1, 6, 30, 18, 45};
  d.Segs[3] = {-1, 25, 0, 0, 59};
  d.IRThreshold = 50;
  // Only the last of the three Res bytes is set, so the golden's base64 Res shows the byte order.
  d.Res[2] = 0xfe;
  const std::string seg0 = "<Item><Enable>1</Enable><StartHour>6</StartHour><StartMin>30</StartMin>"
                           "<EndHour>18</EndHour><EndMin>45</EndMin></Item>";
  expect_golden(35, d, kHead + R"(Name="GET_NET_DEV_PARAM_DAYNIGHT" Type="RES" Err="0"><Content>
    <DayNightFilterType>2</DayNightFilterType><FilterLevel>1</FilterLevel>
    <AlarmTrigState>0</AlarmTrigState><FilterSignal>0</FilterSignal>
    <Segs>)" + seg0 + items(zero_seg(), 2) +
                           R"(<Item><Enable>-1</Enable><StartHour>25</StartHour><StartMin>0</StartMin>
        <EndHour>0</EndHour><EndMin>59</EndMin></Item>
    </Segs>
    <IRThreshold>50</IRThreshold><Res>AAD+</Res>
  </Content></Message>)");
}

}  // namespace
