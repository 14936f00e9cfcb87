// High-level io: turns frames into packets with the codec operations and
// delivers them to the net io; creates the framing io on a socket.
#pragma once

#include <cstddef>
#include <cstdint>

#include "j_io.h"
#include "j_net.h"

typedef struct j_hlio_ops {
  void* reserved0;
  int (*read)(j_watch_t* watch, uint8_t* payload, int len, int seq);
  void (*error)(j_watch_t* watch, int err, int is_write);
  void (*close)(j_watch_t* watch, int by_peer);
  int (*pack)(j_watch_t* watch, void* packet, uint8_t* buf, size_t size);
} j_hlio_ops;

extern const j_hlio_ops j_hlio_default_ops;

// Creates the framing io (a watch with a 0x20000-byte receive buffer) on a
// non-blocking socket object. Null when the socket is blocking or no watch
// could be made (the socket object then stays the caller's).
j_watch_t* j_hlio_new(j_sock_t* sock, const j_frame_ops* frame_ops);
int __hlio_read(j_watch_t* watch, uint8_t* payload, int len, int seq);
