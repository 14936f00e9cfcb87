// The main window offscreen, with simulated devices in a test network: the
// search and query chain from the button to the filled columns, stopping
// early, the alternative mode, stray answers, sorting and the pop-up menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "app/OptionObject.h"
#include "app/QuorvaneDlg.h"
#include "app/TaskSlot.h"
#include "compat/ui/testing.h"
#include "search/vuri_zer_test.h"
#include "sim/search_sim.h"
#include "tests/app/devtable_wire.h"
#include "tests/app/e2e/mainwnd_fixture.h"

namespace ui = compat::ui;
namespace ss = sim::search;

namespace {

// Library clock and window timers both run this many times faster.
constexpr int kSpeed = 5;

ss::DeviceIdentity Dev1() {
  ss::DeviceIdentity d = ss::numbered_identity(1);  // 198.51.100.11, P2P type 2
  d.run_time_s = 90061;
  d.res_limit = 2;
  d.device_type = 2;
  return d;
}
ss::DeviceIdentity Dev2() {
  ss::DeviceIdentity d = ss::numbered_identity(2);  // no P2P
  d.use_block3 = true;
  d.net.ipv4 = "198.51.100.12";
  d.run_time_s = 0;
  d.res_limit = 8;
  d.device_type = 4;
  return d;
}
ss::DeviceIdentity Dev3() {
  ss::DeviceIdentity d = ss::numbered_identity(3);
  d.net.ipv4 = "198.51.100.9";
  d.run_time_s = 61;
  d.res_limit = 6;
  d.device_type = 7;
  return d;
}

class MainWndE2E : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    net_ = mainwnd_test::StartSuiteNetwork({Dev1(), Dev2(), Dev3()}, kSpeed, &skip_).release();
    if (net_ != nullptr) sim_ = &net_->sim();
  }
  static void TearDownTestSuite() {
    sim_ = nullptr;
    delete net_;
    net_ = nullptr;
    vuri_zer_test::set_time_scale(1);
  }
  void SetUp() override {
    if (!skip_.empty()) GTEST_SKIP() << skip_;
    fixture_.Prepare(0);
    ui::test::Reset();
    ui::test::SetTimeScale(1.0 / kSpeed);
    sim_->clear_seen();
  }

  static std::string T(const char* key) { return g_optionObject.GetString("MainWnd", key); }
  static std::vector<std::vector<std::string>> Rows(CWnd& d) { return ui::test::State(d, IDC_LIST_DEVICES).rows; }
  static int RowOf(CWnd& d, const std::string& ip) {
    auto rows = Rows(d);
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].size() > 4 && rows[i][4] == ip) return static_cast<int>(i);
    return -1;
  }
  static std::string Cell(CWnd& d, const std::string& ip, int col) {
    int r = RowOf(d, ip);
    if (r < 0) return "<no row>";
    auto rows = Rows(d);
    return static_cast<size_t>(col) < rows[r].size() ? rows[r][col] : "";
  }
  // Searches; each answer window ends once every device's answers are in.
  static bool FullCycle(CQuorvaneDlg& d, int devices) { return mainwnd_test::SearchCycle(d, *sim_, devices, 5000); }

  static inline mainwnd_test::DeviceNetwork* net_ = nullptr;
  static inline ss::SearchSim* sim_ = nullptr;  // net_'s simulator
  static inline std::string skip_;
  mainwnd_test::ProgramFiles fixture_;
};

TEST_F(MainWndE2E, SearchListsDevicesAndTheChainFillsTheirColumns) {
  mainwnd_test::RunMainWindow([&](CQuorvaneDlg& d) {
    EXPECT_EQ(ui::test::State(d, IDC_CHK_MODE_DEFAULT).checked, 1);
    EXPECT_EQ(ui::test::State(d, IDC_CHK_MODE_ALT).checked, 0);
    // Each window ends once the devices' answers to it are in.
    mainwnd_test::SearchSteps steps(d, *sim_, 3000);
    steps.Begin();
    EXPECT_EQ(ui::test::State(d, IDC_BTN_SEARCH).text, T("StopSearch"));
    EXPECT_EQ(ui::test::State(d, IDC_STATIC_SEARCH).text, T("Searching"));
    // Rows come as the answers do, while the search window is open.
    ASSERT_TRUE(ui::test::PumpUntil([&] { return Rows(d).size() == 3; }, 3000));
    EXPECT_TRUE(d.Searching());
    EXPECT_EQ(ui::test::State(d, IDC_STATIC_SEARCH).text, T("Searching"));

    RunTimeWords w{T("Day"), T("Hour"), T("Minute"), T("Second")};
    struct Want {
      const char* ip;
      std::vector<std::string> cols;
    } want[] = {
        {"198.51.100.11",
         {"KS00000001", "IPC", "V2.7.3 build 201231", "HW1.0", "198.51.100.11", "02:4B:53:00:00:01", "0",
          "255.255.255.0", "0", ""}},
        {"198.51.100.12",
         {"KS00000002", "IPDome", "V2.7.3 build 201231", "HW1.0", "198.51.100.12", "02:4B:53:00:00:02", "0",
          "255.255.255.0", "0", ""}},
        {"198.51.100.9",
         {"KS00000003", "ENC", "V2.7.3 build 201231", "HW1.0", "198.51.100.9", "02:4B:53:00:00:03", "0",
          "255.255.255.0", "0", ""}},
    };
    for (auto& r : want)
      for (int c = 0; c < 10; ++c) EXPECT_EQ(Cell(d, r.ip, c), r.cols[c]) << r.ip << " column " << c;

    // End of the search window: the result line and the button.
    ASSERT_TRUE(steps.EndSearch());
    std::string result = T("SearchResult");
    result.replace(result.find('X'), 1, "3");
    EXPECT_EQ(ui::test::State(d, IDC_STATIC_SEARCH).text, result);
    EXPECT_EQ(ui::test::State(d, IDC_BTN_SEARCH).text, T("BeginSearch"));
    EXPECT_FALSE(d.Searching());
    EXPECT_EQ(Cell(d, "198.51.100.11", 8), "0");  // run times wait for the status window

    // End of the status window: run times (without the final blank).
    ASSERT_TRUE(steps.EndStatus());
    EXPECT_EQ(Cell(d, "198.51.100.11", 8), FormatRunTime(90061, w, false));
    EXPECT_EQ(Cell(d, "198.51.100.9", 8), FormatRunTime(61, w, false));
    EXPECT_EQ(Cell(d, "198.51.100.12", 8), "0");

    // End of the P2P window, then of the manufacturing one.
    ASSERT_TRUE(steps.EndP2P());
    EXPECT_EQ(Cell(d, "198.51.100.11", 0), "P2P000001[2]");
    EXPECT_EQ(Cell(d, "198.51.100.11", 9), "");
    ASSERT_TRUE(steps.EndManuf());
    EXPECT_EQ(Cell(d, "198.51.100.11", 9), "1080P");
    EXPECT_EQ(Cell(d, "198.51.100.12", 0), "KS00000002");  // no P2P service
    EXPECT_EQ(Cell(d, "198.51.100.12", 9), "720P");        // code 8
    EXPECT_EQ(Cell(d, "198.51.100.9", 9), "-");            // code 6
    EXPECT_EQ(Cell(d, "198.51.100.9", 0), "P2P000003[2]");

    // Each device answer triggered the two one-device queries.
    int p2p_one = 0, manuf_one = 0;
    for (auto& s : sim_->seen()) {
      if (s.wire.dst_id == "KSSIM-0002#v1" && s.wire.msg_id == SADP_MSG_ID_P2P_CFG) ++p2p_one;
      if (s.wire.dst_id == "KSSIM-0002#v1" && s.wire.msg_id == J_MB_ManufCfg_Id) ++manuf_one;
    }
    EXPECT_GE(p2p_one, 1);
    EXPECT_GE(manuf_one, 1);
  });
}

TEST_F(MainWndE2E, PressingTheButtonAgainStopsTheSearchEarly) {
  auto searches = [] {
    std::vector<ss::SeenRequest> out;
    for (auto& s : sim_->seen())
      if (s.wire.msg_id == SADP_MSG_ID_DEV_INFO && s.wire.dst_id == SADP_DST_ALL_DEVICE) out.push_back(s);
    return out;
  };
  mainwnd_test::RunMainWindow([&](CQuorvaneDlg& d) {
    mainwnd_test::HoldAnswerWindows(d);
    ui::test::Click(d, IDC_BTN_SEARCH);
    ASSERT_TRUE(d.Searching());
    ui::test::Click(d, IDC_BTN_SEARCH);
    EXPECT_FALSE(d.Searching());
    EXPECT_EQ(ui::test::State(d, IDC_BTN_SEARCH).text, T("BeginSearch"));
    std::string text = ui::test::State(d, IDC_STATIC_SEARCH).text;
    EXPECT_NE(text, T("Searching"));
    // What the result line says stays: the search window's timer is gone.
    EXPECT_FALSE(ui::test::FireTimer(d, kTimerSearch));
    EXPECT_EQ(ui::test::State(d, IDC_BTN_SEARCH).text, T("BeginSearch"));
    EXPECT_EQ(ui::test::State(d, IDC_STATIC_SEARCH).text, text);

    // No further search requests once stopped. A search of the test's own,
    // opened now, is sent again on each of the library's resend rounds,
    // which would send the window's search too, were it still open; the
    // window's requests sent before the stop reach the devices before the
    // test's first one.
    ASSERT_TRUE(ui::test::PumpUntil([&] { return !searches().empty(); }, 3000));
    const uint32_t window_req = searches().front().wire.req_no;
    sadp_cb_t cb = {nullptr, [](void**, sadp_rsp_t*) { return 0; }};
    sadp_req_t* own = sadp_query(SADP_MSG_ID_DEV_INFO, &cb);
    ASSERT_NE(own, nullptr);
    auto own_sent = [&] {
      int n = 0;
      for (auto& s : searches()) n += s.wire.req_no != window_req ? 1 : 0;
      return n;
    };
    ASSERT_TRUE(ui::test::PumpUntil([&] { return own_sent() >= 3; }, 5000));  // sent, then two rounds
    sadp_query_close(own);
    bool own_seen = false;
    for (auto& s : searches()) {
      own_seen = own_seen || s.wire.req_no != window_req;
      if (own_seen) {
        EXPECT_NE(s.wire.req_no, window_req) << "the window's search was sent after the stop";
      }
    }
  });
}

TEST_F(MainWndE2E, TheAlternativeModeSearchesTheOtherGroup) {
  mainwnd_test::RunMainWindow([&](CQuorvaneDlg& d) {
    ui::test::Click(d, IDC_CHK_MODE_ALT);
    EXPECT_EQ(ui::test::State(d, IDC_CHK_MODE_DEFAULT).checked, 0);
    ASSERT_TRUE(FullCycle(d, 3));
    EXPECT_EQ(d.SearchMode(), 1);
    bool alt = false, dflt = false;
    for (auto& s : sim_->seen()) {
      if (s.wire.msg_id != SADP_MSG_ID_DEV_INFO) continue;
      (s.mode == 1 ? alt : dflt) = true;
    }
    EXPECT_TRUE(alt);
    EXPECT_FALSE(dflt);

    ui::test::Click(d, IDC_CHK_MODE_DEFAULT);
    EXPECT_EQ(ui::test::State(d, IDC_CHK_MODE_ALT).checked, 0);
    sim_->clear_seen();
    ASSERT_TRUE(FullCycle(d, 3));
    EXPECT_EQ(d.SearchMode(), 0);
    alt = dflt = false;
    for (auto& s : sim_->seen()) {
      if (s.wire.msg_id != SADP_MSG_ID_DEV_INFO) continue;
      (s.mode == 1 ? alt : dflt) = true;
    }
    EXPECT_TRUE(dflt);
    EXPECT_FALSE(alt);
  });
}

TEST_F(MainWndE2E, StrayAnswersChangeNothing) {
  // Each stray answer is followed by a good one on the same path, which shows
  // that the stray one was delivered before it. An answer from an unknown
  // device goes in between, so that the library's filter of immediate
  // repetitions drops none of them. The answer windows are held, and each
  // ends once the answers it waits for are in the table.
  auto table_entry = [](const char* id, DeviceEntry* out) {
    std::lock_guard<std::mutex> g(TheDeviceTable().mutex());
    int i = TheDeviceTable().FindDeviceIndex(id);
    if (i >= 0) *out = TheDeviceTable().entry(i);
    return i >= 0;
  };
  const std::vector<ss::Device> devices = {sim_->device(0), sim_->device(1), sim_->device(2)};
  mainwnd_test::RunMainWindow([&](CQuorvaneDlg& d) {
    mainwnd_test::HoldAnswerWindows(d);
    ui::test::Click(d, IDC_BTN_SEARCH);
    auto request = [&](uint32_t id, ss::SeenRequest* out) {
      for (auto& s : sim_->seen())
        if (s.wire.msg_id == id && s.wire.dst_id == SADP_DST_ALL_DEVICE) {
          *out = s;
          return true;
        }
      return false;
    };
    ASSERT_TRUE(mainwnd_test::EndWindowOnce(
        d, kTimerSearch, [&] { return mainwnd_test::TableHoldsAnswers(devices, SADP_MSG_ID_DEV_INFO); }, 3000));
    DeviceEntry e{};
    ss::SeenRequest status{}, p2p{};
    ASSERT_TRUE(ui::test::PumpUntil([&] { return request(J_MB_SysStatus_Id, &status); }, 3000));
    std::vector<uint8_t> st(64, 0);
    st[3] = 99;
    ASSERT_TRUE(mainwnd_test::Answer(*sim_, status, "KSSIM-0999#v1", st));  // not listed
    st[3] = 77;
    ASSERT_TRUE(mainwnd_test::Answer(*sim_, status, "KSSIM-0002#v1", st));
    ASSERT_TRUE(ui::test::PumpUntil([&] { return table_entry("KSSIM-0002#v1", &e) && e.status.run_time == 77; },
                                    3000));
    {
      std::lock_guard<std::mutex> g(TheDeviceTable().mutex());
      EXPECT_EQ(TheDeviceTable().count(), 3);
      EXPECT_EQ(TheDeviceTable().FindDeviceIndex("KSSIM-0999#v1"), -1);
    }
    // The end of the status window opens the P2P and manufacturing windows.
    ASSERT_TRUE(ui::test::FireTimer(d, kTimerStatus));

    ASSERT_TRUE(ui::test::PumpUntil([&] { return request(SADP_MSG_ID_P2P_CFG, &p2p); }, 3000));
    std::vector<uint8_t> rec(260, 0);
    rec[0] = 5;
    std::memcpy(rec.data() + 4, "STRAY", 5);
    ASSERT_TRUE(mainwnd_test::Answer(*sim_, p2p, "KSSIM-0999#v1", rec));
    std::vector<uint8_t> short_rec(rec.begin(), rec.end() - 1);  // 259 bytes
    ASSERT_TRUE(mainwnd_test::Answer(*sim_, p2p, "KSSIM-0002#v1", short_rec));
    ui::test::Pump(30);
    ASSERT_TRUE(table_entry("KSSIM-0002#v1", &e));
    EXPECT_EQ(e.p2p[0], 0);
    ASSERT_TRUE(mainwnd_test::Answer(*sim_, p2p, "KSSIM-0999#v1", rec));
    std::memcpy(rec.data() + 4, "GOOD1", 5);
    ASSERT_TRUE(mainwnd_test::Answer(*sim_, p2p, "KSSIM-0002#v1", rec));
    ASSERT_TRUE(ui::test::PumpUntil([&] { return table_entry("KSSIM-0002#v1", &e) && e.p2p[0] == 5; }, 3000));
    EXPECT_EQ(P2PIdText(e), "GOOD1[5]");
    ASSERT_TRUE(mainwnd_test::EndWindowOnce(
        d, kTimerP2P, [&] { return mainwnd_test::TableHoldsAnswers({devices[0], devices[2]}, SADP_MSG_ID_P2P_CFG); },
        3000));
    EXPECT_EQ(Cell(d, "198.51.100.12", 0), "GOOD1[5]");
    EXPECT_EQ(Cell(d, "198.51.100.11", 0), "P2P000001[2]");

    // After the P2P window: a stray answer, then one of a listed device that
    // the table takes; the list shows neither.
    ASSERT_TRUE(mainwnd_test::Answer(*sim_, p2p, "KSSIM-0999#v1", rec));
    rec[0] = 6;
    std::memcpy(rec.data() + 4, "LATE1", 5);
    ASSERT_TRUE(mainwnd_test::Answer(*sim_, p2p, "KSSIM-0002#v1", rec));
    ASSERT_TRUE(ui::test::PumpUntil([&] { return table_entry("KSSIM-0002#v1", &e) && e.p2p[0] == 6; }, 3000));

    ASSERT_TRUE(mainwnd_test::EndWindowOnce(
        d, kTimerManuf, [&] { return mainwnd_test::TableHoldsAnswers(devices, J_MB_ManufCfg_Id); }, 3000));
    EXPECT_EQ(Cell(d, "198.51.100.11", 9), "1080P");
    EXPECT_EQ(Rows(d).size(), 3u);
    EXPECT_EQ(Cell(d, "198.51.100.12", 0), "GOOD1[5]");
  });
}

TEST_F(MainWndE2E, HeaderClickSortsAndTheMenuOpensOnlyOnRows) {
  mainwnd_test::RunMainWindow([&](CQuorvaneDlg& d) {
    ASSERT_TRUE(FullCycle(d, 3));
    ui::test::ClickHeader(d, IDC_LIST_DEVICES, 4);
    auto rows = Rows(d);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][4], "198.51.100.9");
    EXPECT_EQ(rows[1][4], "198.51.100.11");
    EXPECT_EQ(rows[2][4], "198.51.100.12");
    // Rows were listed again: serial numbers in column 0, column 9 empty.
    EXPECT_EQ(rows[0][0], "KS00000003");
    EXPECT_EQ(rows[0][9], "");
    ui::test::ClickHeader(d, IDC_LIST_DEVICES, 9);
    EXPECT_EQ(Rows(d), rows);
    ui::test::ClickHeader(d, IDC_LIST_DEVICES, 0);
    EXPECT_EQ(Rows(d)[0][4], "198.51.100.11");

    ui::test::RightClickRow(d, IDC_LIST_DEVICES, -1);
    EXPECT_TRUE(ui::test::PopupMenus().empty());
    ui::test::QueuePopupMenuAnswer(ID_MENU_BATCH_MOD_IP);
    ui::test::RightClickRow(d, IDC_LIST_DEVICES, 1);
    auto menus = ui::test::PopupMenus();
    ASSERT_EQ(menus.size(), 1u);
    std::vector<UINT_PTR> ids;
    for (auto& it : menus[0].items) ids.push_back(it.id);
    EXPECT_EQ(ids, (std::vector<UINT_PTR>{32773, 32776, 32784, 32787, 32788}));
    EXPECT_EQ(menus[0].items[0].text, T("Upgrade"));
    ui::test::Pump(50);
    EXPECT_EQ(g_SelectCount, 1);
    EXPECT_EQ(g_SelectList[0], 1);
    EXPECT_TRUE(ui::test::MessageBoxes().empty());  // a device was selected
  });
}

}  // namespace

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream f(path);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

TEST_F(MainWndE2E, WindowCaptionsKeysAboutBoxAndCloseWhileAJobRuns) {
  std::string about_caption, about_text;
  mainwnd_test::RunMainWindow(
      [&](CQuorvaneDlg& d) {
        EXPECT_EQ(d.GetWindowText(), g_optionObject.GetString("MainWnd", "Caption") + " V1.0.32");
        EXPECT_EQ(ui::test::State(d, IDC_BTN_TEMP_DHCP).text, T("TempDHCP"));
        EXPECT_EQ(ui::test::State(d, IDC_BTN_CLEAR_FAILED).text, T("ClearErrorState"));
        EXPECT_FALSE(ui::test::State(d, IDC_CHK_AUTO_SEARCH).visible);
        EXPECT_EQ(ui::test::State(d, IDC_LIST_DEVICES).columns.size(), 10u);
        EXPECT_EQ(ui::test::State(d, IDC_LIST_DEVICES).columns[6], "DHCP");
        EXPECT_EQ(ui::test::State(d, IDC_LIST_JOBS).columns.size(), 4u);
        EXPECT_EQ(std::string(JobUser), "admin");
        EXPECT_EQ(std::string(JobPassword), mainwnd_test::kTestDevicePassword);

        // Neither Esc nor Enter closes the window.
        ui::test::PressKey(d, 0, VK_ESCAPE);
        ui::test::PressKey(d, 0, VK_RETURN);
        ui::test::Pump(50);
        EXPECT_TRUE(d.IsCreated());

        ui::test::SysCommand(d, IDM_ABOUTBOX);
        EXPECT_FALSE(about_caption.empty());

        // A running job: the clear buttons go grey, closing asks first and
        // Cancel keeps the window.
        {
          std::lock_guard<std::recursive_mutex> g(TaskSlots()[7].lock);
          TaskSlots()[7].upgFlag = 1;
        }
        EXPECT_TRUE(ui::test::PumpUntil([&] { return !ui::test::State(d, IDC_BTN_CLEAR_FINISHED).enabled; }, 2000));
        EXPECT_FALSE(ui::test::State(d, IDC_BTN_CLEAR_FAILED).enabled);
        ui::test::QueueMessageBoxAnswer(IDCANCEL);
        ui::test::CloseWindow(d);
        ui::test::Pump(50);
        EXPECT_TRUE(d.IsCreated());
        auto boxes = ui::test::MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, g_optionObject.GetString("PromptMsg", "AskQuit"));
        EXPECT_EQ(boxes[0].caption, g_optionObject.GetString("PromptMsg", "Warning"));
        EXPECT_EQ(boxes[0].type, MB_OKCANCEL | MB_ICONEXCLAMATION);
        // OK closes (the modal loop ends once this script returns).
        ui::test::QueueMessageBoxAnswer(IDOK);
        ui::test::CloseWindow(d);
        {
          std::lock_guard<std::recursive_mutex> g(TaskSlots()[7].lock);
          TaskSlots()[7].upgFlag = 0;
        }
      },
      [&](CDialog& other) {
        about_caption = other.GetWindowText();
        about_text = other.GetDlgItemText(1087);
        other.EndDialog(IDOK);
      });
  EXPECT_EQ(about_caption, "About " + g_optionObject.GetString("MainWnd", "Caption"));
  EXPECT_EQ(about_text, g_optionObject.GetString("MainWnd", "Caption") + " v 1.0.32");
  const std::string log = ReadFile(fixture_.dir() + "/ZK.log");
  EXPECT_NE(log.find("Close: Upgrading and force exit!!"), std::string::npos);
  EXPECT_NE(log.find("OnClose OK..."), std::string::npos);
  size_t start = log.find("ZK Destroy Start..."), net = log.find("ZK Destroy NetLib Finish"),
         fin = log.find("ZK Destroy Finish!!!");
  EXPECT_TRUE(start != std::string::npos && net != std::string::npos && fin != std::string::npos && start < net &&
              net < fin);
}

TEST_F(MainWndE2E, CommandsWithoutASelectionAskForOne) {
  std::vector<UINT> dialogs;
  mainwnd_test::RunMainWindow([&](CQuorvaneDlg& d) {
    ASSERT_TRUE(FullCycle(d, 3));
    ui::test::ClickRow(d, IDC_LIST_DEVICES, -1);  // nothing selected
    EXPECT_EQ(g_SelectCount, 0);
    struct {
      UINT command;
      const char* key;
    } cases[] = {{ID_MENU_UPGRADE, "SelTargetDev"},   {ID_MENU_BATCH_MOD_IP, "SelModIPDev"},
                 {ID_MENU_CROP_CFG, "SelModCropCfg"}, {ID_MENU_PARAM_EXPORT, "SelOperatDev"},
                 {ID_MENU_PARAM_IMPORT, "SelOperatDev"}, {IDC_BTN_TEMP_DHCP, "SelTargetDHCPDev"}};
    for (auto& c : cases) {
      d.OnCommand(c.command, 0);
      auto boxes = ui::test::MessageBoxes();
      ASSERT_FALSE(boxes.empty());
      EXPECT_EQ(boxes.back().text, g_optionObject.GetString("PromptMsg", c.key)) << c.command;
    }
    size_t before = ui::test::MessageBoxes().size();
    ui::test::Click(d, IDC_BTN_SPECIFY_UPGRADE);  // by address: no selection needed
    EXPECT_EQ(ui::test::MessageBoxes().size(), before);
  }, [&](CDialog& other) {
    dialogs.push_back(other.GetTemplateId());
    other.EndDialog(IDCANCEL);
  });
  // Only the upgrade by address opened its job dialog.
  EXPECT_EQ(dialogs, std::vector<UINT>{130});
}

TEST_F(MainWndE2E, StartFailuresEndTheProgramWithABox) {
  int code = 0;
  quorvane_test::SetExitHook([&](int c) { code = c; });
  // No model table.
  std::filesystem::remove(fixture_.dir() + "/depends.dll");
  {
    CQuorvaneDlg dlg;
    dlg.DoModal();
  }
  EXPECT_EQ(code, -1);
  auto boxes = ui::test::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "找不到依赖文件 depends.dll");

  // No adapter the search library can open: three attempts, then the box.
  fixture_.Prepare(0);
  ui::test::Reset();
  code = 0;
  vuri_zer_test::set_adapter_filter({"no-such-if0"});
  {
    CQuorvaneDlg dlg;
    dlg.DoModal();
  }
  vuri_zer_test::set_adapter_filter({net_->host_if()});
  quorvane_test::SetExitHook(nullptr);
  EXPECT_EQ(code, -1);
  boxes = ui::test::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, g_optionObject.GetString("PromptMsg", "InitVavarFailed"));
  const std::string log = ReadFile(fixture_.dir() + "/ZK.log");
  EXPECT_NE(log.find("sadp_cu_init failed, attempt 3 of 3"), std::string::npos);
  EXPECT_EQ(log.find("attempt 4"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(MainWndE2E, NoAnswerEndsTheCycleAfterTheSearchWindow) {
  ss::Scenario silent;
  silent.silent = true;
  for (size_t i = 0; i < 3; ++i) sim_->set_scenario(i, silent);
  mainwnd_test::RunMainWindow([&](CQuorvaneDlg& d) {
    // The search window ends once the devices had its request.
    mainwnd_test::SearchSteps steps(d, *sim_, 3000);
    steps.Begin();
    ASSERT_TRUE(steps.EndSearch());
    std::string result = g_optionObject.GetString("MainWnd", "SearchResult");
    result.replace(result.find('X'), 1, "0");
    EXPECT_EQ(ui::test::State(d, IDC_STATIC_SEARCH).text, result);
    EXPECT_EQ(ui::test::State(d, IDC_BTN_SEARCH).text, g_optionObject.GetString("MainWnd", "BeginSearch"));
    // No status window: its timer is not set, and its query was never sent.
    EXPECT_FALSE(ui::test::FireTimer(d, kTimerStatus));
    for (auto& s : sim_->seen()) EXPECT_NE(s.wire.msg_id, J_MB_SysStatus_Id);
    EXPECT_TRUE(ui::test::State(d, IDC_LIST_DEVICES).rows.empty());
  });
  for (size_t i = 0; i < 3; ++i) sim_->set_scenario(i, ss::Scenario{});
}

}  // namespace

namespace {

TEST_F(MainWndE2E, RowMessagesOfAnEarlierSearchAreDropped) {
  mainwnd_test::RunMainWindow([&](CQuorvaneDlg& d) {
    devtable_wire::Device dev;
    dev.id = "KSSIM-0777#v1";
    dev.serial = "LATE";
    auto w = devtable_wire::Encode(dev);
    unsigned gen = 0;
    ASSERT_EQ(TheDeviceTable().AddDevice(dev.id.c_str(), w.data(), w.size(), nullptr, &gen), AddResult::Added);
    d.SendMessage(WM_DEVICE_ROWS, gen - 1, 0);
    EXPECT_TRUE(Rows(d).empty());
    d.SendMessage(WM_DEVICE_ROWS, gen, 0);
    ASSERT_EQ(Rows(d).size(), 1u);
    EXPECT_EQ(Rows(d)[0][0], "LATE");
  });
}

}  // namespace
