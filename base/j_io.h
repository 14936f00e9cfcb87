// Operation tables of the framing io, and its input and format steps.
#pragma once

#include <cstddef>
#include <cstdint>

typedef struct j_watch j_watch_t;

// Frame operations of a protocol.
typedef struct j_frame_info {
  int32_t flag1;
  int32_t flag2;
  uint8_t* payload;
  int32_t length;
  int32_t seq;
} j_frame_info_t;

typedef struct j_frame_ops {
  // 0: more bytes needed; < 0: broken frame; else the total frame length.
  int (*frame_len)(const uint8_t* start, const uint8_t* end);
  // 0 or a negative code.
  int (*frame_parse)(uint8_t* start, uint8_t* end, j_frame_info_t* info);
  // Writes the header for a payload of `payload_len` bytes (-1: not yet
  // known); returns the header length or a negative code.
  int (*frame_fmt)(void* packet, int payload_len, uint8_t* buf, size_t size);
} j_frame_ops;

// Codec operations of a protocol.
typedef struct j_codec_ops {
  void* (*unpack)(uint8_t* payload, int len, int seq);  // packet or null
  int (*pack)(void* packet, uint8_t* buf, size_t size); // bytes or < 0
  void (*destroy_pointer)(void* packet);
} j_codec_ops;

// Low-level io operations of a watch.
typedef struct j_io_ops {
  void* reserved0;
  int (*read)(j_watch_t* watch, const uint8_t* bytes, int count);
  void (*error)(j_watch_t* watch, int err, int is_write);
  void (*close)(j_watch_t* watch, int by_peer);
  int (*format)(j_watch_t* watch, void* packet, uint8_t* buf, size_t size);
  j_watch_t* (*accept)(j_watch_t* watch, int fd);
  void* reserved1;
  void (*listen_error)(j_watch_t* watch, int err);
  void* reserved2;
  void* reserved3;
} j_io_ops;

// The io operations of a framing io.
extern const j_io_ops j_io_default_ops;

// Feeds received bytes to the framing io; 0 when all were consumed, else
// the first error (J_ERR_BAD_FRAME, a parse error, a delivery error).
int j_io_input(j_watch_t* io, const uint8_t* bytes, int count);
// Formats one packet into buf: header, payload, header again with the real
// length. Returns the frame length, 0 when nothing can format, or < 0.
int j_io_format(j_watch_t* watch, void* packet, uint8_t* buf, size_t size);
