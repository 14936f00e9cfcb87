// Tours played in the divisions of TV wall screens (ids 417 to 423): the
// tour list, adding (the pair of adding a TV wall: a name out, the new
// identifier back), deleting and renaming a tour, reading and writing its
// steps, and playing it in one division.
#pragma once

#include <cstdint>

#include "protocol/core/kinds.h"
#include "protocol/platform/ev_tvwalls.h"
#include "protocol/platform/shared_records.h"

struct MSG_MODTOUR_T {
  int32_t TourID;
  char Name[32];
};
static_assert(sizeof(MSG_MODTOUR_T) == 36);

struct MSG_GETTOURS_RSP_T {
  int32_t Total;
  int32_t Count;
  MSG_MODTOUR_T Tours[64];
};
static_assert(sizeof(MSG_GETTOURS_RSP_T) == 2312);

struct MSG_GETTOURCFG_REQ_T {
  int32_t TourID;
  int32_t StartRow;
  int32_t PageSize;
};
static_assert(sizeof(MSG_GETTOURCFG_REQ_T) == 12);

struct MSG_GETTOURCFG_ITEM_T {
  int32_t TourID;
  int32_t StepNo;
  char ChnlName[32];
  char ChannelID[24];
  int32_t Level;
  int32_t Interval;
};
static_assert(sizeof(MSG_GETTOURCFG_ITEM_T) == 72);

struct MSG_GETTOURCFG_RSP_T {
  int32_t Total;
  int32_t Count;
  MSG_GETTOURCFG_ITEM_T Steps[64];
};
static_assert(sizeof(MSG_GETTOURCFG_RSP_T) == 4616);

struct MSG_SETTOURCFG_T {
  int32_t TourID;
  int32_t Total;
  int32_t StartRow;
  int32_t Count;
  MSG_GETTOURCFG_ITEM_T Steps[64];
};
static_assert(sizeof(MSG_SETTOURCFG_T) == 4624);

struct MSG_PLAYTOUR_T {
  int32_t ScrID;
  int32_t DivID;
  int32_t DivNo;
  int32_t TourID;
};
static_assert(sizeof(MSG_PLAYTOUR_T) == 16);

extern const PtTable kMsgModtourReq;
extern const PtTable kMsgGettoursRsp;
extern const PtTable kMsgGettourcfgReq;
extern const PtTable kMsgGettourcfgItem;
extern const PtTable kMsgGettourcfgRsp;
extern const PtTable kMsgSettourcfgReq;
extern const PtTable kMsgPlaytourReq;

// The kinds (protocol/core/kinds.h).
#define EV_TOURS_KINDS(X, SHARE) \
  X(MSG_GETTOURS,   417, POST, msg_gettours,   USE(kPtPaging),          RSP(kMsgGettoursRsp))   \
  SHARE(MSG_ADDTOUR, 418, POST, post_msg_addtvwall)                                               \
  SHARE(MSG_DELTOUR, 419, POST, post_msg_delrole)                                                 \
  X(MSG_MODTOUR,    420, POST, msg_modtour,    REQ(kMsgModtourReq),     NONE)                   \
  X(MSG_GETTOURCFG, 421, POST, msg_gettourcfg, REQ(kMsgGettourcfgReq),  RSP(kMsgGettourcfgRsp)) \
  X(MSG_SETTOURCFG, 422, POST, msg_settourcfg, REQ(kMsgSettourcfgReq),  NONE)                   \
  X(MSG_PLAYTOUR,   423, POST, msg_playtour,   REQ(kMsgPlaytourReq),    NONE)
PT_DECLARE_KINDS(EV_TOURS_KINDS);
