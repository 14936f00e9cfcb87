// RTSP 1.0 messages: requests, responses and interleaved '$' frames, their
// text form and the incremental reader that turns the bytes of a connection
// into messages.
#pragma once

#include <cstddef>
#include <cstdint>

// Method bits; the lowest set bit names a request's method.
enum {
  RTSP_DESCRIBE = 1,
  RTSP_ANNOUNCE = 2,
  RTSP_GET_PARAMETER = 4,
  RTSP_OPTIONS = 8,
  RTSP_PAUSE = 16,
  RTSP_PLAY = 32,
  RTSP_RECORD = 64,
  RTSP_REDIRECT = 128,
  RTSP_SETUP = 256,
  RTSP_SET_PARAMETER = 512,
  RTSP_TEARDOWN = 1024,
  RTSP_GET = 2048,
  RTSP_POST = 4096,
};

// Header field ids (0: a name outside the table).
enum {
  RTSP_HDR_ACCEPT = 1,
  RTSP_HDR_AUTHORIZATION = 5,
  RTSP_HDR_CONTENT_BASE = 11,
  RTSP_HDR_CONTENT_LENGTH = 14,
  RTSP_HDR_CONTENT_TYPE = 16,
  RTSP_HDR_CSEQ = 17,
  RTSP_HDR_DATE = 18,
  RTSP_HDR_PROXY_AUTHENTICATE = 23,
  RTSP_HDR_PUBLIC = 25,
  RTSP_HDR_RANGE = 26,
  RTSP_HDR_SCALE = 31,
  RTSP_HDR_SESSION = 32,
  RTSP_HDR_TRANSPORT = 35,
  RTSP_HDR_WWW_AUTHENTICATE = 39,
  RTSP_HDR_MAX = 48,
};

enum { RTSP_MSG_NONE = 0, RTSP_MSG_REQUEST = 1, RTSP_MSG_RESPONSE = 2, RTSP_MSG_DATA = 3 };

// Results of the media client's calls; 0 is success.
#define RTSP_ERR_FAILED (-1)            // refused version or method, bad length, a failed step
#define RTSP_ERR_ARG (-2)               // a missing argument, or no watch to send through
#define RTSP_ERR_AGAIN (-3)             // no whole message yet, would block, or the send queue is full
#define RTSP_ERR_NO_SDP (-4)            // no SDP record could be made
#define RTSP_ERR_TURN_SPENT (-5)        // rtsp_reader_read: the bytes this call may receive are spent
#define RTSP_ERR_NOT_FOUND (-6)         // no such header
#define RTSP_ERR_IO (-7)                // a receive or send error (the system error is kept)
#define RTSP_ERR_MALFORMED (-8)         // a malformed line or head, or a receive buffer full of unread bytes
#define RTSP_ERR_CLOSED (-11)           // the peer closed the connection (system error ESHUTDOWN)
#define RTSP_ERR_CONNECT_TIMEOUT (-138) // the TCP connect did not complete in time

// States of the reader.
enum {
  RTSP_READ_START = 0,       // between messages
  RTSP_READ_FRAME_HEAD = 1,  // the 4 head bytes of a '$' frame
  RTSP_READ_BODY = 2,        // a frame's or a message's body
  RTSP_READ_LINES = 3,       // the start line and the header lines
  RTSP_READ_DONE = 4,        // a whole message
};

#define RTSP_TEXT_MAX 4096
// Largest body a Content-Length may announce (answers and SDP are small).
#define RTSP_BODY_MAX 65536
// Largest head (start line, header lines and their line ends) of a message;
// a longer one, like a line longer than RTSP_TEXT_MAX - 1, is malformed.
#define RTSP_HEAD_MAX 16384
#define RTSP_HDR_INLINE 64
#define RTSP_HDRS_MAX 16

typedef struct rtsp_hdr {
  int32_t id;
  uint32_t len;  // value length including the terminator
  char* value;   // points into `inline_buf` or to a heap copy
  char inline_buf[RTSP_HDR_INLINE];
} rtsp_hdr_t;

typedef struct rtsp_hdr_array {
  int32_t cap;
  int32_t count;
  rtsp_hdr_t* items;  // `inline_items` until the 9th header
  rtsp_hdr_t inline_items[8];
} rtsp_hdr_array_t;

typedef struct rtsp_msg {
  int32_t type;         // RTSP_MSG_*
  int32_t code;         // method bit, status code or channel
  char* text;           // URI (request) or reason (response)
  uint32_t text_len;    // including the terminator
  int32_t version;      // 16 for RTSP/1.0, 0 otherwise
  rtsp_hdr_array_t* hdrs;
  uint8_t* body;        // terminated
  uint32_t body_len;    // received body: bytes + 1
} rtsp_msg_t;

typedef struct rtsp_rbuf {
  int32_t pend;        // line-end state carried between calls
  int32_t skip_lf;     // a lone CR ended an empty line: one LF that follows belongs to it
  uint8_t data[RTSP_TEXT_MAX];
  uint32_t cap;
  uint32_t off;        // read offset
  uint32_t avail;      // unread bytes
} rtsp_rbuf_t;

typedef struct rtsp_reader {
  rtsp_rbuf_t rb;
  int32_t state;       // RTSP_READ_*
  int32_t result;
  char line[RTSP_TEXT_MAX];
  uint32_t progress;
  int32_t lines;
  uint32_t head_bytes; // bytes of the head read so far
  uint8_t* body;
  uint32_t body_len;
  int32_t held;
  rtsp_msg_t msg;
} rtsp_reader_t;

// General-heap allocation of the message and SDP code: a failure prints
// "<mem_error> ..." and ends the process.
void* my_alloc(size_t size);

const char* rtsp_method_name(int bit);
int rtsp_method_bit(const char* name);
int rtsp_header_id(const char* name);
const char* rtsp_header_name(int id);
bool rtsp_header_is_multi(int id);

int rtsp_msg_add_header(rtsp_msg_t* msg, int id, const char* value, uint32_t size);
int rtsp_msg_add_header_str(rtsp_msg_t* msg, int id, const char* text);
int rtsp_msg_get_header(const rtsp_msg_t* msg, int id, const char** value);
int rtsp_msg_remove_header(rtsp_msg_t* msg, int id);
int rtsp_msg_clear(rtsp_msg_t* msg);
// Resets `msg` to a request or response (clearing what it held).
void rtsp_msg_init_request(rtsp_msg_t* msg, int method, const char* uri);
void rtsp_msg_init_response(rtsp_msg_t* msg, int code, const char* reason);
int rtsp_msg_new_data(rtsp_msg_t** out, int channel);
void rtsp_msg_free(rtsp_msg_t* msg);
int rtsp_msg_set_rtcp_body(rtsp_msg_t* msg, const uint8_t report[48]);
// Text form in `buf` (RTSP_TEXT_MAX bytes) and its length, at most
// RTSP_TEXT_MAX - 1: a zero follows the text. A message whose text would
// not fit is refused whole with RTSP_ERR_FAILED, as a data frame whose body
// would not fit is, and nothing of it is left in `buf`.
int rtsp_msg_to_text(rtsp_msg_t* msg, char* buf);
void rtsp_date_string(char buf[128]);

// Head-line parsers (also used by the tests).
int rtsp_parse_status_line(rtsp_msg_t* msg, const char* line);
int rtsp_parse_request_line(rtsp_msg_t* msg, const char* line);
int rtsp_parse_header_line(rtsp_msg_t* msg, const char* line);

rtsp_reader_t* rtsp_reader_new(void);
void rtsp_reader_free(rtsp_reader_t* r);
// 0 with the next message (valid until the next call), RTSP_ERR_AGAIN
// (need more bytes), RTSP_ERR_CLOSED, RTSP_ERR_IO, RTSP_ERR_MALFORMED or
// RTSP_ERR_FAILED (refused). `budget` (none: no bound) holds how many bytes
// the call may still receive and is lowered by what it receives; once it
// is spent before a message is whole the result is RTSP_ERR_TURN_SPENT, and
// the bytes are read on at the next call.
int rtsp_reader_read(rtsp_reader_t* r, int sock, rtsp_msg_t** out, int* err, uint32_t* budget);
// The same over bytes in memory: feeds at most `len` bytes of `data` into
// the receive buffer (the count taken goes to *used), then runs the state
// machine. Used by the tests and the fuzz entry point.
int rtsp_reader_feed(rtsp_reader_t* r, const uint8_t* data, size_t len, size_t* used, rtsp_msg_t** out);
