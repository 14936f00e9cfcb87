// Device client library: control connections to devices (log-in, keepalive,
// reconnect, requests with time-outs), device parameter get and set, and the
// data channel for firmware upload, parameter import and parameter export.
//
// Results: 0 success; 1 the library's own time-out; -1 a request ended by the
// close of its connection, or a data-channel write or read failure; -2 a
// data-channel connect that did not complete in time; -3 a data channel
// silent for its time-out; any other value is the device's own code.
//
// Callbacks run on the library's threads (timer loop, network loop, message
// workers, data-channel loop). The library never holds one of its own
// session locks while it calls the application, and the close of a
// connection, upload or export never waits for a callback, so an
// application may close one from inside a callback or while holding its own
// lock (the lock order is: application lock, then library locks). The
// library looks whether the session is closed right before each callback: a
// callback that passed that look before the close may still be running, or
// only now entering the application, when the close returns; none passes it
// after the close. What a callback uses must therefore outlive the close
// until that callback has returned, which the close does not report. Live
// streams differ: see vmx_stream_close.
#pragma once

#include <cstddef>
#include <cstdint>

// Event ids of connections.
#define VMX_EVENT_OPEN 1
#define VMX_EVENT_CLOSE 2
// Event ids of streams.
#define VMX_STREAM_OPEN 1
#define VMX_STREAM_DATA 2
#define VMX_STREAM_CLOSE 3

typedef struct vmx_event {
  int32_t id;     // message id, or one of the event ids above
  int32_t err;
  int32_t size;   // payload size
  void* data;     // payload, valid during the callback only
} vmx_event_t;

struct vmx_cb;
// Receives the address of the library's copy of the caller's block.
typedef void (*vmx_event_cb_t)(struct vmx_cb* block, vmx_event_t* ev);

// The block a caller gives with a request or a connection.
typedef struct vmx_cb {
  int32_t sync;           // 1: the request call waits for its answer
  void* user;
  vmx_event_cb_t cb;
} vmx_cb_t;

// Event block of a connection: {user value, callback}.
typedef struct vmx_conn_cb {
  void* user;
  void (*cb)(struct vmx_conn_cb* block, vmx_event_t* ev);
} vmx_conn_cb_t;

// File callbacks of an upload.
typedef struct vmx_file_cb {
  void* user;
  // Total size in bytes.
  int64_t (*size)(struct vmx_file_cb* block);
  // Reads up to *len bytes at `offset` into `buf` and stores the count read
  // in *len; returns 0, or a negative value on error.
  int (*read)(struct vmx_file_cb* block, int64_t offset, void* buf, int* len);
} vmx_file_cb_t;

typedef struct vmx_progress_cb {
  void* user;
  void (*cb)(struct vmx_progress_cb* block, int value);
} vmx_progress_cb_t;

// Stream callback block: {user value, callback}.
typedef struct vmx_stream_cb {
  void* user;
  void (*cb)(struct vmx_stream_cb* block, vmx_event_t* ev);
} vmx_stream_cb_t;

typedef struct vmx_conn vmx_conn_t;
typedef struct vmx_upload_handle vmx_upload_handle_t;
typedef struct vmx_stream vmx_stream_t;

// Counted start-up and shutdown: only the first start and the last stop act.
// The last stop waits for the calls under way; from its start on, every call
// that needs the running library fails (null handle or -1). The closes of
// connections, uploads and exports still release what they were given (a
// connection's close then returns -1).
int vmx_net_init(void);
int vmx_net_uninit(void);

// Log output hook: receives every written log line (errors only). Null
// restores standard error.
void vmx_log_set_output(void (*hook)(const char* text));

// Opens a logged-in session with a device. Events arrive through `block`:
// VMX_EVENT_OPEN with the log-in result, VMX_EVENT_CLOSE when the session is
// lost, and unsolicited device messages by message id.
vmx_conn_t* jcu_net_login(const vmx_conn_cb_t* block, const char* user, const char* password,
                          const char* host, uint16_t port, int timeout_s);
int vmx_net_dev_close(vmx_conn_t* conn);

// Device parameters (SET / GET of a message id); -1 unless logged in.
int vmx_net_dev_cfg_set(vmx_conn_t* conn, int msg_id, const void* payload, int size, const vmx_cb_t* block);
int vmx_net_dev_cfg_get(vmx_conn_t* conn, int msg_id, const void* payload, int size, const vmx_cb_t* block);
// A request of any id and set (0 SET, 1 GET, 2 POST).
int msg_eng_send2(vmx_conn_t* conn, int msg_id, int gset, const void* payload, int size, const vmx_cb_t* block);

// Data-channel URL: "rtsp://host:port/p1/p2/p3/start=..&end=..&property=..&".
char* vmx_net_url_make(const char* property, char* buf, size_t buf_size, const char* host, int port,
                       int path1, int path2, int path3, unsigned start, unsigned end);
// Output buffers: host at least 64 bytes, property at least 128 bytes.
int vmx_net_url_parse(int* port, int* path1, const char* url, char* host, int* path2, int* path3,
                      int* start, int* end, char* property);

// Uploads: firmware and parameter import. The handle is closed (either kind)
// with tarn_cu_net_upg_close.
vmx_upload_handle_t* tarn_cu_net_upg_open(const char* url, const vmx_file_cb_t* file,
                                          const vmx_progress_cb_t* progress);
vmx_upload_handle_t* tarn_cu_net_import_param_open(const char* url, const vmx_file_cb_t* file,
                                                   const vmx_progress_cb_t* progress);
void tarn_cu_net_upg_close(vmx_upload_handle_t* handle);

// Parameter export: the stream holds the transfer and its callback.
vmx_stream_t* vmx_stream_new(const char* url, const vmx_stream_cb_t* block);
int tarn_cu_net_export_param_open(vmx_stream_t* stream, const char* url);
void tarn_cu_net_export_param_close(vmx_stream_t* stream);

// Live stream of a device over RTSP: puts a stream made with vmx_stream_new
// (after vmx_stream_set_credentials) on the supervised stream list; it opens
// at the next supervision tick and is opened again after a silence of its
// time-out. transport: 0 RTP interleaved on the RTSP connection, 1 UDP,
// 2 multicast. 0 on success, -1 when the library is not started or the
// stream is already listed. Frames arrive through the stream callback:
// VMX_STREAM_OPEN at the first whole video frame, VMX_STREAM_DATA with a
// frame header (see media/media.h, frm_hdr_t) per frame, event 5 with the
// session's parameter sets and SDP, VMX_STREAM_CLOSE after a silence.
int vmx_stream_open(vmx_stream_t* stream, int transport);
// Ends a stream made with vmx_stream_new for live use, listed or not (also
// after a failed vmx_stream_open): takes it off the list, closes its
// session and releases the caller's stream object. No callback of the
// stream runs after it returns. Not to be called from the stream's own
// callback, which runs under the locks that the close waits for. A stream's
// callback may open and close other streams, also while its own stream
// opens.
void vmx_stream_close(vmx_stream_t* stream);

// Credentials that stream objects copy when they are created.
void vmx_stream_set_credentials(const char* user, const char* password);
