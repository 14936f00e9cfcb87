/*
 * Turns one non-blocking socket into an event source on a loop. Dispatch runs under the watch
 * mutex: it drains reads into the io ops, finishes a pending connect and flushes the send ring.
 * Sends format a packet into the ring and arm write events while data stays queued. The closing
 * counter lets only the first close or error call the io ops and close the owning net io. Finalize
 * releases the io, the socket on the loop's thread, and the buffers.
 */
#include "j_watch.h"

#include <errno.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdio>

#include "j_internal.h"

void j_watch_ref(j_watch_t* watch) { j_event_ref(&watch->base); }
void j_watch_unref(j_watch_t* watch) { j_event_unref(&watch->base); }

j_watch_t* j_watch_create(j_sock_t* sock) {
  // A socket still connecting is watched for writability, which marks the end of the connect; any
  // other socket is watched for reads.
  const int events = (sock->flags & J_SOCK_FLAG_CONNECTING) ? J_EVENT_WRITE : J_EVENT_READ;
  j_event_t* ev = j_event_new(events, sizeof(j_watch_t), sock->fd);
  j_watch_t* watch = reinterpret_cast<j_watch_t*>(ev);
  ev->user_data = nullptr;
  ev->dispatch = __watch_dispatch;
  ev->finalize = __watch_finalize;
  watch->send_buf = j_net_buf_alloc(J_WATCH_NET_BUFS);
  if (!watch->send_buf) {
    fprintf(stdout, "j_watch_create()->j_net_buf_alloc() failed.\n");
    j_event_unref(ev);
    return nullptr;
  }
  watch->send_buf->sock = sock;
  watch->mutex = j_mutex_new();
  watch->sock = sock;
  watch->io_ops = &j_io_default_ops;
  return watch;
}

static void watch_sock_free(void* sock) { j_sock_free(static_cast<j_sock_t*>(sock)); }

void __watch_finalize(j_event_t* ev) {
  j_watch_t* watch = reinterpret_cast<j_watch_t*>(ev);
  j_net_io_t* io = watch->priv_data;
  watch->priv_data = nullptr;
  if (io) j_net_io_unref(io);
  // The last reference may go on any thread (the io's killer, a sender):
  // the socket closes on the loop's thread, once the loop has let go of it.
  if (watch->sock) {
    if (ev->loop)
      j_loop_call(ev->loop, watch_sock_free, watch->sock);
    else
      j_sock_free(watch->sock);
  }
  watch->sock = nullptr;
  j_net_buf_free(watch->send_buf);
  watch->send_buf = nullptr;
  if (watch->recv_buf) __free(watch->recv_buf, static_cast<size_t>(watch->buf_size));
  watch->recv_buf = nullptr;
  if (watch->mutex) j_mutex_free(watch->mutex);
  watch->mutex = nullptr;
}

// Watch mutex held, after the first close or error has been reported: the
// private io is killed with the mutex released.
static void watch_close_io(j_watch_t* watch, int err) {
  // The mutex is dropped across the io close, so watch state may have changed by the time it is
  // retaken.
  j_mutex_unlock(watch->mutex);
  j_net_io_close_by_watch(watch->priv_data, err);
  j_mutex_lock(watch->mutex);
}

// Watch mutex held. Only the first close or error reports.
static void __watch_error(j_watch_t* watch, int err, int is_write) {
  // Post-increment: the first caller sees 0 and reports, and every later close or error only
  // raises the count.
  if (watch->closing++ != 0) return;
  if (watch->io_ops && watch->io_ops->error) watch->io_ops->error(watch, err, is_write);
  watch_close_io(watch, err);
}

static void __watch_closed(j_watch_t* watch) {
  if (watch->closing++ != 0) return;
  if (watch->io_ops && watch->io_ops->close) watch->io_ops->close(watch, 1);
  watch_close_io(watch, 0);
}

static int socket_error(int fd) {
  int err = 0;
  socklen_t len = sizeof err;
  // SO_ERROR gives the socket's pending error; if getsockopt itself fails, its errno is returned
  // instead.
  if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) < 0) return errno;
  return err;
}

// Returns 1 to keep the watch on its loop, 0 to take it off.
static int watch_dispatch_locked(j_watch_t* watch, int revents) {
  j_event_t* ev = &watch->base;
  const int fd = watch->sock->fd;
  if (revents & EV_ERROR) {
    __watch_error(watch, -socket_error(fd), 0);
    return 0;
  }
  if (revents & EV_READ) {
    if (watch->closing) return 0;
    // Reads repeat until EAGAIN or EWOULDBLOCK, retrying on EINTR. A recv of 0 bytes is the peer's
    // end of stream. Errors reach __watch_error as negative errno values.
    for (;;) {
      uint8_t buf[J_WATCH_READ_STEP];
      ssize_t n = recv(fd, buf, sizeof buf, 0);
      if (n < 0) {
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) break;
        __watch_error(watch, -errno, 0);
        return 0;
      }
      if (n == 0) {
        __watch_closed(watch);
        return 0;
      }
      if (!watch->io_ops || !watch->io_ops->read) {
        j_event_set_events_now(ev, ev->events & ~EV_READ);
        break;
      }
      int r = watch->io_ops->read(watch, buf, static_cast<int>(n));
      if (r) {
        __watch_error(watch, r, 0);
        return 0;
      }
      // The read callback may have closed the watch, so reading stops then.
      if (watch->closing) return 0;
    }
  }
  if (!(revents & EV_WRITE)) return 1;
  // A write event while connecting ends the connect. SO_ERROR tells success from failure, and a
  // failure is reported with is_write 1.
  if (watch->sock->flags & J_SOCK_FLAG_CONNECTING) {
    watch->sock->flags &= ~J_SOCK_FLAG_CONNECTING;
    int err = 0;
    socklen_t len = sizeof err;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) < 0) {
      fprintf(stdout, "getsockopt() after connect() failed\n");
      err = errno;
    }
    if (err) {
      __watch_error(watch, -err, 1);
      return 0;
    }
    // Write events stay on only while frames queued during the connect wait.
    int events = ev->events | EV_READ;
    if (!watch->pending_write) events &= ~EV_WRITE;
    j_event_set_events_now(ev, events);
    j_mutex_unlock(watch->mutex);
    j_net_io_connect_done(watch->priv_data);
    j_mutex_lock(watch->mutex);
    return 1;
  }
  // The flush runs under the ring's own mutex. 0 means everything was sent, so write events stop.
  // A positive result means bytes remain; a negative one is an error.
  j_mutex_lock(watch->send_buf->mutex);
  int r = j_net_buf_flush(watch->send_buf);
  j_mutex_unlock(watch->send_buf->mutex);
  if (r == 0) {
    j_event_set_events_now(ev, ev->events & ~EV_WRITE);
    watch->pending_write = 0;
    return 1;
  }
  if (r > 0) return 1;
  __watch_error(watch, r, 1);
  return 0;
}

int __watch_dispatch(j_event_t* ev, int revents, void*) {
  j_watch_t* watch = reinterpret_cast<j_watch_t*>(ev);
  j_mutex_lock(watch->mutex);
  int r = watch_dispatch_locked(watch, revents);
  j_mutex_unlock(watch->mutex);
  return r;
}

int j_watch_send(j_watch_t* watch, void* packet) {
  uint8_t buf[J_NET_BUF_SIZE];
  int n = watch->io_ops->format(watch, packet, buf, sizeof buf);
  if (n < 1) {
    fprintf(stdout, "Net format packet failed while sending, drop.\n");
    return n;
  }
  j_net_buf_t* ring = watch->send_buf;
  j_mutex_lock(ring->mutex);
  int r = j_net_buf_write(ring, buf, n);
  // r_idx differing from count means the ring still holds unsent bytes after this write.
  const bool queued = ring->r_idx != ring->count;
  j_mutex_unlock(ring->mutex);
  if (r == 0) return 0;
  if (r < 0) {
    fprintf(stdout, "Net watch '%p' send failed.\n", static_cast<void*>(watch));
    if (watch->base.loop) j_event_detach(&watch->base, watch->base.loop);
    __watch_error(watch, r, 1);
    return r;
  }
  // Only the first send that leaves data queued arms write events. events is set atomically
  // because the loop thread reads it. The dispatch flush clears pending_write again.
  if (queued && !watch->pending_write) {
    fprintf(stdout, "!!!!!!!!!!!!!!!!now pending writting!!!\n");
    std::atomic_ref<int32_t>(watch->base.events).fetch_or(EV_WRITE, std::memory_order_acq_rel);
    if (watch->base.loop) j_event_modify(&watch->base, watch->base.loop);
    watch->pending_write = 1;
  }
  return n;
}

void j_watch_close(j_watch_t* watch) {
  if (watch->base.loop) j_event_detach(&watch->base, watch->base.loop);
  j_mutex_lock(watch->mutex);
  // Reports with 0 as the second argument, where a peer's end of stream reports with 1. Unlike
  // __watch_error and __watch_closed, this does not close the net io.
  if (watch->closing++ == 0 && watch->io_ops && watch->io_ops->close) watch->io_ops->close(watch, 0);
  j_mutex_unlock(watch->mutex);
}
