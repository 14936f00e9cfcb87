// The media client: RTSP sessions with RTP/RTCP transport, and the frame
// assemblers that turn the packets of a device stream into whole frames.
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------
// Frames.

// Frame header in front of every frame. Two pointers: 40 bytes on 64-bit.
typedef struct frm_hdr {
  uint16_t no;     // frame number
  uint16_t media;  // 0 H.264, 6 H.265, 4 JPEG, 5 metadata, 3 PCMU, 2 PCMA, 7 AAC/other audio
  uint32_t time;
  uint8_t type;    // video: 1 holds a parameter set, 2 other; audio 4
  uint8_t pad[3];
  uint16_t width;
  uint16_t height;
  uint32_t ext;    // extension time
  uint32_t size;   // payload size
  void* data;      // payload
  void* nal;       // NAL table (video), else null
} frm_hdr_t;

// Failures of the frame fills, the depacketiser, the picture-size readers
// and the frame pool.
#define FRM_ERR_FAIL (-1)     // packet refused or malformed, nothing found, argument missing
#define FRM_ERR_NO_ROOM (-2)  // the frame does not fit its buffer
// An audio fill's packet that holds no audio: taken, nothing described.
#define FRM_NO_AUDIO 1

// NAL table in front of a video payload: count, then nine {offset, size}.
#define FRM_NAL_MAX 9
#define FRM_NAL_TABLE_SIZE 76

typedef struct frm_obj frm_obj_t;
typedef struct h264_framer h264_framer_t;

// A framer with its depacketiser context and the 1 MiB frame pool; null
// when no pool can be had.
h264_framer_t* _frm_init(void);
void _frm_fin(h264_framer_t* f);
// Frame buffers of the framer's pool: taken, and existing in all.
int h264_frm_objs_in_use(h264_framer_t* f);
int h264_frm_objs_total(h264_framer_t* f);
// One RTP packet (header included). 1 with a frame in *out, 0 taken and no
// frame ready (a packet of padding only is taken and counts only in the
// sequence), -1 refused (payload type changed, end of stream, too short).
int h264_frm_fill(int len, const uint8_t* pkt, h264_framer_t* f, frm_obj_t** out, int video_kind);
int h264_jpeg_fill(const uint8_t* pkt, h264_framer_t* f, int len, frm_obj_t** out);
int h264_meta_fill(const uint8_t* pkt, h264_framer_t* f, int len, frm_obj_t** out);
// Audio: one packet is one frame, described in place in *audio; 0 when
// described, FRM_NO_AUDIO for a packet with no audio in it (G.711: nothing
// after the header; AAC: nothing after the AU header section, whatever size
// it announces), which leaves *audio and the packet as they are, -1
// refused. The packet is rewritten by the AAC fill (an ADTS header in front
// of the unit).
int h264_g711_fill(int len, frm_hdr_t* audio, const uint8_t* pkt, uint32_t ts, int kind);
int h264_aac_fill(uint32_t ts, int len, frm_hdr_t* audio, uint8_t* pkt);
frm_hdr_t* frm_obj_get(frm_obj_t* f, int* len);
frm_obj_t* frm_obj_ref(frm_obj_t* f);
void frm_obj_unref(frm_obj_t* f);

// The fills as one table: payload kind, the smallest packet with payload
// the handler reads (RTP header included), name, handler. Every packet of a
// stream goes through media_payload_fill, which refuses a shorter one with
// -1; a packet of padding only (RFC 3550 5.1) is taken by every kind
// whatever its length, and hands out and describes nothing, and so is an
// audio packet with no audio in it.
enum {
  MEDIA_PAYLOAD_H264 = 0,
  MEDIA_PAYLOAD_H265,
  MEDIA_PAYLOAD_JPEG,
  MEDIA_PAYLOAD_META,
  MEDIA_PAYLOAD_G711,
  MEDIA_PAYLOAD_AAC,
  MEDIA_PAYLOAD_KINDS
};

typedef struct media_payload_io {
  uint8_t* pkt;        // the RTP packet (the AAC handler writes into it)
  int len;
  uint32_t ts;         // RTP timestamp in host order (audio)
  int audio_kind;      // G.711: 1 two channels, else one
  frm_obj_t* frame;    // out: a finished video, JPEG or metadata frame
  frm_hdr_t* audio;    // in: the header an audio packet is described in
} media_payload_io_t;

typedef struct media_payload_handler {
  int kind;
  uint32_t min_len;
  const char* name;
  int (*fill)(h264_framer_t* f, media_payload_io_t* io);
} media_payload_handler_t;

// The handler of a kind, or null.
const media_payload_handler_t* media_payload_handler(int kind);
// 1 a frame in io->frame (audio: described in *io->audio), 0 taken and no
// frame, -1 refused.
int media_payload_fill(h264_framer_t* f, int kind, media_payload_io_t* io);

// Picture size from a sequence parameter set behind a start code.
int h264_sps_size(const uint8_t* data, int len, uint16_t* width, uint16_t* height);
int h265_sps_size(const uint8_t* data, int len, uint16_t* width, uint16_t* height);

// ---------------------------------------------------------------------------
// RTSP sessions.

// What the data callback receives for one RTP packet.
typedef struct rtp_pkt_desc {
  uint32_t kind;  // 0 video, 1 audio, 2 metadata, 3 other
  uint32_t ts;    // RTP timestamp, host order
  uint8_t pt;     // payload type
  uint8_t* data;  // the packet, RTP header included
  uint32_t len;
} rtp_pkt_desc_t;

// Parameter record of one medium, handed once when its stream is set up.
typedef struct rtp_param_rec {
  uint32_t kind;
  uint8_t sps[512];
  uint8_t pps[512];
  uint8_t meta[512];
  uint32_t sps_len;
  uint32_t pps_len;
  uint32_t meta_len;
  char sdp[4096];
} rtp_param_rec_t;

// The block from the first parameter set to the meta-inf length.
#define RTP_PARAM_BLOCK_SIZE 1548

// The picture size of a video framer from the sequence parameter set of a
// medium's parameter record (the SDP's sprop parameter sets), for a stream
// that sends none in-band; an in-band set later takes its place. 0 when a
// size was read, -1 when the record holds no readable set.
int h264_frm_sdp_params(h264_framer_t* f, const rtp_param_rec_t* rec, int video_kind);

typedef struct rtsp_s rtsp_s;

typedef void (*rtsp_exception_cb_t)(void* user_data, int reason);
typedef void (*rtsp_data_cb_t)(void* user_data, rtp_pkt_desc_t* pkt, rtp_param_rec_t* params, int zero);

// Starts the media client (session list, port map, loop threads); the
// result carries no meaning.
int rtsp_watch_init(int n, double a, double b);
// Closes every listed session and forgets the session list.
void rtsp_watch_deinit(void);
// True while the media client is started.
bool rtsp_watch_started(void);

rtsp_s* rtsp_session_new(void);
// Owner's settings, before open.
void rtsp_session_set_callbacks(rtsp_s* s, void* user_data, rtsp_exception_cb_t exception_cb,
                                rtsp_data_cb_t data_cb);
void rtsp_session_set_keep_sdp(rtsp_s* s, int keep);
// transport: 0 interleaved on the RTSP connection, 1 UDP, 2 multicast.
// A request of the session that cannot be sent (its text does not fit a
// request, or the connection refuses it) fails the session, as a failed
// connect does: the open or the play that meets it returns the error; met
// on a loop thread, it goes to the exception callback as the negated error
// and is the session's last report.
int rtsp_session_open(rtsp_s* s, const char* url, int transport, const char* user, const char* password);
int rtsp_session_play(rtsp_s* s, double start, double scale);
int rtsp_session_destroy(rtsp_s* s);
int rtsp_session_unlist(rtsp_s* s);
void rtsp_session_close(rtsp_s* s);
void rtsp_session_unref(rtsp_s* s);

// Copies a URL for a log line without the user name and password it may
// carry ("rtsp://user:pass@host/..." becomes "rtsp://host/...").
void rtsp_url_redact(const char* url, char* out, size_t out_size);
