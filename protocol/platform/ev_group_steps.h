// Steps of a screen group and what each step shows in the divisions of the
// group's screens (ids 431 to 439). The step list is asked for with the
// member-screen request of the group family; a step is deleted by the
// shared identifier pair. The channel name is `ChannelName` here.
#pragma once

#include <cstdint>

#include "protocol/core/kinds.h"
#include "protocol/platform/ev_groups.h"
#include "protocol/platform/shared_records.h"

// A step is only its id and its interval. The same struct is the element type of
// MSG_GETGROUPSTEPS_RSP_T::Steps.
struct MSG_MODGROUPSTEP_T {
  int32_t StepID;
  int32_t Interval;
};
static_assert(sizeof(MSG_MODGROUPSTEP_T) == 8);

// Total and Count take 8 bytes and 64 steps of 8 bytes follow: 8 + 512 = 520.
struct MSG_GETGROUPSTEPS_RSP_T {
  int32_t Total;
  int32_t Count;
  MSG_MODGROUPSTEP_T Steps[64];
};
static_assert(sizeof(MSG_GETGROUPSTEPS_RSP_T) == 520);

struct MSG_ADDGROUPSTEP_T {
  int32_t GroupID;
  int32_t Interval;
};
static_assert(sizeof(MSG_ADDGROUPSTEP_T) == 8);

// The request pages with StartRow and PageSize through the divisions of one step on one screen.
struct MSG_GETGROUPSTEPINFO_REQ_T {
  int32_t StepID;
  int32_t ScrID;
  int32_t StartRow;
  int32_t PageSize;
};
static_assert(sizeof(MSG_GETGROUPSTEPINFO_REQ_T) == 16);

// Five ints take 20 bytes and the texts 24 + 32 + 24 + 32 = 112, so 20 + 112 = 132. Every char
// size is a multiple of 4, so no padding enters and the assert holds.
struct MSG_GETGROUPSTEPINFO_ITEM_T {
  int32_t StepID;
  int32_t ScrID;
  int32_t DivID;
  int32_t DivNo;
  int32_t Level;
  char ChannelID[24];
  char ChannelName[32];
  char DevID[24];
  char DevName[32];
};
static_assert(sizeof(MSG_GETGROUPSTEPINFO_ITEM_T) == 132);

// 8 + 64 × 132 = 8456.
struct MSG_GETGROUPSTEPINFO_RSP_T {
  int32_t Total;
  int32_t Count;
  MSG_GETGROUPSTEPINFO_ITEM_T Divs[64];
};
static_assert(sizeof(MSG_GETGROUPSTEPINFO_RSP_T) == 8456);

// Four ints and a 24-byte channel id: 16 + 24 = 40.
struct MSG_ADDGROUPSTEPINFO_T {
  int32_t StepID;
  int32_t ScrID;
  int32_t DivID;
  int32_t DivNo;
  char ChannelID[24];
};
static_assert(sizeof(MSG_ADDGROUPSTEPINFO_T) == 40);

// The division is named by DivNo alone, with no DivID, together with the step and the screen.
struct MSG_DELGROUPSTEPINFO_T {
  int32_t StepID;
  int32_t ScrID;
  int32_t DivNo;
};
static_assert(sizeof(MSG_DELGROUPSTEPINFO_T) == 12);

// Changes only the level of the division that StepID, ScrID and DivNo name.
struct MSG_MODGROUPSTEPINFO_T {
  int32_t StepID;
  int32_t ScrID;
  int32_t DivNo;
  int32_t Level;
};
static_assert(sizeof(MSG_MODGROUPSTEPINFO_T) == 16);

// Names only a step and a screen, with no division number.
struct MSG_CLSGROUPSTEPINFO_T {
  int32_t StepID;
  int32_t ScrID;
};
static_assert(sizeof(MSG_CLSGROUPSTEPINFO_T) == 8);

// These tables are defined in ev_group_steps.cpp.
extern const PtTable kMsgModgroupstepReq;
extern const PtTable kMsgGetgroupstepsRsp;
extern const PtTable kMsgAddgroupstepReq;
extern const PtTable kMsgGetgroupstepinfoReq;
extern const PtTable kMsgGetgroupstepinfoItem;
extern const PtTable kMsgGetgroupstepinfoRsp;
extern const PtTable kMsgAddgroupstepinfoReq;
extern const PtTable kMsgDelgroupstepinfoReq;
extern const PtTable kMsgModgroupstepinfoReq;
extern const PtTable kMsgClsgroupstepinfoReq;

// The kinds (protocol/core/kinds.h).
#define EV_GROUP_STEPS_KINDS(X, SHARE) \
  X(MSG_GETGROUPSTEPS,    431, POST, msg_getgroupsteps,    USE(kMsgGetgroupscrsReq),     RSP(kMsgGetgroupstepsRsp))    \
  X(MSG_ADDGROUPSTEP,     432, POST, msg_addgroupstep,     REQ(kMsgAddgroupstepReq),     NONE)                         \
  SHARE(MSG_DELGROUPSTEP, 433, POST, post_msg_delrole)                                                                  \
  X(MSG_MODGROUPSTEP,     434, POST, msg_modgroupstep,     REQ(kMsgModgroupstepReq),     NONE)                         \
  X(MSG_GETGROUPSTEPINFO, 435, POST, msg_getgroupstepinfo, REQ(kMsgGetgroupstepinfoReq), RSP(kMsgGetgroupstepinfoRsp)) \
  X(MSG_ADDGROUPSTEPINFO, 436, POST, msg_addgroupstepinfo, REQ(kMsgAddgroupstepinfoReq), NONE)                         \
  X(MSG_DELGROUPSTEPINFO, 437, POST, msg_delgroupstepinfo, REQ(kMsgDelgroupstepinfoReq), NONE)                         \
  X(MSG_MODGROUPSTEPINFO, 438, POST, msg_modgroupstepinfo, REQ(kMsgModgroupstepinfoReq), NONE)                         \
  X(MSG_CLSGROUPSTEPINFO, 439, POST, msg_clsgroupstepinfo, REQ(kMsgClsgroupstepinfoReq), NONE)
// Kind 431 refers to kMsgGetgroupscrsReq, which is why ev_groups.h is included above.
PT_DECLARE_KINDS(EV_GROUP_STEPS_KINDS);
