/*
 * Implements the byte path of the framing io. io_read passes received bytes to j_io_input, which
 * appends them to the receive buffer, asks frame_len whether a whole frame is present, parses it
 * with frame_parse and hands the payload to the high-level read hook. j_io_format goes the other
 * way: it writes the header and payload for a packet. The error and close hooks first call the
 * high-level hook and then release the receive buffer, after which io_read ignores input.
 * j_io_default_ops binds these steps into one table.
 */
#include "j_io.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "j_hlio.h"
#include "j_watch.h"

// Moves the unparsed bytes to the front of the receive buffer.
static void recv_buf_compact(j_watch_t* io) {
  // Example: with start_pos 6 and end_pos 20, 14 bytes move to offset 0 and end_pos becomes 14.
  memmove(io->recv_buf, io->recv_buf + io->start_pos, static_cast<size_t>(io->end_pos - io->start_pos));
  io->end_pos -= io->start_pos;
  io->start_pos = 0;
}

int j_io_input(j_watch_t* io, const uint8_t* bytes, int count) {
  const j_frame_ops* proto = io->frame_ops;
  const j_hlio_ops* funcs = io->hl_ops;
  BUG_ON(!proto);
  BUG_ON(!funcs);
  while (count > 0) {
    const int space = io->buf_size - io->end_pos;
    // A full buffer that still holds no complete frame can never progress, so it counts as a bad
    // frame.
    if (space <= 0) return J_ERR_BAD_FRAME;
    const int n = count < space ? count : space;
    memcpy(io->recv_buf + io->end_pos, bytes, static_cast<size_t>(n));
    io->end_pos += n;
    bytes += n;
    count -= n;

    int len = proto->frame_len(io->recv_buf + io->start_pos, io->recv_buf + io->end_pos);
    while (len > 0) {
      const int effective = len;
      BUG_ON(effective > io->end_pos - io->start_pos);
      uint8_t* start = io->recv_buf + io->start_pos;
      j_frame_info_t info;
      memset(&info, 0, sizeof info);
      int r = proto->frame_parse(start, start + effective, &info);
      if (r) return r;
      r = funcs->read(io, info.payload, info.length, info.seq);
      if (r) return r;
      // A null buffer here means it was released while the read hook ran, so nothing more can be
      // parsed.
      if (!io->recv_buf) return J_ERR_BAD_FRAME;
      io->start_pos += effective;
      // Everything was consumed, so both offsets go back to the front and no compaction is needed.
      if (io->start_pos == io->end_pos) {
        io->start_pos = io->end_pos = 0;
        len = 0;
        break;
      }
      // Frames start 4-aligned in the buffer.
      if (io->start_pos % 4) recv_buf_compact(io);
      len = proto->frame_len(io->recv_buf + io->start_pos, io->recv_buf + io->end_pos);
    }
    if (len < 0) return J_ERR_BAD_FRAME;
    // Moves any partial frame to the front, so the next chunk has the most room.
    if (io->start_pos) recv_buf_compact(io);
  }
  return 0;
}

int j_io_format(j_watch_t* watch, void* packet, uint8_t* buf, size_t size) {
  const j_frame_ops* proto = watch->frame_ops;
  if (!proto || !proto->frame_fmt) return 0;
  // The first pass, with length -1, only reserves a header to learn its size. The payload is
  // packed right after it, and then the header is written again with the real length. Example: a
  // 12-byte provisional header, a 4-byte final one and p of 30 move the payload from buf+12 to
  // buf+4, and the call returns 34.
  int pack_head_len = proto->frame_fmt(packet, -1, buf, size);
  if (pack_head_len < 0) return pack_head_len;
  BUG_ON(pack_head_len >= (int)size);
  if (!watch->hl_ops || !watch->hl_ops->pack) return pack_head_len;
  int p = watch->hl_ops->pack(watch, packet, buf + pack_head_len, size - static_cast<size_t>(pack_head_len));
  if (p < 0) return p;
  int phl = proto->frame_fmt(packet, p, buf, static_cast<size_t>(pack_head_len));
  if (phl < 0) return phl;
  BUG_ON(phl > pack_head_len);
  if (phl < pack_head_len) memmove(buf + phl, buf + pack_head_len, static_cast<size_t>(p));
  return phl + p;
}

// ---------------------------------------------------------------------------
// Io operations of a framing io.

static int io_read(j_watch_t* watch, const uint8_t* bytes, int count) {
  if (!watch->recv_buf) return 0;
  return j_io_input(watch, bytes, count);
}

static void io_release_recv_buf(j_watch_t* watch) {
  if (watch->recv_buf) __free(watch->recv_buf, static_cast<size_t>(watch->buf_size));
  watch->recv_buf = nullptr;
  watch->start_pos = watch->end_pos = 0;
}

static void io_error(j_watch_t* watch, int err, int is_write) {
  if (watch->hl_ops && watch->hl_ops->error) watch->hl_ops->error(watch, err, is_write);
  io_release_recv_buf(watch);
}

static void io_close(j_watch_t* watch, int by_peer) {
  if (watch->hl_ops && watch->hl_ops->close) watch->hl_ops->close(watch, by_peer);
  io_release_recv_buf(watch);
}

static j_watch_t* io_accept(j_watch_t* watch, int fd) {
  // The accepted fd is wrapped in a new socket object, which goes to j_sock_free when nonblocking
  // mode or the watch fails. The new watch inherits the listener's frame and codec operations.
  j_sock_t* sock = static_cast<j_sock_t*>(__malloc0(sizeof(j_sock_t)));
  sock->fd = fd;
  sock->flags = J_SOCK_FLAG_CREATED;
  j_watch_t* w = nullptr;
  if (j_sock_set_nonblock(sock) == 0) w = j_hlio_new(sock, watch->frame_ops);
  if (!w) {
    j_sock_free(sock);
    return nullptr;
  }
  w->codec_ops = watch->codec_ops;
  return w;
}

static void io_listen_error(j_watch_t* watch, int err) {
  fprintf(stdout, "Net Listen IO '%p' error, Err: '%d'.\n", static_cast<void*>(watch), err);
  fprintf(stdout, "__FATAL_ERROR_EXIT__ AT FILE:%s LINE:%d()!!\n", __FILE__, __LINE__);
  fflush(stdout);
  exit(-1);
}

const j_io_ops j_io_default_ops = {
    nullptr, io_read, io_error, io_close, j_io_format, io_accept, nullptr, io_listen_error, nullptr, nullptr,
};
