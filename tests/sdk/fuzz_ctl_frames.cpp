// Fuzz target of the control channel's receive side: the bytes a device
// sends go through the framing io's cutting (the library's frame operations
// on the base library's receive buffer), and each frame's payload through
// the message unpacker; whatever unpacks is packed again as the library
// would send it.
//
// Input: one byte giving the size of the pieces the bytes arrive in (0: all
// at once), then the bytes.
#include <algorithm>
#include <cstring>
#include <vector>

#include "base/j_io.h"
#include "base/j_watch.h"
#include "sdk/vmx_internal.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

vmx_proto_t* proto() {
  static vmx_proto_t* p = [] {
    pt_register_all_messages();
    return proto_ops_new();
  }();
  return p;
}

int read_payload(j_watch_t* watch, uint8_t* payload, int len, int seq) {
  (void)watch;
  void* packet = proto()->codec->unpack(payload, len, seq);
  if (!packet) return 0;
  // Packed again into a watch's send buffer, after the framing header. The
  // one content of half a megabyte (the snapshot answer) outgrows it, and
  // encoding it would take most of the time: it is left out.
  if (static_cast<vmx_msg_t*>(packet)->rec->content_size <= 64 * 1024) {
    static std::vector<uint8_t> out(J_NET_BUF_SIZE);
    proto()->codec->pack(packet, out.data() + 16, out.size() - 16);
  }
  proto()->codec->destroy_pointer(packet);
  return 0;
}

const j_hlio_ops kReadOps = {nullptr, read_payload, nullptr, nullptr, nullptr};

}  // namespace

KESTRUNE_FUZZ_TARGET(ctl_frames) {
  if (size < 1) return 0;
  const size_t piece = data[0] == 0 ? size : data[0];
  ++data;
  --size;
  // The watch's receive buffer, as j_hlio_new makes it.
  static std::vector<uint8_t> recv_buf(J_WATCH_RECV_BUF);
  j_watch_t watch{};
  watch.frame_ops = proto()->frame;
  watch.codec_ops = proto()->codec;
  watch.hl_ops = &kReadOps;
  watch.recv_buf = recv_buf.data();
  watch.buf_size = J_WATCH_RECV_BUF;
  for (size_t pos = 0; pos < size;) {
    size_t n = std::min(piece, size - pos);
    // A frame error ends the connection: nothing after it is read.
    if (j_io_input(&watch, data + pos, static_cast<int>(n)) != 0) break;
    pos += n;
  }
  return 0;
}
