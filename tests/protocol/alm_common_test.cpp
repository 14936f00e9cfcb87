// The week schedule, the alarm linkage record and the parameter query that
// the per-instance GET requests carry, through pack and unpack.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "param_test_util.h"
#include "protocol/device/alm_io.h"
#include "protocol/device/alm_video.h"

namespace {

using namespace param_test;

class AlmCommon : public SysCodec {};

// The week of a video-loss record (id 18), whose content is little else.
std::string week_of(const NET_DEV_WEEK_SCHED_T& w) {
  // Packs a video-loss record that is zero but for its Week and keeps the text from the <Week> tag
  // on.
  NET_DEV_PARAM_LOST_ALARM_T l{};
  l.Week = w;
  std::string c = packed_content(18, l);
  return c.substr(c.find("<Week>"));
}

// Returns only the Week of the decoded video-loss record, so the text may hold the Week element
// alone.
NET_DEV_WEEK_SCHED_T decode_week(const std::string& week) {
  return decode<NET_DEV_PARAM_LOST_ALARM_T>(18, week).Week;
}

std::string day(int count, const std::string& segs) {
  return el("Item", el("Count", count) + "<DayId>0</DayId><AllDayFlag>0</AllDayFlag>" + el("Segs", segs));
}

TEST_F(AlmCommon, WeekScheduleEdgeCases) {
  NET_DEV_WEEK_SCHED_T w{};
  const std::string empty_day = day(0, "");
  // An out-of-range Count is packed as stored, but the day items written are capped: 9 and -1 both
  // give eight.
  w.Count = 9;
  std::string nine = week_of(w);
  w.Count = -1;
  std::string minus = week_of(w);
  // A day Count of 5 likewise packs only four zero segments.
  NET_DEV_WEEK_SCHED_T five{};
  five.Count = 1;
  five.Days[0].Count = 5;
  run_element_cases({
      {"Count 0: empty Days", week_of(NET_DEV_WEEK_SCHED_T{}), empty_week()},
      {"Count 9: eight days", nine, "<Week><Count>9</Count><Days>" + std::string() + empty_day + empty_day +
                                         empty_day + empty_day + empty_day + empty_day + empty_day + empty_day +
                                         "</Days></Week>"},
      {"Count -1: eight days", minus, "<Week><Count>-1</Count><Days>" + empty_day + empty_day + empty_day +
                                           empty_day + empty_day + empty_day + empty_day + empty_day +
                                           "</Days></Week>"},
      {"day Count 5: four segments", week_of(five),
       "<Week><Count>1</Count><Days>" + day(5, items(zero_seg(), 4)) + "</Days></Week>"},
  });

  const std::string full_day = day(1, "<Item><StartHour>300</StartHour></Item>");
  std::string nine_days;
  for (int i = 0; i < 9; i++) nine_days += full_day;
  // Of nine day items eight are read; index 7 keeps the low byte of 300, which is 300 − 256 = 44.
  EXPECT_EQ(decode_week("<Week><Count>9</Count><Days>" + nine_days + "</Days></Week>").Days[7].Segs[0].StartHour,
            44);
  NET_DEV_WEEK_SCHED_T back = decode_week("<Week><Count>-1</Count><Days>" + nine_days + "</Days></Week>");
  EXPECT_EQ(back.Count, -1);
  EXPECT_EQ(back.Days[7].Count, 1);

  const std::string other = "<Day>" + full_day + "</Day>";
  // The <Day> child takes the first slot without being read as a day, leaving Days[0] zero; the
  // two items after it fill slots 1 and 2.
  NET_DEV_WEEK_SCHED_T three = decode_week("<Week><Count>3</Count><Days>" + other + full_day + full_day +
                                           "</Days></Week>");
  EXPECT_EQ(three.Days[0].Count, 0);
  EXPECT_EQ(three.Days[1].Count, 1);
  EXPECT_EQ(three.Days[2].Count, 1);
  // With Count 2 only two children are read, the <Day> one among them, so Days[2] stays zero.
  NET_DEV_WEEK_SCHED_T two = decode_week("<Week><Count>2</Count><Days>" + other + full_day + full_day +
                                         "</Days></Week>");
  EXPECT_EQ(two.Days[1].Count, 1);
  EXPECT_EQ(two.Days[2].Count, 0);
  // Days comes before Count here, so it is read while Count is still 0 and no day is kept.
  NET_DEV_WEEK_SCHED_T late = decode_week("<Week><Days>" + full_day + "</Days><Count>1</Count></Week>");
  EXPECT_EQ(late.Count, 1);
  EXPECT_TRUE(all_zero(late.Days, sizeof late.Days));
  // Inside a day the same holds: the segment before the day's Count is not read.
  NET_DEV_WEEK_SCHED_T late_seg =
      decode_week("<Week><Count>1</Count><Days><Item><Segs><Item><Enable>1</Enable></Item></Segs><Count>1</Count>"
                  "</Item></Days></Week>");
  EXPECT_EQ(late_seg.Days[0].Count, 1);
  EXPECT_EQ(late_seg.Days[0].Segs[0].Enable, 0);
}

TEST_F(AlmCommon, LinkageRecordEdgeCases) {
  const std::string packed = packed_content(23, NET_DEV_PARAM_ALARM_JOINT_T{});
  EXPECT_NE(packed.find("<AlarmSource><AlarmType>0</AlarmType><AlarmNo>0</AlarmNo></AlarmSource>"),
            std::string::npos);
  // In base64, 16 zero bytes are 22 'A's and '==', and 36 zero bytes are 48 'A's, since 36 ÷ 3 × 4
  // = 48.
  EXPECT_NE(packed.find("<TypeMask>0</TypeMask><AlarmOutMask>" + repeat('A', 22) + "==</AlarmOutMask><RecordChannMask>" +
                        repeat('A', 48) + "</RecordChannMask><SnapChannMask>" + repeat('A', 48) + "</SnapChannMask>"),
            std::string::npos);
  EXPECT_EQ(occurrences(packed, "<Item><Action>0</Action><No>0</No><Res>AAA=</Res></Item>"), 36u);

  run_decode_cases<NET_DEV_PARAM_ALARM_JOINT_T>(
      23, {
              {"AlarmOutMask of 17 bytes is dropped, of 3 fills 3",
               "<Process><AlarmOutMask>" + repeat('/', 20) + "//8=</AlarmOutMask><RecordChannMask>AQID"
               "</RecordChannMask><TypeMask>-1</TypeMask></Process>",
               [](const NET_DEV_PARAM_ALARM_JOINT_T& j) {
                 // 24 characters with one '=' decode to 17 bytes, one more than the mask's 16, so
                 // none is kept.
                 EXPECT_TRUE(all_zero(j.Process.AlarmOutMask, 16));
                 // AQID decodes to the bytes 1, 2, 3.
                 EXPECT_EQ(j.Process.RecordChannMask[2], 3);
                 EXPECT_TRUE(all_zero(j.Process.RecordChannMask + 3, 33));
                 EXPECT_EQ(j.Process.TypeMask, -1);
               }},
              {"RecordChannMask of 40 bytes is dropped, the rest read",
               "<AlarmSource><AlarmType>65537</AlarmType><AlarmNo>3</AlarmNo></AlarmSource><Process>"
               "<RecordChannMask>" + repeat('A', 52) + "AA==</RecordChannMask><SnapChannMask>AQ==</SnapChannMask>"
               "</Process>",
               [](const NET_DEV_PARAM_ALARM_JOINT_T& j) {
                 EXPECT_EQ(j.AlarmSource.AlarmType, 1);
                 EXPECT_EQ(j.AlarmSource.AlarmNo, 3);
                 // 52 'A's and 'AA==' decode to 42 − 2 = 40 bytes, more than 36, so this mask is
                 // dropped while AlarmSource and SnapChannMask are still read.
                 EXPECT_TRUE(all_zero(j.Process.RecordChannMask, 36));
                 EXPECT_EQ(j.Process.SnapChannMask[0], 1);
               }},
              {"Ptzs of 40 Items reads 36",
               "<Process><Ptzs>" + items("<Action>-1</Action><No>256</No><Res>AQI=</Res>", 40) + "</Ptzs></Process>",
               [](const NET_DEV_PARAM_ALARM_JOINT_T& j) {
                 // Only 36 of the 40 items are read; -1 and 256 keep their low byte, 255 and 0,
                 // and AQI= decodes to 1, 2.
                 EXPECT_EQ(j.Process.Ptzs[35].Action, 255);
                 EXPECT_EQ(j.Process.Ptzs[35].No, 0);
                 EXPECT_EQ(j.Process.Ptzs[35].Res[1], 2);
               }},
          });
}

TEST_F(AlmCommon, ParameterQueryEdgeCases) {
  struct Case {
    int id;
    NET_DEV_PARAM_QUERY_T q;
    std::string content;
  };
  NET_DEV_PARAM_QUERY_T src{23, {}};
  src.Param.AlarmSource = {1, 3};
  // ParamId chooses the member packed into Param: 20 AlarmInNo, 21 AlarmOutNo, 23 AlarmSource, 30
  // CruiseNo, 34 SerialNo; the last case's message id 20 does not make ParamId 22 pick one.
  const Case cases[] = {
      {20, {20, {7}}, "<ParamId>20</ParamId><Param><AlarmInNo>7</AlarmInNo></Param>"},
      {21, {21, {2}}, "<ParamId>21</ParamId><Param><AlarmOutNo>2</AlarmOutNo></Param>"},
      {23, src, "<ParamId>23</ParamId><Param><AlarmSource><AlarmType>1</AlarmType><AlarmNo>3</AlarmNo></AlarmSource>"
                "</Param>"},
      {30, {30, {3}}, "<ParamId>30</ParamId><Param><CruiseNo>3</CruiseNo></Param>"},
      {34, {34, {-2}}, "<ParamId>34</ParamId><Param><SerialNo>-2</SerialNo></Param>"},
      {20, {22, {5}}, "<ParamId>22</ParamId><Param></Param>"},  // no member for another id
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    const std::string text = pack(c.id, PT_GSET_GET, 0, &c.q, sizeof c.q);
    expect_same_elements("<C>" + content_of(text) + "</C>", "<C>" + c.content + "</C>");
    NET_DEV_PARAM_QUERY_T back = unpack_text<NET_DEV_PARAM_QUERY_T>(text, c.id, PT_GSET_GET);
    NET_DEV_PARAM_QUERY_T want = c.q;
    // With nothing of Param sent for ParamId 22, the decoded query holds 0 where the case stored
    // 5.
    if (c.q.ParamId == 22) want.Param.AlarmInNo = 0;
    expect_same_bytes(&back, &want, sizeof want, "query decoded");
  }

  // With no content each of these GET requests packs an empty Content and decodes to an all-zero
  // query whose record still has the size of one query struct.
  for (int id : {20, 21, 23, 30, 34}) {
    SCOPED_TRACE(id);
    const std::string text = pack(id, PT_GSET_GET, 0, nullptr, 0);
    EXPECT_EQ(content_of(text), "");
    NET_DEV_PARAM_QUERY_T q = unpack_text<NET_DEV_PARAM_QUERY_T>(text, id, PT_GSET_GET);
    EXPECT_TRUE(all_zero(&q, sizeof q));
    // The other GET requests stay envelope only.
    MessageRecord* r = nullptr;
    int rc = 0;
    r = pt_unpack_message(text.c_str(), &rc);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->content_size, sizeof(NET_DEV_PARAM_QUERY_T));
    pt_free_message(r);
  }

  // Wraps a content in a hand-written GET request, so element mixes the packer never writes can be
  // decoded.
  auto decode_query = [](int id, const std::string& content) {
    return unpack_text<NET_DEV_PARAM_QUERY_T>(
        kHead + "Name=\"" + wire_name(id, PT_GSET_GET) + "\" Type=\"REQ\"><Content>" + content + "</Content></Message>",
        id, PT_GSET_GET);
  };
  // SerialNo is read though ParamId is 20, and its 7 shows through AlarmInNo, the two sharing the
  // same bytes.
  NET_DEV_PARAM_QUERY_T serial_in_20 = decode_query(20, "<ParamId>20</ParamId><Param><SerialNo>7</SerialNo></Param>");
  EXPECT_EQ(serial_in_20.ParamId, 20);
  EXPECT_EQ(serial_in_20.Param.AlarmInNo, 7);
  // Param members are read in order, each over what the one before left: AlarmInNo's -1 leaves
  // 0xffff in AlarmType, and AlarmNo keeps 65538 − 65536 = 2.
  NET_DEV_PARAM_QUERY_T last_wins = decode_query(
      23, "<Param><AlarmInNo>-1</AlarmInNo><AlarmSource><AlarmNo>65538</AlarmNo></AlarmSource></Param>");
  EXPECT_EQ(last_wins.Param.AlarmSource.AlarmType, 0xffff);  // left by AlarmInNo
  EXPECT_EQ(last_wins.Param.AlarmSource.AlarmNo, 2);

  // A query shorter than its struct is refused.
  int32_t short_query = 20;
  // Four bytes of content where a whole NET_DEV_PARAM_QUERY_T is needed.
  MessageRecord r = envelope(20, PT_GSET_GET, 0, &short_query, sizeof short_query);
  char buf[512];
  EXPECT_EQ(pt_pack_message(&r, buf, sizeof buf), PT_ERR_NOT_MESSAGE);
}

TEST_F(AlmCommon, GoldenQueryAndWeek) {
  NET_DEV_PARAM_QUERY_T q{23, {}};
  q.Param.AlarmSource = {2, 5};
  const std::string golden = kHead + R"(Name="GET_NET_DEV_PARAM_ALARM_JOINT" Type="REQ">
    <Session>42</Session><Channel>1</Channel>
    <Content><ParamId>23</ParamId>
      <Param><AlarmSource><AlarmType>2</AlarmType><AlarmNo>5</AlarmNo></AlarmSource></Param>
    </Content></Message>)";
  MessageRecord r = envelope(23, PT_GSET_GET, 0, &q, sizeof q);
  // Session and channel match the golden's Session and Channel elements.
  std::strcpy(r.session, "42");
  r.channel = 1;
  expect_same_elements(pack_record(r), golden);
  NET_DEV_PARAM_QUERY_T back = unpack_text<NET_DEV_PARAM_QUERY_T>(golden, 23, PT_GSET_GET);
  expect_same_bytes(&back, &q, sizeof q, "query");

  NET_DEV_PARAM_LOST_ALARM_T l{};
  l.Enable = 1;
  l.AlarmInterval = 30;
  l.Week.Count = 2;
  // Positional order: Count, DayId, AllDayFlag, then each segment's Enable, StartHour, StartMin,
  // EndHour, EndMin, as the golden below shows.
  l.Week.Days[0] = {1, 0, 0, {{1, 8, 0, 12, 30}}};
  // Values such as -1, 25 and 61 are packed as stored, with no range check.
  l.Week.Days[1] = {2, 6, 1, {{1, 0, 0, 23, 59}, {-1, 25, 61, 0, 0}}};
  expect_golden(18, l, kHead + R"(Name="GET_NET_DEV_PARAM_LOST_ALARM" Type="RES" Err="0"><Content>
    <Enable>1</Enable><AlarmInterval>30</AlarmInterval>
    <Week><Count>2</Count><Days>
      <Item><Count>1</Count><DayId>0</DayId><AllDayFlag>0</AllDayFlag><Segs>
        <Item><Enable>1</Enable><StartHour>8</StartHour><StartMin>0</StartMin><EndHour>12</EndHour><EndMin>30</EndMin></Item>
      </Segs></Item>
      <Item><Count>2</Count><DayId>6</DayId><AllDayFlag>1</AllDayFlag><Segs>
        <Item><Enable>1</Enable><StartHour>0</StartHour><StartMin>0</StartMin><EndHour>23</EndHour><EndMin>59</EndMin></Item>
        <Item><Enable>-1</Enable><StartHour>25</StartHour><StartMin>61</StartMin><EndHour>0</EndHour><EndMin>0</EndMin></Item>
      </Segs></Item>
    </Days></Week>
  </Content></Message>)");
}

}  // namespace
