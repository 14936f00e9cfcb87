// The search library on the host side of a test network, simulated devices
// on the far side.
#pragma once

#include "search/vuri_zer.h"
#include "search/vuri_zer_test.h"
#include "sim/netns.h"
#include "sim/search_sim.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace searchtest {

using Clock = std::chrono::steady_clock;
using sim::search::Transport;

// The library runs its clock this many times faster in these tests.
constexpr unsigned kScale = 10;

struct Answer {
  uint32_t msg_id = 0;
  int32_t status = 0;
  std::vector<uint8_t> payload;
  bool null_payload = false;
  std::string src_id;
  Clock::time_point at;
};

// Collects what a search callback receives.
struct Collector {
  std::mutex mu;
  std::condition_variable cv;
  std::vector<Answer> answers;

  static int callback(void** user, sadp_rsp_t* rsp) {
    auto* self = static_cast<Collector*>(*user);
    Answer a;
    a.msg_id = rsp->msg_id;
    a.status = rsp->status;
    a.null_payload = rsp->payload == nullptr;
    if (rsp->payload != nullptr) {
      auto* p = static_cast<const uint8_t*>(rsp->payload);
      a.payload.assign(p, p + rsp->payload_len);
    }
    a.src_id = rsp->src_id;
    a.at = Clock::now();
    std::lock_guard<std::mutex> lock(self->mu);
    self->answers.push_back(std::move(a));
    self->cv.notify_all();
    return 0;
  }
  sadp_cb_t cb() { return sadp_cb_t{this, &Collector::callback}; }

  // Waits until `pred(answers)` holds; false after `timeout`.
  bool wait(std::chrono::milliseconds timeout, const std::function<bool(const std::vector<Answer>&)>& pred) {
    std::unique_lock<std::mutex> lock(mu);
    return cv.wait_for(lock, timeout, [&] { return pred(answers); });
  }
  std::vector<Answer> snapshot() {
    std::lock_guard<std::mutex> lock(mu);
    return answers;
  }
};

struct NetParam {
  Transport transport;
  int mode;
};

inline std::string param_name(const ::testing::TestParamInfo<NetParam>& info) {
  return std::string(info.param.transport == Transport::Udp ? "Udp" : "Raw") + "Mode" + std::to_string(info.param.mode);
}

class NetBase : public ::testing::Test {
 public:
  static void SetUpTestSuite();
  static void TearDownTestSuite();

 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the simulator on the far side with these devices.
  void start_sim(const std::vector<sim::search::Device>& devices);
  // Starts the library in `mode` on the transport asked for.
  void start_lib(Transport t, int mode);
  // Numbered devices 1..n.
  static std::vector<sim::search::Device> numbered(unsigned n, unsigned first = 1);

  // A collector that outlives the library's last callback (the library is
  // stopped in TearDown, before the fixture's members go).
  Collector& collector() { return *collectors_.emplace_back(std::make_unique<Collector>()); }

  static std::unique_ptr<sim::TestNetwork> net_;
  static std::string why_;
  std::vector<std::unique_ptr<Collector>> collectors_;
  std::unique_ptr<sim::search::SearchSim> sim_;
  int prev_ns_ = -1;
};

}  // namespace searchtest
