// Window layer, run offscreen through its test hooks.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "compat/ui/afx.h"
#include "compat/ui/testing.h"

namespace ui = compat::ui;
namespace uit = compat::ui::test;

namespace {

// Every test runs on the offscreen Qt platform unless QT_QPA_PLATFORM is already set, with the
// layer's scripted state reset before and after.
class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The final 0 keeps a platform the caller has already chosen.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Static, so the arguments stay valid after SetUp returns; InitGui is called by every test's
    // SetUp and must succeed each time.
    static int argc = 1;
    static char arg0[] = "ui_test";
    static char* argv[] = {arg0, nullptr};
    ASSERT_TRUE(ui::InitGui(argc, argv));
    uit::Reset();
  }
  // Reset on both sides, so hooks and queued answers of one test cannot reach the next.
  void TearDown() override { uit::Reset(); }
};

// A dialog with one of everything.
class TestDlg : public CDialog {
 public:
  // Control ids: kRadio1 and kRadio2 form one radio group, 1060 and 1061 a second group with combo
  // 1064 between them.
  enum { kList = 1005, kCombo = 1149, kEdit = 1013, kPwd = 1016, kCheck = 1057, kRadio1 = 1110,
         kRadio2 = 1111, kIp = 1050, kSlider = 1033, kSliderLabel = 1044, kTree = 1065,
         kTab = 1017, kDate = 1023, kTime = 1024, kColor = 1072, kStart = 1009, kNum = 1048 };
  TestDlg() : CDialog(130) {
    DefineDialog("Test", 600, 420);
    DefineControl(Ctl::List, kList, "", 10, 10, 380, 150);
    DefineControl(Ctl::Combo, kCombo, "", 400, 10, 180, 24);
    DefineControl(Ctl::Edit, kEdit, "", 400, 40, 180, 24);
    DefineControl(Ctl::Edit, kPwd, "", 400, 70, 180, 24, kPassword);
    DefineControl(Ctl::Edit, kNum, "", 400, 100, 80, 24);
    DefineControl(Ctl::CheckBox, kCheck, "DHCP", 400, 130, 180, 24);
    DefineControl(Ctl::GroupBox, 1136, "Type", 395, 155, 190, 70);
    // kGroup starts a radio group; later radio buttons join it, across other controls, until the
    // next kGroup.
    DefineControl(Ctl::RadioButton, kRadio1, "A", 400, 170, 80, 24, kGroup);
    DefineControl(Ctl::RadioButton, kRadio2, "B", 400, 195, 80, 24);
    // A second group with a combo between its buttons.
    DefineControl(Ctl::RadioButton, 1060, "Auto", 300, 300, 80, 20, kGroup);
    DefineControl(Ctl::Combo, 1064, "", 300, 320, 80, 20);
    DefineControl(Ctl::RadioButton, 1061, "Manual", 300, 340, 80, 20);
    DefineControl(Ctl::IPAddress, kIp, "", 10, 170, 200, 24);
    DefineControl(Ctl::Slider, kSlider, "", 10, 200, 200, 24);
    DefineControl(Ctl::Static, kSliderLabel, "", 220, 200, 60, 24);
    DefineControl(Ctl::Tree, kTree, "", 10, 230, 150, 120);
    DefineControl(Ctl::Tab, kTab, "", 170, 230, 220, 120);
    DefineControl(Ctl::DateTime, kDate, "", 400, 230, 120, 24);
    DefineControl(Ctl::DateTime, kTime, "", 400, 260, 120, 24, kTimeFormat);
    DefineControl(Ctl::ColorButton, kColor, "", 400, 290, 120, 24);
    DefineControl(Ctl::PushButton, kStart, "Start", 300, 380, 80, 26);
    DefineControl(Ctl::PushButton, IDOK, "OK", 400, 380, 80, 26, kDefault);
    DefineControl(Ctl::PushButton, IDCANCEL, "Cancel", 500, 380, 80, 26);
    // Commands and notifications are routed by control id and code to these members; a command
    // mapped without a code fires on a click, as ModalScripting shows for Start.
    MapCommand(kStart, &TestDlg::OnStart);
    MapCommand(kCombo, CBN_SELCHANGE, &TestDlg::OnCombo);
    MapCommand(kEdit, EN_CHANGE, &TestDlg::OnEdit);
    MapNotify(kList, NM_CLICK, &TestDlg::OnClick);
    MapNotify(kList, NM_RCLICK, &TestDlg::OnRClick);
    MapNotify(kList, NM_DBLCLK, &TestDlg::OnDbl);
    MapNotify(kList, HDN_ITEMCLICK, &TestDlg::OnHeader);
    MapNotify(kTree, TVN_SELCHANGED, &TestDlg::OnTree);
    MapNotify(kTab, TCN_SELCHANGE, &TestDlg::OnTab);
    MapMessage(WM_USER + 2, &TestDlg::OnUser);
  }

  // The base set-up runs first; the list and combo members are used right after it, so they must
  // be bound to their controls by then.
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    m_list.InsertColumn(0, "Serial", LVCFMT_LEFT, 140);
    m_list.InsertColumn(1, "IP", LVCFMT_LEFT, 120);
    for (int i = 0; i < 4; ++i) {
      m_list.InsertItem(i, "SN" + std::to_string(i));
      m_list.SetItemText(i, 1, "192.0.2." + std::to_string(i + 1));
    }
    m_combo.AddString("Simplified Chinese");
    m_combo.AddString("English");
    // init lets a test act at the end of set-up, for example to end the dialog before the modal
    // loop starts.
    if (init) init(*this);
    return TRUE;
  }
  // DDX_Control binds members to controls; DDX_Text and DDX_IPAddress copy m_path and m_addr into
  // the controls on load and back into the members when OK saves.
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Control(dx, kList, m_list);
    DDX_Control(dx, kCombo, m_combo);
    DDX_Text(dx, kEdit, m_path);
    DDX_IPAddress(dx, kIp, m_addr);
  }
  // Returning before the base handling keeps Enter and Escape from the dialog's own action, so
  // they neither press OK nor cancel, as EnterAndEscape expects.
  BOOL PreTranslateMessage(MSG* msg) override {
    if (swallow_keys && msg->message == WM_KEYDOWN &&
        (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
      return FALSE;
    int id = ::GetDlgCtrlID(msg->hwnd);
    // Updates the label when the slider is released or moved by an arrow key; the layer must route
    // both through this filter, which slider_events counts.
    if ((msg->message == WM_LBUTTONUP || (msg->message == WM_KEYUP &&
                                          (msg->wParam == VK_LEFT || msg->wParam == VK_RIGHT))) &&
        id == kSlider) {
      auto* s = static_cast<CSliderCtrl*>(GetDlgItem(kSlider));
      SetDlgItemText(kSliderLabel, std::to_string(s->GetPos()));
      ++slider_events;
    }
    return CDialog::PreTranslateMessage(msg);
  }
  // Records each tick's id, so timer tests can count the ticks of each timer.
  void OnTimer(UINT_PTR id) override { timer_ids.push_back(static_cast<int>(id)); }

  void OnStart() { ++starts; }
  void OnCombo() { combo_sel.push_back(m_combo.GetCurSel()); }
  void OnEdit() { ++edits; }
  // Records the row and the selection as it stands when the handler runs, to show whether a click
  // selects before it notifies.
  void OnClick(NMHDR* h, LRESULT*) {
    auto* n = reinterpret_cast<NMITEMACTIVATE*>(h);
    clicks.push_back(n->iItem);
    selected_at_click.push_back(m_list.GetSelectedRows());
  }
  void OnRClick(NMHDR* h, LRESULT*) {
    auto* n = reinterpret_cast<NMITEMACTIVATE*>(h);
    rclicks.push_back(n->iItem);
    selected_at_rclick = m_list.GetSelectedRows();
  }
  void OnDbl(NMHDR* h, LRESULT*) { dbl.push_back(reinterpret_cast<NMITEMACTIVATE*>(h)->iItem); }
  void OnHeader(NMHDR* h, LRESULT*) { headers.push_back(reinterpret_cast<NMHEADER*>(h)->iItem); }
  void OnTree(NMHDR* h, LRESULT*) { tree_sel.push_back(reinterpret_cast<NMTREEVIEW*>(h)->itemNew.hItem); }
  void OnTab(NMHDR*, LRESULT*) { tab_sel.push_back(m_tab_probe()); }
  LRESULT OnUser(WPARAM w, LPARAM l) {
    posted.emplace_back(static_cast<int>(w), static_cast<int>(l));
    return 0;
  }

  std::function<void(TestDlg&)> init;
  // Called when a tab change is notified, recording the tab selected at that moment.
  std::function<int()> m_tab_probe = [this] {
    return static_cast<CTabCtrl*>(GetDlgItem(kTab))->GetCurSel();
  };
  CListCtrl m_list;
  CComboBox m_combo;
  std::string m_path;
  // Preset so ModalScripting can see DDX_IPAddress fill the control on load.
  DWORD m_addr = 0xC0A801A0;
  // Set by EnterAndEscape to make PreTranslateMessage keep Enter and Escape for itself.
  bool swallow_keys = false;
  int starts = 0, edits = 0, slider_events = 0;
  // Records of notifications and ticks, read by the tests after or during DoModal.
  std::vector<int> combo_sel, clicks, rclicks, dbl, headers, tab_sel, timer_ids;
  std::vector<std::vector<int>> selected_at_click;
  std::vector<int> selected_at_rclick;
  std::vector<HTREEITEM> tree_sel;
  std::vector<std::pair<int, int>> posted;
};

TEST_F(UiTest, ModalScriptingRunsHookAndReturnsEndCode) {
  TestDlg dlg;
  dlg.m_path = "/tmp/a.bin";
  int hooks = 0;
  uit::SetModalHook([&](CDialog& d) {
    ++hooks;
    EXPECT_EQ(d.GetTemplateId(), 130u);
    EXPECT_EQ(uit::ActiveModal(), &d);
    // Data exchange filled the controls before the hook.
    EXPECT_EQ(uit::State(d, TestDlg::kEdit).text, "/tmp/a.bin");
    auto ip = uit::State(d, TestDlg::kIp);
    EXPECT_EQ(ip.address, 0xC0A801A0u);
    EXPECT_EQ(ip.address_fields, 4);
    uit::TypeText(d, TestDlg::kEdit, "/tmp/b.bin");
    uit::SetAddress(d, TestDlg::kIp, "198.51.100.7");
    // Start is clicked before OK, so its handler runs while the dialog is still open.
    uit::Click(d, TestDlg::kStart);
    uit::Click(d, IDOK);
  });
  // The hook runs once inside DoModal after set-up; the OK click ends the dialog and DoModal
  // returns IDOK.
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(hooks, 1);
  EXPECT_EQ(dlg.starts, 1);
  EXPECT_GE(dlg.edits, 1);
  // OnOK ran the data exchange back into the members.
  EXPECT_EQ(dlg.m_path, "/tmp/b.bin");
  EXPECT_EQ(dlg.m_addr, 0xC6336407u);
  // Once DoModal returns the window is gone and no modal dialog is active.
  EXPECT_FALSE(dlg.IsCreated());
  EXPECT_EQ(uit::ActiveModal(), nullptr);
}

TEST_F(UiTest, EndDialogDuringInitSkipsTheLoop) {
  TestDlg dlg;
  dlg.init = [](TestDlg& d) { d.EndDialog(IDCANCEL); };
  bool hooked = false;
  uit::SetModalHook([&](CDialog&) { hooked = true; });
  // EndDialog inside OnInitDialog makes DoModal return IDCANCEL at once, and the hook never runs.
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_FALSE(hooked);
}

TEST_F(UiTest, EnterAndEscape) {
  struct Case {
    UINT key;
    bool swallow;
    int focus_id;  // control that gets the key
    int expect;    // DoModal result, 0: still open
  };
  const Case cases[] = {
      {VK_ESCAPE, false, TestDlg::kEdit, IDCANCEL},
      {VK_RETURN, false, TestDlg::kEdit, IDOK},  // default button
      {VK_ESCAPE, true, TestDlg::kEdit, 0},      // filter takes them over
      {VK_RETURN, true, TestDlg::kEdit, 0},
      {VK_RETURN, false, 0, IDOK},               // key on the dialog itself
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << c.key << " swallow " << c.swallow);
    TestDlg dlg;
    dlg.swallow_keys = c.swallow;
    uit::SetModalHook([&](CDialog& d) {
      // A focus_id of 0 sends the key to the dialog itself.
      uit::PressKey(d, c.focus_id, c.key);
      uit::Pump(5);
      // Ends with 0 when the key did not close the dialog, so a swallowed key shows as result 0
      // instead of a hang.
      if (!d.HasEnded()) d.EndDialog(0);
    });
    EXPECT_EQ(dlg.DoModal(), c.expect);
  }
}

TEST_F(UiTest, CloseBoxCancels) {
  TestDlg dlg;
  // Closing through the title bar counts as Cancel.
  uit::SetModalHook([](CDialog& d) { uit::CloseWindow(d); });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(UiTest, PostedMessagesFromThreadsArriveInOrder) {
  TestDlg dlg;
  constexpr int kThreads = 4, kEach = 200;
  uit::SetModalHook([&](CDialog& d) {
    std::vector<std::thread> ts;
    for (int t = 0; t < kThreads; ++t)
      ts.emplace_back([&d, t] {
        // Posting happens on worker threads while the GUI thread waits in join, so PostMessage
        // must queue without waiting for the GUI thread.
        for (int i = 0; i < kEach; ++i) EXPECT_TRUE(d.PostMessage(WM_USER + 2, t, i));
      });
    for (auto& th : ts) th.join();
    // Pumps until all 4 x 200 = 800 messages have reached OnUser.
    EXPECT_TRUE(uit::PumpUntil([&] { return dlg.posted.size() == kThreads * kEach; }, 5000));
    d.EndDialog(IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  ASSERT_EQ(dlg.posted.size(), static_cast<size_t>(kThreads * kEach));
  std::vector<int> next(kThreads, 0);
  // Messages of different threads may interleave, but each thread's own i values must arrive as 0,
  // 1, 2 and so on.
  for (auto [t, i] : dlg.posted) {
    ASSERT_EQ(i, next[t]) << "thread " << t;
    ++next[t];
  }
  // After the dialog has gone, posting fails.
  EXPECT_FALSE(dlg.PostMessage(WM_USER + 2, 0, 0));
}

TEST_F(UiTest, WorkerListChangesAndPostedMessageKeepOrder) {
  TestDlg dlg;
  int rows_seen = -1;
  dlg.AddMessageHandler(WM_USER + 3, [&](WPARAM, LPARAM) -> LRESULT {
    // Runs on the GUI thread when the posted message arrives, after the worker's inserts.
    rows_seen = static_cast<int>(uit::State(dlg, TestDlg::kList).rows.size());
    dlg.EndDialog(IDOK);
    return 0;
  });
  uit::SetModalHook([&](CDialog& d) {
    std::thread([&] {
      // The list changes on a worker thread; the message posted after them must not overtake them.
      for (int i = 0; i < 50; ++i) dlg.m_list.InsertItem(dlg.m_list.GetItemCount(), "W" + std::to_string(i));
      d.PostMessage(WM_USER + 3);
    }).detach();
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  // 4 rows from OnInitDialog plus the worker's 50 give 54.
  EXPECT_EQ(rows_seen, 54);
}

// A callback thread that sets controls never waits for the GUI thread, even
// while the GUI thread waits for it; the changes show once the GUI runs.
TEST_F(UiTest, ChangesFromAnotherThreadDoNotWaitForTheGui) {
  TestDlg dlg;
  uit::SetModalHook([&](CDialog& d) {
    std::thread t([&] {
      EXPECT_EQ(dlg.m_combo.SetCurSel(1), 1);
      dlg.SetDlgItemText(TestDlg::kEdit, "from worker");
      dlg.CheckDlgButton(TestDlg::kCheck, BST_CHECKED);
      static_cast<CSliderCtrl*>(dlg.GetDlgItem(TestDlg::kSlider))->SetPos(40);
      dlg.GetDlgItem(TestDlg::kStart)->EnableWindow(FALSE);
      dlg.m_list.SetItemText(0, 1, "198.51.100.9");
      d.PostMessage(WM_USER + 2, 9, 9);
    });
    t.join();  // the GUI thread waits; the worker must not
    // Once the worker is done, pumping applies its queued changes; the posted message arriving
    // shows the queue was worked through up to it.
    EXPECT_TRUE(uit::PumpUntil([&] { return !dlg.posted.empty(); }, 2000));
    EXPECT_EQ(uit::State(d, TestDlg::kCombo).cur_sel, 1);
    EXPECT_EQ(uit::State(d, TestDlg::kEdit).text, "from worker");
    EXPECT_EQ(uit::State(d, TestDlg::kCheck).checked, 1);
    EXPECT_EQ(uit::State(d, TestDlg::kSlider).pos, 40);
    EXPECT_FALSE(uit::State(d, TestDlg::kStart).enabled);
    EXPECT_EQ(uit::State(d, TestDlg::kList).rows[0][1], "198.51.100.9");
    d.EndDialog(IDOK);
  });
  dlg.DoModal();
}

TEST_F(UiTest, TimerWithSameIdReplacesAndKillStops) {
  // Timer periods are scaled by 0.01: 1000 ms becomes 10 ms and 100000 ms becomes 1 s.
  uit::SetTimeScale(0.01);
  TestDlg dlg;
  uit::SetModalHook([&](CDialog& d) {
    d.SetTimer(2, 100000);  // would never fire at this scale within the test
    d.SetTimer(2, 1000);    // replaces: every 10 ms
    // Three ticks of the replacing 10 ms timer.
    EXPECT_TRUE(uit::PumpUntil([&] { return dlg.timer_ids.size() >= 3; }, 3000));
    EXPECT_TRUE(d.KillTimer(2));
    size_t n = dlg.timer_ids.size();
    // After KillTimer, 60 pumps bring no tick, and a second kill of the same id returns false.
    uit::Pump(60);
    EXPECT_EQ(dlg.timer_ids.size(), n);
    EXPECT_FALSE(d.KillTimer(2));
    d.EndDialog(IDOK);
  });
  dlg.DoModal();
  for (int id : dlg.timer_ids) EXPECT_EQ(id, 2);
}

// A held timer ticks only through FireTimer, however many of its periods
// pass while another timer keeps ticking; a hold stops a running timer, and
// a killed timer has no tick to give.
TEST_F(UiTest, AHeldTimerTicksOnlyWhenFiredUntilKilled) {
  uit::SetTimeScale(0.01);
  TestDlg dlg;
  uit::SetModalHook([&](CDialog& d) {
    auto ticks = [&](int id) { return std::count(dlg.timer_ids.begin(), dlg.timer_ids.end(), id); };
    d.SetTimer(5, 100);  // every millisecond
    EXPECT_FALSE(uit::FireTimer(d, 5));  // set, but not held
    ASSERT_TRUE(uit::PumpUntil([&] { return ticks(5) >= 1; }, 3000));
    // From here timer 5 no longer ticks by itself; ticks5 marks its count at the hold.
    uit::HoldTimer(d, 5);
    const auto ticks5 = ticks(5);
    EXPECT_FALSE(uit::FireTimer(d, 3));  // neither held nor set
    // A hold can come before the timer is set; setting it later keeps it held.
    uit::HoldTimer(d, 3);
    EXPECT_FALSE(uit::FireTimer(d, 3));  // held, not set
    d.SetTimer(3, 100);   // every millisecond, were it not held
    d.SetTimer(4, 1000);  // the clock of this case: every 10 ms
    ASSERT_TRUE(uit::PumpUntil([&] { return ticks(4) >= 5; }, 3000));
    EXPECT_EQ(ticks(3), 0);
    EXPECT_EQ(ticks(5), ticks5);
    // Each FireTimer of a held and set timer gives exactly one tick.
    EXPECT_TRUE(uit::FireTimer(d, 3));
    EXPECT_TRUE(uit::FireTimer(d, 3));
    EXPECT_EQ(ticks(3), 2);
    // Set again, it stays held.
    d.SetTimer(3, 100);
    const auto ticks4 = ticks(4);
    ASSERT_TRUE(uit::PumpUntil([&] { return ticks(4) >= ticks4 + 3; }, 3000));
    EXPECT_EQ(ticks(3), 2);
    EXPECT_TRUE(d.KillTimer(3));
    // Killing a held timer removes it, so FireTimer has nothing to fire.
    EXPECT_FALSE(uit::FireTimer(d, 3));
    EXPECT_EQ(ticks(3), 2);
    // Timer 5, held all along, ticks once when fired although its period passed many times
    // meanwhile.
    EXPECT_TRUE(uit::FireTimer(d, 5));
    EXPECT_EQ(ticks(5), ticks5 + 1);
    d.KillTimer(4);
    d.KillTimer(5);
    d.EndDialog(IDOK);
  });
  dlg.DoModal();
}

TEST_F(UiTest, ListClicksSelectFirstAndRightClickSelectsRowUnderMouse) {
  TestDlg dlg;
  uit::SetModalHook([&](CDialog& d) {
    // A plain click selects row 1 alone; the ctrl-click then adds row 3.
    uit::ClickRow(d, TestDlg::kList, 1);
    uit::ClickRow(d, TestDlg::kList, 3, true);  // ctrl: adds
    uit::RightClickRow(d, TestDlg::kList, 3);   // within the selection: kept
    // Row 0 becomes the selection; the right-click below the rows reports -1, and the double-click
    // then leaves row 2 selected alone.
    uit::RightClickRow(d, TestDlg::kList, 0);   // outside: becomes the selection
    uit::RightClickRow(d, TestDlg::kList, -1);  // below the rows
    uit::DoubleClickRow(d, TestDlg::kList, 2);
    uit::ClickHeader(d, TestDlg::kList, 1);
    EXPECT_EQ(dlg.m_list.GetSelectedRows(), std::vector<int>{2});
    d.EndDialog(IDOK);
  });
  dlg.DoModal();
  ASSERT_GE(dlg.clicks.size(), 2u);
  EXPECT_EQ(dlg.clicks[0], 1);
  EXPECT_EQ(dlg.clicks[1], 3);
  EXPECT_EQ(dlg.rclicks, (std::vector<int>{3, 0, -1}));
  // Recorded at the last right-click, the one below the rows, which kept row 0 selected.
  EXPECT_EQ(dlg.selected_at_rclick, (std::vector<int>{0}));
  EXPECT_EQ(dlg.dbl, std::vector<int>{2});
  EXPECT_EQ(dlg.headers, std::vector<int>{1});
  // The handler already saw the new selection, so a click selects before it notifies.
  EXPECT_EQ(dlg.selected_at_click[0], (std::vector<int>{1}));
  EXPECT_EQ(dlg.selected_at_click[1], (std::vector<int>{1, 3}));
}

// A device list of 300 rows and 10 columns rebuilt on the GUI thread (as a
// sort does) and filled from a search thread: the widget follows in batches.
TEST_F(UiTest, LargeListRebuildsQuickly) {
  TestDlg dlg;
  uit::SetModalHook([&](CDialog& d) {
    auto start = std::chrono::steady_clock::now();
    // Eight more columns make ten; each round then clears and refills 300 rows, with 300 inserts
    // and 2700 SetItemText calls.
    for (int c = 2; c < 10; ++c) dlg.m_list.InsertColumn(c, "C" + std::to_string(c), LVCFMT_LEFT, 60);
    for (int round = 0; round < 3; ++round) {
      dlg.m_list.DeleteAllItems();
      for (int r = 0; r < 300; ++r) {
        dlg.m_list.InsertItem(r, "SN" + std::to_string(r));
        for (int c = 1; c < 10; ++c) dlg.m_list.SetItemText(r, c, std::to_string(r * c));
      }
    }
    // A second thread rewrites column 9; it is joined and then pumped, so the widget catches up
    // before the checks.
    std::thread([&] {
      for (int r = 0; r < 300; ++r) dlg.m_list.SetItemText(r, 9, "t" + std::to_string(r));
    }).join();
    uit::Pump(20);
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    std::printf("ui: 3 rebuilds of 300 rows and 10 columns took %lld ms\n", static_cast<long long>(took.count()));
    EXPECT_LT(took.count(), 60000);  // a hang, not a slow machine
    uit::ClickRow(d, TestDlg::kList, 299);
    // Row 299 can be selected and shows the worker's text, so the batched updates reached the end
    // of the list.
    EXPECT_EQ(dlg.m_list.GetSelectedRows(), std::vector<int>{299});
    EXPECT_EQ(dlg.m_list.GetItemText(299, 9), "t299");
    d.EndDialog(IDOK);
  });
  dlg.DoModal();
}

TEST_F(UiTest, ComboSelection) {
  TestDlg dlg;
  uit::SetModalHook([&](CDialog& d) {
    EXPECT_EQ(dlg.m_combo.GetCurSel(), -1);
    EXPECT_EQ(dlg.m_combo.SetCurSel(1), 1);
    EXPECT_EQ(dlg.m_combo.GetCurSel(), 1);
    EXPECT_EQ(dlg.m_combo.SetCurSel(5), CB_ERR);  // out of range: no selection
    EXPECT_EQ(dlg.m_combo.GetCurSel(), -1);
    EXPECT_EQ(dlg.m_combo.SetCurSel(-1), CB_ERR);
    EXPECT_TRUE(dlg.combo_sel.empty());  // programmatic changes do not notify
    // A user's selection does notify: combo_sel gets 0 once, checked after DoModal.
    uit::SelectCombo(d, TestDlg::kCombo, 0);
    EXPECT_EQ(dlg.m_combo.GetLBText(1), "English");
    d.EndDialog(IDOK);
  });
  dlg.DoModal();
  EXPECT_EQ(dlg.combo_sel, std::vector<int>{0});
}

TEST_F(UiTest, MessageBoxFromWorkerIsAnsweredByScript) {
  // Answers are taken in order: IDNO for the worker's box, IDCANCEL for the first box on the GUI
  // thread; later boxes get their default button.
  uit::QueueMessageBoxAnswer(IDNO);
  uit::QueueMessageBoxAnswer(IDCANCEL);
  std::atomic<int> answer{0};
  std::atomic<bool> done{false};
  // The box is raised on a worker thread while this thread pumps, and the answer must come back to
  // the worker.
  std::thread t([&] {
    answer = MessageBox(nullptr, "Stop?", "Warning", MB_YESNO | MB_ICONQUESTION);
    done = true;
  });
  EXPECT_TRUE(uit::PumpUntil([&] { return done.load(); }, 5000));
  t.join();
  EXPECT_EQ(answer.load(), IDNO);
  // On the GUI thread, next scripted answer; then the default button.
  EXPECT_EQ(AfxMessageBox("Quit?", MB_OKCANCEL | MB_ICONEXCLAMATION), IDCANCEL);
  // MB_DEFBUTTON2 makes the second button, No, the default once no answer is queued.
  EXPECT_EQ(AfxMessageBox("Second", MB_YESNO | MB_DEFBUTTON2), IDNO);
  EXPECT_EQ(AfxMessageBox("Info"), IDOK);
  // Every box is recorded, scripted or not: four in all.
  auto boxes = uit::MessageBoxes();
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_EQ(boxes[0].text, "Stop?");
  EXPECT_EQ(boxes[0].caption, "Warning");
  EXPECT_FALSE(boxes[0].from_gui_thread);
  EXPECT_TRUE(boxes[1].from_gui_thread);
  EXPECT_EQ(boxes[1].type, MB_OKCANCEL | MB_ICONEXCLAMATION);
}

TEST_F(UiTest, FileDialogScripting) {
  const char* filter = "Upgrade File (*.bin)|*.bin|All Files (*.*)|*.*||";
  uit::QueueFileDialogAnswer({"/tmp/fw.bin"});
  uit::QueueFileDialogAnswer({"/tmp/a.bin", "/tmp/b.bin"});
  // An empty answer makes the third dialog return IDCANCEL with an empty path.
  uit::QueueFileDialogAnswer({});
  {
    CFileDialog fd(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, filter);
    fd.SetTitle("Upgrade file");
    ASSERT_EQ(fd.DoModal(), IDOK);
    EXPECT_EQ(fd.GetPathName(), "/tmp/fw.bin");
    // Name and extension are split from the chosen path: fw.bin, and bin without the dot.
    EXPECT_EQ(fd.GetFileName(), "fw.bin");
    EXPECT_EQ(fd.GetFileExt(), "bin");
  }
  {
    CFileDialog fd(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT, filter);
    ASSERT_EQ(fd.DoModal(), IDOK);
    std::vector<std::string> got;
    // GetNextPathName advances p and leaves it null after the last path, which ends the loop.
    for (POSITION p = fd.GetStartPosition(); p;) got.push_back(fd.GetNextPathName(p));
    EXPECT_EQ(got, (std::vector<std::string>{"/tmp/a.bin", "/tmp/b.bin"}));
  }
  {
    CFileDialog fd(FALSE, "param", "x.param", OFN_OVERWRITEPROMPT, filter);
    EXPECT_EQ(fd.DoModal(), IDCANCEL);
    EXPECT_EQ(fd.GetPathName(), "");
  }
  auto rec = uit::FileDialogs();
  ASSERT_EQ(rec.size(), 3u);
  EXPECT_TRUE(rec[0].open);
  EXPECT_EQ(rec[0].title, "Upgrade file");
  EXPECT_EQ(rec[0].filter, filter);
  EXPECT_TRUE(rec[1].multi);
  EXPECT_FALSE(rec[2].open);
}

TEST_F(UiTest, PopupMenuSendsChosenCommandToOwner) {
  TestDlg dlg;
  std::vector<int> cmds;
  dlg.AddCommandHandler(32773, BN_CLICKED, [&] { cmds.push_back(32773); });
  dlg.AddCommandHandler(32776, BN_CLICKED, [&] { cmds.push_back(32776); });
  uit::QueuePopupMenuAnswer(32776);
  // 0 answers the second menu as dismissed: TrackPopupMenu returns FALSE and sends no command.
  uit::QueuePopupMenuAnswer(0);
  uit::SetModalHook([&](CDialog& d) {
    for (int k = 0; k < 2; ++k) {
      CMenu menu;
      menu.CreatePopupMenu();
      menu.AppendMenu(MF_STRING, 32773, "Upgrade");
      menu.AppendMenu(MF_STRING, 32776, "Batch IP");
      CPoint pt;
      GetCursorPos(&pt);
      // The chosen command reaches the owner as a command message; the pumping below delivers it
      // to the handler added with AddCommandHandler.
      EXPECT_EQ(menu.TrackPopupMenu(TPM_RIGHTBUTTON, pt.x, pt.y, &d), k == 0 ? TRUE : FALSE);
      menu.DestroyMenu();
    }
    uit::PumpUntil([&] { return !cmds.empty(); }, 2000);
    d.EndDialog(IDOK);
  });
  dlg.DoModal();
  EXPECT_EQ(cmds, std::vector<int>{32776});
  // Both menus are recorded with their items, dismissed or not.
  auto menus = uit::PopupMenus();
  ASSERT_EQ(menus.size(), 2u);
  ASSERT_EQ(menus[0].items.size(), 2u);
  EXPECT_EQ(menus[0].items[1].text, "Batch IP");
}

TEST_F(UiTest, ControlsStateAndNotifications) {
  TestDlg dlg;
  uit::SetModalHook([&](CDialog& d) {
    // Numbers: non-number reads as 0.
    struct {
      const char* text;
      int value;
      bool ok;
    } nums[] = {{"12", 12, true}, {" -7 ", -7, true}, {"12abc", 0, false}, {"", 0, false},
                {"abc", 0, false}, {"99999999999", 0, false}};
    for (auto& n : nums) {
      d.SetDlgItemText(TestDlg::kNum, n.text);
      BOOL ok = TRUE;
      // Read as signed, spaces around -7 are allowed; trailing letters, empty text and a value
      // beyond int range all give 0 with ok false.
      EXPECT_EQ(static_cast<int>(dlg.GetDlgItemInt(TestDlg::kNum, &ok, TRUE)), n.value) << n.text;
      EXPECT_EQ(ok != 0, n.ok) << n.text;
    }
    // Password and limit.
    auto* pwd = static_cast<CEdit*>(dlg.GetDlgItem(TestDlg::kPwd));
    pwd->SetLimitText(5);
    // Typing stops at the limit: eight characters typed, five kept.
    uit::TypeText(d, TestDlg::kPwd, "abcdefgh");
    auto ps = uit::State(d, TestDlg::kPwd);
    EXPECT_TRUE(ps.password);
    EXPECT_EQ(ps.text, "abcde");
    EXPECT_EQ(ps.limit, 5);
    // Radio buttons start with no choice; clicking one unchecks the other.
    EXPECT_EQ(dlg.GetCheckedRadioButton(TestDlg::kRadio1, TestDlg::kRadio2), 0);
    uit::Click(d, TestDlg::kRadio2);
    uit::Click(d, TestDlg::kRadio1);
    EXPECT_EQ(dlg.IsDlgButtonChecked(TestDlg::kRadio1), 1u);
    EXPECT_EQ(dlg.IsDlgButtonChecked(TestDlg::kRadio2), 0u);
    uit::Click(d, 1060);
    uit::Click(d, 1061);  // same group across the combo; the first group unchanged
    EXPECT_EQ(dlg.IsDlgButtonChecked(1060), 0u);
    EXPECT_EQ(dlg.IsDlgButtonChecked(1061), 1u);
    EXPECT_EQ(dlg.IsDlgButtonChecked(TestDlg::kRadio1), 1u);
    // In the saving direction DDX_Radio gives the checked button's index counted from 1060, so
    // 1061 gives 1.
    CDataExchange dx(&dlg, TRUE);
    int radio = -2;
    DDX_Radio(&dx, 1060, radio);
    EXPECT_EQ(radio, 1);
    // CheckRadioButton checks the given button and clears the others of the range.
    dlg.CheckRadioButton(TestDlg::kRadio1, TestDlg::kRadio2, TestDlg::kRadio2);
    EXPECT_EQ(dlg.GetCheckedRadioButton(TestDlg::kRadio1, TestDlg::kRadio2), TestDlg::kRadio2);
    // Check box, enable, show.
    uit::Click(d, TestDlg::kCheck);
    EXPECT_EQ(dlg.IsDlgButtonChecked(TestDlg::kCheck), 1u);
    dlg.GetDlgItem(TestDlg::kStart)->EnableWindow(FALSE);
    uit::Click(d, TestDlg::kStart);  // disabled: nothing
    EXPECT_EQ(dlg.starts, 0);
    dlg.GetDlgItem(TestDlg::kCheck)->ShowWindow(SW_HIDE);
    EXPECT_FALSE(uit::State(d, TestDlg::kCheck).visible);
    EXPECT_FALSE(uit::State(d, TestDlg::kStart).enabled);
    // Slider: release and arrow keys reach PreTranslateMessage.
    auto* sl = static_cast<CSliderCtrl*>(dlg.GetDlgItem(TestDlg::kSlider));
    sl->SetRange(0, 255);
    // The drag ends with a release, which sets the label through PreTranslateMessage; the arrow
    // key then moves one step and sets it again, two events in all.
    uit::DragSlider(d, TestDlg::kSlider, 128);
    EXPECT_EQ(uit::State(d, TestDlg::kSliderLabel).text, "128");
    uit::PressKey(d, TestDlg::kSlider, VK_RIGHT);
    EXPECT_EQ(sl->GetPos(), 129);
    EXPECT_EQ(uit::State(d, TestDlg::kSliderLabel).text, "129");
    EXPECT_EQ(dlg.slider_events, 2);
    // Tree: programmatic and user selection both notify.
    auto* tree = static_cast<CTreeCtrl*>(dlg.GetDlgItem(TestDlg::kTree));
    HTREEITEM root = tree->InsertItem("Device");
    HTREEITEM a = tree->InsertItem("Time", root);
    HTREEITEM b = tree->InsertItem("Image", root);
    tree->SetItemData(b, 7);
    // SelectItem and the user's selection each notify, so tree_sel ends with two entries.
    tree->SelectItem(a);
    uit::SelectTreeItem(d, TestDlg::kTree, b);
    EXPECT_EQ(tree->GetSelectedItem(), b);
    EXPECT_EQ(tree->GetItemData(b), 7u);
    // Time's next sibling is Image, the order of insertion.
    EXPECT_EQ(tree->GetItemText(tree->GetNextSiblingItem(a)), "Image");
    // Tab: SetCurSel quiet, a user change notifies.
    auto* tab = static_cast<CTabCtrl*>(dlg.GetDlgItem(TestDlg::kTab));
    tab->InsertItem(0, "Main");
    tab->InsertItem(1, "Sub");
    // SetCurSel does not notify and SelectTab does, so tab_sel ends as {0}.
    tab->SetCurSel(1);
    uit::SelectTab(d, TestDlg::kTab, 0);
    // Date and time pickers.
    auto* date = static_cast<CDateTimeCtrl*>(dlg.GetDlgItem(TestDlg::kDate));
    SYSTEMTIME st{2024, 3, 0, 10, 12, 34, 56, 0};
    EXPECT_TRUE(date->SetTime(&st));
    SYSTEMTIME back{};
    EXPECT_EQ(date->GetTime(&back), GDT_VALID);
    EXPECT_EQ(back.wYear, 2024);
    EXPECT_EQ(back.wDay, 10);
    EXPECT_EQ(back.wDayOfWeek, 0);  // a Sunday
    EXPECT_EQ(back.wSecond, 56);
    // Colour button: automatic, custom colour through the dialog, cancel.
    auto* col = static_cast<CColorButton*>(dlg.GetDlgItem(TestDlg::kColor));
    col->EnableAutomaticButton("Default", RGB(0, 0, 0));
    col->EnableOtherButton("Custom");
    col->SetColumnsNumber(5);
    // GetColor gives (COLORREF)-1 while the automatic choice is in effect, before a custom colour
    // and again after the automatic one is chosen.
    EXPECT_EQ(col->GetColor(), static_cast<COLORREF>(-1));
    uit::QueueColorAnswer(RGB(10, 20, 30));
    uit::ChooseOtherColor(d, TestDlg::kColor);
    EXPECT_EQ(col->GetColor(), RGB(10, 20, 30));
    uit::ChooseOtherColor(d, TestDlg::kColor);  // cancelled: unchanged
    EXPECT_EQ(col->GetColor(), RGB(10, 20, 30));
    uit::ChooseAutomaticColor(d, TestDlg::kColor);
    EXPECT_EQ(col->GetColor(), static_cast<COLORREF>(-1));
    // IP control, host order.
    auto* ip = static_cast<CIPAddressCtrl*>(dlg.GetDlgItem(TestDlg::kIp));
    ip->SetAddress(0xC0A8010Au);
    DWORD addr = 0;
    // GetAddress returns the number of filled fields, 4, and the address in host order: 0xC0,
    // 0xA8, 0x01, 0x0A read as 192.168.1.10.
    EXPECT_EQ(ip->GetAddress(addr), 4);
    EXPECT_EQ(addr, 0xC0A8010Au);
    EXPECT_EQ(dlg.GetDlgItemText(TestDlg::kIp), "192.168.1.10");
    ip->ClearAddress();
    EXPECT_TRUE(ip->IsBlank());
    // Window text and list read-back.
    d.SetWindowText("Caption X");
    EXPECT_EQ(d.GetWindowText(), "Caption X");
    auto ls = uit::State(d, TestDlg::kList);
    EXPECT_EQ(ls.columns, (std::vector<std::string>{"Serial", "IP"}));
    ASSERT_EQ(ls.rows.size(), 4u);
    EXPECT_EQ(ls.rows[2][1], "192.0.2.3");
    EXPECT_EQ(ls.ex_style, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    d.EndDialog(IDOK);
  });
  dlg.DoModal();
  ASSERT_EQ(dlg.tree_sel.size(), 2u);
  EXPECT_EQ(dlg.tab_sel, std::vector<int>{0});
}

// Window text as each kind of control gives and takes it.
TEST_F(UiTest, WindowTextOfEachControlKind) {
  TestDlg dlg;
  uit::SetModalHook([&](CDialog& d) {
    struct Case {
      int id;
      const char* set;   // nullptr: only read
      const char* want;  // GetWindowText afterwards
    };
    const Case cases[] = {
        {TestDlg::kSliderLabel, "label", "label"},
        {1136, nullptr, "Type"},                 // group box title
        {1136, "Frame", "Frame"},
        {TestDlg::kStart, "Go", "Go"},           // push button
        {TestDlg::kCheck, "Static IP", "Static IP"},
        {TestDlg::kRadio1, "C", "C"},
        {TestDlg::kEdit, "text", "text"},
        {TestDlg::kCombo, nullptr, ""},          // no selection
        {TestDlg::kCombo, "English", "English"}, // selects the entry
        {TestDlg::kCombo, "Klingon", ""},        // no such entry: no selection
        {TestDlg::kIp, "10.1.2.3", "10.1.2.3"},
        {TestDlg::kIp, "10.1", "10.1.0.0"},      // missing fields read as 0
        {TestDlg::kList, "list", "list"},
        {TestDlg::kTree, "tree", "tree"},
        {TestDlg::kTab, "tab", "tab"},
        {TestDlg::kSlider, "slider", "slider"},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "id " << c.id << " set " << (c.set ? c.set : "-"));
      // A null set only reads; combo text selects the matching entry or clears the selection when
      // none matches, and an IP text with missing fields reads them as 0.
      if (c.set) d.SetDlgItemText(c.id, c.set);
      EXPECT_EQ(dlg.GetDlgItemText(c.id), c.want);
      // What the program reads must equal what the control shows.
      EXPECT_EQ(uit::State(d, c.id).text, c.want);
    }
    EXPECT_TRUE(dlg.combo_sel.empty());  // the layer's own change does not notify
    EXPECT_EQ(dlg.m_combo.GetCurSel(), -1);
    // Date and time pickers show their value.
    SYSTEMTIME st{2024, 3, 0, 10, 12, 34, 56, 0};
    static_cast<CDateTimeCtrl*>(dlg.GetDlgItem(TestDlg::kDate))->SetTime(&st);
    static_cast<CDateTimeCtrl*>(dlg.GetDlgItem(TestDlg::kTime))->SetTime(&st);
    // Date pickers show YYYY-MM-DD, and the one made with kTimeFormat shows HH:MM:SS.
    EXPECT_EQ(dlg.GetDlgItemText(TestDlg::kDate), "2024-03-10");
    EXPECT_EQ(dlg.GetDlgItemText(TestDlg::kTime), "12:34:56");
    // The colour button shows the automatic label only while automatic.
    auto* col = static_cast<CColorButton*>(dlg.GetDlgItem(TestDlg::kColor));
    col->EnableAutomaticButton("Default", RGB(1, 2, 3));
    EXPECT_EQ(dlg.GetDlgItemText(TestDlg::kColor), "Default");
    EXPECT_EQ(col->GetAutomaticColor(), RGB(1, 2, 3));
    col->SetColor(RGB(200, 100, 50));
    // Setting a colour leaves the automatic choice, and the label goes with it.
    EXPECT_EQ(dlg.GetDlgItemText(TestDlg::kColor), "");
    d.EndDialog(IDOK);
  });
  dlg.DoModal();
}

// Radio groups in both directions of the data exchange, and the colour
// button's palette and disabled entries.
TEST_F(UiTest, RadioGroupExchangeAndColourChoices) {
  TestDlg dlg;
  uit::SetModalHook([&](CDialog& d) {
    // Radio1 is checked first, so each round can show that loading the group of 1060 leaves the
    // other group alone.
    uit::Click(d, TestDlg::kRadio1);
    struct {
      int first;
      int load;
      std::vector<int> checked;  // of 1060, 1061 after the load
    } cases[] = {{1060, 1, {0, 1}}, {1060, 0, {1, 0}}, {1060, -1, {0, 0}}, {1060, 5, {0, 0}}};
    for (auto& c : cases) {
      SCOPED_TRACE(c.load);
      CDataExchange load(&dlg, FALSE);
      int v = c.load;
      // Loading 0 or 1 checks that button of the group; -1 or an index past the group's two
      // buttons clears both.
      DDX_Radio(&load, c.first, v);
      EXPECT_EQ(static_cast<int>(dlg.IsDlgButtonChecked(1060)), c.checked[0]);
      EXPECT_EQ(static_cast<int>(dlg.IsDlgButtonChecked(1061)), c.checked[1]);
      CDataExchange save(&dlg, TRUE);
      int back = -2;
      DDX_Radio(&save, c.first, back);
      // Saving reads back the loaded index, or -1 when no button is checked.
      EXPECT_EQ(back, c.load >= 0 && c.load < 2 ? c.load : -1);
      // The other group is left alone.
      EXPECT_EQ(dlg.IsDlgButtonChecked(TestDlg::kRadio1), 1u);
    }
    auto* col = static_cast<CColorButton*>(dlg.GetDlgItem(TestDlg::kColor));
    // Palette entry 9 must give pure red; indexes outside the palette are ignored.
    uit::ChoosePaletteColor(d, TestDlg::kColor, 9);
    EXPECT_EQ(col->GetColor(), RGB(255, 0, 0));
    EXPECT_EQ(uit::State(d, TestDlg::kColor).color, RGB(255, 0, 0));
    uit::ChoosePaletteColor(d, TestDlg::kColor, 20);  // past the palette: unchanged
    uit::ChoosePaletteColor(d, TestDlg::kColor, -1);
    EXPECT_EQ(col->GetColor(), RGB(255, 0, 0));
    // Disabled entries cannot be chosen.
    col->EnableAutomaticButton("Default", RGB(0, 0, 0), FALSE);
    // With both special entries disabled, neither the automatic choice nor the queued colour takes
    // effect.
    col->EnableOtherButton("Custom", FALSE, FALSE);
    uit::QueueColorAnswer(RGB(1, 1, 1));
    uit::ChooseAutomaticColor(d, TestDlg::kColor);
    uit::ChooseOtherColor(d, TestDlg::kColor);
    EXPECT_EQ(col->GetColor(), RGB(255, 0, 0));
    col->SetColor(0x12345678);  // only the colour bytes are kept
    // 0x12345678 loses its top byte and reads back as 0x345678.
    EXPECT_EQ(col->GetColor(), 0x345678u);
    d.EndDialog(IDOK);
  });
  dlg.DoModal();
}

// A child page inside a dialog: its PreTranslateMessage sees its controls'
// keys before the parent, and its commands go to the page.
class PageDlg : public CDialog {
 public:
  // Child page with template 145, which hosts create inside themselves with Create(145, this).
  PageDlg() : CDialog(145) {
    DefineDialog("", 200, 100);
    DefineControl(Ctl::Slider, 1040, "", 10, 10, 150, 24);
    DefineControl(Ctl::PushButton, 1068, "Save", 10, 50, 80, 26);
    MapCommand(1068, &PageDlg::OnSave);
  }
  // Counts releases on the page's slider before passing the message on, showing that the page's
  // own filter sees its controls' events.
  BOOL PreTranslateMessage(MSG* m) override {
    if (m->message == WM_LBUTTONUP && ::GetDlgCtrlID(m->hwnd) == 1040) ++releases;
    return CDialog::PreTranslateMessage(m);
  }
  void OnSave() { ++saves; }
  // Records whether the page still had its slider and was visible when destroyed, and appends p to
  // order, next to the d that the host's OnDestroy appends.
  void OnDestroy() override {
    destroyed_with_controls = GetDlgItem(1040) != nullptr && IsWindowVisible();
    order.push_back('p');
  }
  int releases = 0, saves = 0;
  bool destroyed_with_controls = false;
  std::string order;
};

class HostDlg : public CDialog {
 public:
  HostDlg() : CDialog(137) {
    DefineDialog("Host", 400, 300);
    DefineControl(Ctl::GroupBox, 1067, "", 10, 10, 300, 200);
    DefineControl(Ctl::PushButton, IDOK, "OK", 300, 260, 80, 26);
  }
  // The page is created after the base set-up, placed and shown; the host also starts timer 1,
  // which its OnDestroy kills.
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    page.Create(145, this);
    page.MoveWindow(20, 30, 200, 100);
    page.ShowWindow(SW_SHOW);
    SetTimer(1, 1000);
    return TRUE;
  }
  void OnDestroy() override {
    KillTimer(1);
    page.order.push_back('d');
  }
  PageDlg page;
};

TEST_F(UiTest, ChildPageGetsItsEventsAndEscapeStillCloses) {
  HostDlg dlg;
  uit::SetModalHook([&](CDialog& d) {
    EXPECT_TRUE(dlg.page.IsCreated());
    EXPECT_TRUE(dlg.page.IsWindowVisible());
    uit::DragSlider(dlg.page, 1040, 30);
    uit::Click(dlg.page, 1068);
    EXPECT_EQ(dlg.page.releases, 1);
    EXPECT_EQ(dlg.page.saves, 1);
    uit::PressKey(dlg.page, 1040, VK_ESCAPE);  // the page leaves it to the dialog
    (void)d;
  });
  // The hook never ends the dialog, so only the Escape pressed on the page's slider can end it, as
  // Cancel.
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(UiTest, ControlRectangleMapsBackToTheTemplate) {
  TestDlg dlg;
  uit::SetModalHook([&](CDialog& d) {
    CRect r;
    dlg.GetDlgItem(TestDlg::kStart)->GetWindowRect(&r);
    // The screen rectangle mapped into client coordinates gives back the template's 300, 380 and
    // 80 x 26.
    d.ScreenToClient(&r);
    EXPECT_EQ(r.left, 300);
    EXPECT_EQ(r.top, 380);
    EXPECT_EQ(r.Width(), 80);
    EXPECT_EQ(r.Height(), 26);
    // Moving by the mapped rectangle changes nothing.
    dlg.GetDlgItem(TestDlg::kStart)->MoveWindow(r);
    EXPECT_EQ(uit::State(d, TestDlg::kStart).rect.left, 300);
    CRect c;
    // The client width equals the stated 600.
    d.GetClientRect(&c);
    EXPECT_EQ(c.Width(), 600);
    d.EndDialog(IDOK);
  });
  dlg.DoModal();
}

TEST_F(UiTest, TreeItemHandlesAreNotFollowedOnceTheDialogIsGone) {
  TestDlg dlg;
  CTreeCtrl* tree = nullptr;
  HTREEITEM root = nullptr, leaf = nullptr;
  uit::SetModalHook([&](CDialog& d) {
    tree = static_cast<CTreeCtrl*>(dlg.GetDlgItem(TestDlg::kTree));
    root = tree->InsertItem("Device");
    leaf = tree->InsertItem("Time", root);
    tree->SetItemData(leaf, 9);
    EXPECT_EQ(tree->GetItemText(leaf), "Time");
    d.EndDialog(IDOK);
  });
  dlg.DoModal();
  ASSERT_NE(tree, nullptr);
  ASSERT_NE(leaf, nullptr);
  // The items went with the window: a kept handle gives the failure values
  // instead of a read of a freed item.
  EXPECT_EQ(tree->GetItemText(leaf), "");
  EXPECT_EQ(tree->GetItemData(leaf), 0u);
  EXPECT_EQ(tree->GetParentItem(leaf), nullptr);
  EXPECT_EQ(tree->GetChildItem(root), nullptr);
  EXPECT_FALSE(tree->ItemHasChildren(root));
  // Writes and an expand on a stale handle must be ignored: the read after them still gives empty
  // text.
  tree->SetItemText(leaf, "x");
  tree->SetItemData(leaf, 1);
  tree->Expand(root, TVE_EXPAND);
  EXPECT_EQ(tree->GetItemText(leaf), "");
}

TEST_F(UiTest, EnsureVisibleReachesARowInsertedJustBefore) {
  TestDlg dlg;
  int scrolled = -1;
  uit::SetModalHook([&](CDialog& d) {
    // Rows 4 to 59 join the four from set-up: 60 rows, so the last one starts out of view with
    // top_row 0.
    for (int i = 4; i < 60; ++i) dlg.m_list.InsertItem(i, "SN" + std::to_string(i));
    EXPECT_EQ(uit::State(d, TestDlg::kList).top_row, 0);
    // EnsureVisible right after the inserts must already know row 59 and scroll; a top_row above 0
    // shows it did.
    dlg.m_list.EnsureVisible(59);
    scrolled = uit::State(d, TestDlg::kList).top_row;
    d.EndDialog(IDOK);
  });
  dlg.DoModal();
  EXPECT_GT(scrolled, 0);
}

class AboutHost : public CDialog {
 public:
  AboutHost() : CDialog(102) { DefineDialog("Main", 200, 100); }
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    // Adds an About entry to the system menu; the test sends the system command and F1, and needs
    // at least one OnSysCommand call with IDM_ABOUTBOX.
    AppendSystemMenu(IDM_ABOUTBOX, "About...");
    SetIcon(ui::LoadIcon(128), TRUE);
    return TRUE;
  }
  void OnSysCommand(UINT id, LPARAM) override {
    if (id == IDM_ABOUTBOX) ++about;
  }
  int about = 0;
};

TEST_F(UiTest, AboutEntrySendsCommand16) {
  AboutHost dlg;
  uit::SetModalHook([&](CDialog& d) {
    uit::SysCommand(d, IDM_ABOUTBOX);
    uit::PressKey(d, 0, VK_F1);
    uit::Pump(5);
    d.EndDialog(IDOK);
  });
  dlg.DoModal();
  EXPECT_GE(dlg.about, 1);
}

}  // namespace

// ---- layout at the ratio of our dialog font ----

namespace {

// Dialog for the layout checks: a list of three columns whose column 0 is stated far narrower than
// its heading.
class LayoutDlg : public CDialog {
 public:
  enum { kList = 1005, kLabel = 1087, kButton = 1003 };
  LayoutDlg() : CDialog(140) {
    DefineDialog("Layout", 600, 200);
    DefineControl(Ctl::List, kList, "", 10, 10, 560, 120);
    DefineControl(Ctl::Static, kLabel, "", 10, 140, 200, 22);
    DefineControl(Ctl::PushButton, kButton, "Go", 300, 160, 80, 26);
  }
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    m_list.InsertColumn(0, "Serial number of the device", LVCFMT_LEFT, 60);
    m_list.InsertColumn(1, "IP", LVCFMT_LEFT, 100);
    m_list.InsertColumn(2, "Notes", LVCFMT_LEFT, 300);
    return TRUE;
  }
  void DoDataExchange(CDataExchange* dx) override {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kList, m_list);
  }
  // Appends a row with the given serial and a fixed IP in column 1.
  void AddRow(const std::string& serial) {
    int r = m_list.InsertItem(m_list.GetItemCount(), serial);
    m_list.SetItemText(r, 1, "198.51.100.7");
  }
  CListCtrl m_list;
};

}  // namespace

TEST_F(UiTest, MeasuredLayoutIsNeverSmallerThanStated) {
  // The measured font ratio only enlarges, and horizontally by at most 2.
  EXPECT_GE(uit::LayoutScaleX(), 1.0);
  EXPECT_GE(uit::LayoutScaleY(), 1.0);
  EXPECT_LE(uit::LayoutScaleX(), 2.0);
}

TEST_F(UiTest, WindowsAndColumnsAreLaidOutAtTheFontRatio) {
  // Ratios 1.5 across and 1.25 down: the stated 600 x 200 becomes 900 x 250 on screen, and the
  // button's 80 x 26 becomes 120 x 33 after rounding.
  uit::SetLayoutScale(1.5, 1.25);
  LayoutDlg dlg;
  uit::SetModalHook([&](CDialog& d) {
    CRect screen;
    d.GetWindowRect(&screen);  // the display's own pixels
    EXPECT_EQ(screen.Width(), 900);
    EXPECT_EQ(screen.Height(), 250);
    CRect client;
    d.GetClientRect(&client);  // stated pixels
    EXPECT_EQ(client.Width(), 600);
    EXPECT_EQ(client.Height(), 200);
    dlg.GetDlgItem(LayoutDlg::kButton)->GetWindowRect(&screen);
    EXPECT_EQ(screen.Width(), 120);
    EXPECT_EQ(screen.Height(), 33);  // 26 * 1.25 = 32.5
    // Mapped back to client coordinates the stated figures return, so program code keeps working
    // in template pixels.
    d.ScreenToClient(&screen);
    EXPECT_EQ(screen.left, 300);
    EXPECT_EQ(screen.top, 160);
    EXPECT_EQ(screen.Width(), 80);
    EXPECT_EQ(screen.Height(), 26);
    // A move by stated pixels lands where the template would have put it.
    dlg.GetDlgItem(LayoutDlg::kButton)->MoveWindow(250, 150, 90, 30);
    EXPECT_EQ(uit::State(d, LayoutDlg::kButton).rect.left, 250);
    EXPECT_EQ(uit::State(d, LayoutDlg::kButton).rect.Width(), 90);
    // Columns: the stated width at the ratio (IP: 100 -> 150), or the width
    // their heading needs (column 0), and the program reads back its own
    // figures.
    auto s = uit::State(d, LayoutDlg::kList);
    EXPECT_EQ(s.column_widths[1], 100);
    EXPECT_EQ(s.column_widths[2], 300);
    // Column 0 is shown wider than its stated 60 to fit its heading, yet GetColumnWidth still
    // returns 60.
    EXPECT_GT(s.column_widths[0], 60);
    EXPECT_EQ(dlg.m_list.GetColumnWidth(0), 60);
    EXPECT_EQ(dlg.m_list.GetColumnWidth(1), 100);
    EXPECT_EQ(uit::ClippedTexts(d), std::vector<std::string>{});
    d.EndDialog(IDOK);
  });
  dlg.DoModal();
}

TEST_F(UiTest, ColumnsWidenForTheirTextsWithinTheList) {
  uit::SetLayoutScale(1.0, 1.0);
  LayoutDlg dlg;
  uit::SetModalHook([&](CDialog& d) {
    // Column 0 has grown for its heading, and the others gave up what the
    // list needed for it: all three still fit the list's view.
    auto before = uit::State(d, LayoutDlg::kList).column_widths;
    ASSERT_EQ(before.size(), 3u);
    EXPECT_GT(before[0], 150);
    EXPECT_LT(before[2], 300);
    EXPECT_EQ(uit::ClippedTexts(d), std::vector<std::string>{});
    // A cell longer than its column widens it; the heading of that column
    // and every other text stay whole.
    dlg.AddRow("KS-0000000000000000000000000000001");
    // Pumped so the batched list update and its column fitting have run before the widths are
    // read.
    uit::Pump(20);
    auto after = uit::State(d, LayoutDlg::kList).column_widths;
    EXPECT_GT(after[0], before[0]);
    EXPECT_LT(after[2], before[2]);
    EXPECT_EQ(uit::ClippedTexts(d), std::vector<std::string>{});
    d.EndDialog(IDOK);
  });
  dlg.DoModal();
}

TEST_F(UiTest, ClippedTextsNamesWhatIsCutOff) {
  uit::SetLayoutScale(1.0, 1.0);
  LayoutDlg dlg;
  uit::SetModalHook([&](CDialog& d) {
    dlg.SetDlgItemText(LayoutDlg::kLabel, std::string(80, 'W'));
    dlg.SetDlgItemText(LayoutDlg::kButton, "Start the search of every device now");
    dlg.AddRow("KS1");
    // Narrowing column 1 to 20 clips its IP cell, while the short serial KS1 in column 0 stays
    // whole.
    uit::DragColumn(d, LayoutDlg::kList, 1, 20);
    auto cut = uit::ClippedTexts(d);
    auto has = [&](const std::string& what) {
      for (auto& c : cut)
        if (c.find(what) != std::string::npos) return true;
      return false;
    };
    // Each entry names the kind of control and the start of its text, so a substring match is
    // enough.
    EXPECT_TRUE(has("static text \"WWW")) << ::testing::PrintToString(cut);
    EXPECT_TRUE(has("button \"Start the search")) << ::testing::PrintToString(cut);
    EXPECT_TRUE(has("list cell \"198.51.100.7\"")) << ::testing::PrintToString(cut);
    EXPECT_FALSE(has("KS1"));
    d.EndDialog(IDOK);
  });
  dlg.DoModal();
}

// Controls placed over each other, in the dialog and from a child page.
class OverlapDlg : public CDialog {
 public:
  // Three shown pairs overlap: edit 1013 with the Mask text, the DHCP box reaching into the Frame
  // group box, and the page's Save button over Start; hidden edit 1014 lies over the Type group's
  // radio buttons.
  OverlapDlg() : CDialog(138) {
    DefineDialog("Overlap", 500, 260);
    DefineControl(Ctl::GroupBox, 1136, "Type", 10, 10, 200, 70);
    DefineControl(Ctl::RadioButton, 1110, "A", 20, 34, 80, 22, kGroup);
    DefineControl(Ctl::RadioButton, 1111, "B", 110, 34, 80, 22);
    DefineControl(Ctl::Edit, 1013, "", 10, 100, 120, 24);
    DefineControl(Ctl::Static, 1139, "Mask", 100, 104, 80, 22);
    DefineControl(Ctl::GroupBox, 1137, "Frame", 10, 140, 200, 60);
    DefineControl(Ctl::CheckBox, 1057, "DHCP", 150, 180, 120, 22);
    DefineControl(Ctl::Edit, 1014, "", 20, 34, 160, 24, kHidden);
    DefineControl(Ctl::PushButton, 1009, "Start", 300, 165, 80, 26);
    DefineControl(Ctl::Static, 1140, "Beside", 220, 100, 80, 22);
  }
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    page.Create(145, this);
    page.MoveWindow(290, 120, 200, 100);  // its button lies on "Start"
    page.ShowWindow(SW_SHOW);
    return TRUE;
  }
  PageDlg page;
};

TEST_F(UiTest, OverlappingControlsNamesEveryPairThatIsShownOverAnother) {
  uit::SetLayoutScale(1.0, 1.0);
  OverlapDlg dlg;
  uit::SetModalHook([&](CDialog& d) {
    auto has = [](const std::vector<std::string>& lines, const std::string& a, const std::string& b) {
      for (auto& l : lines)
        if (l.find(a) != std::string::npos && l.find(b) != std::string::npos) return true;
      return false;
    };
    auto over = uit::OverlappingControls(d);
    // The radio buttons inside the Type box are its members and are not reported, and hidden 1014
    // is skipped, which leaves three pairs.
    EXPECT_EQ(over.size(), 3u) << ::testing::PrintToString(over);
    EXPECT_TRUE(has(over, "edit 1013", "static text 1139 \"Mask\"")) << ::testing::PrintToString(over);
    EXPECT_TRUE(has(over, "group box 1137 \"Frame\"", "check box 1057 \"DHCP\"")) << ::testing::PrintToString(over);
    EXPECT_TRUE(has(over, "push button 1009 \"Start\"", "push button 1068 \"Save\"")) << ::testing::PrintToString(over);
    // Hidden controls are not shown over anything.
    dlg.GetDlgItem(1139)->ShowWindow(SW_HIDE);
    dlg.GetDlgItem(1057)->ShowWindow(SW_HIDE);
    dlg.page.ShowWindow(SW_HIDE);
    EXPECT_EQ(uit::OverlappingControls(d), std::vector<std::string>{});
    // A control shown over a group box's members is not one of them.
    dlg.GetDlgItem(1014)->ShowWindow(SW_SHOW);
    over = uit::OverlappingControls(d);
    EXPECT_EQ(over.size(), 2u) << ::testing::PrintToString(over);
    EXPECT_TRUE(has(over, "radio button 1110 \"A\"", "edit 1014")) << ::testing::PrintToString(over);
    EXPECT_TRUE(has(over, "radio button 1111 \"B\"", "edit 1014")) << ::testing::PrintToString(over);
    d.EndDialog(IDOK);
  });
  dlg.DoModal();
}

// A box on the screen is wide enough for its caption beside the title bar's
// buttons, however short its text.
TEST_F(UiTest, MessageBoxIsWideEnoughForItsCaption) {
  // With scripting off the box is a real QMessageBox, which the timer below finds and closes.
  uit::SetScripting(false);
  const QFontMetrics title(QApplication::font("QMdiSubWindowTitleBar"));
  for (const std::string caption : {"Kestrune", "Kestrune Network Device Batch Tool"}) {
    int width = -1;
    QTimer poll;
    // Polls every 10 ms for the modal box, records its width once it is visible and clicks OK, so
    // MessageBox returns.
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return;
      poll.stop();
      width = box->width();
      box->button(QMessageBox::Ok)->click();
    });
    poll.start(10);
    EXPECT_EQ(::MessageBox(nullptr, "OK?", caption, MB_OK), IDOK);
    // The caption's width in the title bar font plus 120 pixels of room for the title bar's
    // buttons.
    const int need = title.horizontalAdvance(QString::fromStdString(caption)) + 120;
    EXPECT_GE(width, need) << caption;
  }
}

TEST_F(UiTest, DraggedColumnWidthOutlivesNewRows) {
  LayoutDlg dlg;
  uit::SetModalHook([&](CDialog& d) {
    dlg.AddRow("KS1");
    // The user drags columns 2 and 1 to 250 and 150 stated pixels.
    uit::DragColumn(d, LayoutDlg::kList, 2, 250);
    uit::DragColumn(d, LayoutDlg::kList, 1, 150);
    // What a new search does to the list: empty it, fill it again.
    dlg.m_list.DeleteAllItems();
    for (int i = 0; i < 3; ++i) dlg.AddRow("KS" + std::to_string(i));
    uit::Pump(20);
    auto s = uit::State(d, LayoutDlg::kList);
    ASSERT_EQ(s.rows.size(), 3u);
    EXPECT_EQ(s.column_widths[1], 150);
    EXPECT_EQ(s.column_widths[2], 250);
    // GetColumnWidth reports the dragged width, not the 300 the program stated.
    EXPECT_EQ(dlg.m_list.GetColumnWidth(2), 250);
    // The program's own width setting still counts.
    dlg.m_list.SetColumnWidth(2, 100);
    EXPECT_EQ(uit::State(d, LayoutDlg::kList).column_widths[2], 100);
    EXPECT_EQ(uit::State(d, LayoutDlg::kList).column_widths[1], 150);
    d.EndDialog(IDOK);
  });
  dlg.DoModal();
}
