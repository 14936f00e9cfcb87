// Fuzz target of the data channel's receive side: the bytes a device sends
// on a data connection are cut into messages by the library's stream reader
// (over a socket pair), and every message goes to the answer handlers of an
// upload and of a parameter export, whose reassembly state carries over from
// one message to the next.
//
// The library is started once, as the program starts it, and runs for the
// life of the process: an export's stream exists only while it runs.
//
// Input: one byte of options (bit 0: the upload is a parameter import, not
// a firmware upgrade; bits 1-7: size of the pieces the bytes arrive in, 0
// all at once), then the bytes.
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "sdk/data_io.h"
#include "sdk/data_trans.h"
#include "sdk/data_wire.h"
#include "sdk/vmx_net_api.h"
#include "sdk/vmx_stream.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

// Keeps the sums of the delivered bytes alive.
volatile unsigned g_sink;

struct Session {
  vmx_upload* upload = nullptr;
  vmx_stream_t* stream = nullptr;
  int kind = 0;  // item kind of the export packet being handled
  unsigned sum = 0;
};

// Touches every byte delivered, so that a delivery past its item shows.
void touch(Session* s, const void* data, size_t n) {
  const auto* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < n; ++i) s->sum += p[i];
}

void on_stream(vmx_stream_cb_t* block, vmx_event_t* ev) {
  auto* s = static_cast<Session*>(block->user);
  if (ev->id != VMX_STREAM_DATA || !ev->data) return;
  if (s->kind == 1 || s->kind == 2 || s->kind == 4) {
    const auto* f = static_cast<const vmx_frm_hdr_t*>(ev->data);
    touch(s, f->data, f->size);
  } else {
    touch(s, ev->data, size_t(ev->size));
  }
}

void on_progress(vmx_progress_cb_t* block, int value) { static_cast<Session*>(block->user)->sum += unsigned(value); }

int64_t file_size(vmx_file_cb_t*) { return 1 << 20; }

void on_message(void* user, const uint8_t* msg, int err) {
  auto* s = static_cast<Session*>(user);
  s->kind = 0;
  if (msg) {
    data_header h = read_data_header(msg);
    if (h.id == DATA_ID_EXPORT_PACKET && h.body_len >= export_packet_head::kSize)
      s->kind = read_export_packet_head(msg + DATA_HDR).kind;
  }
  __tr_up_rsp_cb(s->upload, msg, err);
  __tr_down_rsp_cb(s->stream, msg, err);
}

}  // namespace

KESTRUNE_FUZZ_TARGET(data_channel) {
  static const bool started = vmx_net_init() == 0;
  if (!started) abort();
  if (size < 1) return 0;
  const bool import = (data[0] & 1) != 0;
  const size_t piece = (data[0] >> 1) == 0 ? size : size_t(data[0] >> 1) * 64;
  ++data;
  --size;

  Session session;
  vmx_file_cb_t file{&session, file_size, nullptr};
  vmx_progress_cb_t progress{&session, on_progress};
  session.upload = vmx_upload::make(!import, &file, &progress);
  vmx_stream_cb_t block{&session, on_stream};
  session.stream = vmx_stream_new("", &block);
  if (!session.upload || !session.stream) abort();

  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, fds) != 0) abort();
  // The library's stream, as data_io_stream_new makes it (off any loop).
  data_io_stream_t st{};
  st.fd = fds[0];
  st.rbuf = static_cast<uint8_t*>(malloc(DATA_BUF_SIZE));
  st.user = &session;
  st.handler = on_message;
  bool open = true;
  for (size_t pos = 0; pos < size && open;) {
    ssize_t n = send(fds[1], data + pos, std::min(piece, size - pos), MSG_NOSIGNAL);
    if (n > 0) pos += size_t(n);
    // 0: the stream ended (a bad length); it reads no further.
    open = data_msg_read(&st) != 0;
  }
  if (open) {
    close(fds[1]);
    fds[1] = -1;
    data_msg_read(&st);  // the end of the stream
  }
  free(st.rbuf);
  close(fds[0]);
  if (fds[1] >= 0) close(fds[1]);
  vmx_stream_unref(session.stream);
  j_refobj_unref(session.upload);
  g_sink = session.sum;
  return 0;
}
