// 300 simulated devices on one segment, served by the hand-run simulator in
// a child process so that the figures belong to the searching process alone;
// and one 3-second expiry in real time.
#include "net_fixture.h"

#include <csignal>
#include <cstdio>
#include <map>
#include <set>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace searchtest;
using namespace std::chrono_literals;

namespace {

constexpr unsigned kDevices = 300;

long peak_rss_kib() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss;
}

// The simulator tool in the device namespace, as a child process.
class SimProcess {
 public:
  bool start(const sim::TestNetwork& net, unsigned count, bool udp, std::string* err) {
    int out[2];
    if (pipe(out) != 0) return false;
    std::string n = std::to_string(count);
    pid_ = fork();
    if (pid_ < 0) {
      *err = "fork failed";
      return false;
    }
    if (pid_ == 0) {
      dup2(out[1], 1);
      close(out[0]);
      close(out[1]);
      const char* argv[] = {SEARCH_SIM_TOOL, "--netns", net.dev_ns.c_str(), "--if", net.dev_if.c_str(),
                            "--ip", net.dev_ip.c_str(), "--count", n.c_str(), udp ? "--udp-only" : "--raw-only",
                            "--seconds", "60", nullptr};
      execv(SEARCH_SIM_TOOL, const_cast<char* const*>(argv));
      _exit(127);
    }
    close(out[1]);
    FILE* f = fdopen(out[0], "r");
    char line[256];
    bool ready = false;
    while (!ready && std::fgets(line, sizeof(line), f) != nullptr) ready = std::string(line).rfind("ready", 0) == 0;
    out_ = f;
    if (!ready) *err = "simulator did not become ready";
    return ready;
  }
  ~SimProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int st = 0;
      waitpid(pid_, &st, 0);
    }
    if (out_ != nullptr) std::fclose(out_);
  }

 private:
  pid_t pid_ = -1;
  FILE* out_ = nullptr;
};

class SearchPerf : public NetBase, public ::testing::WithParamInterface<NetParam> {};

}  // namespace

TEST_P(SearchPerf, ThreeHundredDevicesInTheFirstWindow) {
  vuri_zer_test::set_time_scale(1);  // the real 3-second window
  SimProcess sim;
  std::string err;
  ASSERT_TRUE(sim.start(*net_, kDevices, GetParam().transport == Transport::Udp, &err)) << err;
  long rss_before = peak_rss_kib();
  start_lib(GetParam().transport, 0);

  // Device search: every device listed, none twice. How soon the last one
  // came (within the first 3-second window on a quiet machine) is printed.
  Collector& c = collector();
  sadp_cb_t cb = c.cb();
  auto t0 = Clock::now();
  ASSERT_NE(sadp_query(SADP_MSG_ID_DEV_INFO, &cb), nullptr);
  bool all = c.wait(30s, [](const std::vector<Answer>& a) {
    std::set<std::string> s;
    for (const auto& x : a) s.insert(x.src_id);
    return s.size() >= kDevices;
  });
  auto answers = c.snapshot();
  std::map<std::string, Clock::time_point> first;
  for (const auto& a : answers) first.emplace(a.src_id, a.at);
  ASSERT_TRUE(all) << "only " << first.size() << " devices found";
  Clock::time_point last_new = t0;
  for (const auto& [id, at] : first) {
    EXPECT_EQ(id.rfind("KSSIM-", 0), 0u) << id;
    last_new = std::max(last_new, at);
  }
  EXPECT_EQ(first.size(), size_t(kDevices));
  auto to_all = std::chrono::duration_cast<std::chrono::milliseconds>(last_new - t0);

  // A search that is sent once (status): every device exactly once.
  Collector& s = collector();
  sadp_cb_t cbs = s.cb();
  ASSERT_NE(sadp_query(J_MB_SysStatus_Id, &cbs), nullptr);
  s.wait(30s, [](const std::vector<Answer>& a) { return a.size() >= kDevices; });
  std::this_thread::sleep_for(300ms);
  std::map<std::string, int> count;
  for (const auto& a : s.snapshot()) count[a.src_id]++;
  EXPECT_EQ(count.size(), size_t(kDevices));
  for (const auto& [id, n] : count) EXPECT_EQ(n, 1) << id;

  long rss_after = peak_rss_kib();
  std::printf("[perf] %s: first request to device %u: %lld ms; peak RSS of the searching process %ld KiB "
              "(%ld KiB before the search)\n",
              GetParam().transport == Transport::Udp ? "UDP multicast" : "raw Ethernet", kDevices,
              static_cast<long long>(to_all.count()), rss_after, rss_before);
  RecordProperty("ms_to_300th_device", int(to_all.count()));
  RecordProperty("peak_rss_kib", int(rss_after));
}

INSTANTIATE_TEST_SUITE_P(Both, SearchPerf,
                         ::testing::Values(NetParam{Transport::Udp, 0}, NetParam{Transport::Raw, 0}), param_name);

class SearchPerfRealTime : public NetBase {};

TEST_F(SearchPerfRealTime, OneDeviceQueryExpiresAfterThreeSeconds) {
  vuri_zer_test::set_time_scale(1);
  start_sim({});
  start_lib(Transport::Udp, 0);
  Collector& c = collector();
  sadp_cb_t cb = c.cb();
  auto t0 = Clock::now();
  ASSERT_EQ(sadp_query_dev("KSSIM-9999#v1", SADP_MSG_ID_P2P_CFG, &cb), 0);
  ASSERT_TRUE(c.wait(30s, [](const std::vector<Answer>& a) { return !a.empty(); }));
  auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(c.snapshot()[0].at - t0);
  EXPECT_EQ(c.snapshot()[0].status, 1);
  std::printf("[perf] one-device query expired after %lld ms (3 s)\n", static_cast<long long>(elapsed.count()));
  // Not before its three seconds; the upper bound only catches a query that
  // never expires.
  EXPECT_GE(elapsed, 2900ms);
  EXPECT_LE(elapsed, 20s);
}
