// Screen groups of the TV walls and their member screens (ids 424 to 430,
// and playing a group, 440). Deleting and playing a group use the shared
// identifier pair; removing a member screen carries the add request under
// its own wire name.
#pragma once

#include <cstdint>

#include "protocol/core/kinds.h"
#include "protocol/platform/shared_records.h"

// 4 + 32 + 4 + 32 = 72 bytes. The group record serves both as the modify request and as the list
// element.
struct MSG_MODGROUP_T {
  int32_t GroupID;
  char GroupName[32];
  int32_t TwID;
  char TwName[32];
};
static_assert(sizeof(MSG_MODGROUP_T) == 72);

// 8 + 64 × 72 = 4616.
struct MSG_GETGROUPS_RSP_T {
  int32_t Total;
  int32_t Count;
  MSG_MODGROUP_T Groups[64];
};
static_assert(sizeof(MSG_GETGROUPS_RSP_T) == 4616);

// A new group carries no id. Kind 425 answers with the shared kPtId record.
struct MSG_ADDGROUP_REQ_T {
  char GroupName[32];
  int32_t TwID;
};
static_assert(sizeof(MSG_ADDGROUP_REQ_T) == 36);

// GroupID picks the group, and StartRow and PageSize page through its screens.
struct MSG_GETGROUPSCRS_REQ_T {
  int32_t GroupID;
  int32_t StartRow;
  int32_t PageSize;
};
static_assert(sizeof(MSG_GETGROUPSCRS_REQ_T) == 12);

// Five ints and a 32-byte name: 20 + 32 = 52.
struct MSG_GETGROUPSCRS_ITEM_T {
  int32_t ID;
  int32_t X;
  int32_t Y;
  int32_t Length;
  int32_t Width;
  char ChnlName[32];
};
static_assert(sizeof(MSG_GETGROUPSCRS_ITEM_T) == 52);

// 8 + 64 × 52 = 3336.
struct MSG_GETGROUPSCRS_RSP_T {
  int32_t Total;
  int32_t Count;
  MSG_GETGROUPSCRS_ITEM_T Scrs[64];
};
static_assert(sizeof(MSG_GETGROUPSCRS_RSP_T) == 3336);

// Pairs a group with a screen. Kind 430 reaches this struct through post_msg_addgroupscr.
struct MSG_ADDGROUPSCR_T {
  int32_t GroupID;
  int32_t ScrID;
};
static_assert(sizeof(MSG_ADDGROUPSCR_T) == 8);

extern const PtTable kMsgModgroupReq;
extern const PtTable kMsgGetgroupsRsp;
extern const PtTable kMsgAddgroupReq;
extern const PtTable kMsgGetgroupscrsReq;
extern const PtTable kMsgGetgroupscrsItem;
extern const PtTable kMsgGetgroupscrsRsp;
extern const PtTable kMsgAddgroupscrReq;

// The kinds (protocol/core/kinds.h).
#define EV_GROUPS_KINDS(X, SHARE) \
  X(MSG_GETGROUPS,    424, POST, msg_getgroups,    USE(kPtPaging),           RSP(kMsgGetgroupsRsp))    \
  X(MSG_ADDGROUP,     425, POST, msg_addgroup,     REQ(kMsgAddgroupReq),     USE(kPtId))               \
  SHARE(MSG_DELGROUP, 426, POST, post_msg_delrole)                                                      \
  X(MSG_MODGROUP,     427, POST, msg_modgroup,     REQ(kMsgModgroupReq),     NONE)                     \
  X(MSG_GETGROUPSCRS, 428, POST, msg_getgroupscrs, REQ(kMsgGetgroupscrsReq), RSP(kMsgGetgroupscrsRsp)) \
  X(MSG_ADDGROUPSCR,  429, POST, msg_addgroupscr,  REQ(kMsgAddgroupscrReq),  NONE)                     \
  SHARE(MSG_DELGROUPSCR, 430, POST, post_msg_addgroupscr)                                               \
  SHARE(MSG_PLAYGROUP, 440, POST, post_msg_delrole)
// The ids jump from 430 to 440; the ids in between are declared in ev_group_steps.h.
PT_DECLARE_KINDS(EV_GROUPS_KINDS);
