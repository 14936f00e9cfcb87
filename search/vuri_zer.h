// Device search library "vuri_zer": finds the devices of the local network
// and exchanges small request/answer datagrams of the search protocol with
// them, by UDP multicast or by raw Ethernet frames through the packet-capture
// library (opened at run time).
//
// Life cycle: set sadp_search_mode, sadp_pcap_load(), sadp_cu_init(), any
// number of queries and requests, sadp_cu_uninit(). Callbacks run on the
// library's receive thread (answers) and on its timer thread (time-outs, with
// the request-list lock held): a callback must not call back into the library
// except sadp_query_dev from an answer callback. sadp_cu_uninit may run while
// other threads make calls: each call returns, -1 once the stop has begun, a
// waiting request with SADP_OUTCOME_STOPPED.
//
// All diagnostics are plain lines on standard output. With the environment
// variable KESTRUNE_SEARCH_DEBUG set, every accepted answer is also logged with
// the address (UDP) or hardware address (raw Ethernet) it came from: answers
// are taken from any host, so a sender that does not match the device record
// shows there.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define SADP_LIB_NAME "vuri_zer"
#define SADP_LIB_VERSION "v1.0.10"

// Search message ids in use.
#define SADP_MSG_ID_DEV_INFO 1u  // device record (1276 bytes), standing search
#define SADP_MSG_ID_NET_PARAM 2u // network parameters (1164 bytes), request
#define J_MB_ManufCfg_Id 4u      // manufacturing record (832 or 828 bytes)
#define SADP_MSG_ID_DHCP 5u      // temporary DHCP (4 bytes), request
#define J_MB_SysStatus_Id 6u     // status record (64 bytes)
#define SADP_MSG_ID_P2P_CFG 7u   // P2P record (260 bytes)
#define SADP_MSG_ID_CROP 80u     // crop rectangle (20 bytes), request

// Destination id of a search to every device.
#define SADP_DST_ALL_DEVICE "sadp_dst_all_device"

// Mask byte of the version-1 field scramble. Every peer of the protocol uses
// the same value in both directions.
#define SADP_SCRAMBLE_MASK 0xA7u

// What a callback receives; valid only during the call.
typedef struct sadp_rsp_t {
  uint32_t msg_id;
  int32_t status;       // the answer's status; 1 for a time-out
  uint32_t payload_len;
  void* payload;        // into the received datagram; null for a time-out
  char src_id[64];      // the answering device's id; empty for a time-out
} sadp_rsp_t;

// The callback gets the address of the request's copy of the user value.
typedef int (*sadp_cb_fn)(void** user, sadp_rsp_t* rsp);

typedef struct sadp_cb_t {
  void* user;
  sadp_cb_fn cb;
} sadp_cb_t;

typedef struct sadp_req_t sadp_req_t;

// 0 default search group, 1 alternative group; read by sadp_cu_init.
extern int sadp_search_mode;

int sadp_pcap_load(void);
int sadp_cu_init(void);
int sadp_cu_uninit(void);

// Standing search to every device; null when no request could be made.
sadp_req_t* sadp_query(uint32_t msg_id, const sadp_cb_t* cb);
// 0; -1 for a null handle or one that is not an open request.
int sadp_query_close(sadp_req_t* req);
// One-shot query to one device, answered once or expired after 3 s.
int sadp_query_dev(const char* dst_id, uint32_t msg_id, const sadp_cb_t* cb);
// Data request to one device; with `wait` set, blocks until it is answered or
// expired. 0 (also after a time-out), -1 when no request could be made or the
// payload is longer than the transport carries.
int sadp_request(const void* payload, int timeout_s, uint32_t msg_id, const char* dst_id, const char* user,
                 const char* password, uint32_t payload_len, int wait);

// How a waited request ended.
enum sadp_outcome {
  SADP_OUTCOME_ANSWERED = 0,  // answered with status 0
  SADP_OUTCOME_TIMEOUT = 1,   // no answer before the deadline
  SADP_OUTCOME_REFUSED = 2,   // answered with a non-zero status (in *status)
  SADP_OUTCOME_STOPPED = 3,   // the library was stopped while waiting
  SADP_OUTCOME_NOT_WAITED = 4 // the request was sent without waiting
};

// sadp_request that also tells how a waited request ended. `outcome` and
// `status` may be null.
int sadp_request_ex(const void* payload, int timeout_s, uint32_t msg_id, const char* dst_id, const char* user,
                    const char* password, uint32_t payload_len, int wait, int* outcome, int32_t* status);

#ifdef __cplusplus
}
#endif
