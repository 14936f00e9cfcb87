// Depacketiser contexts: H.264 and H.265 payloads (single NAL units,
// fragments, aggregation packets) into an Annex B run behind a NAL table,
// and the JPEG and metadata reassembly.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "media/frame_internal.h"

namespace {

const uint8_t kStartCode[4] = {0, 0, 0, 1};

uint32_t tbl_get(const uint8_t* base, int idx) {
  uint32_t v;
  memcpy(&v, base + 4 * idx, 4);
  return v;
}
void tbl_set(uint8_t* base, int idx, uint32_t v) { memcpy(base + 4 * idx, &v, 4); }
// Table cells: 0 count, then 1 + 2i offset and 2 + 2i size of entry i.

void check_magic(h264_unpack_ctx_t* ctx, const char* func) {
  if (ctx->magic != H264_CTX_MAGIC) media_assert_line("src\\ctx", __LINE__, func, "_ctx->magic == 0x55aa55");
}

int error_exit(h264_unpack_ctx_t* ctx, const char* func, int err) {
  fprintf(stderr, "%s _ctx:%p ===> err: %d; frm_buf_size:%d, frm_checksum:%d\n", func, (void*)ctx, err,
          int(ctx->buf_size), int(ctx->expected));
  media_assert_line("src\\ctx", __LINE__, func, "0");
  if (ctx->buf.data) {
    ctx->parm.release(&ctx->buf);
    ctx->buf.data = nullptr;
  }
  return err;
}

// Takes a buffer for a new frame unless one is still held.
void take_buffer(h264_unpack_ctx_t* ctx) {
  uint32_t size = 0, reserve = 0;
  ctx->parm.size(&ctx->parm, 3, &size, &reserve);
  ctx->buf_size = size;
  if (!ctx->buf.data) ctx->parm.alloc(&ctx->buf, &ctx->parm, size, reserve);
}

// Moves the finished frame's buffer into the frame record; 1.
int hand_over(h264_unpack_ctx_t* ctx, frm_info_t* frm) {
  frm->ts = ctx->ts;
  frm->mem = ctx->buf;
  frm->mem.size = ctx->wpos;
  ctx->buf.data = nullptr;
  return 1;
}

// Marks the current frame damaged; the frames after it are dropped until a
// whole key frame, as after a lost packet.
void mark_damaged(h264_unpack_ctx_t* ctx) { ctx->damaged = ctx->drop = 1; }

// Video delivery check for the frame being left or finished. A frame is
// whole when it holds at least one NAL unit and none is still open (an FU
// that never ended). A whole key frame ends the drop after a loss: one that
// holds a sequence parameter set, or an IDR once the picture size is known
// (from an earlier set or from the stream's SDP).
int video_deliver(h264_unpack_ctx_t* ctx, frm_info_t* frm) {
  if (!ctx->buf.data) return 0;
  if (ctx->nal_open) mark_damaged(ctx);
  uint32_t units;
  memcpy(&units, ctx->buf.data, 4);
  const bool whole = !ctx->damaged && units > 0;
  const bool key = ctx->frame_type == 1 || (ctx->has_idr && ctx->width && ctx->height);
  if (whole && key) ctx->drop = 0;
  if (whole && !ctx->drop && (ctx->expected == 0 || ctx->expected == ctx->wpos - FRM_NAL_TABLE_SIZE)) {
    frm->no = ctx->frame_counter;
    frm->type = ctx->frame_type;
    frm->width = ctx->width;
    frm->height = ctx->height;
    frm->ext = ctx->ext;
    return hand_over(ctx, frm);
  }
  return 0;
}

// Notes a packet's sequence number and time stamp: a gap damages the frame.
// False when there is nowhere to store the packet, which loses the frame
// like a gap.
bool note_packet(h264_unpack_ctx_t* ctx, const frm_pkt_t* pkt) {
  if (uint16_t(pkt->seq - ctx->last_seq) != 1) ctx->drop = ctx->damaged = 1;
  ctx->last_seq = pkt->seq;
  ctx->ts = pkt->ts;
  if (ctx->buf.data) return true;
  ctx->drop = ctx->damaged = 1;
  return false;
}

int keep_delivered(int result, int err) { return result == 1 ? 1 : err; }

bool is_sps(uint8_t type, int is_h265) { return is_h265 ? type == 33 : type == 7; }
// H.264 IDR slice; H.265 IRAP pictures 16-21 (BLA, IDR, CRA; the reserved
// 22 and 23 are not taken).
bool is_idr(uint8_t type, int is_h265) { return is_h265 ? type >= 16 && type <= 21 : type == 5; }

// Entry index of the current NAL unit: the ninth entry takes every unit
// from the ninth on.
int cur_entry(const uint8_t* table) {
  uint32_t count = tbl_get(table, 0);
  return count < FRM_NAL_MAX ? int(count) : FRM_NAL_MAX - 1;
}

// Opens a NAL unit: its start code and, below nine units, its entry.
// A unit still open here is an FU that never ended: its bytes would be left
// in no entry, so the frame is damaged.
void nal_begin(h264_unpack_ctx_t* ctx, uint8_t* table, int is_h265) {
  if (ctx->nal_open) mark_damaged(ctx);
  uint32_t count = tbl_get(table, 0);
  if (count == 0) {
    ctx->frame_type = 2;
    ctx->has_idr = 0;
  }
  if (is_sps(ctx->nal_type, is_h265)) ctx->frame_type = 1;
  if (is_idr(ctx->nal_type, is_h265)) ctx->has_idr = 1;
  ctx->unit_type = ctx->nal_type;
  int e = cur_entry(table);
  if (count < FRM_NAL_MAX) {
    tbl_set(table, 1 + 2 * e, ctx->wpos);
    tbl_set(table, 2 + 2 * e, 4);
  } else {
    tbl_set(table, 2 + 2 * e, tbl_get(table, 2 + 2 * e) + 4);
  }
  memcpy(ctx->buf.data + ctx->wpos, kStartCode, 4);
  ctx->wpos += 4;
  ctx->nal_open = 1;
}

// Appends NAL bytes to the current unit.
void nal_append(h264_unpack_ctx_t* ctx, uint8_t* table, const uint8_t* data, uint32_t n) {
  int e = cur_entry(table);
  tbl_set(table, 2 + 2 * e, tbl_get(table, 2 + 2 * e) + n);
  memcpy(ctx->buf.data + ctx->wpos, data, n);
  ctx->wpos += n;
}

// Reads the picture size from the unit just ended when it is a sequence
// parameter set; only whole units reach the reader.
void nal_sps_size(h264_unpack_ctx_t* ctx, uint8_t* table, int is_h265) {
  if (!is_sps(ctx->unit_type, is_h265)) return;
  uint32_t count = tbl_get(table, 0);
  if (count >= FRM_NAL_MAX) return;  // the unit shares the last entry with others
  int e = cur_entry(table);
  const uint8_t* p = ctx->buf.data + tbl_get(table, 1 + 2 * e);
  int len = int(tbl_get(table, 2 + 2 * e));
  if (is_h265)
    h265_sps_size(p, len, &ctx->width, &ctx->height);
  else
    h264_sps_size(p, len, &ctx->width, &ctx->height);
}

void nal_end(h264_unpack_ctx_t* ctx, uint8_t* table, int is_h265) {
  nal_sps_size(ctx, table, is_h265);
  uint32_t count = tbl_get(table, 0);
  if (count < FRM_NAL_MAX) tbl_set(table, 0, count + 1);
  ctx->nal_open = 0;
}

bool room(const h264_unpack_ctx_t* ctx, uint32_t n) {
  return size_t(n) + 4 <= size_t(ctx->buf_size) - ctx->wpos;
}

// Splits an aggregation packet. `units` runs over the size-prefixed units
// (after the payload header and, for STAP-B/MTAP, the DON); `extra` bytes
// of per-unit fields (MTAP: DOND and TS offset) follow each size.
int store_aggregate(h264_unpack_ctx_t* ctx, uint8_t* table, const uint8_t* units, uint32_t len, uint32_t extra,
                    int is_h265) {
  uint32_t pos = 0;
  while (len - pos >= 2) {
    uint32_t size = (uint32_t(units[pos]) << 8) | units[pos + 1];
    pos += 2;
    if (size < extra || size - extra > len - pos - 0 || extra > len - pos) return FRM_ERR_FAIL;
    pos += extra;
    size -= extra;
    if (size > len - pos) return FRM_ERR_FAIL;
    if (size == 0) {
      // an empty unit: the packet is not what the sender meant
      mark_damaged(ctx);
      continue;
    }
    if (!room(ctx, size)) return FRM_ERR_NO_ROOM;
    const uint8_t* nal = units + pos;
    ctx->nal_type = is_h265 ? uint8_t((nal[0] >> 1) & 0x3F) : uint8_t(nal[0] & 0x1F);
    nal_begin(ctx, table, is_h265);
    nal_append(ctx, table, nal, size);
    nal_end(ctx, table, is_h265);
    pos += size;
  }
  return 0;
}

// Flags of a fragment from its FU header; the bytes to skip: at the start
// one (the rebuilt NAL header takes the place of the headers), else all
// `headers` bytes of payload and FU header. The unit's type is the start
// fragment's: the type field of later fragments is not read.
int fu_header(h264_unpack_ctx_t* ctx, uint8_t fu, uint8_t type_mask, int headers) {
  ctx->end = (fu >> 6) & 1;
  ctx->start = (fu >> 7) & 1;
  if (ctx->start) ctx->nal_type = fu & type_mask;
  return ctx->start ? 1 : headers;
}

}  // namespace

h264_unpack_ctx_t* h264_unpack_new(const h264_unpack_parm_t* parm) {
  auto* ctx = static_cast<h264_unpack_ctx_t*>(calloc(1, sizeof(h264_unpack_ctx_t)));
  if (!ctx) return nullptr;
  ctx->magic = H264_CTX_MAGIC;
  ctx->parm = *parm;
  return ctx;
}

void h264_unpack_del(h264_unpack_ctx_t* ctx) {
  if (!ctx) return;
  ctx->magic = 0;
  if (ctx->buf.data) {
    fprintf(stderr, "%s ===> free _ctx:%p mem buf:%p\n", "h264_unpack_del", (void*)ctx,
            (void*)(ctx->buf.data - ctx->buf.reserve));
    ctx->parm.release(&ctx->buf);
    ctx->buf.data = nullptr;
  }
  free(ctx);
}

// ---------------------------------------------------------------------------
// Payload headers: the count of payload bytes that are not NAL data, or -1.

int h264_nal_header(const frm_pkt_t* pkt, h264_unpack_ctx_t* ctx, uint8_t* nal_hdr) {
  if (pkt->len < 1) return FRM_ERR_FAIL;
  const uint8_t* p = pkt->data;
  uint8_t t = p[0] & 0x1F;
  ctx->nal_type = t;
  switch (t) {
    case 24:
      return 1;
    case 25:
    case 26:
    case 27:
      return 3;
    case 28:
    case 29: {
      if (pkt->len < 2) return FRM_ERR_FAIL;
      const uint8_t fu = p[1];
      nal_hdr[0] = uint8_t((p[0] & 0xE0) | (fu & 0x1F));
      return fu_header(ctx, fu, 0x1F, 2);
    }
    default:
      ctx->start = ctx->end = 1;
      return 0;
  }
}

int h265_nal_header(const frm_pkt_t* pkt, h264_unpack_ctx_t* ctx, uint8_t* nal_hdr) {
  if (pkt->len < 2) return FRM_ERR_FAIL;
  const uint8_t* p = pkt->data;
  uint8_t t = (p[0] >> 1) & 0x3F;
  ctx->nal_type = t;
  switch (t) {
    case 48:
      ctx->start = ctx->end = 1;
      return 2;
    case 49: {
      if (pkt->len < 3) return FRM_ERR_FAIL;
      const uint8_t fu = p[2];
      nal_hdr[0] = uint8_t((p[0] & 0x81) | ((fu & 0x3F) << 1));
      nal_hdr[1] = p[1];
      return fu_header(ctx, fu, 0x3F, 3);
    }
    default:
      ctx->start = ctx->end = 1;
      return 0;
  }
}

// A packet of padding only carries nothing of a frame: it neither starts,
// ends nor damages one (its timestamp and marker are not read), and only
// its sequence number counts, so that the packet after it is not taken for
// a loss. One that does not follow the last packet is passed over: the gap
// before it is left for the next packet with payload to find.
void h264_unpack_padding(h264_unpack_ctx_t* ctx, uint16_t seq) {
  check_magic(ctx, "h264_unpack_padding");
  if (uint16_t(seq - ctx->last_seq) == 1) ctx->last_seq = seq;
}

// ---------------------------------------------------------------------------
// Video.

int h264_unpack_frm(h264_unpack_ctx_t* ctx, const frm_pkt_t* pkt, frm_info_t* frm, int is_h265) {
  static const char* const kFunc = "h264_unpack_frm";
  check_magic(ctx, kFunc);
  ctx->start = ctx->end = 0;
  uint8_t nal_hdr[2] = {0, 0};
  int skip = is_h265 ? h265_nal_header(pkt, ctx, nal_hdr) : h264_nal_header(pkt, ctx, nal_hdr);
  if (skip < 0) return error_exit(ctx, kFunc, FRM_ERR_FAIL);
  // The payload header's own type (an FU start rewrites ctx->nal_type).
  const uint8_t pkt_type = is_h265 ? uint8_t((pkt->data[0] >> 1) & 0x3F) : uint8_t(pkt->data[0] & 0x1F);
  int result = 0;
  if (!(pkt->ts == ctx->ts && ctx->buf.data)) {
    const uint32_t in_len = frm->len, in_ext = frm->ext;
    if (ctx->frame_counter++ == 0) ctx->last_seq = uint16_t(pkt->seq - 1);
    // A gap before this packet may have taken the end of the frame being
    // left (its last fragment): that frame is not whole.
    if (uint16_t(pkt->seq - ctx->last_seq) != 1) mark_damaged(ctx);
    result = video_deliver(ctx, frm);
    ctx->expected = in_len;
    ctx->ext = in_ext;
    ctx->damaged = 0;
    ctx->wpos = FRM_NAL_TABLE_SIZE;
    take_buffer(ctx);
    if (ctx->buf.data) memset(ctx->buf.data, 0, FRM_NAL_TABLE_SIZE);
    ctx->nal_open = 0;
  }
  if (!note_packet(ctx, pkt)) return result;
  uint8_t* table = ctx->buf.data;
  const uint32_t n = pkt->len - uint32_t(skip);
  // A frame finished by this packet's arrival is handed out even when the
  // packet itself cannot be taken.
  if (!room(ctx, n)) return keep_delivered(result, error_exit(ctx, kFunc, FRM_ERR_NO_ROOM));

  const bool aggregate = is_h265 ? pkt_type == 48 : (pkt_type >= 24 && pkt_type <= 27);
  if (aggregate) {
    uint32_t extra = (!is_h265 && pkt_type == 26) ? 3 : (!is_h265 && pkt_type == 27) ? 4 : 0;
    int rc = store_aggregate(ctx, table, pkt->data + skip, n, extra, is_h265);
    if (rc < 0) return keep_delivered(result, error_exit(ctx, kFunc, rc));
  } else {
    if (ctx->start) {
      nal_begin(ctx, table, is_h265);
    } else if (!ctx->nal_open) {
      // A fragment without the start of its unit: this frame cannot be whole.
      ctx->damaged = 1;
      return result;
    }
    int e = cur_entry(table);
    const bool fu_start = ctx->start && skip > 0;
    if (fu_start) {
      const uint32_t hl = is_h265 ? 2 : 1;
      // The rebuilt header takes the place of the payload and FU headers.
      nal_append(ctx, table, nal_hdr, hl);
      nal_append(ctx, table, pkt->data + skip + hl, n - hl);
    } else {
      nal_append(ctx, table, pkt->data + skip, n);
    }
    (void)e;
    if (ctx->end) nal_end(ctx, table, is_h265);
  }
  // Complete at its length; when the previous frame went out with this
  // packet, this one waits in the buffer for the next packet's check.
  if (result == 0 && ctx->wpos - FRM_NAL_TABLE_SIZE == ctx->expected) return video_deliver(ctx, frm);
  return result;
}

// ---------------------------------------------------------------------------
// JPEG and metadata: the payloads one after the other, no table.

namespace {

int plain_deliver(h264_unpack_ctx_t* ctx, frm_info_t* frm, bool with_size) {
  if (!ctx->damaged) ctx->drop = 0;
  if (ctx->buf.data && !ctx->damaged && !ctx->drop && ctx->wpos == ctx->expected) {
    if (with_size) {
      frm->width = ctx->width;
      frm->height = ctx->height;
    }
    return hand_over(ctx, frm);
  }
  return 0;
}

int plain_unpack(h264_unpack_ctx_t* ctx, frm_info_t* frm, const frm_pkt_t* pkt, bool jpeg) {
  const char* func = jpeg ? "h264_unpack_jpeg" : "h264_unpack_meta";
  check_magic(ctx, func);
  const uint32_t head = jpeg ? 8 : 0;
  // The main JPEG header is read below: a shorter payload cannot be taken.
  if (pkt->len < head) return error_exit(ctx, func, FRM_ERR_NO_ROOM);
  int result = 0;
  if (!(pkt->ts == ctx->ts && ctx->buf.data)) {
    if (jpeg) {
      ctx->width = uint16_t(pkt->data[6] * 8);
      ctx->height = uint16_t(pkt->data[7] * 8);
    }
    if (ctx->frame_counter++ == 0) ctx->last_seq = uint16_t(pkt->seq - 1);
    result = plain_deliver(ctx, frm, jpeg);
    ctx->expected = frm->len;
    ctx->damaged = 0;
    ctx->wpos = 0;
    take_buffer(ctx);
  }
  if (!note_packet(ctx, pkt)) return result;
  const uint32_t n = pkt->len - head;
  if (n > ctx->buf_size - ctx->wpos) return keep_delivered(result, error_exit(ctx, func, FRM_ERR_NO_ROOM));
  memcpy(ctx->buf.data + ctx->wpos, pkt->data + head, n);
  ctx->wpos += n;
  if (result == 0 && ctx->wpos == ctx->expected) return plain_deliver(ctx, frm, jpeg);
  return result;
}

}  // namespace

int h264_unpack_jpeg(h264_unpack_ctx_t* ctx, frm_info_t* frm, const frm_pkt_t* pkt) {
  return plain_unpack(ctx, frm, pkt, true);
}

int h264_unpack_meta(h264_unpack_ctx_t* ctx, frm_info_t* frm, const frm_pkt_t* pkt) {
  return plain_unpack(ctx, frm, pkt, false);
}
