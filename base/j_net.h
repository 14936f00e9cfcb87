// Net objects (owners of a set of net ios sharing loop threads), the
// socket object and the socket helpers, and the result codes of the
// networking layer.
#pragma once

#include <cstdint>

#include "j_mem.h"
#include "j_scheduler.h"
#include "j_thread_posix.h"

// Result codes.
#define J_ERR_EXIST (-17)            // the io is already in the net
#define J_ERR_BAD_FRAME (-269)       // broken frame, or receive buffer full
#define J_ERR_HEAD_SPACE (-289)      // frame header buffer too small
#define J_ERR_NO_READER (-305)       // a packet arrived but the io has no reader
#define J_ERR_CLOSING (-306)         // the watch is closing, or has no net io
#define J_ERR_NET_KILLED (-308)      // the net is killed
#define J_ERR_TOO_LARGE (-309)       // a packet longer than 0x20000 bytes
#define J_ERR_NO_WATCH (-311)        // a net io could not get a watch
#define J_ERR_NOT_IN_NET (-312)      // the io is not in the net
#define J_ERR_NO_UNPACK (-313)       // the codec has no unpack operation
#define J_ERR_READER_FULL (-314)     // the reader takes no more packets: the io closes

// ---------------------------------------------------------------------------
// Socket object.
#define J_SOCK_FLAG_CREATED 0x001
#define J_SOCK_FLAG_NONBLOCK 0x100
#define J_SOCK_FLAG_CONNECTING 0x200  // a non-blocking connect is pending

typedef struct j_sock {
  int32_t fd;       // -1: none
  uint32_t flags;
} j_sock_t;

// A non-blocking IPv4 TCP socket (flags 0x101); null with the negated
// system error in `err` on failure.
j_sock_t* j_sock_tcp_new(int* err);
// 0, or the negated system error.
int j_sock_set_nonblock(j_sock_t* sock);
// Closes the socket (when >= 0) and frees the object.
void j_sock_free(j_sock_t* sock);
// Sends all of `data`: returns `len`, the bytes sent so far when the socket
// would block, or the negated system error.
int j_sock_send_all(const void* data, j_sock_t* sock, int len);

// ---------------------------------------------------------------------------
typedef struct j_net_io j_net_io_t;
typedef struct j_net j_net_t;

// Non-zero refuses the io.
typedef int (*j_net_on_add_t)(j_net_io_t* io, void* arg);
// An io closed by its watch has left the net.
typedef void (*j_net_on_close_t)(j_net_io_t* io, int err, void* user_data);

struct j_net {
  int32_t ref_count;       // 1 at creation
  int32_t killed;          // set when the owner shuts it down
  j_plist_t* io_list;
  j_mutex_t* mutex;        // guards io_list and killed
  j_scheduler_t* sched;
  j_net_on_add_t on_add;
  j_net_on_close_t on_close;
};

// Fills a zeroed net: count 1, a scheduler of one loop thread, no hooks.
void j_net_init(j_net_t* net);
// Marks the net killed: no io may be added any more.
void j_net_kill(j_net_t* net);
void j_net_ref(j_net_t* net);
// Drops a reference; at zero the net is freed with j_net_free.
void j_net_unref(j_net_t* net);
// Frees a killed net with no ios (BUG_ON otherwise). The scheduler stays.
void j_net_free(j_net_t* net);
