// Shared helpers of the library's suites: event recorders and waits.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sdk/vmx_net_api.h"

// data holds a copy of the event's bytes, so it outlives the callback; thread is the one that
// delivered the event.
struct RecordedEvent {
  int id;
  int err;
  int size;
  std::string data;
  std::thread::id thread;
};

// Collects the events of a connection, request or stream callback.
class EventLog {
 public:
  // Taking the lock makes destruction wait for an add still running on another thread.
  ~EventLog() { std::lock_guard<std::mutex> g(mu_); }
  void add(const vmx_event_t* ev) {
    std::lock_guard<std::mutex> g(mu_);
    RecordedEvent e{ev->id, ev->err, ev->size, {}, std::this_thread::get_id()};
    // Only events with data and a positive size keep bytes; the others keep an empty string.
    if (ev->data && ev->size > 0) e.data.assign(static_cast<const char*>(ev->data), size_t(ev->size));
    events_.push_back(e);
    // Wakes every wait, each of which checks its own id again.
    cv_.notify_all();
  }
  std::vector<RecordedEvent> all() const {
    std::lock_guard<std::mutex> g(mu_);
    return events_;
  }
  size_t size() const {
    std::lock_guard<std::mutex> g(mu_);
    return events_.size();
  }
  // Waits until an event with `id` arrived (n-th one); returns it.
  bool wait(int id, int timeout_ms, RecordedEvent* out = nullptr, size_t nth = 1) {
    std::unique_lock<std::mutex> g(mu_);
    // The predicate counts matching events in arrival order each time it wakes: with nth 2 it
    // waits for the second one. On time-out it returns false and leaves out unchanged.
    bool ok = cv_.wait_for(g, std::chrono::milliseconds(timeout_ms), [&] {
      size_t k = 0;
      for (auto& e : events_)
        if (e.id == id && ++k == nth) {
          if (out) *out = e;
          return true;
        }
      return false;
    });
    return ok;
  }
  size_t count(int id) const {
    std::lock_guard<std::mutex> g(mu_);
    size_t k = 0;
    for (auto& e : events_)
      if (e.id == id) ++k;
    return k;
  }

  // Each callback takes the log from the block's user pointer, which must therefore point to an
  // EventLog.
  static void conn_cb(vmx_conn_cb_t* block, vmx_event_t* ev) { static_cast<EventLog*>(block->user)->add(ev); }
  static void req_cb(vmx_cb_t* block, vmx_event_t* ev) { static_cast<EventLog*>(block->user)->add(ev); }
  static void stream_cb(vmx_stream_cb_t* block, vmx_event_t* ev) { static_cast<EventLog*>(block->user)->add(ev); }

 private:
  mutable std::mutex mu_;
  std::condition_variable cv_;
  std::vector<RecordedEvent> events_;
};

inline bool wait_until(const std::function<bool()>& pred, int timeout_ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < end) {
    // Polls every 5 ms and checks once more after the deadline, so a condition met just at the end
    // still counts.
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return pred();
}

inline uint64_t now_ms() {
  // Monotonic milliseconds, meant for differences between readings.
  return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count());
}
