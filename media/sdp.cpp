// Tolerant SDP parser: it never rejects text and skips what it does not know.
#include "media/sdp.h"

#include "media/rtsp_msg.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

// Size of the per-line value buffer less its terminator; characters of a longer line past this
// count are dropped, and the rest of that line is still consumed.
const size_t kLineMax = 16383;
// Largest token kept by token() and name_length(); the tok buffer is allocated with one more byte
// for the terminator.
const size_t kTokenMax = 8191;

// ---- strings
void str_free(sdp_str_t* s) {
  // Only a heap copy is freed, since inline_buf lives inside the record itself. With ptr null and
  // len 0, sdp_str reports the field as "".
  if (s->ptr && s->ptr != s->inline_buf) free(s->ptr);
  s->ptr = nullptr;
  s->len = 0;
}

// Replaces the text, so setting a field twice releases the first copy. len counts the terminator:
// a 63-character value needs 64 bytes and stays in inline_buf, while a 64-character one goes to
// the heap.
void str_set(sdp_str_t* s, const char* v, size_t n) {
  str_free(s);
  s->len = uint32_t(n + 1);
  s->ptr = n + 1 <= SDP_STR_INLINE ? s->inline_buf : static_cast<char*>(my_alloc(n + 1));
  memcpy(s->ptr, v, n);
  s->ptr[n] = 0;
}

void str_set(sdp_str_t* s, const char* v) { str_set(s, v, strlen(v)); }

// Re-points an inline text after its record moved.
void str_moved(sdp_str_t* moved, const sdp_str_t* old) {
  // After a bytewise copy, the ptr of an inline text still points into the old record's buffer, so
  // it is re-pointed at the copy's own buffer. A heap pointer is left as is, and the copy now owns
  // that allocation.
  if (old->ptr == old->inline_buf) moved->ptr = moved->inline_buf;
}

// ---- per-item move fix-ups and frees
void item_free(sdp_time_t* t);
void item_free(sdp_media_t* m);
[[maybe_unused]] void item_moved(sdp_time_t* n, const sdp_time_t* o);
void item_moved(sdp_media_t* n, const sdp_media_t* o);
template <class T>
void list_init(sdp_list<T>* l) {
  // Capacity 2 matches the two inline_items, so the first two adds need no allocation.
  l->cap = 2;
  l->count = 0;
  l->items = l->inline_items;
}

void item_moved(sdp_str_t* n, const sdp_str_t* o) { str_moved(n, o); }
void item_moved(sdp_connection_t* n, const sdp_connection_t* o) {
  str_moved(&n->net_type, &o->net_type);
  str_moved(&n->addr_type, &o->addr_type);
  str_moved(&n->address, &o->address);
}
void item_moved(sdp_bandwidth_t* n, const sdp_bandwidth_t* o) { str_moved(&n->type, &o->type); }
void item_moved(sdp_attribute_t* n, const sdp_attribute_t* o) {
  str_moved(&n->name, &o->name);
  str_moved(&n->value, &o->value);
}
[[maybe_unused]] void item_moved(sdp_zone_t* n, const sdp_zone_t* o) {
  str_moved(&n->time, &o->time);
  str_moved(&n->offset, &o->offset);
}
template <class T>
void list_moved(sdp_list<T>* n, const sdp_list<T>* o) {
  // Only inline items travel with the record. A heap array stays where it was and the copy's
  // pointer to it is already right, so only the inline case needs re-pointing and per-item
  // handling.
  if (o->items == o->inline_items) {
    n->items = n->inline_items;
    for (int i = 0; i < n->count; ++i) item_moved(&n->inline_items[i], &o->inline_items[i]);
  }
}
void item_moved(sdp_time_t* n, const sdp_time_t* o) {
  str_moved(&n->start, &o->start);
  str_moved(&n->stop, &o->stop);
  list_moved(&n->repeats, &o->repeats);
}
// Every inline text and inline list of a medium is handled here, because list_add moves whole
// media records with memcpy when the media list grows.
void item_moved(sdp_media_t* n, const sdp_media_t* o) {
  str_moved(&n->media, &o->media);
  str_moved(&n->proto, &o->proto);
  list_moved(&n->formats, &o->formats);
  str_moved(&n->info, &o->info);
  list_moved(&n->connections, &o->connections);
  list_moved(&n->bandwidths, &o->bandwidths);
  str_moved(&n->key.method, &o->key.method);
  str_moved(&n->key.key, &o->key.key);
  list_moved(&n->attributes, &o->attributes);
}

void item_free(sdp_str_t* s) { str_free(s); }
void item_free(sdp_connection_t* c) {
  str_free(&c->net_type);
  str_free(&c->addr_type);
  str_free(&c->address);
}
void item_free(sdp_bandwidth_t* b) { str_free(&b->type); }
void item_free(sdp_attribute_t* a) {
  str_free(&a->name);
  str_free(&a->value);
}
void item_free(sdp_zone_t* z) {
  str_free(&z->time);
  str_free(&z->offset);
}
template <class T>
void list_free(sdp_list<T>* l) {
  // A list whose items pointer is null (zeroed without list_init) holds nothing to free.
  if (!l->items) return;
  for (int i = 0; i < l->count; ++i) item_free(&l->items[i]);
  if (l->items != l->inline_items) free(l->items);
  // Leaves the list empty on its inline storage, so it can take new items at once.
  list_init(l);
}
void item_free(sdp_time_t* t) {
  str_free(&t->start);
  str_free(&t->stop);
  list_free(&t->repeats);
}
void item_free(sdp_media_t* m) {
  str_free(&m->media);
  str_free(&m->proto);
  list_free(&m->formats);
  str_free(&m->info);
  list_free(&m->connections);
  list_free(&m->bandwidths);
  str_free(&m->key.method);
  str_free(&m->key.key);
  list_free(&m->attributes);
}

// Zeroing leaves every text with a null ptr, which sdp_str reads as "".
void item_init(sdp_str_t* s) { memset(s, 0, sizeof *s); }
void item_init(sdp_connection_t* c) { memset(c, 0, sizeof *c); }
void item_init(sdp_bandwidth_t* b) { memset(b, 0, sizeof *b); }
void item_init(sdp_attribute_t* a) { memset(a, 0, sizeof *a); }
// memset leaves each list's items pointer null, so every list is set up before use.
void item_init(sdp_media_t* m) {
  memset(m, 0, sizeof *m);
  list_init(&m->formats);
  list_init(&m->connections);
  list_init(&m->bandwidths);
  list_init(&m->attributes);
}

// A fresh item at the end of the list, or null when the list is full.
template <class T>
T* list_add(sdp_list<T>* l) {
  // Capacity doubles from the inline 2 to 4, 8, 16, 32 and 64. At count 2 the third add allocates
  // 4 slots, copies both inline items bytewise and re-points their inline parts. The old array is
  // freed only if it was on the heap. Item texts are not freed, because the copies now own them.
  // Growing moves every item, so pointers taken earlier to items no longer hold.
  if (l->count >= SDP_LIST_MAX) return nullptr;
  if (l->count == l->cap) {
    int cap = l->cap * 2;
    T* items = static_cast<T*>(my_alloc(sizeof(T) * size_t(cap)));
    memcpy(static_cast<void*>(items), l->items, sizeof(T) * size_t(l->count));
    for (int i = 0; i < l->count; ++i) item_moved(&items[i], &l->items[i]);
    if (l->items != l->inline_items) free(l->items);
    l->items = items;
    l->cap = cap;
  }
  T* it = &l->items[l->count++];
  item_init(it);
  return it;
}

// ---- tokens
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Next white-space separated token, cut to 8191 characters; false at the end.
bool token(const char** p, char* out) {
  const char* s = *p;
  while (*s && is_space(*s)) ++s;
  if (!*s) {
    *p = s;
    out[0] = 0;
    return false;
  }
  size_t n = 0;
  while (*s && !is_space(*s)) {
    if (n < kTokenMax) out[n++] = *s;
    ++s;
  }
  out[n] = 0;
  *p = s;
  return true;
}

void parse_connection(char* value, sdp_connection_t* c, char* tok) {
  for (char* q = value; *q; ++q)
    if (*q == '/') *q = ' ';
  const char* p = value;
  token(&p, tok);
  str_set(&c->net_type, tok);
  token(&p, tok);
  str_set(&c->addr_type, tok);
  // ttl is read only after an exact "IP4". For "IN IP6 ff15::1/3" the 3 goes to count and ttl
  // stays 0.
  bool ip4 = strcmp(tok, "IP4") == 0;
  token(&p, tok);
  str_set(&c->address, tok);
  if (ip4) {
    token(&p, tok);
    c->ttl = atoi(tok);
  }
  // Without a further token, count keeps the 0 left by the caller's zeroing.
  if (token(&p, tok)) c->count = atoi(tok);
}

// o=: user, session id and version, network type, address type, address.
void parse_origin(sdp_message_t* msg, const char* value, char* tok) {
  const char* p = value;
  // Fields are read in this order. Any missing ones are set to "", because token leaves tok empty
  // at the end of the text.
  sdp_str_t* f[] = {&msg->o_user, &msg->o_sess_id, &msg->o_sess_version, &msg->o_net_type, &msg->o_addr_type,
                    &msg->o_addr};
  for (sdp_str_t* s : f) {
    token(&p, tok);
    str_set(s, tok);
  }
}

// c=: a medium's list gains one; the session's single one is replaced.
void parse_connection_line(sdp_message_t* msg, sdp_media_t* cur, char* value, char* tok) {
  if (cur) {
    // Past the list's 64 connections, the line is dropped.
    if (sdp_connection_t* c = list_add(&cur->connections)) parse_connection(value, c, tok);
    return;
  }
  // The old connection is freed and zeroed first, so a repeated session c= line neither leaks its
  // texts nor keeps the earlier ttl or count.
  item_free(&msg->connection);
  memset(&msg->connection, 0, sizeof msg->connection);
  parse_connection(value, &msg->connection, tok);
}

// The name of a "name:value" line (b=, a=), cut to the token length.
size_t name_length(const char* value, const char* colon) {
  // Without a colon, the whole value is the name.
  size_t n = colon ? size_t(colon - value) : strlen(value);
  return n > kTokenMax ? kTokenMax : n;
}

// b=type:value.
void parse_bandwidth(sdp_list<sdp_bandwidth_t>* list, const char* value, char* tok) {
  const char* colon = strchr(value, ':');
  sdp_bandwidth_t* b = list_add(list);
  if (!b) return;
  str_set(&b->type, value, name_length(value, colon));
  // With no colon, reading starts at the end of the text, so tok is "" and atoi gives 0.
  const char* p = colon ? colon + 1 : value + strlen(value);
  token(&p, tok);
  b->value = atoi(tok);
}

// a=name or a=name:value.
void parse_attribute(sdp_list<sdp_attribute_t>* list, const char* value) {
  const char* colon = strchr(value, ':');
  sdp_attribute_t* a = list_add(list);
  if (!a) return;
  str_set(&a->name, value, name_length(value, colon));
  // Everything after the first colon is the value, further colons included: "rtpmap:96 H264/90000"
  // gives name "rtpmap" and value "96 H264/90000", while "recvonly" gives value "".
  str_set(&a->value, colon ? colon + 1 : "");
}

// m=media port[/count] proto format...: a new medium that becomes the
// current one (none when the list is full: the current one stays).
void parse_media(sdp_message_t* msg, sdp_media_t*& cur, const char* value, char* tok) {
  // list_add may move every earlier medium, and cur is pointed at the new item right away. When
  // the add fails, cur is unchanged and nothing from this line is stored.
  sdp_media_t* m = list_add(&msg->media);
  if (!m) return;
  cur = m;
  const char* p = value;
  token(&p, tok);
  str_set(&m->media, tok);
  token(&p, tok);
  // The last slash splits "5004/2" into port 5004 and num_ports 2. The slash is cut out of tok
  // before atoi reads the port.
  char* slash = strrchr(tok, '/');
  if (slash) {
    *slash = 0;
    m->num_ports = atoi(slash + 1);
  } else {
    m->num_ports = -1;
  }
  m->port = atoi(tok);
  token(&p, tok);
  str_set(&m->proto, tok);
  bool any = false;
  // Formats past the list's 64 are read and dropped, yet they still count towards any.
  while (token(&p, tok)) {
    if (sdp_str_t* s = list_add(&m->formats)) str_set(s, tok);
    any = true;
  }
  // A stored medium with no formats gets one empty entry, so its formats list is never empty.
  if (!any)
    if (sdp_str_t* s = list_add(&m->formats)) str_set(s, "");
}

// Applies one line by its type; unknown types are passed over.
void sdp_parse_line(sdp_message_t* msg, sdp_media_t*& cur, char type, char* value, char* tok) {
  switch (type) {
    case 'v':
      str_set(&msg->version, value);
      break;
    case 'o':
      parse_origin(msg, value, tok);
      break;
    case 's':
      str_set(&msg->name, value);
      break;
    case 'u':
      str_set(&msg->uri, value);
      break;
    case 'e':
      if (sdp_str_t* s = list_add(&msg->emails)) str_set(s, value);
      break;
    case 'p':
      if (sdp_str_t* s = list_add(&msg->phones)) str_set(s, value);
      break;
    case 'i':
      // Once an m= line has been stored, i=, b= and a= lines go to the current medium; before that
      // they go to the session.
      str_set(cur ? &cur->info : &msg->info, value);
      break;
    case 'c':
      parse_connection_line(msg, cur, value, tok);
      break;
    case 'b':
      parse_bandwidth(cur ? &cur->bandwidths : &msg->bandwidths, value, tok);
      break;
    case 'a':
      parse_attribute(cur ? &cur->attributes : &msg->attributes, value);
      break;
    case 'm':
      parse_media(msg, cur, value, tok);
      break;
    default:
      break;
  }
}

void message_empty(sdp_message_t* msg) {
  // Only zeroes the record and sets up its lists; it frees nothing, so it is used on raw memory or
  // after everything has been released.
  memset(msg, 0, sizeof *msg);
  list_init(&msg->emails);
  list_init(&msg->phones);
  list_init(&msg->bandwidths);
  list_init(&msg->times);
  list_init(&msg->zones);
  list_init(&msg->attributes);
  list_init(&msg->media);
}

}  // namespace

int sdp_message_new(sdp_message_t** out) {
  if (!out) return SDP_ERR_ARG;
  auto* m = static_cast<sdp_message_t*>(my_alloc(sizeof(sdp_message_t)));
  message_empty(m);
  *out = m;
  return 0;
}

int sdp_message_init(sdp_message_t* msg) {
  if (!msg) return SDP_ERR_ARG;
  // Releases every text and list and then empties the record, so the same record can be parsed
  // into again.
  str_free(&msg->version);
  for (sdp_str_t* s : {&msg->o_user, &msg->o_sess_id, &msg->o_sess_version, &msg->o_net_type, &msg->o_addr_type,
                       &msg->o_addr, &msg->name, &msg->info, &msg->uri, &msg->key.method, &msg->key.key})
    str_free(s);
  list_free(&msg->emails);
  list_free(&msg->phones);
  item_free(&msg->connection);
  list_free(&msg->bandwidths);
  list_free(&msg->times);
  list_free(&msg->zones);
  list_free(&msg->attributes);
  list_free(&msg->media);
  message_empty(msg);
  return 0;
}

int sdp_message_free(sdp_message_t* msg) {
  if (!msg) return SDP_ERR_ARG;
  // The contents are released first and the record itself last.
  sdp_message_init(msg);
  free(msg);
  return 0;
}

int sdp_message_parse(const char* text, uint32_t length, sdp_message_t* msg) {
  // A zero length is refused in the same way as a missing pointer.
  if (!text || !msg || !length) return SDP_ERR_ARG;
  // Two scratch buffers are shared by all line handlers for the length of this call.
  char* value = static_cast<char*>(my_alloc(kLineMax + 1));
  char* tok = static_cast<char*>(my_alloc(kTokenMax + 1));
  // When the record already holds media, parsing continues the last medium, so following i=, c=,
  // b= and a= lines attach to it.
  sdp_media_t* cur = msg->media.count ? &msg->media.items[msg->media.count - 1] : nullptr;
  const char* p = text;
  const char* end = text + length;
  while (p < end) {
    while (p < end && is_space(*p)) ++p;
    // A NUL in the text ends parsing even before length is reached.
    if (p >= end || !*p) break;
    char type = *p++;
    // When the type letter is not followed by '=', the whole line is skipped.
    if (p < end && *p == '=') {
      ++p;
      size_t n = 0;
      // The value stops at CR, LF or NUL: "a=x\r\n" gives type 'a' and value "x", and the steps
      // below then pass over "\r\n".
      while (p < end && *p && *p != '\r' && *p != '\n') {
        if (n < kLineMax) value[n++] = *p;
        ++p;
      }
      value[n] = 0;
      sdp_parse_line(msg, cur, type, value, tok);
    }
    while (p < end && *p && *p != '\n') ++p;
    if (p < end && *p == '\n') ++p;
    if (p < end && !*p) break;
  }
  free(value);
  free(tok);
  return 0;
}

const char* sdp_attribute_get(const sdp_list<sdp_attribute_t>* attrs, const char* name) {
  if (!attrs || !name) return nullptr;
  // The comparison is exact and case-sensitive; among several attributes with the same name, the
  // first one wins.
  for (int i = 0; i < attrs->count; ++i)
    if (strcmp(sdp_str(&attrs->items[i].name), name) == 0) return sdp_str(&attrs->items[i].value);
  return nullptr;
}
