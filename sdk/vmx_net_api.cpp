// Start-up and shutdown of the device client library, its log function,
// the device parameter calls and the data-channel URL helpers.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "compat/sys.h"
#include "media/media.h"
#include "sdk/vmx_internal.h"

// Shared library state: the start count, running flag and gate count, the net, message engine and
// handle, and the four supervised lists with their timers. vmx_net_init fills it and
// vmx_net_uninit empties it.
vmx_global g_vmx;

namespace {

std::mutex g_log_mu;
// One buffer serves every log line, so it is used only under g_log_mu. A line longer than 8191
// bytes is cut short.
char g_log_buf[8192];
void (*g_log_hook)(const char*) = nullptr;

// Installed as the finalizer of every list that vmx_list_new makes; it frees the list's mutex.
void list_fin(void* obj) {
  auto* l = static_cast<vmx_list_t*>(obj);
  j_mutex_free(l->mutex);
}

// Not reset by vmx_net_uninit, so the message registry is filled once per process, even across
// several start and stop cycles.
bool g_registry_filled = false;

// Gates this thread is inside.
thread_local int t_gate_depth = 0;

int __vmx_internal_init() {
  // The socket layer asks for no version on Linux; the counted start-up is
  // all there is to it.
  if (compat::socket_startup() != 0) {
    VMX_LOG_D("Initialize Winsock error!");
    return -1;
  }
  return 0;
}

}  // namespace

uint64_t vmx_now_ms(void) { return compat::monotonic_ms(); }

// When the library is not running, entered_ stays false. The destructor then does nothing, and
// cfg_call's test of the gate fails before any other step.
vmx_api_gate::vmx_api_gate() {
  // Counted before the look at the flag: the shutdown clears the flag before
  // it looks at the count, so one of the two sees the other.
  g_vmx.inside.fetch_add(1);
  if (!g_vmx.running.load()) {
    g_vmx.inside.fetch_sub(1);
    return;
  }
  entered_ = true;
  // Counts nested gates on this thread. vmx_net_uninit waits only while inside exceeds this depth.
  // Example: this thread holds one gate and another thread holds one, so inside is 2 and depth is
  // 1; the wait lasts until the other thread leaves.
  ++t_gate_depth;
}

vmx_api_gate::~vmx_api_gate() {
  if (!entered_) return;
  --t_gate_depth;
  g_vmx.inside.fetch_sub(1);
}

void vmx_log_set_output(void (*hook)(const char* text)) {
  std::lock_guard<std::mutex> g(g_log_mu);
  g_log_hook = hook;
}

// Only levels 0 and 1 are written. Each line is "module:file:(line):func =>|" followed by the
// formatted message.
void vmx_log(const char* func, const char* file, int line, int level, const char* module, const char* fmt, ...) {
  if (level > 1) return;
  std::lock_guard<std::mutex> g(g_log_mu);
  int n = snprintf(g_log_buf, sizeof g_log_buf, "%s:%s:(%d):%s =>|", module, file, line, func);
  if (n < 0) return;
  // When n reaches the buffer size, the prefix alone filled the buffer and the message is dropped.
  // Otherwise the message gets the size minus n bytes.
  if (size_t(n) < sizeof g_log_buf) {
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(g_log_buf + n, sizeof g_log_buf - size_t(n), fmt, ap);
    va_end(ap);
  }
  // The hook runs while g_log_mu is held. A hook that calls vmx_log or vmx_log_set_output would
  // block on that non-recursive mutex.
  if (g_log_hook)
    g_log_hook(g_log_buf);
  else
    fprintf(stderr, "%s", g_log_buf);
}

// ---------------------------------------------------------------------------
vmx_list_t* vmx_list_new(void) {
  // calloc zeroes the rest. A count of 1 is the caller's reference.
  auto* l = static_cast<vmx_list_t*>(calloc(1, sizeof(vmx_list_t)));
  if (!l) BUG();
  l->count = 1;
  l->finalizer = list_fin;
  j_list_init(&l->head);
  l->mutex = j_mutex_new();
  return l;
}

void vmx_list_ref(vmx_list_t* l) { j_refobj_ref(l); }
void vmx_list_unref(vmx_list_t* l) { j_refobj_unref(l); }

vmx_handle_t* vmx_handle_new(void) {
  auto* h = static_cast<vmx_handle_t*>(calloc(1, sizeof(vmx_handle_t)));
  if (!h) BUG();
  h->count = 1;
  // The counter starts at 1, so the first vmx_handle_next_seq returns 2, then 3, and so on.
  h->counter.store(1);
  return h;
}

int32_t vmx_handle_next_seq(vmx_handle_t* h) { return h->counter.fetch_add(1) + 1; }

// ---------------------------------------------------------------------------
namespace {
void list_timer_fin(void* data) { vmx_list_unref(static_cast<vmx_list_t*>(data)); }

// The reference taken here belongs to the timer and is given back by list_timer_fin, its
// finalizer. The list therefore stays alive for the timer after the library drops its own
// reference.
j_event_t* list_timer(j_timer_func_t f, vmx_list_t* l, int ms) {
  vmx_list_ref(l);
  return vmx_timer_start(f, l, list_timer_fin, ms);
}
}  // namespace

int vmx_net_init(void) {
  // fetch_add returns the old count, so only the call that moves it from 0 to 1 builds anything.
  // Example: a second call sees 1 + 1 = 2 and returns 0 at once.
  if (g_vmx.starts.fetch_add(1) + 1 > 1) return 0;
  __vmx_internal_init();
  g_vmx.net = jnet_new();
  g_vmx.engine = msg_eng_new();
  g_vmx.handle = vmx_handle_new();
  g_vmx.reqs = vmx_list_new();
  g_vmx.conns = vmx_list_new();
  g_vmx.streams = vmx_list_new();
  g_vmx.nlogins = vmx_list_new();
  // Requests are checked every 1000 ms; connections, streams and nlogins every 100 ms.
  g_vmx.req_timer = list_timer(on_req_timer, g_vmx.reqs, 1000);
  g_vmx.conn_timer = list_timer(on_conn_timer, g_vmx.conns, 100);
  g_vmx.stream_timer = list_timer(on_stream_timer, g_vmx.streams, 100);
  g_vmx.nlogin_timer = list_timer(on_nlogin_timer, g_vmx.nlogins, 100);
  if (!g_registry_filled) {
    pt_register_all_messages();
    g_registry_filled = true;
  }
  rtsp_watch_init(1, 0.1, 0.008);
  data_io_init_all();
  vmx_dns_init();
  vmx_p2p_init();
  // Set last, so a gate opens only once everything above exists.
  g_vmx.running.store(true);
  VMX_LOG_I("init ok!");
  return 0;
}

int vmx_net_uninit(void) {
  // Only the call that brings the count to 0 tears down. Example: after two inits, the first
  // uninit leaves 1 and returns 0.
  if (g_vmx.starts.fetch_sub(1) - 1 != 0) return 0;
  // No interface call enters from now on; those under way (a synchronous
  // request until its answer or time-out) end before anything is torn down.
  // A shutdown from inside a call's callback does not wait for that call.
  g_vmx.running.store(false);
  while (g_vmx.inside.load() > t_gate_depth) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  vmx_p2p_uninit();
  vmx_dns_uninit();
  data_io_forget_all();
  vmx_media_stop();
  // The timers are stopped before the lists below lose the library's references.
  vmx_timer_stop(g_vmx.nlogin_timer);
  vmx_timer_stop(g_vmx.stream_timer);
  vmx_timer_stop(g_vmx.conn_timer);
  vmx_timer_stop(g_vmx.req_timer);
  g_vmx.nlogin_timer = g_vmx.stream_timer = g_vmx.conn_timer = g_vmx.req_timer = nullptr;
  vmx_list_unref(g_vmx.nlogins);
  vmx_list_unref(g_vmx.streams);
  vmx_list_unref(g_vmx.conns);
  vmx_list_unref(g_vmx.reqs);
  j_refobj_unref(g_vmx.handle);
  msg_eng_unref(g_vmx.engine);
  // Nulled so that readers such as vmx_test_pending_requests see a stopped library.
  g_vmx.nlogins = g_vmx.streams = g_vmx.conns = g_vmx.reqs = nullptr;
  g_vmx.handle = nullptr;
  g_vmx.engine = nullptr;
  // The net's loop thread runs on after the net is gone (threads are never
  // joined); the base library keeps its scheduler for the process's life.
  j_net_kill(g_vmx.net);
  j_net_unref(g_vmx.net);
  g_vmx.net = nullptr;
  // Pairs with the counted socket_startup in __vmx_internal_init.
  compat::socket_cleanup();
  VMX_LOG_I("uninit ok!");
  return 0;
}

// ---------------------------------------------------------------------------
static int cfg_call(vmx_conn_t* conn, int msg_id, int gset, const void* payload, int size,
                    const vmx_cb_t* block) {
  // The gate is held through msg_eng_send2. A synchronous request therefore keeps the last
  // vmx_net_uninit waiting until it ends.
  vmx_api_gate gate;
  if (!gate || !conn) return -1;
  // For a sub-connection the log-in state is read from its parent, while the request still goes
  // out on conn as given.
  vmx_conn_t* c = conn->kind == VMX_KIND_SUB && conn->parent ? conn->parent : conn;
  int st = c->state.load();
  if (st != USERlOGIN) {
    VMX_LOG_W("!USERlOGIN(%d) stat %d , conn_hdl:%p, ip:%s", USERlOGIN, st, (void*)c, c->host);
    return -1;
  }
  msg_eng_send2(conn, msg_id, gset, payload, size, block);
  return 0;
}

int vmx_net_dev_cfg_set(vmx_conn_t* conn, int msg_id, const void* payload, int size, const vmx_cb_t* block) {
  return cfg_call(conn, msg_id, PT_GSET_SET, payload, size, block);
}

int vmx_net_dev_cfg_get(vmx_conn_t* conn, int msg_id, const void* payload, int size, const vmx_cb_t* block) {
  return cfg_call(conn, msg_id, PT_GSET_GET, payload, size, block);
}

// ---------------------------------------------------------------------------
char* vmx_net_url_make(const char* property, char* buf, size_t buf_size, const char* host, int port,
                       int path1, int path2, int path3, unsigned start, unsigned end) {
  if (!buf || buf_size == 0) return nullptr;
  char part[256];
  snprintf(buf, buf_size, "rtsp://%s:%d/%d/%d/%d/", host ? host : "", port, path1, path2, path3);
  snprintf(part, sizeof part, "start=%u&", start);
  // After snprintf, strlen(buf) is at most buf_size - 1, so the bound never underflows and leaves
  // room for the terminator.
  strncat(buf, part, buf_size - strlen(buf) - 1);
  snprintf(part, sizeof part, "end=%u&", end);
  strncat(buf, part, buf_size - strlen(buf) - 1);
  snprintf(part, sizeof part, "property=%s&", property ? property : "(null)");
  strncat(buf, part, buf_size - strlen(buf) - 1);
  return buf;
}

int vmx_net_url_parse(int* port, int* path1, const char* url, char* host, int* path2, int* path3, int* start,
                      int* end, char* property) {
  // Any field the URL lacks keeps -1, or an empty string.
  int v_port = -1, v1 = -1, v2 = -1, v3 = -1;
  char v_host[64] = {0};
  char v_start[64] = {0}, v_end[64] = {0}, v_prop[128] = {0};
  if (!url) return -1;
  const char* p = strstr(url, "://");
  if (!p) return -1;
  sscanf(p, "://%63[^:]:%d/%d/%d/%d/", v_host, &v_port, &v1, &v2, &v3);
  const char* s;
  // Each key is found at its first occurrence anywhere in the URL, and its value runs up to '&'.
  if ((s = strstr(url, "start="))) sscanf(s, "start=%63[^&]", v_start);
  if ((s = strstr(url, "end="))) sscanf(s, "end=%63[^&]", v_end);
  if ((s = strstr(url, "property="))) sscanf(s, "property=%127[^&]", v_prop);
  if (host) snprintf(host, 64, "%s", v_host);
  // A port that was found is cut to 16 bits. Example: 70000 becomes 4464.
  if (port) *port = v_port < 0 ? v_port : (v_port & 0xffff);
  if (path1) *path1 = v1;
  if (path2) *path2 = v2;
  if (path3) *path3 = v3;
  // A missing value gives -1. A value that was found is read as unsigned, then cast to int.
  if (start) *start = v_start[0] ? int(strtoul(v_start, nullptr, 10)) : -1;
  if (end) *end = v_end[0] ? int(strtoul(v_end, nullptr, 10)) : -1;
  if (property) snprintf(property, 128, "%s", v_prop);
  return 0;
}

// ---------------------------------------------------------------------------
// Read-outs for the test suites.
#include "sdk/vmx_test_seams.h"

int vmx_test_conn_state(vmx_conn_t* conn) { return conn->state.load(); }
int vmx_test_conn_keepalive(vmx_conn_t* conn) { return conn->keepalive.load(); }
// The session is copied under the connection's mutex; the host below is copied without it.
void vmx_test_conn_session(vmx_conn_t* conn, char out[32]) {
  j_mutex_lock(conn->mutex);
  memcpy(out, conn->session, 32);
  j_mutex_unlock(conn->mutex);
}
void vmx_test_conn_host(vmx_conn_t* conn, char out[128]) { memcpy(out, conn->host, 128); }
int vmx_test_pending_requests(void) {
  // A stopped library reports 0 pending requests.
  if (!g_vmx.reqs) return 0;
  return vmx_list_each<vmx_req_t>(g_vmx.reqs, [](vmx_req_t*) {});
}

vmx_conn_t* vmx_test_platform_login(const vmx_conn_cb_t* block, const char* user, const char* password,
                                    const char* host, uint16_t port, int timeout_s, uint32_t type, uint32_t version) {
  // These test entry points call the internal constructors directly, with no gate.
  return __cms_conn_new(block, user, password, host, port, timeout_s, type, version);
}
vmx_conn_t* vmx_test_nlogin_new(const char* host, uint16_t port, int timeout_s, int msg_id, const void* content,
                                int size, const vmx_cb_t* block) {
  return __nlogin_new(host, port, timeout_s, msg_id, content, size, block);
}
int vmx_test_nlogin_result(vmx_conn_t* conn, int wait_ms, int* err, void* out, int cap, int* size) {
  return __nlogin_result(conn, wait_ms, err, out, cap, size);
}
void vmx_test_nlogin_close(vmx_conn_t* conn) { __nlogin_close(conn); }
