// Records that many platform kinds carry as their whole content in one
// direction: an identifier, a name, a page request, a time, or the
// identifier of a device, gateway, distribution server or channel. Each has
// one content encoder and one content decoder that every kind using it
// shares.
#pragma once

#include <cstdint>

#include "protocol/core/kinds.h"
#include "protocol/protocol.h"

struct PtTable;

// The object a request addresses, or the one an add request has created
// (role, department, TV wall, screen, tour, group, group step).
struct PT_ID_T {
  int32_t ID;
};

// One name: a user, or a TV wall or tour to create. The element `Name` under
// `Content`, unrelated to the `Name` attribute of `Message`.
struct PT_NAME_T {
  char Name[32];
};

// A page request of a paged list query; the paged answers hold at most 64
// items.
struct PT_PAGING_T {
  int32_t StartRow;
  int32_t PageSize;
};

// The answer of a keepalive: the answering side's UTC time.
struct PT_UTCTIME_T {
  int32_t UTCTime;
};

struct PT_DEV_ID_T {
  char DevID[24];
};

struct PT_AGW_ID_T {
  char AGWID[24];
};

struct PT_MDS_ID_T {
  char MDSID[24];
};

// A channel; the request of the channel and alarm-source deletions, among
// others.
struct PT_CHANNEL_ID_T {
  char ChannelID[24];
};

static_assert(sizeof(PT_ID_T) == 4);
static_assert(sizeof(PT_NAME_T) == 32);
static_assert(sizeof(PT_PAGING_T) == 8);
static_assert(sizeof(PT_UTCTIME_T) == 4);
static_assert(sizeof(PT_DEV_ID_T) == 24);
static_assert(sizeof(PT_AGW_ID_T) == 24);
static_assert(sizeof(PT_MDS_ID_T) == 24);
static_assert(sizeof(PT_CHANNEL_ID_T) == 24);

extern const PtTable kPtId;         // ID
extern const PtTable kPtName;       // Name
extern const PtTable kPtPaging;     // StartRow, PageSize
extern const PtTable kPtUtcTime;    // UTCTime
extern const PtTable kPtDevId;      // DevID
extern const PtTable kPtAgwId;      // AGWID
extern const PtTable kPtMdsId;      // MDSID
extern const PtTable kPtChannelId;  // ChannelID

// Content encoders and decoders of the records: the whole `Message` of an
// intermediate record (an EnvelopeHeader directly followed by the record).
// Kinds carry the records by USE(kPtId) and so on.
PT_DECLARE_MARSHALLER_PAIR(pt_encode_id, pt_decode_id);
PT_DECLARE_MARSHALLER_PAIR(pt_encode_name, pt_decode_name);
PT_DECLARE_MARSHALLER_PAIR(pt_encode_paging, pt_decode_paging);
PT_DECLARE_MARSHALLER_PAIR(pt_encode_utctime, pt_decode_utctime);
PT_DECLARE_MARSHALLER_PAIR(pt_encode_dev_id, pt_decode_dev_id);
PT_DECLARE_MARSHALLER_PAIR(pt_encode_agw_id, pt_decode_agw_id);
PT_DECLARE_MARSHALLER_PAIR(pt_encode_mds_id, pt_decode_mds_id);
PT_DECLARE_MARSHALLER_PAIR(pt_encode_channel_id, pt_decode_channel_id);

// Callback pairs that serve kinds of several families (SHARE rows):
// post_msg_delrole: request PT_ID_T, answer envelope only (the role and
// department deletions, and deletions of the display family);
// post_msg_delchnl: request PT_CHANNEL_ID_T, answer envelope only (the
// channel and alarm-source deletions).
PT_DECLARE_CALLBACKS(post_msg_delrole);
PT_DECLARE_CALLBACKS(post_msg_delchnl);
