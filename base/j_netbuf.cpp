/*
 * Queues frames that a socket does not take at once in n fixed buffers used in ring order, under
 * the lock the caller holds. A write goes straight to the socket when nothing is queued, appends
 * to the newest buffer when it has room, and otherwise puts the unsent rest in the buffer at
 * w_idx. Flush sends from r_idx forward. r_idx == n marks an empty ring, and full marks w_idx
 * catching up with r_idx.
 */
#include "j_netbuf.h"

#include <cstddef>
#include <cstring>

static size_t ring_bytes(int n) { return offsetof(j_net_buf_t, bufs) + sizeof(j_net_buf_item_t) * n; }

j_net_buf_t* j_net_buf_alloc(int n) {
  if (n < 1) return nullptr;
  // Only the heads are written: the data areas stay untouched pages until a
  // socket falls behind.
  j_net_buf_t* ring = static_cast<j_net_buf_t*>(__malloc(ring_bytes(n)));
  ring->block_size = static_cast<int32_t>(ring_bytes(n));
  ring->count = n;
  ring->full = 0;
  ring->w_idx = 0;
  ring->r_idx = n;
  ring->pending = 0;
  ring->mutex = j_mutex_new();
  ring->send = j_sock_send_all;
  ring->sock = nullptr;
  for (int i = 0; i < n; ++i) {
    ring->bufs[i].busy = 0;
    ring->bufs[i].offset = 0;
    ring->bufs[i].fill = 0;
  }
  return ring;
}

void j_net_buf_free(j_net_buf_t* ring) {
  if (!ring) return;
  j_mutex_free(ring->mutex);
  __free(ring, ring_bytes(ring->count));
}

int j_net_buf_write(j_net_buf_t* ring, const uint8_t* frame, int len) {
  if (len > J_NET_BUF_SIZE) return J_ERR_TOO_LARGE;
  if (len <= 0) return 0;
  const int n = ring->count;
  // This is the newest buffer, one before w_idx; adding n keeps the index non-negative, so n = 8
  // and w_idx = 0 give 7.
  j_net_buf_item_t* last = &ring->bufs[(ring->w_idx + n - 1) % n];
  int taken = 0;
  if (!last->busy) {
    // Nothing queued (buffers empty in order): straight to the socket.
    int r = ring->send(frame, ring->sock, len);
    if (r < 0) return r;
    taken = r;
  } else if (last->fill + len <= J_NET_BUF_SIZE) {
    memcpy(last->data + last->fill, frame, static_cast<size_t>(len));
    last->fill += len;
    ring->pending += len;
    return len;
  }
  // A busy newest buffer without room leaves taken at 0, so the whole frame needs a new buffer. A
  // partial direct send of 400 of 1000 bytes queues the other 600.
  if (taken == len) return len;
  if (ring->full) return 0;
  j_net_buf_item_t* item = &ring->bufs[ring->w_idx];
  if (item->busy) BUG();
  const int rest = len - taken;
  item->busy = 1;
  item->offset = 0;
  item->fill = rest;
  memcpy(item->data, frame + taken, static_cast<size_t>(rest));
  ring->pending += rest;
  const int old = ring->w_idx;
  ring->w_idx = (ring->w_idx + 1) % n;
  if (ring->r_idx == n) ring->r_idx = old;
  if (ring->w_idx == ring->r_idx) ring->full = 1;
  return len;
}

int j_net_buf_flush(j_net_buf_t* ring) {
  const int n = ring->count;
  while (ring->r_idx != n) {
    j_net_buf_item_t* item = &ring->bufs[ring->r_idx];
    if (!item->busy || item->offset >= item->fill) BUG();
    const int left = item->fill - item->offset;
    int ret = ring->send(item->data + item->offset, ring->sock, left);
    if (ret < 0) return ret;
    BUG_ON(ret > left);
    ring->pending -= ret;
    // A short send, including 0 bytes on a blocked socket, keeps the buffer and reports the bytes
    // still queued.
    if (ret < left) {
      item->offset += ret;
      return ring->pending;
    }
    item->busy = 0;
    item->offset = 0;
    item->fill = 0;
    ring->r_idx = (ring->r_idx + 1) % n;
    ring->full = 0;
    // If the next buffer holds nothing, the ring is empty again and r_idx goes back to the
    // sentinel n; with n = 8 and r_idx 7, the index wraps to 0 first.
    if (!ring->bufs[ring->r_idx].busy) ring->r_idx = n;
  }
  return 0;
}
