// Channels of the platform's devices: the channels of a device page by page,
// adding, deleting and changing a channel, and looking channels up (ids 300
// to 304). The channel query is also the request of the display family's
// decoder channel list (408); the channel identifier record and the deletion
// pair `post_msg_delchnl` are in shared_records.h.
#pragma once

#include <cstdint>

#include "protocol/core/kinds.h"
#include "protocol/platform/shared_records.h"

struct MSG_ADDCHNL_T {
  char ChannelID[24];
  char Name[32];
  int32_t ChnlNo;
  int32_t HasPTZ;
  int32_t AlarmBypass;
  char DevID[24];
  char MSSID1[24];
  char MSSID2[24];
};

// As MSG_ADDCHNL_T without `DevID`.
struct MSG_MODCHNL_T {
  char ChannelID[24];
  char Name[32];
  int32_t ChnlNo;
  int32_t HasPTZ;
  int32_t AlarmBypass;
  char MSSID1[24];
  char MSSID2[24];
};

struct MSG_GETDEVCHNL_REQ_T {
  char DevID[24];
  int32_t Type;
  int32_t StartRow;
  int32_t PageSize;
};

struct MSG_LOOKUPCHNL_REQ_T {
  char DevID[24];
  char ExpStr[32];
  int32_t Type;
  int32_t StartRow;
  int32_t PageSize;
};

// One `Chnl` of the channel list.
struct MSG_GETDEVCHNL_ITEM_T {
  char ChannelID[24];
  char Name[32];
  int32_t ChnlNo;
  int32_t HasPTZ;
  int32_t AlarmBypass;
  char DevID[24];
  char MSSID1[24];
  char MSSID2[24];
  char MSSName1[32];
  char MSSName2[32];
};

// Answer of 300 and 304.
struct MSG_GETDEVCHNL_RSP_T {
  int32_t Total;
  int32_t Count;
  MSG_GETDEVCHNL_ITEM_T Chnls[64];
};

static_assert(sizeof(MSG_ADDCHNL_T) == 24 + 32 + 3 * 4 + 3 * 24);
static_assert(sizeof(MSG_MODCHNL_T) == 24 + 32 + 3 * 4 + 2 * 24);
static_assert(sizeof(MSG_GETDEVCHNL_REQ_T) == 24 + 3 * 4);
static_assert(sizeof(MSG_LOOKUPCHNL_REQ_T) == 24 + 32 + 3 * 4);
static_assert(sizeof(MSG_GETDEVCHNL_ITEM_T) == 24 + 32 + 3 * 4 + 3 * 24 + 2 * 32);
static_assert(sizeof(MSG_GETDEVCHNL_RSP_T) == 8 + 64 * sizeof(MSG_GETDEVCHNL_ITEM_T));

extern const PtTable kMsgAddchnlReq;
extern const PtTable kMsgModchnlReq;
extern const PtTable kMsgGetdevchnlReq;
extern const PtTable kMsgLookupchnlReq;
extern const PtTable kMsgGetdevchnlRsp;

// The kinds (protocol/core/kinds.h). A channel is deleted through the shared
// pair post_msg_delchnl, which the alarm-source deletion also takes.
#define DS_CHANNELS_KINDS(X, SHARE)                                                                     \
  X(MSG_GETDEVCHNL, 300, POST, msg_getdevchnl, REQ(kMsgGetdevchnlReq), RSP(kMsgGetdevchnlRsp))        \
  X(MSG_ADDCHNL,    301, POST, msg_addchnl,    REQ(kMsgAddchnlReq),    NONE)                           \
  SHARE(MSG_DELCHNL, 302, POST, post_msg_delchnl)                                                       \
  X(MSG_MODCHNL,    303, POST, msg_modchnl,    REQ(kMsgModchnlReq),    NONE)                           \
  X(MSG_LOOKUPCHNL, 304, POST, msg_lookupchnl, REQ(kMsgLookupchnlReq), USE(kMsgGetdevchnlRsp))
PT_DECLARE_KINDS(DS_CHANNELS_KINDS);
