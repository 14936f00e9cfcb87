// Glue between a listed stream and a session of the media client: opens and
// plays the session, feeds its packets to the frame assemblers and hands
// whole frames to the stream's callback.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include "sdk/vmx_stream.h"
#include "sdk/vmx_test_seams.h"

namespace {

std::atomic<int> g_open_delay_ms{0};
std::mutex g_open_hook_mu;
void (*g_open_hook)(vmx_stream_t*, void*) = nullptr;
void* g_open_hook_user = nullptr;

void call_open_hook(vmx_stream_t* s) {
  void (*hook)(vmx_stream_t*, void*);
  void* user;
  {
    std::lock_guard<std::mutex> g(g_open_hook_mu);
    hook = g_open_hook;
    user = g_open_hook_user;
  }
  if (hook) hook(s, user);
}

struct stream2_rec {
  rtsp_s* session;
  h264_framer_t* video;
  h264_framer_t* meta;
  h264_framer_t* jpeg;
  vmx_stream_t* stream;  // referenced
  int video_kind;        // 0 H.264, 1 H.265, 2 JPEG
  int audio_kind;        // 0 PCMA mono, 1 PCMA stereo, 2 PCMU, 3 MPEG4-GENERIC
  frm_hdr_t audio;
  int video_errors;
  // Who frees the record. After a reported connect failure the media client
  // frees the session without the final report: the record then goes with
  // whichever of the report and the close comes second.
  std::atomic<int> ends{0};
};

enum { END_CONNECT_FAILED = 1, END_CLOSED = 2 };

void stream_cb(vmx_stream_t* s, int id, int err, int size, void* data) {
  if (!s->cb.cb) return;
  vmx_event_t ev{id, err, size, data};
  s->cb.cb(&s->cb, &ev);
}

void rec_free(stream2_rec* r) {
  if (r->video) _frm_fin(r->video);
  if (r->meta) _frm_fin(r->meta);
  if (r->jpeg) _frm_fin(r->jpeg);
  r->~stream2_rec();
  free(r);
}

// The stream's reference count for a log line (changed atomically elsewhere).
int ref_of(vmx_stream_t* s) { return s ? std::atomic_ref<int32_t>(s->count).load() : 0; }

const char* shown_url(const vmx_stream_t* s, char* buf, size_t n) {
  rtsp_url_redact(s ? s->url : "", buf, n);
  return buf;
}

void exception_callback(void* user, int reason) {
  auto* r = static_cast<stream2_rec*>(user);
  char url[256];
  VMX_LOG_W(" fin u:%p, ref:%d, ll:%p, why:%x", user, ref_of(r->stream), (void*)r->session,
            reason);
  if (reason != 255) {
    // A refused DESCRIBE changes nothing; a failed connect, or a request
    // the session could not send, ends the reports.
    if (reason != 254 && (r->ends.fetch_or(END_CONNECT_FAILED) & END_CLOSED)) {
      vmx_stream_t* s = r->stream;
      rec_free(r);
      if (s) vmx_stream_unref(s);
    }
    return;
  }
  VMX_LOG_W("u_session:(%p, h264_frm_objs in_objs:%d, total_objs:%d) >>> free url:%s", user,
            h264_frm_objs_in_use(r->video), h264_frm_objs_total(r->video), shown_url(r->stream, url, sizeof url));
  VMX_LOG_W("u_session:(%p, h264_jpeg_objs in_objs:%d, total_objs:%d) >>> free url:%s", user,
            h264_frm_objs_in_use(r->jpeg), h264_frm_objs_total(r->jpeg), shown_url(r->stream, url, sizeof url));
  vmx_stream_t* s = r->stream;
  rec_free(r);
  if (s) vmx_stream_unref(s);
}

void data_callback(void* user, rtp_pkt_desc_t* p, rtp_param_rec_t* params, int) {
  auto* r = static_cast<stream2_rec*>(user);
  vmx_stream_t* s = r->stream;
  if (!s || !stream_opened(s).load()) return;
  if (params) {
    const char* sdp = params->sdp;
    VMX_LOG_I("\n========== sdp ==========\n[%s]\n=========================\n", sdp);
    r->video_kind = strstr(sdp, "H265/90000") ? 1 : strstr(sdp, "JPEG/90000") ? 2 : 0;
    r->audio_kind = strstr(sdp, "PCMA/8000/1")             ? 0
                    : strstr(sdp, "PCMA/8000/2")           ? 1
                    : strstr(sdp, "MPEG4-GENERIC/8000/1") ? 3
                                                           : 2;
    VMX_LOG_W("video kind:%d", r->video_kind);
    VMX_LOG_W("audio kind:%d", r->audio_kind);
    // the SDP's parameter sets give the picture size until one comes in-band
    if (params->kind == 0 && r->video_kind != 2) h264_frm_sdp_params(r->video, params, r->video_kind);
    stream_cb(s, 5, 0, RTP_PARAM_BLOCK_SIZE, params->sps);
    return;
  }
  if (!p) return;
  // The payload kind by stream kind and the codec of the SDP.
  int kind;
  h264_framer_t* framer;
  if (p->kind == 0) {
    kind = r->video_kind == 2 ? MEDIA_PAYLOAD_JPEG : r->video_kind == 1 ? MEDIA_PAYLOAD_H265 : MEDIA_PAYLOAD_H264;
    framer = r->video_kind == 2 ? r->jpeg : r->video;
  } else if (p->kind == 1) {
    kind = r->audio_kind == 3 ? MEDIA_PAYLOAD_AAC : MEDIA_PAYLOAD_G711;
    framer = nullptr;
  } else if (p->kind == 2) {
    kind = MEDIA_PAYLOAD_META;
    framer = r->meta;
  } else {
    VMX_LOG_D("unknow frame type!");
    return;
  }
  media_payload_io_t io{p->data, int(p->len), p->ts, r->audio_kind, nullptr, &r->audio};
  int rc = media_payload_fill(framer, kind, &io);
  frm_obj_t* f = io.frame;
  if (p->kind == 0) {
    if (rc == 1 && f) {
      int len = 0;
      frm_hdr_t* h = frm_obj_get(f, &len);
      if (!s->size) {
        s->size = 1;
        stream_cb(s, VMX_STREAM_OPEN, 0, 0, nullptr);
      }
      stream_ttl(s).store(s->timeout * 10);
      if (h && h->type >= 1 && h->type <= 3) {
        if (s->counter && h->no != uint16_t(s->counter + 1)) {
          char url[256];
          VMX_LOG_W("lost frm, t:%d, cur_no:%d, pre_no:%d [hdl:%p, url:%s, proto:%d]", h->type, h->no,
                    int(s->counter), (void*)s, shown_url(s, url, sizeof url), s->transport);
        }
        s->counter = h->no;
      }
      stream_cb(s, VMX_STREAM_DATA, 0, len, h);
      frm_obj_unref(f);
    } else if (rc < 0) {
      if (r->video_errors++ == 0) stream_cb(s, 4, 0, 0, nullptr);
    }
  } else if (p->kind == 1) {
    if (rc < 0)
      VMX_LOG_E("AUDIO FRAME ERR fr->len:%d", int(p->len));
    else if (rc == 1)
      stream_cb(s, VMX_STREAM_DATA, 0, int(sizeof r->audio), &r->audio);
  } else {
    if (rc == 1 && f) {
      int len = 0;
      frm_hdr_t* h = frm_obj_get(f, &len);
      stream_ttl(s).store(s->timeout * 10);
      if (h) VMX_LOG_D(">>> meta frm times:%d, type:%d, seq_no:%d, size:%d\n", int(h->time), h->type, h->no, int(h->size));
      stream_cb(s, VMX_STREAM_DATA, 0, len, h);
      frm_obj_unref(f);
    } else if (rc < 0) {
      stream_cb(s, VMX_STREAM_CLOSE, 0, 0, nullptr);
    }
  }
}

}  // namespace

int __stream2_open(vmx_stream_t* s) {
  auto* r = static_cast<stream2_rec*>(calloc(1, sizeof(stream2_rec)));
  if (!r) return -1;
  new (r) stream2_rec();
  r->video = _frm_init();
  r->meta = _frm_init();
  r->jpeg = _frm_init();
  if (!r->video || !r->meta || !r->jpeg) {
    rec_free(r);
    return -1;
  }
  r->session = rtsp_session_new();
  if (!r->session) {
    rec_free(r);
    return -1;
  }
  vmx_stream_ref(s);
  r->stream = s;
  char url[256];
  VMX_LOG_W("u_session:(%p, h264_frm_objs in_objs:%d,total_objs:%d) >>> new url:%s", (void*)r,
            h264_frm_objs_in_use(r->video), h264_frm_objs_total(r->video), shown_url(s, url, sizeof url));
  VMX_LOG_W("u_session:(%p, h264_jpeg_objs in_objs:%d,total_objs:%d) >>> new url:%s", (void*)r,
            h264_frm_objs_in_use(r->jpeg), h264_frm_objs_total(r->jpeg), shown_url(s, url, sizeof url));
  rtsp_session_set_callbacks(r->session, r, exception_callback, data_callback);
  // Before the open: the DESCRIBE answer may be handled on a loop thread
  // before the open returns, and its SDP must be kept for the parameters.
  rtsp_session_set_keep_sdp(r->session, 1);
  int transport = s->transport == 0 ? 0 : s->transport == 1 ? 1 : 2;
  int rc = rtsp_session_open(r->session, s->url, transport, s->user[0] ? s->user : nullptr,
                             s->password[0] ? s->password : nullptr);
  if (rc != 0) {
    VMX_LOG_D("open session failed, err:%d\n", rc);
    rtsp_session_destroy(r->session);
    return -1;
  }
  call_open_hook(s);
  rc = rtsp_session_play(r->session, 0, 0);
  if (rc != 0) {
    VMX_LOG_D("play session failed, err:%d\n", rc);
    rtsp_session_destroy(r->session);
    return -1;
  }
  s->session = r;
  VMX_LOG_W(" open >> u:%p, ref:%d, ll:%p, protol:%d", (void*)r, ref_of(s), (void*)r->session, s->transport);
  if (int ms = g_open_delay_ms.load()) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  return 0;
}

void vmx_test_set_stream_open_delay(int ms) { g_open_delay_ms.store(ms < 0 ? 0 : ms); }

void vmx_test_set_stream_open_hook(void (*hook)(vmx_stream_t* s, void* user), void* user) {
  std::lock_guard<std::mutex> g(g_open_hook_mu);
  g_open_hook = hook;
  g_open_hook_user = user;
}

int __stream2_close(vmx_stream_t* s) {
  auto* r = static_cast<stream2_rec*>(s->session);
  VMX_LOG_W(" close >> u:%p, ref:%d, ll:%p", (void*)r, ref_of(s), r ? (void*)r->session : nullptr);
  s->session = nullptr;
  rtsp_s* rs = r ? r->session : nullptr;
  if (rs && rtsp_watch_started() && rtsp_session_unlist(rs)) {
    // No final report follows a reported connect failure: the record is
    // then ours to free. Without one, the record may be gone once the
    // session's reference is dropped, and a failure reported from now on
    // frees it itself: r is not touched after the hand-over.
    const bool ours = r->ends.fetch_or(END_CLOSED) & END_CONNECT_FAILED;
    rtsp_session_close(rs);
    rtsp_session_unref(rs);
    if (ours) {
      rec_free(r);
      vmx_stream_unref(s);
    }
  }
  return 0;
}

void vmx_media_stop(void) {
  // Listed streams go with the media client: off the list and closed here,
  // so that none keeps a session record that the shutdown frees.
  std::vector<std::pair<vmx_stream_t*, int>> taken;
  if (vmx_list_t* list = g_vmx.streams) {
    j_mutex_lock(list->mutex);
    // The wait for the supervision lets go of the lock: take the first
    // entry each time, as the list may have changed meanwhile.
    while (!j_list_empty(&list->head)) {
      vmx_stream_t* s = j_list_entry(list->head.next, vmx_stream_t, link);
      j_list_del(&s->link);
      s->state.store(ST_DISCONNECTED);
      stream_wait_idle(list, s);
      taken.emplace_back(s, stream_opened(s).exchange(0));
    }
    j_mutex_unlock(list->mutex);
  }
  for (auto& [s, opened] : taken) {
    if (opened) __stream2_close(s);
    vmx_stream_unref(s);  // the list's
  }
  rtsp_watch_deinit();
}
