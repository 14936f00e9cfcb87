// Decoder screens (1081-1084, 1086), TV-wall play (1085) and decoder binding
// (1087, 1088) through the registry.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "codec_test_util.h"
#include "protocol/device/dev_decoder.h"

using namespace devtest;

namespace {

// Each Name is at most 31 characters, so the longer ones end mid-word at that length. The tests
// compare packed text against these cut forms, so they are exactly what the wire carries.
const char kScreenState[] = "POST_NET_DEV_MSG_DEC_SCREEN_STA";
const char kSetDiv[] = "POST_NET_DEV_MSG_DEC_SCREEN_SET";
const char kEnterFull[] = "POST_NET_DEV_MSG_DEC_SCREEN_ENT";
const char kExitFull[] = "POST_NET_DEV_MSG_DEC_SCREEN_EXI";
const char kTvwPlay[] = "POST_NET_DEV_MSG_DEC_TVW_PLAY";
const char kDivClear[] = "POST_NET_DEV_MSG_DEC_DIV_CLEAR";
const char kBindSet[] = "POST_NET_DEV_MSG_DEC_BIND_SET";
const char kBindState[] = "POST_NET_DEV_MSG_DEC_BIND_STATE";  // 31 characters, whole

// Empty fixture; all setup comes from Registered.
class DevDecoder : public Registered {};

// Url holds an ampersand so kDivisionItem shows it escaped as &amp;, and Flag is negative so the
// signed value shows. Fields left out here keep whatever the division already held.
void sample_division(NET_DEV_DIVINFO_T& d) {
  d.No = 0;
  d.Action = 1;
  std::strcpy(d.ActionName, "live");
  d.Result = 0;
  std::strcpy(d.Encoder, "192.0.2.30");
  d.EncChann = 1;
  d.Level = 2;
  std::strcpy(d.Url, "rtsp://192.0.2.30/ch1?x=1&y=2");
  d.Flag = -1;
}
// Expected Item text for sample_division: every field in struct order, with the Url ampersand
// escaped.
const char kDivisionItem[] =
    "<Item><No>0</No><Action>1</Action><ActionName>live</ActionName><Result>0</Result>"
    "<Encoder>192.0.2.30</Encoder><EncChann>1</EncChann><Level>2</Level>"
    "<Url>rtsp://192.0.2.30/ch1?x=1&amp;y=2</Url><Flag>-1</Flag></Item>";

// The screen-state answer puts DivInfo between DivCount and the full-screen block. FullScreenInfo
// spells its channel EncChnn.
TEST_F(DevDecoder, GoldenScreenState) {
  Body<NET_DEV_MSG_DEC_SCREEN_STATE_T> s;
  s->DivId = 1;
  s->DivCount = 0;
  s->IsFullScreen = 1;
  std::strcpy(s->FullScreenInfo.Encoder, "enc-1");
  s->FullScreenInfo.EncChnn = 2;
  s->FullScreenInfo.Level = 0;
  s->FullScreenInfo.Action = 3;
  std::strcpy(s->FullScreenInfo.ActionName, "play");
  const std::string full =
      "<IsFullScreen>1</IsFullScreen><FullScreenInfo><Encoder>enc-1</Encoder><EncChnn>2</EncChnn><Level>0</Level>"
      "<Action>3</Action><ActionName>play</ActionName><Result>0</Result></FullScreenInfo>";
  // An empty DivInfo does not end the content here.
  const std::string empty_text = message(
      kScreenState, true, "<Content><DivId>1</DivId><DivCount>0</DivCount><DivInfo />" + full + "</Content>");
  // With DivCount 0 the list is the self-closed <DivInfo />. FullScreenInfo still follows it, and
  // its unset Result is expected as 0.
  expect_golden(1081, true, s, empty_text);

  // Raising DivCount to 1 makes exactly one Item appear, built from DivInfo[0].
  s->DivCount = 1;
  sample_division(s->DivInfo[0]);
  const std::string one_text = message(
      kScreenState, true,
      "<Content><DivId>1</DivId><DivCount>1</DivCount><DivInfo>" + std::string(kDivisionItem) + "</DivInfo>" + full +
          "</Content>");
  expect_golden(1081, true, s, one_text);

  // The request direction of 1081 carries no fields, so the filled struct packs to an empty
  // Content.
  EXPECT_EQ(pack(record(1081, false, s)), message(kScreenState, false, "<Content></Content>"));
}

TEST_F(DevDecoder, GoldenTvwPlay) {
  Body<NET_DEV_MSG_DEC_TVW_PLAY_T> p;
  p->Action = 1;
  // The angle brackets in the name come out as &lt; and &gt; in head.
  std::strcpy(p->Name, "wall<1>");
  p->Step = 2;
  p->DispChann = 3;
  p->DivId = 4;
  p->KeepOther = 0;
  p->DivCount = 1;
  sample_division(p->DivInfo[0]);
  const std::string head =
      "<Content><Action>1</Action><Name>wall&lt;1&gt;</Name><Step>2</Step><DispChann>3</DispChann><DivId>4</DivId>"
      "<KeepOther>0</KeepOther>";
  const std::string body = head + "<DivCount>1</DivCount><DivInfo>" + kDivisionItem + "</DivInfo></Content>";
  // One struct, both directions.
  EXPECT_EQ(pack(record(1085, false, p)), message(kTvwPlay, false, body));
  EXPECT_EQ(pack(record(1085, true, p)), message(kTvwPlay, true, body));
  expect_decodes_to(message(kTvwPlay, false, body), p);
  expect_decodes_to(message(kTvwPlay, true, body), p);

  // An empty division list again packs as <DivInfo /> right after the count.
  p->DivCount = 0;
  EXPECT_EQ(pack(record(1085, true, p)),
            message(kTvwPlay, true, head + "<DivCount>0</DivCount><DivInfo /></Content>"));
}

TEST_F(DevDecoder, GoldenCommandsAndBinding) {
  Body<NET_DEV_MSG_DEC_SCREEN_SETDIV_T> sd;
  *sd = {4, 1};
  EXPECT_EQ(pack(record(1082, false, sd)),
            message(kSetDiv, false, "<Content><DivId>4</DivId><DispChann>1</DispChann></Content>"));

  // Entering full screen, leaving it and clearing a division share one pair
  // of callbacks; each decoded record carries the id of its own name.
  Body<NET_DEV_MSG_DEC_SCREEN_ENTERFULL_T> ef;
  *ef = {2, 1};
  const std::string ef_body = "<Content><DivNo>2</DivNo><DispChann>1</DispChann></Content>";
  // Each row pairs an id with the Name that should come out for it. All three rows use the same ef
  // struct and body.
  const struct {
    int id;
    const char* name;
  } shared[] = {{1083, kEnterFull}, {1084, kExitFull}, {1086, kDivClear}};
  for (const auto& k : shared) {
    EXPECT_EQ(pack(record(k.id, false, ef)), message(k.name, false, ef_body));
    Record r = unpack(message(k.name, false, ef_body));
    ASSERT_TRUE(r);
    // The Name alone must bring back the right id, even though the three ids share one struct.
    EXPECT_EQ(r->id, k.id);
    const auto* got = content<NET_DEV_MSG_DEC_SCREEN_ENTERFULL_T>(r);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->DivNo, 2);
    // The answer direction of these commands packs no fields.
    EXPECT_EQ(pack(record(k.id, true, ef)), message(k.name, true, "<Content></Content>"));
  }

  Body<NET_DEV_MSG_DEC_BIND_SET_T> b;
  b->Type = 1;
  b->Enable = 1;
  // The three Res bytes 1, 2, 3 travel as the single text AQID rather than as separate numbers.
  b->Res[0] = 1;
  b->Res[1] = 2;
  b->Res[2] = 3;
  b->Channel = 5;
  // 65535 is the largest Port a 16-bit field holds. It is written in full.
  b->Port = 65535;
  std::strcpy(b->IPAddr.IpV4, "192.0.2.40");
  const std::string b_body =
      "<Content><Type>1</Type><Enable>1</Enable><Res>AQID</Res><Channel>5</Channel><Port>65535</Port>"
      "<IPAddr><IpV4>192.0.2.40</IpV4><IpV6></IpV6></IPAddr></Content>";
  // The binding request and the binding state answer carry the same struct.
  EXPECT_EQ(pack(record(1087, false, b)), message(kBindSet, false, b_body));
  EXPECT_EQ(pack(record(1088, true, b)), message(kBindState, true, b_body));
  expect_decodes_to(message(kBindSet, false, b_body), b);
  expect_decodes_to(message(kBindState, true, b_body), b);
  // 1087's answer is envelope only; 1088's answer is the one carrying the binding struct.
  EXPECT_EQ(pack(record(1087, true, b)), message(kBindSet, true, "<Content></Content>"));

  // The 1088 request has its own struct with just Type.
  Body<NET_DEV_MSG_DEC_BIND_STATE_REQ_T> bs;
  bs->Type = 2;
  EXPECT_EQ(pack(record(1088, false, bs)), message(kBindState, false, "<Content><Type>2</Type></Content>"));
}

// DivCount 100 is written and read back as is. Only 64 Item elements are produced, and decoding
// fills those same 64 slots.
TEST_F(DevDecoder, DivisionListCap) {
  Body<NET_DEV_MSG_DEC_TVW_PLAY_T> p;
  p->DivCount = 100;
  // Numbers start at 1 so that a filled slot differs from a zeroed one.
  for (int i = 0; i < 64; i++) p->DivInfo[i].No = i + 1;
  const std::string text = pack(record(1085, false, p));
  EXPECT_NE(text.find("<DivCount>100</DivCount>"), std::string::npos);
  EXPECT_EQ(occurrences(text, "<Item>"), 64u);
  Record r = unpack(text);
  const auto* got = content<NET_DEV_MSG_DEC_TVW_PLAY_T>(r);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->DivCount, 100);
  for (int i = 0; i < 64; i++) EXPECT_EQ(got->DivInfo[i].No, i + 1);
}

// Each case decodes a bind-set request whose Content holds only the listed elements. Every field
// not named in a case must stay 0.
TEST_F(DevDecoder, BindingDecodeEdgeCases) {
  struct Case {
    const char* what;
    std::string content;
    uint8_t res[3];
    uint16_t channel;
    uint16_t port;
  } cases[] = {
      {"four bytes of Res are refused", "<Res>AQIDBA==</Res>", {0, 0, 0}, 0, 0},
      {"one byte of Res fills the first", "<Res>AQ==</Res>", {1, 0, 0}, 0, 0},
      {"Channel keeps 16 bits", "<Channel>70000</Channel><Port>65535</Port>", {0, 0, 0}, 4464, 65535},
      {"Channel after Port", "<Port>80</Port><Channel>9</Channel>", {0, 0, 0}, 9, 80},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    Record r = unpack(message(kBindSet, false, "<Content>" + k.content + "</Content>"));
    const auto* b = content<NET_DEV_MSG_DEC_BIND_SET_T>(r);
    ASSERT_TRUE(b);
    EXPECT_EQ(std::memcmp(b->Res, k.res, 3), 0);
    EXPECT_EQ(b->Channel, k.channel);
    EXPECT_EQ(b->Port, k.port);
  }

  // The envelope's Channel never fills the content's; addresses are read
  // only inside IPAddr (not IpAddr).
  Record r = unpack(kHead + "Name=\"" + kBindSet +
                    "\" Type=\"REQ\"><Channel>7</Channel><Content><IpAddr><IpV4>192.0.2.1</IpV4></IpAddr>"
                    "<IpV4>192.0.2.2</IpV4></Content></Message>\n");
  ASSERT_TRUE(r);
  // The envelope Channel lands in the record. The content's Channel stays 0, and both the miscased
  // IpAddr and the bare IpV4 are ignored.
  EXPECT_EQ(r->channel, 7);
  const auto* b = content<NET_DEV_MSG_DEC_BIND_SET_T>(r);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->Channel, 0);
  EXPECT_STREQ(b->IPAddr.IpV4, "");
}

// Division items read EncChann while FullScreenInfo reads EncChnn; the other spelling in each
// place is skipped. A Content-level Encoder does not reach FullScreenInfo.
TEST_F(DevDecoder, ScreenStateDecodeKnowsItsPlacements) {
  Record r = unpack(message(
      kScreenState, true,
      "<Content><DivCount>2</DivCount><DivInfo><Item><EncChnn>5</EncChnn><EncChann>6</EncChann>"
      "<Url>" + std::string(300, 'u') + "</Url></Item></DivInfo><Encoder>e</Encoder>"
      "<FullScreenInfo><EncChann>7</EncChann><EncChnn>8</EncChnn><Result>9</Result></FullScreenInfo></Content>"));
  const auto* s = content<NET_DEV_MSG_DEC_SCREEN_STATE_T>(r);
  ASSERT_TRUE(s);
  // 6 comes from EncChann; the 5 under EncChnn is dropped.
  EXPECT_EQ(s->DivInfo[0].EncChann, 6);
  // A 300-character Url keeps its first 255 characters.
  EXPECT_EQ(std::string(s->DivInfo[0].Url), std::string(255, 'u'));
  EXPECT_EQ(s->FullScreenInfo.EncChnn, 8);
  EXPECT_EQ(s->FullScreenInfo.Result, 9);
  EXPECT_STREQ(s->FullScreenInfo.Encoder, "");
}

// Fills every division field from the generator, so round trips cover arbitrary numbers and text.
void fill(Rng& g, NET_DEV_DIVINFO_T& d) {
  d.No = g.i32();
  d.Action = g.i32();
  g.text(d.ActionName);
  d.Result = g.i32();
  g.text(d.Encoder);
  d.EncChann = g.i32();
  d.Level = g.i32();
  g.text(d.Url);
  d.Flag = g.i32();
}

TEST_F(DevDecoder, RandomRoundTrip) {
  // A fixed seed makes each run draw the same values.
  Rng g(1081);
  for (int i = 0; i < 12; i++) {
    Body<NET_DEV_MSG_DEC_SCREEN_STATE_T> s;
    s->DivId = g.i32();
    // Only the first DivCount slots are filled; the rest stay as Body left them.
    s->DivCount = g.pick(65);
    for (int k = 0; k < s->DivCount; k++) fill(g, s->DivInfo[k]);
    s->IsFullScreen = g.i32();
    g.text(s->FullScreenInfo.Encoder);
    s->FullScreenInfo.EncChnn = g.i32();
    s->FullScreenInfo.Level = g.i32();
    s->FullScreenInfo.Action = g.i32();
    g.text(s->FullScreenInfo.ActionName);
    s->FullScreenInfo.Result = g.i32();
    expect_round_trip(1081, true, s);

    Body<NET_DEV_MSG_DEC_TVW_PLAY_T> p;
    p->Action = g.i32();
    g.text(p->Name);
    p->Step = g.i32();
    p->DispChann = g.i32();
    p->DivId = g.i32();
    p->KeepOther = g.i32();
    p->DivCount = g.pick(65);
    for (int k = 0; k < p->DivCount; k++) fill(g, p->DivInfo[k]);
    // Alternates between request and answer for the TV-wall play, since both carry the same
    // struct.
    expect_round_trip(1085, i % 2 == 0, p);

    Body<NET_DEV_MSG_DEC_SCREEN_SETDIV_T> sd;
    *sd = {g.i32(), g.i32()};
    expect_round_trip(1082, false, sd);
    Body<NET_DEV_MSG_DEC_SCREEN_ENTERFULL_T> ef;
    *ef = {g.i32(), g.i32()};
    // Alternates 1083 and 1084 on the shared full-screen struct. 1086 is checked every pass.
    expect_round_trip(1083 + (i % 2), false, ef);
    expect_round_trip(1086, false, ef);

    Body<NET_DEV_MSG_DEC_BIND_SET_T> b;
    b->Type = g.i32();
    b->Enable = g.u8();
    g.bytes(b->Res);
    b->Channel = g.u16();
    b->Port = g.u16();
    g.text(b->IPAddr.IpV4);
    g.text(b->IPAddr.IpV6);
    expect_round_trip(1087, false, b);
    // The binding-state answer reuses the bind-set struct, so the same b is checked under 1088.
    expect_round_trip(1088, true, b);
    Body<NET_DEV_MSG_DEC_BIND_STATE_REQ_T> bs;
    bs->Type = g.i32();
    expect_round_trip(1088, false, bs);
  }
}

}  // namespace
