// 300 simulated devices at real speed: one search window lists them all and
// the GUI thread's one-second timer keeps its beat while the answers arrive.
// The search window ends once every device is listed; how soon that is gets
// printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "app/OptionObject.h"
#include "app/QuorvaneDlg.h"
#include "compat/ui/testing.h"
#include "search/vuri_zer_test.h"
#include "sim/search_sim.h"
#include "tests/app/e2e/mainwnd_fixture.h"

namespace ui = compat::ui;
namespace ss = sim::search;

namespace {

TEST(MainWndPerf, ThreeHundredDevicesInOneWindowWithATimelyUiTimer) {
  mainwnd_test::InitOffscreenGui();
  std::string why;
  auto net = mainwnd_test::DeviceNetwork::Create(&why);
  if (!net) GTEST_SKIP() << "no test network here: " << why;
  ASSERT_TRUE(net->in_host());
  for (unsigned n = 1; n <= 300; ++n) {
    ss::DeviceIdentity id = ss::numbered_identity(n);
    char ip[32];
    std::snprintf(ip, sizeof ip, "192.0.2.%u", n % 250);
    id.net.ipv4 = n < 240 ? id.net.ipv4 : std::string(ip);
    net->sim().add(id);
  }
  ASSERT_TRUE(net->Start(&why)) << why;
  vuri_zer_test::set_time_scale(1);
  mainwnd_test::ProgramFiles files;
  files.Prepare(1);
  ui::test::Reset();

  using Clock = std::chrono::steady_clock;
  std::vector<Clock::time_point> ticks;
  quorvane_test::SetUiTimerHook([&] { ticks.push_back(Clock::now()); });
  size_t rows_at_window_end = 0;
  std::vector<std::vector<std::string>> rows;
  double listed_all_ms = -1;
  mainwnd_test::RunMainWindow([&](CQuorvaneDlg& d) {
    ui::test::PumpUntil([&] { return ticks.size() >= 1; }, 3000);
    ticks.clear();
    // The search and status windows end once the devices' answers are in.
    mainwnd_test::SearchSteps steps(d, net->sim(), 60000);
    Clock::time_point begin = Clock::now();
    steps.Begin();
    // Rows come as the answers do, while the search window is open.
    ASSERT_TRUE(ui::test::PumpUntil([&] { return ui::test::State(d, IDC_LIST_DEVICES).rows.size() >= 300; }, 60000));
    listed_all_ms = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
    EXPECT_TRUE(d.Searching());
    ASSERT_TRUE(steps.EndSearch());
    rows_at_window_end = ui::test::State(d, IDC_LIST_DEVICES).rows.size();
    // Into the status window, with answers still arriving: the one-second
    // timer ticks on (a blocked GUI thread would stop it). The window stays
    // open: at this rate a loaded machine may drop its request or some of its
    // answers, and nothing sends them again.
    const size_t ticks_before = ticks.size();
    EXPECT_TRUE(ui::test::PumpUntil([&] { return ticks.size() >= ticks_before + 2; }, 60000));
    rows = ui::test::State(d, IDC_LIST_DEVICES).rows;
  });
  quorvane_test::SetUiTimerHook(nullptr);

  double worst = 0;
  std::string periods;
  for (size_t i = 1; i < ticks.size(); ++i) {
    double ms = std::chrono::duration<double, std::milli>(ticks[i] - ticks[i - 1]).count();
    worst = std::max(worst, std::abs(ms - 1000.0));
    periods += " " + std::to_string(static_cast<int>(ms));
  }
  std::printf("[ perf ] 300 devices: all rows listed after %.0f ms of the search window (%zu rows at its end); "
              "%zu UI timer ticks, worst deviation from the 1000 ms period %.1f ms (periods:%s)\n",
              listed_all_ms, rows_at_window_end, ticks.size(), worst, periods.c_str());
  // Every device listed, none twice (one row per hardware address). How soon
  // and how steady the timer kept its beat depend on the machine's load:
  // printed above, not judged; ticks that stopped would be a blocked GUI
  // thread.
  EXPECT_EQ(rows.size(), 300u);
  std::set<std::string> macs;
  for (const auto& r : rows)
    if (r.size() > 5) macs.insert(r[5]);
  EXPECT_EQ(macs.size(), 300u);
  EXPECT_GE(ticks.size(), 2u);
}

}  // namespace
