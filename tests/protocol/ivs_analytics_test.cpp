// Video analytics: AVD (id 51), PEA and OSC (id 52) and CPC (id 53) through
// pack and unpack.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "param_test_util.h"
#include "protocol/device/ivs_analytics.h"

namespace {

using namespace param_test;

// Every case here goes through the system codec fixture from param_test: ids 51, 52 and 53 pick
// the AVD, PEA/OSC and CPC structs.
class IvsAnalytics : public SysCodec {};

// Builds the X and Y elements of one point. line() puts two such points under Start and End inside
// Line.
std::string point(int x, int y) { return el("X", x) + el("Y", y); }
std::string line(int x0, int y0, int x1, int y1) {
  return el("Line", el("Start", point(x0, y0)) + el("End", point(x1, y1)));
}

// 39 'A' characters and one '=' make 40 characters: 10 groups of three bytes less one padding
// byte, 29 bytes.
const std::string kAvdSlot = "<Enable>0</Enable><Level>0</Level><AlarmTimes>0</AlarmTimes><Res>" +
                             std::string(39, 'A') + "=</Res>";  // 29 bytes

TEST_F(IvsAnalytics, AvdEdgeCases) {
  // An all-zero struct still writes its empty Week and all five Rules slots, since Rules is a
  // fixed array.
  run_element_cases({{"all zero", packed_content(51, NET_DEV_PARAM_AVD_CFG_T{}),
                      "<Enable>0</Enable><Res>0</Res><DetectInterval>0</DetectInterval>" + empty_week() + "<Rules>" +
                          items(kAvdSlot, 5) + "</Rules>"}});
  const std::string slot = "<Item><Enable>1</Enable></Item>";
  run_decode_cases<NET_DEV_PARAM_AVD_CFG_T>(
      51, {
              {"seven Items: five read", "<Rules>" + slot + slot + slot + slot + slot + slot + slot + "</Rules>",
               [](const NET_DEV_PARAM_AVD_CFG_T& a) {
                 // Only five slots exist, so Items six and seven are dropped and all five read 1.
                 for (const auto& r : a.Rules) EXPECT_EQ(r.Enable, 1);
               }},
              {"a first child of another name",
               "<Rules><Rule><Enable>1</Enable></Rule>" + slot + slot + slot + slot + slot + "</Rules>",
               [](const NET_DEV_PARAM_AVD_CFG_T& a) {
                 // The differently named first child uses up slot 0. The five Items then fill
                 // slots 1 to 4, and the fifth finds no slot.
                 EXPECT_EQ(a.Rules[0].Enable, 0);
                 EXPECT_EQ(a.Rules[4].Enable, 1);
               }},
              {"slot Res of 28 bytes fills 28, of 30 is dropped",
               "<Rules><Item><Res>" + repeat('/', 36) + "/w==</Res></Item><Item><Res>" + repeat('/', 40) +
                   "</Res></Item></Rules>",
               [](const NET_DEV_PARAM_AVD_CFG_T& a) {
                 // 36 '/' plus "/w==" make 40 characters with two padding bytes, 28 bytes whose
                 // last is 0xff. 40 '/' make 30 bytes, more than 29, so that slot's Res stays
                 // zero.
                 EXPECT_EQ(a.Rules[0].Res[27], 0xff);
                 EXPECT_EQ(a.Rules[0].Res[28], 0);
                 EXPECT_TRUE(all_zero(a.Rules[1].Res, 29));
               }},
              {"low bits", "<DetectInterval>65537</DetectInterval><Rules><Item><AlarmTimes>257</AlarmTimes></Item>"
                           "</Rules><Res>300</Res>",
               [](const NET_DEV_PARAM_AVD_CFG_T& a) {
                 // Low bits are kept: 65537 gives 1 in 16 bits, 257 gives 1 in 8 bits, and 300
                 // gives 44.
                 EXPECT_EQ(a.DetectInterval, 1);
                 EXPECT_EQ(a.Rules[0].AlarmTimes, 1);
                 EXPECT_EQ(a.Res, 44);
               }},
              {"Rules before Week: both read",
               "<Rules>" + slot + "</Rules><Week><Count>1</Count><Days><Item><DayId>3</DayId></Item></Days></Week>",
               [](const NET_DEV_PARAM_AVD_CFG_T& a) {
                 EXPECT_EQ(a.Rules[0].Enable, 1);
                 EXPECT_EQ(a.Week.Days[0].DayId, 3);
               }},
          });
}

// A PEA/OSC struct with one rule of the given kind.
std::unique_ptr<NET_DEV_PARAM_PEAOSC_CFG_T> one_rule(int32_t type) {
  // One rule of the given RuleType, with RuleCount 1 so that rule is written. The caller fills the
  // arm's fields.
  auto c = std::make_unique<NET_DEV_PARAM_PEAOSC_CFG_T>();
  c->RuleCount = 1;
  c->Rules[0].Param.RuleType = type;
  return c;
}

// The Rule element of the first rule as packed.
std::string rule_of(const NET_DEV_PARAM_PEAOSC_CFG_T& c) {
  std::string s = packed_content(52, c);
  size_t b = s.find("<RuleType>");
  size_t e = s.find("</Param>");
  return b == std::string::npos || e == std::string::npos ? "<none>" : s.substr(b, e - b);
}

TEST_F(IvsAnalytics, PeaOscRuleKinds) {
  auto trip = one_rule(0);
  // TripWire is the line (1,2)-(3,4) with Cross 5. WrongDir gets the same values, and its last
  // field is written as Res.
  trip->Rules[0].Param.Rule.TripWire = {{{1, 2}, {3, 4}}, 5};
  auto wrong = one_rule(8);
  wrong->Rules[0].Param.Rule.WrongDir = {{{1, 2}, {3, 4}}, 5};
  auto peri = one_rule(2);
  peri->Rules[0].Param.Rule.Perimeter.Polygon = {3, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}};
  peri->Rules[0].Param.Rule.Perimeter.Mode = 1;
  auto empty_poly = one_rule(3);
  auto twelve = one_rule(6);
  // Count of 12 still writes eight Points, the polygon's capacity, while Count itself stays 12.
  twelve->Rules[0].Param.Rule.MotionDetec.Polygon.Count = 12;
  auto left = one_rule(4);
  auto take = one_rule(5);
  const std::string pts3 = items(point(1, 1), 1) + items(point(2, 2), 1) + items(point(3, 3), 1);
  run_element_cases({
      {"TripWire", rule_of(*trip), "<RuleType>0</RuleType><Rule><TripWire>" + line(1, 2, 3, 4) +
                                       "<Cross>5</Cross></TripWire></Rule>"},
      {"WrongDir: the same line, then Res", rule_of(*wrong),
       "<RuleType>8</RuleType><Rule><WrongDir>" + line(1, 2, 3, 4) + "<Res>5</Res></WrongDir></Rule>"},
      {"Perimeter of three points", rule_of(*peri),
       "<RuleType>2</RuleType><Rule><Perimeter><Polygon><Count>3</Count><Points>" + pts3 +
           "</Points></Polygon><Mode>1</Mode></Perimeter></Rule>"},
      {"Loiter with Count 0", rule_of(*empty_poly),
       "<RuleType>3</RuleType><Rule><Loiter><Polygon><Count>0</Count><Points/></Polygon><Duration>0</Duration>"
       "</Loiter></Rule>"},
      {"MotionDetec with Count 12: eight points", rule_of(*twelve),
       "<RuleType>6</RuleType><Rule><MotionDetec><Polygon><Count>12</Count><Points>" + items(point(0, 0), 8) +
           "</Points></Polygon><Res>0</Res></MotionDetec></Rule>"},
      {"Left: the polygon alone", rule_of(*left),
       "<RuleType>4</RuleType><Rule><Left><Polygon><Count>0</Count><Points/></Polygon></Left></Rule>"},
      {"Take: the polygon alone", rule_of(*take),
       "<RuleType>5</RuleType><Rule><Take><Polygon><Count>0</Count><Points/></Polygon></Take></Rule>"},
  });
  for (int32_t type : {1, 9, -1}) {
    auto none = one_rule(type);
    // RuleTypes 1, 9 and -1 select no arm, so the bytes set through TripWire are not written and
    // Rule comes out empty.
    none->Rules[0].Param.Rule.TripWire.Cross = 7;  // bytes of no arm
    EXPECT_EQ(rule_of(*none), "<RuleType>" + std::to_string(type) + "</RuleType><Rule />");
  }

  // A Perimeter under RuleType 0: the polygon's bytes, written back as a line.
  const std::string text =
      "<RuleCount>1</RuleCount><Rules><Item><Param><RuleType>0</RuleType><Rule><Perimeter><Polygon>"
      "<Count>65538</Count><Points>" + items(point(3, 4), 1) + items(point(5, 6), 1) +
      "</Points></Polygon></Perimeter></Rule></Param></Item></Rules>";
  // Decoding fills Perimeter's bytes. Packing under RuleType 0 then writes those bytes through the
  // TripWire arm.
  auto c = std::make_unique<NET_DEV_PARAM_PEAOSC_CFG_T>(decode<NET_DEV_PARAM_PEAOSC_CFG_T>(52, text));
  EXPECT_EQ(c->Rules[0].Param.RuleType, 0);
  EXPECT_EQ(c->Rules[0].Param.Rule.Perimeter.Polygon.Count, 65538);
  // Count 65538 is 1*65536 + 2. Read as two 16-bit halves, low first, it gives Start X 2 and Y 1.
  // Points[0] (3,4) becomes End, and Points[1] with X 5, Y 6 becomes Cross, 6*65536 + 5 = 393221.
  EXPECT_EQ(rule_of(*c), "<RuleType>0</RuleType><Rule><TripWire>" + line(2, 1, 3, 4) +
                             "<Cross>393221</Cross></TripWire></Rule>");
}

TEST_F(IvsAnalytics, PeaOscEdgeCases) {
  auto nine = std::make_unique<NET_DEV_PARAM_PEAOSC_CFG_T>();
  nine->RuleCount = 9;
  // RuleCount 9 writes only eight rules, the capacity of Rules.
  EXPECT_EQ(occurrences(packed_content(52, *nine), "<Param>"), 8u);
  auto zero = std::make_unique<NET_DEV_PARAM_PEAOSC_CFG_T>();
  zero->DetectInterval = 5;
  const std::string z = packed_content(52, *zero);
  EXPECT_NE(z.find("<RuleCount>0</RuleCount><Rules /><AnalyticsSet>"), std::string::npos);
  // Res2 is two zero bytes, written as one padded Base64 group.
  EXPECT_NE(z.find("<DetectInterval>5</DetectInterval><Res2>AAA=</Res2>"), std::string::npos);

  auto filters = one_rule(1);
  // FilterWH and FilterSize share the Filter bytes. Each FilterType writes the same four values
  // through a different member.
  NET_DEV_PEA_SIZE_FILTER_T& sf = filters->Rules[0].Limit.SizeFilter;
  sf.Filter.FilterWH = {1, 2, 3, 4};
  auto filter_of = [&](uint8_t type) {
    sf.FilterType = type;
    std::string s = packed_content(52, *filters);
    size_t b = s.find("<Filter>") != std::string::npos ? s.find("<Filter>") : s.find("<Filter />");
    return s.substr(b, s.find("</SizeFilter>") - b);
  };
  // FilterType 0 reads {1,2} as MinSize 2*65536 + 1 = 131073 and {3,4} as MaxSize 4*65536 + 3 =
  // 262147.
  EXPECT_EQ(filter_of(0), "<Filter><FilterSize><MinSize>131073</MinSize><MaxSize>262147</MaxSize></FilterSize></Filter>");
  EXPECT_EQ(filter_of(1), "<Filter><FilterWH><MinWidth>1</MinWidth><MaxWidth>2</MaxWidth><MinHeight>3</MinHeight>"
                          "<MaxHeight>4</MaxHeight></FilterWH></Filter>");
  // FilterType 2 selects no member and writes an empty Filter.
  EXPECT_EQ(filter_of(2), "<Filter />");

  // Wraps one Item in a Rules list with RuleCount 1 ahead of it, so the Item is read.
  auto rule = [](const std::string& inner) {
    return "<RuleCount>1</RuleCount><Rules><Item>" + inner + "</Item></Rules>";
  };
  using C = NET_DEV_PARAM_PEAOSC_CFG_T;
  run_decode_cases<C>(
      52, {
              {"RuleType and Rule outside Param are ignored",
               rule("<RuleType>2</RuleType><Rule><TripWire><Cross>1</Cross></TripWire></Rule>"
                    "<TargetFilter><Fliter>3</Fliter></TargetFilter>"),
               [](const C& c) { EXPECT_TRUE(all_zero(&c.Rules[0], sizeof c.Rules[0])); }},
              {"Points before Count",
               rule("<Param><Rule><Left><Polygon><Points>" + items(point(1, 1), 2) +
                    "</Points><Count>2</Count></Polygon></Left></Rule></Param>"),
               [](const C& c) {
                 // Points come before Count, so the count is still zero while they are read and no
                 // point is kept.
                 EXPECT_EQ(c.Rules[0].Param.Rule.Left.Polygon.Count, 2);
                 EXPECT_TRUE(all_zero(c.Rules[0].Param.Rule.Left.Polygon.Points, 32));
               }},
              {"both filter members, the later winning",
               rule("<Limit><SizeFilter><FilterType>0</FilterType><Filter><FilterSize><MinSize>-1</MinSize>"
                    "<MaxSize>9</MaxSize></FilterSize><FilterWH><MinWidth>5</MinWidth></FilterWH></Filter>"
                    "</SizeFilter></Limit>"),
               [](const C& c) {
                 // MinSize -1 sets every byte, so MaxWidth reads 0xffff. FilterWH's later MinWidth
                 // 5 rewrites only its own two bytes, and MaxSize keeps 9.
                 const NET_DEV_PEA_FILTER_U& f = c.Rules[0].Limit.SizeFilter.Filter;
                 EXPECT_EQ(f.FilterWH.MinWidth, 5);
                 EXPECT_EQ(f.FilterWH.MaxWidth, 0xffff);
                 EXPECT_EQ(f.FilterSize.MaxSize, 9);
               }},
              {"Name of 40 keeps 31; Res of 3 bytes dropped in the rule, taken in the target filter",
               rule("<Name>" + repeat('r', 40) + "</Name><Res>AQID</Res><Limit><TargetFilter><Res>AQID</Res>"
                    "<Filter>4</Filter><Fliter>-2</Fliter></TargetFilter></Limit>"),
               [](const C& c) {
                 // Name keeps 31 characters. The rule's Res holds two bytes, so three decoded
                 // bytes are dropped, while TargetFilter's three-byte Res takes them. Filter is no
                 // member there, and Fliter is read as spelled.
                 EXPECT_EQ(std::string(c.Rules[0].Name), repeat('r', 31));
                 EXPECT_TRUE(all_zero(c.Rules[0].Res, 2));
                 EXPECT_EQ(c.Rules[0].Limit.TargetFilter.Res[2], 3);
                 EXPECT_EQ(c.Rules[0].Limit.TargetFilter.Fliter, -2);
               }},
              {"top-level Res 300 is 44; the usual spellings are ignored",
               "<Res>300</Res><AnalyticsSet><IvsFaceDetectEnable>1</IvsFaceDetectEnable><IvsFaceDectEnable>2"
               "</IvsFaceDectEnable></AnalyticsSet>" +
                   rule("<Param><Rule><MotionDetect><Polygon><Count>1</Count></Polygon></MotionDetect></Rule></Param>"),
               [](const C& c) {
                 // Only the IvsFaceDectEnable spelling is read. MotionDetect is not an arm name
                 // (MotionDetec is), so Rule stays zero.
                 EXPECT_EQ(c.Res, 44);
                 EXPECT_EQ(c.AnalyticsSet.IvsFaceDectEnable, 2);
                 EXPECT_TRUE(all_zero(&c.Rules[0].Param.Rule, sizeof c.Rules[0].Param.Rule));
               }},
              {"time filter and object size bytes",
               rule("<Limit><TimeFilter><MinTime>256</MinTime><Res>7</Res></TimeFilter></Limit>") +
                   "<AnalyticsSet><IvsObjectSizeLimit><ObjectSizeHeightMax>9</ObjectSizeHeightMax>"
                   "</IvsObjectSizeLimit><IvsProQuality>-3</IvsProQuality></AnalyticsSet><Res2>AQI=</Res2>",
               [](const C& c) {
                 // MinTime 256 reads as 0, so it is 8 bits wide. Res2 decodes to two bytes, the
                 // second being 2.
                 EXPECT_EQ(c.Rules[0].Limit.TimeFilter.MinTime, 0);
                 EXPECT_EQ(c.Rules[0].Limit.TimeFilter.Res, 7);
                 EXPECT_EQ(c.AnalyticsSet.IvsObjectSizeLimit.ObjectSizeHeightMax, 9);
                 EXPECT_EQ(c.AnalyticsSet.IvsProQuality, -3);
                 EXPECT_EQ(c.Res2[1], 2);
               }},
          });
}

TEST_F(IvsAnalytics, CpcEdgeCases) {
  NET_DEV_PARAM_CPC_CFG_T three{};
  three.Rule.RuleCount = 3;
  three.Rule.Rules[0].PointCount = 6;
  const std::string p = packed_content(53, three);
  EXPECT_NE(p.find("<RuleCount>3</RuleCount><Rules><Item>"), std::string::npos);
  // RuleCount 3 writes one Item, since Rules holds a single rule. PointCount 6 writes four points,
  // the capacity of Points.
  EXPECT_EQ(occurrences(p, "<PointCount>"), 1u);
  EXPECT_EQ(occurrences(p, "<X>"), 4u);
  NET_DEV_PARAM_CPC_CFG_T none{};
  // Zero rules write an empty Rules element, and the Rule element closes right after it.
  EXPECT_NE(packed_content(53, none).find("<RuleCount>0</RuleCount><Rules /></Rule>"), std::string::npos);
  NET_DEV_PARAM_CPC_CFG_T no_points{};
  no_points.Rule.RuleCount = 1;
  // A rule with no points writes PointCount 0 and an empty Points element.
  EXPECT_NE(packed_content(53, no_points).find("<PointCount>0</PointCount><Points /></Item>"), std::string::npos);

  const std::string item = "<Item><Enable>1</Enable></Item>";
  using C = NET_DEV_PARAM_CPC_CFG_T;
  run_decode_cases<C>(
      53, {
              {"RuleCount 3 with three Items fills the one rule",
               "<Rule><RuleCount>3</RuleCount><Rules>" + item + "<Item><Enable>2</Enable></Item>" + item +
                   "</Rules></Rule>",
               [](const C& c) {
                 // Only Rules[0] exists, so the later Items are not stored while RuleCount keeps
                 // 3.
                 EXPECT_EQ(c.Rule.RuleCount, 3);
                 EXPECT_EQ(c.Rule.Rules[0].Enable, 1);
               }},
              {"Rules under Content is ignored", "<RuleCount>1</RuleCount><Rules>" + item + "</Rules>",
               [](const C& c) { EXPECT_TRUE(all_zero(&c, sizeof c)); }},
              {"a first child of another name leaves the rule zero",
               "<Rule><RuleCount>1</RuleCount><Rules><Rule><Enable>1</Enable></Rule>" + item + "</Rules></Rule>",
               [](const C& c) { EXPECT_EQ(c.Rule.Rules[0].Enable, 0); }},
              {"Rules before RuleCount", "<Rule><Rules>" + item + "</Rules><RuleCount>1</RuleCount></Rule>",
               [](const C& c) {
                 // Rules is read while the count is still zero, so no Item is kept. RuleCount is
                 // then read as 1.
                 EXPECT_EQ(c.Rule.RuleCount, 1);
                 EXPECT_EQ(c.Rule.Rules[0].Enable, 0);
               }},
              {"MinSize 65537 is 1", "<Rule><MinSize>65537</MinSize></Rule>",
               [](const C& c) { EXPECT_EQ(c.Rule.MinSize, 1); }},
              {"points bounded by PointCount and four",
               "<Rule><RuleCount>1</RuleCount><Rules><Item><PointCount>-1</PointCount><Points>" +
                   items(point(7, 8), 6) + "</Points></Item></Rules></Rule>",
               [](const C& c) {
                 // A PointCount of -1 is kept as read, and the six points are bounded by the four
                 // slots, so Points[3] is the last one filled.
                 EXPECT_EQ(c.Rule.Rules[0].PointCount, -1);
                 EXPECT_EQ(c.Rule.Rules[0].Points[3].Y, 8);
               }},
          });
}

TEST_F(IvsAnalytics, GoldenAvd) {
  NET_DEV_PARAM_AVD_CFG_T a{};
  a.Enable = 1;
  a.Res = 2;
  a.DetectInterval = 3;
  a.Rules[0] = {1, 2, 3, {}};
  // The last byte of the last slot set to 0xff changes only the final Base64 group of that slot.
  a.Rules[4].Res[28] = 0xff;
  expect_golden(51, a, kHead + R"(Name="GET_NET_DEV_PARAM_AVD_CFG" Type="RES" Err="0"><Content>
    <Enable>1</Enable><Res>2</Res><DetectInterval>3</DetectInterval><Week><Count>0</Count><Days/></Week>
    <Rules>
      <Item><Enable>1</Enable><Level>2</Level><AlarmTimes>3</AlarmTimes><Res>)" +
                           repeat('A', 39) + "=</Res></Item>" + items(kAvdSlot, 3) +
                           "<Item><Enable>0</Enable><Level>0</Level><AlarmTimes>0</AlarmTimes><Res>" +
                           repeat('A', 36) + "AP8=</Res></Item></Rules></Content></Message>");
}

TEST_F(IvsAnalytics, GoldenPeaOsc) {
  auto c = std::make_unique<NET_DEV_PARAM_PEAOSC_CFG_T>();
  c->Enable = 1;
  c->Scene = 2;
  c->Level = 3;
  c->MaxWidth = 704;
  c->MaxHeight = 576;
  c->RuleCount = 2;
  NET_DEV_PEAOSC_RULE_T& r0 = c->Rules[0];
  r0.Enable = 1;
  r0.Level = 2;
  std::strcpy(r0.Name, "Fence");
  r0.Param.RuleType = 0;
  r0.Param.Rule.TripWire = {{{10, 20}, {300, 400}}, 2};
  r0.Limit.TargetFilter = {1, {0, 0, 0}, 4};
  r0.Limit.TimeFilter = {1, 2, 30, 0};
  r0.Limit.SizeFilter.Enable = 1;
  r0.Limit.SizeFilter.FilterType = 0;
  r0.Limit.SizeFilter.Filter.FilterSize = {100, 5000};
  NET_DEV_PEAOSC_RULE_T& r1 = c->Rules[1];
  std::strcpy(r1.Name, "Zone");
  r1.Param.RuleType = 7;
  r1.Param.Rule.IgnoreArea.Polygon = {3, {{0, 0}, {704, 0}, {704, 100}}};
  r1.Param.Rule.IgnoreArea.Res = -1;
  r1.Limit.SizeFilter.FilterType = 1;
  r1.Limit.SizeFilter.Filter.FilterWH = {1, 2, 3, 4};
  // Values in member order of AnalyticsSet, ending with the four object size limits, as the
  // expected text lists them.
  c->AnalyticsSet = {5, 6, 1, 0, -7, {1, 2, 3, 4}};
  c->DetectInterval = 10;
  // Res2 holds the bytes 1 and 0, written as one padded Base64 group.
  c->Res2[0] = 1;
  expect_golden(52, *c, kHead + R"(Name="GET_NET_DEV_PARAM_PEAOSC_CFG" Type="RES" Err="0"><Content>
    <Enable>1</Enable><Scene>2</Scene><Level>3</Level><Res>0</Res><Week><Count>0</Count><Days/></Week>
    <MaxWidth>704</MaxWidth><MaxHeight>576</MaxHeight><RuleCount>2</RuleCount>
    <Rules>
      <Item>
        <Enable>1</Enable><Level>2</Level><Res>AAA=</Res><Name>Fence</Name>
        <Param><RuleType>0</RuleType><Rule><TripWire>
          <Line><Start><X>10</X><Y>20</Y></Start><End><X>300</X><Y>400</Y></End></Line><Cross>2</Cross>
        </TripWire></Rule></Param>
        <Limit>
          <TargetFilter><Enable>1</Enable><Res>AAAA</Res><Fliter>4</Fliter></TargetFilter>
          <TimeFilter><Enable>1</Enable><MinTime>2</MinTime><MaxTime>30</MaxTime><Res>0</Res></TimeFilter>
          <SizeFilter><Enable>1</Enable><FilterType>0</FilterType><Res>AAA=</Res>
            <Filter><FilterSize><MinSize>100</MinSize><MaxSize>5000</MaxSize></FilterSize></Filter></SizeFilter>
        </Limit>
      </Item>
      <Item>
        <Enable>0</Enable><Level>0</Level><Res>AAA=</Res><Name>Zone</Name>
        <Param><RuleType>7</RuleType><Rule><IgnoreArea>
          <Polygon><Count>3</Count><Points><Item><X>0</X><Y>0</Y></Item><Item><X>704</X><Y>0</Y></Item>
            <Item><X>704</X><Y>100</Y></Item></Points></Polygon><Res>-1</Res>
        </IgnoreArea></Rule></Param>
        <Limit>
          <TargetFilter><Enable>0</Enable><Res>AAAA</Res><Fliter>0</Fliter></TargetFilter>
          <TimeFilter><Enable>0</Enable><MinTime>0</MinTime><MaxTime>0</MaxTime><Res>0</Res></TimeFilter>
          <SizeFilter><Enable>0</Enable><FilterType>1</FilterType><Res>AAA=</Res>
            <Filter><FilterWH><MinWidth>1</MinWidth><MaxWidth>2</MaxWidth><MinHeight>3</MinHeight>
              <MaxHeight>4</MaxHeight></FilterWH></Filter></SizeFilter>
        </Limit>
      </Item>
    </Rules>
    <AnalyticsSet><IvsProFPS>5</IvsProFPS><IvsProSensitivity>6</IvsProSensitivity>
      <IvsFaceDectEnable>1</IvsFaceDectEnable><IvsObjEnterExitEnable>0</IvsObjEnterExitEnable>
      <IvsProQuality>-7</IvsProQuality>
      <IvsObjectSizeLimit><ObjectSizeWidthMin>1</ObjectSizeWidthMin><ObjectSizeWidthMax>2</ObjectSizeWidthMax>
        <ObjectSizeHeightMin>3</ObjectSizeHeightMin><ObjectSizeHeightMax>4</ObjectSizeHeightMax></IvsObjectSizeLimit>
    </AnalyticsSet>
    <DetectInterval>10</DetectInterval><Res2>AQA=</Res2>
  </Content></Message>)");
}

TEST_F(IvsAnalytics, GoldenCpc) {
  NET_DEV_PARAM_CPC_CFG_T c{};
  c.Enable = 1;
  c.DetectInterval = 2;
  c.MaxWidth = 352;
  c.MaxHeight = 288;
  // Level 3, CountMax 50, Res bytes {1,0}, MinSize 10, MaxSize 65535 and RuleCount 1. The one rule
  // has Enable 1, Res bytes {0,0,9} and two points, (1,2) and (3,4).
  c.Rule = {3, 50, {1, 0}, 10, 65535, 1, {{1, {0, 0, 9}, 2, {{1, 2}, {3, 4}}}}};
  expect_golden(53, c, kHead + R"(Name="GET_NET_DEV_PARAM_CPC_CFG" Type="RES" Err="0"><Content>
    <Enable>1</Enable><Res>0</Res><DetectInterval>2</DetectInterval><Week><Count>0</Count><Days/></Week>
    <MaxWidth>352</MaxWidth><MaxHeight>288</MaxHeight>
    <Rule>
      <Level>3</Level><CountMax>50</CountMax><Res>AQA=</Res><MinSize>10</MinSize><MaxSize>65535</MaxSize>
      <RuleCount>1</RuleCount>
      <Rules><Item><Enable>1</Enable><Res>AAAJ</Res><PointCount>2</PointCount>
        <Points><Item><X>1</X><Y>2</Y></Item><Item><X>3</X><Y>4</Y></Item></Points>
      </Item></Rules>
    </Rule>
  </Content></Message>)");
}

}  // namespace
