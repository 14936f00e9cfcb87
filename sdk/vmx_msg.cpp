// Messages, the message engine (two workers) and requests: sequence
// numbers, synchronous and asynchronous requests, their time-outs, answers
// matched by sequence number and unsolicited device messages.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "sdk/vmx_internal.h"
#include "sdk/vmx_test_seams.h"

namespace {

// Finalizer that msg_eng_new installs on the engine; it only logs the worker pool's pointer.
void eng_fin(void* obj) {
  auto* e = static_cast<msg_eng_t*>(obj);
  VMX_LOG_D("me >>> j_thread_pool_free:%p\n", (void*)e->pool);
}

// Releases what a request owns: its wait primitives, the connection references taken in
// msg_eng_send_seq and the heap copy of a synchronous result made by req_deliver.
void req_fin(void* obj) {
  auto* r = static_cast<vmx_req_t*>(obj);
  if (r->mutex) j_mutex_free(r->mutex);
  if (r->cond) j_cond_free(r->cond);
  if (r->conn) vmx_conn_unref(r->conn);
  if (r->parent) vmx_conn_unref(r->parent);
  free(r->result.data);
}

// Hands a result to the caller of a request (no lock of the library held).
void req_deliver(vmx_req_t* r, const vmx_result_t& res) {
  // The synchronous path copies the content under the request's lock because res.data points into
  // a record the caller frees right after, then wakes the waiter in msg_eng_send_seq. If the copy
  // fails or there is no content, size stays 0. An asynchronous callback gets res.data, which is
  // valid only during the call.
  if (r->block.sync == 1) {
    j_mutex_lock(r->mutex);
    r->result.id = res.id;
    r->result.err = res.err;
    r->result.size = 0;
    if (res.size > 0 && res.data) {
      r->result.data = malloc(size_t(res.size));
      if (r->result.data) {
        memcpy(r->result.data, res.data, size_t(res.size));
        r->result.size = res.size;
      }
    }
    r->done = 1;
    j_cond_signal(r->cond);
    j_mutex_unlock(r->mutex);
    VMX_LOG_W("j_cond_signal req_no:%d, cond:%p", r->seq, (void*)r->cond);
  } else if (r->block.cb) {
    vmx_event_t ev{res.id, res.err, res.size, res.data};
    r->block.cb(&r->block, &ev);
  }
}

}  // namespace

// Builds an outgoing, non-response message. A null session or device gives an empty string. A
// payload with size below 1 is logged and not attached. A failed allocation ends in BUG.
vmx_msg_t* msg_new(int id, int gset, int channel, const char* dev, int err, const char* session,
                   const void* payload, int size, int seq) {
  if (payload && size < 1)
    VMX_LOG_E("msg_id = 0x%x, gset:%d, data:%p, size:%d", id, gset, payload, size);
  auto* msg = static_cast<vmx_msg_t*>(calloc(1, sizeof(vmx_msg_t)));
  if (!msg) BUG();
  MessageRecord* rec = pt_new_message();
  if (!rec) BUG();
  rec->id = id;
  rec->gset = gset;
  rec->is_response = 0;
  rec->err = err;
  rec->channel = channel;
  copy_bounded(rec->session, sizeof rec->session, session);
  copy_bounded(rec->dev, sizeof rec->dev, dev);
  if (payload && size > 0) pt_attach_payload(rec, payload, uint32_t(size));
  msg->rec = rec;
  msg->seq = seq;
  VMX_LOG_W("msg >>>>> seq:%d, id:0x%x", seq, id);
  return msg;
}

// Accepts null; drops the io and owner references and the record.
void msg_free(vmx_msg_t* msg) {
  if (!msg) return;
  if (msg->io) j_net_io_unref(msg->io);
  if (msg->owner) vmx_conn_unref(msg->owner);
  if (msg->rec) pt_free_message(msg->rec);
  free(msg);
}

// Starts with one reference for the creator; two workers run default_msg_engine_func on every
// pushed message.
msg_eng_t* msg_eng_new(void) {
  auto* e = static_cast<msg_eng_t*>(calloc(1, sizeof(msg_eng_t)));
  if (!e) BUG();
  e->count = 1;
  e->finalizer = eng_fin;
  e->pool = j_thread_pool_new(default_msg_engine_func, e, 2);
  VMX_LOG_D("me >>> j_thread_pool_new:%p\n", (void*)e->pool);
  return e;
}

void msg_eng_ref(msg_eng_t* e) { j_refobj_ref(e); }
void msg_eng_unref(msg_eng_t* e) { j_refobj_unref(e); }

// Always consumes msg. It returns 0 whenever an io exists, even when the write itself fails (only
// logged), so the caller still registers the request and its time-out ends it; -1 only without an
// io.
int jnet_io_write(vmx_msg_t* msg) {
  if (msg->io) {
    int r = j_net_io_write(msg->io, msg);
    if (r <= 0) VMX_LOG_I("err, write msg:%p failed, Err:%d", (void*)msg, r);
    msg_free(msg);
    return 0;
  }
  VMX_LOG_I("err, write msg:%p failed, dst unknown.", (void*)msg);
  msg_free(msg);
  return -1;
}

j_net_io_t* conn_session_io(vmx_conn_t* c, char session[32]) {
  j_mutex_lock(c->mutex);
  memcpy(session, c->session, sizeof c->session);
  j_net_io_t* io = c->io;
  if (io) j_net_io_ref(io);
  j_mutex_unlock(c->mutex);
  return io;
}

// Fails with -1 while the library is not running.
int msg_eng_send2(vmx_conn_t* conn, int msg_id, int gset, const void* payload, int size, const vmx_cb_t* block) {
  vmx_api_gate gate;
  if (!gate) return -1;
  return msg_eng_send_seq(conn, msg_id, gset, payload, size, block, nullptr);
}

// A sub-handle sends over its parent's connection with its own name as the device, and the request
// goes on the parent's list. Channel 0 is used for a device connection and -1 otherwise.
int msg_eng_send_seq(vmx_conn_t* conn, int msg_id, int gset, const void* payload, int size, const vmx_cb_t* block,
                     std::atomic<int32_t>* seq_slot) {
  if (!conn) return -1;
  vmx_conn_t* target = conn;
  vmx_conn_t* parent = nullptr;
  const char* dev = nullptr;
  if (conn->kind == VMX_KIND_SUB && conn->parent) {
    target = conn->parent;
    parent = conn;
    dev = conn->sub_name;
  }
  int channel = target->kind == VMX_KIND_DEVICE ? 0 : -1;
  int seq = vmx_handle_next_seq(target->handle);
  if (seq_slot) seq_slot->store(seq);
  char session[32];
  j_net_io_t* io = conn_session_io(target, session);
  vmx_msg_t* msg = msg_new(msg_id, gset, channel, dev, 0, session, payload, size, seq);
  msg->io = io;
  if (!io) VMX_LOG_E("err, msg:%p, conn_hdl->io:%p", (void*)msg, (void*)io);

  vmx_req_t* req = nullptr;
  vmx_list_t* reqs = target->reqs;
  // The list lock is held across the write and the insertion, so a worker matching a quick answer
  // on this list cannot miss the request.
  j_mutex_lock(reqs->mutex);
  if (jnet_io_write(msg) != -1) {
    req = static_cast<vmx_req_t*>(calloc(1, sizeof(vmx_req_t)));
    if (!req) BUG();
    req->count = 2;  // the list's and the caller's
    req->finalizer = req_fin;
    req->seq = seq;
    // The time-out counts from the send, whatever the phase of the
    // once-a-second timer: the request ends between T and T + 1 seconds.
    req->deadline_ms = vmx_now_ms() + uint64_t(target->timeout > 0 ? target->timeout : 0) * 1000;
    req->msg_id = msg_id;
    // Without a block, the request is asynchronous with no callback and its answer is just
    // dropped.
    if (block) req->block = *block;
    if (req->block.sync == 1) {
      req->mutex = j_mutex_new();
      req->cond = j_cond_new();
    }
    vmx_conn_ref(target);
    req->conn = target;
    if (parent) {
      vmx_conn_ref(parent);
      req->parent = parent;
    }
    j_list_add(&req->link, &reqs->head);
  }
  j_mutex_unlock(reqs->mutex);
  // No request exists only when there was no io; the call still reports 0.
  if (!req) return 0;

  // Waits with no limit: done is set by an answer, the timer's time-out or __conn_purge_reqs. The
  // callback then runs on the caller's thread with the heap copy, which req_fin frees.
  if (req->block.sync == 1) {
    VMX_LOG_W("j_cond_wait req_no:%d, cond:%p", req->seq, (void*)req->cond);
    j_mutex_lock(req->mutex);
    while (!req->done) j_cond_wait(req->cond, req->mutex);
    j_mutex_unlock(req->mutex);
    if (req->block.cb) {
      vmx_event_t ev{req->result.id, req->result.err, req->result.size, req->result.data};
      req->block.cb(&req->block, &ev);
    }
  }
  // Drops the caller's reference; the list's reference goes with whoever takes the request off the
  // list.
  j_refobj_unref(req);
  return 0;
}

int msg_eng_recv(j_net_io_t* io, void* packet, void* user) {
  (void)user;
  auto* msg = static_cast<vmx_msg_t*>(packet);
  auto* conn = static_cast<vmx_conn_t*>(io->owner);
  VMX_LOG_D("recv => msg->id:%d, msg->seq:%d", msg->rec->id, msg->seq);
  BUG_ON(msg->owner);
  // No owner means the message is not counted or referenced here.
  if (!conn) return -1;  // the framing io frees it
  vmx_conn_ref(conn);
  msg->owner = conn;
  // A non-zero result from the protocol handlers means they took the message.
  int consumed = conn->kind == VMX_KIND_PLATFORM ? __cms_proto_special(conn, msg) : __dev_proto_special(conn, msg);
  if (consumed) return 0;
  if (!conn->engine) {
    msg_free(msg);
    return 0;
  }
  // A device that sends faster than the workers take its messages (each may
  // hold a record of half a megabyte) is cut off before it fills the memory.
  size_t bytes = sizeof(vmx_msg_t) + sizeof(MessageRecord) + msg->rec->content_size;
  int32_t msgs = conn->queued_msgs.load();
  size_t held = conn->queued_bytes.load();
  if (msgs >= VMX_ENGINE_QUEUE_MSGS || held + bytes > VMX_ENGINE_QUEUE_BYTES) {
    VMX_LOG_E("err, conn:%p, ip:%s, port:%d, %d messages of %zu bytes wait for the engine, connection dropped",
              (void*)conn, conn->host, conn->port, int(msgs), held);
    return J_ERR_READER_FULL;  // the framing io frees the message and closes
  }
  conn->queued_msgs.fetch_add(1);
  conn->queued_bytes.fetch_add(bytes);
  // Stored so that msg_dequeued subtracts exactly what was added.
  msg->queued_bytes = bytes;
  j_thread_pool_push(conn->engine->pool, msg);
  return 0;
}

namespace {

// The engine is done with a message its connection counted.
void msg_dequeued(vmx_msg_t* msg) {
  // Messages never counted, such as the timer's time-outs with queued_bytes 0, are skipped.
  if (!msg->owner || !msg->queued_bytes) return;
  msg->owner->queued_bytes.fetch_sub(msg->queued_bytes);
  msg->owner->queued_msgs.fetch_sub(1);
  msg->queued_bytes = 0;
}

}  // namespace

// Worker: an answer is matched by sequence number on its connection's list (or the global list
// without an owner). It is removed under the lock and delivered outside it, so the callbacks may
// lock the list again.
void default_msg_engine_func(void* job, void* user) {
  (void)user;
  auto* msg = static_cast<vmx_msg_t*>(job);
  MessageRecord* rec = msg->rec;
  vmx_conn_t* conn = msg->owner;
  VMX_LOG_D("@@@@@@@ msg_id: %d, seq_no: %d @@@@@@@", rec->id, msg->seq);
  if (rec->is_response) {
    vmx_req_t* found = nullptr;
    vmx_list_t* reqs = conn ? conn->reqs : g_vmx.reqs;
    if (reqs) {
      j_mutex_lock(reqs->mutex);
      j_list_t *pos, *n;
      j_list_for_each_safe(pos, n, &reqs->head) {
        vmx_req_t* r = j_list_entry(pos, vmx_req_t, link);
        // The number alone is not enough: another device could answer with
        // a number it guessed and end a request that is not its own.
        if (r->seq == msg->seq && (!conn || r->conn == conn)) {
          j_list_del(&r->link);
          found = r;
          break;
        }
      }
      j_mutex_unlock(reqs->mutex);
    }
    if (found) {
      vmx_result_t res{};
      res.id = rec->id;
      // An err of -1 marks the time-out the timer made; callers see it as 1.
      if (rec->err == -1) {
        res.err = 1;
        VMX_LOG_W("vmx errno:%d req:%d msg_id:0x%x", 1, found->seq, rec->id);
      } else {
        res.err = rec->err;
        VMX_LOG_W("peer errno:%d req:%d msg_id:0x%x", rec->err, found->seq, rec->id);
      }
      res.size = int32_t(rec->content_size);
      res.data = rec->content;
      req_deliver(found, res);
      // Drops the list's reference on the request.
      j_refobj_unref(found);
    }
  } else {
    VMX_LOG_D("SUBMIT: xml_msg->param_id: 0x%x", rec->id);
    // Unsolicited messages reach the event callback only while logged in; otherwise they are
    // dropped.
    if (conn && conn->event.cb && conn->state.load() == USERlOGIN) {
      vmx_event_t ev{rec->id, 0, int32_t(rec->content_size), rec->content};
      conn->event.cb(&conn->event, &ev);
    }
  }
  msg_dequeued(msg);
  msg_free(msg);
}

namespace {

// While true, on_req_timer does nothing and tests drive rounds through vmx_test_req_timer_round.
std::atomic<bool> g_req_timer_manual{false};

// One round of the request timer as of `now`: every request whose deadline
// has passed gets its time-out answer, once.
int req_timer_round(vmx_list_t* reqs, uint64_t now) {
  // Runs under the list lock and gives the number of entries. Setting UINT64_MAX answers a request
  // once even though it stays listed until the worker removes it. Example: a 5 s timeout sent at
  // 1000 ms has a deadline of 6000, so a round at 6000 answers it.
  return vmx_list_each<vmx_req_t>(reqs, [now](vmx_req_t* r) {
    if (now < r->deadline_ms) return;
    r->deadline_ms = UINT64_MAX;
    if (!r->conn || !r->conn->engine) return;
    MessageRecord* rec = pt_new_message();
    auto* msg = static_cast<vmx_msg_t*>(calloc(1, sizeof(vmx_msg_t)));
    if (!rec || !msg) BUG();
    rec->id = r->msg_id;
    rec->is_response = 1;
    rec->err = -1;
    rec->channel = 0;
    msg->rec = rec;
    msg->seq = r->seq;
    vmx_conn_ref(r->conn);
    msg->owner = r->conn;
    // The time-out goes through the engine like a real answer, so delivery and removal happen on a
    // worker.
    j_thread_pool_push(r->conn->engine->pool, msg);
  });
}

}  // namespace

int on_req_timer(void* data) {
  static int runs = 0;
  if (g_req_timer_manual.load()) return 0;
  int num = req_timer_round(static_cast<vmx_list_t*>(data), vmx_now_ms());
  // Logs the list size on every 30th run.
  if (++runs % 30 == 0) VMX_LOG_I("===> list num:%d", num);
  return 0;
}

void vmx_test_req_timer_manual(int on) { g_req_timer_manual.store(on != 0); }

// ahead_ms lets a test act as if that much more time had passed.
void vmx_test_req_timer_round(uint64_t ahead_ms) {
  if (g_vmx.reqs) req_timer_round(g_vmx.reqs, vmx_now_ms() + ahead_ms);
}

void __conn_purge_reqs(vmx_conn_t* conn) {
  // A sub-handle's requests sit on its parent's list. A device connection matches its own requests
  // and, through r->conn, those of its sub-handles; a sub-handle matches through r->parent.
  vmx_list_t* reqs = conn->kind == VMX_KIND_SUB && conn->parent ? conn->parent->reqs : conn->reqs;
  if (!reqs) return;
  j_list_t priv;
  j_list_init(&priv);
  j_mutex_lock(reqs->mutex);
  j_list_t *pos, *n;
  j_list_for_each_safe(pos, n, &reqs->head) {
    vmx_req_t* r = j_list_entry(pos, vmx_req_t, link);
    // Matching requests are moved to a private list so that they can be answered without holding
    // the list lock.
    if (r->conn == conn || r->parent == conn) j_list_move_tail(&r->link, &priv);
  }
  j_mutex_unlock(reqs->mutex);
  j_list_for_each_safe(pos, n, &priv) {
    vmx_req_t* r = j_list_entry(pos, vmx_req_t, link);
    if (r->block.sync == 1) VMX_LOG_E("err, msg_id:%d, sync op", r->msg_id);
    // An error of -1 with no content wakes synchronous waiters and tells asynchronous callbacks
    // the request is over.
    vmx_result_t res{r->msg_id, -1, 0, nullptr};
    j_list_del(&r->link);
    req_deliver(r, res);
    j_refobj_unref(r);
  }
}
