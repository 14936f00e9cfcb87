// Presets (id 28), cruise routes (ids 29 and 30), patterns (id 50) and the
// park action (id 31) through pack and unpack.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "param_test_util.h"
#include "protocol/device/ptz_tour.h"

namespace {

using namespace param_test;

class PtzTour : public SysCodec {};

// Presets, cruises and patterns share this Valid, No, Name entry shape, written in that order.
std::string entry(int valid, int no, const std::string& name) {
  return el("Valid", valid) + el("No", no) + el("Name", name);
}

TEST_F(PtzTour, WireNames) {
  // Registered wire names are cut to 31 characters, so the longer names end mid-word while short
  // ones like id 30's stay whole.
  EXPECT_EQ(wire_name(28, PT_GSET_GET), "GET_NET_DEV_PARAM_PRESETSET_QUE");
  EXPECT_EQ(wire_name(29, PT_GSET_GET), "GET_NET_DEV_PARAM_CRUISEWAYSET_");
  EXPECT_EQ(wire_name(50, PT_GSET_SET), "SET_NET_DEV_PARAM_PATTERNSET_QU");
  EXPECT_EQ(wire_name(30, PT_GSET_GET), "GET_NET_DEV_PARAM_CRUISEWAY");
  EXPECT_EQ(wire_name(31, PT_GSET_SET), "SET_NET_DEV_PARAM_PTZ_PARKACTIO");
  // The whole name, 33 characters, is the same message.
  NET_DEV_PARAM_PRESETSET_QUERY_T p = unpack_text<NET_DEV_PARAM_PRESETSET_QUERY_T>(
      kHead + "Name=\"GET_NET_DEV_PARAM_PRESETSET_QUERY\" Type=\"RES\" Err=\"0\"><Content><PresetCount>1"
              "</PresetCount></Content></Message>",
      28, PT_GSET_GET);
  EXPECT_EQ(p.PresetCount, 1);
}

TEST_F(PtzTour, SetEdgeCases) {
  // On the heap because the record holds 256 presets.
  auto* presets = new NET_DEV_PARAM_PRESETSET_QUERY_T{};
  presets->PresetCount = 300;
  const std::string p300 = packed_content(28, *presets);
  EXPECT_NE(p300.find("<PresetCount>300</PresetCount>"), std::string::npos);
  // A count of 300 is written as is, but only the 256 stored presets become Items.
  EXPECT_EQ(occurrences(p300, "<Item>"), 256u);
  presets->PresetCount = 0;
  // A count of 0 writes the list as an empty self-closing container.
  EXPECT_EQ(packed_content(28, *presets), "<PresetCount>0</PresetCount><Presets />");
  delete presets;
  NET_DEV_PARAM_PATTERNSET_QUERY_T pat{};
  pat.PatternCount = 5;
  // Patterns are capped at four, so a count of 5 writes four Items.
  EXPECT_EQ(occurrences(packed_content(50, pat), "<Item>"), 4u);
  NET_DEV_PARAM_CRUISEWAYSET_QUERY_T cr{};
  cr.CruiseCount = -1;
  EXPECT_NE(packed_content(29, cr).find("<CruiseCount>-1</CruiseCount>"), std::string::npos);
  // A negative count is kept in its element and writes the full cap of eight cruises.
  EXPECT_EQ(occurrences(packed_content(29, cr), "<Item>"), 8u);

  std::string many;
  for (int i = 0; i < 300; i++) many += el("Item", entry(1, i, "P"));
  const std::string preset_text = answer_text(28, "<PresetCount>300</PresetCount><Presets>" + many + "</Presets>");
  // Decoding 300 Items fills the 256 slots in order and drops the rest, while PresetCount keeps
  // 300.
  auto back = std::make_unique<NET_DEV_PARAM_PRESETSET_QUERY_T>(
      unpack_text<NET_DEV_PARAM_PRESETSET_QUERY_T>(preset_text, 28, PT_GSET_GET));
  EXPECT_EQ(back->PresetCount, 300);
  EXPECT_EQ(back->Presets[255].No, 255);

  run_decode_cases<NET_DEV_PARAM_CRUISEWAYSET_QUERY_T>(
      29, {
              {"list before its count", "<Cruises><Item><No>1</No></Item></Cruises><CruiseCount>1</CruiseCount>",
               [](const NET_DEV_PARAM_CRUISEWAYSET_QUERY_T& c) {
                 // The count is read, but the list before it left the first cruise zero.
                 EXPECT_EQ(c.CruiseCount, 1);
                 EXPECT_EQ(c.Cruises[0].No, 0);
               }},
              {"Name of 30 keeps 23; an empty Name is empty",
               "<CruiseCount>2</CruiseCount><Cruises>" + el("Item", entry(1, 1, repeat('c', 30))) +
                   el("Item", "<Name></Name><Valid>-1</Valid>") + "</Cruises>",
               [](const NET_DEV_PARAM_CRUISEWAYSET_QUERY_T& c) {
                 // A 30-character Name is cut to 23 characters; Valid is signed and keeps -1.
                 EXPECT_EQ(std::string(c.Cruises[0].Name), repeat('c', 23));
                 EXPECT_STREQ(c.Cruises[1].Name, "");
                 EXPECT_EQ(c.Cruises[1].Valid, -1);
               }},
          });
}

TEST_F(PtzTour, CruiseAndParkEdgeCases) {
  NET_DEV_PARAM_CRUISEWAY_T none{};
  // Even with no steps, the Cruise entry is written whole, with an empty Name.
  run_element_cases({{"no steps", packed_content(30, none),
                      "<Cruise>" + entry(0, 0, "") + "</Cruise><StepCount>0</StepCount><Steps/>"}});
  NET_DEV_PARAM_CRUISEWAY_T dwell{};
  dwell.StepCount = 1;
  dwell.Steps[0].Dwell = 65535;
  // Dwell is written as an unsigned 16-bit value.
  EXPECT_NE(packed_content(30, dwell).find("<Dwell>65535</Dwell>"), std::string::npos);

  run_decode_cases<NET_DEV_PARAM_CRUISEWAY_T>(
      30, {
              {"a step without Preset",
               "<StepCount>1</StepCount><Steps><Item><No>4</No><Name>x</Name><Speed>70000</Speed><Dwell>-1</Dwell>"
               "</Item></Steps>",
               [](const NET_DEV_PARAM_CRUISEWAY_T& c) {
                 // No and Name directly under a step are not step fields and are ignored, leaving
                 // Preset zero; Speed wraps 70000 to 4464 and Dwell wraps -1 to 65535.
                 EXPECT_TRUE(all_zero(&c.Steps[0].Preset, sizeof c.Steps[0].Preset));
                 EXPECT_EQ(c.Steps[0].Speed, 4464);
                 EXPECT_EQ(c.Steps[0].Dwell, 65535);
               }},
              {"the step's preset", "<StepCount>1</StepCount><Steps><Item><Preset>" + entry(1, 9, repeat('p', 30)) +
                                        "</Preset></Item></Steps>",
               [](const NET_DEV_PARAM_CRUISEWAY_T& c) {
                 EXPECT_EQ(c.Steps[0].Preset.No, 9);
                 // The nested preset is read like any entry, its Name also cut to 23 characters.
                 EXPECT_EQ(std::string(c.Steps[0].Preset.Name), repeat('p', 23));
               }},
          });

  // The cruise query request sends only CruiseNo under Param.
  NET_DEV_PARAM_QUERY_T q{30, {3}};
  const std::string req = pack(30, PT_GSET_GET, 0, &q, sizeof q);
  expect_same_elements("<C>" + content_of(req) + "</C>",
                       "<C><ParamId>30</ParamId><Param><CruiseNo>3</CruiseNo></Param></C>");

  run_decode_cases<NET_DEV_PARAM_PTZ_PARKACTION_CFG_T>(
      31, {
              {"Enable 300 is 44, Res of six bytes is dropped",
               "<Enable>300</Enable><Res>AQIDBAUG</Res><ParkTime>-5</ParkTime><Action>65537</Action>",
               [](const NET_DEV_PARAM_PTZ_PARKACTION_CFG_T& p) {
                 // Enable is one byte, so 300 becomes 300 - 256 = 44; ParkTime is signed and
                 // Action is 16 bits, so 65537 becomes 1.
                 EXPECT_EQ(p.Enable, 44);
                 EXPECT_TRUE(all_zero(p.Res, 3));
                 EXPECT_EQ(p.ParkTime, -5);
                 EXPECT_EQ(p.Action, 1);
               }},
          });
}

TEST_F(PtzTour, Golden) {
  NET_DEV_PARAM_PATTERNSET_QUERY_T pat{};
  pat.PatternCount = 2;
  pat.Patterns[0] = {1, 1, "Scan A"};
  // An empty Name is written as an open and close pair, not self-closed.
  pat.Patterns[1] = {0, 2, ""};
  expect_golden(50, pat, kHead + R"(Name="GET_NET_DEV_PARAM_PATTERNSET_QU" Type="RES" Err="0"><Content>
    <PatternCount>2</PatternCount>
    <Patterns>
      <Item><Valid>1</Valid><No>1</No><Name>Scan A</Name></Item>
      <Item><Valid>0</Valid><No>2</No><Name></Name></Item>
    </Patterns></Content></Message>)");

  NET_DEV_PARAM_CRUISEWAY_T c{};
  // The ampersand in the name must come out escaped as &amp; in the text.
  c.Cruise = {1, 2, "Yard & gate"};
  c.StepCount = 2;
  c.Steps[0] = {{1, 5, "Gate"}, 10, 30};
  c.Steps[1] = {{1, 6, "Yard"}, 65535, 0};
  expect_golden(30, c, kHead + R"(Name="GET_NET_DEV_PARAM_CRUISEWAY" Type="RES" Err="0"><Content>
    <Cruise><Valid>1</Valid><No>2</No><Name>Yard &amp; gate</Name></Cruise>
    <StepCount>2</StepCount>
    <Steps>
      <Item><Preset><Valid>1</Valid><No>5</No><Name>Gate</Name></Preset><Speed>10</Speed><Dwell>30</Dwell></Item>
      <Item><Preset><Valid>1</Valid><No>6</No><Name>Yard</Name></Preset><Speed>65535</Speed><Dwell>0</Dwell></Item>
    </Steps></Content></Message>)");

  // Positional fields: Enable, the three Res bytes, ParkTime, Action, No.
  NET_DEV_PARAM_PTZ_PARKACTION_CFG_T park{1, {1, 2, 3}, -5, 2, 7};
  expect_golden(31, park, kHead + R"(Name="GET_NET_DEV_PARAM_PTZ_PARKACTIO" Type="RES" Err="0"><Content>
    <Enable>1</Enable><Res>AQID</Res><ParkTime>-5</ParkTime><Action>2</Action><No>7</No>
  </Content></Message>)");
}

}  // namespace
