// Motion (id 17), masking (id 19), video-loss (id 18) and PIR (id 22) alarms
// through pack and unpack.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "param_test_util.h"
#include "protocol/device/alm_video.h"

namespace {

using namespace param_test;

class AlmVideo : public SysCodec {};

// This is the Area a zeroed struct packs to, with an empty Rects list.
const std::string kEmptyArea =
    "<Area><MaxWidth>0</MaxWidth><MaxHeight>0</MaxHeight><Count>0</Count><RectMask>0</RectMask><Rects/></Area>";

TEST_F(AlmVideo, EdgeCases) {
  NET_DEV_PARAM_MOTION_ALARM_T m{};
  m.Sensitive = 3;
  m.AlarmInterval = 10;
  NET_DEV_PARAM_HIDE_ALARM_T h{};
  h.Sensitive = 3;
  h.AlarmInterval = 10;
  // Motion packs Sensitive before AlarmInterval and masking the reverse, and the expected texts
  // pin each order.
  run_element_cases({
      {"motion: Sensitive first", packed_content(17, m),
       "<Enable>0</Enable><Sensitive>3</Sensitive><AlarmInterval>10</AlarmInterval>" + kEmptyArea + empty_week()},
      {"masking: AlarmInterval first", packed_content(19, h),
       "<Enable>0</Enable><AlarmInterval>10</AlarmInterval><Sensitive>3</Sensitive>" + kEmptyArea + empty_week()},
      {"video loss with an empty week", packed_content(18, NET_DEV_PARAM_LOST_ALARM_T{}),
       "<Enable>0</Enable><AlarmInterval>0</AlarmInterval>" + empty_week()},
  });
  const std::string swapped = "<AlarmInterval>10</AlarmInterval><Sensitive>3</Sensitive>";
  // Decoding goes by element name, so both kinds read Sensitive from the swapped order.
  EXPECT_EQ(decode<NET_DEV_PARAM_MOTION_ALARM_T>(17, swapped).Sensitive, 3);
  EXPECT_EQ(decode<NET_DEV_PARAM_HIDE_ALARM_T>(19, swapped).Sensitive, 3);
  // An unknown name such as Sensitivity leaves the field at 0.
  EXPECT_EQ(decode<NET_DEV_PARAM_HIDE_ALARM_T>(19, "<Sensitivity>3</Sensitivity>").Sensitive, 0);
}

TEST_F(AlmVideo, PirSharesVideoLoss) {
  // PIR (id 22) has its own GET and SET names yet shares the encode and decode functions of video
  // loss (id 18). That is why it is tested with the video-loss struct.
  EXPECT_EQ(wire_name(22, PT_GSET_GET), "GET_NET_DEV_PARAM_PIR_ALARM");
  EXPECT_EQ(wire_name(22, PT_GSET_SET), "SET_NET_DEV_PARAM_PIR_ALARM");
  const RegistryEntry* pir = pt_registry_find_id(22, PT_GSET_GET);
  const RegistryEntry* lost = pt_registry_find_id(18, PT_GSET_GET);
  ASSERT_TRUE(pir && lost);
  EXPECT_EQ(pir->encode, lost->encode);
  EXPECT_EQ(pir->decode, lost->decode);

  NET_DEV_PARAM_LOST_ALARM_T l{};
  l.Enable = 1;
  l.AlarmInterval = 5;
  const std::string get_pir = pack_answer(22, l);
  EXPECT_NE(get_pir.find("Name=\"GET_NET_DEV_PARAM_PIR_ALARM\" Type=\"RES\""), std::string::npos);
  NET_DEV_PARAM_LOST_ALARM_T back = unpack_text<NET_DEV_PARAM_LOST_ALARM_T>(get_pir, 22, PT_GSET_GET);
  expect_same_bytes(&back, &l, sizeof l, "PIR answer");
  // The same content under the video-loss name is id 18.
  std::string as_lost = get_pir;
  // Swapping the 9-character 'PIR_ALARM' for 'LOST_ALARM' must make the same text unpack as id 18,
  // which unpack_text checks.
  as_lost.replace(as_lost.find("PIR_ALARM"), 9, "LOST_ALARM");
  unpack_text<NET_DEV_PARAM_LOST_ALARM_T>(as_lost, 18, PT_GSET_GET);
  const std::string set_pir = pack_request(22, l);
  EXPECT_NE(set_pir.find("Name=\"SET_NET_DEV_PARAM_PIR_ALARM\" Type=\"REQ\""), std::string::npos);
  // The SET request and GET answer differ only in their head and carry the same Content.
  EXPECT_EQ(content_of(set_pir), content_of(get_pir));
}

TEST_F(AlmVideo, GoldenMotionAndMasking) {
  NET_DEV_PARAM_MOTION_ALARM_T m{};
  m.Enable = 1;
  m.Sensitive = 4;
  m.AlarmInterval = 10;
  // The braces give MaxWidth 22, MaxHeight 18, Count 1, RectMask 0xffff (65535 in the text) and
  // one rect from 0,0 to 21,17.
  m.Area = {22, 18, 1, 0xffff, {{0, 0, 21, 17}}};
  m.Week.Count = 1;
  // The day braces give Count, DayId and AllDayFlag, then one segment of Enable, start hour and
  // minute, and end hour and minute.
  m.Week.Days[0] = {1, 1, 0, {{1, 0, 0, 23, 59}}};
  const std::string week = R"(<Week><Count>1</Count><Days><Item><Count>1</Count><DayId>1</DayId>
      <AllDayFlag>0</AllDayFlag><Segs><Item><Enable>1</Enable><StartHour>0</StartHour><StartMin>0</StartMin>
      <EndHour>23</EndHour><EndMin>59</EndMin></Item></Segs></Item></Days></Week>)";
  const std::string area = R"(<Area><MaxWidth>22</MaxWidth><MaxHeight>18</MaxHeight><Count>1</Count>
      <RectMask>65535</RectMask><Rects><Item><Left>0</Left><Top>0</Top><Right>21</Right><Bottom>17</Bottom></Item>
      </Rects></Area>)";
  expect_golden(17, m, kHead + R"(Name="GET_NET_DEV_PARAM_MOTION_ALARM" Type="RES" Err="0"><Content>
    <Enable>1</Enable><Sensitive>4</Sensitive><AlarmInterval>10</AlarmInterval>)" +
                           area + week + "</Content></Message>");

  NET_DEV_PARAM_HIDE_ALARM_T h{};
  h.Enable = 1;
  h.AlarmInterval = 10;
  h.Sensitive = 4;
  // Masking reuses the motion area and week, so only the order of AlarmInterval and Sensitive sets
  // the two expected texts apart.
  h.Area = m.Area;
  h.Week = m.Week;
  expect_golden(19, h, kHead + R"(Name="GET_NET_DEV_PARAM_HIDE_ALARM" Type="RES" Err="0"><Content>
    <Enable>1</Enable><AlarmInterval>10</AlarmInterval><Sensitive>4</Sensitive>)" +
                           area + week + "</Content></Message>");
}

}  // namespace
