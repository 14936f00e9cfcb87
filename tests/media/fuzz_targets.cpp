// Fuzz targets of the media client: the RTSP reader, the SDP parser with
// the parameter record, the RTP fills and the SPS readers. The libFuzzer
// drivers in fuzz/ call one each (KESTRUNE_FUZZ); the ordinary test run
// replays the corpora in corpus/ through them.
#include "fuzz_targets.h"

#include <cstring>
#include <vector>

#include "media/lib/rtsp-watch/rtsp_internal.h"
#include "media/media.h"
#include "media/rtsp_msg.h"
#include "media/sdp.h"

int media_fuzz_rtsp(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte chooses where the bytes are split.
  const size_t step = 1 + data[0] % 64;
  ++data;
  --size;
  rtsp_reader_t* r = rtsp_reader_new();
  size_t pos = 0;
  for (int guard = 0; guard < 100000; ++guard) {
    size_t n = pos < size ? std::min(step, size - pos) : 0;
    size_t used = 0;
    rtsp_msg_t* m = nullptr;
    int rc = rtsp_reader_feed(r, data + pos, n, &used, &m);
    pos += used;
    if (rc == 0 && m) {
      char text[RTSP_TEXT_MAX];
      if (m->type == RTSP_MSG_DATA && m->body_len > 0) m->body_len--;  // received length counts the terminator
      int t = rtsp_msg_to_text(m, text);
      // a text leaves room for its terminating zero, or is refused
      if (t >= RTSP_TEXT_MAX) __builtin_trap();
    } else if (rc == -3 && pos >= size) {
      break;
    } else if (rc != 0 && rc != -3) {
      rtsp_reader_free(r);
      r = rtsp_reader_new();
    }
  }
  rtsp_reader_free(r);
  return 0;
}

int media_fuzz_sdp(const uint8_t* data, size_t size) {
  sdp_message_t* m = nullptr;
  sdp_message_new(&m);
  std::vector<char> text(data, data + size);
  text.push_back(0);
  sdp_message_parse(text.data(), uint32_t(size), m);
  for (int i = 0; i < m->media.count; ++i) {
    rtp_param_rec_t rec;
    rtp_param_rec_fill(&rec, &m->media.items[i], 0);
    if (rec.sps_len > 512 || rec.pps_len > 512 || rec.meta_len > 512) __builtin_trap();
    sdp_attribute_get(&m->media.items[i].attributes, "control");
  }
  sdp_message_free(m);
  return 0;
}

int media_fuzz_rtp(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int kind = data[0] % MEDIA_PAYLOAD_KINDS;
  ++data;
  --size;
  h264_framer_t* f = _frm_init();
  if (!f) return 0;
  // Packets behind two-byte lengths (RFC 4571 framing).
  size_t pos = 0;
  while (pos + 2 <= size) {
    size_t len = (size_t(data[pos]) << 8) | data[pos + 1];
    pos += 2;
    if (len > size - pos) len = size - pos;
    std::vector<uint8_t> pkt(data + pos, data + pos + len);
    pos += len;
    frm_hdr_t h{};
    media_payload_io_t io{pkt.data(), int(pkt.size()), 0, 1, nullptr, &h};
    int rc = media_payload_fill(f, kind, &io);
    frm_obj_t* o = io.frame;
    if (kind >= 4 && h.data) {
      // the described bytes lie inside the packet
      const uint8_t* p = static_cast<const uint8_t*>(h.data);
      if (p < pkt.data() || p + h.size > pkt.data() + pkt.size()) __builtin_trap();
    }
    if (rc == 1 && o) {
      int len_out = 0;
      frm_hdr_t* hdr = frm_obj_get(o, &len_out);
      const uint8_t* pay = static_cast<const uint8_t*>(hdr->data);
      volatile uint8_t sink = 0;
      for (uint32_t i = 0; i < hdr->size; i += 997) sink = sink + pay[i];
      frm_obj_unref(o);
    }
  }
  _frm_fin(f);
  return 0;
}

int media_fuzz_sps(const uint8_t* data, size_t size) {
  std::vector<uint8_t> copy(data, data + size);
  uint16_t w = 0, h = 0;
  h264_sps_size(copy.data(), int(copy.size()), &w, &h);
  h265_sps_size(copy.data(), int(copy.size()), &w, &h);
  return 0;
}
