// Event loops: one libev loop per j_loop_t, run by one thread, with event
// sources that combine an io watcher on a socket and a timer. Sources are
// attached, detached and re-armed from any thread through a command queue
// and a one-byte wake-up over a loopback socket pair.
//
// The lenient build used by the loop-thread scheduler and the data channel
// (gsource_*) is the same machinery with a different policy: see
// j_event_policy in j_event.cpp for the points where the two differ.
#pragma once

#include <ev.h>

#include <cstdint>

#include "j_mem.h"
#include "j_thread_posix.h"

struct j_event_policy;  // strict (j_*) or lenient (gsource_*); internal

typedef struct j_loop {
  int32_t ref_count;      // starts at 1
  j_mutex_t* mutex;
  struct ev_loop* loop;   // the libev loop
  int32_t wakeup_pending; // 1 while a wake-up byte is in flight
  ev_io wakeup_io;        // read events on sockets[0]
  int sockets[2];         // [0] read end, [1] write end; -1 when none
  int32_t running;        // set by the first thread that runs the loop
  int32_t closing;        // while set, attach/detach/modify queue nothing
  j_plist_t* events;      // attached sources
  j_queue_t* cmds;        // pending j_loop_cmd_t records
  const struct j_event_policy* policy;
} j_loop_t;

typedef struct j_event j_event_t;

// Returns 0 to detach the source, anything else to keep it.
typedef int (*j_event_dispatch_t)(j_event_t* ev, int revents, void* user_data);
// Runs when the count drops to zero, before the block is freed.
typedef void (*j_event_finalize_t)(j_event_t* ev);

#define J_EVENT_READ EV_READ     // 1
#define J_EVENT_WRITE EV_WRITE   // 2
#define J_EVENT_FLAG_ATTACHED 0x1

struct j_event {
  int32_t ref_count;        // starts at 1
  int32_t size;             // size of the guarded block
  ev_io io;
  ev_timer timer;
  int32_t fd;               // -1: no socket
  int32_t interval;         // milliseconds; -1: no timer
  int32_t events;           // J_EVENT_READ | J_EVENT_WRITE
  uint32_t flags;           // J_EVENT_FLAG_ATTACHED
  void* user_data;          // third argument of dispatch
  j_loop_t* loop;           // set by attach, never cleared
  j_event_dispatch_t dispatch;
  j_event_finalize_t finalize;  // may be null
  const struct j_event_policy* policy;
  // the creator's own fields follow
};

typedef struct j_loop_cmd {
  j_event_t* ev;   // holds one reference
  void* arg;
  void (*func)(j_loop_t* loop, struct j_loop_cmd* cmd);
} j_loop_cmd_t;

// A connected loopback TCP pair: fds[0] the read end, fds[1] the write end.
// Returns 0, or -1 with nothing left open.
int j_socket_pair(int fds[2]);

// Fills a zeroed loop. Returns 0, or -1 when no libev loop could be made
// (the caller frees the block). A socket-pair failure is BUG().
int j_loop_init(j_loop_t* loop);
// Thread function that runs a loop until the process ends.
void* __loop_thread(void* loop);

// A new source in a guarded block of `size` bytes (at least
// sizeof(j_event_t)): count 1, interval -1, io events masked to read and
// write, no loop. The caller sets dispatch, user_data and finalize.
j_event_t* j_event_new(int events, int size, int fd);
void j_event_ref(j_event_t* ev);
// Drops a reference; at zero runs finalize and frees the block.
void j_event_unref(j_event_t* ev);
// Queues an attach command; true when queued. Attaching a source that
// already has a loop is BUG().
bool j_event_attach(j_event_t* ev, j_loop_t* loop);
// Queues a detach command (BUG() when the source is on another loop).
void j_event_detach(j_event_t* ev, j_loop_t* loop);
// Queues a re-arm of the io watcher after `events` changed.
void j_event_modify(j_event_t* ev, j_loop_t* loop);
// Runs fn(arg) on the loop's thread, after the commands queued before it;
// at once when no thread runs the loop. The end of a socket that a source
// of the loop watched goes this way: the loop may still act on the
// descriptor until its thread has applied the source's detach, and a number
// closed and reused meanwhile would be another connection's socket.
void j_loop_call(j_loop_t* loop, void (*fn)(void*), void* arg);
// Closes a descriptor that `ev` watched, that way: on the source's loop
// thread, or at once when the source never had a loop.
void j_event_close_fd(j_event_t* ev, int fd);

// ---------------------------------------------------------------------------
// Timer sources.
// Returns 0 to keep the timer running, non-zero to detach it.
typedef int (*j_timer_func_t)(void* data);
typedef void (*j_timer_data_fin_t)(void* data);

typedef struct j_timer {
  j_event_t base;
  j_timer_func_t func;
  void* data;
  j_timer_data_fin_t data_fin;  // called with data at the end; may be null
} j_timer_t;

j_event_t* j_timer_new(j_timer_func_t func, void* data, j_timer_data_fin_t data_fin);
// Sets the interval in milliseconds; refused (-1) once attach was queued.
int j_timer_set_interval(j_event_t* timer, int32_t ms);
int j_timer_dispatch_cb(j_event_t* ev, int revents, void* user_data);
void j_timer_finalize_cb(j_event_t* ev);

// The global timer loop and its thread, made by j_timer_loop_init().
extern j_loop_t* timer_loop;
extern j_thread_t* timer_th;
void j_timer_loop_init(void);

// ---------------------------------------------------------------------------
// Lenient build.
typedef j_event_t gsource_t;

// A zeroed source of `size` bytes, fields as j_event_new.
gsource_t* gsource_new(int events, int size, int fd);
inline void gsource_ref(gsource_t* src) { j_event_ref(src); }
inline void gsource_unref(gsource_t* src) { j_event_unref(src); }
// As j_loop_init, but a socket-pair failure returns -1.
int gsource_loop_init(j_loop_t* loop);
// False (nothing queued) when the source already has a loop.
bool gsource_attach(gsource_t* src, j_loop_t* loop);
void gsource_detach(gsource_t* src, j_loop_t* loop);
void gsource_modify(gsource_t* src, j_loop_t* loop);
// On the source's loop thread, after attach: the timer fires after
// `seconds` and then every `seconds`; <= 0 means one microsecond.
void gsource_set_timer(gsource_t* src, double seconds);
// Removes io events and re-arms the io watcher; on the loop thread.
void gsource_del_events(gsource_t* src, int events);
// Thread function running a gsource loop; returns 0 when the run ends.
void* __gsource_loop_thread(void* loop);

// Replaces the io events of a source and re-arms its io watcher at once.
// Only on the source's loop thread (from its dispatch or a command).
void j_event_set_events_now(j_event_t* ev, int events);
