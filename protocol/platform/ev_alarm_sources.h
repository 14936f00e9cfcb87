// Alarm sources of the platform: channels that raise alarms, tied to a
// policy (ids 373 to 376), listed by the area query of the devices family.
// Adding and changing a source carry one struct; a source is deleted by the
// channel-deletion pair.
#pragma once

#include <cstdint>

#include "protocol/core/kinds.h"
#include "protocol/platform/ds_devices.h"
#include "protocol/platform/shared_records.h"

struct MSG_ADDALMSRC_T {
  char ChannelID[24];
  int32_t PolicyID;
};
static_assert(sizeof(MSG_ADDALMSRC_T) == 28);

struct MSG_GETALMSRCS_ITEM_T {
  char ChannelID[24];
  char Name[32];
  int32_t ChnlNo;
  int32_t PolicyID;
  char PolicyName[32];
  char DevID[24];
  char DevName[32];
  char AreaID[24];
  char AreaName[32];
};
static_assert(sizeof(MSG_GETALMSRCS_ITEM_T) == 208);

struct MSG_GETALMSRCS_RSP_T {
  int32_t Total;
  int32_t Count;
  MSG_GETALMSRCS_ITEM_T Almsrcs[64];
};
static_assert(sizeof(MSG_GETALMSRCS_RSP_T) == 13320);

extern const PtTable kMsgAddalmsrcReq;
extern const PtTable kMsgGetalmsrcsItem;
extern const PtTable kMsgGetalmsrcsRsp;

// The kinds (protocol/core/kinds.h).
#define EV_ALARM_SOURCES_KINDS(X, SHARE)                                                        \
  X(MSG_GETALMSRCS, 373, POST, msg_getalmsrcs, USE(kPtAreaPaging),    RSP(kMsgGetalmsrcsRsp))  \
  X(MSG_ADDALMSRC,  374, POST, msg_addalmsrc,  REQ(kMsgAddalmsrcReq), NONE)                     \
  SHARE(MSG_DELALMSRC, 375, POST, post_msg_delchnl)                                             \
  SHARE(MSG_MODALMSRC, 376, POST, post_msg_addalmsrc)
PT_DECLARE_KINDS(EV_ALARM_SOURCES_KINDS);
