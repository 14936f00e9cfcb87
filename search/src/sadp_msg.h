// The search datagram: a 200-byte header of big-endian numbers and texts,
// then the payload. Building, reading, the version rule, the version-1 field
// scramble and the length rules of both transports. No I/O here.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sadp {

constexpr size_t kHeaderSize = 200;
constexpr size_t kLinkHeaderSize = 16;
constexpr size_t kFrameHeaderSize = kLinkHeaderSize + kHeaderSize;  // 216
constexpr size_t kBufferSize = 65536;
constexpr size_t kMaxPayloadUdp = kBufferSize - kHeaderSize;        // 65336
constexpr size_t kMaxPayloadRaw = kBufferSize - kFrameHeaderSize;   // 65320

// Field offsets within the datagram.
constexpr size_t kOffSrcId = 0;
constexpr size_t kOffDstId = 64;
constexpr size_t kOffMsgId = 128;
constexpr size_t kOffReqNo = 132;
constexpr size_t kOffType = 136;
constexpr size_t kOffDir = 138;
constexpr size_t kOffPort = 140;
constexpr size_t kOffVersion = 142;
constexpr size_t kOffStatus = 144;
constexpr size_t kOffUser = 148;
constexpr size_t kOffPassword = 180;
constexpr size_t kOffPayloadLen = 196;
constexpr size_t kIdSize = 64;
constexpr size_t kUserSize = 32;
constexpr size_t kPasswordSize = 16;

constexpr uint16_t kTypeData = 1;
constexpr uint16_t kTypeQuery = 2;
constexpr uint16_t kDirRequest = 1;
constexpr uint16_t kDirAnswer = 2;

// The header's numbers in host order; the texts stay in the buffer.
struct Header {
  uint32_t msg_id = 0;
  uint32_t req_no = 0;
  uint16_t type = 0;
  uint16_t dir = 0;
  uint16_t port = 0;
  uint16_t version = 0;
  int32_t status = 0;
  uint32_t payload_len = 0;
};

uint16_t get_be16(const uint8_t* p);
uint32_t get_be32(const uint8_t* p);
void put_be16(uint8_t* p, uint16_t v);
void put_be32(uint8_t* p, uint32_t v);

// Reads the numbers of a 200-byte header.
Header read_header(const uint8_t* dgram);
// Writes the numbers of a header in network order (texts untouched).
void write_header_numbers(uint8_t* dgram, const Header& h);

// The number after the first "#v" of a destination id; 0 when there is none.
uint16_t version_of(const char* dst_id);

// Exclusive-or of the user name, password and `payload_len` payload bytes with
// the mask; its own inverse. The caller checks that the payload is present.
void scramble(uint8_t* dgram, size_t payload_len);

// A UDP datagram is whole when its length field equals its size less 200.
bool udp_length_ok(size_t received, uint32_t payload_len);
// A captured frame carries at least the link and search headers...
bool raw_header_ok(size_t captured);
// ...and at least as many payload bytes as its length field names (trailing
// bytes are ignored). Computed without wrap-around.
bool raw_payload_ok(size_t captured, uint32_t payload_len);

// Copies a text into a fixed field: at most `size` bytes, NUL-padded.
void put_text(uint8_t* field, size_t size, const char* text);
// Equal texts within a 64-byte id field (the field may lack a terminator).
bool id_equals(const uint8_t* field, const char* id);
// Copies an id field into a 64-byte text with a forced terminator.
void copy_id(char out[64], const uint8_t* field);

// An answer addressed to this adapter, read from what a transport received.
// `src_id` is the answering device's id, terminated; `payload` points into
// the caller's buffer, descrambled for version 1.
struct Answer {
  Header h;
  char src_id[64];
  uint8_t* payload;
};

// A UDP datagram of `received` bytes in `dgram` (which the call descrambles
// in place; it holds at least a header's bytes, zeros past what came in). False, with "cu bad len" logged, when its length field and its
// size disagree; false without a word when it is not an answer to `own_id`.
bool read_udp_answer(uint8_t* dgram, size_t received, const char* own_id, Answer* out);

// A captured frame of `captured` bytes (link header first). An answer to
// `own_id`, not sent by `own_id`, is copied into `buf` of `room` bytes and
// descrambled there; false for anything else.
bool read_raw_answer(const uint8_t* frame, size_t captured, const char* own_id, uint8_t* buf, size_t room,
                     Answer* out);

struct Request {
  const char* dst_id = nullptr;
  uint32_t msg_id = 0;
  uint32_t req_no = 0;
  uint16_t type = kTypeQuery;
  uint16_t port = 0;
  const char* user = nullptr;
  const char* password = nullptr;
  const void* payload = nullptr;
  uint32_t payload_len = 0;
};

// Builds a request datagram (without the source id, which each adapter
// writes) into `dgram`, which has `room` bytes and is zeroed here. Returns the
// datagram's length (200 + payload), or 0 when the payload does not fit.
// `version` receives the version written.
size_t build_request(uint8_t* dgram, size_t room, const Request& r, uint16_t* version);

}  // namespace sadp
