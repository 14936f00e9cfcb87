/*
 * Connects the framing io to a protocol's codec. __hlio_read unpacks each parsed frame payload
 * into a packet and hands it to the net io. hlio_pack encodes a packet into the bytes after the
 * frame header, and the error and close hooks only log. j_hlio_new builds the watch with its
 * receive buffer and these hooks, but leaves codec_ops for the caller to set, as io_accept does.
 */
#include "j_hlio.h"

#include <cstdio>

#include "j_internal.h"
#include "j_watch.h"

int __hlio_read(j_watch_t* watch, uint8_t* payload, int len, int seq) {
  const j_codec_ops* proto = watch->codec_ops;
  BUG_ON(!proto);
  if (!proto->unpack) return J_ERR_NO_UNPACK;
  void* packet = proto->unpack(payload, len, seq);
  // A payload that unpacks to nothing is dropped, and input goes on.
  if (!packet) return 0;
  int r = j_net_io_deliver(watch, packet);
  // The net io did not take a refused packet, so it is destroyed here. Only J_ERR_READER_FULL
  // stops the input; any other delivery error is swallowed and 0 is returned.
  if (r != 0) {
    BUG_ON(!proto->destroy_pointer);
    proto->destroy_pointer(packet);
    if (r == J_ERR_READER_FULL) return r;
  }
  return 0;
}

static void hlio_error(j_watch_t* watch, int err, int is_write) {
  fprintf(stdout, "Net IO '%p' %s error, Err: '%d', report from hl layer.\n", static_cast<void*>(watch),
          is_write ? "write" : "read", err);
}

static void hlio_close(j_watch_t* watch, int by_peer) {
  fprintf(stdout, "Net IO '%p' closed%s, report from hl layer.\n", static_cast<void*>(watch),
          by_peer ? " by peer" : "");
}

static int hlio_pack(j_watch_t* watch, void* packet, uint8_t* buf, size_t size) {
  const j_codec_ops* proto = watch->codec_ops;
  BUG_ON(!proto);
  if (!proto->pack) return 0;
  return proto->pack(packet, buf, size);
}

const j_hlio_ops j_hlio_default_ops = {nullptr, __hlio_read, hlio_error, hlio_close, hlio_pack};

j_watch_t* j_hlio_new(j_sock_t* sock, const j_frame_ops* frame_ops) {
  if (!(sock->flags & J_SOCK_FLAG_NONBLOCK)) {
    fprintf(stdout, "Net create io on blocked connection '%p'.\n", static_cast<void*>(sock));
    return nullptr;
  }
  j_watch_t* watch = j_watch_create(sock);
  if (!watch) {
    fprintf(stdout, "Net create watch failed.\n");
    return nullptr;
  }
  watch->recv_buf = static_cast<uint8_t*>(__malloc(J_WATCH_RECV_BUF));
  watch->buf_size = J_WATCH_RECV_BUF;
  watch->start_pos = 0;
  watch->end_pos = 0;
  watch->frame_ops = frame_ops;
  watch->hl_ops = &j_hlio_default_ops;
  return watch;
}
