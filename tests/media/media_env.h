// Shared set-up of the media suites: the media client is started once; a
// recorder collects what a session hands its owner.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

#include "media/media.h"
#include "media/media_test_seams.h"

struct MediaRecorder {
  std::mutex mu;
  std::condition_variable cv;
  std::vector<int> reasons;
  std::vector<rtp_param_rec_t> params;
  struct Pkt {
    uint32_t kind, ts;
    uint8_t pt;
    std::vector<uint8_t> data;
  };
  std::vector<Pkt> packets;

  static void on_exception(void* user, int reason) {
    auto* r = static_cast<MediaRecorder*>(user);
    std::lock_guard<std::mutex> g(r->mu);
    r->reasons.push_back(reason);
    r->cv.notify_all();
  }
  static void on_data(void* user, rtp_pkt_desc_t* pkt, rtp_param_rec_t* params, int) {
    auto* r = static_cast<MediaRecorder*>(user);
    std::lock_guard<std::mutex> g(r->mu);
    if (params) r->params.push_back(*params);
    if (pkt) r->packets.push_back({pkt->kind, pkt->ts, pkt->pt, std::vector<uint8_t>(pkt->data, pkt->data + pkt->len)});
    r->cv.notify_all();
  }
  template <class F>
  bool wait(F pred, int ms = 60000) {
    std::unique_lock<std::mutex> g(mu);
    return cv.wait_for(g, std::chrono::milliseconds(ms), [&] { return pred(*this); });
  }
  bool has_reason(int r) {
    std::lock_guard<std::mutex> g(mu);
    for (int x : reasons)
      if (x == r) return true;
    return false;
  }
};

// A session with the recorder as owner.
inline rtsp_s* new_session(MediaRecorder* rec, int keep_sdp = 1) {
  rtsp_watch_init(1, 0.1, 0.008);
  rtsp_s* s = rtsp_session_new();
  if (!s) return nullptr;
  rtsp_session_set_callbacks(s, rec, MediaRecorder::on_exception, MediaRecorder::on_data);
  rtsp_session_set_keep_sdp(s, keep_sdp);
  return s;
}

#include <deque>

// Recorders live until the process ends: a session may report after the
// test that made it has finished.
inline MediaRecorder& make_recorder() {
  static std::mutex mu;
  static std::deque<MediaRecorder> pool;
  std::lock_guard<std::mutex> g(mu);
  return pool.emplace_back();
}

// Destroys a session and waits for its final report (a hang bound only: a
// loaded machine may take seconds to get there).
inline bool finish_session(rtsp_s* s, MediaRecorder& rec) {
  if (rtsp_session_destroy(s) != 0) return false;
  return rec.wait(
      [](MediaRecorder& r) {
        for (int x : r.reasons)
          if (x == 255) return true;
        return false;
      },
      60000);
}

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// A TCP socket bound to an ephemeral loopback port (its address in *a).
inline int loopback_tcp(sockaddr_in* a) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  *a = sockaddr_in{};
  a->sin_family = AF_INET;
  a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(a), sizeof *a);
  socklen_t l = sizeof *a;
  getsockname(fd, reinterpret_cast<sockaddr*>(a), &l);
  return fd;
}

// A loopback port nobody listens on.
inline int unused_loopback_port() {
  sockaddr_in a;
  close(loopback_tcp(&a));
  return ntohs(a.sin_port);
}
