// The payloads of the search-protocol jobs and the manufacturing record
// helpers (unit), and the manufacturing and P2P dialogs run offscreen (gui).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/AppLog.h"
#include "app/ManuCfgDlg.h"
#include "app/ModelTable.h"
#include "app/OptionObject.h"
#include "app/P2PConfig.h"
#include "app/SearchPayloads.h"
#include "app/Settings.h"
#include "compat/profile.h"
#include "compat/ui/testing.h"
#include "helpers.h"

namespace uit = compat::ui::test;

namespace {

// Builds a byte vector from int literals, keeping the low 8 bits of each.
std::vector<uint8_t> V(std::initializer_list<int> b) {
  std::vector<uint8_t> v;
  for (int x : b) v.push_back(static_cast<uint8_t>(x));
  return v;
}

template <size_t N>
std::vector<uint8_t> Slice(const std::array<uint8_t, N>& a, size_t off, size_t n) {
  return std::vector<uint8_t>(a.begin() + off, a.begin() + off + n);
}

// Reads a text field of n bytes up to its first NUL, or all n bytes when it has none.
std::string TextAt(const uint8_t* p, size_t n) { return std::string(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), n)); }

TEST(SearchPayloads, DhcpAndCropBytes) {
  // The DHCP payload is the four bytes 0, 0, 1, 0.
  const auto dhcp = DhcpPayload{}.Bytes();
  EXPECT_EQ(std::vector<uint8_t>(dhcp.begin(), dhcp.end()), V({0, 0, 1, 0}));

  struct Case {
    CropPayload crop;
    std::vector<uint8_t> want;
  } cases[] = {
      {CropPayload{}, V({1, 0, 0, 0, 0, 0, 0, 0x40, 0, 0, 0, 0x30, 0, 0, 7, 0, 0, 0, 3, 0xD8})},
      {CropPayload{false, 64, 48, 1792, 984}, V({0, 0, 0, 0, 0, 0, 0, 0x40, 0, 0, 0, 0x30, 0, 0, 7, 0, 0, 0, 3, 0xD8})},
      {CropPayload{true, -8, -1, 0, 2147483647},
       V({1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xF8, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0x7F, 0xFF, 0xFF, 0xFF})},
  };
  // A crop payload is a flag byte and three zero bytes, then four signed 32-bit values, most
  // significant byte first. So 64 is 00 00 00 40, 1792 is 00 00 07 00, 984 is 00 00 03 D8 and -8
  // is FF FF FF F8. The default equals 64, 48, 1792, 984 with the flag set.
  for (const Case& c : cases) {
    const auto b = c.crop.Bytes();
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.end()), c.want);
  }
}

NET_DEV_SADPINFO Record(bool block3) {
  // Zeroed so that every field not set below reads as zero or empty text in the payload checks.
  NET_DEV_SADPINFO r;
  std::memset(&r, 0, sizeof r);
  std::strcpy(r.dev_id, "KSSIM-0001#v1");
  r.word192 = 0x1234;
  // A nonzero use_net3 makes BuildNetParamsPayload write the new settings into block three instead
  // of block one.
  r.use_net3 = block3 ? 7 : 0;
  std::strcpy(r.net1.ipv4, "198.51.100.11");
  std::strcpy(r.net3.ipv4, "198.51.100.99");
  std::strcpy(r.net3.mac, "02:4B:53:00:00:63");
  r.cmd_port = 8000;
  r.rtsp_port = 554;
  r.http_port = 80;
  r.rtmp_port = 1935;
  return r;
}

NetParamsInput Input() {
  NetParamsInput in;
  in.user = "admin";
  in.password = "0123456789abcdefXYZ";  // 19 characters: 16 reach the payload
  in.address = 0xC0A801A0;             // 192.168.1.160
  in.netmask = "255.255.255.0";
  in.gateway = "192.168.1.1";
  in.dns1 = "192.168.1.2";
  in.dns2 = "not checked";
  in.dhcp = 1;
  in.auto_dns = 0x101;  // low byte only
  return in;
}

TEST(SearchPayloads, NetParamsInBlockOneCarryTheNewSettingsAndTheRecordsBlockThree) {
  // Layout: device id at 0 (64 bytes), user at 64 (32) and password at 96 (16, no terminator).
  // Then come word192 as 12 34 at 112, block one at 118, the block-three flag at 808, block three
  // at 812 and the ports from 1156.
  const auto p = BuildNetParamsPayload(Record(false), Input());
  EXPECT_EQ(TextAt(p.data(), 64), "KSSIM-0001#v1");
  EXPECT_EQ(TextAt(p.data() + 64, 32), "admin");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.data() + 96), 16), "0123456789abcdef");
  EXPECT_EQ(Slice(p, 112, 6), V({0x12, 0x34, 1, 0, 0, 0}));
  const uint8_t* b = p.data() + 118;
  EXPECT_EQ(TextAt(b, 64), "192.168.1.160");
  EXPECT_EQ(TextAt(b + 64, 64), "255.255.255.0");
  EXPECT_EQ(TextAt(b + 128, 64), "192.168.1.1");
  EXPECT_EQ(TextAt(b + 192, 20), "");  // MAC stays zero
  EXPECT_EQ(b[212], 1);  // DHCP, and the low byte of the automatic-DNS choice
  EXPECT_EQ(b[213], 1);
  EXPECT_EQ(TextAt(b + 216, 64), "192.168.1.2");
  // The second DNS text is copied as given, without any address check.
  EXPECT_EQ(TextAt(b + 280, 64), "not checked");
  // Block one ends at 462, 344 bytes after it starts, and everything up to the flag at 808 stays
  // zero.
  for (size_t i = 462; i < 808; ++i) ASSERT_EQ(p[i], 0) << i;
  EXPECT_EQ(Slice(p, 808, 4), V({0, 0, 0, 0}));
  EXPECT_EQ(TextAt(p.data() + 812, 64), "198.51.100.99");  // the record's block 3, copied
  EXPECT_EQ(TextAt(p.data() + 812 + 192, 20), "02:4B:53:00:00:63");
  // Ports go big-endian in the order command, RTSP, HTTP, RTMP: 8000 is 1F 40, 554 is 02 2A, 80 is
  // 00 50 and 1935 is 07 8F.
  EXPECT_EQ(Slice(p, 1156, 8), V({0x1F, 0x40, 0x02, 0x2A, 0x00, 0x50, 0x07, 0x8F}));
}

TEST(SearchPayloads, NetParamsInBlockThreeLeaveBlockOneZero) {
  const auto p = BuildNetParamsPayload(Record(true), Input());
  // With block three in use, block one is zero up to the flag, whose last byte becomes 1.
  for (size_t i = 118; i < 808; ++i) ASSERT_EQ(p[i], 0) << i;
  EXPECT_EQ(Slice(p, 808, 4), V({0, 0, 0, 1}));
  EXPECT_EQ(TextAt(p.data() + 812, 64), "192.168.1.160");
  // The new settings replace the record's block three, so the record's MAC does not carry over.
  EXPECT_EQ(TextAt(p.data() + 812 + 192, 20), "");
  EXPECT_EQ(p[812 + 212], 1);
}

TEST(SearchPayloads, AddressTextsAndVersions) {
  EXPECT_EQ(Ipv4Text(0xC0A801FF + 1), "192.168.2.0");
  EXPECT_EQ(Ipv4Text(0), "0.0.0.0");
  struct {
    const char* text;
    uint32_t packed;
  } cases[] = {{"2.7.3", 0x02070300}, {"2.7.2", 0x02070200}, {"2.8.4", 0x02080400}, {"2.8.5", 0x02080500},
               {"3", 0x03000000},     {"", 0},               {"V2.7.3 build 1", 0}, {"1.300.2", 0x012C0200}};
  // Each dotted part fills one byte from the top and missing parts are zero. A part above 255
  // keeps its low byte, so 1.300.2 gives 01 2C 02 00. Empty text, or text not starting with a
  // digit, gives 0.
  for (auto& c : cases) EXPECT_EQ(ParseVersionText(c.text), c.packed) << c.text;
  // The record written for 2.7.3 is 4 bytes longer than the one for 2.7.2.
  EXPECT_EQ(ManufWriteSize(ParseVersionText("2.7.2")), 828u);
  EXPECT_EQ(ManufWriteSize(ParseVersionText("2.7.3")), 832u);
}

TEST(SearchPayloads, ManufRecordOrderUsabilityAndTheMinimalRecord) {
  // wire holds the record as sent, in network byte order.
  uint8_t wire[kManufCfgSize] = {};
  std::strcpy(reinterpret_cast<char*>(wire), "KS1");
  wire[32] = 0x01;  // device type 0x3001, least significant byte first
  wire[33] = 0x30;
  wire[115] = 2;    // two network ports, big-endian
  EXPECT_FALSE(ManufRecordUsable(wire));  // no MAC
  std::strcpy(reinterpret_cast<char*>(wire + 116), "02:4B");
  EXPECT_TRUE(ManufRecordUsable(wire));
  wire[156] = 0x01;  // features 0x01000002
  wire[159] = 0x02;
  wire[360] = 0xAB;
  wire[361] = 0xCD;
  wire[820] = 0x80;  // timing: outside sync

  uint8_t host[kManufCfgSize];
  std::memcpy(host, wire, sizeof host);
  // ManufCfgToHost converts the multi-byte fields in place and ManufFromBytes reads the converted
  // buffer. Converting back with ManufCfgToNet must give the original bytes.
  ManufCfgToHost(host, sizeof host);
  J_ManufCfg_T c = ManufFromBytes(host);
  EXPECT_EQ(c.dev_type, 0x3001u);
  EXPECT_EQ(c.net_ports, 2u);
  EXPECT_EQ(c.features, 0x01000002u);
  EXPECT_EQ(c.words360[0], 0xABCD);
  EXPECT_EQ(c.timing, 0x80000000u);
  ManufCfgToNet(host, sizeof host);
  EXPECT_EQ(std::memcmp(host, wire, sizeof host), 0);
  // A short record converts only the words it holds.
  uint8_t part[kManufCfgSize];
  std::memcpy(part, wire, sizeof part);
  // 822 ends inside the 4-byte timing field at 820, so those four bytes must come through
  // unchanged.
  ManufCfgToHost(part, 822);
  EXPECT_EQ(std::memcmp(part + 820, wire + 820, 4), 0);

  NET_DEV_SADPINFO d = Record(true);
  std::strcpy(d.serial, "SERIAL-THAT-IS-LONGER-THAN-31-CHARS");
  std::memcpy(d.product, "PRODUCT", 8);
  std::strcpy(d.net1.mac, "02:4B:53:00:00:01-EXTRA");
  d.dev_type = 2;
  d.byte195 = 4;
  uint8_t min[kManufCfgSize];
  // The 0xEE fill shows that each field checked below is written by BuildMinimalManufCfg, not left
  // over from the buffer.
  std::memset(min, 0xEE, sizeof min);
  BuildMinimalManufCfg(d, min);
  J_ManufCfg_T m = ManufFromBytes(min);
  // Texts are cut to fit their fields with a terminator: the serial to 31 characters and the MAC
  // to 19. dev_type comes from the search record, and the digital count comes from its byte195.
  EXPECT_EQ(DEV_TEXT(m.serial), "SERIAL-THAT-IS-LONGER-THAN-31-C");
  EXPECT_EQ(DEV_TEXT(m.serial2), DEV_TEXT(m.serial));
  EXPECT_EQ(DEV_TEXT(m.product), "PRODUCT");
  EXPECT_EQ(DEV_TEXT(m.mac), "02:4B:53:00:00:01-E");
  EXPECT_EQ(m.dev_type, 2u);
  EXPECT_EQ(m.digital, 4);
  EXPECT_EQ(m.analog, 0);
  EXPECT_EQ(m.screens, 0);
  EXPECT_EQ(m.net_ports, 0u);
  EXPECT_EQ(m.features, 0u);
}

// ---- dialogs ------------------------------------------------------------------------------

constexpr const char* kCode = "factory-code-5";

// Each dialog test gets a fresh offscreen UI, the English texts in g_optionObject and factory
// access settings. It also gets an eight-row model table in a program directory of its own.
class SearchJobDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(InitOffscreenGui());
    uit::Reset();
    ASSERT_TRUE(g_optionObject.Load((std::string(KESTRUNE_APP_DIR) + "/Language/ENU.xml").c_str()));
    const std::string ini = OptionsIniPath();
    const std::string salt = "00112233445566778899aabbccddeeff";
    // The dialog checks a typed code against this salt and hash, so only kCode unlocks the factory
    // fields. The default password fills the password field.
    compat::profile_write_string(kSettingsSection, "FactoryAccessSalt", salt, ini);
    compat::profile_write_string(kSettingsSection, "FactoryAccessHash", SaltedSha256Hex(salt, kCode), ini);
    compat::profile_write_string(kSettingsSection, "DefaultDevicePassword", "unit-pass-1", ini);
    // Rows by index: 0 CAM-A, 1 CAM-B, 2 CAM-TWIN, 3 ZOOM-A, 4 CAM-A2 (a second 0x3001), 5 NVR-8,
    // 6 NVR-16 (a second 0x4001) and 7 NVR-Z. The tests select these indexes in combo 1042.
    Spit(pd.dir / "models.txt",
         "Model TypeId Alias Analog Digital Screens MaxRes MixRes NetPorts Features\n"
         "CAM-A 3001 A 0 0 0 1080P D1 1 3\n"
         "CAM-B 3002 B 0 0 0 1080P D1 1 3\n"
         "CAM-TWIN 3004 T 0 0 0 1080P D1 1 3\n"
         "ZOOM-A 3102 Z 0 0 0 1080P 720P 2 3\n"
         "CAM-A2 3001 A2 0 0 0 720P D1 2 3\n"
         "NVR-8 4001 N8 0 8 1 1080P 720P 1 0\n"
         "NVR-16 4001 N16 0 16 2 1080P 720P 2 0\n"
         "NVR-Z 6001 NZ 0 32 2 1080P 720P 2 0\n");
    ASSERT_EQ(LoadModelTableFrom((pd.dir / "models.txt").c_str()), 0);
    ASSERT_EQ(ModelTable.count, 8);
    manucfg_test::ForgetLastType();
  }
  void TearDown() override {
    // Drops the hook so a lambda that captured this test's locals is never called by a later
    // dialog.
    uit::SetModalHook(nullptr);
    uit::Reset();
  }

  // A zeroed camera record with text fields and one port; each test changes only the fields it
  // needs.
  static J_ManufCfg_T Camera(uint32_t type) {
    J_ManufCfg_T c;
    std::memset(&c, 0, sizeof c);
    std::strcpy(c.serial, "KS00000042");
    std::strcpy(c.product, "KS-IPC");
    std::strcpy(c.mac, "02:4B:53:00:00:2A");
    std::strcpy(c.company, "Kestrune Test Works");
    c.dev_type = type;
    c.net_ports = 1;
    return c;
  }

  // Runs the dialog modally on `cfg`; `fn` acts once it shows.
  void Run(const J_ManufCfg_T& cfg, const std::function<void(CManuCfgDlg&)>& fn, const std::string& code = "",
           const std::string& hw = "1.0.16.0", const std::string& sw = "2.8.5") {
    uint8_t bytes[kManufCfgSize];
    // The dialog works on the record bytes. The software version is parsed before DoModal, so it
    // is known when the controls fill.
    ManufToBytes(cfg, bytes);
    CManuCfgDlg dlg(bytes, "198.51.100.42", code, hw);
    dlg.ParseVersionText(sw.c_str());
    bool ran = false;
    // The hook may fire for other modal dialogs and more than once. The checks run fn once and
    // only for this dialog, and cancel a dialog fn left open so DoModal returns IDCANCEL.
    uit::SetModalHook([&](CDialog& d) {
      if (&d != &dlg || ran) return;
      ran = true;
      fn(dlg);
      if (!dlg.HasEnded()) dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // ran proves the hook reached this dialog; otherwise the checks inside fn would never run.
    EXPECT_TRUE(ran);
  }

  // S reads a control's recorded state by id, and K reads a ManuConfig text from the loaded
  // English file.
  static uit::ControlState S(CWnd& d, int id) { return uit::State(d, id); }
  static std::string K(const char* key) { return g_optionObject.GetString("ManuConfig", key); }

  // The program directory that SetUp writes models.txt into.
  ProgramDir pd;
};

TEST_F(SearchJobDialogs, VersionTextsChooseChipVideoInputAndSwitchMode) {
  struct Case {
    const char* hw;
    const char* sw;
    uint8_t ir_switch;
    int chip, video, sw_sel;
  } cases[] = {
      {"1.0.8c.5", "2.8.4", 4, 4, 5, 2},    // video input 5 needs chip item 4
      {"1.0.8c.1", "2.8.5", 4, 2, 1, 4},
      {"1.0.16.0", "2.8.5", 0, 0, 0, 0},
      {"1.0.8e.46", "2.8.4", 5, 3, 46, 2},
      {"1.0.19.47", "3.0.0", 5, 7, -1, 5},  // past the list: nothing selected
      {"1.0.6d.30", "2.8.5", 9, 4, 30, -1}, // switch mode past the list
      {"garbage", "2.8.5", 1, 1, 0, 1},
  };
  // The video input selected is the last number of the hardware text while it is below 47. With
  // 2.8.4, switch values 4 and 5 both select item 2; from 2.8.5 on, the value selects its own
  // index, and 9 lies past the list. Text that is not a version selects chip item 1 and input 0.
  for (const Case& c : cases) {
    J_ManufCfg_T cfg = Camera(0x3001);
    cfg.ir_switch = c.ir_switch;
    Run(cfg, [&](CManuCfgDlg& d) {
      EXPECT_EQ(S(d, 1092).cur_sel, c.chip) << c.hw;
      EXPECT_EQ(S(d, 1093).cur_sel, c.video) << c.hw;
      // The video-input list always has 47 entries, indexes 0 to 46.
      EXPECT_EQ(S(d, 1093).items.size(), 47u);
      EXPECT_EQ(S(d, 1099).cur_sel, c.sw_sel) << c.sw;
    }, "", c.hw, c.sw);
  }
}

TEST_F(SearchJobDialogs, ModelRowsAndCountsOfCamerasAndRecorders) {
  J_ManufCfg_T nvr = Camera(0x4001);
  nvr.digital = 16;
  nvr.net_ports = 2;
  // Among rows of one type, the recorder's digital and port counts pick NVR-16. The fields then
  // show that row's ports, channels, screens and maximum-resolution code 14.
  Run(nvr, [&](CManuCfgDlg& d) {
    EXPECT_EQ(S(d, 1042).cur_sel, 6);  // NVR-16, not the first 4001 row
    EXPECT_EQ(S(d, 1023).text, "2");
    EXPECT_EQ(S(d, 1036).text, "16");
    EXPECT_EQ(S(d, 1037).text, "2");
    EXPECT_EQ(S(d, 1038).text, "14");
    // For recorders the chip list is hidden and the feature boxes are relabelled, with 1085
    // reading ME and checked and 1084 reading IST.
    EXPECT_FALSE(S(d, 1036).enabled);
    EXPECT_FALSE(S(d, 1092).visible);
    EXPECT_EQ(S(d, 1089).text, K("NVRType"));
    EXPECT_EQ(S(d, 1085).text, "ME");
    EXPECT_EQ(S(d, 1084).text, "IST");
    EXPECT_EQ(S(d, 1085).checked, 1);
    EXPECT_EQ(S(d, 1084).checked + S(d, 1100).checked + S(d, 1101).checked, 0);
    EXPECT_FALSE(S(d, 1099).visible);
  });
  Run(Camera(0x3001), [&](CManuCfgDlg& d) {
    EXPECT_EQ(S(d, 1042).cur_sel, 0);  // first row of the type, whatever the counts
    EXPECT_EQ(S(d, 1023).text, "1");
    EXPECT_EQ(S(d, 1089).text, K("IPCFeature"));
    EXPECT_EQ(S(d, 1085).text, K("EPTZ"));
    EXPECT_TRUE(S(d, 1092).visible);
    EXPECT_TRUE(S(d, 1099).visible);
    EXPECT_FALSE(S(d, 1043).visible);  // no sync mode for 0x3001
    EXPECT_FALSE(S(d, 1097).visible);  // nor a zoom module
    EXPECT_FALSE(S(d, 1091).visible);
    EXPECT_EQ(S(d, 1031).text, "KS00000042");
    EXPECT_EQ(S(d, 1033).text, "Kestrune Test Works");
    EXPECT_EQ(S(d, 1039).text, "admin");
    EXPECT_EQ(S(d, 1034).text, "unit-pass-1");
    // The caption is the language caption followed by the device address passed to the dialog.
    EXPECT_EQ(d.GetWindowText(), K("Caption") + " - 198.51.100.42");
  });
  // A type with no row falls back to row 0 with zero counts, and the device type then reads 1. One
  // port keeps the second MAC disabled.
  J_ManufCfg_T none = Camera(0x2999);
  none.digital = 3;
  none.menu_language = 7;  // past the list: nothing selected
  none.ir_signal = 1;
  Run(none, [&](CManuCfgDlg& d) {
    EXPECT_EQ(S(d, 1042).cur_sel, 0);
    EXPECT_EQ(S(d, 1023).text, "1");
    for (int id : {1035, 1036, 1037, 1038, 1040}) EXPECT_EQ(S(d, id).text, "0") << id;
    EXPECT_FALSE(S(d, 1022).enabled);
    EXPECT_EQ(d.Record().dev_type, 1u);
    EXPECT_EQ(S(d, 1096).cur_sel, -1);
    // An ir_signal of 1 selects item 1 of 1098.
    EXPECT_EQ(S(d, 1098).cur_sel, 1);
  });
}

TEST_F(SearchJobDialogs, SyncModeBlankSizesAndZoomModule) {
  struct Case {
    uint32_t type, timing, video_input, features;
    bool outside;
    const char* width;
    const char* height;
    int zoom_sel, twin_sel;
  } cases[] = {
      {0x3004, 0x80000000u, 0, 0x8 | 0x80, true, "148", "31", 2, 2},
      {0x3002, 0x80000000u, 35, 0x10, true, "240", "16", 1, 0},
      {0x3002, 0x80000000u, 0, 0x40, true, "192", "37", 0, 1},
      {0x3004, 0x80000000u | (100u << 21) | (20u << 12) | 0x3, 0, 0, true, "100", "20", 0, 0},
      {0x3004, 0x1, 0, 0, false, "", "", 0, 0},
  };
  // Bit 31 of timing selects outside sync. When set, bits from 21 give the blank width and bits
  // from 12 the height, so case 4 shows 100 and 20. With both zero, defaults follow type, video
  // input and features: 148 by 31, 240 by 16 and 192 by 37. Bits 0 and 1 select items of 1152 and
  // 1156.
  for (const Case& c : cases) {
    J_ManufCfg_T cfg = Camera(c.type);
    cfg.timing = c.timing;
    cfg.video_input = c.video_input;
    cfg.features = c.features;
    Run(cfg, [&](CManuCfgDlg& d) {
      EXPECT_TRUE(S(d, 1043).visible);
      EXPECT_EQ(S(d, 1043).cur_sel, c.outside ? 1 : 0);
      EXPECT_EQ(S(d, 1152).cur_sel, static_cast<int>(c.timing & 1));
      EXPECT_EQ(S(d, 1041).visible, c.outside);
      EXPECT_EQ(S(d, 1041).enabled, c.outside);
      if (c.outside) {
        EXPECT_EQ(S(d, 1041).text, c.width) << c.type;
        EXPECT_EQ(S(d, 1044).text, c.height) << c.type;
        EXPECT_EQ(S(d, 1156).cur_sel, static_cast<int>((c.timing >> 1) & 1));
      }
      EXPECT_TRUE(S(d, 1097).visible);
      EXPECT_EQ(S(d, 1097).items, (std::vector<std::string>{"None", "PELCO-D", "PELCO-D + Visca"}));
      // The features also pick the zoom-module and twin-lens items: 0x88 gives 2 and 2, 0x10 gives
      // 1 and 0, and 0x40 gives 0 and 1. The twin list shows only for 0x3004.
      EXPECT_EQ(S(d, 1097).cur_sel, c.zoom_sel);
      EXPECT_EQ(S(d, 1148).visible, c.type == 0x3004);
      EXPECT_EQ(S(d, 1148).cur_sel, c.twin_sel);
      // Switching to inside hides the blank sizes.
      uit::SelectCombo(d, 1043, 0);
      EXPECT_FALSE(S(d, 1041).visible);
      EXPECT_FALSE(S(d, 1156).visible);
    });
  }
  // Type 0x3102 has its own zoom list built from language texts and also shows 1091, though its
  // row has two ports.
  J_ManufCfg_T zoom = Camera(0x3102);
  zoom.features = 0x10;
  Run(zoom, [&](CManuCfgDlg& d) {
    EXPECT_EQ(S(d, 1097).items, (std::vector<std::string>{K("PrivatePro"), K("ModuleVisca"), K("IntegratePELCOD")}));
    EXPECT_EQ(S(d, 1097).cur_sel, 2);
    EXPECT_TRUE(S(d, 1091).visible);
    EXPECT_TRUE(S(d, 1091).enabled);
    EXPECT_TRUE(S(d, 1022).enabled == false);  // locked without the code
  });
}

TEST_F(SearchJobDialogs, FactoryFieldsOpenOnlyWithTheCode) {
  // Factory controls open only with the exact code, the always list is enabled either way, and the
  // count fields stay disabled in every case.
  const int factory[] = {1031, 1042, 1092, 1023, 1021, 1050, 1051, 1052, 1157};
  const int always[] = {1048, 1049, 1046, 1047, 1154, 1083, 1088, 1094, 1103, 1105, 1104, 1019, 1020, 1106, 1032};
  J_ManufCfg_T cfg = Camera(0x3102);  // two ports in its row
  // The check is case-sensitive, so the upper-case code fails like a wrong one.
  for (const std::string& code : {std::string(), std::string("wrong"), std::string("FACTORY-CODE-5"),
                                  std::string(kCode)}) {
    const bool open = code == kCode;
    Run(cfg, [&](CManuCfgDlg& d) {
      for (int id : factory) EXPECT_EQ(S(d, id).enabled, open) << id << " code '" << code << "'";
      EXPECT_EQ(S(d, 1022).enabled, open);
      for (int id : always) EXPECT_TRUE(S(d, id).enabled) << id;
      for (int id : {1035, 1036, 1037, 1038, 1040}) EXPECT_FALSE(S(d, id).enabled) << id;
      if (open) {  // the port count decides about the second MAC
        // The typed count is acted on at once, without leaving the field.
        uit::TypeText(d, 1023, "1");
        EXPECT_FALSE(S(d, 1022).enabled);
        uit::TypeText(d, 1023, "2");
        EXPECT_TRUE(S(d, 1022).enabled);
      }
    }, code);
  }
}

TEST_F(SearchJobDialogs, KeysDoNotCloseAndOkOnlySaysNotSupported) {
  Run(Camera(0x3001), [&](CManuCfgDlg& d) {
    // OK is disabled. Enter on a control or on the dialog and Escape must not close it, and the
    // pump lets posted messages run first.
    EXPECT_FALSE(S(d, IDOK).enabled);
    uit::PressKey(d, 1031, VK_RETURN);
    uit::PressKey(d, 0, VK_RETURN);
    uit::PressKey(d, 0, VK_ESCAPE);
    uit::Pump(20);
    EXPECT_FALSE(d.HasEnded());
    // Sending the OK command directly still does not close the dialog. It shows one OK/Cancel box
    // with the OperateNotSupp text from ManuConfig and the caption from PromptMsg.
    d.OnCommand(IDOK, BN_CLICKED);
    EXPECT_FALSE(d.HasEnded());
    auto boxes = uit::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, K("OperateNotSupp"));
    EXPECT_EQ(boxes[0].caption, g_optionObject.GetString("PromptMsg", "OperateNotSupp"));
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OKCANCEL));
    // Only Cancel ends the dialog.
    uit::Click(d, IDCANCEL);
    EXPECT_TRUE(d.HasEnded());
  });
}

TEST_F(SearchJobDialogs, ChoosingModelsSwitchesTheLayout) {
  J_ManufCfg_T cfg = Camera(0x3001);
  cfg.features = 0x2 | 0x20;  // IR, LIFT
  Run(cfg, [&](CManuCfgDlg& d) {
    // The IR and LIFT features check 1084 and 1146 at start.
    EXPECT_EQ(S(d, 1084).checked, 1);
    EXPECT_EQ(S(d, 1146).checked, 1);
    // Camera: IR toggles its controls, EPTZ toggles freely.
    uit::Click(d, 1084);
    EXPECT_FALSE(S(d, 1099).visible);
    EXPECT_FALSE(S(d, 1090).enabled);
    uit::Click(d, 1084);
    EXPECT_TRUE(S(d, 1099).visible);
    uit::Click(d, 1085);
    EXPECT_EQ(S(d, 1085).checked, 1);
    EXPECT_EQ(S(d, 1084).checked, 1);

    // A recorder below 0x6001 after a camera: ME alone.
    uit::SelectCombo(d, 1042, 5);
    EXPECT_EQ(d.Record().dev_type, 0x4001u);
    EXPECT_EQ(S(d, 1089).text, K("NVRType"));
    EXPECT_EQ(S(d, 1085).checked, 1);
    EXPECT_EQ(S(d, 1084).checked, 0);
    EXPECT_EQ(S(d, 1100).checked, 0);
    EXPECT_TRUE(S(d, 1100).visible);
    EXPECT_FALSE(S(d, 1101).visible);
    EXPECT_FALSE(S(d, 1092).visible);
    EXPECT_FALSE(S(d, 1043).visible);
    // The digital count follows the chosen row, 8 for NVR-8.
    EXPECT_EQ(S(d, 1036).text, "8");
    // Recorder kinds are exclusive.
    uit::Click(d, 1100);
    EXPECT_EQ(S(d, 1100).checked + S(d, 1085).checked + S(d, 1084).checked, 1);
    uit::Click(d, 1084);
    EXPECT_EQ(S(d, 1084).checked, 1);
    EXPECT_EQ(S(d, 1100).checked + S(d, 1085).checked, 0);
    // Another recorder keeps IST.
    uit::SelectCombo(d, 1042, 6);
    EXPECT_EQ(S(d, 1084).checked, 1);
    EXPECT_EQ(S(d, 1085).checked, 0);
    // From 0x6001: ZD shown, IST and JV hidden, ME checked.
    uit::SelectCombo(d, 1042, 7);
    EXPECT_TRUE(S(d, 1101).visible);
    EXPECT_FALSE(S(d, 1084).visible);
    EXPECT_EQ(S(d, 1085).checked, 1);
    EXPECT_EQ(S(d, 1084).checked, 0);
    // ZD is exclusive with ME as well.
    uit::Click(d, 1101);
    EXPECT_EQ(S(d, 1101).checked, 1);
    EXPECT_EQ(S(d, 1085).checked, 0);
    // Back to a twin-lens camera.
    uit::SelectCombo(d, 1042, 2);
    EXPECT_EQ(d.Record().dev_type, 0x3004u);
    EXPECT_EQ(S(d, 1089).text, K("IPCFeature"));
    // The camera row brings back the twin-lens, sync and chip controls that recorders hide.
    EXPECT_TRUE(S(d, 1148).visible);
    EXPECT_TRUE(S(d, 1147).visible);
    EXPECT_TRUE(S(d, 1043).visible);
    EXPECT_TRUE(S(d, 1092).visible);
  }, kCode);  // the device type is a factory field
}

TEST_F(SearchJobDialogs, P2PBoxesOfTheManufacturingDialogAreExclusive) {
  J_ManufCfg_T cfg = Camera(0x3001);
  cfg.p2p = 2;  // TUTK
  Run(cfg, [&](CManuCfgDlg& d) {
    const int boxes[] = {1103, 1104, 1019, 1020, 1105, 1106};
    auto checked = [&] {
      std::vector<int> on;
      for (int id : boxes)
        if (S(d, id).checked) on.push_back(id);
      return on;
    };
    // The record's P2P value 2 checks 1105 alone, and each click then leaves only the clicked box
    // checked.
    EXPECT_EQ(checked(), std::vector<int>{1105});
    for (int id : boxes) {
      uit::Click(d, id);
      EXPECT_EQ(checked(), std::vector<int>{id});
    }
    uit::Click(d, 1106);  // unchecking leaves none
    EXPECT_TRUE(checked().empty());
  });
}

TEST_F(SearchJobDialogs, P2PDialogServicesAreExclusiveAndOnlyDanaTakesAFile) {
  // The P2P dialog goes through the same modal hook, here without Run.
  CP2PConfig dlg;
  bool ran = false;
  uit::SetModalHook([&](CDialog& d) {
    if (&d != &dlg) return;
    ran = true;
    const auto list = S(d, CP2PConfig::IDC_TARGETS);
    // The target list starts with four fixed columns and no rows, and the four service boxes start
    // unchecked.
    EXPECT_EQ(list.columns, (std::vector<std::string>{"序列号", "设备类型", "设备IP", "设备MAC"}));
    EXPECT_TRUE(list.rows.empty());
    for (int id : {1103, 1104, 1019, 1020}) EXPECT_EQ(S(d, id).checked, 0);
    EXPECT_TRUE(S(d, 1106).enabled);
    EXPECT_TRUE(S(d, 1105).enabled);
    // Checking 1103 disables 1106 and 1105. Checking 1019 clears 1103 and enables them again, and
    // unchecking 1019 disables them, so only 1019 leaves them enabled.
    uit::Click(d, 1103);
    EXPECT_FALSE(S(d, 1106).enabled);
    EXPECT_FALSE(S(d, 1105).enabled);
    uit::Click(d, 1019);
    EXPECT_EQ(S(d, 1103).checked, 0);
    EXPECT_EQ(S(d, 1019).checked, 1);
    EXPECT_TRUE(S(d, 1106).enabled);
    EXPECT_TRUE(S(d, 1105).enabled);
    uit::Click(d, 1019);
    EXPECT_FALSE(S(d, 1106).enabled);
    EXPECT_FALSE(S(d, 1105).enabled);
    // 1020 and 1104 are exclusive in the same way.
    uit::Click(d, 1020);
    uit::Click(d, 1104);
    EXPECT_EQ(S(d, 1020).checked, 0);
    EXPECT_EQ(S(d, 1104).checked, 1);
    uit::Click(d, 1104);  // unchecking changes nothing else
    EXPECT_FALSE(S(d, 1106).enabled);
    // Nothing of these sends or ends anything.
    for (int id : {1105, 1107, 1072}) uit::Click(d, id);
    EXPECT_FALSE(dlg.HasEnded());
    // Enter ends the dialog, and DoModal returns IDOK.
    uit::PressKey(d, 0, VK_RETURN);
    EXPECT_TRUE(dlg.HasEnded());
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_TRUE(ran);

  // The record's bits set the first check states.
  CP2PConfig again;
  // kBitDana and kBitOmv check 1019 and 1104 when the dialog opens and leave the other two boxes
  // unchecked.
  again.m_record.service = CP2PConfig::kBitDana | CP2PConfig::kBitOmv;
  uit::SetModalHook([&](CDialog& d) {
    if (&d != &again) return;
    EXPECT_EQ(S(d, 1019).checked, 1);
    EXPECT_EQ(S(d, 1104).checked, 1);
    EXPECT_EQ(S(d, 1103).checked + S(d, 1020).checked, 0);
    again.EndDialog(IDCANCEL);
  });
  EXPECT_EQ(again.DoModal(), IDCANCEL);
}

}  // namespace
