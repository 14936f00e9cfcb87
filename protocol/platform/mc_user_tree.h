// What a user may see in the organisation tree: the user's root area, a
// page of child areas, of devices in an area and of channels of a device
// (ids 285 to 288).
#pragma once

#include <cstdint>

#include "protocol/core/kinds.h"
#include "protocol/platform/shared_records.h"

// Answer of 285; item `Area` of the child areas.
struct MSG_GETUSERAREAROOT_RSP_T {
  char AreaID[24];
  char AreaName[32];
  int32_t IsLeaf;
  int32_t IsMP;
};

// Request of 286 and 287.
struct MSG_GETUSERAREAS_REQ_T {
  char AreaID[24];
  char UserName[32];
  int32_t StartRow;
  int32_t PageSize;
};

struct MSG_GETUSERCHNL_REQ_T {
  char DevID[24];
  char UserName[32];
  int32_t Type;  // a content element, apart from the `Type` attribute
  int32_t StartRow;
  int32_t PageSize;
};

// Item `Dev`.
struct MSG_GETUSERAREADEV_ITEM_T {
  char DevID[24];
  char Name[32];
  int32_t Online;
  int32_t ConnType;
  char HwID[32];
};

// Item `Chnl`.
struct MSG_GETUSERCHNL_ITEM_T {
  char ChannelID[24];
  char Name[32];
  char DevID[24];
  int32_t ChnlNo;
  int32_t HasPTZ;
};

struct MSG_GETUSERAREAS_RSP_T {
  int32_t Total;
  int32_t Count;
  MSG_GETUSERAREAROOT_RSP_T ChildAreas[64];
};

struct MSG_GETUSERAREADEV_RSP_T {
  int32_t Total;
  int32_t Count;
  MSG_GETUSERAREADEV_ITEM_T Devs[64];
};

struct MSG_GETUSERCHNL_RSP_T {
  int32_t Total;
  int32_t Count;
  MSG_GETUSERCHNL_ITEM_T Chnls[64];
};

static_assert(sizeof(MSG_GETUSERAREAROOT_RSP_T) == 24 + 32 + 4 + 4);
static_assert(sizeof(MSG_GETUSERAREAS_REQ_T) == 24 + 32 + 4 + 4);
static_assert(sizeof(MSG_GETUSERCHNL_REQ_T) == 24 + 32 + 3 * 4);
static_assert(sizeof(MSG_GETUSERAREADEV_ITEM_T) == 24 + 32 + 4 + 4 + 32);
static_assert(sizeof(MSG_GETUSERCHNL_ITEM_T) == 24 + 32 + 24 + 4 + 4);
static_assert(sizeof(MSG_GETUSERAREAS_RSP_T) == 8 + 64 * 64);
static_assert(sizeof(MSG_GETUSERAREADEV_RSP_T) == 8 + 64 * 96);
static_assert(sizeof(MSG_GETUSERCHNL_RSP_T) == 8 + 64 * 88);

extern const PtTable kMsgGetuserarearootRsp;
extern const PtTable kMsgGetuserareasReq;
extern const PtTable kMsgGetuserareasRsp;
extern const PtTable kMsgGetuserareadevRsp;
extern const PtTable kMsgGetuserchnlReq;
extern const PtTable kMsgGetuserchnlRsp;

// The kinds (protocol/core/kinds.h).
#define MC_USER_TREE_KINDS(X, SHARE)                                                                               \
  X(MSG_GETUSERAREAROOT, 285, POST, msg_getuserarearoot, USE(kPtName),             RSP(kMsgGetuserarearootRsp))   \
  X(MSG_GETUSERAREAS,    286, POST, msg_getuserareas,    REQ(kMsgGetuserareasReq), RSP(kMsgGetuserareasRsp))      \
  X(MSG_GETUSERAREADEV,  287, POST, msg_getuserareadev,  USE(kMsgGetuserareasReq), RSP(kMsgGetuserareadevRsp))    \
  X(MSG_GETUSERCHNL,     288, POST, msg_getuserchnl,     REQ(kMsgGetuserchnlReq),  RSP(kMsgGetuserchnlRsp))
PT_DECLARE_KINDS(MC_USER_TREE_KINDS);
