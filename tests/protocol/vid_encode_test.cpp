// Encoding parameters (id 13) and rate control (id 63) through pack and
// unpack.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "param_test_util.h"
#include "protocol/device/vid_encode.h"

namespace {

using namespace param_test;

// Fixture with no members of its own: the encode tests run on SysCodec's setup under their own
// suite name.
class VidEncode : public SysCodec {};

// Builds the expected text of one stream group whose twenty fields are all zero, as
// `<name><EncodeLevel>0</EncodeLevel>...</name>`. The key order here is the element order the
// packed text must have, so a reorder on either side breaks the all-zero case and both golden
// tests that reuse it.
std::string stream_zeros(const char* name) {
  const char* keys[] = {"EncodeLevel",    "StreamMixType",   "FrameRate",      "IsFrameRatePreferred",
                        "IframeInterval", "VideoEncodeType", "VideoFormat",    "ImageResolution",
                        "QPValue",        "BitRateType",     "BitRate",        "AudioInputMode",
                        "AudioEncodeType", "HdmiEncAutoAdp", "AudioInputGain", "AudioOutputGain",
                        "IQpValue",       "PQpValue",        "GOPMode",        "AudioDenoise"};
  std::string s;
  // Each key becomes a zero element such as `<FrameRate>0</FrameRate>`, and they are joined with
  // no whitespace between them.
  for (const char* k : keys) s += el(k, 0);
  return el(name, s);
}

// Checks how id 13 packs and unpacks at its edges: empty structs, negative values, misspelled or
// misplaced elements, and a reply that carries an error.
TEST_F(VidEncode, EncodeCfgEdgeCases) {
  NET_DEV_PARAM_ENCODECFG_T neg{};
  // BitRate is signed, so -4096 must come out as a signed decimal and not as a wrapped unsigned
  // value.
  neg.Second.BitRate = -4096;
  // Even an all-zero struct packs every field of Main, Second and Third in that order: 3 groups ×
  // 20 = 60 elements, none left out for being zero.
  run_element_cases({
      {"all zero: three groups of twenty", packed_content(13, NET_DEV_PARAM_ENCODECFG_T{}),
       stream_zeros("Main") + stream_zeros("Second") + stream_zeros("Third")},
  });
  EXPECT_NE(packed_content(13, neg).find("<BitRate>-4096</BitRate>"), std::string::npos);

  // Each decode case starts from a zeroed struct and checks that only the named element lands,
  // everything else staying zero.
  run_decode_cases<NET_DEV_PARAM_ENCODECFG_T>(
      13, {
              {"only Second", "<Second><FrameRate>25</FrameRate></Second>",
               [](const NET_DEV_PARAM_ENCODECFG_T& c) {
                 EXPECT_EQ(c.Second.FrameRate, 25);
                 // Groups missing from the text keep their zero bytes, so Main and Third are
                 // untouched when only Second is sent.
                 EXPECT_TRUE(all_zero(&c.Main, sizeof c.Main));
                 EXPECT_TRUE(all_zero(&c.Third, sizeof c.Third));
               }},
              {"other capitalisations are not read",
               "<Main><IFrameInterval>50</IFrameInterval><QpValue>30</QpValue>"
               "<IframeInterval>25</IframeInterval><QPValue>28</QPValue></Main>",
               [](const NET_DEV_PARAM_ENCODECFG_T& c) {
                 // Names match case-sensitively: IFrameInterval and QpValue are skipped, while
                 // IframeInterval (25) and QPValue (28) are read. IQpValue stays 0 although
                 // QpValue differs from it only by case.
                 EXPECT_EQ(c.Main.IframeInterval, 25);
                 EXPECT_EQ(c.Main.QPValue, 28);
                 EXPECT_EQ(c.Main.IQpValue, 0);
               }},
              {"negative bit rate", "<Third><BitRate>-4096</BitRate></Third>",
               [](const NET_DEV_PARAM_ENCODECFG_T& c) { EXPECT_EQ(c.Third.BitRate, -4096); }},
              {"a stream field directly under Content is not read", "<FrameRate>25</FrameRate>",
               [](const NET_DEV_PARAM_ENCODECFG_T& c) { EXPECT_TRUE(all_zero(&c, sizeof c)); }},
          });

  // Decodes a reply whose Err attribute is 3 and whose Content is empty, through the unpack_text
  // overload that also hands back the error.
  int err = 0;
  NET_DEV_PARAM_ENCODECFG_T with_err = unpack_text<NET_DEV_PARAM_ENCODECFG_T>(
      kHead + "Name=\"GET_NET_DEV_PARAM_ENCODECFG\" Type=\"RES\" Err=\"3\"><Content></Content></Message>", 13,
      PT_GSET_GET, &err);
  // The Err attribute is passed out as 3, and the struct is left all zero.
  EXPECT_EQ(err, 3);
  EXPECT_TRUE(all_zero(&with_err, sizeof with_err));
  // With 3 as the last argument, the packed Content is empty although neg still holds BitRate
  // -4096.
  EXPECT_EQ(content_of(pack(13, PT_GSET_GET, 1, &neg, sizeof neg, 3)), "");
}

TEST_F(VidEncode, RateControlEdgeCases) {
  // Id 63 maps to a GET and a SET wire name that differ only in their prefix.
  EXPECT_EQ(wire_name(63, PT_GSET_GET), "GET_NET_DEV_PARAM_VENC_RC_PARAM");
  EXPECT_EQ(wire_name(63, PT_GSET_SET), "SET_NET_DEV_PARAM_VENC_RC_PARAM");
  // The full name, as a device may send it, is taken as the same kind.
  NET_DEV_PARAM_VENC_RC_PARAM_CFG_T full = unpack_text<NET_DEV_PARAM_VENC_RC_PARAM_CFG_T>(
      kHead + "Name=\"GET_NET_DEV_PARAM_VENC_RC_PARAM_CFG\" Type=\"RES\" Err=\"0\"><Content><Main>"
              "<EncType>1</EncType></Main></Content></Message>",
      63, PT_GSET_GET);
  // So decoding accepts the longer _CFG name, although packing writes the shorter one checked
  // above.
  EXPECT_EQ(full.Main.EncType, 1);

  NET_DEV_PARAM_VENC_RC_PARAM_CFG_T ip{};
  // IPQPDelta is one unsigned byte, so 255 must pack as 255 and not as -1.
  ip.Main.CbrH264Param.IPQPDelta = 255;
  EXPECT_NE(packed_content(63, ip).find("<IPQPDelta>255</IPQPDelta>"), std::string::npos);
  // The 6 comes from two variable groups (VbrH264Param, VbrH265Param) × three streams (Main,
  // Second, Third).
  EXPECT_EQ(occurrences(packed_content(63, ip), "<Res>AAA=</Res>"), 6u);  // the variable groups' two bytes

  // The rate-control groups use different element sets and spellings; these cases pin which names
  // each group accepts.
  run_decode_cases<NET_DEV_PARAM_VENC_RC_PARAM_CFG_T>(
      63, {
              {"MinIQp and MinIQP belong to their own groups",
               "<Main><CbrH264Param><MinIQP>5</MinIQP><MinIQp>6</MinIQp></CbrH264Param>"
               "<VbrH264Param><MinIQp>7</MinIQp><MinIQP>8</MinIQP></VbrH264Param></Main>",
               [](const NET_DEV_PARAM_VENC_RC_PARAM_CFG_T& c) {
                 // The Cbr groups read MinIQp and skip MinIQP, so 6 wins over 5; the Vbr groups do
                 // the opposite, so 8 wins over 7.
                 EXPECT_EQ(c.Main.CbrH264Param.MinIQp, 6);
                 EXPECT_EQ(c.Main.VbrH264Param.MinIQP, 8);
               }},
              {"the other group's names are ignored",
               "<Main><VbrH264Param><MinIQp>7</MinIQp><BitRate>9</BitRate></VbrH264Param>"
               "<CbrH264Param><MaxBitRate>9</MaxBitRate><ChangePos>1</ChangePos></CbrH264Param></Main>",
               [](const NET_DEV_PARAM_VENC_RC_PARAM_CFG_T& c) { EXPECT_TRUE(all_zero(&c, sizeof c)); }},
              {"constant Res is a number, 300 keeps 44",
               "<Second><CbrH265Param><Res>300</Res></CbrH265Param></Second>",
               [](const NET_DEV_PARAM_VENC_RC_PARAM_CFG_T& c) { EXPECT_EQ(c.Second.CbrH265Param.Res, 44); }},
              {"variable Res of three bytes is dropped, of one byte fills the first",
               "<Second><VbrH265Param><Res>AQID</Res></VbrH265Param><VbrH264Param><Res>Bw==</Res>"
               "</VbrH264Param></Second>",
               [](const NET_DEV_PARAM_VENC_RC_PARAM_CFG_T& c) {
                 // In the Vbr groups Res is base64 bytes for a two-byte field. Three decoded bytes
                 // are too many, so the field stays zero. One byte fills Res[0] and leaves Res[1]
                 // at zero.
                 EXPECT_TRUE(all_zero(c.Second.VbrH265Param.Res, 2));
                 EXPECT_EQ(c.Second.VbrH264Param.Res[0], 7);
                 EXPECT_EQ(c.Second.VbrH264Param.Res[1], 0);
               }},
              {"only Third with only VbrH265Param",
               "<Third><VbrH265Param><Gop>50</Gop><MinIQP>-2</MinIQP></VbrH265Param></Third>",
               [](const NET_DEV_PARAM_VENC_RC_PARAM_CFG_T& c) {
                 // Comparing the whole struct against a zeroed one with just two fields set proves
                 // nothing else, not even in other groups, was written.
                 NET_DEV_PARAM_VENC_RC_PARAM_CFG_T want{};
                 want.Third.VbrH265Param.Gop = 50;
                 want.Third.VbrH265Param.MinIQP = -2;
                 expect_same_bytes(&c, &want, sizeof c, "only one group");
               }},
              {"IPQPDelta -1 is 255", "<Main><CbrH264Param><IPQPDelta>-1</IPQPDelta></CbrH264Param></Main>",
               [](const NET_DEV_PARAM_VENC_RC_PARAM_CFG_T& c) { EXPECT_EQ(c.Main.CbrH264Param.IPQPDelta, 255); }},
          });
}

// Fills Main with distinct values and sets one field in Third, then checks the packed text against
// the hand-written golden and decodes it back.
TEST_F(VidEncode, GoldenEncodeCfg) {
  NET_DEV_PARAM_ENCODECFG_T c{};
  NET_DEV_ENCODE_STREAM_T& m = c.Main;
  m.EncodeLevel = 2;
  m.FrameRate = 25;
  m.IsFrameRatePreferred = 1;
  m.IframeInterval = 50;
  m.ImageResolution = 14;
  m.QPValue = 28;
  m.BitRate = 4096;
  m.IQpValue = 26;
  m.PQpValue = 30;
  m.GOPMode = 1;
  // Puts a negative value in a group other than Main, so the golden also covers signed output
  // outside the first group.
  c.Third.BitRate = -1;
  // The Main part is indented while the stream_zeros parts are not, so the comparison does not
  // rest on whitespace between elements. Third's zero text has its first "<BitRate>0" (10
  // characters; `<BitRateType>` does not match) replaced by "<BitRate>-1". Both calls build the
  // same string, so the offset found in one is valid in the other.
  const std::string golden = R"(<?xml version="1.0" encoding="UTF-8"?>
<Message Name="GET_NET_DEV_PARAM_ENCODECFG" Type="RES" Err="0">
  <Content>
    <Main>
      <EncodeLevel>2</EncodeLevel><StreamMixType>0</StreamMixType><FrameRate>25</FrameRate>
      <IsFrameRatePreferred>1</IsFrameRatePreferred><IframeInterval>50</IframeInterval>
      <VideoEncodeType>0</VideoEncodeType><VideoFormat>0</VideoFormat><ImageResolution>14</ImageResolution>
      <QPValue>28</QPValue><BitRateType>0</BitRateType><BitRate>4096</BitRate>
      <AudioInputMode>0</AudioInputMode><AudioEncodeType>0</AudioEncodeType><HdmiEncAutoAdp>0</HdmiEncAutoAdp>
      <AudioInputGain>0</AudioInputGain><AudioOutputGain>0</AudioOutputGain>
      <IQpValue>26</IQpValue><PQpValue>30</PQpValue><GOPMode>1</GOPMode><AudioDenoise>0</AudioDenoise>
    </Main>)" + stream_zeros("Second") +
                             stream_zeros("Third").replace(stream_zeros("Third").find("<BitRate>0"), 10,
                                                           "<BitRate>-1") +
                             "</Content></Message>";
  expect_golden(13, c, golden);
}

// Sets Main's Cbr H.264 group fully and part of its Vbr H.265 group. Every other group and stream
// must pack as zeros in the element order the lambdas below spell out.
TEST_F(VidEncode, GoldenRateControl) {
  NET_DEV_PARAM_VENC_RC_PARAM_CFG_T c{};
  NET_DEV_VENC_RC_STREAM_T& m = c.Main;
  m.EncType = 1;
  m.FlowType = 2;
  // Aggregate order follows the struct: Gop, StatTime, SrcFrmRate, DstFrmRate, BitRate,
  // FluctuateLevel, MinIprop, MaxIprop, MaxQp, MinQp, IPQPDelta, QualityLevel, MaxReEncodeTimes,
  // Res (9), MinIQp (20). The golden below lists the same 15 values.
  m.CbrH264Param = {50, 1, 25, 25, 4096, 3, 10, 60, 51, 10, 2, 7, 3, 9, 20};
  m.VbrH265Param.Gop = 100;
  m.VbrH265Param.MaxBitRate = 8192;
  m.VbrH265Param.ChangePos = 80;
  // Two Res bytes in a Vbr group pack as base64 text ("AQI=" in the golden), unlike the numeric
  // Res of the Cbr groups.
  m.VbrH265Param.Res[0] = 1;
  m.VbrH265Param.Res[1] = 2;
  m.VbrH265Param.MinIQP = 22;
  auto cbr = [](const std::string& name, const std::string& v) { return el(name, v); };
  // A zero Cbr group, with its Res written as the number 0 and MinIQp in that casing.
  auto zero_cbr = [&](const char* name) {
    return cbr(name, "<Gop>0</Gop><StatTime>0</StatTime><SrcFrmRate>0</SrcFrmRate><DstFrmRate>0</DstFrmRate>"
                     "<BitRate>0</BitRate><FluctuateLevel>0</FluctuateLevel><MinIprop>0</MinIprop>"
                     "<MaxIprop>0</MaxIprop><MaxQp>0</MaxQp><MinQp>0</MinQp><IPQPDelta>0</IPQPDelta>"
                     "<QualityLevel>0</QualityLevel><MaxReEncodeTimes>0</MaxReEncodeTimes><Res>0</Res>"
                     "<MinIQp>0</MinIQp>");
  };
  // Vbr groups use a different order from Cbr: MaxBitRate instead of BitRate, then ChangePos and
  // base64 Res before MinIprop and MaxIprop, and MinIQP last.
  auto vbr = [](const char* name, int gop, int max, int pos, const char* res, int miniqp) {
    return el(name, el("Gop", gop) + "<StatTime>0</StatTime><SrcFrmRate>0</SrcFrmRate><DstFrmRate>0</DstFrmRate>" +
                        el("MaxBitRate", max) + "<MaxQp>0</MaxQp><MinQp>0</MinQp><IPQPDelta>0</IPQPDelta>" +
                        el("ChangePos", pos) + el("Res", res) + "<MinIprop>0</MinIprop><MaxIprop>0</MaxIprop>" +
                        el("MinIQP", miniqp));
  };
  // A whole zero stream is EncType, FlowType and then the four groups in order Cbr264, Cbr265,
  // Vbr264, Vbr265. Second and Third are both built this way.
  auto zero_stream = [&](const char* name) {
    return el(name, "<EncType>0</EncType><FlowType>0</FlowType>" + zero_cbr("CbrH264Param") +
                        zero_cbr("CbrH265Param") + vbr("VbrH264Param", 0, 0, 0, "AAA=", 0) +
                        vbr("VbrH265Param", 0, 0, 0, "AAA=", 0));
  };
  const std::string golden =
      kHead + "Name=\"GET_NET_DEV_PARAM_VENC_RC_PARAM\" Type=\"RES\" Err=\"0\"><Content><Main>"
              "<EncType>1</EncType><FlowType>2</FlowType>"
              "<CbrH264Param><Gop>50</Gop><StatTime>1</StatTime><SrcFrmRate>25</SrcFrmRate>"
              "<DstFrmRate>25</DstFrmRate><BitRate>4096</BitRate><FluctuateLevel>3</FluctuateLevel>"
              "<MinIprop>10</MinIprop><MaxIprop>60</MaxIprop><MaxQp>51</MaxQp><MinQp>10</MinQp>"
              "<IPQPDelta>2</IPQPDelta><QualityLevel>7</QualityLevel><MaxReEncodeTimes>3</MaxReEncodeTimes>"
              "<Res>9</Res><MinIQp>20</MinIQp></CbrH264Param>" +
      zero_cbr("CbrH265Param") + vbr("VbrH264Param", 0, 0, 0, "AAA=", 0) +
      vbr("VbrH265Param", 100, 8192, 80, "AQI=", 22) + "</Main>" + zero_stream("Second") + zero_stream("Third") +
      "</Content></Message>";
  expect_golden(63, c, golden);
}

}  // namespace
