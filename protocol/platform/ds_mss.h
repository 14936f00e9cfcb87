// Media storage servers: the servers of an area, adding, deleting and
// changing one, the channels a server records (list and search), the
// server's registration, keepalive and running-mode change, the channel list
// and channel detail a server asks for, a channel change notice, all
// distribution servers as a server asks for them, and the notice that the
// distribution servers changed (ids 319 to 324, 332 to 336, 339 to 341).
// The storage server identifier record is the request of the disk and IP-SAN
// queries too (ds_disks.h, ds_records.h).
#pragma once

#include <cstdint>

#include "protocol/core/kinds.h"
#include "protocol/platform/ds_devices.h"

struct PT_MSS_ID_T {
  char MSSID[24];
};

struct MSG_ADDMSS_T {
  char MSSID[24];
  char Name[32];
  int32_t KeepAlive;
  int32_t RunningMode;
  char AreaID[24];
};

// As MSG_ADDMSS_T without `AreaID`.
struct MSG_MODMSS_T {
  char MSSID[24];
  char Name[32];
  int32_t KeepAlive;
  int32_t RunningMode;
};

// One `MSS` of the servers of an area; `Chnls` is a number here.
struct MSG_GETAREAMSS_ITEM_T {
  char MSSID[24];
  char Name[32];
  int32_t Chnls;
  int32_t KeepAlive;
  int32_t RunningMode;
  int32_t Online;
  char NATIP[128];
  char AreaID[24];
  char AreaName[32];
};

struct MSG_GETAREAMSS_RSP_T {
  int32_t Total;
  int32_t Count;
  MSG_GETAREAMSS_ITEM_T MSSs[64];
};

// Request of 323, 335 and 340.
struct MSG_GETMSSCHNLS_REQ_T {
  char MSSID[24];
  int32_t StartRow;
  int32_t PageSize;
};

struct MSG_LOOKUPMSSCHNLS_REQ_T {
  char MSSID[24];
  char ExpStr[32];
  int32_t StartRow;
  int32_t PageSize;
};

// One `Chnl` of a server's channels (five fields; the `Chnl` of 335's answer
// has one).
struct MSG_GETMSSCHNLS_ITEM_T {
  char ChannelID[24];
  char Name[32];
  int32_t ChnlNo;
  char DevID[24];
  char DevName[32];
};

// Answer of 323 and 324.
struct MSG_GETMSSCHNLS_RSP_T {
  int32_t Total;
  int32_t Count;
  MSG_GETMSSCHNLS_ITEM_T Chnls[64];
};

struct MSG_MSSREGISTER_RSP_T {
  int32_t RunningMode;
  int32_t KeepAlive;
  int32_t UTCTime;
  char TimeZone[32];
  char MCNum[32];
};

struct MSG_MSSRUNNINGMODECHG_T {
  int32_t RunningMode;
};

// Items `Chnl` of `ChannelID` alone.
struct MSG_MSSGETCHNLS_RSP_T {
  int32_t Total;
  int32_t Count;
  PT_CHANNEL_ID_T Chnls[64];
};

struct MSG_MSSGETCHNLDETAIL_REQ_T {
  char MSSID[24];
  char ChannelID[24];
};

struct MSG_MSSGETCHNLDETAIL_RSP_T {
  char ChannelID[24];
  int32_t PolicyID;
  int32_t SType;
  int32_t PrerecSec;
};

struct MSG_MSSCHNLCHG_T {
  char ChannelID[24];
  int32_t PolicyChanged;
};

// One `MDS` of all distribution servers.
struct MSG_MSSGETALLMDS_ITEM_T {
  char MDSID[24];
  char Name[32];
};

struct MSG_MSSGETALLMDS_RSP_T {
  int32_t Total;
  int32_t Count;
  MSG_MSSGETALLMDS_ITEM_T MDSs[64];
};

static_assert(sizeof(PT_MSS_ID_T) == 24);
static_assert(sizeof(MSG_ADDMSS_T) == 24 + 32 + 8 + 24);
static_assert(sizeof(MSG_MODMSS_T) == 24 + 32 + 8);
static_assert(sizeof(MSG_GETAREAMSS_ITEM_T) == 24 + 32 + 4 * 4 + 128 + 24 + 32);
static_assert(sizeof(MSG_GETAREAMSS_RSP_T) == 8 + 64 * sizeof(MSG_GETAREAMSS_ITEM_T));
static_assert(sizeof(MSG_GETMSSCHNLS_REQ_T) == 24 + 8);
static_assert(sizeof(MSG_LOOKUPMSSCHNLS_REQ_T) == 24 + 32 + 8);
static_assert(sizeof(MSG_GETMSSCHNLS_ITEM_T) == 24 + 32 + 4 + 24 + 32);
static_assert(sizeof(MSG_GETMSSCHNLS_RSP_T) == 8 + 64 * sizeof(MSG_GETMSSCHNLS_ITEM_T));
static_assert(sizeof(MSG_MSSREGISTER_RSP_T) == 3 * 4 + 32 + 32);
static_assert(sizeof(MSG_MSSRUNNINGMODECHG_T) == 4);
static_assert(sizeof(MSG_MSSGETCHNLS_RSP_T) == 8 + 64 * 24);
static_assert(sizeof(MSG_MSSGETCHNLDETAIL_REQ_T) == 24 + 24);
static_assert(sizeof(MSG_MSSGETCHNLDETAIL_RSP_T) == 24 + 3 * 4);
static_assert(sizeof(MSG_MSSCHNLCHG_T) == 24 + 4);
static_assert(sizeof(MSG_MSSGETALLMDS_ITEM_T) == 24 + 32);
static_assert(sizeof(MSG_MSSGETALLMDS_RSP_T) == 8 + 64 * sizeof(MSG_MSSGETALLMDS_ITEM_T));

extern const PtTable kPtMssId;
extern const PtTable kMsgAddmssReq;
extern const PtTable kMsgModmssReq;
extern const PtTable kMsgGetareamssRsp;
extern const PtTable kMsgGetmsschnlsReq;
extern const PtTable kMsgLookupmsschnlsReq;
extern const PtTable kMsgGetmsschnlsRsp;
extern const PtTable kMsgMssregisterRsp;
extern const PtTable kMsgMssrunningmodechgReq;
extern const PtTable kMsgMssgetchnlsRsp;
extern const PtTable kMsgMssgetchnldetailReq;
extern const PtTable kMsgMssgetchnldetailRsp;
extern const PtTable kMsgMsschnlchgReq;
extern const PtTable kMsgMssgetallmdsRsp;

// The storage server identifier's marshallers; the rows USE(kPtMssId).
PT_DECLARE_MARSHALLER_PAIR(pt_encode_mss_id, pt_decode_mss_id);

// The kinds (protocol/core/kinds.h). 323, 335 and 340 send one request and
// get three different answers; 341 is the envelope alone both ways.
#define DS_MSS_KINDS(X, SHARE)                                                                                       \
  X(MSG_GETAREAMSS,        319, POST, msg_getareamss,        USE(kPtAreaPaging),           RSP(kMsgGetareamssRsp))        \
  X(MSG_ADDMSS,            320, POST, msg_addmss,            REQ(kMsgAddmssReq),           NONE)                          \
  X(MSG_DELMSS,            321, POST, msg_delmss,            USE(kPtMssId),                NONE)                          \
  X(MSG_MODMSS,            322, POST, msg_modmss,            REQ(kMsgModmssReq),           NONE)                          \
  X(MSG_GETMSSCHNLS,       323, POST, msg_getmsschnls,       REQ(kMsgGetmsschnlsReq),      RSP(kMsgGetmsschnlsRsp))       \
  X(MSG_LOOKUPMSSCHNLS,    324, POST, msg_lookupmsschnls,    REQ(kMsgLookupmsschnlsReq),   USE(kMsgGetmsschnlsRsp))       \
  X(MSG_MSSREGISTER,       332, POST, msg_mssregister,       USE(kPtMssId),                RSP(kMsgMssregisterRsp))       \
  X(MSG_MSSKEEPALIVE,      333, POST, msg_msskeepalive,      USE(kPtMssId),                USE(kPtUtcTime))               \
  X(MSG_MSSRUNNINGMODECHG, 334, POST, msg_mssrunningmodechg, REQ(kMsgMssrunningmodechgReq), NONE)                         \
  X(MSG_MSSGETCHNLS,       335, POST, msg_mssgetchnls,       USE(kMsgGetmsschnlsReq),      RSP(kMsgMssgetchnlsRsp))       \
  X(MSG_MSSGETCHNLDETAIL,  336, POST, msg_mssgetchnldetail,  REQ(kMsgMssgetchnldetailReq), RSP(kMsgMssgetchnldetailRsp))  \
  X(MSG_MSSCHNLCHG,        339, POST, msg_msschnlchg,        REQ(kMsgMsschnlchgReq),       NONE)                          \
  X(MSG_MSSGETALLMDS,      340, POST, msg_mssgetallmds,      USE(kMsgGetmsschnlsReq),      RSP(kMsgMssgetallmdsRsp))      \
  X(MSG_MDSCHG,            341, POST, msg_mdschg,            NONE,                         NONE)
PT_DECLARE_KINDS(DS_MSS_KINDS);
