// Tour groups of roles and users, and stopping a TV wall division (ids 441
// to 445). The list answers carry a `Type` element between `Count` and the
// list; `Type` and `Name` under `Content` are content elements, unrelated to
// the attributes of `Message`.
#pragma once

#include <cstdint>

#include "protocol/core/kinds.h"
#include "protocol/platform/shared_records.h"

struct MSG_GETROLETOURGROUPS_REQ_T {
  int32_t RoleID;
  int32_t Type;
  int32_t StartRow;
  int32_t PageSize;
};
// The size is four integers, 16 bytes.
static_assert(sizeof(MSG_GETROLETOURGROUPS_REQ_T) == 16);

struct MSG_GETROLETOURGROUPS_ITEM_T {
  int32_t TGID;
  char Name[32];
  int32_t HasPerm;
};
// The size is 4 + 32 + 4 = 40.
static_assert(sizeof(MSG_GETROLETOURGROUPS_ITEM_T) == 40);

struct MSG_GETROLETOURGROUPS_RSP_T {
  int32_t Total;
  int32_t Count;
  int32_t Type;
  MSG_GETROLETOURGROUPS_ITEM_T TGs[64];
};
// The size is three integers (12) plus 64 × 40 = 2560, for 2572 in all. The extra Type makes it
// four bytes longer than the usual 8-byte page header.
static_assert(sizeof(MSG_GETROLETOURGROUPS_RSP_T) == 2572);

// This record serves both adding (442) and deleting (443), as the kinds list below shows.
struct MSG_ADDROLETOURGROUP_T {
  int32_t Type;
  int32_t TGID;
  int32_t RoleID;
};
static_assert(sizeof(MSG_ADDROLETOURGROUP_T) == 12);

struct MSG_GETUSERTOURGROUPS_REQ_T {
  char Name[32];
  int32_t Type;
  int32_t StartRow;
  int32_t PageSize;
};
// The size is 32 + 3 × 4 = 44.
static_assert(sizeof(MSG_GETUSERTOURGROUPS_REQ_T) == 44);

struct MSG_GETUSERTOURGROUPS_ITEM_T {
  int32_t TGID;
  char Name[32];
};
// The size is 4 + 32 = 36.
static_assert(sizeof(MSG_GETUSERTOURGROUPS_ITEM_T) == 36);

struct MSG_GETUSERTOURGROUPS_RSP_T {
  int32_t Total;
  int32_t Count;
  int32_t Type;
  MSG_GETUSERTOURGROUPS_ITEM_T TGs[64];
};
// The size is 12 + 64 × 36 = 2316.
static_assert(sizeof(MSG_GETUSERTOURGROUPS_RSP_T) == 2316);

struct MSG_STOPTVWDIV_T {
  int32_t TwID;
  int32_t ScrID;
  int32_t DivNo;
};
// The size is three integers, 12 bytes.
static_assert(sizeof(MSG_STOPTVWDIV_T) == 12);

extern const PtTable kMsgGetroletourgroupsReq;
extern const PtTable kMsgGetroletourgroupsItem;
extern const PtTable kMsgGetroletourgroupsRsp;
extern const PtTable kMsgAddroletourgroupReq;
extern const PtTable kMsgGetusertourgroupsReq;
extern const PtTable kMsgGetusertourgroupsItem;
extern const PtTable kMsgGetusertourgroupsRsp;
extern const PtTable kMsgStoptvwdivReq;

// The kinds (protocol/core/kinds.h).
#define EV_TOUR_GROUPS_KINDS(X, SHARE) \
  X(MSG_GETROLETOURGROUPS, 441, POST, msg_getroletourgroups, REQ(kMsgGetroletourgroupsReq), RSP(kMsgGetroletourgroupsRsp)) \
  X(MSG_ADDROLETOURGROUP,  442, POST, msg_addroletourgroup,  REQ(kMsgAddroletourgroupReq),  NONE)                          \
  SHARE(MSG_DELROLETOURGROUP, 443, POST, post_msg_addroletourgroup)                                                        \
  X(MSG_GETUSERTOURGROUPS, 444, POST, msg_getusertourgroups, REQ(kMsgGetusertourgroupsReq), RSP(kMsgGetusertourgroupsRsp)) \
  X(MSG_STOPTVWDIV,        445, POST, msg_stoptvwdiv,        REQ(kMsgStoptvwdivReq),        NONE)
// Kind 443 has no table of its own: SHARE makes it post through post_msg_addroletourgroup. Kinds
// 442, 443 and 445 expect no answer body, while 441 and 444 answer with a page.
PT_DECLARE_KINDS(EV_TOUR_GROUPS_KINDS);
