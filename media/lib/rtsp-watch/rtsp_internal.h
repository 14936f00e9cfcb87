// Internals of the RTSP client: the session object, its connection watch,
// the per-medium RTP/RTCP streams, the payload parser and the port map.
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <cstdint>

#include "base/base.h"
#include "media/media.h"
#include "media/rtsp_msg.h"
#include "media/sdp.h"

// ---- connection watch
typedef struct rtsp_chunk {
  uint8_t* data;
  uint32_t len;
  struct rtsp_chunk* next;  // towards the tail (older)
  struct rtsp_chunk* prev;  // towards the head (newer)
} rtsp_chunk_t;

typedef struct rtsp_watch {
  gsource_t base;
  rtsp_chunk_t* q_head;  // newest
  rtsp_chunk_t* q_tail;  // oldest
  int32_t q_count;
  uint8_t* cur;          // block being sent
  uint32_t cur_off;
  uint32_t cur_len;
  uint32_t queued;       // held by the queued blocks, their records and `cur`
  int32_t send_err;
  j_mutex_t* mutex;
  rtsp_reader_t* reader;
  int32_t recv_err;
  int (*on_message)(struct rtsp_watch* w, rtsp_msg_t* msg, void* user);
  void (*on_closed)(struct rtsp_watch* w, void* user);
  void (*on_error)(struct rtsp_watch* w, int code, void* user);
  void* user;
  void (*user_fin)(void* user);
} rtsp_watch_t;

#define RTSP_WATCH_QUEUE_MAX 0x40000u
// Bytes one dispatch of a connection watch receives, and messages it hands
// out, before the loop's other sources get their turn.
#define RTSP_WATCH_READ_TURN 0x8000u
#define RTSP_WATCH_MSG_TURN 64
// Datagrams one dispatch of an RTP or RTCP socket reads.
#define RTP_RECV_TURN 64
#define RTCP_RECV_TURN 16

rtsp_watch_t* rtsp_watch_new(int sock, rtsp_s* s);
void rtsp_watch_attach(rtsp_watch_t* w);
int rtsp_watch_send_message(rtsp_msg_t* msg, rtsp_watch_t* w);
int rtsp_watch_write(rtsp_watch_t* w, uint8_t* block, uint32_t len);

// ---- session
typedef struct rtsp_url {
  char* scheme;
  char* host;
  char* port;
  char* path;
} rtsp_url_t;

typedef struct rtsp_auth {
  int32_t kind;
  char* user;
  char* password;
  char* realm;
  char* nonce;
} rtsp_auth_t;

struct rtp_stream;

typedef struct rtp_stream_node {
  struct rtp_stream* stream;
  struct rtp_stream_node* next;
  struct rtp_stream_node* prev;
} rtp_stream_node_t;

typedef struct rtsp_media_list {
  char* base_url;
  rtp_stream_node_t* head;
  rtp_stream_node_t* tail;
  sdp_message_t* sdp;
  int32_t count;
  int32_t next;
  rtsp_s* session;
} rtsp_media_list_t;

// Session states: DESCRIBE and SETUP going on; every medium set up.
enum { RTSP_SESSION_SETTING_UP = 0, RTSP_SESSION_SET_UP = 1 };

struct rtsp_s {
  std::atomic<int32_t> ref;
  int32_t closed;
  // A request of the session could not be sent (its result, < 0): the
  // session is over, as after a failed connect, until the owner closes it.
  int32_t failed;
  char* session_id;
  rtsp_url_t* url;
  int32_t timeout;
  rtsp_auth_t* auth;
  rtsp_media_list_t* media;
  char* sdp_text;
  int32_t keep_sdp;
  int32_t cseq;
  int32_t transport;
  int32_t next_channel;
  int32_t play_pending;
  int32_t state;
  uint32_t wait_method;
  uint32_t wait_seq;
  void* user_data;
  rtsp_exception_cb_t exception_cb;
  rtsp_data_cb_t data_cb;
  int rtsp_sock;
  int32_t ticks;
  gsource_t* timer;
  rtsp_watch_t* watch;
  j_mutex_t* lock;
  in_addr_t server;  // the server's address (network order), for unicast source checks
};

// ---- module
loop_sched_t* rtsp_sched(void);
j_mutex_t* rtsp_sched_mutex(void);
void rtsp_sched_add(gsource_t* src, int weight);
void rtsp_sched_del(gsource_t* src);
void rtsp_session_ref(rtsp_s* s);
void rtsp_session_free(rtsp_s* s);
void rtsp_timer_finalize(gsource_t* src);
int rtsp_on_message(rtsp_watch_t* w, rtsp_msg_t* msg, void* user);
void rtsp_noop_watch_closed(rtsp_watch_t* w, void* user);
void rtsp_noop_watch_error(rtsp_watch_t* w, int code, void* user);

// Port map [25000, 30000): callers hold rtp_port_mutex.
extern pthread_mutex_t rtp_port_mutex;
int rtp_port_map_init(void);
int rtp_port_take(int* port);
void rtp_port_release(int port);
int rtsp_port_pair_alloc(int* rtp_port, int* rtcp_port);
void rtp_port_map_range(int* first, int* end, int* in_use);

// ---- payload parser
typedef struct rtp_parser rtp_parser_t;
typedef struct rtp_parser_ops {
  const char* const* names;
  int (*init)(struct rtp_stream* st, rtp_parser_t* p, int arg);
  int (*parse)(struct rtp_stream* st, uint8_t* pkt, uint32_t len, rtp_pkt_desc_t* desc);
  int (*fin)(struct rtp_stream* st);
} rtp_parser_ops_t;

struct rtp_parser {
  int (*init)(struct rtp_stream* st, rtp_parser_t* p, int arg);
  int (*parse)(struct rtp_stream* st, uint8_t* pkt, uint32_t len, rtp_pkt_desc_t* desc);
  int (*fin)(struct rtp_stream* st);
  int32_t state;
};

rtp_parser_t* rtp_parser_new(void);
bool rtsp_base64_decode(const char* text, size_t len, uint8_t** out, size_t* out_len);
// Parameter record of a medium from its SDP attributes (no callback).
void rtp_param_rec_fill(rtp_param_rec_t* rec, const sdp_media_t* m, uint32_t kind);

// ---- streams
typedef struct rtp_stream {
  std::atomic<int32_t> ref;
  int32_t interleaved;
  uint32_t id;
  int rtp_port;
  int rtp_sock;
  gsource_t* rtp_watch;
  int rtcp_port;
  int rtcp_sock;
  gsource_t* rtcp_watch;
  std::atomic<uint32_t> ssrc;
  std::atomic<uint16_t> last_seq;
  uint32_t kind;
  const sdp_media_t* sdp_media;
  rtp_parser_t* parser;
  void* parser_state;
  int32_t parser_arg;
  uint8_t state_area[16];
  rtsp_s* session;
  int32_t transport;
} rtp_stream_t;

typedef struct rtp_mcast_dest {
  uint32_t cseq;
  const char* group;
  int rtp_port;
  int rtcp_port;
} rtp_mcast_dest_t;

rtp_stream_t* rtp_stream_add(rtsp_media_list_t* ml, const sdp_media_t* m);
void rtp_stream_set_multicast(rtp_stream_t* st, const rtp_mcast_dest_t* dest);
int rtp_stream_deliver_interleaved(rtsp_media_list_t* ml, int channel, uint8_t* data, uint32_t len);
void rtp_media_list_free(rtsp_media_list_t* ml);
void rtp_stream_list_free(rtsp_media_list_t* ml);
void rtcp_send_interleaved(rtp_stream_t* st, const uint8_t* data, uint32_t len);
void rtp_stream_unref(rtp_stream_t* st);
// The 48-byte receiver report and SDES answer to an RTCP packet.
uint8_t* rtcp_make_rr(uint8_t out[48], const uint8_t* pkt, uint32_t len, const rtp_stream_t* st);
// True for a compound RTCP packet whose first header is sound.
bool rtcp_well_formed(const uint8_t* pkt, uint32_t len);
// True for an RTP packet of version 2 with its fixed header.
inline bool rtp_well_formed(const uint8_t* pkt, uint32_t len) { return len >= 12 && (pkt[0] >> 6) == 2; }
int udp_socket_open(int* port);
int udp_bind_port(int* sock, int port);
int udp_join_group(int sock, const char* group);

void rtsp_log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Texts that a session owns are guarded blocks: a copy (none for none),
// freed with rtsp_strfree; a formatted text in a block of 4096 bytes, cut
// to fit, freed with rtsp_format_free.
#define RTSP_FORMAT_SIZE 4096
char* rtsp_strdup(const char* text);
void rtsp_strfree(char* text);
char* rtsp_format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void rtsp_format_free(char* text);
// Scaled time of the session timers (tests shorten it).
int rtsp_tick_ms(void);
int rtsp_connect_wait_ms(void);
