// Runs simulated search devices on an interface until interrupted.
//
//   search_sim_tool --if IFNAME --ip ADDR [--netns NAME] [--count N]
//                   [--first N] [--udp-only | --raw-only] [--seconds S]
//
// Devices are numbered from --first (default 1): ids KSSIM-<n>#v1. Each data
// request received is reported by message id and payload length.
#include "sim/search_sim.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {
// Written only by the signal handler. It is atomic so that the polling loop in main sees the
// change.
std::atomic<bool> g_stop{false};
void on_signal(int) { g_stop.store(true); }

void usage() {
  std::fprintf(stderr,
               "usage: search_sim_tool --if IFNAME --ip ADDR [--netns NAME] [--count N] [--first N]\n"
               "                       [--udp-only | --raw-only] [--seconds S]\n");
}
}  // namespace

int main(int argc, char** argv) {
  sim::search::SearchSim::Options opt;
  unsigned count = 1, first = 1;
  double seconds = 0;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Consumes the argument after a flag. If a flag is last and has no value, it prints usage and
    // exits with status 2.
    auto next = [&]() -> const char* {
      if (i + 1 >= argc) {
        usage();
        std::exit(2);
      }
      return argv[++i];
    };
    // strtoul and strtod give 0 for text that is not a number, so a bad --count is caught by the
    // check below. Passing both --udp-only and --raw-only turns off both transports.
    if (a == "--if") opt.ifname = next();
    else if (a == "--ip") opt.ipv4 = next();
    else if (a == "--netns") opt.netns = next();
    else if (a == "--count") count = unsigned(std::strtoul(next(), nullptr, 10));
    else if (a == "--first") first = unsigned(std::strtoul(next(), nullptr, 10));
    else if (a == "--seconds") seconds = std::strtod(next(), nullptr);
    else if (a == "--udp-only") opt.raw = false;
    else if (a == "--raw-only") opt.udp = false;
    else {
      usage();
      return 2;
    }
  }
  if (opt.ifname.empty() || opt.ipv4.empty() || count == 0) {
    usage();
    return 2;
  }
  // The handlers are installed before start, so an interrupt during startup sets the flag instead
  // of ending the process, and the loop then exits on its first check.
  std::signal(SIGINT, on_signal);
  std::signal(SIGTERM, on_signal);
  sim::search::SearchSim sim(opt);
  // Devices get indices 0 to count-1 in this order, and the polling loop below uses those same
  // indices.
  for (unsigned n = first; n < first + count; ++n) sim.add(sim::search::numbered_identity(n));
  std::string err;
  if (!sim.start(&err)) {
    std::fprintf(stderr, "cannot start: %s\n", err.c_str());
    return 1;
  }
  std::printf("ready: %u devices on %s\n", count, opt.ifname.c_str());
  std::fflush(stdout);
  // reported[i] counts the requests already printed for device i, so each 50 ms poll prints only
  // the entries past that count.
  std::vector<size_t> reported(count, 0);
  auto start = std::chrono::steady_clock::now();
  while (!g_stop.load()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (unsigned i = 0; i < count; ++i) {
      auto reqs = sim.data_requests(i);
      for (size_t k = reported[i]; k < reqs.size(); ++k)
        std::printf("device %s: data request %u, %zu payload bytes%s\n", sim.device(i).id.device_id.c_str(),
                    reqs[k].msg_id, reqs[k].payload.size(), reqs[k].refused ? ", refused" : "");
      reported[i] = reqs.size();
    }
    std::fflush(stdout);
    // With --seconds left at 0, the tool runs until a signal arrives. With --seconds 2.5, it stops
    // at the first poll after 2.5 s have passed.
    if (seconds > 0 && std::chrono::steady_clock::now() - start > std::chrono::duration<double>(seconds)) break;
  }
  // The simulator is stopped before the total is read, so the printed answer count is final.
  sim.stop();
  std::printf("answers sent: %llu\n", static_cast<unsigned long long>(sim.answers_sent()));
  return 0;
}
