// TV walls of the platform, their screens, and the decoders and decoder
// channels that screens show (ids 399 to 408). Walls and screens are
// deleted by the shared identifier pair; adding a wall takes a name and
// answers the new wall's identifier, the pair that adding a tour shares. A
// decoder's channels are asked for with the channel query of the devices
// family.
#pragma once

#include <cstdint>

#include "protocol/core/kinds.h"
#include "protocol/platform/ds_channels.h"
#include "protocol/platform/shared_records.h"

struct MSG_MODTVWALL_T {
  int32_t ID;
  char Name[32];
  int32_t Lines;
  int32_t Columns;
};
// The size is 4 + 32 + 4 + 4 = 44.
static_assert(sizeof(MSG_MODTVWALL_T) == 44);

struct MSG_GETTVWALLS_RSP_T {
  int32_t Total;
  int32_t Count;
  MSG_MODTVWALL_T Tws[64];
};
// The size is 8 + 64 × 44 = 2824.
static_assert(sizeof(MSG_GETTVWALLS_RSP_T) == 2824);

struct MSG_GETSCREENS_REQ_T {
  int32_t TwID;
  int32_t StartRow;
  int32_t PageSize;
};
// The size is three integers, 12 bytes.
static_assert(sizeof(MSG_GETSCREENS_REQ_T) == 12);

struct MSG_GETSCREENS_ITEM_T {
  int32_t ID;
  char ChannelID[24];
  char ChnlName[32];
  int32_t ChnlNo;
  char DevName[32];
  int32_t Type;
  char DevIP[128];
  int32_t X;
  int32_t Y;
  int32_t Length;
  int32_t Width;
  int32_t Online;
};
// The size is ID 4, ChannelID 24, ChnlName 32, ChnlNo 4, DevName 32, Type 4, DevIP 128, then five
// integers (20), for 248 in all.
static_assert(sizeof(MSG_GETSCREENS_ITEM_T) == 248);

struct MSG_GETSCREENS_RSP_T {
  int32_t Lines;
  int32_t Columns;
  int32_t Total;
  int32_t Count;
  MSG_GETSCREENS_ITEM_T Scrs[64];
};
// The size is four integers (16) plus 64 × 248 = 15872, for 15888 in all. This is the largest
// struct in these files.
static_assert(sizeof(MSG_GETSCREENS_RSP_T) == 15888);

struct MSG_ADDSCREEN_REQ_T {
  int32_t TwID;
  char ChannelID[24];
  int32_t X;
  int32_t Y;
  int32_t Length;
  int32_t Width;
};
// The size is 4 + 24 + 4 × 4 = 44, the same as MSG_MODSCREEN_T.
static_assert(sizeof(MSG_ADDSCREEN_REQ_T) == 44);

struct MSG_MODSCREEN_T {
  int32_t ID;
  char ChannelID[24];
  int32_t X;
  int32_t Y;
  int32_t Length;
  int32_t Width;
};
// The layout matches MSG_ADDSCREEN_REQ_T byte for byte, with ID in place of TwID.
static_assert(sizeof(MSG_MODSCREEN_T) == 44);

struct MSG_GETDISDEV_ITEM_T {
  char DevID[24];
  char DevName[32];
  int32_t Type;
  char DevIP[128];
};
// The size is 24 + 32 + 4 + 128 = 188.
static_assert(sizeof(MSG_GETDISDEV_ITEM_T) == 188);

struct MSG_GETDISDEV_RSP_T {
  int32_t Total;
  int32_t Count;
  MSG_GETDISDEV_ITEM_T Decs[64];
};
// The size is 8 + 64 × 188 = 12040.
static_assert(sizeof(MSG_GETDISDEV_RSP_T) == 12040);

struct MSG_GETDISCHNLS_ITEM_T {
  char ChannelID[24];
  char ChnlName[32];
  int32_t ChnlNo;
  int32_t Inuse;
  char DevID[24];
};
// The size is 24 + 32 + 4 + 4 + 24 = 88.
static_assert(sizeof(MSG_GETDISCHNLS_ITEM_T) == 88);

struct MSG_GETDISCHNLS_RSP_T {
  int32_t Total;
  int32_t Count;
  MSG_GETDISCHNLS_ITEM_T Chnls[64];
};
// The size is 8 + 64 × 88 = 5640.
static_assert(sizeof(MSG_GETDISCHNLS_RSP_T) == 5640);

extern const PtTable kMsgModtvwallReq;
extern const PtTable kMsgGettvwallsRsp;
extern const PtTable kMsgGetscreensReq;
extern const PtTable kMsgGetscreensItem;
extern const PtTable kMsgGetscreensRsp;
extern const PtTable kMsgAddscreenReq;
extern const PtTable kMsgModscreenReq;
extern const PtTable kMsgGetdisdevItem;
extern const PtTable kMsgGetdisdevRsp;
extern const PtTable kMsgGetdischnlsItem;
extern const PtTable kMsgGetdischnlsRsp;

// The kinds (protocol/core/kinds.h).
#define EV_TVWALLS_KINDS(X, SHARE) \
  X(MSG_GETTVWALLS,  399, POST, msg_gettvwalls,  USE(kPtPaging),           RSP(kMsgGettvwallsRsp))  \
  X(MSG_ADDTVWALL,   400, POST, msg_addtvwall,   USE(kPtName),             USE(kPtId))              \
  SHARE(MSG_DELTVWALL, 401, POST, post_msg_delrole)                                                    \
  X(MSG_MODTVWALL,   402, POST, msg_modtvwall,   REQ(kMsgModtvwallReq),    NONE)                    \
  X(MSG_GETSCREENS,  403, POST, msg_getscreens,  REQ(kMsgGetscreensReq),   RSP(kMsgGetscreensRsp))  \
  X(MSG_ADDSCREEN,   404, POST, msg_addscreen,   REQ(kMsgAddscreenReq),    USE(kPtId))              \
  SHARE(MSG_DELSCREEN, 405, POST, post_msg_delrole)                                                    \
  X(MSG_MODSCREEN,   406, POST, msg_modscreen,   REQ(kMsgModscreenReq),    NONE)                    \
  X(MSG_GETDISDEV,   407, POST, msg_getdisdev,   USE(kPtPaging),           RSP(kMsgGetdisdevRsp))   \
  X(MSG_GETDISCHNLS, 408, POST, msg_getdischnls, USE(kMsgGetdevchnlReq),   RSP(kMsgGetdischnlsRsp))
// Kinds 399 and 407 take the shared paging record. Kind 400 sends a name and gets an id, and 401
// and 405 post through post_msg_delrole. Kind 408 sends kMsgGetdevchnlReq, which is why
// ds_channels.h is included.
PT_DECLARE_KINDS(EV_TVWALLS_KINDS);
