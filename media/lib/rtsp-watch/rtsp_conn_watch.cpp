// The RTSP connection watch: reads answers and interleaved frames of one
// TCP connection on a media loop thread and sends requests through a queue
// of at most 256 KiB.
#include <errno.h>
#include <malloc.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "media/lib/rtsp-watch/rtsp_internal.h"
#include "media/media_test_seams.h"

namespace {

rtsp_watch_t* of(gsource_t* src) { return reinterpret_cast<rtsp_watch_t*>(src); }

// What a block counts against the send queue's limit: all the allocator
// gives it, not only the bytes asked for.
uint32_t charge_of(const void* block) { return uint32_t(malloc_usable_size(const_cast<void*>(block))); }

void uncharge(rtsp_watch_t* w, uint32_t n) { w->queued = w->queued > n ? w->queued - n : 0; }

// Test code may make the next chunk records fail to allocate.
std::atomic<int> failing_records{0};

rtsp_chunk_t* chunk_record_new() {
  int n = failing_records.load();
  while (n > 0)
    if (failing_records.compare_exchange_weak(n, n - 1)) return nullptr;
  return static_cast<rtsp_chunk_t*>(calloc(1, sizeof(rtsp_chunk_t)));
}

// 0 all sent, RTSP_ERR_AGAIN would block (offset advanced), RTSP_ERR_IO another error,
// RTSP_ERR_FAILED a bad offset.
int rtsp_send_all(uint32_t len, uint32_t* off, int sock, const uint8_t* data, int32_t* err) {
  if (*off > len) {
    *err = EINVAL;
    return RTSP_ERR_FAILED;
  }
  while (*off < len) {
    ssize_t n = send(sock, data + *off, len - *off, MSG_NOSIGNAL);
    if (n == 0) return RTSP_ERR_AGAIN;
    if (n < 0) {
      *err = errno;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return RTSP_ERR_AGAIN;
      if (errno == EINTR) {
        *err = 0;
        continue;
      }
      return RTSP_ERR_IO;
    }
    *off += uint32_t(n);
  }
  return 0;
}

void add_write_interest(rtsp_watch_t* w) {
  std::atomic_ref<int32_t> ev(w->base.events);
  if (ev.load() & J_EVENT_WRITE) return;
  ev.fetch_or(J_EVENT_WRITE);
  if (w->base.loop) gsource_modify(&w->base, w->base.loop);
}

// True when the socket holds bytes not yet received.
bool socket_has_bytes(int fd) {
  int n = 0;
  return ioctl(fd, FIONREAD, &n) == 0 && n > 0;
}

// 1 keep watching, 0 stop. One dispatch receives at most
// RTSP_WATCH_READ_TURN bytes and hands out about RTSP_WATCH_MSG_TURN
// messages, then gives the loop back: the other sources of the loop, and a
// close of this very session, get their turn however fast the peer sends.
// The watch is level-triggered: bytes left in the socket bring it back at
// the next turn. So the reader gives up its turn only where it would
// receive, or while the socket holds more: no whole message is left
// waiting in its buffer for bytes that may never come.
int rtsp_watch_read(rtsp_watch_t* w) {
  uint32_t budget = RTSP_WATCH_READ_TURN;
  int handed = 0;
  for (;;) {
    rtsp_msg_t* msg = nullptr;
    int rc = rtsp_reader_read(w->reader, w->base.fd, &msg, &w->recv_err, &budget);
    if (rc == 0) {
      if (w->on_message) w->on_message(w, msg, w->user);
      if (++handed >= RTSP_WATCH_MSG_TURN && socket_has_bytes(w->base.fd)) return 1;
      continue;
    }
    if (rc == RTSP_ERR_AGAIN || rc == RTSP_ERR_TURN_SPENT) return 1;
    // The connection is over for this session (closed by the peer, broken,
    // or sending what cannot be read, such as a line that never ends): the
    // peer is told at once rather than when the session lets go.
    shutdown(w->base.fd, SHUT_RDWR);
    if (rc == RTSP_ERR_CLOSED) {
      if (w->on_closed) w->on_closed(w, w->user);
      return 0;
    }
    if (w->on_error) w->on_error(w, rc, w->user);
    return 0;
  }
}

int rtsp_watch_flush(rtsp_watch_t* w) {
  j_mutex_lock(w->mutex);
  for (;;) {
    if (!w->cur) {
      rtsp_chunk_t* c = w->q_tail;
      if (!c) break;
      w->q_tail = c->prev;
      if (w->q_tail)
        w->q_tail->next = nullptr;
      else
        w->q_head = nullptr;
      w->q_count--;
      w->cur = c->data;
      w->cur_len = c->len;
      w->cur_off = 0;
      // the block stays counted until it is sent
      uncharge(w, charge_of(c));
      free(c);
    }
    int rc = rtsp_send_all(w->cur_len, &w->cur_off, w->base.fd, w->cur, &w->send_err);
    if (rc == RTSP_ERR_AGAIN) {
      j_mutex_unlock(w->mutex);
      return 1;
    }
    if (rc != 0) {
      j_mutex_unlock(w->mutex);
      return 0;
    }
    uncharge(w, charge_of(w->cur));
    free(w->cur);
    w->cur = nullptr;
    w->cur_len = w->cur_off = 0;
  }
  // Nothing left: stop asking for writability (under the mutex, so that a
  // writer that queues now sees the interest gone and adds it again).
  gsource_del_events(&w->base, J_EVENT_WRITE);
  j_mutex_unlock(w->mutex);
  return 1;
}

int rtsp_watch_dispatch(gsource_t* src, int revents, void*) {
  rtsp_watch_t* w = of(src);
  if ((revents & J_EVENT_READ) && !rtsp_watch_read(w)) return 0;
  if ((revents & J_EVENT_WRITE) && !rtsp_watch_flush(w)) return 0;
  return 1;
}

void rtsp_watch_finalize(gsource_t* src) {
  rtsp_watch_t* w = of(src);
  if (w->user_fin) w->user_fin(w->user);
  rtsp_reader_free(w->reader);
  free(w->cur);
  for (rtsp_chunk_t* c = w->q_head; c;) {
    rtsp_chunk_t* n = c->next;
    free(c->data);
    free(c);
    c = n;
  }
  j_mutex_free(w->mutex);
  // The last reference may go on any thread: the socket closes on the loop's.
  j_event_close_fd(&w->base, w->base.fd);
  w->base.fd = -1;
}

void session_unref_cb(void* user) { rtsp_session_unref(static_cast<rtsp_s*>(user)); }

// A zeroed watch on the socket with read interest.
rtsp_watch_t* rtsp_watch_alloc(int sock) { return of(gsource_new(J_EVENT_READ, sizeof(rtsp_watch_t), sock)); }

}  // namespace

rtsp_watch_t* rtsp_watch_new(int sock, rtsp_s* s) {
  rtsp_watch_t* w = rtsp_watch_alloc(sock);
  w->mutex = j_mutex_new();
  w->reader = rtsp_reader_new();
  w->on_message = rtsp_on_message;
  w->on_closed = rtsp_noop_watch_closed;
  w->on_error = rtsp_noop_watch_error;
  w->user = s;
  w->user_fin = session_unref_cb;
  w->base.user_data = w;
  w->base.dispatch = rtsp_watch_dispatch;
  w->base.finalize = rtsp_watch_finalize;
  return w;
}

void rtsp_watch_attach(rtsp_watch_t* w) { rtsp_sched_add(&w->base, 5); }

// The send queue counts each block it holds and each chunk record by what
// the allocator gives them; the block being sent stays counted until it is
// sent. A write is taken while the count is below the limit, so the queue
// holds at most its limit and one message more. A write that meets an empty
// queue goes out at once; what the socket does not take becomes the block
// being sent as it is, so no byte of a message goes out unless all of it is
// taken. A write that cannot be queued (the queue full, a chunk record that
// cannot be had) is refused whole and the count is unchanged.
int rtsp_watch_write(rtsp_watch_t* w, uint8_t* block, uint32_t len) {
  j_mutex_lock(w->mutex);
  if (!w->cur && !w->q_tail) {
    uint32_t sent = 0;
    int rc = rtsp_send_all(len, &sent, w->base.fd, block, &w->send_err);
    if (rc == RTSP_ERR_AGAIN) {
      w->cur = block;
      w->cur_len = len;
      w->cur_off = sent;
      w->queued += charge_of(block);
      add_write_interest(w);
      rc = 0;
    } else {
      free(block);
    }
    j_mutex_unlock(w->mutex);
    return rc;
  }
  int result = RTSP_ERR_AGAIN;
  rtsp_chunk_t* c = w->queued < RTSP_WATCH_QUEUE_MAX ? chunk_record_new() : nullptr;
  if (c) {
    c->data = block;
    c->len = len;
    c->next = w->q_head;
    if (w->q_head) w->q_head->prev = c;
    w->q_head = c;
    if (!w->q_tail) w->q_tail = c;
    w->q_count++;
    w->queued += charge_of(block) + charge_of(c);
    add_write_interest(w);
    result = 0;
  } else {
    if (w->queued < RTSP_WATCH_QUEUE_MAX) result = RTSP_ERR_FAILED;
    free(block);
  }
  j_mutex_unlock(w->mutex);
  return result;
}

void rtsp_test_fail_chunk_records(int n) { failing_records.store(n); }

int rtsp_watch_send_message(rtsp_msg_t* msg, rtsp_watch_t* w) {
  if (!w) {
    fprintf(stderr, "%s(%d) : %s => %s\n", "lib\\rtsp-watch\\rtspwatch", 160, "???",
            "g_return_val_if_fail\"watch != NULL\"");
    return RTSP_ERR_ARG;
  }
  if (!msg) {
    fprintf(stderr, "%s(%d) : %s => %s\n", "lib\\rtsp-watch\\rtspwatch", 161, "???",
            "g_return_val_if_fail\"message != NULL\"");
    return RTSP_ERR_ARG;
  }
  // The block handed on holds the text alone: the queue counts a block by
  // all the allocator gives it, which is then the text and its rounding.
  char text[RTSP_TEXT_MAX];
  int n = rtsp_msg_to_text(msg, text);
  // A text that does not fit is refused: no byte of it is sent.
  if (n <= 0) return n < 0 ? n : 0;
  auto* block = static_cast<uint8_t*>(malloc(size_t(n)));
  if (!block) return RTSP_ERR_FAILED;
  memcpy(block, text, size_t(n));
  return rtsp_watch_write(w, block, uint32_t(n));
}
