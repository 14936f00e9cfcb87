// Socket watch: the event source of one non-blocking socket on a loop. It
// reads in 4096-byte steps into the framing io, sends through a ring of
// buffers, completes a pending connect and reports an error or the end of
// the stream once.
#pragma once

#include <cstdint>

#include "j_event.h"
#include "j_hlio.h"
#include "j_io.h"
#include "j_net.h"
#include "j_netbuf.h"
#include "j_netio.h"

#define J_WATCH_RECV_BUF 0x20000
#define J_WATCH_READ_STEP 4096

struct j_watch {
  j_event_t base;
  j_mutex_t* mutex;               // held while dispatch runs and sends
  j_net_buf_t* send_buf;
  j_sock_t* sock;
  const j_io_ops* io_ops;
  int32_t pending_write;          // 1 while the ring holds data
  int32_t closing;                // close/error count; only the first reports
  j_net_io_t* priv_data;          // the owning net io (referenced)
  const j_frame_ops* frame_ops;
  const j_hlio_ops* hl_ops;
  uint8_t* recv_buf;              // freed at the first close or error
  int32_t buf_size;
  int32_t start_pos;
  int32_t end_pos;
  const j_codec_ops* codec_ops;
};

// A watch on the socket object: write events while its connect is pending,
// else read events; a ring of 8 buffers. Null on failure (the socket object
// then stays the caller's).
j_watch_t* j_watch_create(j_sock_t* sock);
// Formats and sends a packet (caller holds watch->mutex).
int j_watch_send(j_watch_t* watch, void* packet);
// The owner's close: detach from the loop, report the close once.
void j_watch_close(j_watch_t* watch);
void j_watch_ref(j_watch_t* watch);
void j_watch_unref(j_watch_t* watch);
int __watch_dispatch(j_event_t* ev, int revents, void* user_data);
void __watch_finalize(j_event_t* ev);
