// One file uploaded to many devices at once, and what the run cost this
// process: shared by the scale suite and the library's benchmark.
#pragma once

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "sdk/vmx_net_api.h"
#include "tests/sdk/test_util.h"

// What one upload of the fleet saw.
struct UploadSlot {
  const std::string* file = nullptr;
  std::atomic<int> accepted{0};
  std::atomic<uint64_t> accepted_ms{0};  // now_ms() of the first acceptance
  std::atomic<int> failed{0};            // the last negative progress value

  static int64_t size_cb(vmx_file_cb_t* b) { return int64_t(static_cast<UploadSlot*>(b->user)->file->size()); }
  static int read_cb(vmx_file_cb_t* b, int64_t off, void* buf, int* len) {
    const std::string& d = *static_cast<UploadSlot*>(b->user)->file;
    int n = int(std::min<int64_t>(*len, int64_t(d.size()) - off));
    if (n < 0) n = 0;
    std::memcpy(buf, d.data() + off, size_t(n));
    *len = n;
    return 0;
  }
  static void progress_cb(vmx_progress_cb_t* b, int v) {
    auto* s = static_cast<UploadSlot*>(b->user);
    if (v == 1 && s->accepted.exchange(1) == 0) s->accepted_ms = now_ms();
    if (v < 0) s->failed = v;
  }
};

// Firmware uploads of one file, one per device; closed by close_all.
struct UploadFleet {
  std::vector<std::unique_ptr<UploadSlot>> slots;
  std::vector<vmx_upload_handle_t*> handles;

  void open(const char* url, const std::string& file, int count) {
    for (int i = 0; i < count; ++i) {
      slots.push_back(std::make_unique<UploadSlot>());
      slots.back()->file = &file;
      vmx_file_cb_t fb{slots.back().get(), UploadSlot::size_cb, UploadSlot::read_cb};
      vmx_progress_cb_t pb{slots.back().get(), UploadSlot::progress_cb};
      handles.push_back(tarn_cu_net_upg_open(url, &fb, &pb));
    }
  }
  void close_all() {
    for (auto* u : handles) tarn_cu_net_upg_close(u);
    handles.clear();
  }
};

// A number field of /proc/self/status ("VmHWM:", "Threads:"); -1 if absent.
inline long proc_status(const char* key) {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key));
  return -1;
}

// User and system CPU seconds between two readings of getrusage.
inline double cpu_seconds(const rusage& from, const rusage& to) {
  return double(to.ru_utime.tv_sec - from.ru_utime.tv_sec + to.ru_stime.tv_sec - from.ru_stime.tv_sec) +
         double(to.ru_utime.tv_usec - from.ru_utime.tv_usec + to.ru_stime.tv_usec - from.ru_stime.tv_usec) / 1e6;
}
