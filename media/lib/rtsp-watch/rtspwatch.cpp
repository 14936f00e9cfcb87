// The media client module (start-up, session list, loop threads, RTP port
// map) and the RTSP session: connect, DESCRIBE, SETUP per medium, PLAY,
// keep-alive and Basic or Digest authentication.
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <malloc.h>
#include <md5.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

#include "media/lib/rtsp-watch/rtsp_internal.h"
#include "media/media_test_seams.h"

// ---------------------------------------------------------------------------
// Module.

namespace {

// One entry of the session list, linked both ways so that rtsp_session_unlist can unlink it in
// place; new entries go in at the head.
typedef struct rtsp_session_node {
  rtsp_s* s;
  struct rtsp_session_node* next;
  struct rtsp_session_node* prev;
} rtsp_session_node_t;

// The list of open sessions. `lock` guards `head` and the links. The list itself is created and
// dropped only under g_init_mu.
typedef struct rtsp_session_list {
  j_mutex_t* lock;
  rtsp_session_node_t* head;
} rtsp_session_list_t;

// A non-null value means the module is started. It is atomic so that rtsp_watch_started can read
// it without taking g_init_mu. It is stored only once the list and the scheduler exist.
std::atomic<rtsp_session_list_t*> g_list{nullptr};
pthread_mutex_t g_init_mu = PTHREAD_MUTEX_INITIALIZER;
// Created by the first rtsp_watch_init only. rtsp_watch_deinit leaves it and g_sched_started
// alone, so a later init reuses the same scheduler and its loop threads.
loop_sched_t* g_sched = nullptr;
bool g_sched_started = false;

// Zero or less means the default: a tick of 1000 ms and a connect wait of 3000 ms (see
// rtsp_tick_ms and rtsp_connect_wait_ms).
std::atomic<int> g_tick_ms{0};
std::atomic<int> g_connect_ms{0};

// Port map.
typedef struct rtp_port_map {
  // Ports run from `first` up to but not including `end`. `cursor` is the next port rtp_port_take
  // looks at. `in_use` counts the cells whose bit 0 is set.
  int first = 0, end = 0, in_use = 0, cursor = 0;
  // One byte per port, indexed by port minus `first`. Bit 0 is set while the port is taken.
  uint8_t* cells = nullptr;  // 5000 cells
  int cell_count = 0;
} rtp_port_map_t;

// Shared by every session. The functions below do not lock anything themselves: their callers hold
// rtp_port_mutex.
rtp_port_map_t g_ports;

}  // namespace

// Guards g_ports. rtsp_watch_init takes it around rtp_port_map_init.
pthread_mutex_t rtp_port_mutex = PTHREAD_MUTEX_INITIALIZER;

// Unbuffered diagnostics to stderr, formatted as printf does.
void rtsp_log(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  vfprintf(stderr, fmt, ap);
  va_end(ap);
}

// The tick and the connect wait are read anew on each call, so a test setting takes effect for
// timers made after it. For example, rtsp_test_set_timers(50, 0) gives a 50 ms tick and the
// default 3000 ms wait.
int rtsp_tick_ms(void) { return g_tick_ms.load() > 0 ? g_tick_ms.load() : 1000; }
int rtsp_connect_wait_ms(void) { return g_connect_ms.load() > 0 ? g_connect_ms.load() : 3000; }
void rtsp_test_set_timers(int tick_ms, int connect_wait_ms) {
  g_tick_ms.store(tick_ms);
  g_connect_ms.store(connect_wait_ms);
}

// On the first call `end - first` is 0 and `cells` is null, so 5000 zeroed cells are allocated. On
// later calls the existing cells are cleared instead. Either way every port counts as free
// afterwards, and the cursor starts again at 25000.
int rtp_port_map_init(void) {
  if (g_ports.end - g_ports.first < 5000 || !g_ports.cells) {
    auto* cells = static_cast<uint8_t*>(__malloc0(5000));
    if (g_ports.cells) __free(g_ports.cells, 5000);
    g_ports.cells = cells;
  } else {
    memset(g_ports.cells, 0, 5000);
  }
  g_ports.cell_count = 5000;
  g_ports.first = g_ports.cursor = 25000;
  g_ports.end = 30000;
  g_ports.in_use = 0;
  return 0;
}

// Read-out of the range and the count; the caller holds rtp_port_mutex as for the other map
// functions.
void rtp_port_map_range(int* first, int* end, int* in_use) {
  *first = g_ports.first;
  *end = g_ports.end;
  *in_use = g_ports.in_use;
}

// Round robin: from the cursor it looks at up to `range` cells, wrapping from `end` back to
// `first`, and returns the first free one. For example, with the cursor at 29999 and that port
// free, 29999 is returned and the cursor wraps to 25000. It fails without looking when every port
// is counted as taken.
int rtp_port_take(int* port) {
  const int range = g_ports.end - g_ports.first;
  if (!g_ports.cells || g_ports.in_use >= range) return RTSP_ERR_FAILED;
  for (int i = 0; i < range; ++i) {
    int at = g_ports.cursor;
    uint8_t& cell = g_ports.cells[at - g_ports.first];
    bool taken = cell & 1;
    // Setting the bit of a cell that is already taken changes nothing. Only a cell that was clear
    // is counted into `in_use`.
    cell |= 1;
    g_ports.cursor = at + 1 == g_ports.end ? g_ports.first : at + 1;
    if (!taken) {
      g_ports.in_use++;
      *port = at;
      return 0;
    }
  }
  return RTSP_ERR_FAILED;
}

// Ports outside the range and ports already free are ignored, so releasing a port twice does not
// lower `in_use` twice.
void rtp_port_release(int port) {
  if (!g_ports.cells || port < g_ports.first || port >= g_ports.end) return;
  uint8_t& cell = g_ports.cells[port - g_ports.first];
  if (cell & 1) {
    cell &= uint8_t(~1);
    g_ports.in_use--;
  }
}

// Finds an even RTP port p with p + 1 free for RTCP. Trace: cursor 25000, 25000 free, 25001 taken.
// p = 25000, then the next take gives q = 25002. q is not p + 1, so 25000 is released. q is even
// and becomes p, and the next take gives 25003, so the result is (25002, 25003). The loop is
// bounded by `attempts`, one per port taken.
int rtsp_port_pair_alloc(int* rtp_port, int* rtcp_port) {
  const int range = g_ports.end - g_ports.first;
  // A pair needs at least two ports free.
  if (g_ports.in_use + 2 > range) return RTSP_ERR_FAILED;
  int attempts = range;
  int p = -1;
  while (attempts > 0) {
    if (p < 0) {
      if (rtp_port_take(&p) != 0) return RTSP_ERR_FAILED;
      --attempts;
      // An odd first port cannot carry RTP: it is given back and another is taken.
      if (p & 1) {
        rtp_port_release(p);
        p = -1;
        continue;
      }
    }
    int q;
    if (rtp_port_take(&q) != 0) {
      rtp_port_release(p);
      return RTSP_ERR_FAILED;
    }
    // Takes advance the cursor one port at a time, so q equals p + 1 exactly when p + 1 was free
    // and the scan did not wrap.
    if (q == p + 1) {
      *rtp_port = p;
      *rtcp_port = q;
      return 0;
    }
    rtp_port_release(p);
    // An odd q cannot start a pair either, so both are given back and the search starts from a
    // fresh first port.
    if (q & 1) {
      rtp_port_release(q);
      p = -1;
      continue;
    }
    // An even q is kept taken and becomes the next candidate RTP port.
    p = q;
    if (--attempts <= 0) {
      rtp_port_release(q);
      return RTSP_ERR_FAILED;
    }
  }
  // Any candidate still held when the attempts run out is given back, so a failure leaves `in_use`
  // as it was.
  if (p >= 0) rtp_port_release(p);
  return RTSP_ERR_FAILED;
}

// Null until the first rtsp_watch_init; rtsp_sched_mutex then returns null as well.
loop_sched_t* rtsp_sched(void) { return g_sched; }
j_mutex_t* rtsp_sched_mutex(void) { return g_sched ? g_sched->mutex : nullptr; }

// Dereferences g_sched, so the module must be started. The weight is passed through unchanged: the
// connection watch uses 5 and the session timer uses 1.
void rtsp_sched_add(gsource_t* src, int weight) {
  j_mutex_lock(g_sched->mutex);
  loop_sched_add(g_sched, src, weight);
  j_mutex_unlock(g_sched->mutex);
}

void rtsp_sched_del(gsource_t* src) {
  j_mutex_lock(g_sched->mutex);
  loop_sched_del(g_sched, src);
  j_mutex_unlock(g_sched->mutex);
}

// Idempotent: a second call while the list exists returns 0 and changes nothing. Thread count is
// 2·n clamped to [2, 8]; for example n = 3 gives 6, n = 0 gives 2 and n = 5 gives 8. The port map
// is reset under rtp_port_mutex.
int rtsp_watch_init(int n, double a, double b) {
  pthread_mutex_lock(&g_init_mu);
  if (g_list.load()) {
    pthread_mutex_unlock(&g_init_mu);
    return 0;
  }
  auto* l = static_cast<rtsp_session_list_t*>(__malloc0(sizeof(rtsp_session_list_t)));
  l->lock = j_mutex_new();
  l->head = nullptr;
  pthread_mutex_lock(&rtp_port_mutex);
  rtp_port_map_init();
  pthread_mutex_unlock(&rtp_port_mutex);
  // Tuned on every first init, even when the scheduler from an earlier init is reused.
  loop_sched_tune(a, b);
  // The count is used only when the scheduler is first created.
  int count = 2 * n;
  if (count <= 0) count = 2;
  if (count > 8) count = 8;
  if (!g_sched_started) {
    g_sched = loop_sched_new(count);
    g_sched_started = true;
  }
  g_list.store(l);
  pthread_mutex_unlock(&g_init_mu);
  return 0;
}

bool rtsp_watch_started(void) { return g_list.load() != nullptr; }

// Closes and drops every listed session, then the list. The list lock is released around
// rtsp_session_close and rtsp_session_unref, which take the session's and the scheduler's locks
// and may free the session. g_init_mu stays held, so rtsp_session_new and rtsp_session_unlist wait
// until the list is gone.
void rtsp_watch_deinit(void) {
  pthread_mutex_lock(&g_init_mu);
  rtsp_session_list_t* l = g_list.load();
  if (!l) {
    pthread_mutex_unlock(&g_init_mu);
    return;
  }
  // Each node is unlinked under the list lock before its session is touched, so the loop never
  // sees a node twice.
  j_mutex_lock(l->lock);
  while (l->head) {
    rtsp_session_node_t* node = l->head;
    l->head = node->next;
    if (l->head) l->head->prev = nullptr;
    rtsp_s* s = node->s;
    __free(node, sizeof *node);
    j_mutex_unlock(l->lock);
    rtsp_session_close(s);
    rtsp_session_unref(s);
    j_mutex_lock(l->lock);
  }
  // Cleared before the lock is freed, so rtsp_watch_started reports false from here on and a later
  // rtsp_session_new returns null.
  g_list.store(nullptr);
  j_mutex_unlock(l->lock);
  j_mutex_free(l->lock);
  __free(l, sizeof *l);
  pthread_mutex_unlock(&g_init_mu);
}

// The node is allocated outside the lock; only the pointer swaps at the head are done under it.
static void rtsp_session_list_add(rtsp_session_list_t* l, rtsp_s* s) {
  auto* node = static_cast<rtsp_session_node_t*>(__malloc0(sizeof(rtsp_session_node_t)));
  node->s = s;
  j_mutex_lock(l->lock);
  node->next = l->head;
  if (l->head) l->head->prev = node;
  l->head = node;
  j_mutex_unlock(l->lock);
}

// Returns null while the module is not started. The one reference the session starts with belongs
// to its list entry; it is dropped by rtsp_session_destroy or rtsp_watch_deinit.
rtsp_s* rtsp_session_new(void) {
  pthread_mutex_lock(&g_init_mu);
  rtsp_session_list_t* l = g_list.load();
  if (!l) {
    pthread_mutex_unlock(&g_init_mu);
    return nullptr;
  }
  auto* s = static_cast<rtsp_s*>(__malloc0(sizeof(rtsp_s)));
  // The block comes zeroed from __malloc0, so the atomic is built in place; rtsp_session_free runs
  // its destructor.
  new (&s->ref) std::atomic<int32_t>(1);
  s->state = RTSP_SESSION_SETTING_UP;
  s->timeout = 60;
  s->rtsp_sock = -1;
  s->lock = j_mutex_new();
  rtsp_session_list_add(l, s);
  pthread_mutex_unlock(&g_init_mu);
  return s;
}

// Returns 1 only when the session was listed and is now unlinked. rtsp_session_destroy relies on
// this, so destroying a session twice fails instead of dropping the list's reference twice.
int rtsp_session_unlist(rtsp_s* s) {
  pthread_mutex_lock(&g_init_mu);
  rtsp_session_list_t* l = g_list.load();
  int found = 0;
  if (l && s) {
    j_mutex_lock(l->lock);
    for (rtsp_session_node_t* n = l->head; n; n = n->next) {
      if (n->s != s) continue;
      if (n->prev) n->prev->next = n->next;
      else l->head = n->next;
      if (n->next) n->next->prev = n->prev;
      __free(n, sizeof *n);
      found = 1;
      break;
    }
    j_mutex_unlock(l->lock);
  }
  pthread_mutex_unlock(&g_init_mu);
  return found;
}

// Unlisting first makes the reference dropped here the list's own. Close then detaches the timer
// and the watch, whose references go when the scheduler lets go of them.
int rtsp_session_destroy(rtsp_s* s) {
  if (!s || !rtsp_watch_started()) return RTSP_ERR_FAILED;
  if (!rtsp_session_unlist(s)) return RTSP_ERR_FAILED;
  rtsp_session_close(s);
  rtsp_session_unref(s);
  return 0;
}

void rtsp_session_ref(rtsp_s* s) { s->ref.fetch_add(1); }

// The call that takes the count from 1 to 0 frees the session; a null session is ignored.
void rtsp_session_unref(rtsp_s* s) {
  if (s && s->ref.fetch_sub(1) == 1) rtsp_session_free(s);
}

// Drops the reference that rtsp_open_connection took for the timer.
void rtsp_timer_finalize(gsource_t* src) {
  // A connect wait that never ran to its end still holds its socket; it
  // closes on the loop's thread, whichever thread let go last.
  j_event_close_fd(src, src->fd);
  src->fd = -1;
  rtsp_session_unref(static_cast<rtsp_s*>(src->user_data));
}

// ---------------------------------------------------------------------------
// Texts of a session: guarded blocks.

char* rtsp_strdup(const char* text) {
  // None stays none. Every other text gets a block of exactly its length plus the terminator.
  if (!text) return nullptr;
  const size_t n = strlen(text) + 1;
  auto* p = static_cast<char*>(__malloc(n));
  memcpy(p, text, n);
  return p;
}

void rtsp_strfree(char* text) {
  // The size given to __free is found again by strlen, so a guarded text must keep its length
  // while it is owned.
  if (text) __free(text, strlen(text) + 1);
}

char* rtsp_format(const char* fmt, ...) {
  // Always 4096 bytes whatever the text's length; vsnprintf cuts longer text. It must be freed
  // with rtsp_format_free, which passes the same size, and never with rtsp_strfree.
  auto* p = static_cast<char*>(__malloc(RTSP_FORMAT_SIZE));
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(p, RTSP_FORMAT_SIZE, fmt, ap);
  va_end(ap);
  return p;
}

void rtsp_format_free(char* text) {
  if (text) __free(text, RTSP_FORMAT_SIZE);
}

namespace {
// Nulls the field as well, so a later free_text, or rtsp_session_free, skips it.
void free_text(char*& p) {
  rtsp_strfree(p);
  p = nullptr;
}
}  // namespace

// Runs once the last reference is gone. The owner's callback is read under the lock and called
// outside it with 255 as its final report; it is skipped when a failure report already cleared it.
// The connection socket is closed here only if it never moved to a watch, since start_watch sets
// rtsp_sock to -1. `url` and `auth` come from calloc and are freed with free, while their texts
// use rtsp_strfree.
void rtsp_session_free(rtsp_s* s) {
  j_mutex_lock(s->lock);
  rtsp_exception_cb_t cb = s->exception_cb;
  j_mutex_unlock(s->lock);
  if (cb) cb(s->user_data, 255);
  j_mutex_free(s->lock);
  if (s->rtsp_sock >= 0) close(s->rtsp_sock);
  if (s->media) rtp_media_list_free(s->media);
  if (s->url) {
    free_text(s->url->scheme);
    free_text(s->url->host);
    free_text(s->url->port);
    free_text(s->url->path);
    free(s->url);
  }
  if (s->auth) {
    free_text(s->auth->user);
    free_text(s->auth->password);
    free_text(s->auth->realm);
    free_text(s->auth->nonce);
    free(s->auth);
  }
  rtsp_strfree(s->sdp_text);
  rtsp_strfree(s->session_id);
  // Pairs with the placement new in rtsp_session_new before the block goes back.
  s->ref.~atomic();
  __free(s, sizeof *s);
}

// All three are set together under the lock. The loop threads copy them under the same lock before
// calling out.
void rtsp_session_set_callbacks(rtsp_s* s, void* user_data, rtsp_exception_cb_t exception_cb, rtsp_data_cb_t data_cb) {
  j_mutex_lock(s->lock);
  s->user_data = user_data;
  s->exception_cb = exception_cb;
  s->data_cb = data_cb;
  j_mutex_unlock(s->lock);
}

void rtsp_session_set_keep_sdp(rtsp_s* s, int keep) {
  j_mutex_lock(s->lock);
  s->keep_sdp = keep;
  j_mutex_unlock(s->lock);
}

// ---------------------------------------------------------------------------
// URLs.

namespace {

// The first n characters of s (which holds no zero byte among them).
char* dup_n(const char* s, size_t n) {
  // The block is n + 1 bytes, which is what rtsp_strfree computes from strlen only when no zero
  // byte lies within the n characters.
  char* p = static_cast<char*>(__malloc(n + 1));
  memcpy(p, s, n);
  p[n] = 0;
  return p;
}
char* dup_s(const char* s) { return rtsp_strdup(s); }

// Start and end of the "user:password@" part of a URL's authority, if any.
bool userinfo_span(const char* url, size_t* from, size_t* to) {
  const char* sep = strstr(url, "://");
  size_t auth = sep ? size_t(sep - url) + 3 : 0;
  size_t auth_end = auth + strcspn(url + auth, "/");
  // Only an '@' inside the authority counts; one in the path does not.
  const char* at = static_cast<const char*>(memchr(url + auth, '@', auth_end - auth));
  if (!at) return false;
  // the last '@' of the authority ends the user information
  while (const char* more = static_cast<const char*>(memchr(at + 1, '@', auth_end - size_t(at + 1 - url)))) at = more;
  *from = auth;
  *to = size_t(at - url) + 1;
  return true;
}

// The fields stay null where the URL lacks them. rtsp_session_open rejects a URL without a host,
// port or path.
rtsp_url_t* url_parse(const char* url) {
  auto* u = static_cast<rtsp_url_t*>(calloc(1, sizeof(rtsp_url_t)));
  const char* sep = strstr(url, "://");
  const char* p = url;
  if (sep) {
    u->scheme = dup_n(url, size_t(sep - url));
    p = sep + 3;
  }
  // A user name and password in the URL are not part of the host.
  size_t from, to;
  // The span is found over the whole URL, so p jumps past the last '@' of the authority whether or
  // not a scheme was found.
  if (userinfo_span(url, &from, &to)) p = url + to;
  // The host ends at ':' or '/'. "h:554/x" gives host "h", port "554" and path "/x". "h:/x" gives
  // an empty port, which stays null rather than falling back to 554.
  size_t host_len = strcspn(p, ":/");
  if (host_len) u->host = dup_n(p, host_len);
  const char* q = p + host_len;
  if (*q == ':') {
    size_t port_len = strcspn(q + 1, "/");
    if (port_len) u->port = dup_n(q + 1, port_len);
    q += 1 + port_len;
  } else {
    u->port = dup_s("554");
  }
  if (*q == '/') u->path = dup_s(q);
  return u;
}

}  // namespace

void rtsp_url_redact(const char* url, char* out, size_t out_size) {
  if (!out || !out_size) return;
  if (!url) {
    out[0] = 0;
    return;
  }
  size_t from, to;
  if (userinfo_span(url, &from, &to))
    snprintf(out, out_size, "%.*s%s", int(from), url, url + to);
  else
    snprintf(out, out_size, "%s", url);
}

// ---------------------------------------------------------------------------
// Requests.

namespace {

// 16 digest bytes become 32 lowercase hex digits plus a terminator. Each snprintf gets 3 bytes:
// two digits and the zero the next one overwrites.
void md5_hex(const char* text, char out[33]) {
  MD5_CTX ctx;
  unsigned char d[16];
  MD5Init(&ctx);
  MD5Update(&ctx, reinterpret_cast<const unsigned char*>(text), strlen(text));
  MD5Final(d, &ctx);
  // The last iteration writes the terminator at out[32].
  for (int i = 0; i < 16; ++i) snprintf(out + 2 * i, 3, "%02x", d[i]);
}

}  // namespace

std::string rtsp_base64_encode(const uint8_t* data, size_t len);

// Three bytes become four characters, and a tail of one or two bytes is padded with "==" or "=".
// For example, the two bytes "ab" give "YWI=".
std::string rtsp_base64_encode(const uint8_t* data, size_t len) {
  static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  // Bounds are checked as i + 3 <= len, so the subtraction cannot wrap when len is below 3.
  for (; i + 3 <= len; i += 3) {
    uint32_t v = (uint32_t(data[i]) << 16) | (uint32_t(data[i + 1]) << 8) | data[i + 2];
    out += abc[v >> 18];
    out += abc[(v >> 12) & 63];
    out += abc[(v >> 6) & 63];
    out += abc[v & 63];
  }
  if (len - i == 1) {
    uint32_t v = uint32_t(data[i]) << 16;
    out += abc[v >> 18];
    out += abc[(v >> 12) & 63];
    out += "==";
  } else if (len - i == 2) {
    uint32_t v = (uint32_t(data[i]) << 16) | (uint32_t(data[i + 1]) << 8);
    out += abc[v >> 18];
    out += abc[(v >> 12) & 63];
    out += abc[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

// The Authorization value for a request, "" without a challenge.
std::string rtsp_make_authorization(rtsp_s* s, const char* method, const char* uri) {
  // The realm is set only by rtsp_parse_www_authenticate, so nothing is sent before the first
  // challenge.
  rtsp_auth_t* a = s->auth;
  if (!a || !a->realm || !a->user || !a->password) return std::string();
  // Digest without qop: HA1 = MD5(user:realm:password), HA2 = MD5(method:uri), and the response is
  // MD5(HA1:nonce:HA2), each as hex text.
  if (a->nonce) {
    std::string t = std::string(a->user) + ":" + a->realm + ":" + a->password;
    char ha1[33], ha2[33], resp[33];
    md5_hex(t.c_str(), ha1);
    t = std::string(method) + ":" + uri;
    md5_hex(t.c_str(), ha2);
    t = std::string(ha1) + ":" + a->nonce + ":" + ha2;
    md5_hex(t.c_str(), resp);
    return std::string("Digest username=\"") + a->user + "\", realm=\"" + a->realm + "\", nonce=\"" + a->nonce +
           "\", uri=\"" + uri + "\", response=\"" + resp + "\"";
  }
  // Basic, because the device's challenge asks for it: the user name and
  // password cross the connection in the clear (base64 only).
  std::string up = std::string(a->user) + ":" + a->password;
  return "Basic " + rtsp_base64_encode(reinterpret_cast<const uint8_t*>(up.data()), up.size());
}

namespace {

// Rebuilt from the parsed parts with the scheme always "rtsp" and an explicit port. The user
// information is never included, so credentials travel only in the Authorization header.
std::string url_of(rtsp_s* s) {
  char* t = rtsp_format("rtsp://%s:%s%s", s->url->host, s->url->port, s->url->path);
  std::string u(t);
  rtsp_format_free(t);
  return u;
}

// Under the session's lock: a request of the session could not be sent.
// The session is over, as after a failed connect: its connection is shut,
// so the server sees it end; its timer stops at its next turn, and what
// its connection and media sockets still bring is not taken. The thread
// that met the failure hands it on (rtsp_session_open and
// rtsp_session_play return it, a loop thread reports it to the owner).
void rtsp_session_fail(rtsp_s* s, int rc) {
  // The first failure is kept and later ones are ignored. Shutting the connection makes the
  // watch's next read end, so it stops.
  if (s->failed) return;
  s->failed = rc;
  if (s->watch) shutdown(s->watch->base.fd, SHUT_RDWR);
}

// Every request bumps cseq first, so the first one carries 1. Authorization is added only once a
// realm is known. Only awaited requests set wait_seq and wait_method, which rtsp_dispatch_response
// matches answers against, so keep-alives (not awaited) never displace the awaited request. Their
// own answers are logged as unexpected and dropped.
int send_request(rtsp_s* s, int method, const std::string& uri,
                 std::initializer_list<std::pair<int, std::string>> headers, bool awaited, bool with_auth) {
  rtsp_msg_t msg{};
  rtsp_msg_init_request(&msg, method, uri.c_str());
  s->cseq++;
  char cseq[16];
  snprintf(cseq, sizeof cseq, "%d", s->cseq);
  rtsp_msg_add_header_str(&msg, RTSP_HDR_CSEQ, cseq);
  if (with_auth && s->auth && s->auth->realm) {
    std::string a = rtsp_make_authorization(s, rtsp_method_name(method), uri.c_str());
    rtsp_msg_add_header_str(&msg, RTSP_HDR_AUTHORIZATION, a.c_str());
  }
  for (const auto& h : headers) rtsp_msg_add_header_str(&msg, h.first, h.second.c_str());
  // Before the connection is writable there is no watch, and the request is refused with
  // RTSP_ERR_ARG.
  int rc = s->watch ? rtsp_watch_send_message(&msg, s->watch) : RTSP_ERR_ARG;
  rtsp_msg_clear(&msg);
  // The awaited sequence moves only when the request was taken, so a refused one leaves the
  // previous wait in place.
  if (rc == 0 && awaited) {
    s->wait_seq = uint32_t(s->cseq);
    s->wait_method = uint32_t(method);
  }
  // An awaited request that did not go out is never answered: the open
  // cannot go on.
  if (rc != 0 && awaited) rtsp_session_fail(s, rc);
  return rc;
}

int send_describe(rtsp_s* s) {
  return send_request(s, RTSP_DESCRIBE, url_of(s), {{RTSP_HDR_ACCEPT, "application/sdp"}}, true, true);
}

// A start of 0 asks for the beginning ("npt=0.000-"); any other start is sent as whole clock_utc
// seconds. The scale goes with one decimal and only when nonzero: a scale of 2 sends "Scale: 2.0".
int rtsp_send_play(rtsp_s* s, double start, double scale) {
  if (!s->media) return RTSP_ERR_FAILED;
  char range[64], sc[32];
  if (start == 0)
    snprintf(range, sizeof range, "npt=0.000-");
  else
    snprintf(range, sizeof range, "clock_utc=%u", unsigned(start));
  snprintf(sc, sizeof sc, "%.1f", scale);
  // Empty until the first SETUP answer names the session.
  std::string sid = s->session_id ? s->session_id : "";
  if (scale != 0)
    return send_request(s, RTSP_PLAY, s->media->base_url,
                        {{RTSP_HDR_RANGE, range}, {RTSP_HDR_SCALE, sc}, {RTSP_HDR_SESSION, sid}}, true, true);
  return send_request(s, RTSP_PLAY, s->media->base_url, {{RTSP_HDR_RANGE, range}, {RTSP_HDR_SESSION, sid}}, true,
                      true);
}

std::string setup_uri(rtsp_s* s, const sdp_media_t* m) {
  std::string base = s->media->base_url;
  const char* control = sdp_attribute_get(&m->attributes, "control");
  if (!control) return base;  // the medium has no address of its own
  // The base's own trailing slash is dropped first, so the join never doubles it.
  if (base.size() > 8 && base.back() == '/') base.pop_back();
  const char* slash = strrchr(control, '/');
  return base + "/" + (slash ? slash + 1 : control);
}

// Transport 1 asks for UDP client ports, 2 for multicast, and any other value for TCP
// interleaving. In the interleaved case the stream's rtp_port and rtcp_port are sent as the
// channel numbers.
std::string transport_of(rtsp_s* s, const rtp_stream_t* st) {
  char t[96];
  if (s->transport == 1)
    snprintf(t, sizeof t, "RTP/AVP;unicast;client_port=%d-%d", st->rtp_port, st->rtcp_port);
  else if (s->transport == 2)
    snprintf(t, sizeof t, "RTP/AVP;multicast");
  else
    snprintf(t, sizeof t, "RTP/AVP/TCP;unicast;interleaved=%d-%d", st->rtp_port, st->rtcp_port);
  return t;
}

// The URI is logged with its user information taken out.
int send_setup_for(rtsp_s* s, rtp_stream_t* st, const sdp_media_t* m) {
  std::string uri = setup_uri(s, m);
  char shown[RTSP_TEXT_MAX];
  rtsp_url_redact(uri.c_str(), shown, sizeof shown);
  rtsp_log("[FC] uri:%s\n", shown);
  int rc;
  if (s->session_id)
    rc = send_request(s, RTSP_SETUP, uri, {{RTSP_HDR_TRANSPORT, transport_of(s, st)}, {RTSP_HDR_SESSION, s->session_id}},
                      true, true);
  else
    rc = send_request(s, RTSP_SETUP, uri, {{RTSP_HDR_TRANSPORT, transport_of(s, st)}}, true, true);
  // The stream's id becomes the CSeq of its SETUP. rtsp_take_transport matches the answer to it,
  // and a retried SETUP after a 401 finds the stream by it, then gives it the retry's new CSeq.
  if (rc == 0) st->id = uint32_t(s->cseq);
  return rc;
}

// ml->next is advanced before the request goes out, so each call sets up the next medium in SDP
// order, and the stream joins the list even if its request then fails.
int rtsp_send_setup(rtsp_s* s) {
  rtsp_media_list_t* ml = s->media;
  int idx = ml->next++;
  const sdp_media_t* m = &ml->sdp->media.items[idx];
  rtp_stream_t* st = rtp_stream_add(ml, m);
  if (!st) {
    rtsp_log("[FC] Create RTP session failed!");
    return RTSP_ERR_FAILED;
  }
  return send_setup_for(s, st, m);
}

// Only the exact forms `Digest realm="…", nonce="…"` and `Basic realm="…"` are taken, with at most
// 255 characters per value. A Basic challenge clears any old nonce, so Basic credentials follow.
int rtsp_parse_www_authenticate(rtsp_s* s, const rtsp_msg_t* msg) {
  const char* v = nullptr;
  if (rtsp_msg_get_header(msg, RTSP_HDR_WWW_AUTHENTICATE, &v) != 0) return RTSP_ERR_FAILED;
  bool had_realm = s->auth && s->auth->realm;
  char realm[256], nonce[256];
  bool matched = false;
  if (sscanf(v, "Digest realm=\"%255[^\"]\", nonce=\"%255[^\"]\"", realm, nonce) == 2) {
    free_text(s->auth->realm);
    free_text(s->auth->nonce);
    s->auth->realm = dup_s(realm);
    s->auth->nonce = dup_s(nonce);
    matched = true;
  } else if (sscanf(v, "Basic realm=\"%255[^\"]\"", realm) == 1) {
    free_text(s->auth->realm);
    free_text(s->auth->nonce);
    s->auth->realm = dup_s(realm);
    matched = true;
  } else {
    rtsp_log("bad WWW-Authenticate: header\n");
  }
  // Success requires that no realm was known before, so a second 401 after credentials were tried
  // fails instead of retrying forever. It also needs a user and a password.
  return (!had_realm && s->auth->user && s->auth->password && matched) ? 0 : RTSP_ERR_FAILED;
}

// A refused SETUP is repeated for the same stream.
rtp_stream_t* stream_by_id(rtsp_s* s, uint32_t id) {
  // Linear scan of the media list; ids are the CSeq values set by send_setup_for.
  for (rtp_stream_node_t* n = s->media ? s->media->head : nullptr; n; n = n->next)
    if (n->stream->id == id) return n->stream;
  return nullptr;
}

// The DESCRIBE answer: its SDP becomes the session's media list, and the
// first medium is set up.
int rtsp_handle_describe_ok(rtsp_s* s, rtsp_msg_t* msg) {
  // A second DESCRIBE answer for the same session is refused.
  if (s->media) {
    rtsp_log("[FC] Session %p already has medium binded.", (void*)s);
    return RTSP_ERR_FAILED;
  }
  // The raw SDP text is kept only when the owner asked for it, and it replaces any earlier copy.
  if (msg->body && s->keep_sdp) {
    free_text(s->sdp_text);
    s->sdp_text = dup_s(reinterpret_cast<const char*>(msg->body));
  }
  sdp_message_t* sdp = nullptr;
  if (sdp_message_new(&sdp) != 0) {
    rtsp_log("[FC] Create SDP message failed");
    return RTSP_ERR_NO_SDP;
  }
  if (!msg->body) {
    rtsp_log("[FC] Device DESCRIBE response, invalid SDP info");
    sdp_message_free(sdp);
    return RTSP_ERR_MALFORMED;
  }
  // body_len counts a terminator, so the parser gets the text's length without it, as
  // rtsp_take_data_frame does.
  sdp_message_parse(reinterpret_cast<const char*>(msg->body), msg->body_len - 1, sdp);
  if (sdp->media.count == 0) {
    rtsp_log("[FC] Media dosn't have stream!");
    sdp_message_free(sdp);
    return RTSP_ERR_FAILED;
  }
  fprintf(stdout, "###################### Media has %d stream(s)!\n", sdp->media.count);
  auto* ml = static_cast<rtsp_media_list_t*>(calloc(1, sizeof(rtsp_media_list_t)));
  const char* base = nullptr;
  // The Content-Base header wins. Without one, the base is the session URL rebuilt with its own
  // scheme, or "rtsp" when it had none.
  if (rtsp_msg_get_header(msg, RTSP_HDR_CONTENT_BASE, &base) == 0 && base)
    ml->base_url = dup_s(base);
  else {
    char* t = rtsp_format("%s://%s:%s%s", s->url->scheme ? s->url->scheme : "rtsp", s->url->host, s->url->port,
                          s->url->path);
    ml->base_url = dup_s(t);
    rtsp_format_free(t);
  }
  ml->sdp = sdp;
  ml->count = sdp->media.count;
  ml->next = 0;
  ml->session = s;
  s->media = ml;
  // The DESCRIBE handling takes its result from the first SETUP.
  return rtsp_send_setup(s);
}

// One Transport value of a SETUP (or PLAY) answer with CSeq `cseq`: the
// interleaved channels of the stream set up with it, or the multicast
// group and ports of the streams.
void rtsp_take_transport(rtsp_s* s, uint32_t cseq, const char* t) {
  // "interleaved=" is 12 characters. "interleaved=0-1" gives rtp_port 0 and rtcp_port 1 to the
  // interleaved stream whose id is the answer's CSeq. A lone channel leaves rtcp_port at -1.
  const char* il = strstr(t, "interleaved=");
  if (il && il[12]) {
    int a = -1, b = -1;
    if (sscanf(il + 12, "%d-%d", &a, &b) >= 1) {
      for (rtp_stream_node_t* n = s->media->head; n; n = n->next)
        if (n->stream->interleaved && n->stream->id == cseq) {
          n->stream->rtp_port = a;
          n->stream->rtcp_port = b;
        }
    }
  }
  // The destination runs up to ';', at most 127 characters. The group and ports are offered to
  // every stream together with the CSeq, and rtp_stream_set_multicast receives them all.
  if (strstr(t, "multicast")) {
    char dest[128] = "";
    const char* d = strstr(t, "destination=");
    if (d) sscanf(d + 12, "%127[^;]", dest);
    int p1 = 0, p2 = 0;
    // ";port=" is looked for first so that a "client_port=" before it is not read as the port.
    // "…;destination=g;port=5000-5001" gives 5000 and 5001.
    const char* pp = strstr(t, ";port=");
    pp = pp ? pp + 1 : strstr(t, "port=");
    if (pp) sscanf(pp + 5, "%d-%d", &p1, &p2);
    rtp_mcast_dest_t md{cseq, dest, p1, p2};
    for (rtp_stream_node_t* n = s->media->head; n; n = n->next) rtp_stream_set_multicast(n->stream, &md);
  }
}

// The first Session value names the session: its id up to ';' and its
// time-out (60 unless a positive "timeout=" says otherwise).
void rtsp_take_session(rtsp_s* s, const char* sess) {
  // Only the first Session value counts; later ones leave the id and time-out alone.
  // "1234;timeout=30" gives id "1234" and a time-out of 30.
  if (s->session_id) return;
  s->session_id = dup_n(sess, strcspn(sess, ";"));
  s->timeout = 60;
  const char* to = strstr(sess, "timeout=");
  int t = 0;
  if (to && sscanf(to, "timeout=%d", &t) == 1 && t > 0) s->timeout = t;
}

// A SETUP or PLAY answer: transports, the session, then the next SETUP or,
// with every medium set up, the PLAY the owner asked for.
int rtsp_handle_setup_ok(rtsp_s* s, int method, rtsp_msg_t* msg) {
  // Transports are read only when the answer has both CSeq and Transport and a media list exists.
  const char* cseq_v = nullptr;
  const char* tr = nullptr;
  if (rtsp_msg_get_header(msg, RTSP_HDR_CSEQ, &cseq_v) == 0 && rtsp_msg_get_header(msg, RTSP_HDR_TRANSPORT, &tr) == 0 &&
      s->media) {
    uint32_t cseq = uint32_t(strtoul(cseq_v, nullptr, 10));
    // The Transport header may have been split at its commas: look at each value.
    for (int i = 0; msg->hdrs && i < msg->hdrs->count; ++i)
      if (msg->hdrs->items[i].id == RTSP_HDR_TRANSPORT) rtsp_take_transport(s, cseq, msg->hdrs->items[i].value);
  }
  const char* sess = nullptr;
  // An answer without Session fails, whether it answers a SETUP or a PLAY.
  if (rtsp_msg_get_header(msg, RTSP_HDR_SESSION, &sess) != 0) {
    rtsp_log("[FC] Server SETUP response, No 'Session:' field.");
    return RTSP_ERR_FAILED;
  }
  rtsp_take_session(s, sess);
  // A PLAY answer ends here: it never starts another SETUP.
  if (method == RTSP_PLAY) return 0;
  // With media left, the next SETUP goes out. Otherwise the session is set up, and a PLAY asked
  // for during setup is sent. Its result is not returned here; if it cannot be sent, send_request
  // records the failure through rtsp_session_fail, since the PLAY is awaited.
  if (s->media->next < s->media->count) return rtsp_send_setup(s);
  s->state = RTSP_SESSION_SET_UP;
  if (s->play_pending) {
    s->play_pending = 0;
    rtsp_send_play(s, 0, 0);
  }
  return 0;
}

// Answers to any other method are accepted and ignored.
int rtsp_handle_ok(rtsp_s* s, int method, rtsp_msg_t* msg) {
  if (method == RTSP_DESCRIBE) return rtsp_handle_describe_ok(s, msg);
  if (method == RTSP_SETUP || method == RTSP_PLAY) return rtsp_handle_setup_ok(s, method, msg);
  return 0;
}

// Takes the body out of an interleaved data frame: the packet and its
// length (the body length less the terminator); the caller frees it.
uint8_t* rtsp_take_data_frame(rtsp_msg_t* msg, uint32_t* len) {
  // The body passes to the caller and the message no longer holds it. A zero body_len gives a
  // length of 0.
  uint8_t* body = msg->body;
  *len = msg->body_len ? msg->body_len - 1 : 0;
  msg->body = nullptr;
  msg->body_len = 0;
  return body;
}

// msg->code carries the interleaved channel for data frames. The body is freed right after
// delivery, so the delivery keeps no pointer into it.
int rtsp_handle_data(rtsp_s* s, int, rtsp_msg_t* msg) {
  if (msg->type != RTSP_MSG_DATA) return 0;
  uint32_t len = 0;
  uint8_t* body = rtsp_take_data_frame(msg, &len);
  if (s->media && body) rtp_stream_deliver_interleaved(s->media, msg->code, body, len);
  free(body);
  return 0;
}

// While setting up, every message goes to answer handling; interleaved data that arrives then
// reaches rtsp_handle_ok with method 0 and is dropped. Once set up, only data frames are used.
int handle_by_state(rtsp_s* s, int method, rtsp_msg_t* msg) {
  return s->state == RTSP_SESSION_SETTING_UP ? rtsp_handle_ok(s, method, msg) : rtsp_handle_data(s, method, msg);
}

// Messages that are not responses go by state with method 0. A 401 whose challenge is taken counts
// as 200 with a retry. An answer whose CSeq is not the awaited one is dropped with an error;
// keep-alive answers end that way.
int rtsp_dispatch_response(rtsp_s* s, rtsp_msg_t* msg) {
  if (msg->type != RTSP_MSG_RESPONSE) return handle_by_state(s, 0, msg);
  int code = msg->code;
  bool retry = false;
  if (code == 401) {
    if (rtsp_parse_www_authenticate(s, msg) == 0) {
      code = 200;
      retry = true;
    } else {
      rtsp_log("[FC] RTSP response code == 401 && bad auth.");
    }
  }
  const char* cseq_v = nullptr;
  if (rtsp_msg_get_header(msg, RTSP_HDR_CSEQ, &cseq_v) != 0) {
    rtsp_log("[FC] Server RTSP response, No 'CSeq:' field.");
    return RTSP_ERR_FAILED;
  }
  uint32_t cseq = uint32_t(strtoul(cseq_v, nullptr, 10));
  // The awaited request stays in wait_seq, so the right answer can still follow.
  if (cseq != s->wait_seq) {
    rtsp_log("[FC] Unexpected RTSP response[wait_seq:%d, cseq:%d].", int(s->wait_seq), int(cseq));
    return RTSP_ERR_FAILED;
  }
  // The retry resends the awaited request with the new Authorization. A retried SETUP finds its
  // stream by the refused request's CSeq.
  if (code == 200 && retry) {
    switch (s->wait_method) {
      case RTSP_DESCRIBE:
        return send_describe(s);
      case RTSP_PLAY:
        return rtsp_send_play(s, 0, 0);
      case RTSP_SETUP: {
        rtp_stream_t* st = stream_by_id(s, s->wait_seq);
        if (!st) return RTSP_ERR_FAILED;
        return send_setup_for(s, st, st->sdp_media);
      }
      default:
        return RTSP_ERR_FAILED;
    }
  }
  if (code == 200) return handle_by_state(s, int(s->wait_method), msg);
  // A refused DESCRIBE is reported to the owner with 254 only when the SDP is being kept and a
  // callback is set.
  if (s->wait_method == RTSP_DESCRIBE && s->keep_sdp && s->exception_cb) s->exception_cb(s->user_data, 254);
  rtsp_log("[FC] RTSP response code(%d) != 200 OK.", code);
  return RTSP_ERR_FAILED;
}

// ---------------------------------------------------------------------------
// Connection and timer.

int rtsp_conn_writable(rtsp_s* s);

// The connect wait watches its own duplicate of the socket: it is stopped
// and closed on the timer's loop thread, and the connection watch (on its
// own loop) keeps the original.
void drop_connect_fd(gsource_t* timer) {
  // Idempotent: the descriptor is -1 after the first call. Interest is removed before the close so
  // the loop no longer polls it.
  if (timer->fd < 0) return;
  gsource_del_events(timer, J_EVENT_READ | J_EVENT_WRITE);
  close(timer->fd);
  timer->fd = -1;
}

// Before the watch exists, the timer is the connect wait: a write event means the connect
// finished, and an expiry without one is a connect time-out. Afterwards each dispatch is one tick.
int rtsp_keepalive_tick(rtsp_s* s, int events) {
  if (!s->watch) {
    if (events & J_EVENT_WRITE) return rtsp_conn_writable(s);
    return RTSP_ERR_CONNECT_TIMEOUT;
  }
  s->ticks++;
  // With a 1000 ms tick and the default time-out of 60, a keep-alive goes every 30 ticks, that is
  // every 30 s.
  if (s->ticks < s->timeout / 2) return 0;
  // Both keep-alives name the session: a server counts a request as a sign
  // of life only for the session it carries.
  std::string sid = s->session_id ? s->session_id : "";
  // The choice depends on the tick count at the moment the keep-alive is sent.
  const int method = s->ticks % 2 == 0 ? RTSP_GET_PARAMETER : RTSP_OPTIONS;
  int rc;
  if (method == RTSP_GET_PARAMETER && s->session_id)
    rc = send_request(s, method, url_of(s), {{RTSP_HDR_SESSION, sid}}, false, false);
  else if (method == RTSP_GET_PARAMETER)
    rc = send_request(s, method, url_of(s), {}, false, false);
  else if (s->session_id)
    rc = send_request(s, method, url_of(s), {{RTSP_HDR_ACCEPT, "application/sdp"}, {RTSP_HDR_SESSION, sid}}, false,
                      false);
  else
    rc = send_request(s, method, url_of(s), {{RTSP_HDR_ACCEPT, "application/sdp"}}, false, false);
  s->ticks = 0;
  // A keep-alive the connection refuses (its text does not fit, or it
  // cannot be queued) ends the session: without it the server drops the
  // session. One that meets a full queue waits for the next tick.
  return rc == RTSP_ERR_FAILED ? rc : 0;
}

// The connection watch, and the DESCRIBE: its result.
int start_watch(rtsp_s* s) {
  // This reference belongs to the watch and is dropped in its finalize through session_unref_cb.
  rtsp_session_ref(s);
  s->watch = rtsp_watch_new(s->rtsp_sock, s);
  // The socket now belongs to the watch, so rtsp_session_free does not close it too.
  s->rtsp_sock = -1;
  rtsp_watch_attach(s->watch);
  return send_describe(s);
}

// SO_ERROR gives the connect's result. A negative errno is returned, and the timer then records it
// as the failure. On success the connect descriptor is dropped and the timer becomes the
// keep-alive tick, in seconds (1000 ms gives 1.0).
int rtsp_conn_writable(rtsp_s* s) {
  int err = 0;
  socklen_t l = sizeof err;
  if (getsockopt(s->rtsp_sock, SOL_SOCKET, SO_ERROR, &err, &l) < 0) {
    int e = errno;
    rtsp_log("[FC] rtsp_conn_writable()->getsockopt()");
    return -e;
  }
  if (err) {
    rtsp_log("[FC] rtsp_conn_writable()->err:%d", err);
    return -err;
  }
  // Dropped before the watch starts, so the connect wait stops polling for writability.
  drop_connect_fd(s->timer);
  gsource_set_timer(s->timer, rtsp_tick_ms() / 1000.0);
  return start_watch(s);
}

// Runs on a loop thread under the session's lock. It returns 0 to stop the timer, as the watch's
// dispatch does, once the session is closed or failed.
int rtsp_timer_dispatch(gsource_t* src, int events, void* user) {
  auto* s = static_cast<rtsp_s*>(user);
  j_mutex_lock(s->lock);
  // A failure met on another thread was handed on there.
  if (s->closed || s->failed) {
    j_mutex_unlock(s->lock);
    drop_connect_fd(src);
    return 0;
  }
  int r = rtsp_keepalive_tick(s, events);
  if (r == 0) {
    j_mutex_unlock(s->lock);
    return 1;
  }
  // The failure is recorded, and the callback is copied so it can be called outside the lock.
  rtsp_session_fail(s, r);
  drop_connect_fd(src);
  rtsp_exception_cb_t cb = s->exception_cb;
  void* ud = s->user_data;
  j_mutex_unlock(s->lock);
  // The owner gets the negated result: r = -ECONNREFUSED reports ECONNREFUSED. Clearing the
  // callback afterwards keeps rtsp_session_free from sending 255 as well.
  if (cb) cb(ud, -r);
  j_mutex_lock(s->lock);
  s->exception_cb = nullptr;
  j_mutex_unlock(s->lock);
  return 0;
}

// Only a dotted IPv4 host and a decimal port from 1 to 65535 with nothing after it are taken. It
// returns the DESCRIBE's result when the connect completes at once, 0 while it is still in
// progress, or a negative errno.
int rtsp_open_connection(rtsp_s* s) {
  if (s->rtsp_sock >= 0) {
    rtsp_log("[FC] rtsp_s->rtsp_sock already exist.");
    return -EINVAL;
  }
  if (s->closed) return -EINVAL;
  in_addr addr{};
  // Host names are not resolved.
  if (inet_pton(AF_INET, s->url->host, &addr) != 1) return -EINVAL;
  char* end = nullptr;
  long port = strtol(s->url->port, &end, 10);
  if (*end || port <= 0 || port > 65535) return -EINVAL;
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    int e = errno;
    rtsp_log("[FC] Create socket failed.");
    return -e;
  }
  // Non-blocking, so connect returns EINPROGRESS instead of waiting, and the timer finishes the
  // connect.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  // The socket is bound to any local port (port 0 in a zeroed address).
  if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) < 0) {
    int e = errno;
    rtsp_log("[FC] Bind socket failed on port '%d'.", 0);
    close(fd);
    return -e;
  }
  s->rtsp_sock = fd;
  s->server = addr.s_addr;
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_addr = addr;
  peer.sin_port = htons(uint16_t(port));
  int rc = connect(fd, reinterpret_cast<sockaddr*>(&peer), sizeof peer);
  if (rc < 0 && errno != EINPROGRESS) return -errno;
  int sent = 0;
  // An immediate connect gets a plain tick timer. One in progress gets a timer watching a
  // duplicate descriptor for writability, with the connect wait as its interval.
  if (rc == 0) {
    s->timer = gsource_new(0, sizeof(gsource_t), -1);
    s->timer->interval = rtsp_tick_ms();
  } else {
    int wait_fd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (wait_fd < 0) return -errno;
    s->timer = gsource_new(J_EVENT_WRITE, sizeof(gsource_t), wait_fd);
    s->timer->interval = rtsp_connect_wait_ms();
  }
  // This is the timer's reference, dropped in rtsp_timer_finalize.
  rtsp_session_ref(s);
  s->timer->user_data = s;
  s->timer->dispatch = rtsp_timer_dispatch;
  s->timer->finalize = rtsp_timer_finalize;
  if (rc == 0) sent = start_watch(s);
  rtsp_sched_add(s->timer, 1);
  return sent;
}

}  // namespace

// Called for each message on the watch's loop thread. Messages for a closed or failed session are
// dropped. The dispatch result is not used; only `failed` decides whether the owner is told.
int rtsp_on_message(rtsp_watch_t*, rtsp_msg_t* msg, void* user) {
  auto* s = static_cast<rtsp_s*>(user);
  j_mutex_lock(s->lock);
  if (s->closed || s->failed) {
    j_mutex_unlock(s->lock);
    return 0;
  }
  rtsp_dispatch_response(s, msg);
  // A request this message called for could not be sent: as after a failed
  // connect, the failure is the owner's last report (no final one follows).
  rtsp_exception_cb_t cb = nullptr;
  void* ud = nullptr;
  // `failed` holds a negative result, so the owner gets its positive value. Because later messages
  // return early once `failed` is set, this report happens once.
  const int reason = -s->failed;
  if (s->failed) {
    cb = s->exception_cb;
    ud = s->user_data;
    s->exception_cb = nullptr;
  }
  j_mutex_unlock(s->lock);
  if (cb) cb(ud, reason);
  return 0;
}

void rtsp_noop_watch_closed(rtsp_watch_t*, void*) {}
void rtsp_noop_watch_error(rtsp_watch_t*, int, void*) {}

int rtsp_session_open(rtsp_s* s, const char* url, int transport, const char* user, const char* password) {
  if (!s) return RTSP_ERR_ARG;
  j_mutex_lock(s->lock);
  int rc = 0;
  if (s->url) {
    rtsp_log("[FC] Session already opened.");
    rc = -EINVAL;
  } else if (!url || !*url) {
    rtsp_log("[FC] Invalid url while open session.");
    rc = -EINVAL;
  } else {
    // Values other than 1 and 2 select TCP interleaving.
    s->transport = (transport == 1 || transport == 2) ? transport : 0;
    s->auth = static_cast<rtsp_auth_t*>(calloc(1, sizeof(rtsp_auth_t)));
    s->auth->user = dup_s(user);
    s->auth->password = dup_s(password);
    // The URL is kept even when it is rejected, so a retry of open also fails.
    s->url = url_parse(url);
    if (!s->url->host || !s->url->port || !s->url->path) {
      rtsp_log("[FC] Invalid URL given.");
      rc = -EINVAL;
    } else {
      rc = rtsp_open_connection(s);
      if (rc != 0) rtsp_log("[FC] Connect RTSP server %s:%s failed.", s->url->host, s->url->port);
    }
  }
  j_mutex_unlock(s->lock);
  return rc;
}

// Plays at once once every medium is set up; a failed session returns 0 with nothing sent. During
// setup it only marks the PLAY as pending, and that PLAY is sent by rtsp_handle_setup_ok with
// start 0 and scale 0.
int rtsp_session_play(rtsp_s* s, double start, double scale) {
  if (!s) return -EINVAL;
  j_mutex_lock(s->lock);
  if (s->closed) {
    j_mutex_unlock(s->lock);
    return -EINVAL;
  }
  int rc = 0;
  if (s->failed) {
    // The failure was handed on where it was met: nothing to play.
  } else if (s->state == RTSP_SESSION_SET_UP) {
    rc = rtsp_send_play(s, start, scale);
  } else {
    // Returns 0 at once; any failure to send the PLAY later is reported through the failure path.
    s->play_pending = 1;
  }
  j_mutex_unlock(s->lock);
  return rc;
}

// Idempotent through `closed`. Both sources leave the scheduler under the lock, and the media list
// is freed. Clearing `watch` makes any later send_request refuse with RTSP_ERR_ARG.
void rtsp_session_close(rtsp_s* s) {
  if (!s) return;
  j_mutex_lock(s->lock);
  if (s->closed) {
    j_mutex_unlock(s->lock);
    return;
  }
  gsource_t* timer = s->timer;
  rtsp_watch_t* watch = s->watch;
  // Cleared before it leaves the scheduler, so nothing under this lock reaches the timer again.
  s->timer = nullptr;
  if (timer) rtsp_sched_del(timer);
  if (watch) rtsp_sched_del(&watch->base);
  rtsp_media_list_t* ml = s->media;
  s->media = nullptr;
  s->closed = 1;
  if (ml) rtp_media_list_free(ml);
  s->watch = nullptr;
  j_mutex_unlock(s->lock);
  // The last reference of either may drop the session's: outside the lock.
  if (timer) gsource_unref(timer);
  if (watch) gsource_unref(&watch->base);
}

// ---------------------------------------------------------------------------
// Test read-outs.

int rtsp_test_session_ref(rtsp_s* s) { return s->ref.load(); }
int rtsp_test_session_state(rtsp_s* s) {
  j_mutex_lock(s->lock);
  int v = s->state;
  j_mutex_unlock(s->lock);
  return v;
}
int rtsp_test_session_timeout(rtsp_s* s) {
  j_mutex_lock(s->lock);
  int v = s->timeout;
  j_mutex_unlock(s->lock);
  return v;
}
void rtsp_test_session_id(rtsp_s* s, char* out, int out_size) {
  j_mutex_lock(s->lock);
  snprintf(out, size_t(out_size), "%s", s->session_id ? s->session_id : "");
  j_mutex_unlock(s->lock);
}
// Sums what the allocator actually gives the block being sent, each queued block and each chunk
// record, next to the watch's own count, so tests can compare the two. The session lock is taken
// before the watch mutex.
size_t rtsp_test_send_queue_held(rtsp_s* s, uint32_t* counted, int* chunks) {
  size_t held = 0;
  *counted = 0;
  *chunks = 0;
  j_mutex_lock(s->lock);
  if (rtsp_watch_t* w = s->watch) {
    j_mutex_lock(w->mutex);
    if (w->cur) held += malloc_usable_size(w->cur);
    for (rtsp_chunk_t* c = w->q_head; c; c = c->next) held += malloc_usable_size(c->data) + malloc_usable_size(c);
    *counted = w->queued;
    *chunks = w->q_count;
    j_mutex_unlock(w->mutex);
  }
  j_mutex_unlock(s->lock);
  return held;
}
// Fills at most `max` pairs in list order and returns how many were written.
int rtsp_test_stream_ports(rtsp_s* s, int* rtp, int* rtcp, int max) {
  j_mutex_lock(s->lock);
  int n = 0;
  for (rtp_stream_node_t* node = s->media ? s->media->head : nullptr; node && n < max; node = node->next, ++n) {
    rtp[n] = node->stream->rtp_port;
    rtcp[n] = node->stream->rtcp_port;
  }
  j_mutex_unlock(s->lock);
  return n;
}
