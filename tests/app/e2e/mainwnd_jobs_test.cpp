// The jobs end to end: the main window offscreen finds simulated devices in
// a test network, and its upgrade, export and import commands log in on the
// devices' control ports and move the files over their data channels.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "app/AppLog.h"
#include "app/OptionObject.h"
#include "app/QuorvaneDlg.h"
#include "app/TaskSlot.h"
#include "app/UpgradeFileDlg.h"
#include "compat/ui/testing.h"
#include "sdk/vmx_test_seams.h"
#include "search/vuri_zer_test.h"
#include "sim/ctl_data_server.h"
#include "sim/ctl_server.h"
#include "sim/search_sim.h"
#include "tests/app/e2e/job_e2e.h"
#include "tests/app/e2e/mainwnd_fixture.h"

namespace ui = compat::ui;
namespace ss = sim::search;
namespace fs = std::filesystem;
using namespace job_e2e;

namespace {

// Ports of the simulated devices.
constexpr uint16_t kCmd = 8000, kData = 554;
constexpr uint16_t kCmdRange = 8080;      // what an upgrade by address uses
constexpr uint16_t kCmdDrop = 8001, kDataDrop = 5541;  // closes at 37 %
constexpr uint16_t kDataStall = 5542;                  // stays at 50 %
constexpr uint16_t kCmdRefuse = 8003;                  // refuses the log-in
constexpr uint16_t kCmdClosed = 8009;                  // nothing listens

ss::DeviceIdentity JobDev(unsigned n, uint16_t cmd, uint16_t data) {
  ss::DeviceIdentity d = ss::numbered_identity(n);  // 198.51.100.(10+n)
  d.cmd_port = cmd;
  d.rtsp_port = data;
  return d;
}

const char* const kIp[] = {"", "198.51.100.11", "198.51.100.12", "198.51.100.13", "198.51.100.14",
                           "198.51.100.15", "198.51.100.16", "198.51.100.17", "198.51.100.18"};
constexpr const char* kPortClosed = "198.51.100.20";
constexpr int kDevices = 10;
constexpr const char* kUnreachable = "198.51.100.250";

class MainWndJobs : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    mainwnd_test::InitOffscreenGui();
    std::string why;
    net_ = mainwnd_test::DeviceNetwork::Create(&why).release();
    if (net_ == nullptr) {
      skip_ = "no test network here: " + why;
      return;
    }
    if (!net_->in_host()) {
      skip_ = "cannot enter the host namespace";
      return;
    }
    for (unsigned n = 1; n <= 5; ++n) net_->sim().add(JobDev(n, kCmd, kData));
    net_->sim().add(JobDev(6, kCmdDrop, kDataDrop));
    net_->sim().add(JobDev(7, kCmd, kDataStall));
    net_->sim().add(JobDev(8, kCmdRefuse, kData));
    ss::DeviceIdentity gone = JobDev(9, kCmd, kData);
    gone.net.ipv4 = kUnreachable;
    net_->sim().add(gone);
    net_->sim().add(JobDev(10, kCmdClosed, kData));
    if (!net_->Start(&why)) {
      skip_ = "simulated devices do not start: " + why;
      return;
    }
    std::vector<std::string> addrs(std::begin(kIp) + 1, std::end(kIp));
    addrs.push_back(kPortClosed);
    for (const char* a : {"198.51.100.41", "198.51.100.43", "198.51.100.45"}) addrs.push_back(a);
    if (!net_->net().add_device_addresses(addrs, &why)) {
      skip_ = why;
      return;
    }
    s_ = new Servers();
    sim::DataScript drop;
    drop.status_value = 37;
    s_->data_drop.set_script(drop);
    sim::DataScript stall;
    stall.status_value = 50;
    s_->data_stall.set_script(stall);
    sim::CtlScript refuse;
    refuse.err = 9;
    s_->ctl_refuse.script("POST_NET_DEV_MSG_LOGIN", refuse);
    const std::string& ns = net_->net().dev_ns;
    if (!StartIn(ns, s_->ctl, kCmd) || !StartIn(ns, s_->ctl_range, kCmdRange) || !StartIn(ns, s_->ctl_drop, kCmdDrop) ||
        !StartIn(ns, s_->ctl_refuse, kCmdRefuse) || !StartIn(ns, s_->data, kData) ||
        !StartIn(ns, s_->data_drop, kDataDrop) || !StartIn(ns, s_->data_stall, kDataStall)) {
      skip_ = "the simulated devices' servers do not start";
      return;
    }
    // A device that restarts after its upload closes its control
    // connection as well.
    s_->data.pair_control(&s_->ctl);
    vuri_zer_test::set_time_scale(kSearchSpeed);
    quorvane_test::SetLibraryRetryDelayMs(10);
  }
  static void TearDownTestSuite() {
    delete s_;
    s_ = nullptr;
    delete net_;
    net_ = nullptr;
    vuri_zer_test::set_time_scale(1);
  }
  void SetUp() override {
    if (!skip_.empty()) GTEST_SKIP() << skip_;
    fixture_.Prepare(1);
    ui::test::Reset();
    ui::test::SetTimeScale(1.0 / kSearchSpeed);
  }

  // Runs the main window: a full search, then `script` with the job waits
  // shortened. Job dialogs go to `dialog_`.
  void Run(const std::function<void(CQuorvaneDlg&)>& script) {
    mainwnd_test::RunMainWindow(
        [&](CQuorvaneDlg& d) {
          ASSERT_TRUE(FullCycle(d, net_->sim(), kDevices));
          ui::test::SetTimeScale(kJobScale);
          script(d);
          // Nothing may outlive the window.
          EXPECT_TRUE(WaitJobsEnd(d, 0, 60000));
        },
        [&](CDialog& other) {
          if (other.GetTemplateId() == CUpgradeFileDlg::IDD && dialog_) dialog_(other);
          else other.EndDialog(IDCANCEL);
        });
  }

  // The job rows end: clears them with the button of `finished` or failed
  // rows once the window enables it.
  static void ClearRows(CQuorvaneDlg& d, bool finished) {
    const int id = finished ? IDC_BTN_CLEAR_FINISHED : IDC_BTN_CLEAR_FAILED;
    ASSERT_TRUE(ui::test::PumpUntil([&] { return ui::test::State(d, id).enabled; }, 10000));
    ui::test::Click(d, id);
  }

  // Runs the main window, starts `command` on the device at `ip` and closes
  // the window, confirming the question, once `started` holds.
  void CloseDuringJob(int command, const char* ip, const std::function<bool(CQuorvaneDlg&)>& started) {
    mainwnd_test::RunMainWindow(
        [&](CQuorvaneDlg& d) {
          ASSERT_TRUE(FullCycle(d, net_->sim(), kDevices));
          ui::test::SetTimeScale(kJobScale);
          SelectRows(d, {ip});
          d.OnCommand(command, 0);
          ASSERT_TRUE(ui::test::PumpUntil([&] { return started(d); }, 60000));
          ui::test::QueueMessageBoxAnswer(IDOK);  // close with a job running
        },
        [&](CDialog& other) {
          if (other.GetTemplateId() == CUpgradeFileDlg::IDD) dialog_(other);
          else other.EndDialog(IDCANCEL);
        });
    auto boxes = ui::test::MessageBoxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, P("AskQuit"));
  }

  // The workers abandoned with the window run on: each stalls, then its
  // clean-up releases its slot. False when a slot stays taken.
  static bool AbandonedJobsEnd() {
    ui::test::SetTimeScale(0.01);
    for (int i = 0; i < 600; ++i) {
      if (!AnySlotTaken()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  static inline mainwnd_test::DeviceNetwork* net_ = nullptr;
  static inline Servers* s_ = nullptr;
  static inline std::string skip_;
  std::function<void(CDialog&)> dialog_;
  mainwnd_test::ProgramFiles fixture_;
};

TEST_F(MainWndJobs, UpgradeOfThreeSelectedDevicesReachesFinish) {
  const std::string fw = WriteFile(fixture_.dir() + "/fw.bin", RandomBytes(40000, 1));
  dialog_ = ChooseFileAndStart(fw);
  const size_t before = s_->data.session_count();
  Run([&](CQuorvaneDlg& d) {
    SelectRows(d, {kIp[1], kIp[2], kIp[3]});
    ASSERT_EQ(g_SelectCount, 3);
    d.OnCommand(ID_MENU_UPGRADE, 0);
    EXPECT_EQ(ui::test::State(d, IDC_STATIC_JOBS).text, ReplacePlaceholder(P("UpgradeTaskCount"), "X", "3"));
    ASSERT_TRUE(WaitJobsEnd(d, 3, 60000));
    for (int n = 1; n <= 3; ++n) {
      auto row = JobRow(d, kIp[n]);
      ASSERT_EQ(row.size(), 4u) << kIp[n];
      EXPECT_EQ(row[0], ss::numbered_identity(unsigned(n)).serial);
      EXPECT_EQ(row[2], "100") << kIp[n];
      EXPECT_EQ(row[3], P("UpgradeFinish")) << kIp[n];
    }
  });
  std::map<std::string, std::string> got = Uploads(s_->data, before, 0x0100);
  ASSERT_EQ(got.size(), 3u);
  for (int n = 1; n <= 3; ++n) EXPECT_TRUE(got[kIp[n]] == Slurp(fw)) << kIp[n];
}

TEST_F(MainWndJobs, FailuresEndWithTheirTexts) {
  const std::string fw = WriteFile(fixture_.dir() + "/fw.bin", RandomBytes(30000, 2));
  dialog_ = ChooseFileAndStart(fw);
  Run([&](CQuorvaneDlg& d) {
    SelectRows(d, {kIp[6], kIp[7], kIp[8], kUnreachable, kPortClosed});
    ASSERT_EQ(g_SelectCount, 5);
    d.OnCommand(ID_MENU_UPGRADE, 0);
    // The device at 37 % goes away for a moment: its control connection
    // closes and its data channel falls silent.
    ASSERT_TRUE(ui::test::PumpUntil([&] { return JobRow(d, kIp[6]).size() == 4 && JobRow(d, kIp[6])[2] == "37"; },
                                    30000));
    sim::DataScript silent;
    silent.status_value = 37;
    silent.silent_after_accept = true;
    s_->data_drop.set_script(silent);
    s_->ctl_drop.close_all();
    ASSERT_TRUE(WaitJobsEnd(d, 5, 90000));
    ui::test::Pump(3000);
    struct {
      const char* ip;
      std::string progress;
      std::vector<std::string> texts;
    } want[] = {
        // Its control connection's close waits for the data channel, which
        // says nothing more: the channel's time-out or the stall limit.
        {kIp[6], "-37", {P("UpgradeFailed"), P("UpgradOutTime")}},
        {kIp[7], "-50", {P("UpgradOutTime")}},
        {kIp[8], "0", {P("ErrorPassword")}},
        // The library's connect time-out, or the end of the log-in wait.
        {kUnreachable, "0", {P("OperateOutTime"), P("LoginError")}},
        // The connect refused: the library's error 1 at once.
        {kPortClosed, "0", {P("OperateOutTime")}},
    };
    for (auto& w : want) {
      auto row = JobRow(d, w.ip);
      ASSERT_EQ(row.size(), 4u) << w.ip;
      EXPECT_EQ(row[2], w.progress) << w.ip;
      EXPECT_NE(std::find(w.texts.begin(), w.texts.end(), row[3]), w.texts.end()) << w.ip << ": " << row[3];
    }
  });
  sim::DataScript drop;
  drop.status_value = 37;
  s_->data_drop.set_script(drop);
}

TEST_F(MainWndJobs, UpgradeByAnAddressRangeWithAStep) {
  const std::string fw = WriteFile(fixture_.dir() + "/fw.bin", RandomBytes(20000, 3));
  std::string title;
  dialog_ = [&](CDialog& dlg) {
    title = dlg.GetWindowText();
    ui::test::SetAddress(dlg, CUpgradeFileDlg::IDC_IP_BEGIN, "198.51.100.41");
    ui::test::TypeText(dlg, CUpgradeFileDlg::IDC_EDIT_COUNT, "3");
    ui::test::TypeText(dlg, CUpgradeFileDlg::IDC_EDIT_STEP, "2");
    ChooseFileAndStart(fw)(dlg);
  };
  const size_t before = s_->data.session_count();
  const int logins = s_->ctl_range.accepted_total();
  Run([&](CQuorvaneDlg& d) {
    ui::test::ClickRow(d, IDC_LIST_DEVICES, -1);
    ASSERT_EQ(g_SelectCount, 0);
    ui::test::Click(d, IDC_BTN_SPECIFY_UPGRADE);
    ASSERT_TRUE(WaitJobsEnd(d, 3, 60000));
    for (const char* ip : {"198.51.100.41", "198.51.100.43", "198.51.100.45"}) {
      auto row = JobRow(d, ip);
      ASSERT_EQ(row.size(), 4u) << ip;
      EXPECT_EQ(row[0], ip);
      EXPECT_EQ(row[2], "100") << ip;
      EXPECT_EQ(row[3], P("UpgradeFinish")) << ip;
    }
  });
  EXPECT_EQ(title, g_optionObject.GetString("UpgradeFileDlg", "SpecifyIP"));
  EXPECT_GE(s_->ctl_range.accepted_total() - logins, 3);
  std::map<std::string, std::string> got = Uploads(s_->data, before, 0x0100);
  ASSERT_EQ(got.size(), 3u);
  for (const char* ip : {"198.51.100.41", "198.51.100.43", "198.51.100.45"}) EXPECT_TRUE(got[ip] == Slurp(fw)) << ip;
}

TEST_F(MainWndJobs, ExportOfOneAndOfTwoDevices) {
  const std::string a = RandomBytes(3000, 4), b = RandomBytes(70000, 5);  // b spans two packets
  s_->data.set_export_file_for(kIp[4], a);
  s_->data.set_export_file_for(kIp[5], b);
  const std::string one = fixture_.dir() + "/one.param", two = fixture_.dir() + "/two.param";
  Run([&](CQuorvaneDlg& d) {
    dialog_ = ChooseFileAndStart(one);
    SelectRows(d, {kIp[4]});
    d.OnCommand(ID_MENU_PARAM_EXPORT, 0);
    ASSERT_TRUE(WaitJobsEnd(d, 1, 60000));
    auto row = JobRow(d, kIp[4]);
    ASSERT_EQ(row.size(), 4u);
    EXPECT_EQ(row[2], "100");
    EXPECT_EQ(row[3], P("UpgradeFinish"));
    auto files = ui::test::FileDialogs();
    ASSERT_FALSE(files.empty());
    EXPECT_FALSE(files.back().open);  // a save dialog

    dialog_ = ChooseFileAndStart(two);
    SelectRows(d, {kIp[4], kIp[5]});
    d.OnCommand(ID_MENU_PARAM_EXPORT, 0);
    EXPECT_EQ(ui::test::State(d, IDC_STATIC_JOBS).text, ReplacePlaceholder(P("ExportTaskCount"), "X", "2"));
    ASSERT_TRUE(WaitJobsEnd(d, 3, 60000));
    for (auto& r : ui::test::State(d, IDC_LIST_JOBS).rows) {
      EXPECT_EQ(r[2], "100") << r[1];
      EXPECT_EQ(r[3], P("UpgradeFinish")) << r[1];
    }
  });
  EXPECT_TRUE(Slurp(one) == a);
  EXPECT_TRUE(Slurp(fixture_.dir() + "/two_KS00000004.param") == a);
  EXPECT_TRUE(Slurp(fixture_.dir() + "/two_KS00000005.param") == b);
  EXPECT_FALSE(fs::exists(two));
}

// The main data server's script for one test; the plain one afterwards.
struct DataScriptScope {
  sim::DataServer& data;
  DataScriptScope(sim::DataServer& d, const sim::DataScript& s) : data(d) { data.set_script(s); }
  ~DataScriptScope() { data.set_script(sim::DataScript{}); }
};

TEST_F(MainWndJobs, UploadsThatEndInARestartAreFinished) {
  const std::string file = WriteFile(fixture_.dir() + "/fw.bin", RandomBytes(20000, 7));
  dialog_ = ChooseFileAndStart(file);
  struct {
    const char* name;
    int command;
    uint16_t open_id;
    int close_ms;  // after the status of 100
    double scale;
  } cases[] = {
      {"upgrade, restart at once", ID_MENU_UPGRADE, 0x0100, 0, kJobScale},
      {"import, restart at once", ID_MENU_PARAM_IMPORT, 0x0800, 0, kJobScale},
      // At the jobs' own pace (1 s polls and clean-up pause) the close comes
      // before the next poll or during the clean-up pause.
      {"upgrade, restart 500 ms later", ID_MENU_UPGRADE, 0x0100, 500, 1.0},
      {"import, restart 500 ms later", ID_MENU_PARAM_IMPORT, 0x0800, 500, 1.0},
  };
  sim::DataScript restart;
  restart.report_on_complete = true;
  DataScriptScope scope(s_->data, restart);
  Run([&](CQuorvaneDlg& d) {
    for (auto& c : cases) {
      SCOPED_TRACE(c.name);
      restart.close_after_done_ms = c.close_ms;
      s_->data.set_script(restart);
      ui::test::SetTimeScale(c.scale);
      const size_t before = s_->data.session_count();
      SelectRows(d, {kIp[1]});
      d.OnCommand(c.command, 0);
      ASSERT_TRUE(WaitJobsEnd(d, 1, 60000));
      auto row = JobRow(d, kIp[1]);
      ASSERT_EQ(row.size(), 4u);
      EXPECT_EQ(row[2], "100");
      EXPECT_EQ(row[3], P("UpgradeFinish"));
      // The device had the whole file.
      auto sessions = s_->data.sessions();
      ASSERT_GT(sessions.size(), before);
      EXPECT_EQ(sessions[before].open_id, c.open_id);
      EXPECT_TRUE(sessions[before].file == Slurp(file));
      ClearRows(d, true);
      EXPECT_TRUE(JobRow(d, kIp[1]).empty());
    }
    ui::test::SetTimeScale(kJobScale);
  });
}

size_t LogSize(const std::string& path) {
  std::error_code ec;
  const auto n = fs::file_size(path, ec);
  return ec ? 0 : static_cast<size_t>(n);
}

TEST_F(MainWndJobs, AControlCloseBeforeTheHundredLeavesTheJobToItsDataChannel) {
  const std::string file = WriteFile(fixture_.dir() + "/fw.bin", RandomBytes(20000, 14));
  dialog_ = ChooseFileAndStart(file);
  enum class End { Hundred, DataClose, Silent };
  struct {
    const char* name;
    int command;
    int at;               // the percent the device reports before its control connection closes
    End end;              // what its data channel does afterwards
    int data_timeout_s;   // of the data channel, seconds (0: the library's own)
    double scale;
    const char* percent;  // the row's end
    const char* state;
  } cases[] = {
      {"upgrade, 100 later", ID_MENU_UPGRADE, 78, End::Hundred, 0, kJobScale, "100", "UpgradeFinish"},
      {"import, 100 later", ID_MENU_PARAM_IMPORT, 1, End::Hundred, 0, kJobScale, "100", "UpgradeFinish"},
      // The failure that the control connection's close gives.
      {"upgrade, the data channel closes", ID_MENU_UPGRADE, 78, End::DataClose, 0, kJobScale, "-78", "UpgradeFailed"},
      {"import, the data channel closes", ID_MENU_PARAM_IMPORT, 1, End::DataClose, 0, kJobScale, "-1", "IOError"},
      // With 1 s polls the stall limit is 180 s away: the channel's own
      // time-out ends the job. Its time-out is several keepalives long, so
      // that a late answer on a loaded machine does not end the upload.
      {"upgrade, the data channel times out", ID_MENU_UPGRADE, 78, End::Silent, 10, 1.0, "-78", "UpgradeFailed"},
      // The channel's time-out is far beyond the shortened stall limit.
      {"upgrade, the data channel stalls", ID_MENU_UPGRADE, 78, End::Silent, 240, kJobScale, "-78", "UpgradOutTime"},
  };
  const std::string ip = kIp[1];
  DataScriptScope scope(s_->data, sim::DataScript{});
  struct DataTimeoutScope {
    ~DataTimeoutScope() { vmx_test_set_data_timeout(0); }
  } timeout_scope;
  Run([&](CQuorvaneDlg& d) {
    const std::string log = log_file_path();
    ASSERT_FALSE(log.empty());
    for (auto& c : cases) {
      SCOPED_TRACE(c.name);
      sim::DataScript script;
      script.close_after_done_ms = 0;  // a 100 is followed by the restart
      if (c.at == 1) script.answer_status = false;
      else script.status_value = c.at;
      s_->data.set_script(script);
      vmx_test_set_data_timeout(c.data_timeout_s);
      ui::test::SetTimeScale(c.scale);
      const size_t before = s_->data.session_count();
      SelectRows(d, {ip});
      d.OnCommand(c.command, 0);
      // The device has the whole file and the row shows what it reported.
      ASSERT_TRUE(ui::test::PumpUntil(
          [&] {
            auto sessions = s_->data.sessions();
            auto row = JobRow(d, ip);
            return sessions.size() > before && sessions[before].announced != 0 &&
                   sessions[before].received >= sessions[before].announced && row.size() == 4 &&
                   row[2] == std::to_string(c.at);
          },
          60000));
      if (c.end == End::Silent) {
        script.silent_after_accept = true;
        s_->data.set_script(script);
      }
      const size_t from = LogSize(log);
      s_->ctl.close_address(ip, 0);
      if (c.end != End::Silent) {
        // The program has handled the close and its worker has polled the
        // slot since: it has either ended the job on the close (and the row
        // shows it), or noted the close and then counted polls without a
        // change.
        ASSERT_TRUE(ui::test::PumpUntil(
            [&] {
              const std::string text = Slurp(log, from);
              if (text.find("upgrade " + ip + " failure") != std::string::npos) {
                auto row = JobRow(d, ip);
                return row.size() == 4 && row[2].rfind('-', 0) == 0;
              }
              const size_t noted = text.find("dev " + ip + " closed its control connection");
              return noted != std::string::npos && text.find("Dev " + ip + " Percent ", noted) != std::string::npos;
            },
            60000));
        if (c.end == End::Hundred) s_->data.send_status(ip, 100);
        else s_->data.close_address(ip, 0);
      }
      ASSERT_TRUE(WaitJobsEnd(d, 1, 60000));
      auto row = JobRow(d, ip);
      ASSERT_EQ(row.size(), 4u);
      EXPECT_EQ(row[2], c.percent);
      EXPECT_EQ(row[3], P(c.state));
      auto sessions = s_->data.sessions();
      ASSERT_GT(sessions.size(), before);
      EXPECT_TRUE(sessions[before].file == Slurp(file));
      ClearRows(d, c.end == End::Hundred);
      EXPECT_TRUE(JobRow(d, ip).empty());
    }
    ui::test::SetTimeScale(kJobScale);
  });
}

TEST_F(MainWndJobs, ARefusedUploadFailsWithTheDevicesCode) {
  const std::string file = WriteFile(fixture_.dir() + "/fw.bin", RandomBytes(20000, 8));
  dialog_ = ChooseFileAndStart(file);
  sim::DataScript refuse;
  refuse.open = sim::DataScript::Open::Refuse;
  DataScriptScope scope(s_->data, refuse);
  Run([&](CQuorvaneDlg& d) {
    // A refusal code of 100 shows the number of a finished job: the row
    // failed all the same, and only Clear Failed removes it.
    for (uint32_t code : {5u, 100u}) {
      refuse.refuse_code = code;
      s_->data.set_script(refuse);
      for (int command : {ID_MENU_UPGRADE, ID_MENU_PARAM_IMPORT}) {
        SCOPED_TRACE("code " + std::to_string(code) + ", command " + std::to_string(command));
        const size_t before = s_->data.session_count();
        SelectRows(d, {kIp[2]});
        d.OnCommand(command, 0);
        // Ended by the refusal itself, not by the stall limit.
        ASSERT_TRUE(WaitJobsEnd(d, 1, 60000));
        auto row = JobRow(d, kIp[2]);
        ASSERT_EQ(row.size(), 4u);
        EXPECT_EQ(row[2], std::to_string(code));
        EXPECT_EQ(row[3], P("UpgradeFailed"));
        auto sessions = s_->data.sessions();
        ASSERT_GT(sessions.size(), before);
        EXPECT_TRUE(sessions[before].file.empty());  // nothing was sent
        ClearRows(d, true);
        EXPECT_EQ(JobRow(d, kIp[2]), row);
        ClearRows(d, false);
        EXPECT_TRUE(JobRow(d, kIp[2]).empty());
      }
    }
  });
}

TEST_F(MainWndJobs, AFailedExportKeepsTheEarlierFile) {
  const std::string dir = fixture_.dir() + "/exports";
  fs::create_directory(dir);
  const std::string target = dir + "/kept.param";
  const std::string earlier = RandomBytes(500, 9), fresh = RandomBytes(70000, 10);  // two packets
  WriteFile(target, earlier);
  dialog_ = ChooseFileAndStart(target);
  sim::DataScript refused;
  refused.open = sim::DataScript::Open::Refuse;
  refused.refuse_code = 5;
  sim::DataScript broken;
  broken.export_close_after_packets = 1;
  struct {
    const char* name;
    sim::DataScript script;
    std::string file;  // what the device sends
    bool replaced;
  } cases[] = {{"refused", refused, fresh, false},
               {"broken after its first packet", broken, fresh, false},
               // Accepted, then a parameter file of no bytes and the end.
               {"empty", sim::DataScript{}, "", false},
               {"whole", sim::DataScript{}, fresh, true}};
  DataScriptScope scope(s_->data, sim::DataScript{});
  Run([&](CQuorvaneDlg& d) {
    for (auto& c : cases) {
      SCOPED_TRACE(c.name);
      s_->data.set_script(c.script);
      s_->data.set_export_file_for(kIp[3], c.file);
      SelectRows(d, {kIp[3]});
      d.OnCommand(ID_MENU_PARAM_EXPORT, 0);
      ASSERT_TRUE(WaitJobsEnd(d, 1, 60000));
      auto row = JobRow(d, kIp[3]);
      ASSERT_EQ(row.size(), 4u);
      EXPECT_EQ(row[2], c.replaced ? "100" : "-1");
      EXPECT_EQ(row[3], P(c.replaced ? "UpgradeFinish" : "IOError"));
      EXPECT_TRUE(Slurp(target) == (c.replaced ? fresh : earlier));
      // No temporary file stays beside it.
      std::vector<std::string> names;
      for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
      EXPECT_EQ(names, (std::vector<std::string>{"kept.param"}));
      ClearRows(d, c.replaced);
    }
  });
}

TEST_F(MainWndJobs, ClosingTheWindowDuringAJobLeavesItsCleanUpSafe) {
  const std::string fw = WriteFile(fixture_.dir() + "/fw.bin", RandomBytes(30000, 11));
  dialog_ = ChooseFileAndStart(fw);
  CloseDuringJob(ID_MENU_UPGRADE, kIp[7], [](CQuorvaneDlg& d) {  // stays at 50 %
    return JobRow(d, kIp[7]).size() == 4 && JobRow(d, kIp[7])[2] == "50";
  });
  // The window and the client library are gone; the job stalls, then its
  // clean-up closes its session and connection.
  EXPECT_TRUE(AbandonedJobsEnd());
  EXPECT_EQ(TaskSlots()[0].loginFlag.load(), -1);
  EXPECT_EQ(TaskSlots()[0].pUsrHdl, nullptr);
}

TEST_F(MainWndJobs, ClosingTheWindowDuringAnExportLeavesNoTemporaryFile) {
  const std::string dir = fixture_.dir() + "/abandoned";
  fs::create_directory(dir);
  const std::string target = dir + "/kept.param";
  const std::string earlier = RandomBytes(500, 12);
  WriteFile(target, earlier);
  auto names = [&] {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    return out;
  };
  dialog_ = ChooseFileAndStart(target);
  // Accepts and sends the start of a file that never ends.
  sim::DataScript partial;
  partial.export_file = RandomBytes(1000, 13);
  partial.export_size_field = 1000000;
  partial.export_end = false;
  DataScriptScope scope(s_->data, partial);
  // Closed once the export writes its temporary file beside the target.
  CloseDuringJob(ID_MENU_PARAM_EXPORT, kIp[4], [&](CQuorvaneDlg&) { return names().size() == 2; });
  // Gone with the window, before the abandoned worker ends.
  EXPECT_EQ(names(), (std::vector<std::string>{"kept.param"}));
  EXPECT_TRUE(Slurp(target) == earlier);
  EXPECT_TRUE(AbandonedJobsEnd());
  EXPECT_EQ(names(), (std::vector<std::string>{"kept.param"}));
  EXPECT_TRUE(Slurp(target) == earlier);
}

TEST_F(MainWndJobs, ImportSendsTheFileAndAMissingFileEndsAfterLogIn) {
  const std::string param = WriteFile(fixture_.dir() + "/in.param", RandomBytes(5000, 6));
  const size_t before = s_->data.session_count();
  Run([&](CQuorvaneDlg& d) {
    dialog_ = ChooseFileAndStart(param);
    SelectRows(d, {kIp[1]});
    d.OnCommand(ID_MENU_PARAM_IMPORT, 0);
    EXPECT_EQ(ui::test::State(d, IDC_STATIC_JOBS).text, ReplacePlaceholder(P("ImportTaskCount"), "X", "1"));
    ASSERT_TRUE(WaitJobsEnd(d, 1, 60000));
    auto row = JobRow(d, kIp[1]);
    ASSERT_EQ(row.size(), 4u);
    EXPECT_EQ(row[2], "100");
    EXPECT_EQ(row[3], P("UpgradeFinish"));

    dialog_ = ChooseFileAndStart(fixture_.dir() + "/missing.param");
    SelectRows(d, {kIp[2]});
    d.OnCommand(ID_MENU_PARAM_IMPORT, 0);
    ASSERT_TRUE(WaitJobsEnd(d, 2, 60000));
    row = JobRow(d, kIp[2]);
    ASSERT_EQ(row.size(), 4u);
    EXPECT_EQ(row[2], "0");
    EXPECT_EQ(row[3], P("LoginSuccess"));
  });
  std::map<std::string, std::string> got = Uploads(s_->data, before, 0x0800);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(got[kIp[1]] == Slurp(param));
}

}  // namespace
