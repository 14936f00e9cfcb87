// Recordings and IP-SAN storage of the storage servers: a channel's
// recordings page by page, the record state of a set of channels, the iSCSI
// capability, reading and setting the initiator name, the IP-SAN hosts
// (list, add, delete), a host's targets and disabling a target (ids 349,
// 350, 352 to 359).
#pragma once

#include <cstdint>

#include "protocol/core/kinds.h"
#include "protocol/platform/ds_mss.h"

struct MSG_GETRECORDLIST_REQ_T {
  char MSSID[24];
  char ChannelID[24];
  int32_t FileType;
  int32_t RecType;
  int32_t UTCBegin;
  int32_t UTCEnd;
  int32_t StartRow;
  int32_t PageSize;
};

// One `Rec` of `Records`.
struct MSG_GETRECORDLIST_ITEM_T {
  int32_t Type;
  int32_t Size;
  int32_t Begin;
  int32_t End;
  char Property[128];
};

struct MSG_GETRECORDLIST_RSP_T {
  int32_t Total;
  int32_t Count;
  MSG_GETRECORDLIST_ITEM_T Records[64];
};

// The request's `St` items carry `ChannelID` alone.
struct MSG_GETRECORDSTATE_REQ_T {
  char MSSID[24];
  int32_t Count;
  PT_CHANNEL_ID_T State[64];
};

// One `St` of the answer; its `State` is a number, the list's `State` the
// container.
struct MSG_GETRECORDSTATE_ITEM_T {
  char ChannelID[24];
  int32_t State;
};

struct MSG_GETRECORDSTATE_RSP_T {
  char MSSID[24];
  int32_t Count;
  MSG_GETRECORDSTATE_ITEM_T State[64];
};

struct MSG_TESTISCSICAP_RSP_T {
  int32_t exist;  // all lower case
};

// Answer of 353 and request of 354.
struct MSG_GETINITIATORNAME_RSP_T {
  char MSSID[24];
  char InitiatorName[128];
};

// One `IPSAN` of `IPSANS`.
struct MSG_GETIPSANHOSTS_ITEM_T {
  char HostIP[128];
  int32_t HostPort;
};

struct MSG_GETIPSANHOSTS_RSP_T {
  int32_t Count;
  MSG_GETIPSANHOSTS_ITEM_T IPSANS[16];
};

struct MSG_ADDIPSANHOST_T {
  char MSSID[24];
  char HostIP[128];
  int32_t HostPort;
};

// Request of 357 (remove the host) and 358 (its targets).
struct MSG_DELIPSANHOST_T {
  char MSSID[24];
  char HostIP[128];
};

// One `target` (all lower case) of `Targets`.
struct MSG_GETHOSTTARGETS_ITEM_T {
  char TargetName[128];
  int32_t State;
};

struct MSG_GETHOSTTARGETS_RSP_T {
  int32_t Count;
  MSG_GETHOSTTARGETS_ITEM_T Targets[8];
};

struct MSG_DISABLETARGET_T {
  char MSSID[24];
  int32_t Disable;
  char HostIP[128];
  char TargetName[128];
};

static_assert(sizeof(MSG_GETRECORDLIST_REQ_T) == 24 + 24 + 6 * 4);
static_assert(sizeof(MSG_GETRECORDLIST_ITEM_T) == 4 * 4 + 128);
static_assert(sizeof(MSG_GETRECORDLIST_RSP_T) == 8 + 64 * sizeof(MSG_GETRECORDLIST_ITEM_T));
static_assert(sizeof(MSG_GETRECORDSTATE_REQ_T) == 24 + 4 + 64 * 24);
static_assert(sizeof(MSG_GETRECORDSTATE_ITEM_T) == 24 + 4);
static_assert(sizeof(MSG_GETRECORDSTATE_RSP_T) == 24 + 4 + 64 * sizeof(MSG_GETRECORDSTATE_ITEM_T));
static_assert(sizeof(MSG_TESTISCSICAP_RSP_T) == 4);
static_assert(sizeof(MSG_GETINITIATORNAME_RSP_T) == 24 + 128);
static_assert(sizeof(MSG_GETIPSANHOSTS_ITEM_T) == 128 + 4);
static_assert(sizeof(MSG_GETIPSANHOSTS_RSP_T) == 4 + 16 * sizeof(MSG_GETIPSANHOSTS_ITEM_T));
static_assert(sizeof(MSG_ADDIPSANHOST_T) == 24 + 128 + 4);
static_assert(sizeof(MSG_DELIPSANHOST_T) == 24 + 128);
static_assert(sizeof(MSG_GETHOSTTARGETS_ITEM_T) == 128 + 4);
static_assert(sizeof(MSG_GETHOSTTARGETS_RSP_T) == 4 + 8 * sizeof(MSG_GETHOSTTARGETS_ITEM_T));
static_assert(sizeof(MSG_DISABLETARGET_T) == 24 + 4 + 128 + 128);

extern const PtTable kMsgGetrecordlistReq;
extern const PtTable kMsgGetrecordlistRsp;
extern const PtTable kMsgGetrecordstateReq;
extern const PtTable kMsgGetrecordstateRsp;
extern const PtTable kMsgTestiscsicapRsp;
extern const PtTable kMsgGetinitiatornameRsp;
extern const PtTable kMsgGetipsanhostsRsp;
extern const PtTable kMsgAddipsanhostReq;
extern const PtTable kMsgDelipsanhostReq;
extern const PtTable kMsgGethosttargetsRsp;
extern const PtTable kMsgDisabletargetReq;

// The kinds (protocol/core/kinds.h).
#define DS_RECORDS_KINDS(X, SHARE)                                                                                  \
  X(MSG_GETRECORDLIST,    349, POST, msg_getrecordlist,    REQ(kMsgGetrecordlistReq),   RSP(kMsgGetrecordlistRsp))     \
  X(MSG_GETRECORDSTATE,   350, POST, msg_getrecordstate,   REQ(kMsgGetrecordstateReq),  RSP(kMsgGetrecordstateRsp))    \
  X(MSG_TESTISCSICAP,     352, POST, msg_testiscsicap,     USE(kPtMssId),               RSP(kMsgTestiscsicapRsp))      \
  X(MSG_GETINITIATORNAME, 353, POST, msg_getinitiatorname, USE(kPtMssId),               RSP(kMsgGetinitiatornameRsp))  \
  X(MSG_SETINITIATORNAME, 354, POST, msg_setinitiatorname, USE(kMsgGetinitiatornameRsp), NONE)                          \
  X(MSG_GETIPSANHOSTS,    355, POST, msg_getipsanhosts,    USE(kPtMssId),               RSP(kMsgGetipsanhostsRsp))     \
  X(MSG_ADDIPSANHOST,     356, POST, msg_addipsanhost,     REQ(kMsgAddipsanhostReq),    NONE)                          \
  X(MSG_DELIPSANHOST,     357, POST, msg_delipsanhost,     REQ(kMsgDelipsanhostReq),    NONE)                          \
  X(MSG_GETHOSTTARGETS,   358, POST, msg_gethosttargets,   USE(kMsgDelipsanhostReq),    RSP(kMsgGethosttargetsRsp))    \
  X(MSG_DISABLETARGET,    359, POST, msg_disabletarget,    REQ(kMsgDisabletargetReq),   NONE)
PT_DECLARE_KINDS(DS_RECORDS_KINDS);
