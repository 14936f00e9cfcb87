// Send ring: n buffers of 0x20000 bytes that absorb what a socket does not
// take at once.
#pragma once

#include <cstdint>

#include "j_net.h"

#define J_NET_BUF_SIZE 0x20000
#define J_WATCH_NET_BUFS 8

typedef int (*j_net_buf_send_t)(const void* data, j_sock_t* sock, int len);

typedef struct j_net_buf_item {
  int32_t busy;
  int32_t offset;  // bytes already sent
  int32_t fill;    // bytes queued
  uint8_t data[J_NET_BUF_SIZE];
} j_net_buf_item_t;

typedef struct j_net_buf {
  int32_t block_size;
  int32_t count;       // n
  int32_t full;
  int32_t w_idx;       // next buffer to fill
  int32_t r_idx;       // next buffer to send; n: nothing queued
  int32_t pending;     // bytes queued
  j_mutex_t* mutex;
  j_net_buf_send_t send;
  j_sock_t* sock;      // argument of send
  j_net_buf_item_t bufs[];
} j_net_buf_t;

// A ring of n buffers sending through `send` on `sock` (either may be set
// later).
j_net_buf_t* j_net_buf_alloc(int n);
void j_net_buf_free(j_net_buf_t* ring);
// Writes one frame (caller holds ring->mutex): `len` when all of it was sent
// or queued, 0 when the ring is full (the frame is dropped whole),
// J_ERR_TOO_LARGE above 0x20000 bytes, or the send function's error.
int j_net_buf_write(j_net_buf_t* ring, const uint8_t* frame, int len);
// Sends what is queued (caller holds ring->mutex): 0 when nothing remains,
// the bytes still queued, or the send function's error.
int j_net_buf_flush(j_net_buf_t* ring);
