// Internals of the device client library shared by its source files.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstring>

#include "base/base.h"
#include "protocol/protocol.h"
#include "sdk/vmx_net_api.h"

// ---------------------------------------------------------------------------
// Log.
#define VMX_LOG_ERR 1
#define VMX_LOG_WARN 2
#define VMX_LOG_INFO 3
#define VMX_LOG_DEBUG 4

#define VMX_C_ERR "\33[0;31m"
#define VMX_C_WARN "\33[1;33m"
#define VMX_C_INFO "\33[0;32m"
#define VMX_C_END "\33[0000m"

void vmx_log(const char* func, const char* file, int line, int level, const char* module, const char* fmt, ...)
    __attribute__((format(printf, 6, 7)));

#define VMX_LOG_E(fmt, ...) \
  vmx_log(__func__, __FILE__, __LINE__, VMX_LOG_ERR, "VaVar", VMX_C_ERR fmt VMX_C_END, ##__VA_ARGS__)
#define VMX_LOG_W(fmt, ...) \
  vmx_log(__func__, __FILE__, __LINE__, VMX_LOG_WARN, "VaVar", VMX_C_WARN fmt VMX_C_END, ##__VA_ARGS__)
#define VMX_LOG_I(fmt, ...) \
  vmx_log(__func__, __FILE__, __LINE__, VMX_LOG_INFO, "VaVar", VMX_C_INFO fmt VMX_C_END, ##__VA_ARGS__)
#define VMX_LOG_D(fmt, ...) vmx_log(__func__, __FILE__, __LINE__, VMX_LOG_DEBUG, "VaVar", fmt, ##__VA_ARGS__)

// ---------------------------------------------------------------------------
// Big-endian fields of the wire headers.
inline uint16_t rd16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
inline uint32_t rd32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
inline void wr16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v >> 8);
  p[1] = uint8_t(v);
}
inline void wr32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}

// Copies at most dst_size - 1 bytes of src and terminates; null gives "".
inline void copy_bounded(char* dst, size_t dst_size, const char* src) {
  size_t n = src ? strnlen(src, dst_size - 1) : 0;
  if (n) memcpy(dst, src, n);
  dst[n] = 0;
}

// ---------------------------------------------------------------------------
// Lists and the sequence handle.
typedef struct vmx_list {
  int32_t count;
  int32_t killed;
  j_refobj_fin_t finalizer;
  j_list_t head;
  j_mutex_t* mutex;
} vmx_list_t;

vmx_list_t* vmx_list_new(void);
void vmx_list_ref(vmx_list_t* l);
void vmx_list_unref(vmx_list_t* l);

// Calls visit(entry) for each entry (of type T, linked by its `link`) under
// the list's lock; gives how many entries there were.
template <class T, class F>
int vmx_list_each(vmx_list_t* list, F visit) {
  int num = 0;
  j_mutex_lock(list->mutex);
  j_list_t* pos;
  j_list_for_each(pos, &list->head) {
    ++num;
    visit(j_list_entry(pos, T, link));
  }
  j_mutex_unlock(list->mutex);
  return num;
}

typedef struct vmx_handle {
  int32_t count;
  int32_t state;
  j_refobj_fin_t finalizer;
  std::atomic<int32_t> counter;  // the next sequence number is ++counter
} vmx_handle_t;

vmx_handle_t* vmx_handle_new(void);
int32_t vmx_handle_next_seq(vmx_handle_t* h);

// ---------------------------------------------------------------------------
// Messages and the engine.
typedef struct vmx_msg {
  int32_t seq;
  MessageRecord* rec;
  j_net_io_t* io;          // referenced, or null
  struct vmx_conn* owner;  // referenced, or null
  size_t queued_bytes;     // counted in owner's engine queue while non-zero
} vmx_msg_t;

vmx_msg_t* msg_new(int id, int gset, int channel, const char* dev, int err, const char* session,
                   const void* payload, int size, int seq);
void msg_free(vmx_msg_t* msg);

typedef struct msg_eng {
  int32_t count;
  int32_t killed;
  j_refobj_fin_t finalizer;
  j_thread_pool_t* pool;
} msg_eng_t;

msg_eng_t* msg_eng_new(void);
void msg_eng_ref(msg_eng_t* e);
void msg_eng_unref(msg_eng_t* e);
// What one connection may have waiting for the engine's workers: more
// messages, or more bytes of records, and the device loses its connection.
constexpr int32_t VMX_ENGINE_QUEUE_MSGS = 256;
constexpr size_t VMX_ENGINE_QUEUE_BYTES = 16u * 1024u * 1024u;
// The reader of a connection's io: hands a device's message to the engine;
// J_ERR_READER_FULL when the connection's queue is full.
int msg_eng_recv(j_net_io_t* io, void* packet, void* user);
void default_msg_engine_func(void* job, void* user);
int jnet_io_write(vmx_msg_t* msg);
// Copies the connection's session text and takes a reference on its io
// (null when it has none) under one hold of its lock.
j_net_io_t* conn_session_io(struct vmx_conn* c, char session[32]);
// msg_eng_send2 that stores the request's sequence number in *seq_slot
// before the request is written.
int msg_eng_send_seq(struct vmx_conn* conn, int msg_id, int gset, const void* payload, int size,
                     const vmx_cb_t* block, std::atomic<int32_t>* seq_slot);

typedef struct vmx_result {
  int32_t id;
  int32_t err;
  int32_t size;
  void* data;  // heap copy (synchronous requests)
} vmx_result_t;

typedef struct vmx_req {
  int32_t count;
  int32_t killed;
  j_refobj_fin_t finalizer;
  j_list_t link;
  int32_t seq;
  // Monotonic ms at which the SDK answers the request itself with a
  // time-out; UINT64_MAX once it has.
  uint64_t deadline_ms;
  j_mutex_t* mutex;  // synchronous only
  j_cond_t* cond;    // synchronous only
  int32_t done;
  int32_t msg_id;
  vmx_cb_t block;
  struct vmx_conn* conn;    // referenced
  struct vmx_conn* parent;  // referenced sub-handle, or null
  vmx_result_t result;
} vmx_req_t;

void __conn_purge_reqs(struct vmx_conn* conn);
int on_req_timer(void* list);

// ---------------------------------------------------------------------------
// Connections.
enum {
  DISCONNECTED = 0,
  DISCONNECTING = 1,
  CONNECTING = 2,
  CONNECTED = 3,
  WAIT_LOGIN = 4,
  USERlOGIN = 5,
};
extern const char* const vmx_conn_state_names[6];

enum { VMX_KIND_PLATFORM = 0, VMX_KIND_NLOGIN = 1, VMX_KIND_DEVICE = 2, VMX_KIND_SUB = 3 };

// What a no-login request object (kind VMX_KIND_NLOGIN) adds to its
// connection: the one request it sends as soon as the connection is up, and
// the answer. A synchronous object keeps the answer for its creator; an
// asynchronous one hands it to its callback.
typedef struct vmx_nlogin {
  int32_t msg_id;
  int32_t req_size;              // 0: the request carries no content
  unsigned char request[144];    // the largest stored request, a user registration
  int32_t sync;
  vmx_cb_t block;                // asynchronous: receives the answer
  int32_t sent;                  // the request went out (its answer or time-out ends it)
  j_mutex_t* mutex;              // guards what follows
  j_cond_t* cond;
  int32_t done;
  int32_t err;
  int32_t size;
  unsigned char content[256];    // the answer's content, cut to this size
} vmx_nlogin_t;

typedef struct vmx_proto {
  const j_frame_ops* frame;
  const j_codec_ops* codec;
  void* reserved;
} vmx_proto_t;

vmx_proto_t* proto_ops_new(void);
void proto_ops_free(vmx_proto_t* p);
int proto_frame_len(const uint8_t* start, const uint8_t* end);
int proto_frame_parse(uint8_t* start, uint8_t* end, j_frame_info_t* info);
int proto_frame_fmt(void* packet, int payload_len, uint8_t* buf, size_t size);
void* proto_msg_unpack(uint8_t* payload, int len, int seq);
int proto_msg_pack(void* packet, uint8_t* buf, size_t size);
void proto_msg_free(void* packet);

struct vmx_conn {
  int32_t count;
  int32_t kind;
  j_refobj_fin_t finalizer;
  j_list_t link;
  char host[128];
  uint16_t port;
  char user[32];
  char password[32];
  j_mutex_t* mutex;  // guards io and session
  std::atomic<int32_t> state;
  std::atomic<int32_t> ttl;
  j_net_t* net;
  msg_eng_t* engine;
  vmx_list_t* reqs;
  vmx_handle_t* handle;
  j_net_io_t* io;
  vmx_proto_t* proto;
  vmx_conn_cb_t event;
  int32_t timeout;
  std::atomic<int32_t> keepalive;  // seconds; a platform log-in answer may change it
  std::atomic<int32_t> login_seq;  // sequence number of the log-in request in flight; 0 none
  char session[32];
  std::atomic<int32_t> dns_state;
  uint32_t pf_type, pf_version;
  int32_t login_server;
  int32_t p2p_port[2];
  struct vmx_conn* parent;  // sub-handle kind only
  char sub_name[32];
  vmx_nlogin_t* nlogin;     // no-login kind only
  // The list the connection was put on (referenced), so that it can be
  // taken off again after the library that made it has stopped.
  vmx_list_t* list;
  // Messages of this connection waiting for the engine, and their bytes.
  std::atomic<int32_t> queued_msgs;
  std::atomic<size_t> queued_bytes;
};

void vmx_conn_ref(vmx_conn_t* c);
void vmx_conn_unref(void* c);
void vmx_conn_set_state(vmx_conn_t* c, int state);
int vmx_conn_connect(uint16_t port, vmx_conn_t* conn, const char* host);
void vmx_conn_IOFin(j_net_io_t* io, int err, void* user);
int on_conn_timer(void* list);
int on_nlogin_timer(void* list);
// A platform connection (kind VMX_KIND_PLATFORM) on the connection list: it
// asks `host` for the login server, logs in there with the type and version
// given, and keeps the session alive. Nothing of this program opens one.
vmx_conn_t* __cms_conn_new(const vmx_conn_cb_t* block, const char* user, const char* password, const char* host,
                           uint16_t port, int timeout_s, uint32_t type, uint32_t version);
// A no-login request object on the no-login list, connected at once: sends
// `msg_id` (221, 222 and 225 with their content records of `size` bytes or
// more, other ids without content) when its connection is up. block->sync 1
// keeps the answer for __nlogin_result; otherwise block->cb receives it.
// Null for a content shorter than the request's record. Nothing of this
// program creates one.
vmx_conn_t* __nlogin_new(const char* host, uint16_t port, int timeout_s, int msg_id, const void* content, int size,
                         const vmx_cb_t* block);
// Waits up to wait_ms for a synchronous object's answer; 0 with the error,
// the content (cut to `cap`) and its size, -1 when none came in time.
int __nlogin_result(vmx_conn_t* c, int wait_ms, int* err, void* out, int cap, int* size);
// Takes the object off the no-login list, ends its request and drops it.
void __nlogin_close(vmx_conn_t* c);
void vmx_conn_event(vmx_conn_t* c, int id, int err, int size, void* data);
int __dev_proto_special(vmx_conn_t* conn, vmx_msg_t* msg);
int __cms_proto_special(vmx_conn_t* conn, vmx_msg_t* msg);
void __dns_cb(const struct sockaddr_in* addr, vmx_conn_t* conn, int status);

j_net_t* jnet_new(void);
j_net_io_t* j_net_io_new_tcp(vmx_proto_t* proto, j_sock_t* sock, j_net_t* net, vmx_conn_t* conn, int* err);

// DNS.
int vmx_dns_init(void);
void vmx_dns_uninit(void);
int vmx_dns_resolve(const char* host, uint16_t port, vmx_conn_t* conn);

// Timers on the global timer loop.
j_event_t* vmx_timer_start(j_timer_func_t func, void* data, j_timer_data_fin_t fin, int ms);
void vmx_timer_stop(j_event_t* timer);

// ---------------------------------------------------------------------------
// Process-wide state.
struct vmx_global {
  std::atomic<int32_t> starts{0};
  j_net_t* net = nullptr;
  msg_eng_t* engine = nullptr;
  vmx_handle_t* handle = nullptr;
  vmx_list_t* reqs = nullptr;
  vmx_list_t* conns = nullptr;
  vmx_list_t* streams = nullptr;
  vmx_list_t* nlogins = nullptr;
  j_event_t* req_timer = nullptr;
  j_event_t* conn_timer = nullptr;
  j_event_t* stream_timer = nullptr;
  j_event_t* nlogin_timer = nullptr;
  std::atomic<int32_t> dns_run{0};
  // True from the end of the start-up to the beginning of the shutdown.
  std::atomic<bool> running{false};
  // Interface calls under way (see vmx_api_gate).
  std::atomic<int32_t> inside{0};
};
extern vmx_global g_vmx;

// Entry of an interface call that uses the library's process-wide objects.
// It enters only while the library runs; vmx_net_uninit stops new entries
// and waits until the calls already inside have left before it tears the
// objects down, so a call made during or after the shutdown fails instead
// of reaching an object that is gone. Calls may nest (a callback inside a
// call may call again).
class vmx_api_gate {
 public:
  vmx_api_gate();
  ~vmx_api_gate();
  vmx_api_gate(const vmx_api_gate&) = delete;
  vmx_api_gate& operator=(const vmx_api_gate&) = delete;
  explicit operator bool() const { return entered_; }

 private:
  bool entered_ = false;
};

// ---------------------------------------------------------------------------
// Data channel.
struct data_io;
struct data_io_stream;
struct tarn_data_trans;
typedef struct data_io data_io_t;
typedef struct data_io_stream data_io_stream_t;
typedef struct tarn_data_trans tarn_data_trans_t;

#define DATA_MSG_MAX 61440                // header + body
#define DATA_BUF_SIZE (DATA_MSG_MAX + 4)  // with the tag and length prefix
#define DATA_HDR 12

// Handler of a session's answers: message (header + body, network order) or
// null with an error.
typedef void (*tarn_rsp_cb_t)(void* user, const uint8_t* msg, int err);

data_io_t* data_io_new(void);
void data_io_init_all(void);
void data_io_forget_all(void);

// Result of a write: 0 taken (possibly still being sent), 1 busy (an earlier
// message is still being sent; nothing taken), -1 failure.
int data_msg_write(data_io_stream_t* st, const uint8_t* msg, int len);

// User value lifetime: the session holds a reference on its user value
// through these (may be null).
typedef struct tarn_user_ops {
  void (*ref)(void* user);
  void (*unref)(void* user);
} tarn_user_ops_t;

tarn_data_trans_t* tarn_data_trans_new(const char* host, uint16_t port, int timeout, void* user,
                                       const tarn_user_ops_t* uops, tarn_rsp_cb_t rsp, uint16_t req_id,
                                       const uint8_t* body, uint32_t body_len);
int tarn_data_trans_connect(tarn_data_trans_t* t);
// msg: a 12-byte header (id and body length in network order) and the body.
int tarn_data_trans_send(tarn_data_trans_t* t, uint8_t* msg);
void __data_trans_kill(tarn_data_trans_t* t);
void __data_trans_unref(tarn_data_trans_t* t);

// Streams.
int on_stream_timer(void* list);
void vmx_stream_ref(vmx_stream_t* s);
void vmx_stream_unref(void* s);

// P2P hooks.
typedef struct vmx_p2p_fun {
  int (*init)(void);
  int (*uninit)(void);
  void* reserved;
  int (*umap)(void* arg, int local_port);
} vmx_p2p_fun_t;
extern vmx_p2p_fun_t __vmx_p2p_fun;
int vmx_p2p_init(void);
int vmx_p2p_uninit(void);
int vmx_p2p_umap(int local_port, void* arg);

uint64_t vmx_now_ms(void);
void vmx_media_stop(void);
