// Frame assembler: the fills that take one RTP packet of a device stream
// (video, JPEG, metadata, audio), the frame objects and their headers.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "media/frame_internal.h"

namespace {

// The RTP packet as the fills read it: fixed header, the device's header
// extension when present, then the payload.
struct rtp_view {
  uint8_t pt;
  uint16_t seq;
  uint32_t ts;
  uint32_t hdr_len;
  bool dev_ext;         // the device's own extension (profile 0x2X)
  uint8_t frm_type;
  uint32_t frm_no;
  uint32_t frm_len;
  uint32_t frm_time;
  uint16_t subtype;
  bool has_subtype;
  uint32_t len;         // the packet without its padding
  bool padding_only;    // padded, and the padding is all of the payload
};

uint32_t be32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
uint16_t be16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }

// False when the packet is shorter than its headers say, or its padding
// (RFC 3550 5.1: P bit, the count in the last byte, itself included) is
// empty or longer than the payload.
bool rtp_read(const uint8_t* p, int len, rtp_view* v) {
  memset(v, 0, sizeof *v);
  if (!p || len < 12) return false;
  v->len = uint32_t(len);
  v->pt = p[1] & 0x7F;
  v->seq = be16(p + 2);
  v->ts = be32(p + 4);
  v->hdr_len = 12;
  if (p[0] & 0x10) {
    if (len < 16) return false;
    uint32_t words = be16(p + 14);
    v->hdr_len = 16 + 4 * words;
    if (v->hdr_len > uint32_t(len)) return false;
    if ((p[12] & 0xF0) == 0x20) {
      v->dev_ext = true;
      v->frm_type = p[13];
      if (words >= 3) {
        v->frm_no = be32(p + 16);
        v->frm_len = be32(p + 20);
        v->frm_time = be32(p + 24);
      }
      if (words >= 4) {
        v->subtype = be16(p + 28);
        v->has_subtype = true;
      }
    }
  }
  if (p[0] & 0x20) {
    const uint32_t pad = p[len - 1];
    if (pad == 0 || pad > v->len - v->hdr_len) return false;
    v->len -= pad;
    v->padding_only = v->len == v->hdr_len;
  }
  return true;
}

frm_hdr_t* frm_obj_get_op(frm_obj_t* f, int* len) { return frm_obj_get(f, len); }
frm_obj_t* frm_obj_ref_op(frm_obj_t* f) { return frm_obj_ref(f); }
void frm_obj_unref_op(frm_obj_t* f) { frm_obj_unref(f); }

frm_obj_t* frm_obj_new(const frm_mem_t& mem) {
  auto* o = static_cast<frm_obj_t*>(calloc(1, sizeof(frm_obj_t)));
  if (!o) return nullptr;
  o->get = frm_obj_get_op;
  o->ref = frm_obj_ref_op;
  o->unref = frm_obj_unref_op;
  o->mem = mem;
  new (&o->count) std::atomic<int32_t>(1);
  return o;
}

frm_hdr_t* hdr_of(const frm_mem_t& mem) { return reinterpret_cast<frm_hdr_t*>(mem.data - mem.reserve); }

void frm_hdr_set_video(const frm_info_t* frm, int is_h265) {
  frm_hdr_t* h = hdr_of(frm->mem);
  h->no = uint16_t(frm->no);
  h->media = is_h265 ? 6 : 0;
  h->time = frm->ts;
  h->type = uint8_t(frm->type);
  h->width = frm->width;
  h->height = frm->height;
  h->ext = frm->ext;
  h->size = frm->mem.size - FRM_NAL_TABLE_SIZE;
  h->data = frm->mem.data + FRM_NAL_TABLE_SIZE;
  h->nal = frm->mem.data;
  uint8_t* table = frm->mem.data;
  uint32_t count;
  memcpy(&count, table, 4);
  for (uint32_t i = 0; i < count && i < FRM_NAL_MAX; ++i) {
    uint32_t off;
    memcpy(&off, table + 4 + 8 * i, 4);
    off -= FRM_NAL_TABLE_SIZE;
    memcpy(table + 4 + 8 * i, &off, 4);
  }
}

void frm_hdr_set_jpeg(const frm_info_t* frm) {
  frm_hdr_t* h = hdr_of(frm->mem);
  h->no = uint16_t(frm->no);
  h->media = 4;
  h->time = frm->ts;
  h->type = uint8_t(frm->type);
  h->width = frm->width;
  h->height = frm->height;
  h->ext = frm->ext;
  h->size = frm->mem.size;
  h->data = frm->mem.data;
  h->nal = nullptr;
}

void frm_hdr_set_meta(const frm_info_t* frm, uint16_t subtype) {
  frm_hdr_t* h = hdr_of(frm->mem);
  h->no = uint16_t(frm->no);
  h->media = 5;
  h->time = frm->ts;
  h->type = uint8_t(frm->type);
  h->width = subtype;
  h->ext = frm->ext;
  h->size = frm->mem.size;
  h->data = frm->mem.data;
  h->nal = nullptr;
}

bool check_pt(h264_framer_t* f, uint8_t pt) {
  if (f->pt == 0) {
    f->pt = pt;
    return true;
  }
  if (f->pt != pt) {
    fprintf(stderr, "err pt = %d, payload_type = %d !!!\n", int(f->pt), int(pt));
    return false;
  }
  return true;
}

frm_pkt_t packet_record(const uint8_t* in, const rtp_view& v, bool divide) {
  frm_pkt_t pkt;
  pkt.ts = divide ? v.ts / 90 : v.ts;
  pkt.seq = v.seq;
  pkt.hdr_len = v.hdr_len;
  pkt.len = v.len - v.hdr_len;
  pkt.data = in + v.hdr_len;
  return pkt;
}

// Hands a delivered frame out as an object; 1, or 0 when no object can be
// made (the buffer goes back).
int hand_out(frm_info_t* frm, frm_obj_t** out) {
  frm_obj_t* o = frm_obj_new(frm->mem);
  if (!o) {
    frm_mem_free(&frm->mem);
    return 0;
  }
  *out = o;
  return 1;
}

}  // namespace

// ---------------------------------------------------------------------------

h264_framer_t* _frm_init(void) {
  auto* f = static_cast<h264_framer_t*>(calloc(1, sizeof(h264_framer_t)));
  if (!f) return nullptr;
  buf_pool_t* pool = buf_pl_get(int(FRM_SIZE));
  if (!pool) {
    media_assert_line("src\\h264_framer", __LINE__, "_frm_init", "parm.udata0");
    free(f);
    return nullptr;
  }
  fprintf(stderr, "h264_frm_init >>>>>>> USE_BUF_POOL(objs:%d, frm_size:%dk)\n", buf_pl_count(pool, true), 1024);
  f->pool = pool;
  h264_unpack_parm_t parm{pool, FRM_SIZE, frm_mem_size, frm_mem_alloc, frm_mem_free};
  f->ctx = h264_unpack_new(&parm);
  if (!f->ctx) {
    free(f);
    return nullptr;
  }
  f->pt = 0;
  return f;
}

void _frm_fin(h264_framer_t* f) {
  if (!f) return;
  if (f->ctx) h264_unpack_del(f->ctx);
  free(f);
}

int h264_frm_objs_in_use(h264_framer_t* f) { return f && f->pool ? f->pool->ref.load() - 1 : 0; }
int h264_frm_objs_total(h264_framer_t* f) { return f && f->pool ? buf_pl_count(f->pool, true) : 0; }

int h264_frm_fill(int len, const uint8_t* in, h264_framer_t* f, frm_obj_t** out, int video_kind) {
  rtp_view v;
  if (!f || !out || !rtp_read(in, len, &v)) return FRM_ERR_FAIL;
  if (!check_pt(f, v.pt)) return FRM_ERR_FAIL;
  if (v.dev_ext && v.frm_type == 0xFF) {
    fprintf(stderr, "h264_frm_fill >>> NET_DEV_MEDIA_FRAME_TYPE_EOF is true !!!\n");
    return FRM_ERR_FAIL;
  }
  // a packet of padding only belongs to the sequence and to no frame
  if (v.len == v.hdr_len) {
    h264_unpack_padding(f->ctx, v.seq);
    return 0;
  }
  frm_pkt_t pkt = packet_record(in, v, true);
  frm_info_t frm{};
  frm.type = v.frm_type;
  frm.len = v.frm_len;
  frm.ext = v.frm_time;
  const int is_h265 = video_kind == 1;
  if (h264_unpack_frm(f->ctx, &pkt, &frm, is_h265) <= 0) return 0;
  if (!hand_out(&frm, out)) return 0;
  frm_hdr_set_video(&frm, is_h265);
  return 1;
}

int h264_frm_sdp_params(h264_framer_t* f, const rtp_param_rec_t* rec, int video_kind) {
  if (!f || !f->ctx || !rec) return FRM_ERR_FAIL;
  const int is_h265 = video_kind == 1;
  const struct {
    const uint8_t* data;
    uint32_t len;
  } sets[2] = {{rec->sps, rec->sps_len}, {rec->pps, rec->pps_len}};
  for (const auto& set : sets) {
    if (set.len < 2 || set.len > sizeof rec->sps) continue;
    const uint8_t type = is_h265 ? uint8_t((set.data[0] >> 1) & 0x3F) : uint8_t(set.data[0] & 0x1F);
    if (type != (is_h265 ? 33 : 7)) continue;
    // the readers take a unit behind its start code, as the frame holds it
    uint8_t unit[4 + sizeof rec->sps] = {0, 0, 0, 1};
    memcpy(unit + 4, set.data, set.len);
    uint16_t w = 0, h = 0;
    const int rc = is_h265 ? h265_sps_size(unit, int(4 + set.len), &w, &h)
                           : h264_sps_size(unit, int(4 + set.len), &w, &h);
    if (rc == 0 && w && h) {
      f->ctx->width = w;
      f->ctx->height = h;
      return 0;
    }
  }
  return FRM_ERR_FAIL;
}

namespace {

// JPEG and metadata: reassembled to the extension's frame length.
int plain_fill(const uint8_t* in, h264_framer_t* f, int len, frm_obj_t** out, bool jpeg) {
  rtp_view v;
  if (!f || !out || !rtp_read(in, len, &v)) return FRM_ERR_FAIL;
  if (jpeg) {
    if (!check_pt(f, v.pt)) return FRM_ERR_FAIL;
    if (v.dev_ext && v.frm_type == 0xFF) {
      fprintf(stderr, "h264_jpeg_fill >>> NET_DEV_MEDIA_FRAME_TYPE_EOF is true !!!\n");
      return FRM_ERR_FAIL;
    }
  } else if ((v.dev_ext && v.frm_type == 0xFF) || (!v.padding_only && (!v.dev_ext || v.frm_len == 0))) {
    // a packet of padding only needs no frame length: it is of no frame
    fprintf(stderr, "h264_meta_fill >>> checksum: %d, frm.type: %d !!!\n", int(v.frm_len),
            v.dev_ext ? int(v.frm_type) : 0);
    return FRM_ERR_FAIL;
  }
  if (v.len == v.hdr_len) {
    h264_unpack_padding(f->ctx, v.seq);
    return 0;
  }
  frm_pkt_t pkt = packet_record(in, v, jpeg);
  frm_info_t frm{};
  frm.len = v.frm_len;
  int rc = jpeg ? h264_unpack_jpeg(f->ctx, &frm, &pkt) : h264_unpack_meta(f->ctx, &frm, &pkt);
  if (rc != 1) return 0;
  frm.no = v.frm_no;
  frm.type = v.frm_type;
  frm.ext = v.frm_time;
  if (!hand_out(&frm, out)) return 0;
  if (jpeg)
    frm_hdr_set_jpeg(&frm);
  else
    frm_hdr_set_meta(&frm, v.subtype);
  return 1;
}

}  // namespace

int h264_jpeg_fill(const uint8_t* in, h264_framer_t* f, int len, frm_obj_t** out) {
  return plain_fill(in, f, len, out, true);
}

int h264_meta_fill(const uint8_t* in, h264_framer_t* f, int len, frm_obj_t** out) {
  return plain_fill(in, f, len, out, false);
}

int h264_g711_fill(int len, frm_hdr_t* audio, const uint8_t* in, uint32_t ts, int kind) {
  rtp_view v;
  if (!audio || len < 80 || !rtp_read(in, len, &v)) return FRM_ERR_FAIL;
  if (v.len == v.hdr_len) return FRM_NO_AUDIO;
  audio->no = v.seq;
  audio->media = v.pt == 0 ? 3 : v.pt == 8 ? 2 : 7;
  audio->time = ts >> 3;
  audio->size = v.len - v.hdr_len;
  audio->data = const_cast<uint8_t*>(in) + v.hdr_len;
  audio->type = 4;
  audio->width = 0x1008;
  audio->height = kind == 1 ? 2 : 1;
  return 0;
}

int h264_aac_fill(uint32_t ts, int len, frm_hdr_t* audio, uint8_t* in) {
  rtp_view v;
  if (!audio || !rtp_read(in, len, &v)) return FRM_ERR_FAIL;
  // The AU-headers-length and one AU header precede the access unit.
  if (v.len < v.hdr_len + 4) return FRM_ERR_FAIL;
  const uint32_t au = v.hdr_len + 4;
  if (v.len == au) return FRM_NO_AUDIO;
  const uint32_t L = v.len - au + 7;
  if (L > 0x1FFF) return FRM_ERR_FAIL;  // does not fit the ADTS frame length
  uint8_t* h = in + au - 7;
  h[0] = 0xFF;
  h[1] = 0xF1;
  h[2] = 0x6C;
  h[3] = uint8_t(0x40 | ((L >> 11) & 0x3));
  h[4] = uint8_t((L >> 3) & 0xFF);
  h[5] = uint8_t(((L & 7) << 5) | 0x1F);
  h[6] = 0xFC;
  audio->data = h;
  audio->size = L;
  audio->no = v.seq;
  audio->media = 7;
  audio->time = ts >> 3;
  audio->type = 4;
  audio->width = 0x1008;
  audio->height = 1;
  return 0;
}

// ---------------------------------------------------------------------------
// The table of payload handlers.

namespace {

int fill_h264(h264_framer_t* f, media_payload_io_t* io) { return h264_frm_fill(io->len, io->pkt, f, &io->frame, 0); }
int fill_h265(h264_framer_t* f, media_payload_io_t* io) { return h264_frm_fill(io->len, io->pkt, f, &io->frame, 1); }
int fill_jpeg(h264_framer_t* f, media_payload_io_t* io) { return h264_jpeg_fill(io->pkt, f, io->len, &io->frame); }
int fill_meta(h264_framer_t* f, media_payload_io_t* io) { return h264_meta_fill(io->pkt, f, io->len, &io->frame); }
// Audio: 1 once the packet is described as a frame, 0 for a packet with no
// audio in it.
int audio_result(int rc) { return rc < 0 ? rc : rc == FRM_NO_AUDIO ? 0 : 1; }
int fill_g711(h264_framer_t*, media_payload_io_t* io) {
  return audio_result(h264_g711_fill(io->len, io->audio, io->pkt, io->ts, io->audio_kind));
}
int fill_aac(h264_framer_t*, media_payload_io_t* io) {
  return audio_result(h264_aac_fill(io->ts, io->len, io->audio, io->pkt));
}
bool is_audio(int kind) { return kind == MEDIA_PAYLOAD_G711 || kind == MEDIA_PAYLOAD_AAC; }

// Smallest packets with payload: the fixed header and a payload header
// (video), the main JPEG header, the device's extension (metadata), 80
// bytes of G.711, the AU header section (AAC).
const media_payload_handler_t kHandlers[MEDIA_PAYLOAD_KINDS] = {
    {MEDIA_PAYLOAD_H264, 13, "H264", fill_h264}, {MEDIA_PAYLOAD_H265, 14, "H265", fill_h265},
    {MEDIA_PAYLOAD_JPEG, 20, "JPEG", fill_jpeg}, {MEDIA_PAYLOAD_META, 16, "META", fill_meta},
    {MEDIA_PAYLOAD_G711, 80, "G711", fill_g711}, {MEDIA_PAYLOAD_AAC, 16, "AAC", fill_aac},
};

}  // namespace

const media_payload_handler_t* media_payload_handler(int kind) {
  return kind >= 0 && kind < MEDIA_PAYLOAD_KINDS ? &kHandlers[kind] : nullptr;
}

int media_payload_fill(h264_framer_t* f, int kind, media_payload_io_t* io) {
  const media_payload_handler_t* h = media_payload_handler(kind);
  if (!h || !io || !io->pkt || io->len < 0) return FRM_ERR_FAIL;
  io->frame = nullptr;
  // A packet of padding only carries nothing of its kind, so no kind's
  // smallest packet applies to it. The framed kinds take it into their
  // sequence (after their own checks of the stream); an audio packet is a
  // frame of its own, and this one is none. Only a padded packet is read
  // here: every handler reads the header of the others itself.
  if (io->len >= 12 && (io->pkt[0] & 0x20)) {
    rtp_view v;
    if (!rtp_read(io->pkt, io->len, &v)) return FRM_ERR_FAIL;
    if (v.padding_only) return is_audio(kind) ? 0 : h->fill(f, io);
  }
  if (uint32_t(io->len) < h->min_len) return FRM_ERR_FAIL;
  return h->fill(f, io);
}

// ---------------------------------------------------------------------------
// Frame objects.

frm_hdr_t* frm_obj_get(frm_obj_t* f, int* len) {
  if (!f) {
    if (len) *len = 0;
    return nullptr;
  }
  if (len) *len = int(f->mem.reserve + f->mem.size);
  return hdr_of(f->mem);
}

frm_obj_t* frm_obj_ref(frm_obj_t* f) {
  if (f) f->count.fetch_add(1);
  return f;
}

void frm_obj_unref(frm_obj_t* f) {
  if (!f) return;
  if (f->count.fetch_sub(1) != 1) return;
  frm_mem_free(&f->mem);
  free(f);
}
