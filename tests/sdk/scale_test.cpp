// Scale: 300 simulated devices log in and keep alive, then all take a 1 MiB
// firmware upload at once.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>

#include "sdk/vmx_internal.h"
#include "sdk/vmx_test_seams.h"
#include "sim/ctl_data_server.h"
#include "sim/ctl_server.h"
#include "test_util.h"
#include "upload_fleet.h"

namespace {

constexpr int kDevices = 300;
constexpr size_t kFile = 1 << 20;
constexpr int kFloorMs = int(kFile / 8192) * 20;  // 128 ticks of 20 ms

TEST(SlowScale, ThreeHundredDevicesLogInKeepAliveAndUpload) {
  sim::CtlServer ctl;
  sim::DataServer data;
  ASSERT_TRUE(ctl.start());
  ASSERT_TRUE(data.start());
  EventLog events;
  std::vector<vmx_conn_t*> conns;
  vmx_conn_cb_t block{&events, EventLog::conn_cb};
  for (int i = 0; i < kDevices; ++i)
    conns.push_back(jcu_net_login(&block, "admin", "secret", "127.0.0.1", ctl.port(), 3));
  ASSERT_TRUE(wait_until([&] { return events.count(VMX_EVENT_OPEN) >= size_t(kDevices); }, 20000));
  for (auto& e : events.all()) EXPECT_EQ(0, e.err);
  for (auto* c : conns) EXPECT_EQ(USERlOGIN, vmx_test_conn_state(c));

  std::string file(kFile, '\0');
  std::mt19937 rng(42);
  for (auto& ch : file) ch = char(rng());
  // The device compares what arrives with the file as it comes in.
  sim::DataScript script;
  script.expect = &file;
  data.set_script(script);
  UploadFleet fleet;
  char url[256];
  vmx_net_url_make(nullptr, url, sizeof url, "127.0.0.1", data.port(), 0, 0, 0, 0, 0);
  size_t ka_before = ctl.count("POST_NET_DEV_MSG_KEEPALIVE");
  rusage ru0{};
  getrusage(RUSAGE_SELF, &ru0);
  uint64_t t0 = now_ms();
  fleet.open(url, file, kDevices);
  ASSERT_TRUE(data.wait_complete(kDevices, 120000));  // a hang, not a slow run
  uint64_t t1 = now_ms();
  rusage ru1{};
  getrusage(RUSAGE_SELF, &ru1);
  uint64_t first_accept = UINT64_MAX;
  for (auto& s : fleet.slots) {
    EXPECT_EQ(0, s->failed.load());
    first_accept = std::min<uint64_t>(first_accept, s->accepted_ms.load());
  }
  auto sessions = data.sessions();
  ASSERT_EQ(size_t(kDevices), sessions.size());
  uint64_t last_chunk = 0;
  for (auto& s : sessions) {
    EXPECT_EQ(file.size(), s.received);
    EXPECT_TRUE(s.as_expected);
    EXPECT_EQ(128u, s.chunk_sizes.size());
    if (!s.chunk_times.empty()) last_chunk = std::max(last_chunk, s.chunk_times.back());
  }
  // Keepalives went on: nobody lost its session, every connection is still
  // logged in and sent keepalives while the uploads ran. How fast the run
  // went is printed, not judged: it depends on the load of the machine.
  uint64_t run_ms = t1 - t0;
  EXPECT_EQ(0u, events.count(VMX_EVENT_CLOSE));
  for (auto* c : conns) EXPECT_EQ(USERlOGIN, vmx_test_conn_state(c));
  std::map<int, std::vector<uint64_t>> ka_times;  // by connection, within the run
  for (auto& f : ctl.frames_named("POST_NET_DEV_MSG_KEEPALIVE"))
    if (f.t_ms >= t0 && f.t_ms <= t1) ka_times[f.conn].push_back(f.t_ms);
  EXPECT_EQ(size_t(kDevices), ka_times.size()) << "connections that sent no keepalive during the uploads";
  uint64_t ka_gap = 0;  // the longest wait between two keepalives of one connection
  for (auto& [cid, times] : ka_times)
    for (size_t i = 1; i < times.size(); ++i) ka_gap = std::max(ka_gap, times[i] - times[i - 1]);
  size_t ka = ctl.count("POST_NET_DEV_MSG_KEEPALIVE") - ka_before;
  double cpu = cpu_seconds(ru0, ru1);
  printf("scale: %d uploads of %zu bytes: whole run %llu ms (floor %d ms, ratio %.3f), acceptance to last chunk "
         "%llu ms (ratio %.3f), cpu %.2f s (client and simulator), peak rss %ld kB, threads %ld, keepalives %zu "
         "(longest gap %llu ms)\n",
         kDevices, kFile, (unsigned long long)run_ms, kFloorMs, double(run_ms) / kFloorMs,
         (unsigned long long)(last_chunk - first_accept), double(last_chunk - first_accept) / kFloorMs, cpu,
         proc_status("VmHWM:"), proc_status("Threads:"), ka, (unsigned long long)ka_gap);
  fleet.close_all();
  for (auto* c : conns) vmx_net_dev_close(c);
}

}  // namespace
