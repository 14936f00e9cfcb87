// Simulated devices that answer the search protocol, any number of them
// behind one set of sockets: UDP multicast on both search groups and raw
// Ethernet frames of both search types on one interface. Runs on its own
// thread, inside a network namespace when one is named.
#pragma once

#include "sim/search_device.h"
#include "sim/search_wire.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sim::search {

enum class Transport { Udp, Raw };

// A request datagram the simulator received, as it travelled.
struct SeenRequest {
  Transport transport = Transport::Udp;
  int mode = 0;                  // 0 default group / type, 1 alternative
  Wire wire;                     // parsed (unscrambled) fields
  std::vector<uint8_t> bytes;    // the datagram as received (no link header)
  uint8_t src_mac[6] = {};       // raw frames: the link source address
  std::chrono::steady_clock::time_point at;
};

class SearchSim {
 public:
  struct Options {
    std::string netns;       // empty: the caller's namespace
    std::string ifname;      // interface to serve on
    std::string ipv4;        // its address (multicast membership and sends)
    bool udp = true;
    bool raw = true;
  };

  explicit SearchSim(Options opt);
  ~SearchSim();
  SearchSim(const SearchSim&) = delete;
  SearchSim& operator=(const SearchSim&) = delete;

  // Index of the new device. May be called while running.
  size_t add(Device d);
  size_t add(const DeviceIdentity& id) { return add(make_device(id)); }
  // Opens the sockets and starts serving; false with `err` set on failure.
  bool start(std::string* err);
  void stop();

  void set_scenario(size_t i, const Scenario& s);
  Device device(size_t i) const;
  size_t device_count() const;
  std::vector<DataRequest> data_requests(size_t i) const;

  // Requests received (bounded to the most recent 4096).
  std::vector<SeenRequest> seen() const;
  void clear_seen();
  uint64_t answers_sent() const { return answers_sent_.load(); }

  // Sends one hand-made frame (link header included) on the raw socket of
  // `mode`, or a datagram to the UDP group of `mode` at `port`.
  bool send_raw_frame(int mode, const std::vector<uint8_t>& frame);
  bool send_udp(int mode, uint16_t port, const std::vector<uint8_t>& dgram);
  // The interface's hardware address.
  const uint8_t* mac() const { return mac_; }

 private:
  struct Pending {
    std::chrono::steady_clock::time_point due;
    Transport transport;
    int mode;
    uint16_t port;
    uint8_t dst_mac[6];
    std::vector<uint8_t> dgram;
  };

  void loop();
  bool open_sockets(std::string* err);
  void close_sockets();
  void handle(Transport t, int mode, const uint8_t* p, size_t n, const uint8_t* src_mac);
  void emit(const Pending& p);

  Options opt_;
  mutable std::mutex mu_;
  std::vector<Device> devices_;
  std::vector<SeenRequest> seen_;
  std::vector<Pending> pending_;
  std::thread thread_;
  std::atomic<bool> run_{false};
  std::atomic<uint64_t> answers_sent_{0};
  std::mutex send_mu_;
  int udp_[2] = {-1, -1};
  int raw_[2] = {-1, -1};
  int ifindex_ = 0;
  uint8_t mac_[6] = {};
  std::mutex start_mu_;
  std::condition_variable start_cv_;
  int start_state_ = 0;  // 0 starting, 1 running, -1 failed
  std::string start_err_;
};

}  // namespace sim::search
