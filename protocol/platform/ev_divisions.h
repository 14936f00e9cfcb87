// Division layouts and what the screens of a TV wall show (ids 409 to 416):
// the layouts, a screen's state, the play notice of its divisions, its
// layout, full-screen mode, clearing a division and playing one channel
// into one. Leaving full-screen mode carries the screen-state request, and
// clearing a division the full-screen request under its own wire name.
#pragma once

#include <cstdint>

#include "protocol/core/kinds.h"
#include "protocol/platform/shared_records.h"

struct MSG_GETDIVS_ITEM_T {
  int32_t ID;
  char Name[32];
};
static_assert(sizeof(MSG_GETDIVS_ITEM_T) == 36);

struct MSG_GETDIVS_RSP_T {
  int32_t Total;
  int32_t Count;
  MSG_GETDIVS_ITEM_T Divs[64];
};
static_assert(sizeof(MSG_GETDIVS_RSP_T) == 2312);

struct MSG_GETSCREENSTAT_REQ_T {
  int32_t ScrID;
};
static_assert(sizeof(MSG_GETSCREENSTAT_REQ_T) == 4);

struct MSG_GETSCREENSTAT_ITEM_T {
  int32_t DivNo;
  int32_t Type;
  char Name[32];
  int32_t Result;
  char ChnlName[32];
  int32_t ChnlNo;
  int32_t Level;
};
static_assert(sizeof(MSG_GETSCREENSTAT_ITEM_T) == 84);

struct MSG_GETSCREENSTAT_RSP_T {
  int32_t DivID;
  int32_t IsLocked;
  int32_t IsFullScreen;
  MSG_GETSCREENSTAT_ITEM_T FullScreenInfo;
  int32_t Count;
  MSG_GETSCREENSTAT_ITEM_T States[64];
};
static_assert(sizeof(MSG_GETSCREENSTAT_RSP_T) == 5476);

struct MSG_TVWPLAYNOTIFY_T {
  int32_t TwID;
  int32_t ScrID;
  int32_t DivID;
  int32_t Count;
  MSG_GETSCREENSTAT_ITEM_T States[64];
  int32_t KeepOther;
};
static_assert(sizeof(MSG_TVWPLAYNOTIFY_T) == 5396);

struct MSG_CHANGEDIVMODE_T {
  int32_t ScrID;
  int32_t DivID;
};
static_assert(sizeof(MSG_CHANGEDIVMODE_T) == 8);

struct MSG_ENTERFULLMODE_T {
  int32_t ScrID;
  int32_t DivNo;
};
static_assert(sizeof(MSG_ENTERFULLMODE_T) == 8);

struct MSG_TVWSTEPPLAY_T {
  int32_t ScrID;
  int32_t DivID;
  int32_t DivNo;
  char ChannelID[24];
  int32_t Level;
};
static_assert(sizeof(MSG_TVWSTEPPLAY_T) == 40);

extern const PtTable kMsgGetdivsItem;
extern const PtTable kMsgGetdivsRsp;
extern const PtTable kMsgGetscreenstatReq;
extern const PtTable kMsgGetscreenstatItem;
extern const PtTable kMsgGetscreenstatRsp;
extern const PtTable kMsgTvwplaynotifyReq;
extern const PtTable kMsgChangedivmodeReq;
extern const PtTable kMsgEnterfullmodeReq;
extern const PtTable kMsgTvwstepplayReq;

// The kinds (protocol/core/kinds.h).
#define EV_DIVISIONS_KINDS(X, SHARE) \
  X(MSG_GETDIVS,       409, POST, msg_getdivs,       USE(kPtPaging),             RSP(kMsgGetdivsRsp))       \
  X(MSG_GETSCREENSTAT, 410, POST, msg_getscreenstat, REQ(kMsgGetscreenstatReq),  RSP(kMsgGetscreenstatRsp)) \
  X(MSG_TVWPLAYNOTIFY, 411, POST, msg_tvwplaynotify, REQ(kMsgTvwplaynotifyReq),  NONE)                      \
  X(MSG_CHANGEDIVMODE, 412, POST, msg_changedivmode, REQ(kMsgChangedivmodeReq),  NONE)                      \
  X(MSG_ENTERFULLMODE, 413, POST, msg_enterfullmode, REQ(kMsgEnterfullmodeReq),  NONE)                      \
  X(MSG_EXITFULLMODE,  414, POST, msg_exitfullmode,  USE(kMsgGetscreenstatReq),  NONE)                      \
  SHARE(MSG_CLEARDIV, 415, POST, post_msg_enterfullmode)                                                    \
  X(MSG_TVWSTEPPLAY,   416, POST, msg_tvwstepplay,   REQ(kMsgTvwstepplayReq),    NONE)
PT_DECLARE_KINDS(EV_DIVISIONS_KINDS);
