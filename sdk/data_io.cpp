// The data channel's loops and streams: two loop threads (streams; session
// watchers), the tag and length prefix, reads that cut whole messages and
// writes that never wait on the socket.
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "sdk/data_io.h"
#include "sdk/data_wire.h"

namespace {

// Slot 0 holds the streams' loop and slot 1 the session watchers' loop. data_io_init_all fills the
// slots, data_io_forget_all clears them, and g_data_io_mu guards both.
data_io_t* g_data_io[2] = {nullptr, nullptr};
std::mutex g_data_io_mu;

// The thread stores its own id and raises ready before it enters the loop, which lets data_io_new
// stop polling early.
void* data_io_thread(void* arg) {
  auto* d = static_cast<data_io_t*>(arg);
  d->tid = pthread_self();
  d->ready.store(1);
  return __gsource_loop_thread(d->loop);
}

// Sends what is pending without waiting; -1 on a socket error.
int stream_push(data_io_stream_t* st) {
  // Returns 0 both when everything is sent and when the socket would block; callers compare s_off
  // with s_len to tell these apart. Each partial send refreshes last_progress_ms, the clock that
  // data_msg_write's stall check reads.
  while (st->s_off < st->s_len) {
    ssize_t n = ::send(st->fd, st->sbuf + st->s_off, size_t(st->s_len - st->s_off), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      st->s_off += int(n);
      st->last_progress_ms = vmx_now_ms();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
    return -1;
  }
  st->s_off = st->s_len = 0;
  st->wcnt = 0;
  return 0;
}

// user_fin runs first, while the buffers and fd still exist. The buffers are freed and the fd
// closed after it.
void __data_io_stream_fin(j_event_t* ev) {
  auto* st = reinterpret_cast<data_io_stream_t*>(ev);
  if (st->user_fin) st->user_fin(st->user);
  free(st->rbuf);
  free(st->sbuf);
  if (st->fd >= 0) ::close(st->fd);
  st->fd = -1;
  j_mutex_free(st->mutex);
}

// Only readable events are handled; any other revents value returns 0.
int __data_io_stream_cb(j_event_t* ev, int revents, void* user_data) {
  (void)user_data;
  auto* st = reinterpret_cast<data_io_stream_t*>(ev);
  if (revents & J_EVENT_READ) return data_msg_read(st);
  return 0;
}

}  // namespace

data_io_t* data_io_new(void) {
  auto* d = static_cast<data_io_t*>(__malloc0(sizeof(data_io_t)));
  new (&d->ready) std::atomic<int>(0);
  auto* loop = static_cast<j_loop_t*>(__malloc0(sizeof(j_loop_t)));
  if (gsource_loop_init(loop) != 0) {
    __free(loop, sizeof(j_loop_t));
    loop = nullptr;
  }
  d->loop = loop;
  d->thread = j_thread_new(data_io_thread, d, nullptr);
  if (!d->thread) BUG();
  // Polls at most 11 times, 100 ms apart (about 1.1 s), then returns even if the thread has not
  // yet raised ready.
  for (int i = 0; i < 11 && !d->ready.load(); ++i) usleep(100 * 1000);
  return d;
}

// Only empty slots get a new data_io, so calling this again keeps the existing loops.
void data_io_init_all(void) {
  std::lock_guard<std::mutex> g(g_data_io_mu);
  for (auto& d : g_data_io)
    if (!d) d = data_io_new();
}

// Only the pointers are cleared; the data_io objects are not freed here.
void data_io_forget_all(void) {
  std::lock_guard<std::mutex> g(g_data_io_mu);
  g_data_io[0] = g_data_io[1] = nullptr;
}

// index is not range-checked and must be 0 or 1.
data_io_t* data_io_get(int index) {
  std::lock_guard<std::mutex> g(g_data_io_mu);
  return g_data_io[index];
}

// handler and user_fin are not set here, and the caller must fill them in.
data_io_stream_t* data_io_stream_new(int fd, void* user, int timeout) {
  auto* st = reinterpret_cast<data_io_stream_t*>(gsource_new(J_EVENT_READ, int(sizeof(data_io_stream_t)), fd));
  st->base.dispatch = __data_io_stream_cb;
  st->base.finalize = __data_io_stream_fin;
  st->base.user_data = st;
  st->fd = fd;
  st->rbuf = static_cast<uint8_t*>(malloc(DATA_BUF_SIZE));
  st->sbuf = static_cast<uint8_t*>(malloc(DATA_BUF_SIZE));
  if (!st->rbuf || !st->sbuf) BUG();
  st->user = user;
  // A timeout outside 1..299 seconds becomes 1; for example, 0 or 300 yields 1.
  st->timeout = (timeout >= 1 && timeout <= 299) ? timeout : 1;
  st->mutex = j_mutex_new();
  return st;
}

// sbuf holds one message at a time. A null msg only flushes what is pending. Returns 1 when msg
// was not queued because an earlier message is still pending, and -1 on a socket error or when no
// byte has moved for timeout seconds (timeout 5 means 5000 ms).
int data_msg_write(data_io_stream_t* st, const uint8_t* msg, int len) {
  j_mutex_guard g(st->mutex);
  if (__atomic_load_n(&st->closing, __ATOMIC_ACQUIRE)) return 0;
  if (st->s_off < st->s_len) {
    if (stream_push(st) < 0) return -1;
    if (st->s_off < st->s_len) {
      ++st->wcnt;
      if (vmx_now_ms() - st->last_progress_ms >= uint64_t(st->timeout) * 1000) {
        VMX_LOG_E("err %s wcnt = %d\n", "data_msg_write", st->wcnt);
        return -1;
      }
      return msg ? 1 : 0;
    }
  }
  if (!msg || len <= 0) return 0;
  if (len > DATA_MSG_MAX) return -1;
  write_data_prefix(st->sbuf, uint16_t(len));
  memcpy(st->sbuf + data_prefix::kSize, msg, size_t(len));
  st->s_off = 0;
  // A body of 100 bytes gives s_len 104.
  st->s_len = len + int(data_prefix::kSize);
  st->last_progress_ms = vmx_now_ms();
  return stream_push(st) < 0 ? -1 : 0;
}

int data_stream_pending(data_io_stream_t* st) {
  j_mutex_guard g(st->mutex);
  return st->s_len - st->s_off;
}

// Reads the 4-byte prefix first (rstate 0), then exactly the rest of that message (rstate 1), so
// recv never takes bytes of the next message. Returns 1 once the socket is drained. Returns 0 on
// closing, or after reporting EOF, a socket error or a bad length to the handler with a null
// message and -1.
int data_msg_read(data_io_stream_t* st) {
  constexpr int kPrefix = int(data_prefix::kSize);
  for (;;) {
    if (__atomic_load_n(&st->closing, __ATOMIC_ACQUIRE)) return 0;
    int want;
    if (st->rstate == 0) {
      want = kPrefix - st->rfill;
    } else {
      want = kPrefix + int(read_data_prefix(st->rbuf).length) - st->rfill;
    }
    ssize_t n = ::recv(st->fd, st->rbuf + st->rfill, size_t(want), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 1;
    if (n <= 0) {
      st->handler(st->user, nullptr, -1);
      return 0;
    }
    st->rfill += int(n);
    if (st->rstate == 0) {
      if (st->rfill < kPrefix) continue;
      // The length must hold a header and fit the buffer (the tag is not
      // checked).
      int len = read_data_prefix(st->rbuf).length;
      if (len < DATA_HDR || len > DATA_MSG_MAX) {
        st->handler(st->user, nullptr, -1);
        return 0;
      }
      st->rstate = 1;
      continue;
    }
    int len = read_data_prefix(st->rbuf).length;
    if (st->rfill < kPrefix + len) continue;
    // The state is reset before the handler runs, so the next loop pass starts on a new prefix.
    st->rfill = 0;
    st->rstate = 0;
    const uint8_t* msg = st->rbuf + kPrefix;
    if (read_data_header(msg).body_len != uint32_t(len - DATA_HDR)) {
      st->handler(st->user, nullptr, -1);
      return 0;
    }
    st->handler(st->user, msg, 0);
  }
}
