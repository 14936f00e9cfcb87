// The device configuration dialogs offscreen against simulated devices on
// loopback: log-in to several devices, the configuration tree and what each
// page reads from the current device and sends to every device.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <ctime>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/PubData.h"
#include "app/QuorvaneDlg.h"
#include "app/SearchChain.h"
#include "compat/ui/testing.h"
#include "sdk/vmx_test_seams.h"
#include "sim/ctl_wire.h"
#include "tests/app/cfg/cfg_fixture.h"
#include "tests/app/devtable_log.h"
#include "tests/app/devtable_wire.h"
#include "tests/app/e2e/mainwnd_fixture.h"

namespace ui = compat::ui;
using cfg_test::Devices;

namespace {

constexpr const char* kLogin = "POST_NET_DEV_MSG_LOGIN";
constexpr const char* kCaps = "POST_NET_DEV_MSG_CAPABILITIES";

sim::CtlScript Script(sim::CtlAction action, int err = 0, int delay_ms = 0) {
  sim::CtlScript s;
  s.action = action;
  s.err = err;
  s.delay_ms = delay_ms;
  return s;
}

std::string Field(const sim::CtlFrameRecord& f, const std::string& path) { return sim::ctl_content_text(f.xml, path); }

// Every device received `count` frames named `name`, the last of them with
// these fields.
void ExpectSent(Devices& devs, const std::string& name, size_t count,
                const std::vector<std::pair<std::string, std::string>>& fields) {
  for (size_t i = 0; i < devs.servers.size(); ++i) {
    auto got = devs[i].frames_named(name);
    ASSERT_EQ(got.size(), count) << name << " at device " << i;
    for (const auto& [path, value] : fields) EXPECT_EQ(Field(got.back(), path), value) << path << " at device " << i;
  }
}

// The result rows before the final row, as states in device order (rows
// come in the order the answers arrive); "missing" for a device without
// one, and an extra entry for every row too many.
std::vector<std::string> StatesByDevice(CAttributeDlg& d, Devices& devs) {
  auto rows = cfg_test::Results(d);
  if (!rows.empty()) rows.pop_back();
  std::vector<std::string> out;
  for (const auto& ip : devs.ips) {
    std::string state = "missing";
    for (const auto& r : rows)
      if (r[0] == ip) state = r[1];
    out.push_back(state);
  }
  for (size_t extra = devs.ips.size(); extra < rows.size(); ++extra) out.push_back("extra");
  return out;
}

// What one device keeps and answers for the pages' reads.
const char* const kEncodeContent =
    "<Main><EncodeLevel>2</EncodeLevel><StreamMixType>1</StreamMixType><FrameRate>25</FrameRate>"
    "<IsFrameRatePreferred>1</IsFrameRatePreferred><IframeInterval>50</IframeInterval>"
    "<VideoEncodeType>1</VideoEncodeType><VideoFormat>0</VideoFormat><ImageResolution>14</ImageResolution>"
    "<QPValue>1</QPValue><BitRateType>1</BitRateType><BitRate>4096</BitRate><AudioInputMode>1</AudioInputMode>"
    "<GOPMode>7</GOPMode></Main>"
    "<Second><EncodeLevel>1</EncodeLevel><FrameRate>15</FrameRate><IframeInterval>30</IframeInterval>"
    "<ImageResolution>6</ImageResolution><QPValue>2</QPValue><BitRateType>3</BitRateType>"
    "<BitRate>512</BitRate><VideoFormat>1</VideoFormat></Second>"
    "<Third><FrameRate>10</FrameRate><ImageResolution>2</ImageResolution><BitRate>128</BitRate>"
    "<BitRateType>1</BitRateType></Third>";
const char* const kNtpContent =
    "<EnableNTP>1</EnableNTP><EnableDST>1</EnableDST><NTPServer><Addr>ntp.example.test</Addr></NTPServer>"
    "<TimeZone>8</TimeZone><UpdateInterval>12</UpdateInterval><WebTimeSync>1</WebTimeSync>";
const char* const kTimeContent =
    "<Zone>8</Zone><Year>2026</Year><Month>3</Month><Date>9</Date><Hour>7</Hour><Minute>8</Minute>"
    "<Second>9</Second><Day>2</Day><MilliSec>0</MilliSec>";

void KeepParams(Devices& devs) {
  for (auto& s : devs.servers) {
    if (!s) continue;
    s->set_param_store(true);
    s->set_param("NET_DEV_PARAM_ENCODECFG", kEncodeContent);
    s->set_param("NET_DEV_PARAM_NTPCFG", kNtpContent);
    s->set_param("NET_DEV_PARAM_TIME", kTimeContent);
  }
}

// An answer the device keeps back until the test releases it.
sim::CtlScript Held() {
  sim::CtlScript s;
  s.hold = true;
  s.count = 1;
  return s;
}

// While it lives the library's requests do not time out, so that an answer
// a test holds back is still awaited however slow the machine is.
struct RequestTimeOutsStopped {
  RequestTimeOutsStopped() { vmx_test_req_timer_manual(1); }
  ~RequestTimeOutsStopped() { vmx_test_req_timer_manual(0); }
};

// What the log says when a read's answer is dropped, and how many times it
// has said so since the log was restarted.
std::string DroppedAnswer(int msg_id) { return "read answer of message " + std::to_string(msg_id) + " dropped"; }
int Dropped(int msg_id) { return devtable_log::Count("info    ", DroppedAnswer(msg_id)); }
// The same for the answers of an earlier save, by device slot.
int DroppedSave(int slot) {
  return devtable_log::Count("info    ", "save answer of device " + std::to_string(slot) + " dropped");
}

class CfgDialogs : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { cfg_test::SetUpSuite(0); }
  static void TearDownTestSuite() { cfg_test::TearDownSuite(); }
  void SetUp() override { ui::test::Reset(); }
};

TEST_F(CfgDialogs, LogInToSeveralDevicesAndCloseThemAll) {
  Devices devs;
  // 0 accepts, 1 refuses, 2 has no device, 3 accepts.
  ASSERT_TRUE(devs.Start({true, true, false, true}));
  devs[1].script(kLogin, Script(sim::CtlAction::Answer, 3));
  cfg_test::ChooseDevices(devs.ips);
  g_pubData.m_currentDevice.store(7);
  std::memset(&g_pubData.m_capabilities, 0, sizeof g_pubData.m_capabilities);

  cfg_test::RunLoginDialog([&](CLoginAttribute& d) {
    EXPECT_EQ(ui::test::State(d, CLoginAttribute::IDC_USER).text, "admin");
    EXPECT_EQ(ui::test::State(d, CLoginAttribute::IDC_PASSWORD).text, mainwnd_test::kTestDevicePassword);
    EXPECT_TRUE(ui::test::State(d, CLoginAttribute::IDC_PASSWORD).password);
    EXPECT_EQ(ui::test::State(d, CLoginAttribute::IDC_PORT).text, "8080");
    EXPECT_FALSE(ui::test::State(d, CLoginAttribute::IDC_CONFIG).enabled);
    auto list = ui::test::State(d, CLoginAttribute::IDC_DEVICES);
    EXPECT_EQ(list.columns, (std::vector<std::string>{"设备IP", "软件版本", "硬件版本", "登录状态"}));
    ASSERT_EQ(list.rows.size(), 4u);
    EXPECT_EQ(list.rows[2][0], devs.ips[2]);

    // Right click before any device logged in: no capabilities, no relogin.
    ui::test::RightClickRow(d, CLoginAttribute::IDC_DEVICES, 1);
    ASSERT_EQ(ui::test::MessageBoxes().size(), 1u);
    EXPECT_EQ(ui::test::MessageBoxes()[0].text, "没有获取到设备能力集，不能执行重新登录操作！");

    // The check of the entries: nothing starts.
    for (const char* port : {"0", "abc"}) {
      ui::test::TypeText(d, CLoginAttribute::IDC_PORT, port);
      ui::test::Click(d, CLoginAttribute::IDC_LOGIN);
      EXPECT_EQ(ui::test::MessageBoxes().back().text, "请检查用户名、密码及端口......");
    }
    ui::test::TypeText(d, CLoginAttribute::IDC_PORT, std::to_string(devs.port));
    ui::test::TypeText(d, CLoginAttribute::IDC_PASSWORD, "");
    ui::test::Click(d, CLoginAttribute::IDC_LOGIN);
    EXPECT_EQ(ui::test::MessageBoxes().back().text, "请检查用户名、密码及端口......");
    EXPECT_EQ(devs[0].accepted_total(), 0);
    ui::test::TypeText(d, CLoginAttribute::IDC_PASSWORD, "sim-pass-7");

    ASSERT_TRUE(cfg_test::LoginAll(d));
    EXPECT_EQ(cfg_test::Statuses(d), (std::vector<std::string>{"成功", "失败", "失败", "成功"}));
    EXPECT_EQ(g_pubData.m_loginCount.load(), 4);
    EXPECT_EQ(g_pubData.m_currentDevice.load(), 0);
    // Capabilities once, from the first device that logged in.
    EXPECT_EQ(devs[0].count(kCaps), 1u);
    EXPECT_EQ(devs[3].count(kCaps), 0u);
    EXPECT_EQ(g_pubData.StreamCount(), 1);
    EXPECT_EQ(g_pubData.ResolutionCap(0), 14);
    EXPECT_EQ(std::string(g_pubData.m_capabilities.ProductName), "KS-IPC");
    {
      std::lock_guard<std::mutex> g(g_pubData.m_handleLock);
      EXPECT_NE(g_pubData.m_loginHandles[0], nullptr);
      EXPECT_EQ(g_pubData.m_loginHandles[1], nullptr);
      EXPECT_EQ(g_pubData.m_loginHandles[2], nullptr);
    }
    // The refusing device was closed again.
    ASSERT_TRUE(ui::test::PumpUntil([&] { return devs[1].open_connections() == 0; }, cfg_test::kHangMs));

    // A dropped connection shows, and the library's own log-in mends it.
    devs[3].close_all();
    ASSERT_TRUE(ui::test::PumpUntil([&] { return cfg_test::Statuses(d)[3] == "掉线"; }, 8000));
    ASSERT_TRUE(ui::test::PumpUntil([&] { return cfg_test::Statuses(d)[3] == "成功"; }, 15000));

    // Right click: nothing on a good row, the relogin menu on a failed one.
    size_t boxes = ui::test::MessageBoxes().size();
    ui::test::RightClickRow(d, CLoginAttribute::IDC_DEVICES, 0);
    EXPECT_TRUE(ui::test::PopupMenus().empty());
    devs[1].clear_scripts();
    ui::test::QueuePopupMenuAnswer(CLoginAttribute::ID_MENU_RELOGIN);
    ui::test::RightClickRow(d, CLoginAttribute::IDC_DEVICES, 1);
    ASSERT_EQ(ui::test::PopupMenus().size(), 1u);
    ASSERT_EQ(ui::test::PopupMenus()[0].items.size(), 1u);
    EXPECT_EQ(ui::test::PopupMenus()[0].items[0].text, "重新登录");
    EXPECT_EQ(ui::test::MessageBoxes().size(), boxes);
    ASSERT_TRUE(ui::test::PumpUntil([&] { return !d.Running() && cfg_test::Statuses(d)[1] == "成功"; }, 10000));
    EXPECT_EQ(devs[1].count(kCaps), 0u);
    EXPECT_EQ(g_pubData.m_currentDevice.load(), 0);

    // A second run closes each earlier connection before its new log-in,
    // and asks for no capabilities again.
    const int accepted = devs[0].accepted_total();
    ASSERT_TRUE(cfg_test::LoginAll(d));
    EXPECT_EQ(cfg_test::Statuses(d), (std::vector<std::string>{"成功", "成功", "失败", "成功"}));
    EXPECT_EQ(devs[0].accepted_total(), accepted + 1);
    EXPECT_TRUE(ui::test::PumpUntil([&] { return devs[0].open_connections() == 1; }, cfg_test::kHangMs));
    EXPECT_EQ(devs[0].count(kCaps), 1u);
  });
  // Closing logged out every device and emptied the lists.
  for (size_t i : {0u, 1u, 3u})
    EXPECT_TRUE(ui::test::PumpUntil([&] { return devs[i].open_connections() == 0; }, cfg_test::kHangMs)) << i;
  EXPECT_EQ(g_pubData.m_loginCount.load(), 0);
  EXPECT_EQ(g_pubData.m_deviceCount, 0);
  EXPECT_TRUE(g_pubData.m_deviceIps.empty());
  std::lock_guard<std::mutex> g(g_pubData.m_handleLock);
  for (auto* h : g_pubData.m_loginHandles) EXPECT_EQ(h, nullptr);
}

TEST_F(CfgDialogs, ClosingDuringARunStopsItAndClosesTheConnections) {
  Devices devs;
  ASSERT_TRUE(devs.Start({true, true, true}));
  // The log-in answers never come: each device would be waited for 10 s.
  for (auto& s : devs.servers) s->script(kLogin, Script(sim::CtlAction::Silence));
  cfg_test::ChooseDevices(devs.ips);
  auto start = std::chrono::steady_clock::now();
  cfg_test::RunLoginDialog([&](CLoginAttribute& d) {
    ui::test::TypeText(d, CLoginAttribute::IDC_PORT, std::to_string(devs.port));
    ui::test::Click(d, CLoginAttribute::IDC_LOGIN);
    ASSERT_TRUE(ui::test::PumpUntil([&] { return devs[0].count(kLogin) == 1; }, cfg_test::kHangMs));
    EXPECT_TRUE(d.Running());
    EXPECT_TRUE(ui::test::PumpUntil([&] { return !ui::test::State(d, CLoginAttribute::IDC_LOGIN).enabled; }, 1000));
    // No relogin while the run goes, and no second run.
    ui::test::RightClickRow(d, CLoginAttribute::IDC_DEVICES, 2);
    EXPECT_TRUE(ui::test::PopupMenus().empty());
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
    ui::test::CloseWindow(d);
    EXPECT_FALSE(d.Running());
  });
  // The close did not wait out the log-in waits (three of 10 s each); the
  // bound is wide so that a loaded machine does not trip it.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_TRUE(ui::test::PumpUntil([&] { return devs[0].open_connections() == 0; }, cfg_test::kHangMs));
  ui::test::Pump(300);
  EXPECT_EQ(devs[1].accepted_total(), 0);
  EXPECT_EQ(devs[2].accepted_total(), 0);
  std::lock_guard<std::mutex> g(g_pubData.m_handleLock);
  for (auto* h : g_pubData.m_loginHandles) EXPECT_EQ(h, nullptr);
}

TEST_F(CfgDialogs, ConfigureWithEveryDeviceFailedDoesNothing) {
  Devices devs;
  ASSERT_TRUE(devs.Start({true, false}));
  devs[0].script(kLogin, Script(sim::CtlAction::Answer, 3));
  cfg_test::ChooseDevices(devs.ips);
  int configs = 0;
  cfg_test::RunLoginDialog(
      [&](CLoginAttribute& d) {
        ui::test::TypeText(d, CLoginAttribute::IDC_PORT, std::to_string(devs.port));
        ASSERT_TRUE(cfg_test::LoginAll(d));
        EXPECT_EQ(cfg_test::Statuses(d), (std::vector<std::string>{"失败", "失败"}));
        ui::test::Click(d, CLoginAttribute::IDC_CONFIG);
      },
      [&](CAttributeDlg&) { ++configs; });
  EXPECT_EQ(configs, 0);
}

// Logs in to `devs` and runs the configuration dialog with `script`.
void Configure(Devices& devs, const std::function<void(CAttributeDlg&)>& script) {
  cfg_test::ChooseDevices(devs.ips);
  int configs = 0;
  cfg_test::RunLoginDialog(
      [&](CLoginAttribute& d) {
        ui::test::TypeText(d, CLoginAttribute::IDC_PORT, std::to_string(devs.port));
        ASSERT_TRUE(cfg_test::LoginAll(d));
        ui::test::Click(d, CLoginAttribute::IDC_CONFIG);
      },
      [&](CAttributeDlg& d) {
        ++configs;
        script(d);
      });
  EXPECT_EQ(configs, 1);
}

TEST_F(CfgDialogs, TimePageReadsTheCurrentDeviceAndSavesToEveryDevice) {
  Devices devs;
  ASSERT_TRUE(devs.Start({true, true, true}));
  KeepParams(devs);
  devs[2].script("SET_NET_DEV_PARAM_TIME", Script(sim::CtlAction::Answer, 5));
  Configure(devs, [&](CAttributeDlg& d) {
    // The tree, expanded, with the time page shown at once.
    auto* tree = static_cast<CTreeCtrl*>(d.GetDlgItem(CAttributeDlg::IDC_TREE));
    EXPECT_EQ(tree->GetItemText(tree->GetSelectedItem()), "时间配置");
    EXPECT_EQ(tree->GetCount(), 10u);
    EXPECT_TRUE(d.m_timePage.IsWindowVisible());
    EXPECT_FALSE(d.m_encodePage.IsWindowVisible());
    EXPECT_EQ(ui::test::State(d, CAttributeDlg::IDC_RESULTS).columns,
              (std::vector<std::string>{"设备IP", "保存状态"}));
    // The page read both records from the current device only, and shows them.
    CDeviceTime& t = d.m_timePage;
    ASSERT_TRUE(ui::test::PumpUntil(
        [&] { return ui::test::State(t, CDeviceTime::IDC_SERVER).text == "ntp.example.test"; }, cfg_test::kHangMs));
    EXPECT_EQ(devs[0].count("GET_NET_DEV_PARAM_NTPCFG"), 1u);
    EXPECT_EQ(devs[0].count("GET_NET_DEV_PARAM_TIME"), 1u);
    EXPECT_EQ(devs[1].count("GET_NET_DEV_PARAM_NTPCFG"), 0u);
    EXPECT_EQ(ui::test::State(t, CDeviceTime::IDC_ZONE).cur_sel, 20);
    EXPECT_EQ(ui::test::State(t, CDeviceTime::IDC_ZONE).items.size(), 26u);
    EXPECT_EQ(ui::test::State(t, CDeviceTime::IDC_INTERVAL).text, "12");
    EXPECT_EQ(ui::test::State(t, CDeviceTime::IDC_NTP).checked, 1);
    EXPECT_TRUE(ui::test::State(t, CDeviceTime::IDC_DST).enabled);
    ASSERT_TRUE(ui::test::PumpUntil([&] { return g_pubData.m_time.Year == 2026; }, cfg_test::kHangMs));

    // Manual time: the pickers' date and time of day, Sunday = 1.
    SYSTEMTIME day{2026, 12, 0, 13, 0, 0, 0, 0};  // a Sunday
    SYSTEMTIME clock{2020, 1, 3, 1, 21, 45, 30, 0};
    ui::test::SetDateTime(t, CDeviceTime::IDC_DATE, day);
    ui::test::SetDateTime(t, CDeviceTime::IDC_TIME, clock);
    ui::test::Click(t, CDeviceTime::IDC_SET_TIME);
    ASSERT_TRUE(cfg_test::WaitFinalRow(d));
    // Zone as read: the page does not write it.
    ExpectSent(devs, "SET_NET_DEV_PARAM_TIME", 1,
               {{"Year", "2026"}, {"Month", "12"}, {"Date", "13"}, {"Hour", "21"}, {"Minute", "45"},
                {"Second", "30"}, {"Day", "1"}, {"Zone", "8"}});
    EXPECT_EQ(StatesByDevice(d, devs), (std::vector<std::string>{"成功", "成功", "失败"}));

    // NTP: server cut to 255 bytes, interval as a number, zone by index.
    ui::test::TypeText(t, CDeviceTime::IDC_SERVER, std::string(300, 'n'));
    ui::test::TypeText(t, CDeviceTime::IDC_INTERVAL, "x7");
    ui::test::SelectCombo(t, CDeviceTime::IDC_ZONE, 0);
    ui::test::Click(t, CDeviceTime::IDC_NTP);  // off: the DST box is disabled but keeps its tick
    EXPECT_FALSE(ui::test::State(t, CDeviceTime::IDC_DST).enabled);
    ui::test::Click(t, CDeviceTime::IDC_SAVE);
    ASSERT_TRUE(cfg_test::WaitFinalRow(d));
    // WebTimeSync as read.
    ExpectSent(devs, "SET_NET_DEV_PARAM_NTPCFG", 1,
               {{"NTPServer/Addr", std::string(255, 'n')}, {"UpdateInterval", "0"}, {"TimeZone", "-12"},
                {"EnableNTP", "0"}, {"EnableDST", "1"}, {"WebTimeSync", "1"}});
    // Enter and Escape keep the dialog open.
    ui::test::PressKey(d, CAttributeDlg::IDC_TREE, VK_ESCAPE);
    ui::test::PressKey(d, CAttributeDlg::IDC_RESULTS, VK_RETURN);
    EXPECT_FALSE(d.HasEnded());
  });
}

// The manual-time pickers start at the PC's time: a save the operator did
// not touch sends today's date, not the clock the current device answered.
TEST_F(CfgDialogs, ManualTimeStartsAtThePcsTime) {
  Devices devs;
  ASSERT_TRUE(devs.Start({true, true}));
  KeepParams(devs);
  devs[0].set_param("NET_DEV_PARAM_TIME",
                    "<Zone>8</Zone><Year>2001</Year><Month>3</Month><Date>9</Date><Hour>7</Hour><Minute>8</Minute>"
                    "<Second>9</Second><Day>6</Day><MilliSec>0</MilliSec>");
  auto today = [] {
    const time_t now = time(nullptr);
    struct tm t {};
    localtime_r(&now, &t);
    return std::vector<std::string>{std::to_string(t.tm_year + 1900), std::to_string(t.tm_mon + 1),
                                    std::to_string(t.tm_mday)};
  };
  Configure(devs, [&](CAttributeDlg& d) {
    CDeviceTime& t = d.m_timePage;
    // The device's answer has landed (its NTP record is shown).
    ASSERT_TRUE(ui::test::PumpUntil([&] { return g_pubData.m_time.Year == 2001; }, cfg_test::kHangMs));
    ui::test::Pump(100);
    const auto before = today();
    ui::test::Click(t, CDeviceTime::IDC_SET_TIME);
    const auto after = today();
    ASSERT_TRUE(cfg_test::WaitFinalRow(d));
    for (size_t i = 0; i < devs.servers.size(); ++i) {
      auto sets = devs[i].frames_named("SET_NET_DEV_PARAM_TIME");
      ASSERT_EQ(sets.size(), 1u) << i;
      const std::vector<std::string> sent = {Field(sets[0], "Year"), Field(sets[0], "Month"), Field(sets[0], "Date")};
      EXPECT_TRUE(sent == before || sent == after) << sent[0] << "-" << sent[1] << "-" << sent[2] << " at device " << i;
    }
  });
}

// A page switch starts a new result list: the late answer of a save made on
// the page before shows nothing under the new page.
TEST_F(CfgDialogs, APageSwitchStartsANewResultList) {
  Devices devs;
  ASSERT_TRUE(devs.Start({true, true}));
  KeepParams(devs);
  // Device 1 keeps its answer to the save back until the page has been
  // switched, and answers one request at a time: its late answer comes
  // before its answer to the maintenance page's save. The late answer is a
  // refusal, so that a row counted for it would show.
  sim::CtlScript late = Held();
  late.err = 5;
  devs[1].script("SET_NET_DEV_PARAM_NTPCFG", late);
  devs[1].set_in_order(true);
  devtable_log::Restart();
  Configure(devs, [&](CAttributeDlg& d) {
    RequestTimeOutsStopped timer;
    ui::test::Click(d.m_timePage, CDeviceTime::IDC_SAVE);
    ASSERT_TRUE(ui::test::PumpUntil([&] { return !cfg_test::Results(d).empty(); }, cfg_test::kHangMs));
    ASSERT_EQ(cfg_test::Results(d).size(), 1u);
    ui::test::SelectTreeItem(d, CAttributeDlg::IDC_TREE, cfg_test::FindItem(d, "系统维护"));
    EXPECT_TRUE(cfg_test::Results(d).empty());
    // The late answer arrives under the maintenance page, before the
    // answers to the page's own save: that save lists its rows only.
    ui::test::Click(d.m_controlPage, CControlDevice::IDC_REBOOT);
    ASSERT_TRUE(devs[1].wait_count("POST_NET_DEV_MSG_DEV_CONTROL", 1, cfg_test::kHangMs));
    devs[1].release_held();
    ASSERT_TRUE(cfg_test::WaitFinalRow(d));
    // The late answer was dropped, or (wrongly) counted.
    const std::vector<std::string> answered = {"成功", "成功"};
    ASSERT_TRUE(ui::test::PumpUntil([&] { return DroppedSave(1) > 0 || StatesByDevice(d, devs) != answered; },
                                    cfg_test::kHangMs));
    EXPECT_EQ(StatesByDevice(d, devs), answered);
    EXPECT_EQ(DroppedSave(1), 1);
  });
}

// The current device answers the page's read only after the operator has
// edited and saved the page. The late answer is dropped: the edit stays on
// the screen, and the next save, of another field, sends it again to every
// device.
TEST_F(CfgDialogs, AReadAnsweredAfterASaveDoesNotUndoIt) {
  struct Case {
    const char* page;   // tree item
    const char* param;  // wire name without GET_ / SET_
    int msg_id;
    const char* content;                               // what the devices hold before
    std::function<void(CAttributeDlg&)> edit, edit2;   // each saves
    std::function<bool(CAttributeDlg&)> edit_shown;    // the first edit is on the screen
    std::vector<std::pair<std::string, std::string>> sent;  // by the second save
  };
  const Case cases[] = {
      // The image page saves as a slider is released.
      {"图像参数", "NET_DEV_PARAM_VIDEOIN_EFFEC", kIdVideoInEffect,
       "<EffectMode>0</EffectMode><CustomizeMode><Contrast>11</Contrast><Bright>22</Bright>"
       "<Hue>33</Hue><Saturation>44</Saturation><Sharpness>55</Sharpness></CustomizeMode>",
       [](CAttributeDlg& d) { ui::test::DragSlider(d.m_imagePage, 1033, 128); },
       [](CAttributeDlg& d) { ui::test::PressKey(d.m_imagePage, 1034, VK_RIGHT); },
       [](CAttributeDlg& d) {
         return ui::test::State(d.m_imagePage, 1033).pos == 128 && ui::test::State(d.m_imagePage, 1044).text == "128";
       },
       // Brightness moved from where it stood before any answer.
       {{"EffectMode", "0"}, {"CustomizeMode/Contrast", "128"}, {"CustomizeMode/Bright", "1"}}},
      // The OSD page saves with its button.
      {"OSD参数", "NET_DEV_PARAM_VENC_OSD", kIdVencOsd,
       "<TimeEnable>1</TimeEnable><TimeX>12</TimeX><TimeY>34</TimeY>"
       "<Texts><Item><TextX>5</TextX><TextY>6</TextY><TextData>KS</TextData></Item></Texts>",
       [](CAttributeDlg& d) {
         ui::test::TypeText(d.m_osdPage, COsdSetDlg::IDC_TIME_X, "77");
         ui::test::Click(d.m_osdPage, COsdSetDlg::IDC_SAVE);
       },
       [](CAttributeDlg& d) {
         ui::test::TypeText(d.m_osdPage, COsdSetDlg::IDC_TIME_Y, "88");
         ui::test::Click(d.m_osdPage, COsdSetDlg::IDC_SAVE);
       },
       [](CAttributeDlg& d) { return ui::test::State(d.m_osdPage, COsdSetDlg::IDC_TIME_X).text == "77"; },
       {{"TimeX", "77"}, {"TimeY", "88"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    const std::string get = std::string("GET_") + c.param, set = std::string("SET_") + c.param;
    Devices devs;
    ASSERT_TRUE(devs.Start({true, true}));
    KeepParams(devs);
    for (auto& srv : devs.servers) srv->set_param(c.param, c.content);
    // The current device keeps its answer to the page's read back, and
    // answers one request at a time: its answer to the save comes after.
    devs[0].set_in_order(true);
    devs[0].script(get, Held());
    devtable_log::Restart();
    Configure(devs, [&](CAttributeDlg& d) {
      RequestTimeOutsStopped timer;
      ui::test::SelectTreeItem(d, CAttributeDlg::IDC_TREE, cfg_test::FindItem(d, c.page));
      ASSERT_TRUE(devs[0].wait_count(get, 1, cfg_test::kHangMs));
      c.edit(d);
      ASSERT_TRUE(devs[0].wait_count(set, 1, cfg_test::kHangMs));
      ASSERT_TRUE(devs[1].wait_count(set, 1, cfg_test::kHangMs));
      devs[0].release_held();
      // The answer was dropped, or (wrongly) shown.
      ASSERT_TRUE(ui::test::PumpUntil([&] { return Dropped(c.msg_id) > 0 || !c.edit_shown(d); },
                                      cfg_test::kHangMs));
      ASSERT_TRUE(cfg_test::WaitFinalRow(d));
      EXPECT_TRUE(c.edit_shown(d));
      EXPECT_EQ(StatesByDevice(d, devs), (std::vector<std::string>{"成功", "成功"}));
      c.edit2(d);
      ASSERT_TRUE(cfg_test::WaitFinalRow(d));
      ExpectSent(devs, set, 2, c.sent);
      EXPECT_TRUE(c.edit_shown(d));
      EXPECT_EQ(Dropped(c.msg_id), 1);
    });
  }
}

// Two reads of one page answered in reverse order: the page switch's read
// (or the first refresh, on the time page) is answered after the refresh
// that follows it. The newer answer stands, on every page that reads.
TEST_F(CfgDialogs, TheNewerOfTwoReadsStands) {
  Devices devs;
  ASSERT_TRUE(devs.Start({true}, [](int, sim::CtlDeviceIdentity& id) { id.stream_count = 3; }));
  KeepParams(devs);
  struct Case {
    const char* page;   // tree item
    const char* param;  // wire name without GET_
    int msg_id;
    bool switch_reads;  // showing the page reads it
    std::function<std::string(int)> content;           // the device's record, version v
    std::function<bool(CAttributeDlg&, int)> shows;    // the page shows version v
    std::function<void(CAttributeDlg&)> refresh;
  };
  const Case cases[] = {
      {"时间配置", "NET_DEV_PARAM_NTPCFG", kIdNtpCfg, false,
       [](int v) { return "<NTPServer><Addr>ntp-" + std::to_string(v) + ".test</Addr></NTPServer>"; },
       [](CAttributeDlg& d, int v) {
         return ui::test::State(d.m_timePage, CDeviceTime::IDC_SERVER).text == "ntp-" + std::to_string(v) + ".test";
       },
       [](CAttributeDlg& d) { ui::test::Click(d.m_timePage, CDeviceTime::IDC_REFRESH); }},
      {"红外配置", "NET_DEV_PARAM_DAYNIGHT", kIdDayNight, true,
       [](int v) { return "<DayNightFilterType>" + std::to_string(v) + "</DayNightFilterType>"; },
       [](CAttributeDlg& d, int v) { return ui::test::State(d.m_irCutPage, CIrCutDlg::IDC_AUTO + v).checked == 1; },
       [](CAttributeDlg& d) { ui::test::Click(d.m_irCutPage, CIrCutDlg::IDC_REFRESH); }},
      {"编码参数", "NET_DEV_PARAM_ENCODECFG", kIdEncodeCfg, true,
       [](int v) { return "<Main><FrameRate>" + std::to_string(20 + v) + "</FrameRate></Main>"; },
       [](CAttributeDlg& d, int v) {
         return ui::test::State(d.m_encodePage.m_mainStream, CStreamPage::IDC_FRAME_RATE).text == std::to_string(20 + v);
       },
       [](CAttributeDlg& d) { ui::test::Click(d.m_encodePage, CEncodeDlg::IDC_REFRESH); }},
      {"图像参数", "NET_DEV_PARAM_VIDEOIN_EFFEC", kIdVideoInEffect, true,
       [](int v) { return "<CustomizeMode><Contrast>" + std::to_string(100 + v) + "</Contrast></CustomizeMode>"; },
       [](CAttributeDlg& d, int v) { return ui::test::State(d.m_imagePage, 1033).pos == 100 + v; },
       [](CAttributeDlg& d) { ui::test::Click(d.m_imagePage, CImgSet::IDC_REFRESH); }},
      {"OSD参数", "NET_DEV_PARAM_VENC_OSD", kIdVencOsd, true,
       [](int v) { return "<TimeX>" + std::to_string(30 + v) + "</TimeX>"; },
       [](CAttributeDlg& d, int v) {
         return ui::test::State(d.m_osdPage, COsdSetDlg::IDC_TIME_X).text == std::to_string(30 + v);
       },
       [](CAttributeDlg& d) { ui::test::Click(d.m_osdPage, COsdSetDlg::IDC_REFRESH); }},
  };
  devtable_log::Restart();
  Configure(devs, [&](CAttributeDlg& d) {
    // The time page's own first read is in.
    ASSERT_TRUE(ui::test::PumpUntil(
        [&] { return ui::test::State(d.m_timePage, CDeviceTime::IDC_SERVER).text == "ntp.example.test"; },
        cfg_test::kHangMs));
    RequestTimeOutsStopped timer;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.page);
      const std::string get = std::string("GET_") + c.param;
      const size_t gets = devs[0].count(get);
      const int drops = Dropped(c.msg_id);
      devs[0].set_param(c.param, c.content(1));
      devs[0].script(get, Held());
      ui::test::SelectTreeItem(d, CAttributeDlg::IDC_TREE, cfg_test::FindItem(d, c.page));
      if (!c.switch_reads) c.refresh(d);
      ASSERT_TRUE(devs[0].wait_count(get, gets + 1, cfg_test::kHangMs));
      devs[0].set_param(c.param, c.content(2));
      c.refresh(d);
      ASSERT_TRUE(ui::test::PumpUntil([&] { return c.shows(d, 2); }, cfg_test::kHangMs));
      devs[0].release_held();
      // The first answer was dropped, or (wrongly) shown.
      ASSERT_TRUE(ui::test::PumpUntil(
          [&] { return Dropped(c.msg_id) > drops || c.shows(d, 1); }, cfg_test::kHangMs));
      EXPECT_TRUE(c.shows(d, 2));
      EXPECT_EQ(Dropped(c.msg_id), drops + 1);
    }
  });
}

// Whatever number a device sends, a value outside a list selects nothing
// (and nothing overflows on the way: the test build stops on that).
TEST_F(CfgDialogs, DeviceValuesOutsideAListSelectNothing) {
  Devices devs;
  ASSERT_TRUE(devs.Start({true}));
  KeepParams(devs);
  enum Field { kZone, kBitRateType, kFilterType };
  struct Case {
    Field field;
    long long value;
    int selected;  // combo index or radio button; -1 none
  } cases[] = {
      {kZone, 8, 20},          {kZone, INT_MIN, -1},          {kZone, 13, 25},         {kZone, 14, -1},
      {kZone, -12, 0},         {kZone, INT_MAX, -1},          {kZone, 0, 12},          {kZone, -13, -1},
      {kBitRateType, 3, 2},    {kBitRateType, INT_MIN, -1},   {kBitRateType, 1, 0},    {kBitRateType, 0, -1},
      {kBitRateType, 2, 1},    {kBitRateType, INT_MAX, -1},   {kBitRateType, 3, 2},    {kBitRateType, 4, -1},
      {kFilterType, 2, CIrCutDlg::IDC_TIMED}, {kFilterType, 3, -1}, {kFilterType, 0, CIrCutDlg::IDC_AUTO},
      {kFilterType, 255, -1},
  };
  Configure(devs, [&](CAttributeDlg& d) {
    CDeviceTime& t = d.m_timePage;
    CEncodeDlg& e = d.m_encodePage;
    CIrCutDlg& ir = d.m_irCutPage;
    int n = 0;
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << "field " << c.field << " value " << c.value);
      const std::string v = std::to_string(c.value), mark = std::to_string(++n);
      // Each value goes to the device before the page switch: the switch
      // reads the page as well, and the answers of the two reads may be
      // handed over in either order, so both must carry it.
      if (c.field == kZone) {
        devs[0].set_param("NET_DEV_PARAM_NTPCFG", "<NTPServer><Addr>ntp-" + mark + ".test</Addr></NTPServer><TimeZone>" +
                                                      v + "</TimeZone>");
        ui::test::SelectTreeItem(d, CAttributeDlg::IDC_TREE, cfg_test::FindItem(d, "时间配置"));
        ui::test::Click(t, CDeviceTime::IDC_REFRESH);
        ASSERT_TRUE(ui::test::PumpUntil(
            [&] { return ui::test::State(t, CDeviceTime::IDC_SERVER).text == "ntp-" + mark + ".test"; },
            cfg_test::kHangMs));
        EXPECT_EQ(ui::test::State(t, CDeviceTime::IDC_ZONE).cur_sel, c.selected);
      } else if (c.field == kBitRateType) {
        devs[0].set_param("NET_DEV_PARAM_ENCODECFG", "<Main><FrameRate>" + mark + "</FrameRate><ImageResolution>3" +
                                                         "</ImageResolution><BitRateType>" + v + "</BitRateType></Main>");
        ui::test::SelectTreeItem(d, CAttributeDlg::IDC_TREE, cfg_test::FindItem(d, "编码参数"));
        ui::test::Click(e, CEncodeDlg::IDC_REFRESH);
        CMainStream& m = e.m_mainStream;
        ASSERT_TRUE(ui::test::PumpUntil(
            [&] { return ui::test::State(m, CStreamPage::IDC_FRAME_RATE).text == mark; }, cfg_test::kHangMs))
            << "frame rate shown: " << ui::test::State(m, CStreamPage::IDC_FRAME_RATE).text << "; last message box: "
            << (ui::test::MessageBoxes().empty() ? "none" : ui::test::MessageBoxes().back().text);
        EXPECT_EQ(ui::test::State(m, CStreamPage::IDC_BITRATE_TYPE).cur_sel, c.selected);
      } else {
        // The operator's choice of "手动设定" (no case shows it) is gone
        // once the page shows an answer.
        devs[0].set_param("NET_DEV_PARAM_DAYNIGHT", "<DayNightFilterType>" + v + "</DayNightFilterType>");
        ui::test::SelectTreeItem(d, CAttributeDlg::IDC_TREE, cfg_test::FindItem(d, "红外配置"));
        ui::test::Click(ir, CIrCutDlg::IDC_MANUAL);
        ASSERT_EQ(ui::test::State(ir, CIrCutDlg::IDC_MANUAL).checked, 1);
        ui::test::Click(ir, CIrCutDlg::IDC_REFRESH);
        ASSERT_TRUE(ui::test::PumpUntil([&] { return ui::test::State(ir, CIrCutDlg::IDC_MANUAL).checked == 0; },
                                        cfg_test::kHangMs));
        EXPECT_EQ(g_pubData.m_dayNight.DayNightFilterType, c.value);
        int checked = -1;
        for (int id = CIrCutDlg::IDC_AUTO; id <= CIrCutDlg::IDC_TIMED; ++id)
          if (ui::test::State(ir, id).checked == 1) checked = id;
        EXPECT_EQ(checked, c.selected);
      }
    }
  });
}

TEST_F(CfgDialogs, EncodingPageShowsTheStreamReadAndSavesIt) {
  Devices devs;
  ASSERT_TRUE(devs.Start({true, true}, [](int, sim::CtlDeviceIdentity& id) { id.stream_count = 3; }));
  KeepParams(devs);
  Configure(devs, [&](CAttributeDlg& d) {
    CEncodeDlg& e = d.m_encodePage;
    size_t gets = devs[0].count("GET_NET_DEV_PARAM_ENCODECFG");
    ui::test::SelectTreeItem(d, CAttributeDlg::IDC_TREE, cfg_test::FindItem(d, "编码参数"));
    EXPECT_TRUE(e.IsWindowVisible());
    EXPECT_FALSE(d.m_timePage.IsWindowVisible());
    EXPECT_EQ(ui::test::State(e, CEncodeDlg::IDC_TABS).items,
              (std::vector<std::string>{"主码流", "次码流", "三码流"}));
    CMainStream& m = e.m_mainStream;
    // Resolutions up to the stream's largest code, QCIF never.
    EXPECT_EQ(m.m_resolutionNames,
              (std::vector<std::string>{"CIF", "D1", "QQVGA", "QVGA", "VGA", "SVGA", "UXGA", "720P", "960P", "1080P"}));
    EXPECT_EQ(e.m_secondStream.m_resolutionNames, (std::vector<std::string>{"CIF", "D1", "QQVGA", "QVGA", "VGA"}));
    ASSERT_TRUE(ui::test::PumpUntil(
        [&] { return ui::test::State(m, CStreamPage::IDC_FRAME_RATE).text == "25"; }, cfg_test::kHangMs));
    EXPECT_EQ(devs[0].count("GET_NET_DEV_PARAM_ENCODECFG"), gets + 1);
    EXPECT_EQ(devs[1].count("GET_NET_DEV_PARAM_ENCODECFG"), 0u);
    EXPECT_EQ(ui::test::State(m, CStreamPage::IDC_IFRAME_INTERVAL).text, "50");
    EXPECT_EQ(ui::test::State(m, CStreamPage::IDC_RESOLUTION).cur_sel, 9);  // 1080P
    EXPECT_EQ(ui::test::State(m, CStreamPage::IDC_QUALITY).cur_sel, 1);
    EXPECT_EQ(ui::test::State(m, CStreamPage::IDC_BITRATE).text, "4096");
    EXPECT_EQ(ui::test::State(m, CStreamPage::IDC_BITRATE_TYPE).cur_sel, 0);
    EXPECT_EQ(ui::test::State(m, CStreamPage::IDC_PROFILE).cur_sel, 2);
    EXPECT_EQ(ui::test::State(m, CStreamPage::IDC_FRAME_PRIORITY).checked, 1);
    EXPECT_EQ(ui::test::State(m, CStreamPage::IDC_ENCODE_MODE).cur_sel, 0);
    EXPECT_EQ(ui::test::State(e, CEncodeDlg::IDC_AUDIO).checked, 1);
    EXPECT_EQ(ui::test::State(e, CEncodeDlg::IDC_AUDIO_INPUT).cur_sel, 1);

    // The second tab reads again and shows Second.
    ui::test::SelectTab(e, CEncodeDlg::IDC_TABS, 1);
    CSecondStream& s = e.m_secondStream;
    EXPECT_TRUE(s.IsWindowVisible());
    EXPECT_FALSE(m.IsWindowVisible());
    ASSERT_TRUE(ui::test::PumpUntil(
        [&] { return ui::test::State(s, CStreamPage::IDC_FRAME_RATE).text == "15"; }, cfg_test::kHangMs));
    EXPECT_EQ(ui::test::State(s, CStreamPage::IDC_RESOLUTION).cur_sel, 4);  // VGA
    EXPECT_EQ(ui::test::State(e, CEncodeDlg::IDC_AUDIO).checked, 0);
    ui::test::SelectCombo(s, CStreamPage::IDC_BITRATE_TYPE, 1);  // 变码流
    ui::test::TypeText(s, CStreamPage::IDC_BITRATE, "768");
    ui::test::Click(e, CEncodeDlg::IDC_SAVE);
    ASSERT_TRUE(cfg_test::WaitFinalRow(d));
    // The other streams as read, and a field the page never shows.
    ExpectSent(devs, "SET_NET_DEV_PARAM_ENCODECFG", 1,
               {{"Second/BitRateType", "2"}, {"Second/BitRate", "768"}, {"Second/ImageResolution", "6"},
                {"Main/FrameRate", "25"}, {"Main/GOPMode", "7"}, {"Third/BitRate", "128"}});

    // The third stream's resolution code 2 has no name: nothing selected,
    // and its save is refused with nothing sent.
    ui::test::SelectTab(e, CEncodeDlg::IDC_TABS, 2);
    CThirdStream& th = e.m_thirdStream;
    ASSERT_TRUE(ui::test::PumpUntil(
        [&] { return ui::test::State(th, CStreamPage::IDC_FRAME_RATE).text == "10"; }, cfg_test::kHangMs));
    EXPECT_EQ(ui::test::State(th, CStreamPage::IDC_RESOLUTION).cur_sel, -1);
    size_t boxes = ui::test::MessageBoxes().size();
    ui::test::Click(e, CEncodeDlg::IDC_SAVE);
    ASSERT_EQ(ui::test::MessageBoxes().size(), boxes + 1);
    EXPECT_EQ(ui::test::MessageBoxes().back().text, "编码参数未选择完整，未保存");
    ui::test::Pump(300);
    EXPECT_EQ(devs[0].count("SET_NET_DEV_PARAM_ENCODECFG"), 1u);

    // A refused read: a box, and the page as it was.
    devs[0].script("GET_NET_DEV_PARAM_ENCODECFG", Script(sim::CtlAction::Answer, 9));
    ui::test::Click(e, CEncodeDlg::IDC_REFRESH);
    ASSERT_TRUE(ui::test::PumpUntil([&] { return ui::test::MessageBoxes().size() == boxes + 2; }, cfg_test::kHangMs));
    EXPECT_EQ(ui::test::MessageBoxes().back().text, "获取编码参数失败");
    EXPECT_EQ(ui::test::State(th, CStreamPage::IDC_FRAME_RATE).text, "10");
  });
}

TEST_F(CfgDialogs, ImageOsdMaintenanceAndIrCutPages) {
  Devices devs;
  ASSERT_TRUE(devs.Start({true, true}));
  KeepParams(devs);
  devs[0].set_param("NET_DEV_PARAM_VIDEOIN_EFFEC",
                    "<EffectMode>0</EffectMode><CustomizeMode><Contrast>11</Contrast><Bright>22</Bright>"
                    "<Hue>33</Hue><Saturation>44</Saturation><Sharpness>55</Sharpness></CustomizeMode>");
  devs[0].set_param("NET_DEV_PARAM_DAYNIGHT", "<DayNightFilterType>2</DayNightFilterType>");
  devs[0].set_param("NET_DEV_PARAM_VENC_OSD",
                    "<DisplayColor>255</DisplayColor><TimeEnable>1</TimeEnable><TimeX>12</TimeX><TimeY>34</TimeY>"
                    "<Texts><Item><TextX>5</TextX><TextY>6</TextY><TextData>KS 入口</TextData></Item></Texts>");
  // The OSD read is answered late, and the device answers one request at a
  // time: the answers after it wait for it.
  devs[0].set_in_order(true);
  sim::CtlScript late = Script(sim::CtlAction::Answer, 0, 300);
  late.count = 1;
  devs[0].script("GET_NET_DEV_PARAM_VENC_OSD", late);
  Configure(devs, [&](CAttributeDlg& d) {
    // Image: the read shows the five values; a released slider sends them.
    CImgSet& img = d.m_imagePage;
    ui::test::SelectTreeItem(d, CAttributeDlg::IDC_TREE, cfg_test::FindItem(d, "图像参数"));
    ASSERT_TRUE(ui::test::PumpUntil([&] { return ui::test::State(img, 1048).text == "55"; }, cfg_test::kHangMs));
    EXPECT_EQ(ui::test::State(img, 1034).pos, 22);
    EXPECT_EQ(devs[0].count("GET_NET_DEV_PARAM_CAMERA_CFG"), 1u);
    ui::test::DragSlider(img, 1033, 128);
    EXPECT_EQ(ui::test::State(img, 1044).text, "128");
    ASSERT_TRUE(cfg_test::WaitFinalRow(d));
    ExpectSent(devs, "SET_NET_DEV_PARAM_VIDEOIN_EFFEC", 1,
               {{"EffectMode", "0"}, {"CustomizeMode/Contrast", "128"}, {"CustomizeMode/Bright", "22"},
                {"CustomizeMode/Sharpness", "55"}});
    // An arrow key on a combo sends nothing; on a slider it moves it by one
    // and sends the five values again.
    ui::test::PressKey(img, CImgSet::IDC_ROTATE, VK_RIGHT);
    ui::test::Pump(200);
    EXPECT_EQ(devs[0].count("SET_NET_DEV_PARAM_VIDEOIN_EFFEC"), 1u);
    ui::test::PressKey(img, 1034, VK_RIGHT);
    EXPECT_EQ(ui::test::State(img, 1045).text, "23");
    ASSERT_TRUE(cfg_test::WaitFinalRow(d));
    ExpectSent(devs, "SET_NET_DEV_PARAM_VIDEOIN_EFFEC", 2, {{"CustomizeMode/Bright", "23"}});
    // "恢复默认" only marks the records; the save still sends mode 0.
    ui::test::Click(img, CImgSet::IDC_RESTORE_DEFAULT);
    EXPECT_EQ(g_pubData.m_cameraCfg.CameraMode, 1);
    ui::test::Click(img, CImgSet::IDC_SAVE);
    ASSERT_TRUE(cfg_test::WaitFinalRow(d));
    ExpectSent(devs, "SET_NET_DEV_PARAM_VIDEOIN_EFFEC", 3, {{"EffectMode", "0"}});

    // OSD: the read shows the first text item. The edits start once the
    // page shows the answer; an answer that came after them would replace
    // them.
    COsdSetDlg& osd = d.m_osdPage;
    ui::test::SelectTreeItem(d, CAttributeDlg::IDC_TREE, cfg_test::FindItem(d, "OSD参数"));
    ASSERT_TRUE(ui::test::PumpUntil(
        [&] { return ui::test::State(osd, COsdSetDlg::IDC_TEXT).text == "KS 入口"; }, cfg_test::kHangMs));
    EXPECT_EQ(devs[0].count("GET_NET_DEV_PARAM_VENC_OSD"), 1u);
    EXPECT_EQ(ui::test::State(osd, COsdSetDlg::IDC_SHOW_TIME).checked, 1);
    EXPECT_EQ(ui::test::State(osd, COsdSetDlg::IDC_TIME_Y).text, "34");
    EXPECT_EQ(ui::test::State(osd, COsdSetDlg::IDC_TEXT_X).text, "5");
    EXPECT_EQ(ui::test::State(osd, COsdSetDlg::IDC_SHOW_TEXT).checked, 0);
    EXPECT_EQ(ui::test::State(osd, COsdSetDlg::IDC_TIME_COLOUR).color, static_cast<COLORREF>(255));
    // Five identical text items go out.
    ui::test::ChooseAutomaticColor(osd, COsdSetDlg::IDC_TIME_COLOUR);
    EXPECT_EQ(ui::test::State(osd, COsdSetDlg::IDC_TIME_COLOUR).color, static_cast<COLORREF>(-1));
    ui::test::Click(osd, COsdSetDlg::IDC_SHOW_TEXT);
    ui::test::TypeText(osd, COsdSetDlg::IDC_TEXT, std::string(64, 'a'));
    ui::test::Click(osd, COsdSetDlg::IDC_SAVE);
    EXPECT_EQ(ui::test::MessageBoxes().back().text, "输入文本长度超出范围");
    // 63 bytes of UTF-8 fit, 66 do not.
    std::string han;
    for (int i = 0; i < 22; ++i) han += "文";
    ui::test::TypeText(osd, COsdSetDlg::IDC_TEXT, han);
    size_t boxes = ui::test::MessageBoxes().size();
    ui::test::Click(osd, COsdSetDlg::IDC_SAVE);
    EXPECT_EQ(ui::test::MessageBoxes().size(), boxes + 1);
    ui::test::TypeText(osd, COsdSetDlg::IDC_TEXT, han.substr(3));
    ui::test::Click(osd, COsdSetDlg::IDC_SAVE);
    ASSERT_TRUE(cfg_test::WaitFinalRow(d));
    EXPECT_EQ(ui::test::MessageBoxes().size(), boxes + 1);
    EXPECT_EQ(std::string(g_pubData.m_vencOsd.Texts[0].TextData), han.substr(3));
    // The colour goes out only with its box ticked.
    g_pubData.m_vencOsd.DisplayColor = 0x123456;
    ui::test::TypeText(osd, COsdSetDlg::IDC_TEXT, "ABC");
    ui::test::Click(osd, COsdSetDlg::IDC_SAVE);
    ASSERT_TRUE(cfg_test::WaitFinalRow(d));
    EXPECT_EQ(Field(devs[0].frames_named("SET_NET_DEV_PARAM_VENC_OSD").back(), "DisplayColor"),
              std::to_string(0x123456));
    ui::test::TypeText(osd, COsdSetDlg::IDC_TEXT_X, "10");
    ui::test::TypeText(osd, COsdSetDlg::IDC_TEXT_Y, "20");
    ui::test::Click(osd, COsdSetDlg::IDC_APPLY_COLOUR);
    ui::test::Click(osd, COsdSetDlg::IDC_SAVE);
    ASSERT_TRUE(cfg_test::WaitFinalRow(d));
    for (size_t i = 0; i < 2; ++i) {
      auto sets = devs[i].frames_named("SET_NET_DEV_PARAM_VENC_OSD");
      ASSERT_EQ(sets.size(), 3u) << i;
      EXPECT_EQ(Field(sets[2], "DisplayColor"), "-1");
      EXPECT_NE(sets[2].xml.find("ABC"), std::string::npos);
    }
    EXPECT_EQ(g_pubData.m_vencOsd.Texts[4].TextX, 10);
    EXPECT_EQ(g_pubData.m_vencOsd.Texts[4].TextY, 20);
    EXPECT_STREQ(g_pubData.m_vencOsd.Texts[4].TextData, "ABC");

    // Maintenance: reboot goes to every device as POST.
    ui::test::SelectTreeItem(d, CAttributeDlg::IDC_TREE, cfg_test::FindItem(d, "系统维护"));
    ui::test::Click(d.m_controlPage, CControlDevice::IDC_REBOOT);
    ASSERT_TRUE(cfg_test::WaitFinalRow(d));
    EXPECT_EQ(cfg_test::Results(d).size(), 3u);
    ExpectSent(devs, "POST_NET_DEV_MSG_DEV_CONTROL", 1, {{"Command", "2"}, {"Param", "0"}});

    // IR-cut: the read shows the mode; the save records it and sends nothing.
    CIrCutDlg& ir = d.m_irCutPage;
    ui::test::SelectTreeItem(d, CAttributeDlg::IDC_TREE, cfg_test::FindItem(d, "红外配置"));
    ASSERT_TRUE(ui::test::PumpUntil([&] { return ui::test::State(ir, CIrCutDlg::IDC_TIMED).checked == 1; },
                                    cfg_test::kHangMs));
    EXPECT_FALSE(ui::test::State(ir, 1027).enabled);
    ui::test::Click(ir, CIrCutDlg::IDC_PERIOD3);
    EXPECT_TRUE(ui::test::State(ir, 1027).enabled);
    EXPECT_TRUE(ui::test::State(ir, 1028).enabled);
    ui::test::Click(ir, CIrCutDlg::IDC_MANUAL);
    ui::test::Click(ir, CIrCutDlg::IDC_SAVE);
    EXPECT_EQ(g_pubData.m_dayNight.DayNightFilterType, 1);
    ui::test::Pump(200);
    EXPECT_EQ(devs[0].count("SET_NET_DEV_PARAM_DAYNIGHT"), 0u);
    // Group items change nothing on the right.
    ui::test::SelectTreeItem(d, CAttributeDlg::IDC_TREE, cfg_test::FindItem(d, "网络配置"));
    EXPECT_TRUE(ir.IsWindowVisible());
    EXPECT_FALSE(d.m_platformPage.IsCreated());
  });
}

TEST_F(CfgDialogs, SilentDeviceFailsAndLateAnswersAreNotCounted) {
  Devices devs;
  ASSERT_TRUE(devs.Start({true, true, true}));
  KeepParams(devs);
  // Device 1 never answers the save; device 2 answers late.
  devs[1].script("SET_NET_DEV_PARAM_NTPCFG", Script(sim::CtlAction::Silence));
  devs[2].script("SET_NET_DEV_PARAM_NTPCFG", Script(sim::CtlAction::Answer, 0, 800));
  Configure(devs, [&](CAttributeDlg& d) {
    CDeviceTime& t = d.m_timePage;
    ui::test::Click(t, CDeviceTime::IDC_SAVE);
    ui::test::Click(t, CDeviceTime::IDC_SAVE);  // a second save before the answers of the first
    // The silent device fails after the request time-out (3 s).
    ASSERT_TRUE(cfg_test::WaitFinalRow(d, 10000));
    ui::test::Pump(1500);
    EXPECT_EQ(StatesByDevice(d, devs), (std::vector<std::string>{"成功", "失败", "成功"}));
    // The dialog closes with an answer still on its way.
    ui::test::Click(t, CDeviceTime::IDC_SAVE);
    ui::test::CloseWindow(d);
  });
  // The answers after the dialog closed found no dialog; their rows are kept.
  ui::test::Pump(1200);
  std::lock_guard<std::mutex> g(g_pubData.m_resultLock);
  EXPECT_EQ(g_pubData.m_attributeDlg, nullptr);
  EXPECT_EQ(g_pubData.m_resultDevices.size(), 3u + 1u);
  EXPECT_EQ(g_pubData.m_resultDevices.back(), "所有设备");
}

TEST_F(CfgDialogs, ReadsWithoutALoggedInDeviceShowTheFailure) {
  Devices devs;
  ASSERT_TRUE(devs.Start({true}));
  Configure(devs, [&](CAttributeDlg& d) {
    // The device goes away for good; its handle is closed under the page.
    {
      std::lock_guard<std::mutex> g(g_pubData.m_handleLock);
      g_pubData.CloseSlotLocked(0);
    }
    size_t boxes = ui::test::MessageBoxes().size();
    ui::test::Click(d.m_timePage, CDeviceTime::IDC_REFRESH);
    ASSERT_EQ(ui::test::MessageBoxes().size(), boxes + 2);
    EXPECT_EQ(ui::test::MessageBoxes().back().text, "获取失败!");
    ui::test::SelectTreeItem(d, CAttributeDlg::IDC_TREE, cfg_test::FindItem(d, "编码参数"));
    EXPECT_EQ(ui::test::MessageBoxes().back().text, "获取设备编码参数失败");
    // A save with no handle: no rows at all.
    ui::test::Click(d.m_controlPage, CControlDevice::IDC_REBOOT);
    ui::test::Pump(200);
    EXPECT_TRUE(cfg_test::Results(d).empty());
    // A result message beyond the rows adds nothing.
    d.SendMessage(WM_ADD_RESULT_ROW, 5, 0);
    EXPECT_TRUE(cfg_test::Results(d).empty());
  });
}

TEST_F(CfgDialogs, CommandHandsTheSelectedRowsToTheLogInDialog) {
  quorvane_test::SetLibraryStarter([] { return 0; });
  TheDeviceTable().Clear();
  std::vector<std::vector<std::string>> main_rows, login_rows;
  int logins = 0;
  mainwnd_test::RunMainWindow(
      [&](CQuorvaneDlg& d) {
        unsigned gen = 0;
        for (int i = 0; i < 3; ++i) {
          devtable_wire::Device dev;
          dev.id = "KSCFG-" + std::to_string(i);
          dev.serial = "SN" + std::to_string(i);
          dev.sw = "V2.7." + std::to_string(i);
          dev.hw = "HW" + std::to_string(i);
          dev.ip1 = "198.51.100." + std::to_string(31 + i);
          auto w = devtable_wire::Encode(dev);
          ASSERT_EQ(TheDeviceTable().AddDevice(dev.id.c_str(), w.data(), w.size(), nullptr, &gen), AddResult::Added);
        }
        d.SendMessage(WM_DEVICE_ROWS, gen, 0);
        main_rows = ui::test::State(d, IDC_LIST_DEVICES).rows;
        ASSERT_EQ(main_rows.size(), 3u);
        // Nothing selected: nothing opens.
        ui::test::ClickRow(d, IDC_LIST_DEVICES, -1);
        d.OnCommand(ID_MENU_DEV_CONFIG, 0);
        EXPECT_EQ(logins, 0);
        ui::test::ClickRow(d, IDC_LIST_DEVICES, 0);
        ui::test::ClickRow(d, IDC_LIST_DEVICES, 2, true);
        d.OnCommand(ID_MENU_DEV_CONFIG, 0);
        EXPECT_EQ(logins, 1);
      },
      [&](CDialog& other) {
        if (other.GetTemplateId() == CLoginAttribute::IDD) {
          ++logins;
          login_rows = ui::test::State(other, CLoginAttribute::IDC_DEVICES).rows;
          EXPECT_EQ(g_pubData.m_deviceCount, 2);
          ui::test::CloseWindow(other);
        } else {
          other.EndDialog(IDCANCEL);
        }
      });
  quorvane_test::SetLibraryStarter(nullptr);
  ASSERT_EQ(main_rows.size(), 3u);
  ASSERT_EQ(login_rows.size(), 2u);
  for (int k = 0; k < 2; ++k) {
    const auto& m = main_rows[k == 0 ? 0 : 2];
    EXPECT_EQ(login_rows[k], (std::vector<std::string>{m[4], m[2], m[3], ""})) << k;
  }
  // Closing the log-in dialog emptied the lists again.
  EXPECT_EQ(g_pubData.m_deviceCount, 0);
  EXPECT_TRUE(g_pubData.m_deviceIps.empty());
}

}  // namespace

namespace {

class CfgDialogsSlow : public CfgDialogs {};

// More devices than 120 handles: every one gets its own slot and the save.
TEST_F(CfgDialogsSlow, OneHundredTwentyFiveDevices) {
  Devices devs;
  ASSERT_TRUE(devs.Start({true}));
  const std::vector<std::string> ips(125, devs.ips[0]);
  cfg_test::ChooseDevices(ips);
  cfg_test::RunLoginDialog(
      [&](CLoginAttribute& d) {
        ui::test::TypeText(d, CLoginAttribute::IDC_PORT, std::to_string(devs.port));
        ASSERT_TRUE(cfg_test::LoginAll(d, 120000));
        EXPECT_EQ(cfg_test::Statuses(d), std::vector<std::string>(125, "成功"));
        EXPECT_EQ(g_pubData.m_loginCount.load(), 125);
        {
          std::lock_guard<std::mutex> g(g_pubData.m_handleLock);
          EXPECT_NE(g_pubData.m_loginHandles[124], nullptr);
        }
        EXPECT_EQ(devs[0].open_connections(), 125);
        ui::test::Click(d, CLoginAttribute::IDC_CONFIG);
      },
      [&](CAttributeDlg& d) {
        ui::test::Click(d.m_timePage, CDeviceTime::IDC_SAVE);
        ASSERT_TRUE(cfg_test::WaitFinalRow(d, 20000));
        EXPECT_EQ(cfg_test::Results(d).size(), 126u);
        EXPECT_EQ(devs[0].count("SET_NET_DEV_PARAM_NTPCFG"), 125u);
      });
  EXPECT_TRUE(ui::test::PumpUntil([&] { return devs[0].open_connections() == 0; }, cfg_test::kHangMs));
}

}  // namespace
