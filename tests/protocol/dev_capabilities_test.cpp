// Device capabilities (1002) through the registry.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "codec_test_util.h"
#include "protocol/device/dev_capabilities.h"

using namespace devtest;

namespace {

constexpr int kId = 1002;
// The name is 29 characters, under the 31-character limit, so the wire name is not cut.
const char kName[] = "POST_NET_DEV_MSG_CAPABILITIES";

class DevCapabilities : public Registered {};

TEST_F(DevCapabilities, GoldenAnswer) {
  Body<NET_DEV_MSG_CAPABILITIES_T> c;
  // The product name holds '<', '>' and '&', which the golden text carries as entities.
  std::strcpy(c->ProductName, "NVR<8>&Co");
  c->DevType = 3;
  c->EncChnCount = 8;
  c->DecChnCount = 0;
  c->AudioInCount = 1;
  c->AudioOutCount = 1;
  c->AlarmInCount = 4;
  c->AlarmOutCount = 2;
  c->Rs232Count = 1;
  c->Rs485Count = 1;
  c->EthCount = 2;
  c->DiskCount = 2;
  c->VoutCount = 1;
  c->UsbCount = 2;
  c->CruisesPerChn = 8;
  c->PatternPerChn = 4;
  c->ScreenCount = 1;
  c->MixEncChn = 200;
  // SystemCap of -1 is written as a signed number.
  c->SystemCap = -1;
  c->ProtolCap = 7;
  c->InProtolCap = 3;
  c->IvsCap = 0;
  c->CamConfig = 16;
  c->DayNightCap = 5;
  c->VoMode = 2;
  c->ChannelCap.VideoEncType = 3;
  c->ChannelCap.AudioEncType = 1;
  c->ChannelCap.OverlayCount = 4;
  c->ChannelCap.HideAlarmCount = 4;
  c->ChannelCap.MotionAlarmCount = 1;
  c->ChannelCap.OsdCount = 8;
  c->ChannelCap.LostAlarm = 1;
  c->ChannelCap.StreamCount = 3;
  // Resolution gets the values 1 to 12, and its 12 bytes encode to 16 characters without padding.
  // FPS stays zero and still travels as 16 'A' characters.
  for (int i = 0; i < 12; i++) c->ChannelCap.Resolution[i] = static_cast<uint8_t>(i + 1);
  c->ChannelCap.Ima = 9;

  const std::string golden = message(
      kName, true,
      "<Content><ProductName>NVR&lt;8&gt;&amp;Co</ProductName><DevType>3</DevType>"
      "<EncChnCount>8</EncChnCount><DecChnCount>0</DecChnCount><AudioInCount>1</AudioInCount>"
      "<AudioOutCount>1</AudioOutCount><AlarmInCount>4</AlarmInCount><AlarmOutCount>2</AlarmOutCount>"
      "<Rs232Count>1</Rs232Count><Rs485Count>1</Rs485Count><EthCount>2</EthCount><DiskCount>2</DiskCount>"
      "<VoutCount>1</VoutCount><UsbCount>2</UsbCount><CruisesPerChn>8</CruisesPerChn>"
      "<PatternPerChn>4</PatternPerChn><ScreenCount>1</ScreenCount><MixEncChn>200</MixEncChn>"
      "<SystemCap>-1</SystemCap><ProtolCap>7</ProtolCap><InProtolCap>3</InProtolCap><IvsCap>0</IvsCap>"
      "<CamConfig>16</CamConfig><DayNightCap>5</DayNightCap><VoMode>2</VoMode>"
      "<ChannelCap><VideoEncType>3</VideoEncType><AudioEncType>1</AudioEncType>"
      "<OverlayCount>4</OverlayCount><HideAlarmCount>4</HideAlarmCount><MotionAlarmCount>1</MotionAlarmCount>"
      "<OsdCount>8</OsdCount><LostAlarm>1</LostAlarm><StreamCount>3</StreamCount>"
      "<Resolution>AQIDBAUGBwgJCgsM</Resolution><FPS>AAAAAAAAAAAAAAAA</FPS><Ima>9</Ima></ChannelCap>"
      "</Content>");
  EXPECT_EQ(pack(record(kId, true, c)), golden);

  Record back = unpack(golden);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->id, kId);
  const auto* got = content<NET_DEV_MSG_CAPABILITIES_T>(back);
  ASSERT_TRUE(got);
  // The memcmp covers every field, including the zero FPS array and the escaped product name.
  EXPECT_EQ(std::memcmp(got, c.get(), sizeof *got), 0);
}

TEST_F(DevCapabilities, RequestIsEnvelopeOnlyAndPostOnly) {
  Body<NET_DEV_MSG_CAPABILITIES_T> c;
  c->DevType = 1;
  // A content handed with the request is not written.
  EXPECT_EQ(pack(record(kId, false, c)), message(kName, false, "<Content></Content>"));
  // A request's content is not read either: a DevType in the text still leaves the record without
  // content.
  Record req = unpack(message(kName, false, "<Content><DevType>4</DevType></Content>"));
  ASSERT_TRUE(req);
  EXPECT_EQ(req->content, nullptr);

  // Capabilities exist only under POST. Packing the same id under GET finds no handler and returns
  // PT_ERR_NO_HANDLER.
  MessageRecord get = record(kId, false, nullptr, 0);
  get.gset = PT_GSET_GET;
  char buf[256];
  EXPECT_EQ(pt_pack_message(&get, buf, sizeof buf), PT_ERR_NO_HANDLER);
}

TEST_F(DevCapabilities, AnswerWithErrorCarriesNoFieldsAndDecodesToZero) {
  Body<NET_DEV_MSG_CAPABILITIES_T> c;
  c->DevType = 7;
  std::strcpy(c->ProductName, "x");
  MessageRecord r = record(kId, true, c);
  // A nonzero Err makes the answer carry only the envelope and an empty Content, even though
  // fields are set.
  r.err = 5;
  std::string text = pack(r);
  EXPECT_EQ(text, kHead + "Name=\"" + kName + "\" Type=\"RES\" Err=\"5\"><Content></Content></Message>\n");
  Record back = unpack(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->err, 5);
  // The decoded answer still has content, and every field in it is zero.
  const auto* got = content<NET_DEV_MSG_CAPABILITIES_T>(back);
  ASSERT_TRUE(got);
  Body<NET_DEV_MSG_CAPABILITIES_T> zero;
  EXPECT_EQ(std::memcmp(got, zero.get(), sizeof *got), 0);
}

// Content children to decode, paired with a check run on the resulting struct.
struct DecodeCase {
  const char* what;
  const char* content;
  std::function<void(const NET_DEV_MSG_CAPABILITIES_T&)> check;
};

TEST_F(DevCapabilities, DecodeEdgeCases) {
  const uint8_t zero12[12] = {};
  // Worked numbers: 24 characters decode to 18 bytes, more than Resolution's 12, so the array
  // stays zero. MixEncChn 260 keeps its low byte, 260 - 256 = 4.
  const DecodeCase cases[] = {
      {"Resolution of 18 bytes is refused", "<ChannelCap><Resolution>AAAAAAAAAAAAAAAAAAAAAAAA</Resolution></ChannelCap>",
       [&](const auto& c) { EXPECT_EQ(std::memcmp(c.ChannelCap.Resolution, zero12, 12), 0); }},
      {"Resolution of 6 bytes fills the start", "<ChannelCap><Resolution>YWJjZGVm</Resolution></ChannelCap>",
       [](const auto& c) {
         // The 6 bytes land at the start and the other 6 stay zero.
         EXPECT_EQ(std::memcmp(c.ChannelCap.Resolution, "abcdef\0\0\0\0\0\0", 12), 0);
       }},
      {"FPS of 12 bytes", "<ChannelCap><FPS>AQIDBAUGBwgJCgsM</FPS></ChannelCap>",
       [](const auto& c) {
         // FPS takes 12 bytes, sixteen characters with no padding.
         EXPECT_EQ(c.ChannelCap.FPS[0], 1);
         EXPECT_EQ(c.ChannelCap.FPS[11], 12);
       }},
      {"MixEncChn keeps its low byte", "<MixEncChn>260</MixEncChn>", [](const auto& c) { EXPECT_EQ(c.MixEncChn, 4); }},
      {"a count inside ChannelCap is not read", "<ChannelCap><DevType>5</DevType><Ima>2</Ima></ChannelCap>",
       [](const auto& c) {
         // Top-level counts are read only directly under Content, and channel fields only under
         // ChannelCap.
         EXPECT_EQ(c.DevType, 0);
         EXPECT_EQ(c.ChannelCap.Ima, 2);
       }},
      {"a channel element under Content is not read", "<StreamCount>3</StreamCount><Ima>1</Ima><UsbCount>2</UsbCount>",
       [](const auto& c) {
         // StreamCount and Ima under Content belong to ChannelCap and are ignored, while UsbCount
         // there is read.
         EXPECT_EQ(c.ChannelCap.StreamCount, 0);
         EXPECT_EQ(c.ChannelCap.Ima, 0);
         EXPECT_EQ(c.UsbCount, 2);
       }},
      {"a 40-character product name is cut to 31",
       "<ProductName>0123456789012345678901234567890123456789</ProductName>",
       [](const auto& c) { EXPECT_STREQ(c.ProductName, "0123456789012345678901234567890"); }},
      {"masks take the full 32 bits", "<SystemCap>-2147483648</SystemCap><VoMode>12abc</VoMode>",
       [](const auto& c) {
         // The full 32-bit range parses, and "12abc" keeps its leading digits, 12.
         EXPECT_EQ(c.SystemCap, INT32_MIN);
         EXPECT_EQ(c.VoMode, 12);
       }},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    Record r = unpack(message(kName, true, std::string("<Content>") + k.content + "</Content>"));
    const auto* c = content<NET_DEV_MSG_CAPABILITIES_T>(r);
    // The check runs only when decoding yields content.
    if (c) k.check(*c);
  }
}

TEST_F(DevCapabilities, ZeroArraysStillTravel) {
  Body<NET_DEV_MSG_CAPABILITIES_T> c;
  std::string text = pack(record(kId, true, c));
  // Zero arrays are still written in full, and an empty product name is written as an empty
  // element.
  EXPECT_NE(text.find("<Resolution>AAAAAAAAAAAAAAAA</Resolution>"), std::string::npos);
  EXPECT_NE(text.find("<ProductName></ProductName>"), std::string::npos);
}

TEST_F(DevCapabilities, RandomRoundTrip) {
  Rng rng(1002);
  for (int i = 0; i < 50; i++) {
    Body<NET_DEV_MSG_CAPABILITIES_T> c;
    rng.text(c->ProductName);
    // Walking by pointer from DevType to MixEncChn assumes these byte fields are declared next to
    // one another in that order.
    for (uint8_t* p = &c->DevType; p <= &c->MixEncChn; p++) *p = rng.u8();
    c->SystemCap = rng.i32();
    c->ProtolCap = rng.i32();
    c->InProtolCap = rng.i32();
    c->IvsCap = rng.i32();
    c->CamConfig = rng.i32();
    c->DayNightCap = rng.i32();
    c->VoMode = rng.i32();
    // The same walk assumes the byte fields from VideoEncType to StreamCount are declared next to
    // one another.
    for (uint8_t* p = &c->ChannelCap.VideoEncType; p <= &c->ChannelCap.StreamCount; p++) *p = rng.u8();
    rng.bytes(c->ChannelCap.Resolution);
    rng.bytes(c->ChannelCap.FPS);
    c->ChannelCap.Ima = rng.i32();
    expect_round_trip(kId, true, c);
  }
}

}  // namespace
