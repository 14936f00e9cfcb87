// Overlay (id 14), OSD (id 15) and regions of interest (id 16) through pack
// and unpack, with the shared area element.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "param_test_util.h"
#include "protocol/device/vid_overlay.h"

namespace {

using namespace param_test;

// Adds nothing to SysCodec, so every test here runs with that fixture's setup unchanged.
class VidOverlay : public SysCodec {};

// The expected packed strings are compared whole, so the element order here must match the order
// the packer writes for one rectangle. For example, rect(0, 1, 2, 3) yields an Item holding Left
// 0, Top 1, Right 2 and Bottom 3.
std::string rect(int l, int t, int r, int b) {
  return el("Item", el("Left", l) + el("Top", t) + el("Right", r) + el("Bottom", b));
}

// Only TextEnable and TextData vary; position and size are always 0, matching the golden OSD
// struct, which sets no text coordinates.
std::string text_line(int i, const std::string& data) {
  return el("Item", el("TextEnable", i) + el("TextX", 0) + el("TextY", 0) + el("TextW", 0) + el("TextH", 0) +
                        el("TextData", data));
}

// Count is written as stored, but at most four rectangles follow it. Decoding keeps Count, yet
// fills only the slots it reads.
TEST_F(VidOverlay, AreaEdgeCases) {
  NET_DEV_PARAM_VENC_OVERLAY_T two{};
  two.Area.Count = 2;
  // All four slots are filled, so seeing just two in the output shows that Count, not zero
  // contents, limits what is written.
  for (int i = 0; i < 4; i++) two.Area.Rects[i] = {uint16_t(i), 1, 2, 3};
  NET_DEV_PARAM_VENC_ROI_T six{};
  // Six is more than the four slots, so the packed Count stays 6 while the list is capped at four
  // zero rectangles.
  six.Area.Count = 6;
  run_element_cases({
      {"Count 0: empty Rects", packed_content(14, NET_DEV_PARAM_VENC_OVERLAY_T{}),
       "<Enable>0</Enable><Color>0</Color><Area><MaxWidth>0</MaxWidth><MaxHeight>0</MaxHeight>"
       "<Count>0</Count><RectMask>0</RectMask><Rects></Rects></Area>"},
      {"Count 2 writes two rectangles of four", packed_content(14, two),
       "<Enable>0</Enable><Color>0</Color><Area><MaxWidth>0</MaxWidth><MaxHeight>0</MaxHeight>"
       "<Count>2</Count><RectMask>0</RectMask><Rects>" +
           rect(0, 1, 2, 3) + rect(1, 1, 2, 3) + "</Rects></Area>"},
      {"Count 6 writes 6 and four rectangles", packed_content(16, six),
       "<Enable>0</Enable><AbsQp>0</AbsQp><QpVal>0</QpVal><Area><MaxWidth>0</MaxWidth><MaxHeight>0</MaxHeight>"
       "<Count>6</Count><RectMask>0</RectMask><Rects>" +
           items("<Left>0</Left><Top>0</Top><Right>0</Right><Bottom>0</Bottom>", 4) + "</Rects></Area>"},
  });

  // Six distinct rectangles let the decode cases tell which items were stored. The fourth one ends
  // with Bottom 16.
  const std::string six_items = rect(1, 2, 3, 4) + rect(5, 6, 7, 8) + rect(9, 10, 11, 12) + rect(13, 14, 15, 16) +
                                rect(17, 18, 19, 20) + rect(21, 22, 23, 24);
  run_decode_cases<NET_DEV_PARAM_VENC_ROI_T>(
      16, {
              {"Count 6: four rectangles, Count kept", "<Area><Count>6</Count><Rects>" + six_items + "</Rects></Area>",
               [](const NET_DEV_PARAM_VENC_ROI_T& r) {
                 EXPECT_EQ(r.Area.Count, 6);
                 // Bottom 16 belongs to the fourth item, so items one to four were stored and the
                 // fifth and sixth were skipped.
                 EXPECT_EQ(r.Area.Rects[3].Bottom, 16);
               }},
              {"Rects before Count reads none", "<Area><Rects>" + six_items + "</Rects><Count>2</Count></Area>",
               [](const NET_DEV_PARAM_VENC_ROI_T& r) {
                 EXPECT_EQ(r.Area.Count, 2);
                 // Rects are read only against a Count already seen; with Count after them, no
                 // rectangle is stored.
                 EXPECT_TRUE(all_zero(r.Area.Rects, sizeof r.Area.Rects));
               }},
              {"a first child of another name takes slot 0",
               "<Area><Count>2</Count><Rects><Rect><Left>9</Left></Rect>" + rect(1, 2, 3, 4) + rect(5, 6, 7, 8) +
                   "</Rects></Area>",
               [](const NET_DEV_PARAM_VENC_ROI_T& r) {
                 // The Rect child is not read but still uses slot 0. Slot 1 gets rect(1, 2, 3, 4).
                 // With Count 2, the third child is never read, so slot 2 stays zero. Here 8 bytes
                 // is one rectangle of four 16-bit edges.
                 EXPECT_TRUE(all_zero(&r.Area.Rects[0], 8));
                 EXPECT_EQ(r.Area.Rects[1].Left, 1);
                 EXPECT_TRUE(all_zero(&r.Area.Rects[2], 8));
               }},
              {"edges and Count keep 16 bits",
               "<Area><Count>65538</Count><RectMask>-1</RectMask><Rects>" + rect(70000, 0, 0, 0) +
                   "</Rects></Area><QpVal>-3</QpVal>",
               [](const NET_DEV_PARAM_VENC_ROI_T& r) {
                 // 65538 kept in 16 bits is 2.
                 EXPECT_EQ(r.Area.Count, 2);
                 // -1 in 16 bits is 65535.
                 EXPECT_EQ(r.Area.RectMask, 65535);
                 // 70000 - 65536 = 4464.
                 EXPECT_EQ(r.Area.Rects[0].Left, 4464);
                 // QpVal after Area is still read, and the negative value is kept.
                 EXPECT_EQ(r.QpVal, -3);
               }},
          });
}

TEST_F(VidOverlay, OsdEdgeCases) {
  NET_DEV_PARAM_VENC_OSD_T long_text{};
  // 63 characters is the most TextData holds, as the 70-character decode case shows. The rest of
  // the zeroed struct ends the string.
  std::memset(long_text.Texts[0].TextData, 'x', 63);
  const std::string packed = packed_content(15, NET_DEV_PARAM_VENC_OSD_T{});
  // A zeroed struct writes five text lines, each with empty TextData.
  EXPECT_EQ(occurrences(packed, "<TextData></TextData>"), 5u);
  // 20 zero bytes in base64 give 27 'A' characters plus one '=' pad, since 20 bytes make seven
  // groups of three with one byte short.
  EXPECT_NE(packed.find("<TextColor>" + repeat('A', 27) + "=</TextColor>"), std::string::npos);
  EXPECT_NE(packed_content(15, long_text).find("<TextData>" + repeat('x', 63) + "</TextData>"), std::string::npos);

  const std::string line = "<Item><TextEnable>1</TextEnable></Item>";
  run_decode_cases<NET_DEV_PARAM_VENC_OSD_T>(
      15, {
              {"seven Items: the first five", "<Texts>" + line + line + line + line + line + line + line + "</Texts>",
               [](const NET_DEV_PARAM_VENC_OSD_T& o) {
                 // Range-for covers all five slots: each is enabled, and the sixth and seventh
                 // Items are ignored.
                 for (const auto& t : o.Texts) EXPECT_EQ(t.TextEnable, 1);
               }},
              {"a first child of another name: line 0 zero, fifth Item not read",
               "<Texts><Line><TextEnable>9</TextEnable></Line><Item><TextX>1</TextX></Item><Item><TextX>2</TextX>"
               "</Item><Item><TextX>3</TextX></Item><Item><TextX>4</TextX></Item><Item><TextX>5</TextX></Item>"
               "</Texts>",
               [](const NET_DEV_PARAM_VENC_OSD_T& o) {
                 // The Line child is not read but takes slot 0. Items with TextX 1 to 4 fill slots
                 // 1 to 4, and the Item with TextX 5 is a sixth child, so it is not read.
                 EXPECT_TRUE(all_zero(&o.Texts[0], sizeof o.Texts[0]));
                 EXPECT_EQ(o.Texts[1].TextX, 1);
                 EXPECT_EQ(o.Texts[4].TextX, 4);
               }},
              {"TextData of 70 characters keeps 63",
               "<Texts><Item><TextData>" + repeat('y', 70) + "</TextData></Item></Texts>",
               [](const NET_DEV_PARAM_VENC_OSD_T& o) { EXPECT_EQ(std::string(o.Texts[0].TextData), repeat('y', 63)); }},
              {"TextColor of 3 bytes fills the start", "<TextColor>AQID</TextColor>",
               [](const NET_DEV_PARAM_VENC_OSD_T& o) {
                 // "AQID" decodes to bytes 1, 2, 3.
                 EXPECT_EQ(o.TextColor[2], 3);
                 // The other 17 of the 20 bytes stay zero.
                 EXPECT_TRUE(all_zero(o.TextColor + 3, 17));
               }},
              {"TextColor of 20 bytes", "<TextColor>" + repeat('/', 26) + "8=</TextColor>",
               [](const NET_DEV_PARAM_VENC_OSD_T& o) {
                 // 26 '/' plus "8=" is 28 characters, decoding to 20 bytes of 0xff, the full
                 // field.
                 EXPECT_EQ(o.TextColor[0], 0xff);
                 EXPECT_EQ(o.TextColor[19], 0xff);
               }},
              {"TextColor of 18 bytes fills 18", "<TextColor>" + repeat('/', 24) + "</TextColor>",
               [](const NET_DEV_PARAM_VENC_OSD_T& o) {
                 // 24 '/' decode to 18 bytes of 0xff.
                 EXPECT_EQ(o.TextColor[17], 0xff);
                 // The last two bytes stay zero.
                 EXPECT_TRUE(all_zero(o.TextColor + 18, 2));
               }},
              {"TextColor of 21 bytes or 27 characters is dropped",
               "<TextColor>" + repeat('/', 28) + "</TextColor><DateFormat>2</DateFormat>",
               [](const NET_DEV_PARAM_VENC_OSD_T& o) {
                 // 28 '/' decode to 21 bytes, more than the 20 the field holds, so nothing is
                 // stored.
                 EXPECT_TRUE(all_zero(o.TextColor, 20));
                 // The element after the rejected TextColor is still read.
                 EXPECT_EQ(o.DateFormat, 2);
               }},
              {"TextColor of 27 characters is dropped", "<TextColor>" + repeat('/', 27) + "</TextColor>",
               [](const NET_DEV_PARAM_VENC_OSD_T& o) { EXPECT_TRUE(all_zero(o.TextColor, 20)); }},
              {"WeekEnable 256 is 0", "<WeekEnable>256</WeekEnable><HourType>1</HourType>",
               [](const NET_DEV_PARAM_VENC_OSD_T& o) {
                 // 256 wraps to 0, so the field keeps 8 bits.
                 EXPECT_EQ(o.WeekEnable, 0);
                 EXPECT_EQ(o.HourType, 1);
               }},
              {"empty Texts: the elements after it are read at their level",
               "<Texts/><TimeX>5</TimeX>",
               [](const NET_DEV_PARAM_VENC_OSD_T& o) {
                 // A self-closing Texts has no children to read, and parsing continues with TimeX
                 // at the top level.
                 EXPECT_EQ(o.TimeX, 5);
                 EXPECT_TRUE(all_zero(o.Texts, sizeof o.Texts));
               }},
          });
}

TEST_F(VidOverlay, GoldenOverlayAndRoi) {
  NET_DEV_PARAM_VENC_OVERLAY_T ov{};
  ov.Enable = 1;
  ov.Color = -16777216;  // top bit set: written as a negative number
  // Fields in order: MaxWidth, MaxHeight, Count, RectMask, Rects. 0x8001 is written unsigned as
  // 32769. Only the first rectangle is given and Count 1 keeps the rest out of the output.
  ov.Area = {704, 576, 1, 0x8001, {{10, 20, 110, 220}}};
  expect_golden(14, ov, kHead + R"(Name="GET_NET_DEV_PARAM_VENC_OVERLAY" Type="RES" Err="0">
  <Content>
    <Enable>1</Enable><Color>-16777216</Color>
    <Area>
      <MaxWidth>704</MaxWidth><MaxHeight>576</MaxHeight><Count>1</Count><RectMask>32769</RectMask>
      <Rects><Item><Left>10</Left><Top>20</Top><Right>110</Right><Bottom>220</Bottom></Item></Rects>
    </Area>
  </Content>
</Message>)");

  NET_DEV_PARAM_VENC_ROI_T roi{};
  roi.Enable = 1;
  roi.AbsQp = 1;
  // A negative QpVal is written with its sign.
  roi.QpVal = -5;
  // Two rectangles with Count 2, so both appear. RectMask 3 is written as is.
  roi.Area = {1920, 1080, 2, 3, {{0, 0, 100, 100}, {200, 200, 300, 300}}};
  expect_golden(16, roi, kHead + R"(Name="GET_NET_DEV_PARAM_VENC_ROI" Type="RES" Err="0"><Content>
    <Enable>1</Enable><AbsQp>1</AbsQp><QpVal>-5</QpVal>
    <Area><MaxWidth>1920</MaxWidth><MaxHeight>1080</MaxHeight><Count>2</Count><RectMask>3</RectMask><Rects>
      <Item><Left>0</Left><Top>0</Top><Right>100</Right><Bottom>100</Bottom></Item>
      <Item><Left>200</Left><Top>200</Top><Right>300</Right><Bottom>300</Bottom></Item>
    </Rects></Area></Content></Message>)");
}

TEST_F(VidOverlay, GoldenOsd) {
  NET_DEV_PARAM_VENC_OSD_T o{};
  o.BitRateEnable = 1;
  // 0xffffff is written in decimal as 16777215.
  o.DisplayColor = 0xffffff;
  o.MaxWidth = 704;
  o.MaxHeight = 576;
  o.TimeEnable = 1;
  o.TimeX = 16;
  o.TimeY = 16;
  o.Texts[0].TextEnable = 1;
  // The packer escapes these as &lt;, &gt; and &amp;, as the expected text line shows.
  std::strcpy(o.Texts[0].TextData, "Gate <1> & yard");
  std::strcpy(o.Texts[2].TextData, "\xe5\x8d\x97\xe9\x97\xa8");  // UTF-8 text
  o.WeekEnable = 1;
  o.DateFormat = 2;
  o.HourType = 1;
  // Reserved is packed like any other field.
  o.Reserved = 255;
  // A first byte of 0xff begins the base64 text with "/w", and the other 19 zero bytes give 'A'.
  o.TextColor[0] = 0xff;
  // DisplayAttr is never set, yet it is written as 0 between BitRateEnable and DisplayColor.
  expect_golden(15, o, kHead + R"(Name="GET_NET_DEV_PARAM_VENC_OSD" Type="RES" Err="0"><Content>
    <BitRateEnable>1</BitRateEnable><DisplayAttr>0</DisplayAttr><DisplayColor>16777215</DisplayColor>
    <MaxWidth>704</MaxWidth><MaxHeight>576</MaxHeight><TimeEnable>1</TimeEnable>
    <TimeX>16</TimeX><TimeY>16</TimeY><TimeW>0</TimeW><TimeH>0</TimeH>
    <Texts>)" + text_line(1, "Gate &lt;1&gt; &amp; yard") +
                           text_line(0, "") + text_line(0, "\xe5\x8d\x97\xe9\x97\xa8") + text_line(0, "") +
                           text_line(0, "") + R"(</Texts>
    <WeekEnable>1</WeekEnable><DateFormat>2</DateFormat><HourType>1</HourType><Reserved>255</Reserved>
    <TextColor>/wAAAAAAAAAAAAAAAAAAAAAAAAA=</TextColor>
  </Content></Message>)");
}

}  // namespace
