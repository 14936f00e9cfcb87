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
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <vector>

#include "sdk/data_io.h"
#include "sdk/data_trans.h"
#include "sdk/data_wire.h"
#include "sdk/item_table.h"
#include "sdk/vmx_stream.h"
#include "sdk/vmx_test_seams.h"

struct tarn_data_trans {
  tarn_data_trans(const char* host_, uint16_t port_, int timeout_, void* user_, const tarn_user_ops_t* uops_,
                  tarn_rsp_cb_t rsp_, uint16_t req_id, const uint8_t* body, uint32_t body_len);
  ~tarn_data_trans();
  tarn_data_trans(const tarn_data_trans&) = delete;
  tarn_data_trans& operator=(const tarn_data_trans&) = delete;

  // Sequence number of the next message sent.
  uint32_t next_seq() { return seq.fetch_add(1) + 1; }

  std::atomic<int32_t> count{1};
  std::atomic<uint32_t> seq{0};
  char host[64] = {};
  uint16_t port = 0;
  int timeout_given = 0;
  void* user = nullptr;
  const tarn_user_ops_t* uops = nullptr;
  tarn_rsp_cb_t rsp = nullptr;
  int sock = -1;
  gsource_t* watcher = nullptr;
  data_io_stream_t* stream = nullptr;
  int timeout = 5;
  int ka_ticks = 0, idle_ticks = 0;
  std::vector<uint8_t> req;  // the opening request, header + body
  int state = 0;             // 0 not answered, 1 answered, 2 failed
  int killed = 0;
  j_mutex_t* mutex = j_mutex_new();
};

namespace {

std::atomic<int> g_data_timeout_override{0};
// Sessions made and not yet freed.
std::atomic<int> g_sessions_alive{0};

}  // namespace

tarn_data_trans::tarn_data_trans(const char* host_, uint16_t port_, int timeout_, void* user_,
                                 const tarn_user_ops_t* uops_, tarn_rsp_cb_t rsp_, uint16_t req_id,
                                 const uint8_t* body, uint32_t body_len)
    : port(port_), timeout_given(timeout_), user(user_), uops(uops_), rsp(rsp_) {
  g_sessions_alive.fetch_add(1);
  copy_bounded(host, sizeof host, host_);
  int ovr = g_data_timeout_override.load();
  if (ovr > 0) timeout_ = ovr;
  if (timeout_ > 0) timeout = timeout_;
  if (uops && uops->ref && user) uops->ref(user);
  if (body_len > DATA_MSG_MAX - DATA_HDR) body_len = DATA_MSG_MAX - DATA_HDR;
  req.assign(DATA_HDR + body_len, 0);
  write_data_header(req.data(), data_header{req_id, 1, 1, next_seq(), body_len});
  if (body_len) memcpy(req.data() + DATA_HDR, body, body_len);
}

tarn_data_trans::~tarn_data_trans() {
  if (sock >= 0) ::close(sock);
  j_mutex_free(mutex);
  if (uops && uops->unref && user) uops->unref(user);
  g_sessions_alive.fetch_sub(1);
}

namespace {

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

// Under the session's lock: takes note of what the stream received. False
// when it ends here (the session is killed, or a keepalive came in); true
// when it goes on to the answer handler.
bool note_arrival(tarn_data_trans_t* t, const uint8_t* msg) {
  if (t->killed) return false;
  if (!msg) return true;
  uint16_t id = read_data_header(msg).id;
  t->idle_ticks = 0;
  if (id == DATA_ID_KEEPALIVE) {
    VMX_LOG_D("TRANS KEEP id: 0x%04x\n", id);
    return false;
  }
  VMX_LOG_D("TRANS RSP id: 0x%04x \n", id);
  t->state = 1;
  return true;
}

void __data_trans_rsp_cb(void* user, const uint8_t* msg, int err) {
  auto* t = static_cast<tarn_data_trans_t*>(user);
  bool pass;
  {
    j_mutex_guard g(t->mutex);
    pass = note_arrival(t, msg);
  }
  if (pass) t->rsp(t->user, msg, err);
}

// Under the session's lock: puts a stream on the connected socket and
// attaches it to the stream loop. The caller writes the opening request
// once the lock is let go.
data_io_stream_t* __data_trans_make_stream(tarn_data_trans_t* t) {
  t->count.fetch_add(1);
  data_io_stream_t* st = data_io_stream_new(t->sock, t, t->timeout);
  st->handler = __data_trans_rsp_cb;
  st->user_fin = __data_trans_watch_finalize;
  t->sock = -1;
  t->stream = st;
  data_io_t* io0 = data_io_get(0);
  if (io0 && io0->loop) gsource_attach(&st->base, io0->loop);
  return st;
}

// What one turn of the watcher decided under the session's lock; it is
// carried out once the lock is let go.
struct watcher_turn {
  enum class write { none, request, keepalive };
  int result = 0;  // 1 keep watching, 0 leave the loop
  int report = 0;  // non-zero: the answer handler gets this error
  write what = write::none;
  data_io_stream_t* stream = nullptr;  // referenced while a write is due
  uint8_t keepalive[DATA_HDR] = {};
};

watcher_turn stop_watching(int report = 0) {
  watcher_turn turn;
  turn.report = report;
  return turn;
}

// Under the session's lock: plans a write on the session's stream.
watcher_turn write_then(watcher_turn::write what, data_io_stream_t* st, int result) {
  watcher_turn turn;
  turn.result = result;
  turn.what = what;
  turn.stream = st;
  gsource_ref(&st->base);
  return turn;
}

// Under the session's lock: one more second without a message.
watcher_turn count_idle_tick(tarn_data_trans_t* t) {
  if (++t->idle_ticks < t->timeout) {
    watcher_turn turn;
    turn.result = 1;
    return turn;
  }
  return stop_watching(-3);
}

// Under the session's lock: the 1 s tick of a connected session.
watcher_turn tick_decide(tarn_data_trans_t* t) {
  // Pushes what an earlier write left queued; never waits on the socket.
  if (data_msg_write(t->stream, nullptr, 0) < 0) {
    t->state = 2;
    return stop_watching(-1);
  }
  if (t->timeout * 0.2 <= ++t->ka_ticks) {
    watcher_turn turn = write_then(watcher_turn::write::keepalive, t->stream, 0);
    write_data_header(turn.keepalive, data_header{DATA_ID_KEEPALIVE, 0, 0, t->next_seq(), 0});
    return turn;
  }
  return count_idle_tick(t);
}

// Under the session's lock, after the keepalive write gave `written`.
watcher_turn tick_after_keepalive(tarn_data_trans_t* t, int written) {
  if (written == 0) t->ka_ticks = 0;  // busy: try again on the next tick
  if (t->killed) return stop_watching();
  return count_idle_tick(t);
}

// Under the session's lock: the connect completed.
watcher_turn connected_decide(tarn_data_trans_t* t) {
  int soerr = 0;
  socklen_t len = sizeof soerr;
  if (getsockopt(t->sock, SOL_SOCKET, SO_ERROR, &soerr, &len) != 0 || soerr != 0) {
    // The connect failed: the watcher stops; the owner's supervision ends it.
    return stop_watching();
  }
  data_io_stream_t* st = __data_trans_make_stream(t);
  gsource_del_events(t->watcher, J_EVENT_READ | J_EVENT_WRITE);
  gsource_set_timer(t->watcher, 1.0);
  return write_then(watcher_turn::write::request, st, 1);
}

watcher_turn watcher_decide(tarn_data_trans_t* t, int revents) {
  if (t->killed) return stop_watching();
  if (t->stream) return tick_decide(t);
  if (revents & J_EVENT_WRITE) return connected_decide(t);
  return stop_watching(-2);  // the connect wait ran out
}

int __data_trans_timer_cb(j_event_t* ev, int revents, void* user_data) {
  (void)ev;
  auto* t = static_cast<tarn_data_trans_t*>(user_data);
  watcher_turn turn;
  {
    j_mutex_guard g(t->mutex);
    turn = watcher_decide(t, revents);
  }
  if (turn.what == watcher_turn::write::request) {
    data_msg_write(turn.stream, t->req.data(), int(t->req.size()));
    gsource_unref(&turn.stream->base);
  } else if (turn.what == watcher_turn::write::keepalive) {
    int w = data_msg_write(turn.stream, turn.keepalive, DATA_HDR);
    gsource_unref(&turn.stream->base);
    j_mutex_guard g(t->mutex);
    turn = tick_after_keepalive(t, w);
  }
  if (turn.report) t->rsp(t->user, nullptr, turn.report);
  return turn.result;
}

// Under the session's lock: connects the session's socket `fd` and puts the
// watcher on the watcher loop. A connect that completes at once opens the
// stream (given back in *opened, referenced). 0 or a negative error.
int start_connect(tarn_data_trans_t* t, int fd, data_io_stream_t** opened) {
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
    if (wfd < 0) return -errno;
    w = gsource_new(J_EVENT_WRITE, int(sizeof(gsource_t)), wfd);
    w->interval = t->timeout * 1000;
  } else if (r != 0) {
    return -errno;
  } else {
    w = gsource_new(0, int(sizeof(gsource_t)), -1);
    w->interval = 1000;
    *opened = __data_trans_make_stream(t);
    gsource_ref(&(*opened)->base);
  }
  t->count.fetch_add(1);
  w->user_data = t;
  w->dispatch = __data_trans_timer_cb;
  w->finalize = __data_trans_timer_finalize;
  t->watcher = w;
  data_io_t* io1 = data_io_get(1);
  if (io1 && io1->loop) gsource_attach(w, io1->loop);
  return 0;
}

}  // namespace

void vmx_test_set_data_timeout(int seconds) { g_data_timeout_override.store(seconds < 0 ? 0 : seconds); }

int vmx_test_data_sessions_alive(void) { return g_sessions_alive.load(); }

tarn_data_trans_t* tarn_data_trans_new(const char* host, uint16_t port, int timeout, void* user,
                                       const tarn_user_ops_t* uops, tarn_rsp_cb_t rsp, uint16_t req_id,
                                       const uint8_t* body, uint32_t body_len) {
  auto* t = new tarn_data_trans(host, port, timeout, user, uops, rsp, req_id, body, body_len);
  VMX_LOG_D("tarn_data_trans_new trans:%p\n", (void*)t);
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
  data_io_stream_t* opened = nullptr;
  int r;
  {
    j_mutex_guard g(t->mutex);
    r = start_connect(t, fd, &opened);
  }
  if (opened) {
    data_msg_write(opened, t->req.data(), int(t->req.size()));
    gsource_unref(&opened->base);
  }
  return r;
}

int tarn_data_trans_send(tarn_data_trans_t* t, uint8_t* msg) {
  data_header h = read_data_header(msg);
  h.seq = t->next_seq();
  h.reserved = 0;
  write_data_header(msg, h);
  data_io_stream_t* st = nullptr;
  {
    j_mutex_guard g(t->mutex);
    if (t->state == 1 && !t->killed && t->stream) {
      st = t->stream;
      gsource_ref(&st->base);
    } else if (!t->killed) {
      t->state = 2;
    }
  }
  if (!st) return -1;
  int r = data_msg_write(st, msg, int(DATA_HDR + h.body_len));
  gsource_unref(&st->base);
  if (r < 0) {
    j_mutex_guard g(t->mutex);
    t->state = 2;
  }
  return r;
}

void __data_trans_kill(tarn_data_trans_t* t) {
  if (!t) return;
  gsource_t* w;
  data_io_stream_t* st;
  {
    j_mutex_guard g(t->mutex);
    if (t->killed) return;
    t->killed = 1;
    VMX_LOG_D("__data_trans_kill trans:%p\n", (void*)t);
    w = t->watcher;
    st = t->stream;
    t->watcher = nullptr;
    t->stream = nullptr;
  }
  if (w) {
    if (w->loop) gsource_detach(w, w->loop);
    gsource_unref(w);
  }
  if (st) {
    {
      j_mutex_guard g(st->mutex);
      __atomic_store_n(&st->closing, 1, __ATOMIC_RELEASE);
    }
    if (st->base.loop) gsource_detach(&st->base, st->base.loop);
    gsource_unref(&st->base);
  }
}

void __data_trans_unref(tarn_data_trans_t* t) {
  if (t->count.fetch_sub(1) != 1) return;
  VMX_LOG_D("__data_trans_unref free trans:%p\n", (void*)t);
  delete t;
}

// ===========================================================================
// Uploads.

vmx_upload::vmx_upload(bool firmware, const vmx_file_cb_t* file_, const vmx_progress_cb_t* progress_)
    : period(firmware ? 150 : 100), base_id(firmware ? DATA_ID_UPGRADE : DATA_ID_IMPORT) {
  if (file_) file = *file_;
  if (progress_) progress = *progress_;
  size = file.size ? file.size(&file) : 0;
  if (size < 0) size = 0;
}

vmx_upload* vmx_upload::make(bool firmware, const vmx_file_cb_t* file, const vmx_progress_cb_t* progress) {
  void* mem = malloc(sizeof(vmx_upload));
  if (!mem) BUG();
  return new (mem) vmx_upload(firmware, file, progress);
}

struct vmx_upload_handle {
  vmx_upload* up;
  j_event_t* timer;
};

namespace {

constexpr int kChunk = 8192;

// Test hook run by a tick between its decision to read and the read.
std::atomic<void (*)(void*)> g_read_hook{nullptr};
std::atomic<void*> g_read_hook_arg{nullptr};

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

// A file or progress callback is made only while the upload is open: the
// closed mark is read right before the call, with nothing of the library in
// between.
void progress(vmx_upload* up, int v) {
  if (up->closed.load()) return;
  if (up->progress.cb) up->progress.cb(&up->progress, v);
}

// Reads the file's next bytes (see vmx_file_cb_t::read); -1 once the upload
// is closed.
int read_file(vmx_upload* up, void* buf, int* len) {
  if (auto hook = g_read_hook.load()) hook(g_read_hook_arg.load());
  if (up->closed.load() || !up->file.read) return -1;
  return up->file.read(&up->file, up->sent, buf, len);
}

}  // namespace

void __tr_up_rsp_cb(void* user, const uint8_t* msg, int err) {
  auto* up = static_cast<vmx_upload*>(user);
  if (!msg) {
    progress(up, err);
    return;
  }
  data_header h = read_data_header(msg);
  if (h.body_len < answer_value::kSize) return;  // too short to carry its value
  uint32_t v = read_answer_value(msg + DATA_HDR).value;
  if (h.id == up->base_id + DATA_UPLOAD_ANSWER) {
    if (v == 0) {
      // A repeated acceptance does not reopen an upload its file ended.
      int waiting = 0;
      up->phase.compare_exchange_strong(waiting, 1);
      progress(up, 1);
    } else {
      progress(up, int(v));
    }
  } else if (h.id == up->base_id + DATA_UPLOAD_STATUS) {
    progress(up, int(v));
  }
}

namespace {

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
    int r = read_file(up, buf + DATA_HDR, &len);
    if (up->closed.load()) return 0;
    if (r < 0 || len <= 0) {
      // The file ended before its announced size: end the upload once.
      up->phase.store(3);
      progress(up, -1);
      return 0;
    }
    if (len > want) len = want;
    write_data_header(buf, data_header{uint16_t(up->base_id + DATA_UPLOAD_CHUNK), 0, 0, 0, uint32_t(len)});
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
    write_data_header(st, data_header{uint16_t(up->base_id + DATA_UPLOAD_STATUS), 1, 0, 0, 0});
    int w = tarn_data_trans_send(up->trans, st);
    if (w == 1)
      up->ticks = up->period;  // try again on the next tick
    else
      up->ticks = 0;
    if (w < 0) progress(up, -1);
  }
  return 0;
}

// The opening request's body of either kind.
std::vector<uint8_t> upload_request_body(vmx_upload* up, const char* url, bool firmware) {
  std::vector<uint8_t> body;
  if (firmware) {
    upgrade_request_body b{};
    copy_bounded(b.url, sizeof b.url, url);
    // The file's first bytes; a shorter file leaves zeros after its head.
    int len = int(sizeof b.file_head);
    if (up->file.read) up->file.read(&up->file, 0, b.file_head, &len);
    b.file_size = uint32_t(up->size);
    body.resize(upgrade_request_body::kSize);
    write_upgrade_request_body(body.data(), b);
  } else {
    import_request_body b{};
    copy_bounded(b.url, sizeof b.url, url);
    b.value = import_request_body::kValue;
    b.file_size = uint32_t(up->size);
    body.resize(import_request_body::kSize);
    write_import_request_body(body.data(), b);
  }
  return body;
}

vmx_upload_handle_t* upload_open(const char* url, const vmx_file_cb_t* file, const vmx_progress_cb_t* prog,
                                 bool firmware) {
  vmx_api_gate gate;
  if (!gate) return nullptr;
  char host[64] = {0};
  int port = -1;
  vmx_net_url_parse(&port, nullptr, url, host, nullptr, nullptr, nullptr, nullptr, nullptr);
  vmx_upload* up = vmx_upload::make(firmware, file, prog);
  std::vector<uint8_t> body = upload_request_body(up, url, firmware);
  up->trans = tarn_data_trans_new(host, uint16_t(port < 0 ? 0 : port), 60, up, &kUploadOps, __tr_up_rsp_cb,
                                  up->base_id, body.data(), uint32_t(body.size()));
  tarn_data_trans_connect(up->trans);
  j_refobj_ref(up);
  return new vmx_upload_handle{up, vmx_timer_start(__tr_up_send_cb, up, up_timer_fin, 20)};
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
  delete h;
}

void vmx_test_set_upload_read_hook(void (*hook)(void* arg), void* arg) {
  g_read_hook.store(nullptr);
  g_read_hook_arg.store(arg);
  g_read_hook.store(hook);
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

// Room for the first `need` bytes of an item of `size` bytes. The buffer
// grows with the data that arrives (at least doubling, never past the item),
// so that the size a packet announces reserves nothing by itself.
bool ensure_buf(vmx_stream_t* s, size_t need, size_t size) {
  if (s->buf_cap >= need) return true;
  size_t cap = std::max(need, std::min(size, std::max<size_t>(2 * s->buf_cap, 64 * 1024)));
  auto* nb = static_cast<uint8_t*>(realloc(s->buf, cap));
  if (!nb) return false;
  s->buf = nb;
  s->buf_cap = cap;
  return true;
}

// True when the item of `size` bytes holds the `head` bytes its deliverer
// reads; the reassembly never completes a shorter one.
bool holds_head(size_t size, size_t head) {
  if (size >= head) return true;
  VMX_LOG_D("err, item of %d bytes, head of %d\n", int(size), int(head));
  return false;
}

// Delivers a frame: the payload the header names lies inside the item,
// whatever its head claims.
void deliver_frame(vmx_stream_t* s, vmx_frm_hdr_t& f, const uint8_t* item, size_t size, size_t payload_at) {
  payload_at = std::min(payload_at, size);
  f.data = const_cast<uint8_t*>(item + payload_at);
  if (f.size > size - payload_at) f.size = uint32_t(size - payload_at);
  stream_event(s, VMX_STREAM_DATA, 0, 0, &f);
}

void deliver_recorder_frame(vmx_stream_t* s, const uint8_t* item, size_t size) {
  if (!holds_head(size, recorder_frame_head::kSize)) return;
  recorder_frame_head h = read_recorder_frame_head(item);
  vmx_frm_hdr_t f{};
  f.no = h.frame_no;
  f.time = uint32_t(h.time / 1000);
  f.type = h.frame_type;
  size_t payload_at;
  if (h.frame_type >= 1 && h.frame_type <= 3) {
    f.media = 0;
    f.width = h.width;
    f.height = h.height;
    f.ext = 0;
    f.size = h.payload_size >= 76 ? h.payload_size - 76 : 0;
    payload_at = 112;
  } else {
    f.media = 2;
    f.width = 4104;
    f.height = 1;
    f.size = h.payload_size >= 4 ? h.payload_size - 4 : 0;
    payload_at = 40;
  }
  VMX_LOG_D("completion frame no:%d, type:%d, size:%d\n", f.no, h.frame_type, int(size));
  deliver_frame(s, f, item, size, payload_at);
}

void deliver_platform_frame(vmx_stream_t* s, const uint8_t* item, size_t size) {
  if (!holds_head(size, platform_frame_head::kSize)) return;
  platform_frame_head h = read_platform_frame_head(item);
  vmx_frm_hdr_t f{};
  f.no = h.no;
  f.media = h.media;
  f.time = h.time;
  f.type = h.type;
  memcpy(f.pad, h.pad, sizeof f.pad);
  f.width = h.width;
  f.height = h.height;
  f.ext = h.ext;
  f.size = h.size;
  f.nal = const_cast<uint8_t*>(item + platform_frame_head::kSize);
  VMX_LOG_D("completion frame, size:%d\n", int(size));
  deliver_frame(s, f, item, size, h.data_offset);
}

void deliver_camera_frame(vmx_stream_t* s, const uint8_t* item, size_t size) {
  if (!holds_head(size, camera_frame_head::kSize)) return;
  camera_frame_head h = read_camera_frame_head(item);
  uint8_t type = h.frame_type;
  vmx_frm_hdr_t f{};
  f.no = h.frame_no;
  f.type = type == 7 ? 1 : type == 8 ? 2 : type == 11 ? 3 : type == 10 ? 4 : 5;
  f.time = uint32_t(h.time / 1000);
  if (type == 7 || type == 8 || type == 11) {
    f.width = h.width;
    f.height = h.height;
    f.media = h.codec == 2 ? 4 : h.codec == 3 ? 1 : h.codec == 4 ? 6 : 0;
  } else if (type == 10) {
    f.media = 2;
    f.width = 4104;
    f.height = 1;
  } else {
    f.media = 5;
    f.width = 16;
    f.ext = h.ext;
  }
  f.size = h.payload_size;
  VMX_LOG_D("completion frame no:%d, type:%d, size:%d\n", f.no, type, int(size));
  deliver_frame(s, f, item, size, camera_frame_head::kSize);
}

void deliver_file_item(vmx_stream_t* s, const uint8_t* item, size_t size) {
  if (!holds_head(size, file_item_head::kSize)) return;
  stream_event(s, VMX_STREAM_DATA, 0, int(size - file_item_head::kSize),
               const_cast<uint8_t*>(item + file_item_head::kSize));
}

void deliver_picture(vmx_stream_t* s, const uint8_t* item, size_t size) {
  VMX_LOG_D("completion picture, size:%d\n", int(size - file_item_head::kSize));
  deliver_file_item(s, item, size);
}

void deliver_param_file(vmx_stream_t* s, const uint8_t* item, size_t size) {
  VMX_LOG_D("completion param, size:%d\n", int(size - file_item_head::kSize));
  deliver_file_item(s, item, size);
}

uint32_t le16_magic(const uint8_t* head) { return wire_reader(head).le16(); }
uint32_t be32_magic(const uint8_t* head) { return wire_reader(head).be32(); }

void recorder_magic_mismatch(uint32_t got, uint32_t no) {
  VMX_LOG_D("%s => drop packet cur:%d, magic:%x\n", __func__, int(no), got);
}
void picture_magic_mismatch(uint32_t got, uint32_t) { VMX_LOG_D("err, pic magic:0x%x\n", got); }
void param_magic_mismatch(uint32_t got, uint32_t) { VMX_LOG_D("err, bin magic:%0#x\n", got); }

size_t recorder_frame_size(const uint8_t* head) {
  return size_t(read_recorder_frame_head(head).payload_size) + recorder_frame_head::kSize;
}
size_t platform_frame_size(const uint8_t* head) { return read_platform_frame_head(head).item_size; }
size_t camera_frame_size(const uint8_t* head) {
  return size_t(read_camera_frame_head(head).payload_size) + camera_frame_head::kSize;
}
size_t file_item_size(const uint8_t* head) {
  return size_t(read_file_item_head(head).size) + file_item_head::kSize;
}

// The kinds of item a download reassembles. Kind 5 (gateway data) is only
// logged where the packets come in.
const item_handler<vmx_stream_t> kDownloadItems[] = {
    {1, recorder_frame_head::kSize, {le16_magic, recorder_frame_head::kMagic, recorder_magic_mismatch},
     recorder_frame_size, deliver_recorder_frame},
    {2, platform_frame_head::kSize, {nullptr, 0, nullptr}, platform_frame_size, deliver_platform_frame},
    {3, file_item_head::kSize, {be32_magic, file_item_head::kPictureMagic, picture_magic_mismatch}, file_item_size,
     deliver_picture},
    {4, camera_frame_head::kSize, {le16_magic, camera_frame_head::kMagic, nullptr}, camera_frame_size,
     deliver_camera_frame},
    {6, file_item_head::kSize, {be32_magic, file_item_head::kParamMagic, param_magic_mismatch}, file_item_size,
     deliver_param_file},
};

void log_incomplete(int kind, const uint8_t* head, size_t size) {
  if (kind == 1) {
    recorder_frame_head h = read_recorder_frame_head(head);
    VMX_LOG_D("incompletion frame, continue frame no:%d, type:%d, size:%d\n", h.frame_no, h.frame_type, int(size));
  } else if (kind == 4) {
    camera_frame_head h = read_camera_frame_head(head);
    VMX_LOG_D("incompletion frame, continue frame no:%d, type:%d, size:%d\n", h.frame_no, h.frame_type, int(size));
  } else {
    VMX_LOG_D("incompletion frame, size:%d\n", int(size));
  }
}

// An item is gathered from consecutive packets of the kind it began with and
// delivered as that kind. A packet with another number or of another kind
// breaks the item in progress, and is then taken as the first of a new item.
void reassemble(vmx_stream_t* s, const item_handler<vmx_stream_t>& row, uint32_t no, const uint8_t* data,
                size_t dlen) {
  if (s->state.load() == 1) {
    if (row.kind != s->item_kind) {
      VMX_LOG_D("%s => drop packet cur:%d, kind:%d, item kind:%d\n", __func__, int(no), row.kind, s->item_kind);
      s->state.store(0);
    } else if (no == uint32_t(s->ttl) + 1) {
      size_t left = s->size - s->counter;
      if (dlen > left) {
        // More data than the item has room for: the item is broken.
        VMX_LOG_D("%s => drop packet cur:%d, prev:%d\n", __func__, int(no), s->ttl);
        s->state.store(0);
        return;
      }
      if (!ensure_buf(s, s->counter + dlen, s->size)) {
        s->state.store(0);
        return;
      }
      memcpy(s->buf + s->counter, data, dlen);
      s->counter += dlen;
      s->ttl = int(no);
      if (s->counter == s->size) {
        s->state.store(0);
        row.deliver(s, s->buf, s->size);
      } else {
        VMX_LOG_D("count:  %d, size:   %d\n", int(s->counter), int(s->size));
      }
      return;
    } else {
      VMX_LOG_D("%s => drop packet cur:%d, prev:%d\n", __func__, int(no), s->ttl);
      s->state.store(0);
    }
  }
  s->ttl = int(no);
  size_t size = item_handler_size(row, data, dlen, no);
  if (size == 0) return;
  if (size > VMX_EXPORT_ITEM_MAX) {
    VMX_LOG_D("%s => drop packet cur:%d, prev:%d\n", __func__, int(no), s->ttl);
    return;
  }
  if (dlen > size) return;  // a packet larger than its own item
  if (dlen == size) {
    row.deliver(s, data, size);
    return;
  }
  if (!ensure_buf(s, dlen, size)) return;
  memcpy(s->buf, data, dlen);
  s->counter = dlen;
  s->size = size;
  s->item_kind = row.kind;
  s->state.store(1);
  log_incomplete(row.kind, data, size);
}

}  // namespace

int vmx_test_deliver_download_item(vmx_stream_t* s, int kind, const uint8_t* item, size_t size) {
  const item_handler<vmx_stream_t>* row = item_handler_for(kDownloadItems, kind);
  if (!row) return -1;
  row->deliver(s, item, size);
  return 0;
}

void __tr_down_rsp_cb(void* user, const uint8_t* msg, int err) {
  auto* s = static_cast<vmx_stream_t*>(user);
  if (!msg) {
    stream_event(s, VMX_STREAM_CLOSE, err, 0, nullptr);
    return;
  }
  data_header h = read_data_header(msg);
  const uint8_t* body = msg + DATA_HDR;
  if (h.id == DATA_ID_EXPORT_RESULT) {
    if (h.body_len < answer_value::kSize) return;
    uint32_t r = read_answer_value(body).value;
    if (r == 0)
      stream_event(s, VMX_STREAM_OPEN, 0, 0, nullptr);
    else
      stream_event(s, VMX_STREAM_CLOSE, int(r), 0, nullptr);
    return;
  }
  if (h.id != DATA_ID_EXPORT_PACKET || h.body_len < export_packet_head::kSize) return;
  export_packet_head p = read_export_packet_head(body);
  if (p.end) {
    stream_event(s, VMX_STREAM_CLOSE, 0, 0, nullptr);
    return;
  }
  if (p.data_len > h.body_len - export_packet_head::kSize) return;  // claims more than the packet holds
  if (p.kind == 5) {
    VMX_LOG_D("warning, agw data cb: no %d type %d proto %d size %d\n", int(p.no), p.kind, 0, int(p.data_len));
    return;
  }
  const item_handler<vmx_stream_t>* row = item_handler_for(kDownloadItems, p.kind);
  if (!row) return;
  reassemble(s, *row, p.no, body + export_packet_head::kSize, p.data_len);
}

int tarn_cu_net_export_param_open(vmx_stream_t* s, const char* url) {
  vmx_api_gate gate;
  if (!gate || !s) return -1;
  char host[64] = {0}, prop[128] = {0};
  int port = -1, p1 = -1, p2 = -1, p3 = -1, start = -1, end = -1;
  vmx_net_url_parse(&port, &p1, url, host, &p2, &p3, &start, &end, prop);
  export_request_body b{};
  copy_bounded(b.url, sizeof b.url, url);
  b.value = export_request_body::kValue;
  copy_bounded(b.property, sizeof b.property, prop);
  b.path[0] = uint32_t(p1);
  b.path[1] = uint32_t(p2);
  b.path[2] = uint32_t(p3);
  b.start = uint32_t(start);
  b.end = uint32_t(end);
  uint8_t body[export_request_body::kSize];
  write_export_request_body(body, b);
  auto* t = tarn_data_trans_new(host, uint16_t(port < 0 ? 0 : port), s->timeout, s, &kStreamOps, __tr_down_rsp_cb,
                                DATA_ID_EXPORT, body, sizeof body);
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
