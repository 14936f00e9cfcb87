// Connections to devices and their state machine, driven by one 100 ms
// supervision timer: connect without blocking, log in, keep the session
// alive, notice silence and reconnect.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "protocol/device/dev_session.h"
#include "protocol/platform/mc_admin.h"
#include "protocol/platform/mc_accounts.h"
#include "protocol/platform/mc_session.h"
#include "sdk/vmx_internal.h"

const char* const vmx_conn_state_names[6] = {"DISCONNECTED", "DISCONNECTING", "CONNECTING",
                                             "CONNECTED",    "WAIT_LOGIN",    "USERlOGIN"};

namespace {

constexpr int kNetDevMsgLogin = 1000;
constexpr int kNetDevMsgKeepalive = 1014;
constexpr int kMsgGetLoginServer = 200;
constexpr int kMsgUserLogin = 201;
constexpr int kMsgUserKeepalive = 203;
constexpr int kMsgCheckExist = 221;
constexpr int kMsgGetVerCode = 222;
constexpr int kMsgRegisterUser = 225;

// Keepalive period in seconds: half the time-out, at least 1 (the
// supervision divides by it).
int keepalive_of(int timeout) {
  int k = timeout / 2;
  return k < 1 ? 1 : k;
}

void __conn_fin(void* obj) {
  auto* c = static_cast<vmx_conn_t*>(obj);
  VMX_LOG_I("free ======> conn:%p", obj);
  if (c->engine) msg_eng_unref(c->engine);
  if (c->net) j_net_unref(c->net);
  if (c->reqs) vmx_list_unref(c->reqs);
  if (c->handle) j_refobj_unref(c->handle);
  if (c->parent) vmx_conn_unref(c->parent);
  if (c->list) vmx_list_unref(c->list);
  proto_ops_free(c->proto);
  j_mutex_free(c->mutex);
  if (c->nlogin) {
    // The stored request may be a user registration with its password.
    explicit_bzero(c->nlogin->request, sizeof c->nlogin->request);
    j_mutex_free(c->nlogin->mutex);
    j_cond_free(c->nlogin->cond);
    free(c->nlogin);
  }
  explicit_bzero(c->password, sizeof c->password);
  c->state.~atomic();
  c->ttl.~atomic();
  c->keepalive.~atomic();
  c->dns_state.~atomic();
  c->login_seq.~atomic();
  c->queued_msgs.~atomic();
  c->queued_bytes.~atomic();
}

vmx_conn_t* __vmx_conn_new(const vmx_conn_cb_t* block, const char* user, const char* password,
                           const char* host, uint16_t port, int timeout) {
  auto* c = static_cast<vmx_conn_t*>(calloc(1, sizeof(vmx_conn_t)));
  if (!c) BUG();
  new (&c->state) std::atomic<int32_t>(DISCONNECTED);
  new (&c->ttl) std::atomic<int32_t>(timeout * 10);
  new (&c->dns_state) std::atomic<int32_t>(0);
  new (&c->login_seq) std::atomic<int32_t>(0);
  new (&c->keepalive) std::atomic<int32_t>(keepalive_of(timeout));
  new (&c->queued_msgs) std::atomic<int32_t>(0);
  new (&c->queued_bytes) std::atomic<size_t>(0);
  c->count = 1;
  c->kind = VMX_KIND_PLATFORM;
  c->finalizer = __conn_fin;
  copy_bounded(c->host, sizeof c->host, host);
  c->port = port;
  copy_bounded(c->user, sizeof c->user, user);
  copy_bounded(c->password, sizeof c->password, password);
  c->mutex = j_mutex_new();
  j_net_ref(g_vmx.net);
  c->net = g_vmx.net;
  msg_eng_ref(g_vmx.engine);
  c->engine = g_vmx.engine;
  vmx_list_ref(g_vmx.reqs);
  c->reqs = g_vmx.reqs;
  j_refobj_ref(g_vmx.handle);
  c->handle = g_vmx.handle;
  c->proto = proto_ops_new();
  c->timeout = timeout;
  if (block) c->event = *block;
  VMX_LOG_I("vmx_conn_t: new(%p)\n", (void*)c);
  return c;
}

// Swaps the connection's io; the connection holds one reference on it.
void __conn_io_set(j_net_io_t* io, vmx_conn_t* c) {
  j_mutex_lock(c->mutex);
  j_net_io_t* old = c->io;
  c->io = io;
  j_mutex_unlock(c->mutex);
  if (old && old != io) {
    j_net_del_io(c->net, old);
    j_net_io_unref(old);
  }
}

void _connect_cb(j_net_io_t* io, void* user) {
  (void)user;
  auto* c = static_cast<vmx_conn_t*>(io->owner);
  if (!c) return;
  j_net_io_set_reader(io, msg_eng_recv, nullptr);
  c->state.store(CONNECTED);
}

struct pending_event {
  vmx_conn_t* conn;
  int id;
  int err;
};

// Log-in answer on a message worker.
void __dev_login_cb(vmx_cb_t* block, vmx_event_t* ev) {
  auto* c = static_cast<vmx_conn_t*>(block->user);
  vmx_req_t* req = reinterpret_cast<vmx_req_t*>(reinterpret_cast<char*>(block) - offsetof(vmx_req_t, block));
  // Only the log-in in flight reports: a request of an earlier attempt (its
  // io already gone and reported) must not end a newer session.
  int32_t cur = req->seq;
  if (!c->login_seq.compare_exchange_strong(cur, 0)) return;
  vmx_conn_event(c, VMX_EVENT_OPEN, ev->err, ev->size, ev->data);
  if (ev->err != 0) {
    vmx_conn_set_state(c, DISCONNECTING);
    VMX_LOG_W("DISCONNECTING >>>>> conn:%p, ip:%s, port:%d", (void*)c, c->host, c->port);
  }
}

void __dev_login_send(vmx_conn_t* c) {
  NET_DEV_MSG_LOGIN_REQ_T req;
  memset(&req, 0, sizeof req);
  copy_bounded(req.User.UserName, sizeof req.User.UserName, c->user);
  // The field holds 15 characters and its terminator.
  copy_bounded(req.User.PassWord, sizeof req.User.PassWord, c->password);
  req.KeepAliveTime = c->timeout;
  vmx_cb_t block{0, c, __dev_login_cb};
  msg_eng_send_seq(c, kNetDevMsgLogin, PT_GSET_POST, &req, int(sizeof req), &block, &c->login_seq);
}

// Platform log-in (a kind no flow of this program creates).
void __cms_login_cb(vmx_cb_t* block, vmx_event_t* ev) {
  auto* c = static_cast<vmx_conn_t*>(block->user);
  if (ev->id == kMsgGetLoginServer) {
    if (ev->err == 0) {
      c->login_server = 1;
      if (ev->data && size_t(ev->size) >= sizeof(MSG_GETLOGINSERVER_RSP_T)) {
        auto* r = static_cast<MSG_GETLOGINSERVER_RSP_T*>(ev->data);
        char host[128];
        copy_bounded(host, sizeof host, r->Host);
        memcpy(c->host, host, sizeof host);
        c->port = uint16_t(r->Port);
        c->dns_state.store(0);
      }
      // Logged before the state is published: from then on the timer thread
      // may connect and resolve, writing host and port.
      VMX_LOG_W("GETLOGINSERVER >>>>> conn:%p, ip:%s, port:%d", (void*)c, c->host, c->port);
      vmx_conn_set_state(c, DISCONNECTED);
    } else {
      VMX_LOG_I("redirect error");
      vmx_conn_event(c, VMX_EVENT_CLOSE, ev->err, 0, nullptr);
      vmx_conn_set_state(c, DISCONNECTING);
    }
    return;
  }
  vmx_conn_event(c, VMX_EVENT_OPEN, ev->err, ev->size, ev->data);
  if (ev->err != 0) vmx_conn_set_state(c, DISCONNECTING);
}

void __cms_login_send(vmx_conn_t* c) {
  vmx_cb_t block{0, c, __cms_login_cb};
  if (!c->login_server) {
    MSG_GETLOGINSERVER_REQ_T r{};
    copy_bounded(r.User, sizeof r.User, c->user);
    copy_bounded(r.Host, sizeof r.Host, c->host);
    msg_eng_send2(c, kMsgGetLoginServer, PT_GSET_POST, &r, int(sizeof r), &block);
  } else {
    // The centre takes the password in the clear.
    MSG_USERLOGIN_REQ_T r{};
    copy_bounded(r.Name, sizeof r.Name, c->user);
    copy_bounded(r.Password, sizeof r.Password, c->password);
    r.Type = int32_t(c->pf_type);
    r.Version = int32_t(c->pf_version);
    msg_eng_send2(c, kMsgUserLogin, PT_GSET_POST, &r, int(sizeof r), &block);
    explicit_bzero(r.Password, sizeof r.Password);
  }
}

int proto_keeplive_send(vmx_conn_t* c) {
  int seq = vmx_handle_next_seq(c->handle);
  int id = c->kind == VMX_KIND_PLATFORM ? kMsgUserKeepalive : kNetDevMsgKeepalive;
  char session[32];
  j_net_io_t* io = conn_session_io(c, session);
  vmx_msg_t* msg = msg_new(id, PT_GSET_POST, 0, nullptr, 0, session, nullptr, 0, seq);
  msg->io = io;
  if (!io) VMX_LOG_E("err, msg:%p, conn_hdl->io:%p", (void*)msg, (void*)io);
  return jnet_io_write(msg);
}

void __each_conn_check_stat(vmx_conn_t* c, std::vector<pending_event>& events) {
  int ttl = --c->ttl;
  bool expired = ttl <= 0;
  auto later = [&](int id, int err) {
    vmx_conn_ref(c);
    events.push_back({c, id, err});
  };
  switch (c->state.load()) {
    case DISCONNECTED:
      // Host and port are the resolver's to write while a name resolves.
      if (c->dns_state.load() != 1) vmx_conn_connect(c->port, c, c->host);
      break;
    case DISCONNECTING:
      if (expired) vmx_conn_set_state(c, DISCONNECTED);
      break;
    case CONNECTING:
      if (expired) {
        VMX_LOG_D("__each_conn_check_stat: open timeout");
        later(VMX_EVENT_OPEN, 1);
        vmx_conn_set_state(c, DISCONNECTING);
      }
      break;
    case CONNECTED:
      // The state goes first: the answer may come back before the send returns.
      vmx_conn_set_state(c, WAIT_LOGIN);
      // The log-in request ends by its own time-out (between T and T + 1
      // seconds); this wait only ends a log-in that could not be sent, and
      // must not cut short an answer that comes just before T.
      c->ttl.store((c->timeout + 2) * 10);
      if (c->kind == VMX_KIND_PLATFORM)
        __cms_login_send(c);
      else
        __dev_login_send(c);
      break;
    case WAIT_LOGIN:
      if (expired) vmx_conn_set_state(c, DISCONNECTING);
      break;
    case USERlOGIN: {
      int period = c->keepalive.load() * 10;
      if (ttl % period == 0 && proto_keeplive_send(c) != 0) {
        later(VMX_EVENT_CLOSE, 0);
        vmx_conn_set_state(c, DISCONNECTING);
        break;
      }
      if (expired) {
        VMX_LOG_D("__each_conn_check_stat: keepalive wait ttl = 0 ");
        later(VMX_EVENT_CLOSE, 0);
        vmx_conn_set_state(c, DISCONNECTING);
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace

void vmx_conn_ref(vmx_conn_t* c) { j_refobj_ref(c); }
void vmx_conn_unref(void* c) { j_refobj_unref(c); }

void vmx_conn_set_state(vmx_conn_t* c, int state) {
  c->state.store(state);
  c->ttl.store(c->timeout * 10);
}

void vmx_conn_event(vmx_conn_t* c, int id, int err, int size, void* data) {
  if (!c->event.cb) return;
  vmx_event_t ev{id, err, size, data};
  c->event.cb(&c->event, &ev);
}

j_net_t* jnet_new(void) {
  auto* net = static_cast<j_net_t*>(__malloc0(sizeof(j_net_t)));
  j_net_init(net);
  net->on_close = vmx_conn_IOFin;
  VMX_LOG_D("JNet: new(%p)\n", (void*)net);
  return net;
}

j_net_io_t* j_net_io_new_tcp(vmx_proto_t* proto, j_sock_t* sock, j_net_t* net, vmx_conn_t* conn, int* err) {
  int e = 0;
  j_net_io_t* io = j_net_io_new(&e, sock, proto->frame, proto->codec, nullptr);
  if (!io) {
    j_sock_free(sock);
    if (err) *err = e;
    return nullptr;
  }
  io->owner = conn;
  io->owner_release = vmx_conn_unref;
  io->connected = _connect_cb;
  // The connection knows its io before the io can report anything, so a
  // connect refused at once is not mistaken for an old io's close.
  __conn_io_set(io, conn);
  int r = j_net_add_io(io, net, nullptr, 0);
  if (r != 0) {
    if (err) *err = r;
    // The reference lent with the owner stays the caller's to drop.
    io->owner = nullptr;
    io->owner_release = nullptr;
    j_mutex_lock(conn->mutex);
    if (conn->io == io) conn->io = nullptr;
    j_mutex_unlock(conn->mutex);
    j_net_io_kill(io);
    j_net_io_unref(io);
    return nullptr;
  }
  return io;
}

int vmx_conn_connect(uint16_t port, vmx_conn_t* conn, const char* host) {
  int dns = conn->dns_state.load();
  if (dns == 1) return -1;
  if (dns == 0) {
    vmx_conn_ref(conn);
    conn->dns_state.store(1);
    int r = vmx_dns_resolve(host, port, conn);
    if (r < 0) {
      VMX_LOG_I("Resolve host '%s:%d' failed, err:'%d'", host, port, r);
      conn->dns_state.store(0);
      vmx_conn_set_state(conn, DISCONNECTING);
      vmx_conn_unref(conn);
      return -1;
    }
    if (conn->dns_state.load() != 2) return -1;  // the answer comes later
  }
  int err = 0;
  j_sock_t* sock = j_sock_tcp_new(&err);
  if (!sock) {
    VMX_LOG_I("Create TCP connection failed, err: '%d'", err);
    vmx_conn_set_state(conn, DISCONNECTING);
    return -1;
  }
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(conn->port);
  inet_pton(AF_INET, conn->host, &a.sin_addr);
  int state;
  int r = ::connect(sock->fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  if (r != 0 && errno == EINPROGRESS) {
    sock->flags |= J_SOCK_FLAG_CONNECTING;
    VMX_LOG_I("Connecting ...");
    state = CONNECTING;
  } else if (r == 0) {
    VMX_LOG_I("Connect OK.");
    state = CONNECTED;
  } else {
    vmx_conn_set_state(conn, DISCONNECTING);
    j_sock_free(sock);
    return -1;
  }
  vmx_conn_set_state(conn, state);
  vmx_conn_ref(conn);
  j_net_io_t* io = j_net_io_new_tcp(conn->proto, sock, conn->net, conn, &err);
  if (!io) {
    VMX_LOG_I("Create net io object failed, err:'%d'", err);
    vmx_conn_unref(conn);
    vmx_conn_set_state(conn, DISCONNECTING);
    return -1;
  }
  if (conn->state.load() == CONNECTED) j_net_io_set_reader(io, msg_eng_recv, nullptr);
  return 0;
}

void __dns_cb(const sockaddr_in* addr, vmx_conn_t* conn, int status) {
  if (status != 0) {
    VMX_LOG_D("host:%s\t xxxx> err:%d", conn->host, status);
    conn->dns_state.store(0);
  } else {
    char ip[INET_ADDRSTRLEN] = {0};
    inet_ntop(AF_INET, &addr->sin_addr, ip, sizeof ip);
    copy_bounded(conn->host, sizeof conn->host, ip);
    conn->port = ntohs(addr->sin_port);
    conn->dns_state.store(2);
    VMX_LOG_D("host:%s\t ====> ip:%s, port:%d, err:%d", conn->host, ip, conn->port, status);
  }
  vmx_conn_unref(conn);
}

// An accepted log-in: keeps the session and starts the keep-alive count
// (the keepalive period is fixed with the time-out when the connection is
// made).
static void __conn_logged_in(vmx_conn_t* c, const MessageRecord* rec) {
  if (rec->session[0]) {
    j_mutex_lock(c->mutex);
    copy_bounded(c->session, sizeof c->session, rec->session);
    j_mutex_unlock(c->mutex);
  }
  c->state.store(USERlOGIN);
  c->ttl.store(c->keepalive * 30);
}

int __dev_proto_special(vmx_conn_t* c, vmx_msg_t* msg) {
  MessageRecord* rec = msg->rec;
  if (!rec->is_response || c->state.load() <= DISCONNECTING) return 0;
  if (rec->id == kNetDevMsgLogin) {
    // Only an accepting answer opens the session; a refusal goes on to the
    // log-in callback, which reports it.
    if (rec->err == 0 && msg->seq == c->login_seq.load()) {
      VMX_LOG_W("set USERlOGIN  hdl:%p, timeout:%d", (void*)c, c->timeout);
      __conn_logged_in(c, rec);
    }
    return 0;
  }
  if (rec->id == kNetDevMsgKeepalive) {
    c->ttl.store(c->keepalive * 30);
    VMX_LOG_W("set keeplive time hdl:%p, keeplive_time:%d, cur ttl: %d", (void*)c, c->keepalive.load(),
              c->ttl.load());
    msg_free(msg);
    return 1;
  }
  return 0;
}

int __cms_proto_special(vmx_conn_t* c, vmx_msg_t* msg) {
  MessageRecord* rec = msg->rec;
  if (!rec->is_response || c->state.load() <= DISCONNECTING) return 0;
  if (rec->id == kMsgUserLogin) {
    if (rec->err != 0) return 0;
    __conn_logged_in(c, rec);
    // The centre may ask for its own keepalive period. A negative period or
    // one whose wait would overflow the tick count keeps the client's own.
    if (rec->content && rec->content_size >= sizeof(MSG_USERLOGIN_RSP_T)) {
      int32_t asked = static_cast<const MSG_USERLOGIN_RSP_T*>(rec->content)->KeepAlive;
      if (asked > 0 && asked <= INT32_MAX / 30) {
        c->keepalive.store(asked);
        c->ttl.store(asked * 30);
      }
    }
    return 0;
  }
  if (rec->id == kMsgUserKeepalive) {
    c->ttl.store(c->keepalive * 30);
    msg_free(msg);
    return 1;
  }
  return 0;
}

void vmx_conn_IOFin(j_net_io_t* io, int err, void* user) {
  (void)err;
  (void)user;
  auto* c = static_cast<vmx_conn_t*>(io->owner);
  if (!c) return;
  int st = c->state.load();
  j_mutex_lock(c->mutex);
  bool current = c->io == io;
  j_mutex_unlock(c->mutex);
  if (st < CONNECTING || !current) return;
  // The log-in in flight (if any) is answered here; its time-out stays quiet.
  c->login_seq.store(0);
  if (st > WAIT_LOGIN) {
    VMX_LOG_D("vmx_conn_IOFin: close ");
    vmx_conn_event(c, VMX_EVENT_CLOSE, 0, 0, nullptr);
  } else {
    VMX_LOG_D("vmx_conn_IOFin: open timeout");
    vmx_conn_event(c, VMX_EVENT_OPEN, 1, 0, nullptr);
  }
  vmx_conn_set_state(c, DISCONNECTING);
  VMX_LOG_W("IOFin >>>>> conn:%p, ip:%s, port:%d", (void*)c, c->host, c->port);
}

int on_conn_timer(void* data) {
  static int runs = 0;
  std::vector<pending_event> events;
  int num = vmx_list_each<vmx_conn_t>(static_cast<vmx_list_t*>(data),
                                      [&events](vmx_conn_t* c) { __each_conn_check_stat(c, events); });
  // Events go out without the list's lock, so a callback may close.
  for (auto& e : events) {
    vmx_conn_event(e.conn, e.id, e.err, 0, nullptr);
    vmx_conn_unref(e.conn);
  }
  if (++runs % 300 == 0) VMX_LOG_I("===> list num:%d", num);
  return 0;
}

// Puts a new connection on `list` and starts connecting it.
static vmx_conn_t* __conn_list_put(vmx_list_t* list, vmx_conn_t* c) {
  vmx_list_ref(list);
  c->list = list;
  j_mutex_lock(list->mutex);
  vmx_conn_connect(c->port, c, c->host);
  j_list_add(&c->link, &list->head);
  j_mutex_unlock(list->mutex);
  return c;
}

// Takes the connection off `list` (nothing when it is not there), ends its
// requests, drops its io and the list's reference.
static void __conn_close(vmx_list_t* list, vmx_conn_t* c) {
  bool found = false;
  j_mutex_lock(list->mutex);
  j_list_t* pos;
  j_list_for_each(pos, &list->head) {
    if (pos == &c->link) {
      found = true;
      break;
    }
  }
  if (found) j_list_del(&c->link);
  j_mutex_unlock(list->mutex);
  if (!found) return;
  VMX_LOG_W(">>> conn:%p", (void*)c);
  vmx_conn_set_state(c, DISCONNECTED);
  c->login_seq.store(0);  // no log-in event after the application's close
  __conn_purge_reqs(c);
  __conn_io_set(nullptr, c);
  vmx_conn_unref(c);
}

// No-login request objects: a kind no flow of this program creates.

namespace {

// Keeps the answer of a synchronous object, or hands it to the callback of
// an asynchronous one (on the caller's thread, no lock of the library held).
void __nlogin_finish(vmx_conn_t* c, int id, int err, int size, const void* data) {
  vmx_nlogin_t* nl = c->nlogin;
  if (!nl->sync) {
    j_mutex_lock(nl->mutex);
    bool first = !nl->done;
    nl->done = 1;
    j_mutex_unlock(nl->mutex);
    if (first && nl->block.cb) {
      vmx_event_t ev{id, err, size, const_cast<void*>(data)};
      nl->block.cb(&nl->block, &ev);
    }
    return;
  }
  j_mutex_lock(nl->mutex);
  if (!nl->done) {
    nl->err = err;
    nl->size = 0;
    if (data && size > 0) {
      nl->size = size < int(sizeof nl->content) ? size : int(sizeof nl->content);
      memcpy(nl->content, data, size_t(nl->size));
    }
    nl->done = 1;
    j_cond_broadcast(nl->cond);
  }
  j_mutex_unlock(nl->mutex);
}

void __nlogin_req_cb(vmx_cb_t* block, vmx_event_t* ev) {
  auto* c = static_cast<vmx_conn_t*>(block->user);
  VMX_LOG_W("MSG_ID:0x%x ERR:%d >>> conn:%p, ip:%s, port:%d", unsigned(ev->id), ev->err, (void*)c, c->host, c->port);
  __nlogin_finish(c, ev->id, ev->err, ev->size, ev->data);
}

void __nlogin_send(vmx_conn_t* c) {
  vmx_nlogin_t* nl = c->nlogin;
  vmx_cb_t block{0, c, __nlogin_req_cb};
  nl->sent = 1;
  msg_eng_send2(c, nl->msg_id, PT_GSET_POST, nl->req_size > 0 ? nl->request : nullptr, nl->req_size, &block);
}

// The content record a stored request carries, by its id.
int nlogin_request_size(int msg_id) {
  switch (msg_id) {
    case kMsgCheckExist: return int(sizeof(MSG_CHECKEXIST_REQ_T));
    case kMsgGetVerCode: return int(sizeof(MSG_GETVERCODE_T));
    case kMsgRegisterUser: return int(sizeof(MSG_REGISTERUSER_T));
    default: return 0;
  }
}

}  // namespace

int on_nlogin_timer(void* data) {
  std::vector<vmx_conn_t*> failed;
  vmx_list_each<vmx_conn_t>(static_cast<vmx_list_t*>(data), [&failed](vmx_conn_t* c) {
    int ttl = --c->ttl;
    switch (c->state.load()) {
      case CONNECTING:
        if (ttl <= 0) vmx_conn_set_state(c, DISCONNECTING);
        break;
      case CONNECTED:
        // The state goes first: the answer may come back before the send returns.
        vmx_conn_set_state(c, WAIT_LOGIN);
        __nlogin_send(c);
        break;
      case DISCONNECTING:
        // Never connected (or lost before the request went out): nothing will
        // answer, so the request ends here with the library's time-out.
        if (!c->nlogin->sent) {
          c->nlogin->sent = 1;
          vmx_conn_ref(c);
          failed.push_back(c);
        }
        break;
      default:
        break;
    }
  });
  for (vmx_conn_t* c : failed) {
    __nlogin_finish(c, c->nlogin->msg_id, 1, 0, nullptr);
    vmx_conn_unref(c);
  }
  return 0;
}

vmx_conn_t* __nlogin_new(const char* host, uint16_t port, int timeout_s, int msg_id, const void* content, int size,
                         const vmx_cb_t* block) {
  vmx_api_gate gate;
  if (!gate) return nullptr;
  int need = nlogin_request_size(msg_id);
  if (need > 0 && (!content || size < need)) return nullptr;
  auto* nl = static_cast<vmx_nlogin_t*>(calloc(1, sizeof(vmx_nlogin_t)));
  if (!nl) BUG();
  nl->msg_id = msg_id;
  nl->req_size = need;
  if (need > 0) memcpy(nl->request, content, size_t(need));
  if (block) nl->block = *block;
  nl->sync = nl->block.sync == 1;
  nl->mutex = j_mutex_new();
  nl->cond = j_cond_new();
  vmx_conn_t* c = __vmx_conn_new(nullptr, "", "", host, port, timeout_s);
  c->kind = VMX_KIND_NLOGIN;
  c->nlogin = nl;
  return __conn_list_put(g_vmx.nlogins, c);
}

int __nlogin_result(vmx_conn_t* c, int wait_ms, int* err, void* out, int cap, int* size) {
  vmx_nlogin_t* nl = c->nlogin;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  int64_t usec = int64_t(now.tv_nsec / 1000) + int64_t(wait_ms % 1000) * 1000;
  j_time_val_t deadline{int32_t(now.tv_sec + wait_ms / 1000 + usec / 1000000), int32_t(usec % 1000000)};
  j_mutex_lock(nl->mutex);
  while (!nl->done)
    if (!j_cond_timed_wait(nl->cond, nl->mutex, &deadline)) break;
  int r = -1;
  if (nl->done) {
    r = 0;
    if (err) *err = nl->err;
    int n = nl->size < cap ? nl->size : cap;
    if (out && n > 0) memcpy(out, nl->content, size_t(n));
    if (size) *size = n;
  }
  j_mutex_unlock(nl->mutex);
  return r;
}

void __nlogin_close(vmx_conn_t* c) {
  if (c && c->list) __conn_close(c->list, c);
}

vmx_conn_t* __cms_conn_new(const vmx_conn_cb_t* block, const char* user, const char* password, const char* host,
                           uint16_t port, int timeout_s, uint32_t type, uint32_t version) {
  vmx_api_gate gate;
  if (!gate) return nullptr;
  vmx_conn_t* c = __vmx_conn_new(block, user, password, host, port, timeout_s);
  c->kind = VMX_KIND_PLATFORM;
  c->pf_type = type;
  c->pf_version = version;
  return __conn_list_put(g_vmx.conns, c);
}

vmx_conn_t* jcu_net_login(const vmx_conn_cb_t* block, const char* user, const char* password, const char* host,
                          uint16_t port, int timeout_s) {
  vmx_api_gate gate;
  if (!gate) return nullptr;
  vmx_conn_t* c = __vmx_conn_new(block, user, password, host, port, timeout_s);
  c->kind = VMX_KIND_DEVICE;
  return __conn_list_put(g_vmx.conns, c);
}

int vmx_net_dev_close(vmx_conn_t* conn) {
  // The connection holds everything its close needs, so it is released also
  // when the library has stopped meanwhile (a job's clean-up at the end of
  // the program); the result then tells that the library is stopped.
  vmx_api_gate gate;
  const int result = gate ? 0 : -1;
  if (!conn) return result;
  if (conn->kind == VMX_KIND_SUB) {
    __conn_purge_reqs(conn);
    if (conn->p2p_port[0]) vmx_p2p_umap(conn->p2p_port[0], conn);
    vmx_conn_unref(conn);
    return result;
  }
  if (conn->p2p_port[0]) vmx_p2p_umap(conn->p2p_port[0], conn);
  if (conn->p2p_port[1]) vmx_p2p_umap(conn->p2p_port[1], conn);
  if (conn->list) __conn_close(conn->list, conn);
  return result;
}
