#include "j_event.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <mutex>

#ifndef TRUE
#define TRUE 1
#endif

// The points where the strict loops (j_event_*, j_loop_init) and the
// lenient ones (gsource_*) differ. Everything else is shared.
struct j_event_policy {
  bool bug_on_reattach;     // attach with a loop already set: BUG() / refuse
  bool check_detach_loop;   // detach from a loop the source is not on: BUG()
  bool check_wakeup_bits;   // unexpected wake-up event bits: BUG_ON
  int32_t timer_from;       // the timer runs when interval >= timer_from
  bool pair_failure_fatal;  // socket pair failure at loop init: BUG()
  unsigned backend;         // libev backend flags of the loop
};

// The lenient loops (media streams, data channel) have their sockets closed
// by their owners on other threads once the sources are detached. They poll:
// an epoll set keeps a stopped descriptor until it is closed (or, for a
// duplicate, for as long as the original lives) and libev then answers its
// events with epoll_ctl under a number that may already be another socket's.
// The strict loops close their sockets on the loop thread (j_loop_call).
static const j_event_policy kStrict = {true, true, true, 0, true, EVFLAG_AUTO};
static const j_event_policy kLenient = {false, false, false, 1, false, EVBACKEND_POLL};

namespace {

j_event_t* from_io(ev_io* w) {
  return reinterpret_cast<j_event_t*>(reinterpret_cast<char*>(w) - offsetof(j_event_t, io));
}

j_event_t* from_timer(ev_timer* w) {
  return reinterpret_cast<j_event_t*>(reinterpret_cast<char*>(w) - offsetof(j_event_t, timer));
}

j_loop_t* from_wakeup(ev_io* w) {
  return reinterpret_cast<j_loop_t*>(reinterpret_cast<char*>(w) - offsetof(j_loop_t, wakeup_io));
}

void close_fd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

}  // namespace

// ---------------------------------------------------------------------------
// Socket pair.

int j_socket_pair(int fds[2]) {
  int listener = -1, conn = -1, acc = -1;
  struct sockaddr_in addr;
  socklen_t len = sizeof addr;
  memset(&addr, 0, sizeof addr);
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;

  listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0) goto fail;
  if (bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) < 0) goto fail;
  if (getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) < 0) goto fail;
  if (listen(listener, 1) < 0) goto fail;
  conn = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (conn < 0) goto fail;
  if (connect(conn, reinterpret_cast<sockaddr*>(&addr), sizeof addr) < 0) goto fail;
  acc = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  if (acc < 0) goto fail;
  {
    // The accepted socket must be our own connection, not a stranger's.
    struct sockaddr_in peer, own;
    socklen_t plen = sizeof peer, olen = sizeof own;
    errno = EINVAL;
    if (getpeername(conn, reinterpret_cast<sockaddr*>(&peer), &plen) < 0) goto fail;
    if (getsockname(acc, reinterpret_cast<sockaddr*>(&own), &olen) < 0) goto fail;
    if (plen != olen || peer.sin_addr.s_addr != own.sin_addr.s_addr || peer.sin_port != own.sin_port)
      goto fail;
  }
  {
    // One-byte wake-ups must not wait for acknowledgements.
    int one = 1;
    setsockopt(conn, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    setsockopt(acc, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  }
  close_fd(listener);
  fds[0] = conn;
  fds[1] = acc;
  return 0;
fail:
  close_fd(listener);
  close_fd(conn);
  close_fd(acc);
  return -1;
}

// ---------------------------------------------------------------------------
// Sources.

static void __event_io_cb(struct ev_loop* l, ev_io* w, int revents);
static void __event_timer_cb(struct ev_loop* l, ev_timer* w, int revents);

static j_event_t* event_new(int events, int size, int fd, const j_event_policy* policy) {
  if (size < static_cast<int>(sizeof(j_event_t))) size = sizeof(j_event_t);
  j_event_t* ev = static_cast<j_event_t*>(__malloc0(size));
  ev->ref_count = 1;
  ev->size = size;
  ev->fd = fd;
  ev->interval = -1;
  ev->events = events & (EV_READ | EV_WRITE);
  ev->flags = 0;
  ev->loop = nullptr;
  ev->policy = policy;
  ev_init(&ev->io, __event_io_cb);
  ev_init(&ev->timer, __event_timer_cb);
  return ev;
}

j_event_t* j_event_new(int events, int size, int fd) { return event_new(events, size, fd, &kStrict); }

gsource_t* gsource_new(int events, int size, int fd) { return event_new(events, size, fd, &kLenient); }

void j_event_ref(j_event_t* ev) { j_refobj_ref(ev); }

void j_event_unref(j_event_t* ev) {
  if (!ev || j_refobj_dec(ev) != 0) return;
  if (ev->finalize) ev->finalize(ev);
  __free(ev, ev->size);
}

// Starts the watchers of a source (loop thread).
static void event_start(j_loop_t* loop, j_event_t* ev) {
  struct ev_loop* _loop = loop->loop;
  BUG_ON(!_loop);
  if (ev->fd >= 0) {
    const int events = std::atomic_ref<int32_t>(ev->events).load(std::memory_order_acquire);
    ev_io_set(&ev->io, ev->fd, events);
    if (events) ev_io_start(_loop, &ev->io);
  }
  if (ev->interval >= ev->policy->timer_from) {
    ev_timer_set(&ev->timer, ev->interval / 1000.0, ev->interval / 1000.0);
    ev_timer_start(_loop, &ev->timer);
  }
  // Other threads may look at the flag (atomically); only this thread writes it.
  std::atomic_ref<uint32_t>(ev->flags).fetch_or(J_EVENT_FLAG_ATTACHED, std::memory_order_release);
}

// Stops the watchers of a source (loop thread). Stopping an inactive watcher
// does nothing, so a timer set after attach is stopped as well.
static void event_stop(j_loop_t* loop, j_event_t* ev) {
  struct ev_loop* _loop = loop->loop;
  BUG_ON(!_loop);
  if (ev->fd >= 0) ev_io_stop(_loop, &ev->io);
  ev_timer_stop(_loop, &ev->timer);
  std::atomic_ref<uint32_t>(ev->flags).fetch_and(~uint32_t(J_EVENT_FLAG_ATTACHED), std::memory_order_release);
}

// Re-arms the io watcher with the source's current events (loop thread).
// It never writes the events: a sender on another thread may be adding
// write events at this very moment and queues its own re-arm afterwards.
static void event_rearm(j_event_t* ev) {
  if (!(ev->flags & J_EVENT_FLAG_ATTACHED) || ev->fd < 0 || !ev->loop) return;
  const int events = std::atomic_ref<int32_t>(ev->events).load(std::memory_order_acquire);
  struct ev_loop* l = ev->loop->loop;
  ev_io_stop(l, &ev->io);
  ev_io_set(&ev->io, ev->fd, events);
  if (events) ev_io_start(l, &ev->io);
}

void j_event_set_events_now(j_event_t* ev, int events) {
  std::atomic_ref<int32_t>(ev->events).store(events & (EV_READ | EV_WRITE), std::memory_order_release);
  event_rearm(ev);
}

// A dispatch asked to leave the loop: take the source off at once.
static void event_detach_now(j_event_t* ev) {
  j_loop_t* loop = ev->loop;
  BUG_ON(!loop);
  j_mutex_lock(loop->mutex);
  bool listed = j_plist_find(loop->events, ev) != nullptr;
  if (listed) {
    loop->events = j_plist_remove(loop->events, ev);
    event_stop(loop, ev);
  }
  j_mutex_unlock(loop->mutex);
  // The list's reference goes outside the mutex: a finalizer may queue
  // commands on this very loop.
  if (listed) j_event_unref(ev);
}

static void __event_io_cb(struct ev_loop* l, ev_io* w, int revents) {
  j_event_t* ev = from_io(w);
  int r = ev->dispatch ? ev->dispatch(ev, revents, ev->user_data) : 0;
  if (r == 0) {
    event_detach_now(ev);
    return;
  }
  // Io activity postpones the time-out.
  if (ev->interval >= 1 && (ev->flags & J_EVENT_FLAG_ATTACHED)) ev_timer_again(l, &ev->timer);
}

static void __event_timer_cb(struct ev_loop*, ev_timer* w, int revents) {
  j_event_t* ev = from_timer(w);
  int r = ev->dispatch ? ev->dispatch(ev, revents, ev->user_data) : 0;
  if (r == 0) event_detach_now(ev);
}

// ---------------------------------------------------------------------------
// Commands.

static void __cmd_attach(j_loop_t* loop, j_loop_cmd_t* cmd) {
  j_event_t* ev = cmd->ev;
  loop->events = j_plist_add(loop->events, ev);
  j_event_ref(ev);
  event_start(loop, ev);
}

static void __cmd_detach(j_loop_t* loop, j_loop_cmd_t* cmd) {
  j_event_t* ev = cmd->ev;
  if (!j_plist_find(loop->events, ev)) return;
  loop->events = j_plist_remove(loop->events, ev);
  event_stop(loop, ev);
  // The command still holds a reference, so this one never finalizes here.
  j_event_unref(ev);
}

static void __cmd_modify(j_loop_t*, j_loop_cmd_t* cmd) { event_rearm(cmd->ev); }

enum class CmdKind { attach, detach, modify };

// Loop mutex held: queues a command (holding the caller's reference on ev,
// if any) and wakes the loop's thread unless a wake-up is on its way.
static void push_cmd(j_loop_t* loop, j_event_t* ev, void* arg, void (*func)(j_loop_t*, j_loop_cmd_t*)) {
  j_loop_cmd_t* cmd = static_cast<j_loop_cmd_t*>(__malloc0(sizeof(j_loop_cmd_t)));
  cmd->ev = ev;
  cmd->arg = arg;
  cmd->func = func;
  j_queue_push(loop->cmds, cmd);
  if (!loop->wakeup_pending) {
    loop->wakeup_pending = 1;
    send(loop->sockets[1], "x", 1, MSG_NOSIGNAL);
  }
}

static bool queue_cmd(j_event_t* ev, j_loop_t* loop, CmdKind kind) {
  bool queued = false;
  j_mutex_lock(loop->mutex);
  if (kind == CmdKind::attach) {
    if (ev->loop) {
      if (ev->policy->bug_on_reattach) BUG();
      j_mutex_unlock(loop->mutex);
      return false;
    }
    ev->loop = loop;
  } else if (kind == CmdKind::detach) {
    if (ev->policy->check_detach_loop && ev->loop != loop) BUG();
  }
  if (!loop->closing) {
    j_event_ref(ev);
    push_cmd(loop, ev, nullptr,
             kind == CmdKind::attach ? __cmd_attach : kind == CmdKind::detach ? __cmd_detach : __cmd_modify);
    queued = true;
  }
  j_mutex_unlock(loop->mutex);
  return queued;
}

namespace {
struct loop_call {
  void (*fn)(void*);
  void* arg;
};
}  // namespace

static void __cmd_call(j_loop_t*, j_loop_cmd_t* cmd) {
  loop_call* call = static_cast<loop_call*>(cmd->arg);
  call->fn(call->arg);
  __free(call, sizeof(loop_call));
}

void j_loop_call(j_loop_t* loop, void (*fn)(void*), void* arg) {
  bool queued = false;
  j_mutex_lock(loop->mutex);
  if (loop->running && !loop->closing) {
    loop_call* call = static_cast<loop_call*>(__malloc0(sizeof(loop_call)));
    call->fn = fn;
    call->arg = arg;
    push_cmd(loop, nullptr, call, __cmd_call);
    queued = true;
  }
  j_mutex_unlock(loop->mutex);
  if (!queued) fn(arg);
}

static void close_fd_call(void* fd) { close(static_cast<int>(reinterpret_cast<intptr_t>(fd))); }

void j_event_close_fd(j_event_t* ev, int fd) {
  if (fd < 0) return;
  if (ev->loop)
    j_loop_call(ev->loop, close_fd_call, reinterpret_cast<void*>(static_cast<intptr_t>(fd)));
  else
    close(fd);
}

bool j_event_attach(j_event_t* ev, j_loop_t* loop) { return queue_cmd(ev, loop, CmdKind::attach); }
void j_event_detach(j_event_t* ev, j_loop_t* loop) { queue_cmd(ev, loop, CmdKind::detach); }
void j_event_modify(j_event_t* ev, j_loop_t* loop) { queue_cmd(ev, loop, CmdKind::modify); }

bool gsource_attach(gsource_t* src, j_loop_t* loop) { return queue_cmd(src, loop, CmdKind::attach); }
void gsource_detach(gsource_t* src, j_loop_t* loop) { queue_cmd(src, loop, CmdKind::detach); }
void gsource_modify(gsource_t* src, j_loop_t* loop) { queue_cmd(src, loop, CmdKind::modify); }

// Loop mutex held; released while a command's event reference is dropped.
static void run_cmds(j_loop_t* loop) {
  for (;;) {
    j_loop_cmd_t* cmd = static_cast<j_loop_cmd_t*>(j_queue_pop(loop->cmds));
    if (!cmd) break;
    if (cmd->ev) {
      cmd->func(loop, cmd);
      j_mutex_unlock(loop->mutex);
      j_event_unref(cmd->ev);
    } else {
      // A call (j_loop_call) runs without the lock: it may queue commands.
      j_mutex_unlock(loop->mutex);
      cmd->func(loop, cmd);
    }
    __free(cmd, sizeof(j_loop_cmd_t));
    j_mutex_lock(loop->mutex);
  }
}

static void __loop_wakeup_cb(struct ev_loop*, ev_io* w, int revents) {
  j_loop_t* loop = from_wakeup(w);
  if (revents & EV_READ) {
    j_mutex_lock(loop->mutex);
    loop->wakeup_pending = 0;
    char byte;
    while (recv(loop->sockets[0], &byte, 1, 0) < 0 && errno == EINTR) {
    }
    run_cmds(loop);
    j_mutex_unlock(loop->mutex);
    revents &= ~EV_READ;
  }
  if (loop->policy->check_wakeup_bits) BUG_ON(revents);
}

// ---------------------------------------------------------------------------
// Loops.

static int loop_init(j_loop_t* loop, const j_event_policy* policy) {
  loop->ref_count = 1;
  loop->policy = policy;
  loop->sockets[0] = loop->sockets[1] = -1;
  loop->mutex = j_mutex_new();
  loop->loop = ev_loop_new(policy->backend);
  if (!loop->loop) {
    j_mutex_free(loop->mutex);
    loop->mutex = nullptr;
    return -1;
  }
  if (j_socket_pair(loop->sockets) < 0) {
    if (policy->pair_failure_fatal) BUG();
    ev_loop_destroy(loop->loop);
    loop->loop = nullptr;
    j_mutex_free(loop->mutex);
    loop->mutex = nullptr;
    return -1;
  }
  // A spurious wake-up must never block the loop thread.
  fcntl(loop->sockets[0], F_SETFL, fcntl(loop->sockets[0], F_GETFL) | O_NONBLOCK);
  loop->wakeup_pending = 0;
  ev_io_init(&loop->wakeup_io, __loop_wakeup_cb, loop->sockets[0], EV_READ);
  ev_io_start(loop->loop, &loop->wakeup_io);
  loop->running = 0;
  loop->closing = 0;
  loop->events = nullptr;
  loop->cmds = j_queue_new();
  return 0;
}

int j_loop_init(j_loop_t* loop) { return loop_init(loop, &kStrict); }
int gsource_loop_init(j_loop_t* loop) { return loop_init(loop, &kLenient); }

// True when the calling thread is the first to run the loop.
static bool claim_loop(j_loop_t* loop) {
  bool mine = false;
  j_mutex_lock(loop->mutex);
  if (!loop->closing) {
    mine = !loop->running;
    loop->running = 1;
  }
  j_mutex_unlock(loop->mutex);
  return mine;
}

void* __loop_thread(void* arg) {
  j_loop_t* loop = static_cast<j_loop_t*>(arg);
  if (claim_loop(loop)) ev_run(loop->loop, 0);
  BUG_ON(TRUE);
  return nullptr;
}

void* __gsource_loop_thread(void* arg) {
  j_loop_t* loop = static_cast<j_loop_t*>(arg);
  if (loop && loop->loop && claim_loop(loop)) ev_run(loop->loop, 0);
  return nullptr;
}

// ---------------------------------------------------------------------------
// Lenient sources on their loop thread.

void gsource_set_timer(gsource_t* src, double seconds) {
  double repeat;
  if (seconds <= 0) {
    repeat = 0.000001;
    src->interval = 1;
  } else {
    repeat = seconds;
    int32_t ms = static_cast<int32_t>(seconds * 1000);
    src->interval = ms < 1 ? 1 : ms;
  }
  src->timer.repeat = repeat;
  if (src->loop && src->loop->loop) ev_timer_again(src->loop->loop, &src->timer);
}

void gsource_del_events(gsource_t* src, int events) {
  if (!(src->events & events)) return;
  j_event_set_events_now(src, src->events & ~events);
}

// ---------------------------------------------------------------------------
// Timer sources and the global timer loop.

int j_timer_dispatch_cb(j_event_t* ev, int, void*) {
  j_timer_t* t = reinterpret_cast<j_timer_t*>(ev);
  return t->func(t->data) == 0 ? 1 : 0;
}

void j_timer_finalize_cb(j_event_t* ev) {
  j_timer_t* t = reinterpret_cast<j_timer_t*>(ev);
  if (t->data_fin) t->data_fin(t->data);
}

j_event_t* j_timer_new(j_timer_func_t func, void* data, j_timer_data_fin_t data_fin) {
  j_event_t* ev = j_event_new(0, sizeof(j_timer_t), -1);
  j_timer_t* t = reinterpret_cast<j_timer_t*>(ev);
  t->func = func;
  t->data = data;
  t->data_fin = data_fin;
  ev->dispatch = j_timer_dispatch_cb;
  ev->finalize = j_timer_finalize_cb;
  return ev;
}

int j_timer_set_interval(j_event_t* timer, int32_t ms) {
  if (timer->loop) return -1;
  timer->interval = ms;
  return 0;
}

j_loop_t* timer_loop = nullptr;
j_thread_t* timer_th = nullptr;

void j_timer_loop_init(void) {
  static std::mutex once;
  std::lock_guard<std::mutex> guard(once);
  if (!timer_loop) {
    j_loop_t* loop = static_cast<j_loop_t*>(__malloc0(sizeof(j_loop_t)));
    if (j_loop_init(loop) < 0) {
      __free(loop, sizeof(j_loop_t));
      loop = nullptr;
    }
    timer_loop = loop;
    BUG_ON(!timer_loop);
    timer_th = j_thread_new(__loop_thread, timer_loop, nullptr);
  }
  BUG_ON(!timer_loop);
  BUG_ON(!timer_th);
}
