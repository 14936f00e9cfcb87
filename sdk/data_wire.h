// Wire layouts of the data channel. Each struct names the fields of one
// layout in wire order and asserts its byte count; its read_/write_
// functions move the fields one by one in the layout's byte order (the
// message header and the request and answer bodies big-endian, the frame
// heads of the download kinds 1, 2 and 4 little-endian). No struct here is
// ever laid over a buffer. Callers check that the buffer holds kSize bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "sdk/vmx_internal.h"

// ---------------------------------------------------------------------------
// Cursors: each call moves one field and steps past it.
class wire_writer {
 public:
  explicit wire_writer(uint8_t* p) : p_(p) {}
  wire_writer& u8(uint8_t v) {
    *p_++ = v;
    return *this;
  }
  wire_writer& be16(uint16_t v) {
    wr16(p_, v);
    p_ += 2;
    return *this;
  }
  wire_writer& be32(uint32_t v) {
    wr32(p_, v);
    p_ += 4;
    return *this;
  }
  wire_writer& bytes(const void* src, size_t n) {
    memcpy(p_, src, n);
    p_ += n;
    return *this;
  }

 private:
  uint8_t* p_;
};

class wire_reader {
 public:
  explicit wire_reader(const uint8_t* p) : p_(p) {}
  uint8_t u8() { return *p_++; }
  uint16_t be16() { return step(rd16(p_), 2); }
  uint32_t be32() { return step(rd32(p_), 4); }
  uint16_t le16() { return step(uint16_t(p_[0] | (p_[1] << 8)), 2); }
  uint32_t le32() {
    return step(uint32_t(p_[0]) | (uint32_t(p_[1]) << 8) | (uint32_t(p_[2]) << 16) | (uint32_t(p_[3]) << 24), 4);
  }
  uint64_t le64() {
    uint64_t lo = le32();
    return lo | (uint64_t(le32()) << 32);
  }
  void bytes(void* dst, size_t n) {
    memcpy(dst, p_, n);
    p_ += n;
  }
  void skip(size_t n) { p_ += n; }

 private:
  template <class T>
  T step(T v, size_t n) {
    p_ += n;
    return v;
  }
  const uint8_t* p_;
};

// ---------------------------------------------------------------------------
// Message ids. An upload's messages are its opening request's id plus an
// offset.
enum : uint16_t {
  DATA_ID_KEEPALIVE = 0x0000,
  DATA_ID_UPGRADE = 0x0100,
  DATA_ID_IMPORT = 0x0800,
  DATA_ID_EXPORT = 0x0300,
  DATA_ID_EXPORT_RESULT = 0x0301,
  DATA_ID_EXPORT_PACKET = 0x0303,
};
enum : uint16_t {
  DATA_UPLOAD_ANSWER = 1,  // acceptance or refusal, from the device
  DATA_UPLOAD_STATUS = 2,  // status request, and the device's answer to it
  DATA_UPLOAD_CHUNK = 3,   // a piece of the file
};

// ---------------------------------------------------------------------------
// Every data message: the tag and length prefix, then the header, then the
// body.
struct data_prefix {
  static constexpr size_t kSize = 4;
  static constexpr uint8_t kTag0 = 0x24, kTag1 = 0x63;
  uint8_t tag[2];
  uint16_t length;  // header + body
};
static_assert(sizeof(data_prefix) == data_prefix::kSize);

inline void write_data_prefix(uint8_t* p, uint16_t length) {
  wire_writer(p).u8(data_prefix::kTag0).u8(data_prefix::kTag1).be16(length);
}
inline data_prefix read_data_prefix(const uint8_t* p) {
  wire_reader r(p);
  data_prefix v{};
  v.tag[0] = r.u8();
  v.tag[1] = r.u8();
  v.length = r.be16();
  return v;
}

struct data_header {
  static constexpr size_t kSize = DATA_HDR;
  uint16_t id;  // 0: keepalive, in both directions
  uint8_t flag;
  uint8_t reserved;
  uint32_t seq;
  uint32_t body_len;
};
static_assert(sizeof(data_header) == data_header::kSize);

inline void write_data_header(uint8_t* p, const data_header& h) {
  wire_writer(p).be16(h.id).u8(h.flag).u8(h.reserved).be32(h.seq).be32(h.body_len);
}
inline data_header read_data_header(const uint8_t* p) {
  wire_reader r(p);
  data_header h{};
  h.id = r.be16();
  h.flag = r.u8();
  h.reserved = r.u8();
  h.seq = r.be32();
  h.body_len = r.be32();
  return h;
}

// ---------------------------------------------------------------------------
// Upload opening requests (firmware 0x0100, parameter import 0x0800) and the
// device's one-value answers (acceptance, the status answers).
constexpr size_t kRequestUrlSize = 1024;  // NUL-padded, at most 1023 characters

struct upgrade_request_body {
  static constexpr size_t kSize = 1284;
  char url[kRequestUrlSize];
  uint8_t file_head[256];  // the file's first bytes; zeros past a shorter file
  uint32_t file_size;
};
static_assert(sizeof(upgrade_request_body) == upgrade_request_body::kSize);

inline void write_upgrade_request_body(uint8_t* p, const upgrade_request_body& b) {
  wire_writer(p).bytes(b.url, sizeof b.url).bytes(b.file_head, sizeof b.file_head).be32(b.file_size);
}

struct import_request_body {
  static constexpr size_t kSize = 1032;
  static constexpr uint32_t kValue = 1;
  char url[kRequestUrlSize];
  uint32_t value;  // kValue
  uint32_t file_size;
};
static_assert(sizeof(import_request_body) == import_request_body::kSize);

inline void write_import_request_body(uint8_t* p, const import_request_body& b) {
  wire_writer(p).bytes(b.url, sizeof b.url).be32(b.value).be32(b.file_size);
}

// The body of an acceptance or a status answer; also the first of the five
// values of the export's opening result (the other four are not read).
struct answer_value {
  static constexpr size_t kSize = 4;
  uint32_t value;  // acceptance: 0 accepted, else the refusal code
};
static_assert(sizeof(answer_value) == answer_value::kSize);

inline answer_value read_answer_value(const uint8_t* p) { return answer_value{wire_reader(p).be32()}; }

// ---------------------------------------------------------------------------
// Parameter export: the opening request (0x0300) and the head of each data
// packet (0x0303).
struct export_request_body {
  static constexpr size_t kSize = 1176;
  static constexpr uint32_t kValue = 5;
  char url[kRequestUrlSize];
  uint32_t value;  // kValue
  char property[128];  // the URL's property text, NUL-padded
  // The five numbers the URL carries.
  uint32_t path[3];
  uint32_t start;
  uint32_t end;
};
static_assert(sizeof(export_request_body) == export_request_body::kSize);

inline void write_export_request_body(uint8_t* p, const export_request_body& b) {
  wire_writer w(p);
  w.bytes(b.url, sizeof b.url).be32(b.value).bytes(b.property, sizeof b.property);
  for (uint32_t v : b.path) w.be32(v);
  w.be32(b.start).be32(b.end);
}

struct export_packet_head {
  static constexpr size_t kSize = 12;
  uint32_t no;  // counts up by 1
  uint8_t kind;
  uint8_t end;  // non-zero: the export is over
  uint8_t unused[2];
  uint32_t data_len;  // data after this head
};
static_assert(sizeof(export_packet_head) == export_packet_head::kSize);

inline export_packet_head read_export_packet_head(const uint8_t* p) {
  wire_reader r(p);
  export_packet_head h{};
  h.no = r.be32();
  h.kind = r.u8();
  h.end = r.u8();
  r.bytes(h.unused, sizeof h.unused);
  h.data_len = r.be32();
  return h;
}

// ---------------------------------------------------------------------------
// Heads of the items a download carries, by kind.

// Kind 1, recorder frame (little-endian). Packed only so that sizeof states
// the 36 wire bytes (the time sits at offset 20); it is read field by field.
struct __attribute__((packed)) recorder_frame_head {
  static constexpr size_t kSize = 36;
  static constexpr uint16_t kMagic = 0x55AA;
  uint16_t magic;
  uint8_t unused2;
  uint8_t frame_type;  // 1-3 video
  uint32_t payload_size;
  uint16_t frame_no;
  uint8_t unused10[10];
  uint64_t time;
  uint8_t unused28[4];
  uint16_t width;
  uint16_t height;
};
static_assert(sizeof(recorder_frame_head) == recorder_frame_head::kSize);

inline recorder_frame_head read_recorder_frame_head(const uint8_t* p) {
  wire_reader r(p);
  recorder_frame_head h{};
  h.magic = r.le16();
  h.unused2 = r.u8();
  h.frame_type = r.u8();
  h.payload_size = r.le32();
  h.frame_no = r.le16();
  r.bytes(h.unused10, sizeof h.unused10);
  h.time = r.le64();
  r.bytes(h.unused28, sizeof h.unused28);
  h.width = r.le16();
  h.height = r.le16();
  return h;
}

// Kind 2, platform frame (little-endian): the first 24 bytes are the frame
// header's own numbers, then the item's size and the payload's offset.
struct platform_frame_head {
  static constexpr size_t kSize = 32;
  uint16_t no;
  uint16_t media;
  uint32_t time;
  uint8_t type;
  uint8_t pad[3];
  uint16_t width;
  uint16_t height;
  uint32_t ext;
  uint32_t size;
  uint32_t item_size;
  uint32_t data_offset;
};
static_assert(sizeof(platform_frame_head) == platform_frame_head::kSize);

inline platform_frame_head read_platform_frame_head(const uint8_t* p) {
  wire_reader r(p);
  platform_frame_head h{};
  h.no = r.le16();
  h.media = r.le16();
  h.time = r.le32();
  h.type = r.u8();
  r.bytes(h.pad, sizeof h.pad);
  h.width = r.le16();
  h.height = r.le16();
  h.ext = r.le32();
  h.size = r.le32();
  h.item_size = r.le32();
  h.data_offset = r.le32();
  return h;
}

// Kind 4, camera frame (little-endian).
struct camera_frame_head {
  static constexpr size_t kSize = 32;
  static constexpr uint16_t kMagic = 0x3448;
  uint16_t magic;
  uint8_t frame_type;
  uint8_t unused3;
  uint16_t frame_no;
  uint16_t unused6;
  uint32_t ext;
  uint32_t payload_size;
  uint64_t time;
  uint16_t width;
  uint16_t height;
  uint8_t codec;
  uint8_t unused29[3];
};
static_assert(sizeof(camera_frame_head) == camera_frame_head::kSize);

inline camera_frame_head read_camera_frame_head(const uint8_t* p) {
  wire_reader r(p);
  camera_frame_head h{};
  h.magic = r.le16();
  h.frame_type = r.u8();
  h.unused3 = r.u8();
  h.frame_no = r.le16();
  h.unused6 = r.le16();
  h.ext = r.le32();
  h.payload_size = r.le32();
  h.time = r.le64();
  h.width = r.le16();
  h.height = r.le16();
  h.codec = r.u8();
  r.bytes(h.unused29, sizeof h.unused29);
  return h;
}

// Kinds 3 (picture) and 6 (parameter file), big-endian: a magic and the
// size of the bytes after this head.
struct file_item_head {
  static constexpr size_t kSize = 8;
  static constexpr uint32_t kPictureMagic = 0x000055AA;
  static constexpr uint32_t kParamMagic = 0x55AA55AA;
  uint32_t magic;
  uint32_t size;
};
static_assert(sizeof(file_item_head) == file_item_head::kSize);

inline file_item_head read_file_item_head(const uint8_t* p) {
  wire_reader r(p);
  file_item_head h{};
  h.magic = r.be32();
  h.size = r.be32();
  return h;
}
