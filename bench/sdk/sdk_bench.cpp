// Device client library benchmarks.
//
// 1. Control framing: cutting frames out of a receive buffer and unpacking
//    their messages, against a plain copy of the same bytes (baseline).
// 2. Scale run (before the benchmarks, in its own process pair): 300
//    simulated devices in a child process; this process logs in to all of
//    them and uploads 1 MiB to each at once. Reports wall time against the
//    pacing floor, and CPU time, peak memory and thread count of this client
//    process alone.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "sdk/vmx_internal.h"
#include "sim/ctl_data_server.h"
#include "sim/ctl_server.h"
#include "sim/ctl_wire.h"
#include "tests/sdk/test_util.h"
#include "tests/sdk/upload_fleet.h"

namespace {

constexpr int kDevices = 300;
constexpr size_t kFile = 1 << 20;
// The pacing floor is (1 MiB / 8192) × 20 = 128 × 20 = 2560 ms; the report divides the wall time
// by it.
constexpr int kFloorMs = int(kFile / 8192) * 20;

// The fixed seed 7 lets parent and child produce the same bytes separately, so the child can check
// each upload without the file crossing the pipe.
std::string make_file() {
  std::string d(kFile, '\0');
  std::mt19937 rng(7);
  for (auto& c : d) c = char(rng());
  return d;
}

// The child sends this first; a zero control port tells the parent that the servers did not start.
struct Msg {
  uint16_t ctl_port, data_port;
};
struct Result {
  // 1 when all kDevices uploads arrived within the wait; identical counts the sessions whose file
  // equals make_file().
  int complete;
  int identical;
  uint64_t done_ms;  // monotonic clock (shared by both processes)
};

// Child: the simulated devices. Writes the ports, then the verdict once all
// uploads arrived (or after 60 s).
[[noreturn]] void run_devices(int wfd) {
  sim::CtlServer ctl;
  sim::DataServer data;
  Msg m{0, 0};
  // On failure the zero Msg is still written, so the parent's read returns instead of blocking.
  if (ctl.start() && data.start()) m = Msg{ctl.port(), data.port()};
  if (write(wfd, &m, sizeof m) != sizeof m) _exit(1);
  Result r{0, 0, 0};
  r.complete = data.wait_complete(kDevices, 60000) ? 1 : 0;
  // Taken right after the wait, so the wall time ends when the child saw the uploads, not when the
  // parent reads the result.
  r.done_ms = now_ms();
  std::string file = make_file();
  for (auto& s : data.sessions()) r.identical += s.file == file ? 1 : 0;
  if (write(wfd, &r, sizeof r) != sizeof r) _exit(1);
  ctl.stop();
  data.stop();
  // _exit skips the static destructors and atexit handlers inherited from the parent.
  _exit(0);
}

// Atomics, because wait_until polls g_open while the library delivers open and close events.
std::atomic<int> g_open{0}, g_open_err{0}, g_close{0};
void conn_cb(vmx_conn_cb_t*, vmx_event_t* ev) {
  if (ev->id == VMX_EVENT_OPEN) {
    ++g_open;
    if (ev->err) ++g_open_err;
  }
  if (ev->id == VMX_EVENT_CLOSE) ++g_close;
}

void scale_run() {
  int p[2];
  if (pipe(p) != 0) return;
  pid_t pid = fork();
  if (pid == 0) {
    close(p[0]);
    run_devices(p[1]);
  }
  // With the write end closed here, the reads below return end of file if the child dies, instead
  // of blocking.
  close(p[1]);
  Msg m{};
  if (read(p[0], &m, sizeof m) != sizeof m || !m.ctl_port) {
    fprintf(stderr, "scale: simulated devices did not start\n");
    return;
  }
  vmx_net_init();
  std::vector<vmx_conn_t*> conns;
  vmx_conn_cb_t block{nullptr, conn_cb};
  for (int i = 0; i < kDevices; ++i)
    conns.push_back(jcu_net_login(&block, "admin", "secret", "127.0.0.1", m.ctl_port, 3));
  // Waits up to 20 s for one open event per device; refused logins count here too and are reported
  // through g_open_err.
  wait_until([] { return g_open.load() >= kDevices; }, 20000);
  std::string file = make_file();
  char url[256];
  vmx_net_url_make(nullptr, url, sizeof url, "127.0.0.1", m.data_port, 0, 0, 0, 0, 0);
  UploadFleet fleet;
  rusage ru0{}, ru1{};
  getrusage(RUSAGE_SELF, &ru0);
  // t0 and the first rusage come after the logins, so only the upload phase is measured.
  uint64_t t0 = now_ms();
  fleet.open(url, file, kDevices);
  Result r{};
  // Blocks until the child sends its verdict, after all uploads or at its 60 s limit.
  bool got = read(p[0], &r, sizeof r) == sizeof r;
  getrusage(RUSAGE_SELF, &ru1);
  uint64_t t1 = got ? r.done_ms : now_ms();
  int failed = 0;
  for (auto& s : fleet.slots) failed += s->failed.load() != 0;
  double cpu = cpu_seconds(ru0, ru1);
  printf("scale: %d devices logged in (%d refused), %d uploads of %zu bytes\n", g_open.load(), g_open_err.load(),
         kDevices, kFile);
  printf("scale: complete %s, byte-identical %d/%d, failed %d, sessions lost %d\n",
         got && r.complete ? "yes" : "NO", r.identical, kDevices, failed, g_close.load());
  printf("scale: wall %llu ms, pacing floor %d ms, ratio %.3f\n", (unsigned long long)(t1 - t0), kFloorMs,
         double(t1 - t0) / kFloorMs);
  // Cores are CPU seconds per wall second: 2.56 s of CPU over 2560 ms gives 1.00.
  printf("scale: client cpu %.2f s (%.2f cores), peak rss %ld kB, threads %ld\n", cpu, cpu * 1000 / double(t1 - t0),
         proc_status("VmHWM:"), proc_status("Threads:"));
  fleet.close_all();
  for (auto* c : conns) vmx_net_dev_close(c);
  int st = 0;
  waitpid(pid, &st, 0);
}

// ---------------------------------------------------------------------------
std::string frames(int n) {
  // n copies of the same keepalive answer, each framed with sequence number i + 2.
  std::string s;
  for (int i = 0; i < n; ++i)
    s += sim::ctl_frame(uint32_t(i + 2),
                        sim::ctl_message("POST_NET_DEV_MSG_KEEPALIVE", true, 0, "sess-1", 0,
                                         "<TimeEx><Zone>8</Zone><Year>2026</Year><Month>12</Month><Date>14"
                                         "</Date><Hour>12</Hour><Minute>0</Minute><Second>0</Second><Day>1"
                                         "</Day><MilliSec>0</MilliSec></TimeEx>"));
  return s;
}

void BM_CopyBaseline(benchmark::State& state) {
  std::string in = frames(64);
  std::vector<uint8_t> buf(in.size());
  for (auto _ : state) {
    // The floor for the framing benchmarks: the same byte count, copied without parsing.
    memcpy(buf.data(), in.data(), in.size());
    benchmark::DoNotOptimize(buf.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}
BENCHMARK(BM_CopyBaseline);

void BM_FrameCut(benchmark::State& state) {
  std::string in = frames(64);
  std::vector<uint8_t> buf(in.begin(), in.end());
  for (auto _ : state) {
    const uint8_t* p = buf.data();
    const uint8_t* e = p + buf.size();
    int n = 0;
    int r;
    // proto_frame_len gives the length of the whole frame at p; a result of zero or less ends the
    // loop.
    while ((r = proto_frame_len(p, e)) > 0) {
      j_frame_info_t info;
      proto_frame_parse(const_cast<uint8_t*>(p), const_cast<uint8_t*>(p) + r, &info);
      p += r;
      ++n;
    }
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}
BENCHMARK(BM_FrameCut);

void BM_FrameCutAndUnpack(benchmark::State& state) {
  std::string in = frames(64);
  std::vector<uint8_t> buf(in.begin(), in.end());
  for (auto _ : state) {
    const uint8_t* p = buf.data();
    const uint8_t* e = p + buf.size();
    int r;
    while ((r = proto_frame_len(p, e)) > 0) {
      j_frame_info_t info;
      proto_frame_parse(const_cast<uint8_t*>(p), const_cast<uint8_t*>(p) + r, &info);
      // Each payload is unpacked into a message and freed at once, so the unpack cost adds to the
      // cut cost measured by BM_FrameCut.
      msg_free(static_cast<vmx_msg_t*>(proto_msg_unpack(info.payload, info.length, info.seq)));
      p += r;
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}
BENCHMARK(BM_FrameCutAndUnpack);

}  // namespace

int main(int argc, char** argv) {
  bool scale = true;
  // Only --no-scale is read here; with it, the messages are registered in main before the unpack
  // benchmark needs them.
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--no-scale") == 0) scale = false;
  if (scale) scale_run();  // forks before any thread of this process exists
  else pt_register_all_messages();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
