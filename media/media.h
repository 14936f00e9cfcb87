// The media client as the device client library sees it. This build has no
// RTSP client: start and stop succeed and do nothing, and sessions report
// that no media client runs.
#pragma once

#include <cstdint>

// Frame header as the media client defines it (32 bytes with 32-bit
// pointers; pointer-sized here).
typedef struct frm_hdr {
  uint16_t no;
  uint16_t media;
  uint32_t time;
  uint8_t type;
  uint8_t pad[3];
  uint16_t width;
  uint16_t height;
  uint32_t ext;
  uint32_t size;
  void* data;
  void* nal;
} frm_hdr_t;

typedef struct frm_obj frm_obj_t;
typedef struct h264_frm h264_frm_t;

typedef struct rtsp_s {
  int32_t count;
  void* user;
  void (*exception_cb)(void* user, int reason);
  void (*data_cb)(void* user, void* packet, void* params);
  int play;
} rtsp_s;

// Starts the media client once per process (nothing to start here): 0.
int rtsp_watch_init(int n, double a, double b);
// The global record (null when not started), its lock and its end.
void* rtsp_watch_global(void);
void rtsp_watch_lock(void);
void rtsp_watch_unlock(void);
void rtsp_watch_deinit(void* global);
void rtsp_watch_clear(void);

// Null: no media client runs.
rtsp_s* rtsp_session_new(void);
int rtsp_session_open(rtsp_s* s, const char* url, int transport, const char* user, const char* password);
int rtsp_session_play(rtsp_s* s, int a, int b);
int rtsp_session_destroy(rtsp_s* s);
int rtsp_session_unlist(rtsp_s* s);
void rtsp_session_close(rtsp_s* s);
void rtsp_session_unref(rtsp_s* s);

h264_frm_t* _frm_init(void);
void _frm_fin(h264_frm_t* f);
int h264_frm_objs_in_use(h264_frm_t* f);
int h264_frm_objs_total(h264_frm_t* f);
int h264_frm_fill(int len, const uint8_t* pkt, h264_frm_t* f, frm_obj_t** out, int video_kind);
int h264_jpeg_fill(const uint8_t* pkt, h264_frm_t* f, int len, frm_obj_t** out);
int h264_meta_fill(const uint8_t* pkt, h264_frm_t* f, int len, frm_obj_t** out);
int h264_g711_fill(int len, frm_hdr_t* audio, const uint8_t* pkt, uint32_t ts, int kind);
int h264_aac_fill(uint32_t ts, int len, frm_hdr_t* audio, const uint8_t* pkt);
frm_hdr_t* frm_obj_get(frm_obj_t* f, int* len);
void frm_obj_unref(frm_obj_t* f);
