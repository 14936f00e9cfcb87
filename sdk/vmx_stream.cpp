// Stream objects and the supervision of listed streams.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "sdk/vmx_stream.h"

namespace {

std::mutex g_cred_mu;
char g_user[32];
char g_password[32];

void __vmx_stream_fin(void* obj) {
  auto* s = static_cast<vmx_stream_t*>(obj);
  VMX_LOG_I("free ======> st:%p", obj);
  free(s->buf);
  j_mutex_free(s->mutex);
  s->state.~atomic();
}

}  // namespace

void vmx_stream_set_credentials(const char* user, const char* password) {
  std::lock_guard<std::mutex> g(g_cred_mu);
  snprintf(g_user, sizeof g_user, "%s", user ? user : "");
  snprintf(g_password, sizeof g_password, "%s", password ? password : "");
}

vmx_stream_t* vmx_stream_new(const char* url, const vmx_stream_cb_t* block) {
  vmx_api_gate gate;
  if (!gate) return nullptr;
  auto* s = static_cast<vmx_stream_t*>(calloc(1, sizeof(vmx_stream_t)));
  if (!s) BUG();
  new (&s->state) std::atomic<int>(0);
  s->count = 1;
  s->finalizer = __vmx_stream_fin;
  s->mutex = j_mutex_new();
  snprintf(s->url, sizeof s->url, "%s", url ? url : "");
  {
    std::lock_guard<std::mutex> g(g_cred_mu);
    memcpy(s->user, g_user, sizeof s->user);
    memcpy(s->password, g_password, sizeof s->password);
  }
  s->transport = 0;
  s->timeout = 60;
  s->ttl = 600;
  if (block) s->cb = *block;
  return s;
}

int vmx_stream_open(vmx_stream_t* s, int transport) {
  vmx_api_gate gate;
  if (!gate || !s || transport < 0 || transport > 2) return -1;
  vmx_list_t* list = g_vmx.streams;
  if (!list) return -1;
  j_mutex_lock(list->mutex);
  const bool listed = stream_listed(s);
  if (!listed) {
    s->transport = transport;
    stream_opened(s).store(0);
    s->size = 0;
    // Opens at the next supervision tick; silence later waits a whole ttl.
    stream_ttl(s).store(s->timeout * 10);
    s->state.store(ST_OBTAINED_URL);
    vmx_stream_ref(s);  // the list's reference
    j_list_add_tail(&s->link, &list->head);
  }
  j_mutex_unlock(list->mutex);
  return listed ? -1 : 0;
}

void vmx_stream_close(vmx_stream_t* s) {
  if (!s) return;
  // After the shutdown the list is gone: only the caller's reference goes.
  vmx_api_gate gate;
  vmx_list_t* list = gate ? g_vmx.streams : nullptr;
  bool listed = false;
  int opened = 0;
  if (list) {
    j_mutex_lock(list->mutex);
    listed = stream_listed(s);
    if (listed) {
      j_list_del(&s->link);
      s->state.store(ST_DISCONNECTED);
      // An open or a callback of the supervision under way ends first; it
      // leaves what it opened to us.
      stream_wait_idle(list, s);
      opened = stream_opened(s).exchange(0);
    }
    j_mutex_unlock(list->mutex);
  }
  // Off the list, the supervision no longer touches the stream; after the
  // session's close no callback of it runs any more.
  if (opened) __stream2_close(s);
  if (listed) vmx_stream_unref(s);
  vmx_stream_unref(s);  // the caller's, from vmx_stream_new
}

void vmx_stream_ref(vmx_stream_t* s) { j_refobj_ref(s); }
void vmx_stream_unref(void* s) { j_refobj_unref(s); }

namespace {

// Waiters for a stream that the supervision acts on; they wait under the
// list's lock.
j_cond_t* idle_cond() {
  static j_cond_t* c = j_cond_new();
  return c;
}

// What a tick of the supervision does to a stream once the list's lock is
// let go: a session's open and close wait for the session's lock, which its
// callbacks hold while they run, and a callback may open or close other
// streams, which takes the list's lock.
enum stream_task_kind { TASK_OPEN, TASK_EXPIRED };

struct stream_task {
  vmx_stream_t* s;  // referenced
  stream_task_kind kind;
};

void run_task(vmx_list_t* list, const stream_task& t) {
  vmx_stream_t* s = t.s;
  j_mutex_lock(list->mutex);
  // Closed since the tick looked at it, by the application or by a
  // callback run earlier in this tick.
  if (!stream_listed(s)) {
    j_mutex_unlock(list->mutex);
    return;
  }
  s->busy = 1;
  const int old = t.kind == TASK_OPEN ? stream_opened(s).exchange(0) : 0;
  j_mutex_unlock(list->mutex);

  // While busy, a close of the stream waits for this to end and then takes
  // over the session, so the session and the marks are ours here.
  int rc = 0;
  if (t.kind == TASK_OPEN) {
    if (old) __stream2_close(s);
    s->size = 0;  // first-frame flag
    // Marked before the open: the session hands out the SDP's records on
    // a loop thread while the open still runs. A failed open has closed
    // its session, so none of its callbacks runs once the mark is cleared;
    // what it handed out before were records only, as frames come after
    // the PLAY it asks for last.
    stream_opened(s).store(1);
    rc = __stream2_open(s);
    if (rc != 0) stream_opened(s).store(0);
  } else if (s->cb.cb) {
    vmx_event_t ev{VMX_STREAM_CLOSE, 0, 0, nullptr};
    s->cb.cb(&s->cb, &ev);
  }

  j_mutex_lock(list->mutex);
  if (t.kind == TASK_OPEN && stream_listed(s)) {
    if (rc != 0) {
      s->state.store(ST_DISCONNECTED);
    } else {
      s->state.store(ST_OPENED);
      stream_ttl(s).store(s->timeout * 10);
    }
  }
  s->busy = 0;
  j_cond_broadcast(idle_cond());
  j_mutex_unlock(list->mutex);
}

}  // namespace

void stream_wait_idle(vmx_list_t* list, vmx_stream_t* s) {
  while (s->busy) j_cond_wait(idle_cond(), list->mutex);
}

int on_stream_timer(void* data) {
  static int runs = 0;
  auto* list = static_cast<vmx_list_t*>(data);
  std::vector<stream_task> tasks;
  int num = vmx_list_each<vmx_stream_t>(list, [&tasks](vmx_stream_t* s) {
    int ttl = stream_ttl(s).fetch_sub(1) - 1;
    switch (s->state.load()) {
      case ST_DISCONNECTED:
        if (ttl < 0) {
          s->state.store(ST_OBTAINED_URL);
          stream_ttl(s).store(s->timeout * 10);
        }
        break;
      case ST_OBTAINED_URL:
        if (ttl <= 0) {
          s->state.store(ST_DISCONNECTED);
          stream_ttl(s).store(s->timeout * 10);
        }
        vmx_stream_ref(s);
        tasks.push_back({s, TASK_OPEN});
        break;
      case ST_OPENED:
        if (ttl <= 0) {
          stream_ttl(s).store(s->timeout * 10);
          s->state.store(ST_DISCONNECTED);
          vmx_stream_ref(s);
          tasks.push_back({s, TASK_EXPIRED});
        }
        break;
      default:
        break;
    }
  });
  for (const stream_task& t : tasks) {
    run_task(list, t);
    vmx_stream_unref(t.s);
  }
  if (++runs % 300 == 0) VMX_LOG_I("===> list num:%d", num);
  return 0;
}
