// Event notices of the platform: the system and the alarm notice, a user's
// operation log, and the stored alarm and system notices page by page
// (ids 205 to 207, 371 and 372). A notice's `Data` is 64 raw bytes, carried
// as Base64; the stored-notice pages hold the notices' own structs.
#pragma once

#include <cstdint>

#include "protocol/core/kinds.h"
#include "protocol/platform/shared_records.h"

struct MSG_SYSMESSAGE_T {
  int32_t MsgNo;
  int32_t Type;
  int32_t SubType;
  int32_t UTCTime;
  int32_t Target;
  int32_t Level;
  char TID[24];
  char TName[32];
  uint8_t Data[64];
};
// The size is fixed at 144 bytes: six 4-byte integers (24), plus TID 24, TName 32 and Data 64.
// Every width is a multiple of four, so no padding enters, and any change of width fails to
// compile here.
static_assert(sizeof(MSG_SYSMESSAGE_T) == 144);

struct MSG_ALMMESSAGE_T {
  int32_t MsgNo;
  int32_t Type;
  int32_t SubType;
  int32_t UTCTime;
  int32_t Action;
  int32_t ChnlNo;
  char ChannelID[24];
  char ChnlName[32];
  char DevID[24];
  char DevName[32];
  uint8_t Data[64];
};
// The size is 200 bytes: six integers (24), plus ChannelID 24, ChnlName 32, DevID 24, DevName 32
// and Data 64.
static_assert(sizeof(MSG_ALMMESSAGE_T) == 200);

struct MSG_GETUSEROPLOG_REQ_T {
  char UserName[32];
  int32_t StartUTC;
  int32_t EndUTC;
  int32_t StartRow;
  int32_t PageSize;
};
// The size is 32 + 4 × 4 = 48. The two stored-notice requests below also come to 48 bytes, though
// from different fields.
static_assert(sizeof(MSG_GETUSEROPLOG_REQ_T) == 48);

struct MSG_GETUSEROPLOG_ITEM_T {
  int32_t ItemID;
  char NickName[32];
  char NATIP[128];
  int32_t OpID;
  int32_t OpTime;
  int32_t OpResult;
};
static_assert(sizeof(MSG_GETUSEROPLOG_ITEM_T) == 176);

struct MSG_GETUSEROPLOG_RSP_T {
  int32_t Total;
  int32_t Count;
  // There are 64 fixed slots. Count says how many of them the list fills.
  MSG_GETUSEROPLOG_ITEM_T Logs[64];
};
// The size is 8 + 64 × 176 = 11272.
static_assert(sizeof(MSG_GETUSEROPLOG_RSP_T) == 11272);

struct MSG_GETALARMMSGS_REQ_T {
  int32_t Start;
  int32_t End;
  char ChannelID[24];
  int32_t AlarmType;
  int32_t SubType;
  int32_t StartRow;
  int32_t PageSize;
};
// The size is 4 + 4 + 24 + 4 × 4 = 48.
static_assert(sizeof(MSG_GETALARMMSGS_REQ_T) == 48);

struct MSG_GETALARMMSGS_RSP_T {
  int32_t Total;
  int32_t Count;
  MSG_ALMMESSAGE_T Msgs[64];
};
// The size is 8 + 64 × 200 = 12808, the largest struct of this family.
static_assert(sizeof(MSG_GETALARMMSGS_RSP_T) == 12808);

struct MSG_GETSYSMSGS_REQ_T {
  int32_t Start;
  int32_t End;
  int32_t Ttype;
  char TID[24];
  int32_t Level;
  int32_t StartRow;
  int32_t PageSize;
};
// The size is 3 × 4 + 24 + 3 × 4 = 48.
static_assert(sizeof(MSG_GETSYSMSGS_REQ_T) == 48);

struct MSG_GETSYSMSGS_RSP_T {
  int32_t Total;
  int32_t Count;
  MSG_SYSMESSAGE_T Msgs[64];
};
// The size is 8 + 64 × 144 = 9224.
static_assert(sizeof(MSG_GETSYSMSGS_RSP_T) == 9224);

extern const PtTable kMsgSysmessageReq;
extern const PtTable kMsgAlmmessageReq;
extern const PtTable kMsgGetuseroplogReq;
extern const PtTable kMsgGetuseroplogItem;
extern const PtTable kMsgGetuseroplogRsp;
extern const PtTable kMsgGetalarmmsgsReq;
extern const PtTable kMsgGetalarmmsgsRsp;
extern const PtTable kMsgGetsysmsgsReq;
extern const PtTable kMsgGetsysmsgsRsp;

// The kinds (protocol/core/kinds.h).
#define EV_NOTICES_KINDS(X, SHARE) \
  X(MSG_SYSMESSAGE,   205, POST, msg_sysmessage,   REQ(kMsgSysmessageReq),   NONE)                      \
  X(MSG_ALMMESSAGE,   206, POST, msg_almmessage,   REQ(kMsgAlmmessageReq),   NONE)                      \
  X(MSG_GETUSEROPLOG, 207, POST, msg_getuseroplog, REQ(kMsgGetuseroplogReq), RSP(kMsgGetuseroplogRsp))  \
  X(MSG_GETALARMMSGS, 371, POST, msg_getalarmmsgs, REQ(kMsgGetalarmmsgsReq), RSP(kMsgGetalarmmsgsRsp))  \
  X(MSG_GETSYSMSGS,   372, POST, msg_getsysmsgs,   REQ(kMsgGetsysmsgsReq),   RSP(kMsgGetsysmsgsRsp))
// Kinds 205 and 206 post a notice and expect no answer body. Kinds 207, 371 and 372 each send a
// filter with StartRow and PageSize and get one page back.
PT_DECLARE_KINDS(EV_NOTICES_KINDS);
