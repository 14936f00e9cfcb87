// PTZ control (1004), manual snapshot (1005) and media URL (1013) through the
// registry.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "codec_test_util.h"
#include "protocol/device/dev_ptz.h"

using namespace devtest;

namespace {

// The wire names that message() writes into the Name attribute; the tests compare whole texts, so
// each must match the name the registry holds for its id.
const char kPtz[] = "POST_NET_DEV_MSG_PTZ_CONTROL";
const char kSnap[] = "POST_NET_DEV_MSG_MANUL_SNAPPIC";
const char kUrl[] = "POST_NET_DEV_MSG_MEDIA_URL";

class DevPtz : public Registered {};

// Builds a whole PTZ request text. head carries Action, Flag and Speed, and param carries the
// Param group, so each case spells out only the part that differs.
std::string ptz_text(const std::string& head, const std::string& param) {
  return message(kPtz, false, "<Content>" + head + param + "</Content>");
}

TEST_F(DevPtz, GoldenPtzParamShapes) {
  // Body zeroes every byte, so Flag stays 0 and the unused tail of Name is zero. The memcmp checks
  // further down rely on this.
  Body<NET_DEV_MSG_PTZ_CONTROL_T> p;
  p->Action = 11;
  p->Speed = 5;
  p->Param.Preset.Valid = 1;
  p->Param.Preset.No = 3;
  // The & has to come out escaped as &amp; in the packed text.
  std::strcpy(p->Param.Preset.Name, "Gate&Door");
  const std::string preset =
      ptz_text("<Action>11</Action><Flag>0</Flag><Speed>5</Speed>",
               "<Param><Preset><Valid>1</Valid><No>3</No><Name>Gate&amp;Door</Name></Preset></Param>");
  EXPECT_EQ(pack(record(1004, false, p)), preset);

  // Several actions map to one group.
  p->Action = 30;
  EXPECT_EQ(pack(record(1004, false, p)),
            ptz_text("<Action>30</Action><Flag>0</Flag><Speed>5</Speed>",
                     "<Param><Pattern><Valid>1</Valid><No>3</No><Name>Gate&amp;Door</Name></Pattern></Param>"));
  // Action 23 picks the Cruise group. The Valid, No and Name values are unchanged, because Preset,
  // Pattern and Cruise read the same bytes of Param.
  p->Action = 23;
  EXPECT_EQ(pack(record(1004, false, p)),
            ptz_text("<Action>23</Action><Flag>0</Flag><Speed>5</Speed>",
                     "<Param><Cruise><Valid>1</Valid><No>3</No><Name>Gate&amp;Door</Name></Cruise></Param>"));

  // Aux: one number, taken from the first parameter field.
  p->Action = 33;
  // Valid is 1, so the Aux number written is 1. Aux.No lies on the same bytes as Preset.Valid.
  EXPECT_EQ(pack(record(1004, false, p)),
            ptz_text("<Action>33</Action><Flag>0</Flag><Speed>5</Speed>", "<Param><Aux><No>1</No></Aux></Param>"));

  Body<NET_DEV_MSG_PTZ_CONTROL_T> d;
  d->Action = 25;
  d->Flag = 1;
  d->Speed = 0;
  // D3D takes XOffset, YOffset and Amplify in that order, and the negative offset is written as
  // -20.
  d->Param.D3D = {-20, 15, 4};
  const std::string d3d = ptz_text("<Action>25</Action><Flag>1</Flag><Speed>0</Speed>",
                                   "<Param><D3D><XOffset>-20</XOffset><YOffset>15</YOffset><Amplify>4</Amplify>"
                                   "</D3D></Param>");
  EXPECT_EQ(pack(record(1004, false, d)), d3d);

  // Any other action: an empty Param.
  p->Action = 1;
  // Action 1 writes Param as an empty element, so whatever Param holds does not travel for such
  // actions.
  EXPECT_EQ(pack(record(1004, false, p)), ptz_text("<Action>1</Action><Flag>0</Flag><Speed>5</Speed>", "<Param />"));

  Record rd = unpack(d3d);
  const auto* got_d = content<NET_DEV_MSG_PTZ_CONTROL_T>(rd);
  ASSERT_TRUE(got_d);
  // Comparing the whole struct shows that decoding writes only the D3D fields and leaves every
  // other byte zero.
  EXPECT_EQ(std::memcmp(got_d, d.get(), sizeof *got_d), 0);
  // Action was left at 1 above. Setting it back to 11 makes p match the preset text decoded next.
  p->Action = 11;
  Record r = unpack(preset);
  const auto* got = content<NET_DEV_MSG_PTZ_CONTROL_T>(r);
  ASSERT_TRUE(got);
  EXPECT_EQ(std::memcmp(got, p.get(), sizeof *got), 0);
  // An answer carries no PTZ fields: its Content stays empty whatever the struct holds.
  EXPECT_EQ(pack(record(1004, true, p)), message(kPtz, true, "<Content></Content>"));
}

// One decode case: a label for the trace, the text that goes inside Content, and the checks run on
// the decoded struct.
struct PtzCase {
  const char* what;
  std::string content;
  std::function<void(const NET_DEV_MSG_PTZ_CONTROL_T&)> check;
};

TEST_F(DevPtz, PtzDecodeEdgeCases) {
  const PtzCase cases[] = {
      {"D3D is read while Action says preset",
       "<Action>10</Action><Param><D3D><XOffset>1</XOffset><YOffset>2</YOffset><Amplify>3</Amplify></D3D></Param>",
       [](const auto& p) {
         // Decoding follows the element name, not Action. The D3D values land on the Preset view:
         // XOffset on Valid, YOffset on No, and Amplify on the first four bytes of Name.
         EXPECT_EQ(p.Action, 10);
         EXPECT_EQ(p.Param.Preset.Valid, 1);
         EXPECT_EQ(p.Param.Preset.No, 2);
         int32_t third;
         std::memcpy(&third, p.Param.Preset.Name, 4);
         EXPECT_EQ(third, 3);
       }},
      {"a preset name is cut to 23",
       "<Param><Preset><Name>" + std::string(30, 'n') + "</Name></Preset></Param>",
       [](const auto& p) { EXPECT_EQ(std::string(p.Param.Preset.Name), std::string(23, 'n')); }},
      {"Aux fills the first parameter field", "<Action>32</Action><Param><Aux><No>6</No></Aux></Param>",
       [](const auto& p) {
         // Aux.No, Preset.Valid and D3D.XOffset occupy the same bytes, so one value of 6 reads
         // back through all three.
         EXPECT_EQ(p.Param.Aux.No, 6);
         EXPECT_EQ(p.Param.Preset.Valid, 6);
         EXPECT_EQ(p.Param.D3D.XOffset, 6);
       }},
      {"a group outside Param is not read", "<Preset><No>4</No></Preset><No>5</No>",
       [](const auto& p) { EXPECT_EQ(p.Param.Preset.No, 0); }},
      {"groups are read in document order", "<Param><Aux><No>7</No></Aux><Cruise><Valid>8</Valid></Cruise></Param>",
       [](const auto& p) { EXPECT_EQ(p.Param.Cruise.Valid, 8); }},
  };
  // Cases run in table order. In the last one, Cruise.Valid shares its bytes with Aux.No, so the
  // later Cruise value 8 replaces the 7.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    Record r = unpack(message(kPtz, false, "<Content>" + k.content + "</Content>"));
    const auto* p = content<NET_DEV_MSG_PTZ_CONTROL_T>(r);
    // A null p has already been reported as a failure by content(), so its checks are skipped
    // rather than run on nothing.
    if (p) k.check(*p);
  }
}

TEST_F(DevPtz, GoldenSnapshotRequestAndMediaUrl) {
  Body<NET_DEV_MSG_MANUL_SNAPPIC_REQ_T> s;
  s->StreamType = 1;
  // Res is left zero by Body and is written as base64 text in the Res element.
  s->Quality = 200;
  EXPECT_EQ(pack(record(1005, false, s)),
            message(kSnap, false, "<Content><StreamType>1</StreamType><Quality>200</Quality><Res>AAA=</Res></Content>"));

  Body<NET_DEV_MSG_MEDIA_URL_T> u;
  u->StreamType = 0;
  u->MediaType = 1;
  // Only IpV4 is set. The empty IpV6 is still written, as an open and close pair.
  std::strcpy(u->IpAddr.IpV4, "192.0.2.5");
  // The & in the query string is escaped as &amp; in the text.
  std::strcpy(u->Url, "rtsp://192.0.2.5:554/ch0?a=1&b=2");
  std::strcpy(u->ClientIpAddr.IpV4, "198.51.100.2");
  std::strcpy(u->ClientIpAddr.IpV6, "2001:db8::2");
  const std::string body =
      "<Content><StreamType>0</StreamType><MediaType>1</MediaType>"
      "<IpAddr><IpV4>192.0.2.5</IpV4><IpV6></IpV6></IpAddr>"
      "<Url>rtsp://192.0.2.5:554/ch0?a=1&amp;b=2</Url>"
      "<ClientIpAddr><IpV4>198.51.100.2</IpV4><IpV6>2001:db8::2</IpV6></ClientIpAddr></Content>";
  // One struct in both directions: the texts differ only in Type and Err.
  EXPECT_EQ(pack(record(1013, false, u)), message(kUrl, false, body));
  EXPECT_EQ(pack(record(1013, true, u)), message(kUrl, true, body));
  // Both directions decode into the same struct type, and is_response follows the Type attribute
  // of the text.
  for (bool answer : {false, true}) {
    Record r = unpack(message(kUrl, answer, body));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->is_response != 0, answer);
    const auto* got = content<NET_DEV_MSG_MEDIA_URL_T>(r);
    ASSERT_TRUE(got);
    EXPECT_EQ(std::memcmp(got, u.get(), sizeof *got), 0);
  }
}

// The snapshot answer is far larger than the control connection's frame
// limit; the codec still packs and unpacks it whole.
TEST_F(DevPtz, SnapshotAnswerCarriesTheWholeBuffer) {
  // The buffer is 524288 bytes (index 524287 is read below). That is 174762 full groups of three
  // plus two bytes, so the zeroed buffer in base64 is 699051 'A' characters and one pad.
  Body<NET_DEV_MSG_MANUL_SNAPPIC_RSP_T> zero;
  const std::string golden = message(kSnap, true, "<Content><Data>" + std::string(699051, 'A') + "=</Data></Content>");
  const std::string text = pack(record(1005, true, zero));
  // Sizes are compared first and the texts through EXPECT_TRUE, so a failure does not print two
  // texts of about 700000 characters each.
  EXPECT_EQ(text.size(), golden.size());
  EXPECT_TRUE(text == golden);
  // 0x20000 is 131072, far below the packed size.
  EXPECT_GT(text.size(), 0x20000u);

  Body<NET_DEV_MSG_MANUL_SNAPPIC_RSP_T> pic;
  // A fixed seed makes the random buffer the same on every run.
  Rng g(1005);
  g.bytes(pic->Data);
  expect_round_trip(1005, true, pic);

  // 1,000 bytes fill the start of the buffer; the rest stays zero.
  std::string thousand;
  for (int i = 0; i < 333; i++) thousand += "////";  // 999 bytes 0xff
  thousand += "/w==";                                // and one more
  Record r = unpack(message(kSnap, true, "<Content><Data>" + thousand + "</Data></Content>"));
  const auto* got = content<NET_DEV_MSG_MANUL_SNAPPIC_RSP_T>(r);
  ASSERT_TRUE(got);
  // Bytes 0 through 999 are 0xff. Byte 1000 and the last byte, 524287, are still zero after
  // decoding.
  EXPECT_EQ(got->Data[0], 0xff);
  EXPECT_EQ(got->Data[999], 0xff);
  EXPECT_EQ(got->Data[1000], 0);
  EXPECT_EQ(got->Data[524287], 0);

  // One byte more than the buffer: nothing is kept.
  Record over = unpack(message(kSnap, true, "<Content><Data>" + std::string(699052, '/') + "</Data></Content>"));
  // 699052 characters decode to 174763 groups of three, or 524289 bytes, one more than the buffer.
  // The content struct is still there, but every checked byte is zero even though '/' groups carry
  // 0xff.
  const auto* big = content<NET_DEV_MSG_MANUL_SNAPPIC_RSP_T>(over);
  ASSERT_TRUE(big);
  EXPECT_EQ(big->Data[0], 0);
  EXPECT_EQ(big->Data[524287], 0);
}

TEST_F(DevPtz, RandomRoundTrip) {
  Rng g(1004);
  // Twelve actions cover every Param group plus three (0, 26 and -1) that write none. i % 12 over
  // 36 passes uses each action three times.
  const int actions[] = {10, 11, 12, 23, 25, 29, 30, 32, 33, 0, 26, -1};
  for (int i = 0; i < 36; i++) {
    Body<NET_DEV_MSG_PTZ_CONTROL_T> p;
    p->Action = actions[i % 12];
    p->Flag = g.i32();
    p->Speed = g.i32();
    auto& v = p->Param;
    // Only the view that the action's group writes is filled. For the other actions Param stays
    // zero, since an empty Param element decodes back to zeros.
    switch (p->Action) {
      case 10: case 11: case 12: case 23: case 29: case 30:
        v.Preset.Valid = g.i32();
        v.Preset.No = g.i32();
        g.text(v.Preset.Name);
        break;
      case 25: v.D3D = {g.i32(), g.i32(), g.i32()}; break;
      case 32: case 33: v.Aux.No = g.i32(); break;
      default: break;
    }
    expect_round_trip(1004, false, p);

    Body<NET_DEV_MSG_MANUL_SNAPPIC_REQ_T> s;
    s->StreamType = g.u8();
    s->Quality = g.u8();
    g.bytes(s->Res);
    expect_round_trip(1005, false, s);

    Body<NET_DEV_MSG_MEDIA_URL_T> u;
    u->StreamType = g.i32();
    u->MediaType = g.i32();
    g.text(u->IpAddr.IpV4);
    g.text(u->IpAddr.IpV6);
    g.text(u->Url);
    g.text(u->ClientIpAddr.IpV4);
    g.text(u->ClientIpAddr.IpV6);
    // Media URL alternates between request and answer, since one struct serves both directions.
    expect_round_trip(1013, i % 2 == 0, u);
  }
}

}  // namespace
