// Hooks that only the test suites reach: shorter data-channel time-outs, a
// read-out of the data-channel sessions held, a hold inside an upload's
// tick, a slow end of a live stream's open and a hold inside it, a name
// server of the test's own, read-outs of a connection's state, and the
// export's item deliverers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sdk/vmx_net_api.h"

// Data-channel time-out in seconds for sessions opened from now on (0 goes
// back to the built-in 60 s).
void vmx_test_set_data_timeout(int seconds);
// Data-channel sessions (of uploads and exports) the library still holds.
// A closed session is let go once none of the library's threads uses it any
// more; from then on nothing of it calls back.
int vmx_test_data_sessions_alive(void);
// Runs `hook(arg)` on the timer thread whenever an upload's tick is about to
// read the file, before it looks whether the upload is still open (null: no
// hook).
void vmx_test_set_upload_read_hook(void (*hook)(void* arg), void* arg);
// Hands the `size` bytes at `item` to the deliverer of download items of
// `kind`, as the export's reassembly does with a completed item. -1 when no
// deliverer takes that kind.
int vmx_test_deliver_download_item(vmx_stream_t* s, int kind, const uint8_t* item, size_t size);
// A live stream's open waits `ms` milliseconds at its end, after its session
// is opened and asked to play, before it returns (0: no wait).
void vmx_test_set_stream_open_delay(int ms);
// A live stream's open calls hook(stream, user) between its session's open
// and the PLAY it asks for, where the session's callbacks may already run
// (null: no call).
void vmx_test_set_stream_open_hook(void (*hook)(vmx_stream_t* s, void* user), void* user);
// Name server for host names (IPv4 text and UDP port); call before
// vmx_net_init. An empty text goes back to the system's name servers.
void vmx_test_set_dns_server(const char* ipv4, uint16_t port);

int vmx_test_conn_state(vmx_conn_t* conn);
int vmx_test_conn_keepalive(vmx_conn_t* conn);
// Copies the session text (32 bytes).
void vmx_test_conn_session(vmx_conn_t* conn, char out[32]);
// Host text of the connection (the dotted address once resolved).
void vmx_test_conn_host(vmx_conn_t* conn, char out[128]);
// Number of pending requests in the request list.
int vmx_test_pending_requests(void);
// Stops (1) or restarts (0) the once-a-second rounds of the request timer;
// while stopped, the test runs rounds itself, each as if the monotonic clock
// stood `ahead_ms` later than it does.
void vmx_test_req_timer_manual(int on);
void vmx_test_req_timer_round(uint64_t ahead_ms);

// The platform and no-login connection kinds, which no flow of the program
// creates. A platform connection is closed with vmx_net_dev_close.
vmx_conn_t* vmx_test_platform_login(const vmx_conn_cb_t* block, const char* user, const char* password,
                                    const char* host, uint16_t port, int timeout_s, uint32_t type, uint32_t version);
vmx_conn_t* vmx_test_nlogin_new(const char* host, uint16_t port, int timeout_s, int msg_id, const void* content,
                                int size, const vmx_cb_t* block);
int vmx_test_nlogin_result(vmx_conn_t* conn, int wait_ms, int* err, void* out, int cap, int* size);
void vmx_test_nlogin_close(vmx_conn_t* conn);
