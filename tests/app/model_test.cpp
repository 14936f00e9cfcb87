/*
 * Checks the model-table loader against files written into a temporary directory. It covers the
 * ten-column first format, the switch to a shorter second format, missing and empty files, the
 * 64-row limit and name cutting, and the resolution and IPv4 helpers. Every test reads the shared
 * ModelTable right after its own load.
 */
#include <gtest/gtest.h>

#include "app/AppLog.h"
#include "app/ModelTable.h"
#include "helpers.h"

namespace {

// The header line is skipped: no test counts it as a row.
const char* kHeader = "Model TypeId Alias Analog Digital Screens MaxRes MixRes NetPorts Features\n";

TEST(ModelTable, FirstFormatOnly) {
  TempDir d;
  Spit(d / "depends.dll", std::string(kHeader) +
                              "IPC-2150 2003 IPC1080 0 0 0 1080P D1 1 7\n"
                              "NVR-3216 4002 NVR16 0 16 2 720P 960P 2 1F\n");
  // TypeId and Features are read as hex, so 4002 gives 0x4002 and 1F gives 0x1F. The texts 720P,
  // 960P, 1080P and D1 map to the codes 12, 13, 14 and 3.
  ASSERT_EQ(LoadModelTableFrom((d / "depends.dll").c_str()), 0);
  ASSERT_EQ(ModelTable.count, 2);
  const ModelRow& r = ModelTable.rows[1];
  EXPECT_STREQ(r.name, "NVR-3216");
  EXPECT_EQ(r.typeId, 0x4002u);
  EXPECT_STREQ(r.secondName, "NVR16");
  EXPECT_EQ(r.digitalChannels, 16);
  EXPECT_EQ(r.outputScreens, 2);
  EXPECT_EQ(r.maxResolution, 12);
  EXPECT_EQ(r.mixResolution, 13);
  EXPECT_EQ(r.networkPorts, 2);
  EXPECT_EQ(r.features, 0x1Fu);
  EXPECT_EQ(ModelTable.rows[0].maxResolution, 14);
  EXPECT_EQ(ModelTable.rows[0].mixResolution, 3);
}

TEST(ModelTable, SwitchesToTheSecondFormat) {
  TempDir d;
  // The log is pointed into the temp dir so the switch warning can be found there, and the logger
  // is shut down again before the file is read.
  log_uninit();
  log_set_default();
  log_set_path(d / "ZK.log");
  log_init();
  // The four-field line is still read by the first format. Later lines are TypeId, Features, name
  // and an optional port count that defaults to 1, and both hex fields are read as in the first
  // format.
  Spit(d / "depends.dll", std::string(kHeader) +
                              "IPC-2150 2003 IPC1080 0 0 0 1080P D1 1 7\n"
                              "2004 F Cam4 3\n"   // 4 fields: the switch line
                              "2005 1 Cam3\n"     // 3 fields: 1 port
                              "2006 2 Cam4b 4\n"  // 4 fields: its own ports
                              "2007 3 Cam5 2");   // last line without a line end
  ASSERT_EQ(LoadModelTableFrom((d / "depends.dll").c_str()), 0);
  log_uninit();
  ASSERT_EQ(ModelTable.count, 5);
  // The switch line as far as the first format read it.
  const ModelRow& s = ModelTable.rows[1];
  EXPECT_STREQ(s.name, "2004");
  EXPECT_EQ(s.typeId, 0xFu);
  EXPECT_STREQ(s.secondName, "Cam4");
  EXPECT_EQ(s.analogChannels, 3);
  // Columns the switch line lacks stay zero, so it has no ports.
  EXPECT_EQ(s.networkPorts, 0);
  EXPECT_EQ(ModelTable.rows[2].typeId, 0x2005u);
  EXPECT_EQ(ModelTable.rows[2].features, 1u);
  EXPECT_STREQ(ModelTable.rows[2].name, "Cam3");
  EXPECT_EQ(ModelTable.rows[2].networkPorts, 1);
  EXPECT_EQ(ModelTable.rows[3].networkPorts, 4);
  EXPECT_EQ(ModelTable.rows[4].networkPorts, 2);
  // Resolution codes repeat those of the last first-format line.
  EXPECT_EQ(ModelTable.rows[3].maxResolution, 14);
  EXPECT_EQ(ModelTable.rows[3].mixResolution, 3);
  std::string log = Slurp(d / "ZK.log");
  // The switch is logged at warning level, naming the field count 4.
  EXPECT_NE(log.find("warn    "), std::string::npos);
  EXPECT_NE(log.find("Change Config Reader to secord version ret 4"), std::string::npos);
}

TEST(ModelTable, EdgesOfTheFile) {
  TempDir d;
  struct {
    const char* name;
    std::string text;
    int result;
    int rows;
  } cases[] = {
      {"missing", "", -1, 0},
      {"empty", "", 0, 0},
      {"header", kHeader, 0, 0},
      {"trailing", std::string(kHeader) + "A 1 B 0 0 0 D1 D1 1 0\n", 0, 1},
  };
  for (auto& c : cases) {
    if (std::string(c.name) != "missing") Spit(d / c.name, c.text);
    // The missing case is never written, so Load returns -1, and a failed open must still leave
    // the count at 0. A header-only file is a success with no rows.
    EXPECT_EQ(LoadModelTableFrom((d / c.name).c_str()), c.result) << c.name;
    EXPECT_EQ(ModelTable.count, c.rows) << c.name;
  }
}

TEST(ModelTable, StopsAt64RowsAndCutsLongNames) {
  TempDir d;
  log_uninit();
  log_set_default();
  log_set_path(d / "ZK.log");
  log_init();
  std::string text = kHeader;
  std::string longname(60, 'N');
  // Each line puts a 60-character name in the Model, Alias and MaxRes columns and the loop index
  // in TypeId. Row 63 therefore has TypeId 0x63, MaxRes 0 for the unknown text and MixRes 3 for
  // D1.
  for (int i = 0; i < 70; ++i) text += longname + " " + std::to_string(i) + " " + longname + " 1 2 3 " + longname + " D1 1 0\n";
  Spit(d / "depends.dll", text);
  ASSERT_EQ(LoadModelTableFrom((d / "depends.dll").c_str()), 0);
  log_uninit();
  // Lines past the 64th are dropped and logged, and names are cut to 31 characters.
  EXPECT_EQ(ModelTable.count, 64);
  EXPECT_EQ(std::string(ModelTable.rows[63].name), std::string(31, 'N'));
  EXPECT_EQ(ModelTable.rows[63].typeId, 0x63u);
  EXPECT_EQ(ModelTable.rows[63].maxResolution, 0);
  EXPECT_EQ(ModelTable.rows[63].mixResolution, 3);
  EXPECT_NE(Slurp(d / "ZK.log").find("Model table full"), std::string::npos);
}

TEST(ModelTable, ResolutionCodeAndParseIPv4) {
  struct {
    const char* text;
    int code;
  } res[] = {{"1080P", 14}, {"720P", 12}, {"960P", 13}, {"D1", 3}, {"1080p", 0}, {"", 0}, {nullptr, 0}};
  // Resolution matching is case-sensitive, and empty or null text gives 0.
  for (auto& r : res) EXPECT_EQ(ResolutionCode(r.text), r.code) << (r.text ? r.text : "null");
  struct {
    const char* text;
    uint32_t value;
  } ips[] = {{"192.168.1.10", 0xC0A8010Au},
             {"192.168.1", 0xFFFFFFFFu},
             {"300.1.1.1", (300u << 24) | 0x010101u},
             {"abc", 0xFFFFFFFFu},
             {nullptr, 0xFFFFFFFFu},
             {"0.0.0.0", 0u}};
  for (auto& i : ips) EXPECT_EQ(ParseIPv4(i.text), i.value) << (i.text ? i.text : "null");
}

TEST(ModelTable, ShippedTableReadsInTheFirstFormat) {
  // Loads through the program-directory lookup pointed at the app directory, and clears the
  // override right after so later tests see the default.
  compat::set_program_dir_override(KESTRUNE_APP_DIR);
  ASSERT_EQ(LoadModelTable(), 0);
  compat::set_program_dir_override("");
  EXPECT_GE(ModelTable.count, 3);
  for (int i = 0; i < ModelTable.count; ++i) {
    // Every shipped row must have a type, a known maximum resolution and at least one port.
    EXPECT_NE(ModelTable.rows[i].typeId, 0u) << i;
    EXPECT_NE(ModelTable.rows[i].maxResolution, 0) << i;
    EXPECT_GE(ModelTable.rows[i].networkPorts, 1) << i;
  }
}

}  // namespace
