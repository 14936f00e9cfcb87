// Helpers shared by the base library suites.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Waits until pred() holds or the time-out passes; returns pred().
inline bool wait_until(const std::function<bool()>& pred, int timeout_ms = 3000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return pred();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// A value guarded by a mutex, with waiting.
template <typename T>
struct Guarded {
  std::mutex m;
  std::condition_variable cv;
  T value{};

  template <typename F>
  void update(F f) {
    {
      std::lock_guard<std::mutex> g(m);
      f(value);
    }
    cv.notify_all();
  }
  template <typename F>
  bool wait(F pred, int timeout_ms = 3000) {
    std::unique_lock<std::mutex> g(m);
    return cv.wait_for(g, std::chrono::milliseconds(timeout_ms), [&] { return pred(value); });
  }
  T get() {
    std::lock_guard<std::mutex> g(m);
    return value;
  }
};

// Death tests run in a re-executed child: the loop threads of other tests
// make forking unsafe.
void use_threadsafe_death_tests();
