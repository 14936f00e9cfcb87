// The main window's search-protocol jobs offscreen against simulated devices
// in a test network: temporary DHCP, crop, the batch IPv4 change, and the
// manufacturing double click with its record from the table, from a query,
// or built from search data when the device stays silent.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/OptionObject.h"
#include "app/QuorvaneDlg.h"
#include "app/Settings.h"
#include "app/UpgradeFileDlg.h"
#include "app/UserInfoDlg.h"
#include "compat/profile.h"
#include "compat/ui/testing.h"
#include "search/vuri_zer_test.h"
#include "sim/search_sim.h"
#include "tests/app/e2e/mainwnd_fixture.h"

namespace ui = compat::ui;
namespace ss = sim::search;

namespace {

// One speed for the suite: the network is started with it, and SetUp sets the UI time scale to its
// inverse, 1/5.
constexpr int kSpeed = 5;
// The password every simulated device accepts; several checks make sure it never reaches the log.
constexpr const char* kPass = mainwnd_test::kTestDevicePassword;

// Device n answers the data requests with the test's device password.
ss::DeviceIdentity Dev(unsigned n) {
  // Device 2 answers through block 3 and device 3 runs software 2.7.2, which gives a shorter
  // manufacturing record than the others' 2.8.5; the tests count on these differences.
  ss::DeviceIdentity d = ss::numbered_identity(n);
  d.password = kPass;
  d.use_block3 = n == 2;
  d.software_version = n == 3 ? "2.7.2" : "2.8.5";
  d.hardware_version = "1.0.8c.5";
  return d;
}
// Device n's MAC as the list and the log show it, with the last byte in two uppercase hex digits:
// n = 3 gives 02:4B:53:00:00:03, and n = 12 gives ...:0C.
std::string Mac(unsigned n) {
  char t[24];
  std::snprintf(t, sizeof t, "02:4B:53:00:00:%02X", n);
  return t;
}

// Returns an empty string when the file cannot be read, so the log checks that follow fail instead
// of crashing.
std::string ReadFile(const std::string& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// One simulated network serves the whole suite through static pointers; each test gets fresh
// program files, and every device is reset to the default scenario, so state stays only inside a
// device's own memory (its address, its crop, its records).
class SearchJobsE2E : public ::testing::Test {
 protected:
  // The returned owner is released into net_, which TearDownTestSuite deletes; on failure net_
  // stays null and skip_ holds the reason every test skips with.
  static void SetUpTestSuite() {
    net_ = mainwnd_test::StartSuiteNetwork({Dev(1), Dev(2), Dev(3)}, kSpeed, &skip_).release();
    if (net_ != nullptr) sim_ = &net_->sim();
  }
  // sim_ points into net_, so it is cleared before net_ is deleted.
  static void TearDownTestSuite() {
    sim_ = nullptr;
    delete net_;
    net_ = nullptr;
    vuri_zer_test::set_time_scale(1);
  }
  void SetUp() override {
    // When skipped, sim_ may be null, and TearDown checks for that before touching the devices.
    if (!skip_.empty()) GTEST_SKIP() << skip_;
    // Language 0, Chinese: the literal Chinese captions and box texts checked below depend on it.
    fixture_.Prepare(0);
    // A model table that knows the simulated cameras' type.
    std::ofstream(fixture_.dir() + "/depends.dll")
        << "Model TypeId Alias Analog Digital Screens MaxRes MixRes NetPorts Features\n"
           "CAM-A 3001 A 0 0 0 1080P D1 1 3\n"
           "NVR-8 4001 N8 0 8 1 1080P 720P 1 0\n";
    ui::test::Reset();
    ui::test::SetTimeScale(1.0 / kSpeed);
    // Seen messages from earlier tests are dropped, so checks on seen traffic cover only this
    // test.
    sim_->clear_seen();
    for (size_t i = 0; i < 3; ++i) sim_->set_scenario(i, ss::Scenario{});
    // Tests that shorten the query budget get 2000 ms back here and again in TearDown.
    quorvane_test::SetManufQueryBudgetMs(2000);
  }
  // Runs even after a failed test, so a silent or refusing device cannot carry over into the next
  // test.
  void TearDown() override {
    if (sim_ != nullptr)
      for (size_t i = 0; i < 3; ++i) sim_->set_scenario(i, ss::Scenario{});
    quorvane_test::SetManufQueryBudgetMs(2000);
  }

  static std::string L(const char* section, const char* key) { return g_optionObject.GetString(section, key); }
  static std::vector<std::vector<std::string>> Rows(CWnd& d) { return ui::test::State(d, IDC_LIST_DEVICES).rows; }
  // Row of a device by its MAC column.
  static int Row(CWnd& d, unsigned n) {
    // Returns -1 when no row shows device n's MAC; rows with fewer than six columns are skipped.
    auto rows = Rows(d);
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].size() > 5 && rows[i][5] == Mac(n)) return static_cast<int>(i);
    return -1;
  }
  // Searches; each answer window ends once every device's answers are in.
  static bool FullCycle(CQuorvaneDlg& d) { return mainwnd_test::SearchCycle(d, *sim_, 3, 6000); }
  // The first click makes a new selection and each later one adds to it (third argument), so {3,
  // 1} ends with devices 3 and 1 selected, clicked in that order.
  static void Select(CQuorvaneDlg& d, std::vector<unsigned> devices) {
    bool first = true;
    for (unsigned n : devices) {
      ui::test::ClickRow(d, IDC_LIST_DEVICES, Row(d, n), !first);
      first = false;
    }
    ASSERT_EQ(g_SelectCount, static_cast<int>(devices.size()));
  }
  // i is the simulator's 0-based index, so device n is index n - 1.
  static std::vector<ss::DataRequest> Requests(size_t i, uint32_t msg) {
    std::vector<ss::DataRequest> out;
    for (auto& r : sim_->data_requests(i))
      if (r.msg_id == msg) out.push_back(r);
    return out;
  }
  // Zeroes the manufacturing record the device table keeps for device n, under the table's mutex,
  // so the next double click has to ask the device; n = 2 looks up KSSIM-0002#v1.
  static void ForgetKeptRecord(unsigned n) {
    std::lock_guard<std::mutex> g(TheDeviceTable().mutex());
    char id[32];
    std::snprintf(id, sizeof id, "KSSIM-%04u#v1", n);
    int i = TheDeviceTable().FindDeviceIndex(id);
    ASSERT_GE(i, 0);
    std::memset(TheDeviceTable().entry(i).manuf, 0, kManufCfgSize);
  }

  static inline mainwnd_test::DeviceNetwork* net_ = nullptr;
  static inline ss::SearchSim* sim_ = nullptr;
  static inline std::string skip_;
  // Per test: each test gets its own program directory and log.
  mainwnd_test::ProgramFiles fixture_;
};

// Each int keeps its low 8 bits, so 0xFF stays 255 and -1 would also become 255.
std::vector<uint8_t> Bytes(std::initializer_list<int> b) {
  std::vector<uint8_t> v;
  for (int x : b) v.push_back(static_cast<uint8_t>(x));
  return v;
}

TEST_F(SearchJobsE2E, TemporaryDhcpReachesEverySelectedDevice) {
  int prompts = 0;
  mainwnd_test::RunMainWindow(
      [&](CQuorvaneDlg& d) {
        ASSERT_TRUE(FullCycle(d));
        Select(d, {1, 2, 3});
        // Cancel in the prompt: nothing is sent.
        ui::test::Click(d, IDC_BTN_TEMP_DHCP);
        // The first prompt is cancelled, so no device receives a DHCP request.
        EXPECT_EQ(prompts, 1);
        for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(Requests(i, SADP_MSG_ID_DHCP).empty());

        // Cleared so the arrival times gathered after the window cover only the second, confirmed
        // run.
        sim_->clear_seen();
        ui::test::Click(d, IDC_BTN_TEMP_DHCP);
        EXPECT_EQ(prompts, 2);
        std::string done = ReplacePlaceholder(L("PromptMsg", "DHCPAllFinished"), "X", "3");
        EXPECT_EQ(ui::test::State(d, IDC_STATIC_SEARCH).text, done);
        EXPECT_TRUE(ui::test::State(d, IDC_BTN_SEARCH).enabled);
        // 40 characters were typed and the job keeps 31 of them.
        EXPECT_EQ(std::string(JobUser), std::string(31, 'u'));
        EXPECT_EQ(std::string(JobPassword), kPass);
      },
      [&](CDialog& other) {
        // Only the log-in prompt is expected here; it comes prefilled with admin and the device
        // password.
        ASSERT_EQ(other.GetTemplateId(), 134u);
        ++prompts;
        EXPECT_EQ(other.GetWindowText(), "用户信息");
        EXPECT_EQ(other.GetDlgItemText(1039), "admin");
        EXPECT_EQ(other.GetDlgItemText(1034), kPass);
        EXPECT_TRUE(ui::test::State(other, 1034).password);
        if (prompts == 1) {
          ui::test::Click(other, IDCANCEL);
          return;
        }
        // Longer than the job keeps, to show the cut to 31 characters.
        ui::test::TypeText(other, 1039, std::string(40, 'u'));
        // The confirmation's Cancel keeps the prompt open.
        ui::test::QueueMessageBoxAnswer(IDCANCEL);
        ui::test::Click(other, IDOK);
        EXPECT_FALSE(other.HasEnded());
        auto boxes = ui::test::MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "确认要进行DHCP？");
        EXPECT_EQ(boxes[0].caption, "DHCP");
        EXPECT_EQ(boxes[0].type, MB_OKCANCEL | MB_ICONQUESTION);
        // Answers queue in order: the first confirmation got Cancel and this second one gets OK.
        ui::test::QueueMessageBoxAnswer(IDOK);
        ui::test::Click(other, IDOK);
        EXPECT_TRUE(other.HasEnded());
      });

  // Each device got 00 00 01 00 with the typed log-in (the user name cut to
  // 31 characters; the devices refuse it, which the job does not wait for).
  std::vector<std::chrono::steady_clock::time_point> at;
  // Arrival times of the DHCP requests, in the order the simulator saw them.
  for (auto& s : sim_->seen())
    if (s.wire.msg_id == SADP_MSG_ID_DHCP) at.push_back(s.at);
  // The job pauses between devices; where the requests arrive, a busy
  // machine shifts single gaps, so the gaps are printed and only the whole
  // span is checked (not all at once).
  ASSERT_EQ(at.size(), 3u);
  auto ms = [](auto d) { return static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count()); };
  std::printf("jobs: DHCP requests %lld ms and %lld ms apart\n", ms(at[1] - at[0]), ms(at[2] - at[1]));
  // Two pauses between three devices must add up to at least 200 ms in total.
  EXPECT_GE(ms(at[2] - at[0]), 200);
  for (size_t i = 0; i < 3; ++i) {
    auto req = Requests(i, SADP_MSG_ID_DHCP);
    ASSERT_EQ(req.size(), 1u) << i;
    EXPECT_EQ(req[0].payload, Bytes({0, 0, 1, 0}));
    EXPECT_EQ(req[0].user, std::string(31, 'u'));
    EXPECT_EQ(req[0].password, kPass);
  }
  // Log lines name each device by the block in use.
  const std::string log = ReadFile(fixture_.dir() + "/ZK.log");
  // The log gives the number of jobs at the start and the end, and one line per device by the
  // address of the block in use.
  EXPECT_NE(log.find("Target: Process total 3 dhcp task"), std::string::npos);
  EXPECT_NE(log.find("Dev 198.51.100.12 mac " + Mac(2) + " DHCP Success"), std::string::npos);
  EXPECT_NE(log.find("Dev 198.51.100.11 mac " + Mac(1) + " DHCP Success"), std::string::npos);
  EXPECT_NE(log.find("Total 3 dhcp task Done!!"), std::string::npos);
  // The password must appear nowhere in the log.
  EXPECT_EQ(log.find(kPass), std::string::npos);
}

// The rows a selection was made on are gone once a new search empties the
// list: the button does not act on whatever rows later stand at the old
// places.
TEST_F(SearchJobsE2E, DhcpAfterANewSearchAsksForASelection) {
  bool prompted = false;
  // Counts from earlier tests are taken first, because the devices' request lists last as long as
  // the suite.
  size_t before[3];
  for (size_t i = 0; i < 3; ++i) before[i] = Requests(i, SADP_MSG_ID_DHCP).size();
  mainwnd_test::RunMainWindow(
      [&](CQuorvaneDlg& d) {
        ASSERT_TRUE(FullCycle(d));
        Select(d, {3, 1});
        ASSERT_TRUE(FullCycle(d));
        // The second search emptied the list, so the click finds no selection: only the hint box,
        // no prompt.
        ui::test::Click(d, IDC_BTN_TEMP_DHCP);
        auto boxes = ui::test::MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, L("PromptMsg", "SelTargetDHCPDev"));
      },
      [&](CDialog& other) {
        prompted = true;
        other.EndDialog(IDCANCEL);
      });
  // prompted stays false because the log-in prompt never opened.
  EXPECT_FALSE(prompted);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(Requests(i, SADP_MSG_ID_DHCP).size(), before[i]) << i;
}

TEST_F(SearchJobsE2E, DhcpWithTheDevicesLogInSwitchesThemToDhcp) {
  mainwnd_test::RunMainWindow(
      [&](CQuorvaneDlg& d) {
        ASSERT_TRUE(FullCycle(d));
        Select(d, {2, 3});
        ui::test::Click(d, IDC_BTN_TEMP_DHCP);
      },
      [&](CDialog& other) {
        // The confirmation answer is queued before the click that shows it.
        ui::test::QueueMessageBoxAnswer(IDOK);
        ui::test::Click(other, IDOK);
      });
  // Devices 2 and 3 are indices 1 and 2; the prefilled log-in is the devices' own, so both switch
  // to DHCP.
  EXPECT_EQ(sim_->device(1).current_net().dhcp, 1);
  EXPECT_EQ(sim_->device(2).current_net().dhcp, 1);
  EXPECT_FALSE(Requests(1, SADP_MSG_ID_DHCP).back().refused);
}

TEST_F(SearchJobsE2E, RequestsThatCannotBeMadeShowABoxEachAndTheJobsGoOn) {
  std::vector<ui::test::MessageBoxRecord> crop_boxes;
  mainwnd_test::RunMainWindow(
      [&](CQuorvaneDlg& d) {
        ASSERT_TRUE(FullCycle(d));
        Select(d, {1, 2, 3});
        d.StopSearchQueries();  // the library is gone: no request can be made
        ui::test::Click(d, IDC_BTN_TEMP_DHCP);
        auto boxes = ui::test::MessageBoxes();
        ASSERT_EQ(boxes.size(), 4u);  // the confirmation, then one per device
        const char* ips[] = {"198.51.100.11", "198.51.100.12", "198.51.100.13"};
        // Box 0 is the confirmation; box n names device n by its address (X) and MAC (Y).
        for (unsigned n = 1; n <= 3; ++n)
          EXPECT_EQ(boxes[n].text,
                    ReplacePlaceholder(ReplacePlaceholder(L("PromptMsg", "EnableDHCPFailed"), "X", ips[n - 1]), "Y",
                                       Mac(n)));
        EXPECT_EQ(ui::test::State(d, IDC_STATIC_SEARCH).text,
                  ReplacePlaceholder(L("PromptMsg", "DHCPAllFinished"), "X", "3"));
        EXPECT_TRUE(ui::test::State(d, IDC_BTN_SEARCH).enabled);
        // The crop dialog is handled in the second callback: OK there adds one failure box per
        // device.
        d.OnCommand(ID_MENU_CROP_CFG, 0);
        const size_t before = ui::test::MessageBoxes().size();
        NetParamsInput in;
        in.address = 0xC0A801A0;
        // The batch change also fails once per device, and the last box names device 3's id.
        d.SendBatchModIP(in, 1);
        boxes = ui::test::MessageBoxes();
        ASSERT_EQ(boxes.size(), before + 3);
        EXPECT_EQ(boxes.back().text, ReplacePlaceholder(L("PromptMsg", "ModIPFailed"), "X", "KSSIM-0003#v1"));
        EXPECT_EQ(ui::test::State(d, IDC_STATIC_SEARCH).text,
                  ReplacePlaceholder(L("PromptMsg", "ModIPAllFinished"), "X", "3"));
      },
      [&](CDialog& other) {
        // The DHCP log-in prompt is told apart from the crop dialog by its template id.
        if (other.GetTemplateId() == CUserInfoDlg::IDD) {
          ui::test::QueueMessageBoxAnswer(IDOK);
          ui::test::Click(other, IDOK);
          return;
        }
        const size_t before = ui::test::MessageBoxes().size();
        ui::test::Click(other, IDOK);
        auto boxes = ui::test::MessageBoxes();
        // Only the boxes added by the crop dialog's OK are kept.
        crop_boxes.assign(boxes.begin() + before, boxes.end());
        other.EndDialog(IDCANCEL);
      });
  ASSERT_EQ(crop_boxes.size(), 3u);
  EXPECT_EQ(crop_boxes[1].text, ReplacePlaceholder(L("PromptMsg", "ModIPFailed"), "X", "KSSIM-0002#v1"));
  const std::string log = ReadFile(fixture_.dir() + "/ZK.log");
  // In the failure log line, [1] is the 0-based position of device 2 among the selected devices.
  EXPECT_NE(log.find("[1] Dev 198.51.100.12 mac " + Mac(2) + " DHCP FAILED"), std::string::npos);
  EXPECT_NE(log.find("Total 3 dhcp task Done!!"), std::string::npos);
}

TEST_F(SearchJobsE2E, CropSendsTheRectangleOnEachSet) {
  // Counts from earlier tests, for the same reason as in the DHCP test.
  const size_t before0 = Requests(0, SADP_MSG_ID_CROP).size(), before2 = Requests(2, SADP_MSG_ID_CROP).size();
  bool shown = false;
  mainwnd_test::RunMainWindow(
      [&](CQuorvaneDlg& d) {
        ASSERT_TRUE(FullCycle(d));
        // Devices 3 and 1, indices 2 and 0; index 1 must stay untouched.
        Select(d, {3, 1});
        d.OnCommand(ID_MENU_CROP_CFG, 0);
        EXPECT_TRUE(shown);
      },
      [&](CDialog& c) {
        // Only the crop dialog opens in this test.
        ASSERT_EQ(c.GetTemplateId(), 151u);
        shown = true;
        EXPECT_EQ(c.GetWindowText(), "黑边裁剪配置");
        EXPECT_EQ(c.GetDlgItemText(1168), "2");
        EXPECT_FALSE(ui::test::State(c, 1168).enabled);
        EXPECT_EQ(c.GetDlgItemText(1169), "1920");
        EXPECT_EQ(c.GetDlgItemText(1170), "1080");
        EXPECT_EQ(ui::test::State(c, 1161).checked, 1);
        EXPECT_EQ(c.GetDlgItemText(1166), "admin");
        EXPECT_EQ(c.GetDlgItemText(1167), kPass);
        ui::test::TypeText(c, 1169, "640");  // the resolution is not sent
        ui::test::Click(c, IDOK);
        // Each OK sends at once and leaves the dialog open, so two OKs give two requests per
        // device.
        EXPECT_FALSE(c.HasEnded());
        // Unchecks the box that was checked when the dialog opened.
        ui::test::Click(c, 1161);
        ui::test::TypeText(c, 1162, "-8");
        ui::test::TypeText(c, 1163, "-1");
        ui::test::TypeText(c, 1164, "wide");  // not a number: 0
        ui::test::Click(c, IDOK);
        // Not even the out-of-range and non-numeric values raise a box.
        EXPECT_TRUE(ui::test::MessageBoxes().empty());
        ui::test::Click(c, IDCANCEL);
      });
  // first is the payload of the first OK, as the dialog opened; second is the payload after the
  // edits.
  const std::vector<uint8_t> first = Bytes({1, 0, 0, 0, 0, 0, 0, 0x40, 0, 0, 0, 0x30, 0, 0, 7, 0, 0, 0, 3, 0xD8});
  const std::vector<uint8_t> second =
      Bytes({0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xF8, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 3, 0xD8});
  for (size_t i : {size_t{0}, size_t{2}}) {
    auto req = Requests(i, SADP_MSG_ID_CROP);
    // Exactly two new crop requests per selected device, one for each OK.
    ASSERT_EQ(req.size(), (i == 0 ? before0 : before2) + 2) << i;
    EXPECT_EQ(req[req.size() - 2].payload, first);
    EXPECT_EQ(req.back().payload, second);
    EXPECT_EQ(req.back().user, "admin");
    EXPECT_FALSE(req.back().refused);
  }
  EXPECT_TRUE(Requests(1, SADP_MSG_ID_CROP).empty());  // not selected
  ss::Device dev = sim_->device(2);
  // The device kept the second request: the box unchecked, -8, and "wide" read as 0.
  EXPECT_EQ(dev.crop.enabled, 0);
  EXPECT_EQ(dev.crop.x, -8);
  EXPECT_EQ(dev.crop.width, 0);
}

// The controls a person sees, for comparing two runs of the dialog.
std::map<int, std::string> Snapshot(CDialog& d) {
  // Each control with a positive id becomes one string of text, check state, selection, items,
  // enabled and visible, so two runs compare equal only if every one of these matches.
  std::map<int, std::string> out;
  for (const auto& def : d.Controls()) {
    if (def.id <= 0) continue;
    auto s = ui::test::State(d, def.id);
    std::string items;
    for (auto& i : s.items) items += i + "|";
    out[def.id] = s.text + "#" + std::to_string(s.checked) + "#" + std::to_string(s.cur_sel) + "#" + items + "#" +
                  std::to_string(s.enabled) + std::to_string(s.visible);
  }
  return out;
}

TEST_F(SearchJobsE2E, KeptAndFetchedManufacturingRecordsShowTheSame) {
  std::vector<std::map<int, std::string>> shots;
  std::vector<std::string> captions;
  mainwnd_test::RunMainWindow(
      [&](CQuorvaneDlg& d) {
        ASSERT_TRUE(FullCycle(d));
        // Cleared so the next check covers only the first double click, which uses the kept
        // record.
        sim_->clear_seen();
        ui::test::DoubleClickRow(d, IDC_LIST_DEVICES, Row(d, 1));
        ASSERT_EQ(shots.size(), 1u);
        for (auto& s : sim_->seen())  // the kept record needs no query
          EXPECT_FALSE(s.wire.msg_id == J_MB_ManufCfg_Id && s.wire.dst_id == SADP_DST_ALL_DEVICE);

        // With the kept record gone, the second double click must query device 1. Its answer comes
        // 150 ms late, well within the 2000 ms budget from SetUp, so no time-out box appears.
        ForgetKeptRecord(1);
        ss::Scenario late;
        late.only_msg_id = J_MB_ManufCfg_Id;
        late.late_ms = 150;
        sim_->set_scenario(0, late);
        sim_->clear_seen();
        ui::test::DoubleClickRow(d, IDC_LIST_DEVICES, Row(d, 1));
        ASSERT_EQ(shots.size(), 2u);
        bool asked = false;
        for (auto& s : sim_->seen())
          if (s.wire.msg_id == J_MB_ManufCfg_Id && s.wire.dst_id == SADP_DST_ALL_DEVICE) asked = true;
        EXPECT_TRUE(asked);
        EXPECT_TRUE(ui::test::MessageBoxes().empty());
        // A click below the rows opens nothing.
        ui::test::DoubleClickRow(d, IDC_LIST_DEVICES, -1);
        EXPECT_EQ(shots.size(), 2u);
      },
      [&](CDialog& m) {
        ASSERT_EQ(m.GetTemplateId(), 133u);
        shots.push_back(Snapshot(m));
        captions.push_back(m.GetWindowText());
        EXPECT_EQ(m.GetDlgItemText(1031), "KS00000001");
        EXPECT_EQ(m.GetDlgItemText(1021), Mac(1));
        EXPECT_EQ(m.GetDlgItemText(1033), "Kestrune Test Works");
        EXPECT_EQ(ui::test::State(m, 1042).cur_sel, 0);  // CAM-A, type 0x3001
        EXPECT_EQ(ui::test::State(m, 1048).checked, 1);  // ONVIF
        EXPECT_EQ(ui::test::State(m, 1084).checked, 1);  // IR
        EXPECT_EQ(ui::test::State(m, 1103).checked, 0);
        EXPECT_EQ(ui::test::State(m, 1105).checked, 1);  // P2P service 2
        EXPECT_EQ(ui::test::State(m, 1093).cur_sel, 5);  // from the hardware version 1.0.8c.5
        EXPECT_EQ(ui::test::State(m, 1092).cur_sel, 4);
        EXPECT_FALSE(ui::test::State(m, 1031).enabled);  // no factory code typed
        // Cancel, so the last check finds no manufacturing write on any device.
        m.EndDialog(IDCANCEL);
      });
  ASSERT_EQ(shots.size(), 2u);
  // A record from the table and one fetched from the device fill every control the same way.
  EXPECT_EQ(shots[0], shots[1]);
  EXPECT_EQ(captions[0], L("ManuConfig", "Caption") + " - 198.51.100.11");
  for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(Requests(i, J_MB_ManufCfg_Id).empty());  // nothing written back
}

TEST_F(SearchJobsE2E, ASilentDeviceOpensTheDialogOnItsSearchData) {
  // A short budget, so the silent device's time-out comes quickly.
  quorvane_test::SetManufQueryBudgetMs(300);
  bool shown = false;
  mainwnd_test::RunMainWindow(
      [&](CQuorvaneDlg& d) {
        ASSERT_TRUE(FullCycle(d));
        ss::Scenario silent;
        silent.only_msg_id = J_MB_ManufCfg_Id;
        silent.silent = true;
        // Index 1 is device 2; it stays silent only to manufacturing messages and still answers
        // the search.
        sim_->set_scenario(1, silent);
        ForgetKeptRecord(2);
        // An empty device id would match the query's time-out: never asked.
        sim_->clear_seen();
        EXPECT_EQ(d.QueryManufCfgOnce(""), 2);
        ui::test::Pump(50);
        for (auto& s : sim_->seen()) EXPECT_NE(s.wire.msg_id, J_MB_ManufCfg_Id);
        // The other devices answer the query; only device 2's answer counts.
        ui::test::TypeText(d, IDC_EDIT_ACCESS_CODE, "not-the-code");
        ui::test::DoubleClickRow(d, IDC_LIST_DEVICES, Row(d, 2));
        EXPECT_TRUE(shown);
        auto boxes = ui::test::MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        // The time-out box comes first, and then the dialog opens anyway.
        EXPECT_EQ(boxes[0].text, L("PromptMsg", "WaitOutTime"));
      },
      [&](CDialog& m) {
        shown = true;
        // Block 3 in use: its address in the caption.
        EXPECT_EQ(m.GetWindowText(), L("ManuConfig", "Caption") + " - 198.51.100.12");
        EXPECT_EQ(m.GetDlgItemText(1031), "KS00000002");
        EXPECT_EQ(m.GetDlgItemText(1032), "KS-IPC");
        EXPECT_EQ(m.GetDlgItemText(1021), "");  // the minimal record takes block 1's MAC
        EXPECT_EQ(m.GetDlgItemText(1022), "");
        EXPECT_EQ(m.GetDlgItemText(1033), "");
        EXPECT_EQ(m.GetDlgItemText(1023), "1");
        // Unchecked, whereas the full record of device 1 has it checked.
        EXPECT_EQ(ui::test::State(m, 1048).checked, 0);
        m.EndDialog(IDCANCEL);
      });
  const std::string log = ReadFile(fixture_.dir() + "/ZK.log");
  EXPECT_NE(log.find("Get_ManuCfg Failure timeout"), std::string::npos);
  // The minimal record is logged with an empty MAC and the product name from the search data.
  EXPECT_NE(log.find("Get_ManuCfg Fail: dev_type 1, mac [], product_name [KS-IPC]"), std::string::npos);
}

// A device that refuses the manufacturing query (a non-zero status, its
// payload shorter than the record) is a device that did not answer: the
// time-out box, then the dialog on the minimal record from its search data.
TEST_F(SearchJobsE2E, ARefusingDeviceIsADeviceThatDidNotAnswer) {
  // Same short budget: the refusal counts as no answer, so the wait runs to its time-out.
  quorvane_test::SetManufQueryBudgetMs(300);
  int shown = 0;
  mainwnd_test::RunMainWindow(
      [&](CQuorvaneDlg& d) {
        ASSERT_TRUE(FullCycle(d));
        ss::Scenario refusing;
        refusing.status = 4;
        refusing.manuf_828 = true;
        sim_->set_scenario(0, refusing);
        ForgetKeptRecord(1);
        sim_->clear_seen();
        ui::test::DoubleClickRow(d, IDC_LIST_DEVICES, Row(d, 1));
        // The dialog opens once, on the minimal record.
        EXPECT_EQ(shown, 1);
        bool asked = false;
        for (auto& s : sim_->seen())
          if (s.wire.msg_id == J_MB_ManufCfg_Id && s.wire.dst_id == SADP_DST_ALL_DEVICE) asked = true;
        EXPECT_TRUE(asked);
        auto boxes = ui::test::MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, L("PromptMsg", "WaitOutTime"));
      },
      [&](CDialog& m) {
        ++shown;
        EXPECT_EQ(m.GetDlgItemText(1031), "KS00000001");
        EXPECT_EQ(m.GetDlgItemText(1033), "");  // no company: not the device's record
        EXPECT_EQ(ui::test::State(m, 1048).checked, 0);
        m.EndDialog(IDCANCEL);
      });
  // A refusal is never kept as the device's record.
  {
    std::lock_guard<std::mutex> g(TheDeviceTable().mutex());
    int i = TheDeviceTable().FindDeviceIndex("KSSIM-0001#v1");
    ASSERT_GE(i, 0);
    EXPECT_FALSE(ManufRecordUsable(TheDeviceTable().entry(i).manuf));
  }
  const std::string log = ReadFile(fixture_.dir() + "/ZK.log");
  // The device's status 4 is logged before the time-out line.
  EXPECT_NE(log.find("Get ManuCfg Err 4"), std::string::npos);
  EXPECT_NE(log.find("Get_ManuCfg Failure timeout"), std::string::npos);
}

TEST_F(SearchJobsE2E, AnAcceptedDialogWritesTheRecordBackAndReportsTheOutcome) {
  // The dialog never ends with OK by itself; the script ends it so.
  std::vector<std::string> status;
  mainwnd_test::RunMainWindow(
      [&](CQuorvaneDlg& d) {
        ASSERT_TRUE(FullCycle(d));
        // A copy taken before the double click, to compare with the record written back.
        const ss::Device before = sim_->device(0);
        ui::test::DoubleClickRow(d, IDC_LIST_DEVICES, Row(d, 1));
        // The status line is read after each double click, because the next one replaces it.
        status.push_back(ui::test::State(d, IDC_STATIC_SEARCH).text);
        auto req = Requests(0, J_MB_ManufCfg_Id);
        ASSERT_EQ(req.size(), 1u);
        EXPECT_FALSE(req[0].refused);
        EXPECT_EQ(req[0].user, "admin");
        EXPECT_EQ(req[0].password, kPass);
        // Software 2.8.5: the whole record, exactly as the device keeps it.
        EXPECT_EQ(req[0].payload, std::vector<uint8_t>(before.manuf.begin(), before.manuf.end()));
        EXPECT_TRUE(ui::test::MessageBoxes().empty());

        // Software 2.7.2: 828 bytes. A wrong log-in is refused.
        compat::profile_write_string(kSettingsSection, "DefaultDevicePassword", "wrong-pass", OptionsIniPath());
        ui::test::DoubleClickRow(d, IDC_LIST_DEVICES, Row(d, 3));
        status.push_back(ui::test::State(d, IDC_STATIC_SEARCH).text);
        req = Requests(2, J_MB_ManufCfg_Id);
        ASSERT_EQ(req.size(), 1u);
        EXPECT_TRUE(req[0].refused);
        EXPECT_EQ(req[0].payload.size(), 828u);

        // No answer at all.
        compat::profile_write_string(kSettingsSection, "DefaultDevicePassword", kPass, OptionsIniPath());
        ss::Scenario silent;
        silent.silent = true;
        silent.only_msg_id = J_MB_ManufCfg_Id;
        sim_->set_scenario(0, silent);
        ui::test::DoubleClickRow(d, IDC_LIST_DEVICES, Row(d, 1));
        status.push_back(ui::test::State(d, IDC_STATIC_SEARCH).text);
      },
      [&](CDialog& m) { m.EndDialog(IDOK); });
  ASSERT_EQ(status.size(), 3u);
  // Fills X with the address and Y with device n's MAC in a MainWnd text.
  auto text = [&](const char* key, unsigned n, const char* ip) {
    return ReplacePlaceholder(ReplacePlaceholder(L("MainWnd", key), "X", ip), "Y", Mac(n));
  };
  EXPECT_EQ(status[0], text("SendMsgSuccess", 1, "198.51.100.11"));
  EXPECT_EQ(status[1], text("SendMsgError", 3, "198.51.100.13"));
  EXPECT_EQ(status[2], text("SendMsgError", 1, "198.51.100.11"));
  auto boxes = ui::test::MessageBoxes();
  // Only the two failures raise a box, each with the same text as its status line.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, status[1]);
  EXPECT_EQ(boxes[1].text, status[2]);
  const std::string log = ReadFile(fixture_.dir() + "/ZK.log");
  EXPECT_NE(log.find("Set Device 198.51.100.13 MAC " + Mac(3) + " ManuConfig failure"), std::string::npos);
}

// Last: it moves two devices to new addresses.
TEST_F(SearchJobsE2E, ZBatchIpv4ChangeMovesTheDevices) {
  int asked = 0;
  // Moves devices 1 and 2, so later searches in this suite find them at the new addresses.
  mainwnd_test::RunMainWindow(
      [&](CQuorvaneDlg& d) {
    ASSERT_TRUE(FullCycle(d));
    Select(d, {1, 2});
    // Cancel in the dialog: nothing is sent.
    d.OnCommand(ID_MENU_BATCH_MOD_IP, 0);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(Requests(0, SADP_MSG_ID_NET_PARAM).empty());
    // The second time, the dialog fills in the new settings and starts the job.
    d.OnCommand(ID_MENU_BATCH_MOD_IP, 0);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(ui::test::State(d, IDC_STATIC_SEARCH).text,
              ReplacePlaceholder(L("PromptMsg", "ModIPAllFinished"), "X", "2"));
    {
      // The table took the new addresses before the requests went out.
      std::lock_guard<std::mutex> g(TheDeviceTable().mutex());
      DeviceTable& t = TheDeviceTable();
      EXPECT_EQ(DEV_TEXT(BlockInUse(t.entry(t.FindDeviceIndex("KSSIM-0001#v1")).dev).ipv4), "198.51.100.160");
      EXPECT_EQ(DEV_TEXT(BlockInUse(t.entry(t.FindDeviceIndex("KSSIM-0002#v1")).dev).ipv4), "198.51.100.165");
    }
    auto r1 = Requests(0, SADP_MSG_ID_NET_PARAM), r2 = Requests(1, SADP_MSG_ID_NET_PARAM);
    ASSERT_EQ(r1.size(), 1u);
    ASSERT_EQ(r2.size(), 1u);
    EXPECT_FALSE(r1[0].refused);
    // The payload has a fixed size of 1164 bytes for both devices.
    ASSERT_EQ(r1[0].payload.size(), 1164u);
    // One log-in in the header and in the payload.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r1[0].payload.data() + 64)), "admin");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r1[0].payload.data() + 96)), kPass);
    // Device 1's new address, at the place the test expects in the payload.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r1[0].payload.data() + 118)), "198.51.100.160");
    EXPECT_EQ(r1[0].payload[1156], 0x1F);
    EXPECT_EQ(r1[0].payload[1157], 0x40);
    // Device 2 answers through block 3, and its address sits at a later place, after the four
    // bytes checked here.
    EXPECT_EQ(std::vector<uint8_t>(r2[0].payload.begin() + 808, r2[0].payload.begin() + 812), Bytes({0, 0, 0, 1}));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r2[0].payload.data() + 812)), "198.51.100.165");
    EXPECT_EQ(sim_->device(0).current_net().ipv4, "198.51.100.160");
    EXPECT_EQ(sim_->device(1).current_net().ipv4, "198.51.100.165");
    // The change keeps the device's MAC.
    EXPECT_EQ(sim_->device(1).current_net().mac, Mac(2));

    // A new search lists them at their new addresses.
    ASSERT_TRUE(FullCycle(d));
    EXPECT_EQ(Rows(d)[Row(d, 1)][4], "198.51.100.160");
    EXPECT_EQ(Rows(d)[Row(d, 2)][4], "198.51.100.165");
    EXPECT_EQ(Rows(d)[Row(d, 3)][4], "198.51.100.13");
      },
      [&](CDialog& other) {
        ASSERT_EQ(other.GetTemplateId(), static_cast<UINT>(CUpgradeFileDlg::IDD));
        auto& dlg = static_cast<CUpgradeFileDlg&>(other);
        // The first open is cancelled; the check right after it finds no request sent.
        if (++asked == 1) {
          dlg.EndDialog(IDCANCEL);
          return;
        }
        // The count field shows the two selected devices.
        EXPECT_EQ(dlg.GetDlgItemText(CUpgradeFileDlg::IDC_EDIT_COUNT), "2");
        ui::test::SetAddress(dlg, CUpgradeFileDlg::IDC_IP_BEGIN, "198.51.100.160");
        ui::test::TypeText(dlg, CUpgradeFileDlg::IDC_EDIT_STEP, "5");
        ui::test::TypeText(dlg, CUpgradeFileDlg::IDC_EDIT_USER, "admin");
        ui::test::TypeText(dlg, CUpgradeFileDlg::IDC_EDIT_PASSWORD, kPass);
        // Mask, gateway and DNS sit on the network page the dialog shows in this mode, not on the
        // dialog itself.
        ui::test::TypeText(dlg.m_Page, CNetParam::IDC_EDIT_NETMASK, "255.255.255.0");
        ui::test::TypeText(dlg.m_Page, CNetParam::IDC_EDIT_GATEWAY, "198.51.100.254");
        ui::test::TypeText(dlg.m_Page, CNetParam::IDC_EDIT_DNS1, "198.51.100.253");
        // OK for the confirmation that Start shows.
        ui::test::QueueMessageBoxAnswer(IDOK);
        ui::test::Click(dlg, CUpgradeFileDlg::IDC_BTN_START);
        EXPECT_TRUE(dlg.HasEnded());
      });
  const std::string log = ReadFile(fixture_.dir() + "/ZK.log");
  // The log records the full new settings for device 2 by its id.
  EXPECT_NE(log.find("Dev dst_id KSSIM-0002#v1 modify ip 198.51.100.165 netmask 255.255.255.0 gw 198.51.100.254 Success"),
            std::string::npos);
  // The password typed into the dialog must not reach the log.
  EXPECT_EQ(log.find(kPass), std::string::npos);
}

}  // namespace
