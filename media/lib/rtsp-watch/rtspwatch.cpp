// Stand-in of the RTSP client: no sessions can be made.
#include <atomic>
#include <mutex>

#include "media/media.h"

namespace {
std::mutex g_mu;
int g_global_marker = 0;
// Read without the lock (a stream's close asks whether the client runs).
std::atomic<void*> g_global{nullptr};
}  // namespace

int rtsp_watch_init(int n, double a, double b) {
  (void)n;
  (void)a;
  (void)b;
  std::lock_guard<std::mutex> g(g_mu);
  if (!g_global.load()) g_global.store(&g_global_marker);
  return 0;
}

void* rtsp_watch_global(void) { return g_global.load(); }
void rtsp_watch_lock(void) { g_mu.lock(); }
void rtsp_watch_unlock(void) { g_mu.unlock(); }
void rtsp_watch_deinit(void* global) { (void)global; }
void rtsp_watch_clear(void) { g_global.store(nullptr); }

rtsp_s* rtsp_session_new(void) { return nullptr; }
int rtsp_session_open(rtsp_s*, const char*, int, const char*, const char*) { return -1; }
int rtsp_session_play(rtsp_s*, int, int) { return -1; }
int rtsp_session_destroy(rtsp_s*) { return -1; }
int rtsp_session_unlist(rtsp_s*) { return 0; }
void rtsp_session_close(rtsp_s*) {}
void rtsp_session_unref(rtsp_s*) {}
