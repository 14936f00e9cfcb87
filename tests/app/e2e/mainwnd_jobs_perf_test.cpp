// 300 simulated devices upgraded from the main window in one command: every
// row reaches 100 % and every device holds the firmware byte for byte. The
// wall time is printed as a ratio to the pacing floor (the library sends
// 8192 bytes per 20 ms per upload, and the command starts a worker every
// 10 ms), with the process's threads, CPU time and peak memory, and the
// longest gap between two ticks of the window's UI timer. Only the workers'
// poll is quicker; their log-in wait and stall limit keep their real length,
// so that every row ends on the device's answer however slow the machine.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/JobWorker.h"
#include "app/QuorvaneDlg.h"
#include "app/TaskSlot.h"
#include "compat/ui/testing.h"
#include "search/vuri_zer_test.h"
#include "sim/search_sim.h"
#include "tests/app/e2e/job_e2e.h"
#include "tests/app/e2e/mainwnd_fixture.h"

namespace ui = compat::ui;
namespace ss = sim::search;
using namespace job_e2e;

namespace {

constexpr int kDevices = 300;
constexpr size_t kFirmwareBytes = 256 * 1024;
// The workers poll every 50 ms instead of every second.
constexpr int kPollSplit = 20;

// The workers' poll split for the scope.
class PollSplitScope {
 public:
  explicit PollSplitScope(int n) { jobs_test::SetPollSplit(n); }
  ~PollSplitScope() { jobs_test::SetPollSplit(1); }
  PollSplitScope(const PollSplitScope&) = delete;
  PollSplitScope& operator=(const PollSplitScope&) = delete;
};

std::string AddressOf(int n) {
  char ip[32];
  if (n < 240) std::snprintf(ip, sizeof ip, "198.51.100.%d", 10 + n);
  else std::snprintf(ip, sizeof ip, "192.0.2.%d", n - 239);
  return ip;
}

int ThreadCount() {
  int n = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

long PeakRssKiB() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

TEST(MainWndJobsPerf, ThreeHundredDevicesUpgradeInOneCommand) {
  mainwnd_test::InitOffscreenGui();
  std::string why;
  auto net = mainwnd_test::DeviceNetwork::Create(&why);
  if (!net) GTEST_SKIP() << "no test network here: " << why;
  ASSERT_TRUE(net->in_host());
  std::vector<std::string> addrs;
  for (int n = 1; n <= kDevices; ++n) {
    ss::DeviceIdentity id = ss::numbered_identity(unsigned(n));
    id.net.ipv4 = AddressOf(n);
    id.cmd_port = 8000;
    id.rtsp_port = 554;
    net->sim().add(id);
    addrs.push_back(id.net.ipv4);
  }
  ASSERT_TRUE(net->Start(&why)) << why;
  ASSERT_TRUE(net->net().add_device_addresses(addrs, &why)) << why;
  sim::CtlServer ctl(JobIdentity());
  ctl.set_check_credentials(true);
  sim::DataServer data;
  sim::DataScript script;
  script.report_on_complete = true;  // 100 % as soon as the file is in, not at the next status
  data.set_script(script);
  ASSERT_TRUE(StartIn(net->net().dev_ns, ctl, 8000));
  ASSERT_TRUE(StartIn(net->net().dev_ns, data, 554));
  vuri_zer_test::set_time_scale(1);  // a real search window, so that all 300 answer in it
  mainwnd_test::ProgramFiles files;
  files.Prepare(1);
  ui::test::Reset();
  const std::string fw = WriteFile(files.dir() + "/fw.bin", RandomBytes(kFirmwareBytes, 9));

  using Clock = std::chrono::steady_clock;
  std::vector<Clock::time_point> ticks;
  bool ticking = false;
  quorvane_test::SetUiTimerHook([&] {
    if (ticking) ticks.push_back(Clock::now());
  });
  double wall_s = -1, cpu_s = 0, busiest_ms = 0;
  int threads_before = 0, threads_peak = 0;
  size_t rows_done = 0;
  mainwnd_test::RunMainWindow(
      [&](CQuorvaneDlg& d) {
        ASSERT_TRUE(FullCycle(d, net->sim(), kDevices, 15000));
        const PollSplitScope quick_poll(kPollSplit);
        for (int r = 0; r < kDevices; ++r) ui::test::ClickRow(d, IDC_LIST_DEVICES, r, r > 0);
        ASSERT_EQ(g_SelectCount, kDevices);
        threads_before = ThreadCount();
        const double cpu0 = CpuSeconds();
        ticking = true;
        const Clock::time_point begin = Clock::now();
        d.OnCommand(ID_MENU_UPGRADE, 0);
        Clock::time_point last_check = Clock::now();
        ui::test::PumpUntil(
            [&] {
              // Time between two checks: how long the GUI thread was busy.
              const Clock::time_point now = Clock::now();
              busiest_ms = std::max(busiest_ms, std::chrono::duration<double, std::milli>(now - last_check).count());
              last_check = now;
              threads_peak = std::max(threads_peak, ThreadCount());
              auto rows = ui::test::State(d, IDC_LIST_JOBS).rows;
              size_t done = 0;
              for (auto& r : rows)
                if (r.size() > 2 && r[2] == "100") ++done;
              rows_done = done;
              const bool all = done == size_t(kDevices);
              last_check = Clock::now();
              return all;
            },
            240000);
        wall_s = std::chrono::duration<double>(Clock::now() - begin).count();
        cpu_s = CpuSeconds() - cpu0;
        ticking = false;
        EXPECT_TRUE(WaitJobsEnd(d, kDevices, 60000));
        auto rows = ui::test::State(d, IDC_LIST_JOBS).rows;
        ASSERT_EQ(rows.size(), size_t(kDevices));
        for (auto& r : rows) {
          EXPECT_EQ(r[2], "100") << r[1];
          EXPECT_EQ(r[3], P("UpgradeFinish")) << r[1];
        }
      },
      ChooseFileAndStart(fw));
  quorvane_test::SetUiTimerHook(nullptr);

  EXPECT_EQ(rows_done, size_t(kDevices));
  const std::string firmware = Slurp(fw);
  std::map<std::string, std::string> got = Uploads(data, 0, 0x0100);
  EXPECT_EQ(got.size(), size_t(kDevices));
  size_t identical = 0;
  for (const std::string& a : addrs) identical += got[a] == firmware ? 1 : 0;
  EXPECT_EQ(identical, size_t(kDevices));

  const double chunks = double((kFirmwareBytes + 8191) / 8192);
  const double floor_s = chunks * 0.020 + (kDevices - 1) * 0.010;
  double worst_gap_ms = 0;
  for (size_t i = 1; i < ticks.size(); ++i)
    worst_gap_ms = std::max(worst_gap_ms, std::chrono::duration<double, std::milli>(ticks[i] - ticks[i - 1]).count());
  std::printf(
      "[ perf ] %d devices, %zu KiB firmware: all rows at 100 %% after %.2f s; pacing floor %.2f s "
      "(%.0f chunks x 20 ms + %d starts x 10 ms): ratio %.2f (goal <= 1.3)\n"
      "[ perf ] process (test, simulated devices included): threads %d before, %d at most; CPU %.2f s "
      "(%.2f cores); peak RSS %ld MiB\n"
      "[ perf ] GUI thread: longest stretch between two event-loop rounds %.0f ms; 1000 ms UI timer: %zu ticks, "
      "longest gap %.0f ms\n",
      kDevices, kFirmwareBytes / 1024, wall_s, floor_s, chunks, kDevices - 1, wall_s / floor_s, threads_before,
      threads_peak, cpu_s, wall_s > 0 ? cpu_s / wall_s : 0.0, PeakRssKiB() / 1024, busiest_ms, ticks.size(),
      worst_gap_ms);
}

}  // namespace
