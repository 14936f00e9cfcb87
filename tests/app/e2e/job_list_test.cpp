// The job list of the main window offscreen, driven by the workers' messages
// without workers: the state texts, the time-out update, the clear buttons,
// and the slot limit.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/JobWorker.h"
#include "app/OptionObject.h"
#include "app/QuorvaneDlg.h"
#include "app/TaskSlot.h"
#include "compat/ui/testing.h"
#include "tests/app/e2e/mainwnd_fixture.h"

namespace ui = compat::ui;

namespace {

// The job dialog of an upgrade by address: a file, `count` jobs (empty: the
// preset), Start and OK. No test lets such a job reach a device.
std::function<void(CDialog&)> ByAddress(const std::string& count) {
  return [count](CDialog& dlg) {
    ui::test::QueueFileDialogAnswer({"/tmp/none.bin"});
    ui::test::Click(dlg, 1014);
    if (!count.empty()) ui::test::TypeText(dlg, 1048, count);
    ui::test::QueueMessageBoxAnswer(IDOK);
    ui::test::Click(dlg, 1009);
  };
}

class JobList : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { mainwnd_test::InitOffscreenGui(); }
  void SetUp() override {
    fixture_.Prepare(1);
    ui::test::Reset();
    quorvane_test::SetLibraryStarter([] { return 0; });
  }
  void TearDown() override { quorvane_test::SetLibraryStarter(nullptr); }

  static std::string P(const char* key) { return g_optionObject.GetString("PromptMsg", key); }
  static std::vector<std::vector<std::string>> Rows(CWnd& d) { return ui::test::State(d, IDC_LIST_JOBS).rows; }
  // A row for slot `index` at `percent`, as a worker's insert makes it.
  static void Insert(CWnd& d, int index, int percent, const std::string& serial, const std::string& addr) {
    TaskSlot& s = TaskSlots()[index];
    std::snprintf(s.dev.serial, sizeof s.dev.serial, "%s", serial.c_str());
    s.percent = percent;
    const size_t before = Rows(d).size();
    PostJobRow(WM_INSERT_STATUS_ROW, index, 0, addr);
    ASSERT_TRUE(ui::test::PumpUntil([&] { return Rows(d).size() == before + 1; }, 2000));
  }
  static void Update(int index, int percent, int polls) {
    TaskSlots()[index].percent = percent;
    PostJobRow(WM_UPDATE_STATUS_ROW, index, polls, "x");
    ui::test::Pump(30);
  }

  mainwnd_test::ProgramFiles fixture_;
};

TEST_F(JobList, StateTextsFollowThePercentAtHandlingTime) {
  struct Case {
    int percent, polls;
    std::string progress;
    const char* key;
  } cases[] = {
      {0, 0, "0", "NoUpgrade"},         {1, 0, "1", "Upgrading"},         {99, 0, "99", "Upgrading"},
      {100, 0, "100", "UpgradeFinish"}, {-1, 0, "-1", "IOError"},         {-2, 0, "-2", "LinkError"},
      {-3, 0, "-3", "KeepAliveError"},  {-10, 0, "-10", "DeviceError"},   {-11, 0, "-11", "AlreadyUpgrading"},
      {-12, 0, "-12", "BadUpgradeFile"}, {-21, 0, "-21", "DevDualTalking"}, {-31, 0, "-31", "CantFindFile"},
      {-37, 0, "-37", "UpgradeFailed"}, {150, 0, "150", "UpgradeFailed"}, {-4, 0, "-4", "UpgradeFailed"},
      {50, 180, "-50", "UpgradOutTime"}, {37, 181, "-37", "UpgradOutTime"}, {37, 179, "37", "Upgrading"},
  };
  mainwnd_test::RunMainWindow([&](CQuorvaneDlg& d) {
    Insert(d, 299, 0, "KS-LAST", "198.51.100.99");  // the last slot is usable
    auto rows = Rows(d);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"KS-LAST", "198.51.100.99", "0", P("NoUpgrade")}));
    EXPECT_EQ(TaskSlots()[299].nStatusIndex.load(), 0);
    for (const Case& c : cases) {
      Update(299, c.percent, c.polls);
      rows = Rows(d);
      ASSERT_EQ(rows.size(), 1u);
      EXPECT_EQ(rows[0][2], c.progress) << c.percent << "/" << c.polls;
      EXPECT_EQ(rows[0][3], P(c.key)) << c.percent << "/" << c.polls;
    }
    // Slot 3's rows go below; a slot index above 299 is dropped.
    Insert(d, 3, 100, "KS-3", "198.51.100.3");
    PostJobRow(WM_INSERT_STATUS_ROW, 300, 0, "198.51.100.300");
    PostJobRow(WM_STATUS_ROW_TEXT, 300, 0, "nothing");
    ui::test::Pump(50);
    rows = Rows(d);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1], (std::vector<std::string>{"KS-3", "198.51.100.3", "100", P("UpgradeFinish")}));
    // A log-in outcome lands in the state column of the slot's own row.
    PostJobRow(WM_STATUS_ROW_TEXT, 3, 0, P("LoginSuccess"));
    ui::test::Pump(30);
    EXPECT_EQ(Rows(d)[1][3], P("LoginSuccess"));
    TaskSlots()[299].percent = 0;
    TaskSlots()[3].percent = 0;
  });
}

TEST_F(JobList, AnUpdateHandledAfterTheCleanUpShowsThePostedPercent) {
  mainwnd_test::RunMainWindow([&](CQuorvaneDlg& d) {
    TaskSlot& s = TaskSlots()[8];  // taken by a job
    s.job.fetch_add(1);
    s.nUsing = 1;
    Insert(d, 8, 0, "KS-8", "198.51.100.8");
    // The job ends at 100 % and its clean-up runs before the GUI thread gets
    // to the final update.
    s.percent = 100;
    PostJobRow(WM_UPDATE_STATUS_ROW, 8, 0, "198.51.100.8");
    {
      std::lock_guard<std::recursive_mutex> g(s.lock);
      LogoutDev(8);
    }
    ui::test::Pump(30);
    auto rows = Rows(d);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][2], "100");
    EXPECT_EQ(rows[0][3], P("UpgradeFinish"));
    // While the job holds the slot, the percent of the moment counts.
    s.job.fetch_add(1);
    s.nUsing = 1;
    s.percent = 20;
    PostJobRow(WM_UPDATE_STATUS_ROW, 8, 0, "198.51.100.8");
    s.percent = 40;
    ui::test::Pump(30);
    EXPECT_EQ(Rows(d)[0][2], "40");
    s.nUsing = 0;
    s.percent = 0;
  });
}

TEST_F(JobList, ClearButtonsDeleteFinishedOrFailedRowsOnlyWhileNoJobRuns) {
  mainwnd_test::RunMainWindow([&](CQuorvaneDlg& d) {
    Insert(d, 0, 100, "done-1", "a");
    Insert(d, 1, -37, "failed", "b");
    Insert(d, 2, 100, "done-2", "c");
    Insert(d, 3, 0, "never", "d");
    // "100" with another text (a device's refusal code can be 100), and
    // another number with the finish text: neither finished, so only
    // Clear Failed takes them.
    Insert(d, 4, 100, "odd-1", "e");
    PostJobRow(WM_STATUS_ROW_TEXT, 4, 0, P("LoginSuccess"));
    Insert(d, 5, 37, "odd-2", "f");
    PostJobRow(WM_STATUS_ROW_TEXT, 5, 0, P("UpgradeFinish"));
    ui::test::Pump(30);
    ASSERT_EQ(Rows(d).size(), 6u);

    // A job still running (logging in): a box, nothing deleted.
    TaskSlots()[9].upgFlag = 1;
    ASSERT_TRUE(ui::test::PumpUntil([&] { return !ui::test::State(d, IDC_BTN_CLEAR_FINISHED).enabled; }, 3000));
    d.OnCommand(IDC_BTN_CLEAR_FINISHED, BN_CLICKED);
    d.OnCommand(IDC_BTN_CLEAR_FAILED, BN_CLICKED);
    auto boxes = ui::test::MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, P("CantClearState"));
    EXPECT_EQ(boxes[0].caption, "");
    EXPECT_EQ(Rows(d).size(), 6u);
    TaskSlots()[9].upgFlag = 0;
    ASSERT_TRUE(ui::test::PumpUntil([&] { return ui::test::State(d, IDC_BTN_CLEAR_FINISHED).enabled; }, 3000));

    ui::test::Click(d, IDC_BTN_CLEAR_FINISHED);
    std::vector<std::string> serials;
    for (auto& r : Rows(d)) serials.push_back(r[0]);
    EXPECT_EQ(serials, (std::vector<std::string>{"failed", "never", "odd-1", "odd-2"}));
    ui::test::Click(d, IDC_BTN_CLEAR_FAILED);
    serials.clear();
    for (auto& r : Rows(d)) serials.push_back(r[0]);
    EXPECT_TRUE(serials.empty());
    for (int i = 0; i < 6; ++i) TaskSlots()[i].percent = 0;
  });
}

TEST_F(JobList, TheJobBeyondThreeHundredIsRefusedWithBothBoxes) {
  // Slot allocation alone: the lowest free slot is taken again.
  for (int i = 0; i < kMaxTaskSlots; ++i) TaskSlots()[i].nUsing = 1;
  TaskSlots()[17].nUsing = 0;
  TaskSlots()[4].nUsing = 0;
  EXPECT_EQ(AllocTaskSlot(), 4);
  EXPECT_EQ(AllocTaskSlot(), 17);
  ui::test::Reset();
  mainwnd_test::RunMainWindow([&](CQuorvaneDlg& d) {
    // The window's construction freed every slot; fill them all again.
    for (int i = 0; i < kMaxTaskSlots; ++i) TaskSlots()[i].nUsing = 1;
    const size_t before = ui::test::MessageBoxes().size();
    ui::test::Click(d, IDC_BTN_SPECIFY_UPGRADE);
    auto boxes = ui::test::MessageBoxes();
    // The dialog's confirmation, then the two limit boxes.
    ASSERT_EQ(boxes.size(), before + 3);
    boxes.erase(boxes.begin(), boxes.begin() + long(before) + 1);
    const std::string limit = ReplacePlaceholder(g_optionObject.GetString("MainWnd", "UpgradeReachLimit"), "X", "300");
    EXPECT_EQ(boxes[0].text, limit);
    EXPECT_EQ(boxes[0].caption, P("Notice"));
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONWARNING));
    EXPECT_EQ(boxes[1].text, limit);
    EXPECT_EQ(boxes[1].type, static_cast<UINT>(MB_OK | MB_ICONERROR));
    EXPECT_EQ(ui::test::State(d, IDC_STATIC_JOBS).text,
              ReplacePlaceholder(P("UpgradeTaskCount"), "X", "2"));
    ui::test::Pump(100);
    EXPECT_TRUE(Rows(d).empty());
    for (int i = 0; i < kMaxTaskSlots; ++i) TaskSlots()[i].nUsing = 0;
  }, ByAddress("2"));
}

TEST_F(JobList, AnAddressRangeOfNoDevicesStartsNoJob) {
  mainwnd_test::RunMainWindow([&](CQuorvaneDlg& d) {
    ui::test::Click(d, IDC_BTN_SPECIFY_UPGRADE);
    EXPECT_EQ(ui::test::State(d, IDC_STATIC_JOBS).text, ReplacePlaceholder(P("UpgradeTaskCount"), "X", "0"));
    ui::test::Pump(100);
    EXPECT_TRUE(Rows(d).empty());
    for (int i = 0; i < kMaxTaskSlots; ++i) EXPECT_EQ(TaskSlots()[i].nUsing.load(), 0) << i;
  }, ByAddress("0"));
}

TEST_F(JobList, ASlotWhoseThreadCannotStartIsReleased) {
  mainwnd_test::RunMainWindow([&](CQuorvaneDlg& d) {
    jobs_test::FailThreadStarts(1);
    ui::test::Click(d, IDC_BTN_SPECIFY_UPGRADE);
    ASSERT_TRUE(ui::test::PumpUntil([&] { return TaskSlots()[0].nUsing.load() == 0; }, 3000));
    ui::test::Pump(100);
    EXPECT_EQ(TaskSlots()[0].thread, false);
    EXPECT_TRUE(Rows(d).empty());
    // The next job takes the same slot.
    std::unique_lock<std::mutex> g(SlotAllocLock());
    EXPECT_EQ(AllocTaskSlot(), 0);
    TaskSlots()[0].nUsing = 0;
  }, ByAddress(""));
}

}  // namespace
