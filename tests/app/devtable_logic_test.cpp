// The device table and the texts of the device list, without a window.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/DeviceTable.h"
#include "tests/app/devtable_log.h"
#include "tests/app/devtable_wire.h"

namespace {

using devtable_wire::Device;

int LogCount(const char* level, const std::string& needle) { return devtable_log::Count(level, needle); }


// The unit words go in the order day, hour, minute, second, the same order as the English words in
// the run-time test.
RunTimeWords Words() { return RunTimeWords{"天", "时", "分", "秒"}; }

std::vector<uint8_t> Wire(const Device& d) { return devtable_wire::Encode(d); }

// The source id d.id is passed as the device's id; the generation output is left null.
AddResult Add(DeviceTable& t, const Device& d, int* idx = nullptr) {
  auto w = Wire(d);
  return t.AddDevice(d.id.c_str(), w.data(), w.size(), idx, nullptr);
}

TEST(DevTableRecord, DecodeConvertsNumbersAndPicksBlockInUse) {
  Device d;
  d.serial = "SN100";
  d.ip1 = "192.0.2.10";
  d.mac1 = "aa:bb:cc:00:11:22";
  d.ip3 = "198.51.100.7";
  d.mac3 = "de:ad:be:ef:00:01";
  // With use3 set, BlockInUse takes the third network block; cleared, it falls back to block 1.
  d.use3 = 1;
  d.word192 = 0x1234;
  d.ports[0] = 8000;
  d.ports[3] = 1935;
  auto w = Wire(d);
  NET_DEV_SADPINFO rec;
  DecodeDeviceRecord(w.data(), w.size(), &rec);
  EXPECT_EQ(rec.word192, 0x1234);
  EXPECT_EQ(rec.use_net3, 1u);
  EXPECT_EQ(rec.cmd_port, 8000);
  EXPECT_EQ(rec.rtmp_port, 1935);
  EXPECT_EQ(DEV_TEXT(BlockInUse(rec).ipv4), "198.51.100.7");
  d.use3 = 0;
  w = Wire(d);
  DecodeDeviceRecord(w.data(), w.size(), &rec);
  EXPECT_EQ(DEV_TEXT(BlockInUse(rec).ipv4), "192.0.2.10");
}

// Filling the record with 0x5A first shows that fields past a 190-byte payload are set to zero
// rather than left as they were.
TEST(DevTableRecord, ShortAndLongPayloadsStayWithinTheRecord) {
  devtable_log::Restart();
  Device d;
  d.serial = "SN1";
  d.ports[0] = 8000;
  auto w = Wire(d);
  // A short payload: everything past it reads as zero.
  NET_DEV_SADPINFO rec;
  std::memset(&rec, 0x5A, sizeof rec);
  DecodeDeviceRecord(w.data(), 190, &rec);
  EXPECT_EQ(DEV_TEXT(rec.serial), "SN1");
  EXPECT_EQ(rec.dev_type, 0);
  EXPECT_EQ(rec.cmd_port, 0);
  // A long payload is cut to the record's size; the device is still listed.
  w.resize(1500, 0xEE);
  DeviceTable t;
  // The 1500-byte payload is still added, and one error line records its size against the record's
  // 1276 bytes.
  EXPECT_EQ(t.AddDevice("dev-long", w.data(), w.size(), nullptr, nullptr), AddResult::Added);
  EXPECT_EQ(LogCount("err     ", "SADP_MSG_ID_DEV_INFO param_size 1500 <==> sizeof(NET_DEV_SADPINFO) 1276"), 1);
  std::lock_guard<std::mutex> g(t.mutex());
  EXPECT_EQ(t.entry(0).dev.cmd_port, 8000);
  EXPECT_EQ(t.entry(0).status.run_time, 0u);
  // A serial that fills its whole field reads as 32 characters, no more.
  d.serial = std::string(32, 'S');
  w = Wire(d);
  DecodeDeviceRecord(w.data(), w.size(), &rec);
  EXPECT_EQ(DEV_TEXT(rec.serial).size(), 32u);
}

TEST(DevTableAdd, SourceIdReplacesDeviceIdAndTypeZeroIsSkipped) {
  DeviceTable t;
  Device d;
  d.dev_id_text = "device-own-id";
  // The source id replaces the record's own id: the table finds the entry only by the first 63
  // characters of the source id, never by the record's own id.
  d.id = std::string(70, 'x');  // longer than the field: cut to 63
  int idx = -1;
  EXPECT_EQ(Add(t, d, &idx), AddResult::Added);
  EXPECT_EQ(idx, 0);
  {
    std::lock_guard<std::mutex> g(t.mutex());
    EXPECT_EQ(DEV_TEXT(t.entry(0).dev.dev_id), std::string(63, 'x'));
    EXPECT_EQ(t.FindDeviceIndex(std::string(63, 'x').c_str()), 0);
    EXPECT_EQ(t.FindDeviceIndex("device-own-id"), -1);
  }
  Device z;
  z.id = "zero";
  z.type = 0;
  z.serial = "other";
  // A record of type 0 is not listed and leaves the count at 1.
  EXPECT_EQ(Add(t, z), AddResult::NotListed);
  std::lock_guard<std::mutex> g(t.mutex());
  EXPECT_EQ(t.count(), 1);
}

TEST(DevTableAdd, DuplicateNeedsSerialIpAndMacOfTheBlockInUse) {
  devtable_log::Restart();
  Device base;
  base.id = "a";
  base.serial = "SN1";
  base.ip1 = "192.0.2.1";
  base.mac1 = "00:11:22:33:44:55";
  base.ip3 = "198.51.100.1";
  base.mac3 = "66:77:88:99:aa:bb";

  // Each case starts with an empty table holding only base; a case is a duplicate only when the
  // serial, IPv4 address and MAC of the block in use all match.
  struct Case {
    const char* what;
    void (*change)(Device&);
    bool duplicate;
  } cases[] = {
      {"same device again", [](Device&) {}, true},
      {"other serial", [](Device& d) { d.serial = "SN2"; }, false},
      {"other ipv4", [](Device& d) { d.ip1 = "192.0.2.2"; }, false},
      {"other mac", [](Device& d) { d.mac1 = "00:11:22:33:44:56"; }, false},
      {"other block 3 only (not in use)", [](Device& d) { d.ip3 = "198.51.100.9"; }, true},
      {"other source id only", [](Device& d) { d.id = "b"; }, true},
      {"block 3 in use now", [](Device& d) { d.use3 = 1; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DeviceTable t;
    ASSERT_EQ(Add(t, base), AddResult::Added);
    Device d = base;
    c.change(d);
    EXPECT_EQ(Add(t, d), c.duplicate ? AddResult::Duplicate : AddResult::Added);
  }
  // EXPECT_GE is used because all three duplicate cases log this same debug line with base's
  // values.
  EXPECT_GE(LogCount("debug   ", "重复 ==> serial SN1 <=> SN1, ipv4 192.0.2.1 <=> 192.0.2.1, "
                     "mac 00:11:22:33:44:55 <=> 00:11:22:33:44:55"), 1);
  // Two devices in block-3 mode with the same block 3 are duplicates even
  // when their block 1 differs.
  DeviceTable t;
  // When both devices use block 3, only block 3 is compared, so the different block-1 address in b
  // does not matter.
  Device a = base;
  a.use3 = 1;
  Device b = a;
  b.ip1 = "192.0.2.99";
  EXPECT_EQ(Add(t, a), AddResult::Added);
  EXPECT_EQ(Add(t, b), AddResult::Duplicate);
}

TEST(DevTableAdd, TheTableHoldsThreeHundredDevices) {
  devtable_log::Restart();
  DeviceTable t;
  // kMaxDevices entries, dev0 to dev299, fill the table.
  for (int i = 0; i < kMaxDevices; ++i) {
    Device d;
    d.id = "dev" + std::to_string(i);
    d.serial = "SN" + std::to_string(i);
    ASSERT_EQ(Add(t, d), AddResult::Added) << i;
  }
  Device extra;
  extra.id = "dev300";
  extra.serial = "SN300";
  int before = LogCount("err     ", "device table full");
  // Adding a device to a full table fails each time, but the error is logged only once: the count
  // rises by one over two attempts.
  EXPECT_EQ(Add(t, extra), AddResult::TableFull);
  EXPECT_EQ(Add(t, extra), AddResult::TableFull);
  EXPECT_EQ(LogCount("err     ", "device table full"), before + 1);
  Device again;
  again.id = "dev5";
  again.serial = "SN5";
  // A device that is already stored is still reported as a duplicate when the table is full.
  EXPECT_EQ(Add(t, again), AddResult::Duplicate);
  {
    std::lock_guard<std::mutex> g(t.mutex());
    EXPECT_EQ(t.count(), kMaxDevices);
    EXPECT_EQ(t.FindDeviceIndex("dev300"), -1);
  }
  unsigned gen0;
  {
    std::lock_guard<std::mutex> g(t.mutex());
    gen0 = t.generation();
  }
  t.Clear();
  unsigned gen = 0;
  // After Clear, adding a device reports through the last argument a generation that differs from
  // the one read before.
  EXPECT_EQ(t.AddDevice("dev300", Wire(extra).data(), kDevInfoSize, nullptr, &gen), AddResult::Added);
  EXPECT_NE(gen, gen0);
}

TEST(DevTableStore, AnswersGoToTheEntryOfTheirSourceIdOnly) {
  DeviceTable t;
  Device d;
  d.id = "dev-a";
  Add(t, d);
  uint8_t p2p[kP2PCfgSize] = {3};
  std::strcpy(reinterpret_cast<char*>(p2p + 4), "P2PID01");
  uint8_t manuf[kManufCfgSize] = {};
  manuf[kManufResLimitOffset] = 2;
  // 90061 s is 86400 + 3600 + 60 + 1, which is one day, hour, minute and second. Each store
  // returns 0 for a stored source id and -1 for an unknown one.
  EXPECT_EQ(t.StoreRunTime("dev-a", 90061), 0);
  EXPECT_EQ(t.StoreP2P("dev-a", p2p), 0);
  EXPECT_EQ(t.StoreManuf("dev-a", manuf), 0);
  EXPECT_EQ(t.StoreRunTime("dev-b", 5), -1);
  EXPECT_EQ(t.StoreP2P("dev-b", p2p), -1);
  EXPECT_EQ(t.StoreManuf("dev-b", manuf), -1);
  std::lock_guard<std::mutex> g(t.mutex());
  EXPECT_EQ(t.entry(0).status.run_time, 90061u);
  // The P2P text is the id string at offset 4 followed by byte 0 in brackets.
  EXPECT_EQ(P2PIdText(t.entry(0)), "P2PID01[3]");
  EXPECT_STREQ(ResLimitName(t.entry(0).manuf[kManufResLimitOffset]), "1080P");
}

TEST(DevTableTexts, RunTime) {
  RunTimeWords w = Words();
  // Zero reads as "0" in both forms; otherwise the true flag adds a trailing space.
  EXPECT_EQ(FormatRunTime(0, w, true), "0");
  EXPECT_EQ(FormatRunTime(0, w, false), "0");
  EXPECT_EQ(FormatRunTime(90061, w, true), "1 天 1 时 1 分 1 秒 ");
  EXPECT_EQ(FormatRunTime(90061, w, false), "1 天 1 时 1 分 1 秒");
  RunTimeWords en{"Day", "Hour", "Min", "Sec"};
  EXPECT_EQ(FormatRunTime(59, en, false), "0 Day 0 Hour 0 Min 59 Sec");
  EXPECT_EQ(FormatRunTime(86399, en, false), "0 Day 23 Hour 59 Min 59 Sec");
  // 4294967295 s is 49710 days (4294944000 s), leaving 23295 s: 6 hours (21600), 28 minutes (1680)
  // and 15 seconds.
  EXPECT_EQ(FormatRunTime(0xFFFFFFFFu, en, false), "49710 Day 6 Hour 28 Min 15 Sec");
}

TEST(DevTableTexts, NamesAndKeys) {
  const char* types[] = {"DVR", "NVR", "IPC", "DEC", "IPDome", "INTEG", "NETINTEG", "ENC", "Unknown"};
  // Codes 0 to 7 have names; 8 and every larger code, up to 255, read as Unknown.
  for (int i = 0; i < 9; ++i) EXPECT_STREQ(DeviceTypeName(static_cast<uint8_t>(i)), types[i]);
  EXPECT_STREQ(DeviceTypeName(255), "Unknown");

  struct {
    uint8_t code;
    const char* name;
  } limits[] = {{0, "-"}, {1, "720P"}, {2, "1080P"}, {3, "3Mega"}, {4, "4Mega"}, {5, "5Mega"},
                {6, "-"}, {7, "-"},    {8, "720P"},  {13, "-"},   {255, "3Mega"}};
  for (auto& c : limits) EXPECT_STREQ(ResLimitName(c.code), c.name) << int(c.code);

  EXPECT_EQ(Ipv4SortKey("192.168.1.10"), 0xC0A8010Au);
  EXPECT_EQ(Ipv4SortKey("10.0.0.9") < Ipv4SortKey("10.0.0.10"), true);
  // Text that is not a complete address gets the largest key, so such rows sort last.
  EXPECT_EQ(Ipv4SortKey("192.168.1"), 0xFFFFFFFFu);
  EXPECT_EQ(Ipv4SortKey(""), 0xFFFFFFFFu);
}

TEST(DevTableTexts, RowColumns) {
  DeviceTable t;
  Device d;
  d.id = "x";
  d.serial = "SN9";
  d.type = 4;
  d.sw = "V2.7.3";
  d.hw = "HW1";
  d.ip1 = "192.0.2.4";
  d.mask1 = "255.255.255.0";
  d.mac1 = "0a:1b:2c:3d:4e:5f";
  d.dhcp1 = 1;
  Add(t, d);
  std::lock_guard<std::mutex> g(t.mutex());
  DeviceRowTexts r = DeviceRow(t.entry(0), Words());
  const char* want[10] = {"SN9",           "IPDome",  "V2.7.3", "HW1", "192.0.2.4", "0A:1B:2C:3D:4E:5F", "1",
                          "255.255.255.0", "0",       ""};
  for (int c = 0; c < 10; ++c) EXPECT_EQ(r.col[c], want[c]) << "column " << c;
  t.entry(0).status.run_time = 61;
  // Column 8 uses the run-time form with a trailing space.
  EXPECT_EQ(DeviceRow(t.entry(0), Words()).col[8], "0 天 0 时 1 分 1 秒 ");
  EXPECT_EQ(P2PIdText(t.entry(0)), "");
}

TEST(DevTableSort, ColumnsOrderAscendingAndUnsortedColumnsStay) {
  DeviceTable t;
  struct Row {
    const char* id;
    const char* serial;
    uint8_t type;
    const char* ip;
    uint32_t run;
  } rows[] = {{"a", "S3", 2, "10.0.0.10", 50}, {"b", "S1", 0 + 1, "10.0.0.9", 7}, {"c", "S2", 7, "9.1.1.1", 900},
              {"d", "S0", 3, "bad", 0}};
  for (auto& r : rows) {
    Device d;
    d.id = r.id;
    d.serial = r.serial;
    d.type = r.type;
    d.ip1 = r.ip;
    d.mask1 = std::string("m-") + r.id;
    Add(t, d);
  }
  {
    std::lock_guard<std::mutex> g(t.mutex());
    for (int i = 0; i < 4; ++i) t.entry(i).status.run_time = rows[i].run;
  }
  auto order = [&] {
    std::string s;
    for (int i = 0; i < t.count(); ++i) s += DEV_TEXT(t.entry(i).dev.dev_id);
    return s;
  };
  // The table lock is held while sorting, counting and reading entries, as the other tests do
  // whenever they read entries.
  std::lock_guard<std::mutex> g(t.mutex());
  // Columns 6, 7 and 9 return 0 and leave the order as it was added.
  EXPECT_EQ(t.SortDeviceTable(6), 0);
  EXPECT_EQ(t.SortDeviceTable(7), 0);
  EXPECT_EQ(t.SortDeviceTable(9), 0);
  EXPECT_EQ(order(), "abcd");
  EXPECT_EQ(t.SortDeviceTable(4), 1);
  EXPECT_EQ(order(), "cbad");  // 9.1.1.1, 10.0.0.9, 10.0.0.10, unreadable last
  // Sorting the same column a second time returns 0.
  EXPECT_EQ(t.SortDeviceTable(4), 0);
  EXPECT_EQ(t.SortDeviceTable(0), 1);
  EXPECT_EQ(order(), "dbca");
  // Types sort by their names, not by their codes: DEC is 3, ENC 7, IPC 2 and NVR 1.
  EXPECT_EQ(t.SortDeviceTable(1), 1);  // DEC, ENC, IPC, NVR
  EXPECT_EQ(order(), "dcab");
  // Run times 0, 7, 50 and 900 give d, b, a, c.
  EXPECT_EQ(t.SortDeviceTable(8), 1);
  EXPECT_EQ(order(), "dbac");
  // Whole entries move: the netmask and run time went with their device.
  EXPECT_EQ(DEV_TEXT(t.entry(3).dev.net1.netmask), "m-c");
  EXPECT_EQ(t.entry(3).status.run_time, 900u);
}

TEST(DevTableManuf, BigEndianWordsConvertWithinTheBytesReceived) {
  uint8_t rec[kManufCfgSize] = {};
  rec[112] = 0x00, rec[113] = 0x00, rec[114] = 0x00, rec[115] = 0x02;  // 2 network ports
  rec[360] = 0x01, rec[361] = 0x02;
  rec[820] = 0x11, rec[821] = 0x22, rec[822] = 0x33, rec[823] = 0x44;
  uint8_t copy[kManufCfgSize];
  std::memcpy(copy, rec, sizeof rec);
  // The record is converted in place: the 32-bit words at 112 and 820 and the 16-bit word at 360
  // change from big-endian to host order.
  ManufCfgToHost(rec, sizeof rec);
  uint32_t v32;
  uint16_t v16;
  std::memcpy(&v32, rec + 112, 4);
  EXPECT_EQ(v32, 2u);
  std::memcpy(&v16, rec + 360, 2);
  EXPECT_EQ(v16, 0x0102);
  std::memcpy(&v32, rec + 820, 4);
  EXPECT_EQ(v32, 0x11223344u);
  // A record cut at 822 bytes: the word at 820 is not whole and stays.
  ManufCfgToHost(copy, 822);
  EXPECT_EQ(std::memcmp(copy + 820, "\x11\x22", 2), 0);
  std::memcpy(&v32, copy + 112, 4);
  EXPECT_EQ(v32, 2u);
}

}  // namespace
