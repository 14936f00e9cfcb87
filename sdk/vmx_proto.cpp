// Control-connection framing: a 16-byte big-endian header (magic, sequence,
// payload length, then bytes 0 1 1 0) and the XML message text with a NUL
// and zero padding up to a multiple of 4.
#include <cstring>

#include "sdk/vmx_internal.h"

namespace {

constexpr uint32_t kMagic = 0xF0F1F2F3u;
constexpr size_t kHeader = 16;
// Largest frame a control connection takes: the receive buffer's size.
constexpr size_t kMaxFrame = 0x20000;

const j_frame_ops kFrameOps = {proto_frame_len, proto_frame_parse, proto_frame_fmt};
const j_codec_ops kCodecOps = {proto_msg_unpack, proto_msg_pack, proto_msg_free};

}  // namespace

int proto_frame_len(const uint8_t* start, const uint8_t* end) {
  size_t have = size_t(end - start);
  if (have < kHeader + 1) return 0;
  if (rd32(start) != kMagic) return J_ERR_BAD_FRAME;
  // In size_t: a length near 2^32 cannot wrap, and anything larger than the
  // receive buffer can never complete.
  size_t total = size_t(rd32(start + 8)) + kHeader;
  if (total > kMaxFrame) return J_ERR_BAD_FRAME;
  if (have < total) return 0;
  return int(total);
}

int proto_frame_parse(uint8_t* start, uint8_t* end, j_frame_info_t* info) {
  (void)end;
  info->flag1 = start[14];
  info->flag2 = start[13];
  info->payload = start + kHeader;
  info->length = int32_t(rd32(start + 8));
  info->seq = int32_t(rd32(start + 4));
  return 0;
}

int proto_frame_fmt(void* packet, int payload_len, uint8_t* buf, size_t size) {
  if (size < kHeader) return J_ERR_HEAD_SPACE;
  auto* msg = static_cast<vmx_msg_t*>(packet);
  wr32(buf, kMagic);
  wr32(buf + 4, uint32_t(msg->seq));
  wr32(buf + 8, uint32_t(payload_len));
  buf[12] = 0;
  buf[13] = 1;
  buf[14] = 1;
  buf[15] = 0;
  return int(kHeader);
}

void* proto_msg_unpack(uint8_t* payload, int len, int seq) {
  if (len <= 0) return nullptr;
  // The text ends at its NUL; a payload without one is cut at its end.
  const void* nul = std::memchr(payload, 0, size_t(len));
  char* text = nullptr;
  const char* src = reinterpret_cast<const char*>(payload);
  if (!nul) {
    text = static_cast<char*>(malloc(size_t(len) + 1));
    if (!text) return nullptr;
    std::memcpy(text, payload, size_t(len));
    text[len] = 0;
    src = text;
  }
  int err = 0;
  MessageRecord* rec = pt_unpack_message(src, &err);
  free(text);
  if (!rec || err != 0) {
    if (rec) pt_free_message(rec);
    return nullptr;
  }
  auto* msg = static_cast<vmx_msg_t*>(calloc(1, sizeof(vmx_msg_t)));
  if (!msg) {
    pt_free_message(rec);
    return nullptr;
  }
  msg->seq = seq;
  msg->rec = rec;
  return msg;
}

int proto_msg_pack(void* packet, uint8_t* buf, size_t size) {
  auto* msg = static_cast<vmx_msg_t*>(packet);
  if (!msg->rec) return -1;
  int cap = size > 0x7fffffff ? 0x7fffffff : int(size);
  int n = pt_pack_message(msg->rec, reinterpret_cast<char*>(buf), cap);
  if (n < 1 || size < size_t(n) + 1) return -1;
  buf[n] = 0;
  size_t p = (size_t(n) + 1 + 3) & ~size_t(3);
  if (size < p) return -1;
  std::memset(buf + n + 1, 0, p - size_t(n) - 1);
  return int(p);
}

void proto_msg_free(void* packet) { msg_free(static_cast<vmx_msg_t*>(packet)); }

vmx_proto_t* proto_ops_new(void) {
  auto* p = static_cast<vmx_proto_t*>(calloc(1, sizeof(vmx_proto_t)));
  if (!p) BUG();
  p->frame = &kFrameOps;
  p->codec = &kCodecOps;
  return p;
}

void proto_ops_free(vmx_proto_t* p) { free(p); }
