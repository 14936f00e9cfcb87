// SDP of a DESCRIBE answer: a tolerant parser into a fixed record of
// session fields, media and attributes.
#pragma once

#include <cstdint>

#define SDP_STR_INLINE 64
#define SDP_LIST_MAX 64

typedef struct sdp_str {
  uint32_t len;   // including the terminator; 0 when never set
  char* ptr;      // `inline_buf` or a heap copy
  char inline_buf[SDP_STR_INLINE];
} sdp_str_t;

// A list of at most 64 items: two stored with the list, then a heap array
// whose capacity doubles.
template <class T>
struct sdp_list {
  int32_t cap;
  int32_t count;
  T* items;
  T inline_items[2];
};

typedef struct sdp_connection {
  sdp_str_t net_type, addr_type, address;
  int32_t ttl;
  int32_t count;
} sdp_connection_t;

typedef struct sdp_bandwidth {
  sdp_str_t type;
  int32_t value;
} sdp_bandwidth_t;

typedef struct sdp_attribute {
  sdp_str_t name, value;
} sdp_attribute_t;

typedef struct sdp_time {
  sdp_str_t start, stop;
  sdp_list<sdp_str_t> repeats;
} sdp_time_t;

typedef struct sdp_zone {
  sdp_str_t time, offset;
} sdp_zone_t;

typedef struct sdp_key {
  sdp_str_t method, key;
} sdp_key_t;

typedef struct sdp_media {
  sdp_str_t media;
  int32_t port;
  int32_t num_ports;  // -1 when the m= line gives none
  sdp_str_t proto;
  sdp_list<sdp_str_t> formats;
  sdp_str_t info;
  sdp_list<sdp_connection_t> connections;
  sdp_list<sdp_bandwidth_t> bandwidths;
  sdp_key_t key;
  sdp_list<sdp_attribute_t> attributes;
} sdp_media_t;

typedef struct sdp_message {
  sdp_str_t version;
  sdp_str_t o_user, o_sess_id, o_sess_version, o_net_type, o_addr_type, o_addr;
  sdp_str_t name;
  sdp_str_t info;
  sdp_str_t uri;
  sdp_list<sdp_str_t> emails;
  sdp_list<sdp_str_t> phones;
  sdp_connection_t connection;
  sdp_list<sdp_bandwidth_t> bandwidths;
  sdp_list<sdp_time_t> times;
  sdp_list<sdp_zone_t> zones;
  sdp_key_t key;
  sdp_list<sdp_attribute_t> attributes;
  sdp_list<sdp_media_t> media;
} sdp_message_t;

// Failure of the message calls: the text, the record or the length is missing.
#define SDP_ERR_ARG (-1)

int sdp_message_new(sdp_message_t** out);
int sdp_message_init(sdp_message_t* msg);
int sdp_message_free(sdp_message_t* msg);
int sdp_message_parse(const char* text, uint32_t length, sdp_message_t* msg);
// Value of the first attribute named `name` (exact), or null.
const char* sdp_attribute_get(const sdp_list<sdp_attribute_t>* attrs, const char* name);
// Text of a string field ("" when never set).
inline const char* sdp_str(const sdp_str_t* s) { return s->ptr ? s->ptr : ""; }
