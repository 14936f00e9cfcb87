// RTSP messages, their text form and the incremental reader.
#include "media/rtsp_msg.h"

#include <errno.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/types.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

// Never returns null: a failed malloc ends the process. A request for 0 bytes asks malloc for 1,
// so a null that malloc may return for size 0 is not taken as a failure.
void* my_alloc(size_t size) {
  void* p = malloc(size ? size : 1);
  if (!p) {
    fprintf(stderr, "<mem_error> %s[%d]:malloc mem(size = %d) failed\n", "my_alloc", 31, int(size));
    exit(1);
  }
  return p;
}

namespace {

// Index i names the method whose bit is 1 << i, so the order must follow the RTSP_* method enum:
// index 5 is "PLAY" for bit 32.
const char* const kMethods[] = {"DESCRIBE", "ANNOUNCE", "GET_PARAMETER", "OPTIONS", "PAUSE",
                                "PLAY",     "RECORD",   "REDIRECT",      "SETUP",   "SET_PARAMETER",
                                "TEARDOWN", "GET",      "POST"};

struct hdr_def {
  const char* name;
  // Set for headers whose value may list several items; rtsp_parse_header_line splits those on
  // commas into separate entries.
  bool multi;
};

// Indexed by header id, so each entry's position must equal its RTSP_HDR_* value (CSeq at 17,
// WWW-Authenticate at 39). Entry 0 stands for names outside the table, and lookups start at 1.
const hdr_def kHeaders[RTSP_HDR_MAX + 1] = {
    {"", false},
    {"Accept", true},
    {"Accept-Encoding", true},
    {"Accept-Language", true},
    {"Allow", true},
    {"Authorization", false},
    {"Bandwidth", false},
    {"Blocksize", false},
    {"Cache-Control", true},
    {"Conference", false},
    {"Connection", true},
    {"Content-Base", false},
    {"Content-Encoding", true},
    {"Content-Language", true},
    {"Content-Length", false},
    {"Content-Location", false},
    {"Content-Type", false},
    {"CSeq", false},
    {"Date", false},
    {"Expires", false},
    {"From", false},
    {"If-Modified-Since", false},
    {"Last-Modified", false},
    {"Proxy-Authenticate", true},
    {"Proxy-Require", true},
    {"Public", true},
    {"Range", false},
    {"Referer", false},
    {"Require", true},
    {"Retry-After", false},
    {"RTP-Info", true},
    {"Scale", false},
    {"Session", false},
    {"Server", false},
    {"Speed", false},
    {"Transport", true},
    {"Unsupported", false},
    {"User-Agent", false},
    {"Via", true},
    {"WWW-Authenticate", true},
    {"Location", false},
    {"ETag", false},
    {"If-Match", true},
    {"Timestamp", false},
    {"Authentication-Info", false},
    {"Host", false},
    {"Pragma", true},
    {"X-Server-IP-Address", false},
    {"X-Sessioncookie", false},
};

// Returns a heap copy that includes the terminator, and *len_out counts the terminator too.
char* dup_text(const char* s, uint32_t* len_out) {
  size_t n = strlen(s) + 1;
  char* p = static_cast<char*>(my_alloc(n));
  memcpy(p, s, n);
  if (len_out) *len_out = uint32_t(n);
  return p;
}

// Only heap copies are freed. A value held in the record's own inline buffer goes away with the
// record.
void hdr_free_value(rtsp_hdr_t* h) {
  if (h->value && h->value != h->inline_buf) free(h->value);
  h->value = nullptr;
}

// Turns every run of white space into one blank.
void rtsp_normalize_space(char* s) {
  // Works in place because the output is never longer than the input: "CSeq:\t 5\r\n" becomes
  // "CSeq: 5 ".
  char* w = s;
  bool in_space = false;
  for (char* r = s; *r; ++r) {
    if (*r == ' ' || *r == '\t' || *r == '\r' || *r == '\n' || *r == '\v' || *r == '\f') {
      if (!in_space) *w++ = ' ';
      in_space = true;
    } else {
      *w++ = *r;
      in_space = false;
    }
  }
  *w = 0;
}

// Next blank-separated token of `s` into `out` (room `cap` including the
// terminator); false when it does not fit. *s moves past the token and one
// blank.
bool next_token(const char** s, char* out, size_t cap) {
  // With cap 20, a token of up to 19 characters fits. On failure *s is not moved and `out` is left
  // unterminated. An empty token results when *s starts at a blank or at the end.
  const char* p = *s;
  size_t n = 0;
  while (*p && *p != ' ') {
    if (n + 1 >= cap) return false;
    out[n++] = *p++;
  }
  out[n] = 0;
  if (*p == ' ') ++p;
  *s = p;
  return true;
}

// "RTSP/1.0": 0; another RTSP version: RTSP_ERR_FAILED; anything else: RTSP_ERR_MALFORMED.
int check_version(const char* v) {
  // "RTSP/1.0" gives 0, "RTSP/2.0" gives RTSP_ERR_FAILED, and both "RTSP/1.0x" (trailing
  // characters) and "HTTP/1.1" give RTSP_ERR_MALFORMED.
  if (strncasecmp(v, "RTSP/", 5) != 0) return RTSP_ERR_MALFORMED;
  const char* p = v + 5;
  if (!isdigit(static_cast<unsigned char>(*p))) return RTSP_ERR_MALFORMED;
  long major = strtol(p, const_cast<char**>(&p), 10);
  if (*p != '.') return RTSP_ERR_MALFORMED;
  ++p;
  if (!isdigit(static_cast<unsigned char>(*p))) return RTSP_ERR_MALFORMED;
  long minor = strtol(p, const_cast<char**>(&p), 10);
  if (*p) return RTSP_ERR_MALFORMED;
  return major == 1 && minor == 0 ? 0 : RTSP_ERR_FAILED;
}

}  // namespace

// ---------------------------------------------------------------------------
// Tables.

const char* rtsp_method_name(int bit) {
  // Picks the lowest set bit: 288 (PLAY|SETUP) gives "PLAY". A value with none of the 13 low bits
  // set gives nullptr.
  for (int i = 0; i < 13; ++i)
    if (bit & (1 << i)) return kMethods[i];
  return nullptr;
}

int rtsp_method_bit(const char* name) {
  if (!name) return 0;
  // Matching ignores case, so "setup" gives 256. A null or unknown name gives 0, which is no
  // method bit.
  for (int i = 0; i < 13; ++i)
    if (strcasecmp(name, kMethods[i]) == 0) return 1 << i;
  return 0;
}

int rtsp_header_id(const char* name) {
  if (!name) return 0;
  // A linear search that ignores case: "cseq" gives 17. Unknown names give 0.
  for (int i = 1; i <= RTSP_HDR_MAX; ++i)
    if (strcasecmp(name, kHeaders[i].name) == 0) return i;
  return 0;
}

const char* rtsp_header_name(int id) { return id >= 1 && id <= RTSP_HDR_MAX ? kHeaders[id].name : nullptr; }

bool rtsp_header_is_multi(int id) { return id >= 1 && id <= RTSP_HDR_MAX && kHeaders[id].multi; }

// ---------------------------------------------------------------------------
// Headers.

int rtsp_msg_add_header(rtsp_msg_t* msg, int id, const char* value, uint32_t size) {
  if (!msg || !value) return RTSP_ERR_ARG;
  // The array is created on the first header, with its first 8 records stored inside the array
  // itself.
  if (!msg->hdrs) {
    auto* a = static_cast<rtsp_hdr_array_t*>(my_alloc(sizeof(rtsp_hdr_array_t)));
    memset(a, 0, sizeof *a);
    a->cap = 8;
    a->items = a->inline_items;
    msg->hdrs = a;
  }
  rtsp_hdr_array_t* a = msg->hdrs;
  // A message holds at most RTSP_HDRS_MAX (16) headers. The 17th is refused with RTSP_ERR_FAILED
  // and nothing is stored.
  if (a->count >= RTSP_HDRS_MAX) return RTSP_ERR_FAILED;
  if (a->count == a->cap) {
    // The 9th header moves the records to a heap array of RTSP_HDRS_MAX. memcpy carries over value
    // pointers that still aim at the old records' inline buffers, so the loop rebases them onto
    // the new records' buffers.
    auto* items = static_cast<rtsp_hdr_t*>(my_alloc(sizeof(rtsp_hdr_t) * RTSP_HDRS_MAX));
    memcpy(items, a->items, sizeof(rtsp_hdr_t) * a->count);
    for (int i = 0; i < a->count; ++i)
      if (a->items[i].value == a->items[i].inline_buf) items[i].value = items[i].inline_buf;
    a->items = items;
    a->cap = RTSP_HDRS_MAX;
  }
  rtsp_hdr_t* h = &a->items[a->count++];
  memset(h, 0, sizeof *h);
  h->id = id;
  // `size` counts the terminator, and size 0 is treated as 1, which stores an empty string. size -
  // 1 bytes are copied and a zero written after them, so `value` need not be terminated. A size up
  // to 64 stays inline; size 65 goes to the heap.
  if (size == 0) size = 1;
  h->len = size;
  h->value = size <= RTSP_HDR_INLINE ? h->inline_buf : static_cast<char*>(my_alloc(size));
  memcpy(h->value, value, size - 1);
  h->value[size - 1] = 0;
  return 0;
}

int rtsp_msg_add_header_str(rtsp_msg_t* msg, int id, const char* text) {
  if (!text) return RTSP_ERR_ARG;
  return rtsp_msg_add_header(msg, id, text, uint32_t(strlen(text) + 1));
}

// Only the first header with this id is found. The value stays owned by the message.
int rtsp_msg_get_header(const rtsp_msg_t* msg, int id, const char** value) {
  if (!msg) return RTSP_ERR_ARG;
  if (!msg->hdrs) return RTSP_ERR_NOT_FOUND;
  for (int i = 0; i < msg->hdrs->count; ++i) {
    if (msg->hdrs->items[i].id == id) {
      if (value) *value = msg->hdrs->items[i].value;
      return 0;
    }
  }
  return RTSP_ERR_NOT_FOUND;
}

int rtsp_msg_remove_header(rtsp_msg_t* msg, int id) {
  if (!msg) return RTSP_ERR_ARG;
  // With no array there is nothing to remove, yet the result is 0 rather than RTSP_ERR_NOT_FOUND.
  // The removal loops in rtsp_msg_to_text stop on their own null-array check in that case.
  if (!msg->hdrs) return 0;
  rtsp_hdr_array_t* a = msg->hdrs;
  if (a->count == 0) return RTSP_ERR_NOT_FOUND;
  for (int i = 0; i < a->count; ++i) {
    if (a->items[i].id != id) continue;
    hdr_free_value(&a->items[i]);
    int last = a->count - 1;
    // Removes the first match by moving the last record into its slot, which changes header order.
    // A moved inline value must be re-pointed at its new record's buffer.
    if (i != last) {
      a->items[i] = a->items[last];
      if (a->items[last].value == a->items[last].inline_buf) a->items[i].value = a->items[i].inline_buf;
    }
    a->count--;
    return 0;
  }
  return RTSP_ERR_NOT_FOUND;
}

int rtsp_msg_clear(rtsp_msg_t* msg) {
  // A type outside 0..3 is refused before anything is freed. Only requests and responses own
  // `text`. The record ends zeroed (RTSP_MSG_NONE), so a second clear frees nothing.
  if (!msg || msg->type > 3 || msg->type < 0) return RTSP_ERR_ARG;
  if (msg->type == RTSP_MSG_REQUEST || msg->type == RTSP_MSG_RESPONSE) free(msg->text);
  if (msg->hdrs) {
    for (int i = 0; i < msg->hdrs->count; ++i) hdr_free_value(&msg->hdrs->items[i]);
    if (msg->hdrs->items != msg->hdrs->inline_items) free(msg->hdrs->items);
    free(msg->hdrs);
  }
  free(msg->body);
  memset(msg, 0, sizeof *msg);
  return 0;
}

void rtsp_msg_init_request(rtsp_msg_t* msg, int method, const char* uri) {
  // The clear frees what `msg` held, so `msg` must be zeroed or hold a valid message beforehand.
  // The message owns the URI copy, and version 16 marks RTSP/1.0.
  rtsp_msg_clear(msg);
  msg->type = RTSP_MSG_REQUEST;
  msg->code = method;
  msg->text = dup_text(uri ? uri : "", &msg->text_len);
  msg->version = 16;
}

void rtsp_msg_init_response(rtsp_msg_t* msg, int code, const char* reason) {
  rtsp_msg_clear(msg);
  msg->type = RTSP_MSG_RESPONSE;
  msg->code = code;
  msg->text = dup_text(reason ? reason : "", &msg->text_len);
  msg->version = 16;
}

int rtsp_msg_new_data(rtsp_msg_t** out, int channel) {
  if (!out) return RTSP_ERR_ARG;
  auto* m = static_cast<rtsp_msg_t*>(my_alloc(sizeof(rtsp_msg_t)));
  memset(m, 0, sizeof *m);
  m->type = RTSP_MSG_DATA;
  // The channel is masked to one byte, so 257 becomes channel 1. The frame starts with no body.
  m->code = channel & 0xFF;
  *out = m;
  return 0;
}

void rtsp_msg_free(rtsp_msg_t* msg) {
  if (!msg) return;
  rtsp_msg_clear(msg);
  free(msg);
}

int rtsp_msg_set_rtcp_body(rtsp_msg_t* msg, const uint8_t report[48]) {
  if (!msg || !report) return RTSP_ERR_ARG;
  free(msg->body);
  // Holds the 48 report bytes plus a terminating zero that body_len does not count.
  msg->body = static_cast<uint8_t*>(my_alloc(49));
  memcpy(msg->body, report, 48);
  msg->body[48] = 0;
  msg->body_len = 48;
  return 0;
}

// ---------------------------------------------------------------------------
// Text form.

void rtsp_date_string(char buf[128]) {
  static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  time_t now = time(nullptr);
  struct tm t;
  gmtime_r(&now, &t);
  // Formats the current UTC time as "Day, DD Mon YYYY HH:MM:SS GMT". The modulo keeps both table
  // indexes in range.
  snprintf(buf, 128, "%s, %02d %s %04d %02d:%02d:%02d GMT", days[t.tm_wday % 7], t.tm_mday, months[t.tm_mon % 12],
           t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
}

namespace {
// A writer over a caller buffer of RTSP_TEXT_MAX bytes. Once `full` is set, every later put is
// ignored.
struct text_out {
  char* buf;
  size_t pos = 0;
  bool full = false;
  // Appends the whole piece; one that does not fit before the terminating
  // zero ends the writing, and the text is refused.
  void put(const char* s, size_t n) {
    if (full) return;
    // One byte is kept for the terminator. At pos 4090 a 6-byte piece fails (room 5), while a
    // 5-byte piece fits and leaves pos at 4095.
    if (n > RTSP_TEXT_MAX - 1 - pos) {
      full = true;
      return;
    }
    memcpy(buf + pos, s, n);
    pos += n;
  }
  void puts(const char* s) { put(s, strlen(s)); }
};
}  // namespace

int rtsp_msg_to_text(rtsp_msg_t* msg, char* buf) {
  if (!msg || !buf) return RTSP_ERR_ARG;
  if (msg->type == RTSP_MSG_DATA) {
    uint32_t n = msg->body ? msg->body_len : 0;
    // The body must stay below 4092 bytes so that the 4 head bytes, the body and a terminator fit
    // in 4096. Byte 1 is the channel, and the length goes out big-endian: 300 becomes 0x01 0x2C.
    if (n >= RTSP_TEXT_MAX - 4) return RTSP_ERR_FAILED;
    buf[0] = '$';
    buf[1] = char(msg->code & 0xFF);
    buf[2] = char((n >> 8) & 0xFF);
    buf[3] = char(n & 0xFF);
    if (n) memcpy(buf + 4, msg->body, n);
    buf[4 + n] = 0;
    return int(4 + n);
  }
  if (msg->type != RTSP_MSG_REQUEST && msg->type != RTSP_MSG_RESPONSE) return RTSP_ERR_FAILED;
  text_out o{buf};
  // Holds only the response prefix and the Content-Length digits.
  char line[RTSP_TEXT_MAX + 64];
  if (msg->type == RTSP_MSG_REQUEST) {
    const char* name = rtsp_method_name(msg->code);
    o.puts(name ? name : "");
    o.puts(" ");
    o.puts(msg->text ? msg->text : "");
    o.puts(" RTSP/1.0\r\n");
  } else {
    snprintf(line, sizeof line, "RTSP/1.0 %d ", msg->code);
    o.puts(line);
    o.puts(msg->text ? msg->text : "");
    o.puts("\r\n");
  }
  // Rewrites the message itself: every Date header is removed and one with the current time is
  // added. The loop ends when removal fails or when no array or no header is left, since removal
  // returns 0 without an array.
  while (rtsp_msg_remove_header(msg, RTSP_HDR_DATE) == 0 && msg->hdrs && msg->hdrs->count) {
  }
  char date[128];
  rtsp_date_string(date);
  rtsp_msg_add_header_str(msg, RTSP_HDR_DATE, date);
  // Content-Length is likewise recomputed from body_len. It is left out when there is no body or
  // body_len is 0.
  while (rtsp_msg_remove_header(msg, RTSP_HDR_CONTENT_LENGTH) == 0 && msg->hdrs && msg->hdrs->count) {
  }
  if (msg->body && msg->body_len) {
    snprintf(line, sizeof line, "%u", msg->body_len);
    rtsp_msg_add_header_str(msg, RTSP_HDR_CONTENT_LENGTH, line);
  }
  // Headers are written in array order, which earlier removals may have changed.
  for (int i = 0; msg->hdrs && i < msg->hdrs->count; ++i) {
    const rtsp_hdr_t* h = &msg->hdrs->items[i];
    o.puts(rtsp_header_name(h->id) ? rtsp_header_name(h->id) : "");
    o.puts(": ");
    o.puts(h->value);
    o.puts("\r\n");
  }
  o.puts("\r\n");
  // The body is written up to its first zero byte, relying on the terminator every body carries.
  if (msg->body) o.puts(reinterpret_cast<const char*>(msg->body));
  if (o.full) {
    // A request cut short is never answered: none of it is left to send.
    buf[0] = 0;
    return RTSP_ERR_FAILED;
  }
  buf[o.pos] = 0;
  return int(o.pos);
}

// ---------------------------------------------------------------------------
// Head lines.

int rtsp_parse_status_line(rtsp_msg_t* msg, const char* line) {
  // `code` has room for 3 digits, so a 4-digit code fails next_token. The reason is whatever
  // follows the code's blank: "RTSP/1.0 200 OK" gives 200 and "OK".
  char version[20], code[4];
  const char* p = line;
  int rc = 0;
  if (!next_token(&p, version, sizeof version)) rc = RTSP_ERR_MALFORMED;
  if (!rc && !next_token(&p, code, sizeof code)) rc = RTSP_ERR_MALFORMED;
  long c = -1;
  if (!rc) {
    char* end = nullptr;
    c = code[0] ? strtol(code, &end, 10) : -1;
    if (!code[0] || *end || c < 0 || c > 599) rc = RTSP_ERR_MALFORMED;
  }
  if (rc) return rc;
  // The response is recorded before the version is checked, so a refused version still leaves a
  // record to hang headers on, with version 0.
  rtsp_msg_init_response(msg, int(c), p);
  int v = check_version(version);
  if (v != 0) msg->version = 0;
  return v;
}

int rtsp_parse_request_line(rtsp_msg_t* msg, const char* line) {
  char method[20], version[20];
  // A per-thread static buffer of RTSP_TEXT_MAX bytes, so a URI as long as any line the reader
  // produces fits.
  static thread_local char uri[RTSP_TEXT_MAX];
  const char* p = line;
  // Exactly three tokens are required: anything after the version fails, as does an empty URI.
  // "OPTIONS * RTSP/1.0" gives method 8 and URI "*".
  if (!next_token(&p, method, sizeof method) || !next_token(&p, uri, sizeof uri) || !uri[0] ||
      !next_token(&p, version, sizeof version) || *p)
    return RTSP_ERR_MALFORMED;
  int bit = rtsp_method_bit(method);
  int rc = 0;
  // GET and POST are recognized but refused: the request is recorded with method 0 and
  // RTSP_ERR_FAILED. An unknown method also gives 0 but no error here, and a version error takes
  // precedence.
  if (bit == RTSP_GET || bit == RTSP_POST) {
    bit = 0;
    rc = RTSP_ERR_FAILED;
  }
  rtsp_msg_init_request(msg, bit, uri);
  int v = check_version(version);
  if (v != 0) msg->version = 0;
  return v ? v : rc;
}

namespace {
void add_value(rtsp_msg_t* msg, int id, const char* s, size_t n) {
  // Trims at most one blank on each side, which is enough because normalized lines have no longer
  // runs, and drops an empty value. The add's result is not passed on.
  if (n && s[0] == ' ') {
    ++s;
    --n;
  }
  if (n && s[n - 1] == ' ') --n;
  if (!n) return;
  rtsp_msg_add_header(msg, id, s, uint32_t(n + 1));
}
}  // namespace

int rtsp_parse_header_line(rtsp_msg_t* msg, const char* line) {
  const char* colon = strchr(line, ':');
  // A line without a colon, or starting with one, is malformed. Names of 64 or more characters,
  // unknown names and empty values are skipped with 0.
  if (!colon || colon == line) return RTSP_ERR_MALFORMED;
  size_t name_len = size_t(colon - line);
  if (line[name_len - 1] == ' ') --name_len;
  char name[64];
  if (name_len >= sizeof name) return 0;
  memcpy(name, line, name_len);
  name[name_len] = 0;
  int id = rtsp_header_id(name);
  if (id == 0) return 0;
  const char* v = colon + 1;
  if (*v == ' ') ++v;
  if (!*v) return 0;
  size_t vlen = strlen(v);
  // A single-valued header keeps its whole value as one entry.
  if (!rtsp_header_is_multi(id)) {
    add_value(msg, id, v, vlen);
    return 0;
  }
  // A multi-valued header is split on commas outside double quotes and parentheses, where a
  // backslash skips the next character. "RTP/AVP;unicast, RTP/AVP/TCP" stores two entries.
  const bool auth = id == RTSP_HDR_WWW_AUTHENTICATE || id == RTSP_HDR_PROXY_AUTHENTICATE;
  size_t start = 0;
  bool quoted = false;
  int parens = 0;
  long mark = -1;  // auth headers: where the value ends when a new challenge starts
  for (size_t i = 0; i < vlen; ++i) {
    char c = v[i];
    if (quoted || parens) {
      if (c == '\\' && i + 1 < vlen) {
        ++i;
        continue;
      }
      if (quoted && c == '"') quoted = false;
      else if (!quoted && c == '(') ++parens;
      else if (!quoted && c == ')') --parens;
      continue;
    }
    if (c == '"') {
      quoted = true;
    } else if (c == '(') {
      ++parens;
    } else if (c == ',') {
      // In challenge headers a comma does not end an entry, because parameters are comma-separated
      // too. It only marks where the value would end if a new scheme starts.
      if (auth) {
        mark = (i + 1 < vlen && v[i + 1] == ' ') ? long(i + 1) : long(i);
      } else {
        add_value(msg, id, v + start, i - start);
        start = i + 1;
      }
    } else if (auth && c == ' ' && mark >= 0 && long(i) != mark && i + 1 < vlen && v[i + 1] != ',' &&
               v[i + 1] != '=') {
      // A blank after the mark that is followed by neither ',' nor '=' means a scheme name was
      // just read. "Digest a=1,Basic b=2" splits into "Digest a=1" and "Basic b=2", while "Digest
      // a=1, b=2" stays one entry.
      add_value(msg, id, v + start, size_t(mark) - start);
      start = size_t(mark) + 1;
      mark = -1;
    }
  }
  if (start < vlen) add_value(msg, id, v + start, vlen - start);
  return 0;
}

// ---------------------------------------------------------------------------
// Reader.

namespace {

// P_CR follows a CR that an LF may complete. P_EOL follows a whole line end, waiting for one more
// byte to see whether the line folds.
enum { P_NONE = 0, P_CR = 1, P_EOL = 2 };

// One logical line into `line` (at most 4095 characters); 0 with the line,
// RTSP_ERR_AGAIN when the bytes ran out first, RTSP_ERR_MALFORMED when the
// line grows beyond 4095 characters (a peer that never ends a line fails
// instead of being read on).
int rtsp_rbuf_read_line(rtsp_rbuf_t* rb, char* line, uint32_t* progress) {
  // State lives in rb and *progress, so a line cut across receives resumes where it stopped. A
  // non-empty line is returned only once the byte after its end arrives, since a blank or tab
  // there folds it into one blank. An empty line returns at once, and after a CR it sets skip_lf.
  for (;;) {
    if (!rb->avail) return RTSP_ERR_AGAIN;
    char c = char(rb->data[rb->off]);
    if (rb->pend == P_CR) {
      if (c == '\n') {
        rb->off++;
        rb->avail--;
      }
      rb->pend = P_EOL;
      continue;
    }
    if (rb->pend == P_EOL) {
      rb->pend = P_NONE;
      if (c == ' ' || c == '\t') {
        rb->off++;
        rb->avail--;
        if (*progress >= RTSP_TEXT_MAX - 1) return RTSP_ERR_MALFORMED;
        line[(*progress)++] = ' ';
        continue;
      }
      line[*progress] = 0;
      return 0;
    }
    if (rb->skip_lf) {
      rb->skip_lf = 0;
      if (c == '\n') {
        rb->off++;
        rb->avail--;
        continue;
      }
    }
    rb->off++;
    rb->avail--;
    if (c == '\r' || c == '\n') {
      if (*progress == 0) {
        if (c == '\r') rb->skip_lf = 1;
        line[0] = 0;
        return 0;
      }
      rb->pend = c == '\r' ? P_CR : P_EOL;
      continue;
    }
    if (*progress >= RTSP_TEXT_MAX - 1) return RTSP_ERR_MALFORMED;
    line[(*progress)++] = c;
  }
}

int take_byte(rtsp_rbuf_t* rb, uint8_t* c) {
  if (!rb->avail) return RTSP_ERR_AGAIN;
  *c = rb->data[rb->off++];
  rb->avail--;
  return 0;
}

// Drops a partial body and returns to the between-messages state. Unread bytes in rb are kept, and
// callers clear the message separately.
void reset_parse(rtsp_reader_t* r) {
  free(r->body);
  r->body = nullptr;
  r->body_len = 0;
  r->state = RTSP_READ_START;
  r->result = 0;
  r->progress = 0;
  r->lines = 0;
  r->head_bytes = 0;
}

// Each step works on the bytes at hand: STEP_ON when the state changed and
// the machine goes on, else the machine's result.
const int STEP_ON = 1;

// Between messages: line ends are skipped; '$' starts a frame, any other
// byte a start line.
int step_start(rtsp_reader_t* r) {
  rtsp_rbuf_t* rb = &r->rb;
  uint8_t c;
  if (take_byte(rb, &c)) return RTSP_ERR_AGAIN;
  // Line ends between messages are skipped here, so a pending LF from an earlier empty line needs
  // no separate handling.
  rb->skip_lf = 0;
  if (c == '\r' || c == '\n') return STEP_ON;
  // The byte taken is the first of the start line or the '$' of a frame, so it is kept in `line`,
  // and progress and head_bytes start at 1.
  r->line[0] = char(c);
  r->progress = 1;
  if (c == '$') {
    r->state = RTSP_READ_FRAME_HEAD;
    return STEP_ON;
  }
  r->lines = 0;
  r->head_bytes = 1;
  r->state = RTSP_READ_LINES;
  return STEP_ON;
}

// The 4 head bytes of a '$' frame: channel and body length.
int step_frame_head(rtsp_reader_t* r) {
  while (r->progress < 4) {
    uint8_t c;
    if (take_byte(&r->rb, &c)) return RTSP_ERR_AGAIN;
    r->line[r->progress++] = char(c);
  }
  rtsp_msg_clear(&r->msg);
  r->msg.type = RTSP_MSG_DATA;
  r->msg.code = uint8_t(r->line[1]);
  // The length is big-endian, so bytes 0x01 0x2C give 300, and frame bodies reach at most 65535
  // bytes. One extra byte holds the terminator.
  r->body_len = uint32_t(uint8_t(r->line[2])) * 256u + uint8_t(r->line[3]);
  r->body = static_cast<uint8_t*>(my_alloc(r->body_len + 1));
  r->body[r->body_len] = 0;
  r->progress = 0;
  r->state = RTSP_READ_BODY;
  return STEP_ON;
}

// The body of a frame or a message; whole, it moves to the message.
int step_body(rtsp_reader_t* r) {
  rtsp_rbuf_t* rb = &r->rb;
  // After a head whose empty line ended with a lone CR, an LF that follows belongs to that line
  // end, not to the body. When a body is expected and no byte has arrived, the decision waits.
  if (rb->skip_lf && r->progress == 0 && r->msg.type != RTSP_MSG_DATA) {
    if (!rb->avail && r->body_len) return RTSP_ERR_AGAIN;
    if (rb->avail && rb->data[rb->off] == '\n') {
      rb->off++;
      rb->avail--;
    }
    rb->skip_lf = 0;
  }
  uint32_t want = r->body_len - r->progress;
  uint32_t n = want < rb->avail ? want : rb->avail;
  if (n) {
    memcpy(r->body + r->progress, rb->data + rb->off, n);
    rb->off += n;
    rb->avail -= n;
    r->progress += n;
  }
  if (r->progress < r->body_len) return RTSP_ERR_AGAIN;
  free(r->msg.body);
  r->msg.body = r->body;
  // The message takes over the body. body_len counts the terminator, so 300 received bytes give
  // 301.
  r->msg.body_len = r->body_len + 1;
  r->body = nullptr;
  r->state = RTSP_READ_DONE;
  return STEP_ON;
}

// The empty line that ends a head: a body follows when Content-Length
// announces one.
int step_head_end(rtsp_reader_t* r) {
  const char* cl = nullptr;
  if (r->lines == 0) {
    // an empty first line cannot happen (the start step skips line ends)
    r->state = RTSP_READ_START;
    return STEP_ON;
  }
  if (rtsp_msg_get_header(&r->msg, RTSP_HDR_CONTENT_LENGTH, &cl) != 0) {
    r->state = RTSP_READ_DONE;
    return STEP_ON;
  }
  // A value outside 0..RTSP_BODY_MAX refuses the message. malloc is used so that an allocation
  // failure returns RTSP_ERR_FAILED rather than ending the process. A length of 0 passes through
  // RTSP_READ_BODY straight to done.
  long n = atol(cl);
  if (n < 0 || n > RTSP_BODY_MAX) {
    r->state = RTSP_READ_START;
    return RTSP_ERR_FAILED;
  }
  r->body_len = uint32_t(n);
  r->body = static_cast<uint8_t*>(malloc(size_t(n) + 1));
  if (!r->body) {
    fprintf(stderr, "<mem_error> %s[%d]:malloc mem(size = %d) failed\n", "my_try_alloc", 18, int(n));
    r->state = RTSP_READ_START;
    return RTSP_ERR_FAILED;
  }
  r->body[n] = 0;
  r->state = RTSP_READ_BODY;
  return STEP_ON;
}

// One line of a head: the start line, a header line, or the empty line.
int step_lines(rtsp_reader_t* r) {
  rtsp_rbuf_t* rb = &r->rb;
  const uint32_t from = rb->off;
  int rc = rtsp_rbuf_read_line(rb, r->line, &r->progress);
  // head_bytes grows by what this call consumed, line ends included. It is checked before the line
  // is whole, so a head that never ends fails after RTSP_HEAD_MAX bytes.
  r->head_bytes += rb->off - from;
  if (r->head_bytes > RTSP_HEAD_MAX) return RTSP_ERR_MALFORMED;
  if (rc) return rc;
  uint32_t len = r->progress;
  r->progress = 0;
  if (len == 0) return step_head_end(r);
  rtsp_normalize_space(r->line);
  // A leading "RTSP" selects the status-line parser. Its result is kept, and any failing header
  // line overwrites it. The whole message is still read, so the next one starts at its own first
  // byte, and the error surfaces at RTSP_READ_DONE.
  if (r->lines++ == 0) {
    r->result = strncmp(r->line, "RTSP", 4) == 0 ? rtsp_parse_status_line(&r->msg, r->line)
                                                 : rtsp_parse_request_line(&r->msg, r->line);
    if (r->msg.type == RTSP_MSG_NONE) {
      // a start line that could not be read: keep a record to hang headers on
      r->msg.type = RTSP_MSG_RESPONSE;
      r->msg.text = dup_text("", &r->msg.text_len);
    }
  } else {
    int hr = rtsp_parse_header_line(&r->msg, r->line);
    if (hr) r->result = hr;
  }
  return STEP_ON;
}

// The state machine over the bytes in the receive buffer.
int rtsp_reader_step(rtsp_reader_t* r) {
  for (;;) {
    int rc;
    // Steps run until one returns something other than STEP_ON. RTSP_READ_DONE yields 0 for data
    // frames and the stored result for text messages.
    switch (r->state) {
      case RTSP_READ_START:
        rc = step_start(r);
        break;
      case RTSP_READ_FRAME_HEAD:
        rc = step_frame_head(r);
        break;
      case RTSP_READ_BODY:
        rc = step_body(r);
        break;
      case RTSP_READ_LINES:
        rc = step_lines(r);
        break;
      case RTSP_READ_DONE:
        return r->msg.type == RTSP_MSG_DATA ? 0 : r->result;
      default:
        return RTSP_ERR_MALFORMED;
    }
    if (rc != STEP_ON) return rc;
  }
}

void release_held(rtsp_reader_t* r) {
  // A message handed out by the previous call stays valid until here, where the next read or feed
  // releases it.
  if (r->held) {
    reset_parse(r);
    rtsp_msg_clear(&r->msg);
    r->held = 0;
  }
}

// Runs the state machine over the bytes at hand; the result of the machine
// unless it ran dry (RTSP_ERR_AGAIN).
int run_step(rtsp_reader_t* r, rtsp_msg_t** out) {
  int rc = rtsp_reader_step(r);
  if (rc == RTSP_ERR_AGAIN) return RTSP_ERR_AGAIN;
  // On success the message stays in the reader, marked held, and *out points into it. Any other
  // result resets the parse and clears the message, but unread bytes stay for the next call.
  if (rc == 0) {
    r->held = 1;
    if (out) *out = &r->msg;
  } else {
    reset_parse(r);
    rtsp_msg_clear(&r->msg);
  }
  return rc;
}

}  // namespace

rtsp_reader_t* rtsp_reader_new(void) {
  auto* r = static_cast<rtsp_reader_t*>(my_alloc(sizeof(rtsp_reader_t)));
  memset(r, 0, sizeof *r);
  r->rb.cap = RTSP_TEXT_MAX;
  return r;
}

void rtsp_reader_free(rtsp_reader_t* r) {
  if (!r) return;
  reset_parse(r);
  rtsp_msg_clear(&r->msg);
  free(r);
}

namespace {

// Moves the unread bytes to the front of the receive buffer and receives
// into the room behind them (at most *budget bytes): 0 when bytes came,
// else the reader's result.
int rtsp_reader_fill(rtsp_reader_t* r, int sock, int* err, uint32_t* budget) {
  // A buffer already full of unread bytes cannot take more, so the head cannot progress and the
  // result is malformed. A spent budget ends the call before any receive.
  if (r->rb.avail >= r->rb.cap) return RTSP_ERR_MALFORMED;
  if (budget && *budget == 0) return RTSP_ERR_TURN_SPENT;
  if (r->rb.off) {
    memmove(r->rb.data, r->rb.data + r->rb.off, r->rb.avail);
    r->rb.off = 0;
  }
  size_t room = r->rb.cap - r->rb.avail;
  // With a budget of 100 and 4096 bytes of room, at most 100 bytes are received and the budget
  // drops by the count received.
  if (budget && room > *budget) room = *budget;
  for (;;) {
    ssize_t n = recv(sock, r->rb.data + r->rb.avail, room, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return RTSP_ERR_AGAIN;
      if (err) *err = errno;
      return RTSP_ERR_IO;
    }
    if (n == 0) {
      // A zero-byte receive is the peer's orderly close.
      if (err) *err = ESHUTDOWN;
      return RTSP_ERR_CLOSED;
    }
    r->rb.avail += uint32_t(n);
    if (budget) *budget -= uint32_t(n);
    return 0;
  }
}

}  // namespace

int rtsp_reader_read(rtsp_reader_t* r, int sock, rtsp_msg_t** out, int* err, uint32_t* budget) {
  release_held(r);
  // Alternates between running the machine on buffered bytes and receiving more. It returns the
  // first result other than RTSP_ERR_AGAIN, or any fill failure. A socket that would block yields
  // RTSP_ERR_AGAIN with the partial state kept.
  for (;;) {
    if (r->rb.avail) {
      int rc = run_step(r, out);
      if (rc != RTSP_ERR_AGAIN) return rc;
    }
    int rc = rtsp_reader_fill(r, sock, err, budget);
    if (rc != 0) return rc;
  }
}

int rtsp_reader_feed(rtsp_reader_t* r, const uint8_t* data, size_t len, size_t* used, rtsp_msg_t** out) {
  release_held(r);
  size_t taken = 0;
  // Each round copies at most the free room. When a message completes, *used tells how much of
  // `data` was taken, and the rest must be fed again. Bytes taken but not yet parsed wait in rb.
  for (;;) {
    if (r->rb.avail) {
      int rc = run_step(r, out);
      if (rc != RTSP_ERR_AGAIN) {
        if (used) *used = taken;
        return rc;
      }
    }
    if (taken == len) break;
    if (r->rb.off) {
      memmove(r->rb.data, r->rb.data + r->rb.off, r->rb.avail);
      r->rb.off = 0;
    }
    size_t room = r->rb.cap - r->rb.avail;
    size_t n = len - taken < room ? len - taken : room;
    memcpy(r->rb.data + r->rb.avail, data + taken, n);
    r->rb.avail += uint32_t(n);
    taken += n;
  }
  if (used) *used = taken;
  return RTSP_ERR_AGAIN;
}
