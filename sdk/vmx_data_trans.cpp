// Data-transfer sessions over the data channel, the upload sessions
// (firmware upgrade, parameter import) and the parameter export session.
//
// Lock order: the application's own lock, then a session's mutex, then a
// stream's mutex. No callback into the application is made while one of the
// library's session or stream locks is held.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "sdk/data_io.h"
#include "sdk/vmx_stream.h"
#include "sdk/vmx_test_seams.h"

struct tarn_data_trans {
  std::atomic<int32_t> count;
  std::atomic<uint32_t> seq;
  char host[64];
  uint16_t port;
  int timeout_given;
  void* user;
  const tarn_user_ops_t* uops;
  tarn_rsp_cb_t rsp;
  int sock;
  gsource_t* watcher;
  data_io_stream_t* stream;
  int timeout;
  int ka_ticks, idle_ticks;
  uint8_t* req;
  uint32_t req_len;  // header + body
  int state;         // 0 not answered, 1 answered, 2 failed
  int killed;
  j_mutex_t* mutex;
};

namespace {

std::atomic<int> g_data_timeout_override{0};

void put_header(uint8_t* h, uint16_t id, uint8_t flag, uint8_t reserved, uint32_t seq, uint32_t body_len) {
  wr16(h, id);
  h[2] = flag;
  h[3] = reserved;
  wr32(h + 4, seq);
  wr32(h + 8, body_len);
}

void __data_trans_watch_finalize(void* user) {
  auto* t = static_cast<tarn_data_trans_t*>(user);
  VMX_LOG_D("__data_trans_watch_finalize trans:%p\n", user);
  __data_trans_unref(t);
}

void __data_trans_timer_finalize(j_event_t* ev) {
  auto* t = static_cast<tarn_data_trans_t*>(ev->user_data);
  VMX_LOG_D("__data_trans_timer_finalize trans:%p\n", (void*)t);
  if (ev->fd >= 0) ::close(ev->fd);
  __data_trans_unref(t);
}

void __data_trans_rsp_cb(void* user, const uint8_t* msg, int err) {
  auto* t = static_cast<tarn_data_trans_t*>(user);
  j_mutex_lock(t->mutex);
  if (t->killed) {
    j_mutex_unlock(t->mutex);
    return;
  }
  if (msg) {
    uint16_t id = rd16(msg);
    t->idle_ticks = 0;
    if (id == 0) {
      VMX_LOG_D("TRANS KEEP id: 0x%04x\n", id);
      j_mutex_unlock(t->mutex);
      return;
    }
    VMX_LOG_D("TRANS RSP id: 0x%04x \n", id);
    t->state = 1;
  }
  j_mutex_unlock(t->mutex);
  t->rsp(t->user, msg, err);
}

// Called with the session mutex held; creates the stream on the connected
// socket and sends the opening request.
void __data_trans_make_stream(tarn_data_trans_t* t) {
  t->count.fetch_add(1);
  data_io_stream_t* st = data_io_stream_new(t->sock, t, t->timeout);
  st->handler = __data_trans_rsp_cb;
  st->user_fin = __data_trans_watch_finalize;
  t->sock = -1;
  t->stream = st;
  data_io_t* io0 = data_io_get(0);
  if (io0 && io0->loop) gsource_attach(&st->base, io0->loop);
  data_msg_write(st, t->req, int(t->req_len));
}

int __data_trans_tick(tarn_data_trans_t* t) {
  // Called with the session mutex held; returns with it released.
  data_io_stream_t* st = t->stream;
  if (data_msg_write(st, nullptr, 0) < 0) {
    t->state = 2;
    j_mutex_unlock(t->mutex);
    t->rsp(t->user, nullptr, -1);
    return 0;
  }
  ++t->ka_ticks;
  if (t->timeout * 0.2 <= t->ka_ticks) {
    uint8_t ka[DATA_HDR];
    put_header(ka, 0, 0, 0, t->seq.fetch_add(1) + 1, 0);
    gsource_ref(&st->base);
    j_mutex_unlock(t->mutex);
    int w = data_msg_write(st, ka, DATA_HDR);
    gsource_unref(&st->base);
    j_mutex_lock(t->mutex);
    if (w == 0) t->ka_ticks = 0;  // busy: try again on the next tick
    if (t->killed) {
      j_mutex_unlock(t->mutex);
      return 0;
    }
  }
  ++t->idle_ticks;
  if (t->idle_ticks < t->timeout) {
    j_mutex_unlock(t->mutex);
    return 1;
  }
  j_mutex_unlock(t->mutex);
  t->rsp(t->user, nullptr, -3);
  return 0;
}

int __data_trans_timer_cb(j_event_t* ev, int revents, void* user_data) {
  (void)ev;
  auto* t = static_cast<tarn_data_trans_t*>(user_data);
  j_mutex_lock(t->mutex);
  if (t->killed) {
    j_mutex_unlock(t->mutex);
    return 0;
  }
  if (t->stream) return __data_trans_tick(t);
  if (revents & J_EVENT_WRITE) {
    int soerr = 0;
    socklen_t len = sizeof soerr;
    if (getsockopt(t->sock, SOL_SOCKET, SO_ERROR, &soerr, &len) != 0 || soerr != 0) {
      // The connect failed: the watcher stops; the owner's supervision ends it.
      j_mutex_unlock(t->mutex);
      return 0;
    }
    __data_trans_make_stream(t);
    gsource_del_events(t->watcher, J_EVENT_READ | J_EVENT_WRITE);
    gsource_set_timer(t->watcher, 1.0);
    j_mutex_unlock(t->mutex);
    return 1;
  }
  j_mutex_unlock(t->mutex);
  t->rsp(t->user, nullptr, -2);
  return 0;
}

}  // namespace

void vmx_test_set_data_timeout(int seconds) { g_data_timeout_override.store(seconds < 0 ? 0 : seconds); }

tarn_data_trans_t* tarn_data_trans_new(const char* host, uint16_t port, int timeout, void* user,
                                       const tarn_user_ops_t* uops, tarn_rsp_cb_t rsp, uint16_t req_id,
                                       const uint8_t* body, uint32_t body_len) {
  auto* t = static_cast<tarn_data_trans_t*>(calloc(1, sizeof(tarn_data_trans_t)));
  if (!t) BUG();
  new (&t->count) std::atomic<int32_t>(1);
  new (&t->seq) std::atomic<uint32_t>(0);
  t->timeout = 5;
  t->mutex = j_mutex_new();
  t->sock = -1;
  VMX_LOG_D("tarn_data_trans_new trans:%p\n", (void*)t);
  snprintf(t->host, sizeof t->host, "%s", host ? host : "");
  t->port = port;
  t->timeout_given = timeout;
  int ovr = g_data_timeout_override.load();
  if (ovr > 0) timeout = ovr;
  if (timeout > 0) t->timeout = timeout;
  t->user = user;
  t->uops = uops;
  if (uops && uops->ref && user) uops->ref(user);
  t->rsp = rsp;
  if (body_len > DATA_MSG_MAX - DATA_HDR) body_len = DATA_MSG_MAX - DATA_HDR;
  t->req = static_cast<uint8_t*>(calloc(1, 4096 > DATA_HDR + body_len ? 4096 : DATA_HDR + body_len));
  if (!t->req) BUG();
  put_header(t->req, req_id, 1, 1, t->seq.fetch_add(1) + 1, body_len);
  if (body_len) memcpy(t->req + DATA_HDR, body, body_len);
  t->req_len = DATA_HDR + body_len;
  return t;
}

int tarn_data_trans_connect(tarn_data_trans_t* t) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -errno;
  sockaddr_in any{};
  any.sin_family = AF_INET;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0) {
    int e = errno;
    ::close(fd);
    return -e;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  j_mutex_lock(t->mutex);
  t->sock = fd;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(t->port);
  inet_pton(AF_INET, t->host, &a.sin_addr);
  int r = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  gsource_t* w;
  if (r != 0 && errno == EINPROGRESS) {
    // The watcher waits on a duplicate of the socket: the two loops never
    // share one descriptor number, and each closes its own.
    int wfd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (wfd < 0) {
      int e = errno;
      j_mutex_unlock(t->mutex);
      return -e;
    }
    w = gsource_new(J_EVENT_WRITE, int(sizeof(gsource_t)), wfd);
    w->interval = t->timeout * 1000;
  } else if (r != 0) {
    int e = errno;
    j_mutex_unlock(t->mutex);
    return -e;
  } else {
    w = gsource_new(0, int(sizeof(gsource_t)), -1);
    w->interval = 1000;
    __data_trans_make_stream(t);
  }
  t->count.fetch_add(1);
  w->user_data = t;
  w->dispatch = __data_trans_timer_cb;
  w->finalize = __data_trans_timer_finalize;
  t->watcher = w;
  data_io_t* io1 = data_io_get(1);
  if (io1 && io1->loop) gsource_attach(w, io1->loop);
  j_mutex_unlock(t->mutex);
  return 0;
}

int tarn_data_trans_send(tarn_data_trans_t* t, uint8_t* msg) {
  wr32(msg + 4, t->seq.fetch_add(1) + 1);
  msg[3] = 0;
  uint32_t body = rd32(msg + 8);
  j_mutex_lock(t->mutex);
  if (t->state != 1 || t->killed || !t->stream) {
    if (!t->killed) t->state = 2;
    j_mutex_unlock(t->mutex);
    return -1;
  }
  data_io_stream_t* st = t->stream;
  gsource_ref(&st->base);
  j_mutex_unlock(t->mutex);
  int r = data_msg_write(st, msg, int(DATA_HDR + body));
  gsource_unref(&st->base);
  if (r < 0) {
    j_mutex_lock(t->mutex);
    t->state = 2;
    j_mutex_unlock(t->mutex);
  }
  return r;
}

void __data_trans_kill(tarn_data_trans_t* t) {
  if (!t) return;
  j_mutex_lock(t->mutex);
  if (t->killed) {
    j_mutex_unlock(t->mutex);
    return;
  }
  t->killed = 1;
  VMX_LOG_D("__data_trans_kill trans:%p\n", (void*)t);
  gsource_t* w = t->watcher;
  data_io_stream_t* st = t->stream;
  t->watcher = nullptr;
  t->stream = nullptr;
  j_mutex_unlock(t->mutex);
  if (w) {
    if (w->loop) gsource_detach(w, w->loop);
    gsource_unref(w);
  }
  if (st) {
    j_mutex_lock(st->mutex);
    __atomic_store_n(&st->closing, 1, __ATOMIC_RELEASE);
    j_mutex_unlock(st->mutex);
    if (st->base.loop) gsource_detach(&st->base, st->base.loop);
    gsource_unref(&st->base);
  }
}

void __data_trans_unref(tarn_data_trans_t* t) {
  if (t->count.fetch_sub(1) != 1) return;
  VMX_LOG_D("__data_trans_unref free trans:%p\n", (void*)t);
  free(t->req);
  if (t->sock >= 0) ::close(t->sock);
  j_mutex_free(t->mutex);
  if (t->uops && t->uops->unref && t->user) t->uops->unref(t->user);
  free(t);
}

// ===========================================================================
// Uploads.

struct vmx_upload {
  int32_t count;
  int32_t state;
  j_refobj_fin_t finalizer;
  int ticks;
  int period;
  std::atomic<int> phase;  // 0 waiting, 1 sending, 2 all sent, 3 ended by a read failure
  vmx_file_cb_t file;
  vmx_progress_cb_t progress;
  tarn_data_trans_t* trans;
  int64_t size;
  int64_t sent;
  std::atomic<int> closed;
  uint16_t base_id;  // 0x0100 upgrade, 0x0800 import
};

struct vmx_upload_handle {
  vmx_upload* up;
  j_event_t* timer;
};

namespace {

constexpr int kChunk = 8192;

void up_ref(void* u) { j_refobj_ref(u); }
void up_unref(void* u) { j_refobj_unref(u); }
const tarn_user_ops_t kUploadOps = {up_ref, up_unref};

// The tick's end: runs once the timer source is freed, after its last tick,
// so the session the tick writes to is let go only here.
void up_timer_fin(void* data) {
  auto* up = static_cast<vmx_upload*>(data);
  if (up->trans) __data_trans_unref(up->trans);
  up->trans = nullptr;
  j_refobj_unref(up);
}

void up_fin(void* obj) {
  auto* up = static_cast<vmx_upload*>(obj);
  up->phase.~atomic();
  up->closed.~atomic();
}

void progress(vmx_upload* up, int v) {
  if (up->closed.load()) return;
  if (up->progress.cb) up->progress.cb(&up->progress, v);
}

void __tr_up_rsp_cb(void* user, const uint8_t* msg, int err) {
  auto* up = static_cast<vmx_upload*>(user);
  if (!msg) {
    progress(up, err);
    return;
  }
  uint16_t id = rd16(msg);
  uint32_t body_len = rd32(msg + 8);
  if (body_len < 4) return;  // too short to carry its value
  uint32_t v = rd32(msg + DATA_HDR);
  if (id == up->base_id + 1) {
    if (v == 0) {
      // A repeated acceptance does not reopen an upload its file ended.
      int waiting = 0;
      up->phase.compare_exchange_strong(waiting, 1);
      progress(up, 1);
    } else {
      progress(up, int(v));
    }
  } else if (id == up->base_id + 2) {
    progress(up, int(v));
  }
}

int __tr_up_send_cb(void* data) {
  auto* up = static_cast<vmx_upload*>(data);
  if (up->closed.load()) return 0;
  int phase = up->phase.load();
  if (phase == 0 || phase == 3) return 0;
  if (phase == 1) {
    if (up->sent >= up->size) {
      up->phase.store(2);
      return 0;
    }
    uint8_t buf[DATA_HDR + kChunk];
    int want = int(std::min<int64_t>(kChunk, up->size - up->sent));
    int len = want;
    int r = up->file.read ? up->file.read(&up->file, up->sent, buf + DATA_HDR, &len) : -1;
    if (r < 0 || len <= 0) {
      // The file ended before its announced size: end the upload once.
      up->phase.store(3);
      progress(up, -1);
      return 0;
    }
    if (len > want) len = want;
    put_header(buf, uint16_t(up->base_id + 3), 0, 0, 0, uint32_t(len));
    int w = tarn_data_trans_send(up->trans, buf);
    if (w == 1) return 0;  // the previous message is still on its way
    if (w < 0) {
      progress(up, -1);
      return 0;
    }
    up->sent += len;
  }
  if (++up->ticks > up->period) {
    uint8_t st[DATA_HDR];
    put_header(st, uint16_t(up->base_id + 2), 1, 0, 0, 0);
    int w = tarn_data_trans_send(up->trans, st);
    if (w == 1)
      up->ticks = up->period;  // try again on the next tick
    else
      up->ticks = 0;
    if (w < 0) progress(up, -1);
  }
  return 0;
}

vmx_upload_handle_t* upload_open(const char* url, const vmx_file_cb_t* file, const vmx_progress_cb_t* prog,
                                 bool firmware) {
  char host[64] = {0};
  int port = -1;
  vmx_net_url_parse(&port, nullptr, url, host, nullptr, nullptr, nullptr, nullptr, nullptr);
  auto* h = static_cast<vmx_upload_handle_t*>(calloc(1, sizeof(vmx_upload_handle_t)));
  if (!h) BUG();
  auto* up = static_cast<vmx_upload*>(calloc(1, sizeof(vmx_upload)));
  if (!up) BUG();
  new (&up->phase) std::atomic<int>(0);
  new (&up->closed) std::atomic<int>(0);
  up->count = 1;
  up->finalizer = up_fin;
  up->period = firmware ? 150 : 100;
  up->base_id = firmware ? 0x0100 : 0x0800;
  if (file) up->file = *file;
  if (prog) up->progress = *prog;
  up->size = up->file.size ? up->file.size(&up->file) : 0;
  if (up->size < 0) up->size = 0;

  uint8_t body[1284];
  memset(body, 0, sizeof body);
  size_t url_len = url ? strnlen(url, 1023) : 0;
  if (url_len) memcpy(body, url, url_len);
  uint32_t body_len;
  if (firmware) {
    // The file's first 256 bytes; the body is zeroed, so a shorter file
    // leaves zeros after its head.
    int len = 256;
    if (up->file.read) up->file.read(&up->file, 0, body + 1024, &len);
    wr32(body + 1280, uint32_t(up->size));
    body_len = 1284;
  } else {
    wr32(body + 1024, 1);
    wr32(body + 1028, uint32_t(up->size));
    body_len = 1032;
  }
  up->trans = tarn_data_trans_new(host, uint16_t(port < 0 ? 0 : port), 60, up, &kUploadOps, __tr_up_rsp_cb,
                                  up->base_id, body, body_len);
  tarn_data_trans_connect(up->trans);
  j_refobj_ref(up);
  h->up = up;
  h->timer = vmx_timer_start(__tr_up_send_cb, up, up_timer_fin, 20);
  return h;
}

}  // namespace

vmx_upload_handle_t* tarn_cu_net_upg_open(const char* url, const vmx_file_cb_t* file,
                                          const vmx_progress_cb_t* progress) {
  return upload_open(url, file, progress, true);
}

vmx_upload_handle_t* tarn_cu_net_import_param_open(const char* url, const vmx_file_cb_t* file,
                                                   const vmx_progress_cb_t* progress) {
  return upload_open(url, file, progress, false);
}

void tarn_cu_net_upg_close(vmx_upload_handle_t* h) {
  if (!h) return;
  vmx_upload* up = h->up;
  if (up) {
    up->closed.store(1);
    __data_trans_kill(up->trans);
    // The timer's end drops the session (a tick may still be running now).
    vmx_timer_stop(h->timer);
    j_refobj_unref(up);
  }
  free(h);
}

// ===========================================================================
// Parameter export.

namespace {

void st_ref(void* s) { vmx_stream_ref(static_cast<vmx_stream_t*>(s)); }
void st_unref(void* s) { vmx_stream_unref(s); }
const tarn_user_ops_t kStreamOps = {st_ref, st_unref};

void stream_event(vmx_stream_t* s, int id, int err, int size, void* data) {
  if (__atomic_load_n(&s->killed, __ATOMIC_SEQ_CST)) return;
  if (!s->cb.cb) return;
  vmx_event_t ev{id, err, size, data};
  s->cb.cb(&s->cb, &ev);
}

bool ensure_buf(vmx_stream_t* s, size_t need) {
  if (s->buf_cap >= need) return true;
  auto* nb = static_cast<uint8_t*>(realloc(s->buf, need));
  if (!nb) return false;
  s->buf = nb;
  s->buf_cap = need;
  return true;
}

uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint64_t le64(const uint8_t* p) { return uint64_t(le32(p)) | (uint64_t(le32(p + 4)) << 32); }

// Size of the item that starts with `head` (kinds 1-4, 6), 0 when the head
// is not one (bad magic, or too short).
size_t item_size(int kind, const uint8_t* head, size_t have, uint32_t no) {
  switch (kind) {
    case 1:
      if (have < 36) return 0;
      if (le16(head) != 0x55AA) {
        VMX_LOG_D("%s => drop packet cur:%d, magic:%x\n", __func__, int(no), le16(head));
        return 0;
      }
      return size_t(le32(head + 4)) + 36;
    case 2:
      if (have < 32) return 0;
      return le32(head + 24);
    case 3:
      if (have < 8) return 0;
      if (rd32(head) != 0x000055AA) {
        VMX_LOG_D("err, pic magic:0x%x\n", rd32(head));
        return 0;
      }
      return size_t(rd32(head + 4)) + 8;
    case 4:
      if (have < 32) return 0;
      if (le16(head) != 0x3448) return 0;
      return size_t(le32(head + 12)) + 32;
    case 6:
      if (have < 8) return 0;
      if (rd32(head) != 0x55AA55AA) {
        VMX_LOG_D("err, bin magic:%0#x\n", rd32(head));
        return 0;
      }
      return size_t(rd32(head + 4)) + 8;
    default:
      return 0;
  }
}

void deliver(vmx_stream_t* s, int kind, const uint8_t* item, size_t size) {
  if (kind == 3 || kind == 6) {
    if (kind == 6) VMX_LOG_D("completion param, size:%d\n", int(size - 8));
    else VMX_LOG_D("completion picture, size:%d\n", int(size - 8));
    stream_event(s, VMX_STREAM_DATA, 0, int(size - 8), const_cast<uint8_t*>(item + 8));
    return;
  }
  vmx_frm_hdr_t f{};
  if (kind == 1) {
    f.no = le16(item + 8);
    uint8_t type = item[3];
    f.time = uint32_t(le64(item + 20) / 1000);
    f.type = type;
    uint32_t psz = le32(item + 4);
    if (type >= 1 && type <= 3) {
      f.media = 0;
      f.width = le16(item + 32);
      f.height = le16(item + 34);
      f.ext = 0;
      f.size = psz >= 76 ? psz - 76 : 0;
      f.data = const_cast<uint8_t*>(item + 112 <= item + size ? item + 112 : item + size);
    } else {
      f.media = 2;
      f.width = 4104;
      f.height = 1;
      f.size = psz >= 4 ? psz - 4 : 0;
      f.data = const_cast<uint8_t*>(item + 40);
    }
    VMX_LOG_D("completion frame no:%d, type:%d, size:%d\n", f.no, type, int(size));
  } else if (kind == 2) {
    memcpy(&f, item, 24);
    uint32_t off = le32(item + 28);
    f.data = const_cast<uint8_t*>(item + (off < size ? off : size));
    f.nal = const_cast<uint8_t*>(item + 32);
    VMX_LOG_D("completion frame, size:%d\n", int(size));
  } else if (kind == 4) {
    uint8_t type = item[2];
    f.no = le16(item + 4);
    f.type = type == 7 ? 1 : type == 8 ? 2 : type == 11 ? 3 : type == 10 ? 4 : 5;
    f.time = uint32_t(le64(item + 16) / 1000);
    if (type == 7 || type == 8 || type == 11) {
      f.width = le16(item + 24);
      f.height = le16(item + 26);
      uint8_t codec = item[28];
      f.media = codec == 2 ? 4 : codec == 3 ? 1 : codec == 4 ? 6 : 0;
    } else if (type == 10) {
      f.media = 2;
      f.width = 4104;
      f.height = 1;
    } else {
      f.media = 5;
      f.width = 16;
      f.ext = le32(item + 8);
    }
    f.size = le32(item + 12);
    f.data = const_cast<uint8_t*>(item + 32);
    VMX_LOG_D("completion frame no:%d, type:%d, size:%d\n", f.no, type, int(size));
  }
  // The payload the header names lies inside the item, whatever its head
  // claims.
  const uint8_t* end = item + size;
  auto* d = static_cast<const uint8_t*>(f.data);
  if (d > end) d = end;
  f.data = const_cast<uint8_t*>(d);
  if (f.size > size_t(end - d)) f.size = uint32_t(end - d);
  stream_event(s, VMX_STREAM_DATA, 0, 0, &f);
}

void reassemble(vmx_stream_t* s, int kind, uint32_t no, const uint8_t* data, size_t dlen) {
  if (s->state.load() == 1) {
    if (no == uint32_t(s->ttl) + 1) {
      size_t left = s->size - s->counter;
      if (dlen > left) {
        // More data than the item has room for: the item is broken.
        VMX_LOG_D("%s => drop packet cur:%d, prev:%d\n", __func__, int(no), s->ttl);
        s->state.store(0);
        return;
      }
      memcpy(s->buf + s->counter, data, dlen);
      s->counter += dlen;
      s->ttl = int(no);
      if (s->counter == s->size) {
        s->state.store(0);
        deliver(s, kind, s->buf, s->size);
      } else {
        VMX_LOG_D("count:  %d, size:   %d\n", int(s->counter), int(s->size));
      }
      return;
    }
    VMX_LOG_D("%s => drop packet cur:%d, prev:%d\n", __func__, int(no), s->ttl);
    s->state.store(0);
  }
  s->ttl = int(no);
  size_t size = item_size(kind, data, dlen, no);
  if (size == 0 || size < (kind == 1 ? 36u : kind == 4 || kind == 2 ? 32u : 8u)) return;
  if (size > VMX_EXPORT_ITEM_MAX) {
    VMX_LOG_D("%s => drop packet cur:%d, prev:%d\n", __func__, int(no), s->ttl);
    return;
  }
  if (dlen > size) return;  // a packet larger than its own item
  if (dlen == size) {
    deliver(s, kind, data, size);
    return;
  }
  if (!ensure_buf(s, size + 36)) return;
  memcpy(s->buf, data, dlen);
  s->counter = dlen;
  s->size = size;
  s->state.store(1);
  if (kind == 1 || kind == 4)
    VMX_LOG_D("incompletion frame, continue frame no:%d, type:%d, size:%d\n",
              kind == 1 ? le16(data + 8) : le16(data + 4), kind == 1 ? data[3] : data[2], int(size));
  else
    VMX_LOG_D("incompletion frame, size:%d\n", int(size));
}

void __tr_down_rsp_cb(void* user, const uint8_t* msg, int err) {
  auto* s = static_cast<vmx_stream_t*>(user);
  if (!msg) {
    stream_event(s, VMX_STREAM_CLOSE, err, 0, nullptr);
    return;
  }
  uint16_t id = rd16(msg);
  uint32_t body_len = rd32(msg + 8);
  const uint8_t* body = msg + DATA_HDR;
  if (id == 0x0301) {
    if (body_len < 4) return;
    uint32_t r = rd32(body);
    if (r == 0)
      stream_event(s, VMX_STREAM_OPEN, 0, 0, nullptr);
    else
      stream_event(s, VMX_STREAM_CLOSE, int(r), 0, nullptr);
    return;
  }
  if (id != 0x0303 || body_len < 12) return;
  uint32_t no = rd32(body);
  int kind = body[4];
  int end = body[5];
  uint32_t dlen = rd32(body + 8);
  if (end) {
    stream_event(s, VMX_STREAM_CLOSE, 0, 0, nullptr);
    return;
  }
  if (dlen > body_len - 12) return;  // claims more than the packet holds
  if (kind == 5) {
    VMX_LOG_D("warning, agw data cb: no %d type %d proto %d size %d\n", int(no), kind, 0, int(dlen));
    return;
  }
  if (kind < 1 || kind > 6) return;
  reassemble(s, kind, no, body + 12, dlen);
}

}  // namespace

int tarn_cu_net_export_param_open(vmx_stream_t* s, const char* url) {
  char host[64] = {0}, prop[128] = {0};
  int port = -1, p1 = -1, p2 = -1, p3 = -1, start = -1, end = -1;
  vmx_net_url_parse(&port, &p1, url, host, &p2, &p3, &start, &end, prop);
  uint8_t body[1176];
  memset(body, 0, sizeof body);
  size_t url_len = url ? strnlen(url, 1023) : 0;
  if (url_len) memcpy(body, url, url_len);
  wr32(body + 1024, 5);
  memcpy(body + 1028, prop, strnlen(prop, 127));
  wr32(body + 1156, uint32_t(p1));
  wr32(body + 1160, uint32_t(p2));
  wr32(body + 1164, uint32_t(p3));
  wr32(body + 1168, uint32_t(start));
  wr32(body + 1172, uint32_t(end));
  auto* t = tarn_data_trans_new(host, uint16_t(port < 0 ? 0 : port), s->timeout, s, &kStreamOps, __tr_down_rsp_cb,
                                0x0300, body, sizeof body);
  s->session = t;
  tarn_data_trans_connect(t);
  return 0;
}

void tarn_cu_net_export_param_close(vmx_stream_t* s) {
  if (!s) return;
  // No stream event starts after the close.
  __atomic_store_n(&s->killed, 1, __ATOMIC_SEQ_CST);
  auto* t = static_cast<tarn_data_trans_t*>(s->session);
  s->session = nullptr;
  if (t) {
    __data_trans_kill(t);
    __data_trans_unref(t);
  }
  // The reassembly buffer goes with the stream's last reference: the channel
  // thread may still be using it until the session lets go of the stream.
  vmx_stream_unref(s);
}
