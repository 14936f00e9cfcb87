// Alarm host (id 47), management centre (id 48) and SIP platform (ids 49 and
// 65) settings through pack and unpack.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "protocol/device/sys_alarmhost_platform.h"
#include "codec_test_util.h"

namespace {

using namespace sys_codec;

// Fixture for ids 47, 48, 49 and 65. The suite set-up in SysCodec registers every message once
// before these tests run.
class SysPlatform : public SysCodec {};

// Fills either SIP profile struct. Random bytes go in first so numeric fields take any value, then
// each text array is rewritten as printable text shorter than its width, with zeros after it. The
// whole-struct memcmp in expect_round_trip needs this, because a text travels only up to its
// terminator and random bytes past it would not come back. It is a template so the same list of
// fourteen text fields serves both structs, which share these names.
template <class T>
void fill_sip(Rng& rng, T& s) {
  rng.bytes(&s, sizeof s);
  rng.text(s.DeviceId);
  rng.text(s.DevicePwd);
  rng.text(s.ServerId);
  rng.text(s.ServerIpAddr.Addr);
  rng.text(s.MediaCh1ID);
  rng.text(s.MediaCh2ID);
  rng.text(s.AlarmCh1ID);
  rng.text(s.AlarmCh2ID);
  rng.text(s.Owner);
  rng.text(s.Maker);
  rng.text(s.CivilCode);
  rng.text(s.ParentID);
  rng.text(s.InstallAddr);
  rng.text(s.Block);
}

// The fixed seed 47 makes the 40 passes repeatable. Each pass round-trips one random struct of
// every kind through both the GET answer and the SET request.
TEST_F(SysPlatform, RandomRoundTrip) {
  Rng rng(47);
  for (int i = 0; i < 40; i++) {
    auto a = rng.any<NET_DEV_PARAM_ALARMHOST_CFG_T>();
    // Host.Addr is text, so it is rewritten after the random fill for the same reason as in
    // fill_sip.
    rng.text(a.Host.Addr);
    expect_round_trip(47, a);

    auto c = rng.any<NET_DEV_PARAM_CMS_CFG_T>();
    rng.text(c.PuId);
    rng.text(c.PuAC);
    rng.text(c.CmsIP.Addr);
    rng.text(c.MdsIP.Addr);
    expect_round_trip(48, c);

    // No zero initialisation is needed here, because fill_sip writes every byte of g before any
    // text is set.
    NET_DEV_PARAM_GB28181_CFG_T g;
    fill_sip(rng, g);
    expect_round_trip(49, g);

    NET_DEV_PARAM_SIP_B_CFG_T b;
    fill_sip(rng, b);
    // Only the id 65 struct has Region, so it is filled here rather than in fill_sip.
    rng.text(b.Region);
    expect_round_trip(65, b);
  }
}

TEST_F(SysPlatform, EdgeCases) {
  EXPECT_EQ(wire_name(47, PT_GSET_GET), "GET_NET_DEV_PARAM_ALARMHOST_CFG");
  EXPECT_EQ(wire_name(47, PT_GSET_SET), "SET_NET_DEV_PARAM_ALARMHOST_CFG");

  // Enable keeps 256 and Protol keeps 70000, so the first is wider than a byte and the second
  // wider than 16 bits. Type inside Content is read as an ordinary struct field, not confused with
  // the Type attribute of Message.
  run_decode_cases<NET_DEV_PARAM_ALARMHOST_CFG_T>(
      47, {{"32-bit Enable, Type as an element", "<Enable>256</Enable><Type>2</Type><Protol>70000</Protol>",
            [](const NET_DEV_PARAM_ALARMHOST_CFG_T& a) {
              EXPECT_EQ(a.Enable, 256);
              EXPECT_EQ(a.Type, 2);
              EXPECT_EQ(a.Protol, 70000);
            }}});
  // An Addr straight under Content belongs to no server and is ignored. Each Addr is taken only
  // inside its own CmsIP or MdsIP, even when MdsIP comes first.
  run_decode_cases<NET_DEV_PARAM_CMS_CFG_T>(
      48, {
              {"32-bit Enable", "<Enable>256</Enable>",
               [](const NET_DEV_PARAM_CMS_CFG_T& c) { EXPECT_EQ(c.Enable, 256); }},
              {"Addr under Content fills neither server", "<Addr>192.0.2.5</Addr>",
               [](const NET_DEV_PARAM_CMS_CFG_T& c) {
                 EXPECT_STREQ(c.CmsIP.Addr, "");
                 EXPECT_STREQ(c.MdsIP.Addr, "");
               }},
              {"servers stay apart", "<MdsIP><Addr>m</Addr></MdsIP><CmsIP><Addr>c</Addr></CmsIP>",
               [](const NET_DEV_PARAM_CMS_CFG_T& c) {
                 EXPECT_STREQ(c.CmsIP.Addr, "c");
                 EXPECT_STREQ(c.MdsIP.Addr, "m");
               }},
          });

  // One text serves both SIP structs. Enable 256 and ServerPort -1 probe width and wrap, and the
  // over-long texts probe cutting. LongitTude, spelled differently from the field LongtiTude, must
  // not overwrite it.
  const std::string sip =
      "<Enable>256</Enable><LatiTude>-33</LatiTude><LongtiTude>-151</LongtiTude><ServerPort>-1</ServerPort>"
      "<DevicePwd>" + repeat('p', 20) + "</DevicePwd><CivilCode>" + repeat('c', 40) +
      "</CivilCode><ServerIpAddr><Addr>" + repeat('s', 300) + "</Addr></ServerIpAddr>"
      "<Region>north</Region><SecrectAttr>1</SecrectAttr><LongitTude>9</LongitTude>";
  auto check_sip = [](const auto& s) {
    // 256 wraps to 0, so Enable is 8 bits wide in both SIP structs.
    EXPECT_EQ(s.Enable, 0);
    EXPECT_EQ(s.LatiTude, -33);
    EXPECT_EQ(s.LongtiTude, -151);
    // -1 read into 16 unsigned bits gives 65535.
    EXPECT_EQ(s.ServerPort, 65535);
    // 20 characters cut to 15 leave one byte for the terminator; likewise 40 becomes 31 and 300
    // becomes 255 below.
    EXPECT_EQ(std::string(s.DevicePwd), repeat('p', 15));
    EXPECT_EQ(std::string(s.CivilCode), repeat('c', 31));
    EXPECT_EQ(std::string(s.ServerIpAddr.Addr), repeat('s', 255));
    EXPECT_EQ(s.SecrectAttr, 1);
  };
  // The id 49 struct has no Region, so the Region element must be skipped without disturbing any
  // other field.
  run_decode_cases<NET_DEV_PARAM_GB28181_CFG_T>(
      49, {{"8-bit Enable, irregular names; Region skipped", sip, check_sip}});
  // For id 65 the same text also fills Region. When Region is absent it stays empty, while its
  // neighbours DeviceId and ServerId are still read.
  run_decode_cases<NET_DEV_PARAM_SIP_B_CFG_T>(
      65, {
              {"the same text with its Region", sip,
               [&](const NET_DEV_PARAM_SIP_B_CFG_T& s) {
                 check_sip(s);
                 EXPECT_STREQ(s.Region, "north");
               }},
              {"no Region: empty", "<DeviceId>d</DeviceId><ServerId>s</ServerId>",
               [](const NET_DEV_PARAM_SIP_B_CFG_T& s) {
                 EXPECT_STREQ(s.Region, "");
                 EXPECT_STREQ(s.DeviceId, "d");
                 EXPECT_STREQ(s.ServerId, "s");
               }},
          });
}

TEST_F(SysPlatform, GoldenAlarmHostAndCentre) {
  // Zero initialisation leaves every unset byte zero, so the expected text can give a known value
  // for each field.
  NET_DEV_PARAM_ALARMHOST_CFG_T a{};
  a.Enable = 1;
  std::strcpy(a.Host.Addr, "alarm.example.org");
  a.Port = 7200;
  a.Type = 1;
  a.Protol = 2;
  // A SET request carries Type REQ and no Err attribute, and the text ends with a newline after
  // </Message>. Fields appear as Enable, Host with its nested Addr, Port, Type, Protol.
  const std::string alarm = std::string(kHead) +
      "Name=\"SET_NET_DEV_PARAM_ALARMHOST_CFG\" Type=\"REQ\"><Content><Enable>1</Enable>"
      "<Host><Addr>alarm.example.org</Addr></Host><Port>7200</Port><Type>1</Type><Protol>2</Protol>"
      "</Content></Message>\n";
  expect_golden_request(47, a, alarm);

  NET_DEV_PARAM_CMS_CFG_T c{};
  c.Enable = 1;
  std::strcpy(c.PuId, "PU-0001");
  std::strcpy(c.PuAC, "ac");
  std::strcpy(c.CmsIP.Addr, "192.0.2.30");
  std::strcpy(c.MdsIP.Addr, "192.0.2.31");
  c.CmsPort = 9000;
  c.MdsPort = 9100;
  c.TransProtol = 1;
  c.State = 3;
  // A GET answer carries Type RES with Err 0. The two server addresses stay nested in CmsIP and
  // MdsIP, each followed later by its own port.
  const std::string cms = std::string(kHead) +
      "Name=\"GET_NET_DEV_PARAM_CMS_CFG\" Type=\"RES\" Err=\"0\"><Content><Enable>1</Enable><PuId>PU-0001</PuId>"
      "<PuAC>ac</PuAC><CmsIP><Addr>192.0.2.30</Addr></CmsIP><MdsIP><Addr>192.0.2.31</Addr></MdsIP>"
      "<CmsPort>9000</CmsPort><MdsPort>9100</MdsPort><TransProtol>1</TransProtol><State>3</State>"
      "</Content></Message>\n";
  expect_golden_answer(48, c, cms);
}

// Sets the same sample values in either SIP struct, so both expected texts can end with kSipTail.
template <class T>
void sample_sip(T& s) {
  std::strcpy(s.DeviceId, "34020000001320000001");
  std::strcpy(s.DevicePwd, "sip-pw");
  std::strcpy(s.ServerId, "34020000002000000001");
  std::strcpy(s.ServerIpAddr.Addr, "192.0.2.40");
  s.ServerPort = 5060;
  s.LocalMsgPort = 5061;
  s.Enable = 1;
  s.DefStream = 0;
  s.ProtocolType = 1;
  s.Parental = 0;
  s.Expires = 3600;
  s.RegInterval = 60;
  s.Heartbeat = 30;
  s.TimeOutCnt = 3;
  s.SecrectAttr = 0;
  std::strcpy(s.MediaCh1ID, "m1");
  std::strcpy(s.MediaCh2ID, "m2");
  std::strcpy(s.AlarmCh1ID, "a1");
  std::strcpy(s.AlarmCh2ID, "a2");
  std::strcpy(s.Owner, "owner");
  std::strcpy(s.Maker, "maker");
  std::strcpy(s.CivilCode, "3402");
  std::strcpy(s.ParentID, "p");
  std::strcpy(s.InstallAddr, "gate");
  s.LatiTude = 31;
  s.LongtiTude = -121;
  std::strcpy(s.Block, "b");
}

// Everything that follows ServerId for id 49, or follows Region for id 65, where Region sits
// between ServerId and ServerIpAddr. LongtiTude keeps its sign, -121.
const char kSipTail[] =
    "<ServerIpAddr><Addr>192.0.2.40</Addr></ServerIpAddr><ServerPort>5060</ServerPort>"
    "<LocalMsgPort>5061</LocalMsgPort><Enable>1</Enable><DefStream>0</DefStream><ProtocolType>1</ProtocolType>"
    "<Parental>0</Parental><Expires>3600</Expires><RegInterval>60</RegInterval><Heartbeat>30</Heartbeat>"
    "<TimeOutCnt>3</TimeOutCnt><SecrectAttr>0</SecrectAttr><MediaCh1ID>m1</MediaCh1ID><MediaCh2ID>m2</MediaCh2ID>"
    "<AlarmCh1ID>a1</AlarmCh1ID><AlarmCh2ID>a2</AlarmCh2ID><Owner>owner</Owner><Maker>maker</Maker>"
    "<CivilCode>3402</CivilCode><ParentID>p</ParentID><InstallAddr>gate</InstallAddr><LatiTude>31</LatiTude>"
    "<LongtiTude>-121</LongtiTude><Block>b</Block></Content></Message>\n";

// Covers id 49 as a GET answer and id 65 as a SET request; only the Name, Type and Err attributes
// and the Region element differ.
TEST_F(SysPlatform, GoldenSipProfiles) {
  NET_DEV_PARAM_GB28181_CFG_T g{};
  sample_sip(g);
  const std::string gb = std::string(kHead) +
      "Name=\"GET_NET_DEV_PARAM_GB28181_CFG\" Type=\"RES\" Err=\"0\"><Content>"
      "<DeviceId>34020000001320000001</DeviceId><DevicePwd>sip-pw</DevicePwd>"
      "<ServerId>34020000002000000001</ServerId>" + kSipTail;
  expect_golden_answer(49, g, gb);

  NET_DEV_PARAM_SIP_B_CFG_T b{};
  sample_sip(b);
  std::strcpy(b.Region, "east");
  const std::string sipb = std::string(kHead) +
      "Name=\"SET_NET_DEV_PARAM_SIP_B_CFG\" Type=\"REQ\"><Content>"
      "<DeviceId>34020000001320000001</DeviceId><DevicePwd>sip-pw</DevicePwd>"
      "<ServerId>34020000002000000001</ServerId><Region>east</Region>" + kSipTail;
  expect_golden_request(65, b, sipb);
}

}  // namespace
