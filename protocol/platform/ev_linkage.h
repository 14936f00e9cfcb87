// Alarm linkage channels of the platform (ids 377 to 397): the video, PTZ,
// IO, record and TV-wall linkages of an alarm channel, each kind with a
// list, an add, a delete and a change, and the alarm video notice. A change
// carries its kind's add struct; the delete of every kind but the record
// kind carries MSG_DELALVIDEOCHNL_T. The list items name the device and area
// fields in two orders: DevID, AreaID, DevName, AreaName in the video, record
// and TV-wall items, DevID, DevName, AreaID, AreaName in the PTZ and IO items.
#pragma once

#include <cstdint>

#include "protocol/core/kinds.h"
#include "protocol/platform/shared_records.h"

// 4 + 4 + 24 = 32. The paging fields come first and the alarm channel last.
struct MSG_GETALVIDEOCHNLS_REQ_T {
  int32_t StartRow;
  int32_t PageSize;
  char AlarmChannelID[24];
};
static_assert(sizeof(MSG_GETALVIDEOCHNLS_REQ_T) == 32);

// Two texts (24 + 32), five ints (20) and four texts (24 + 24 + 32 + 32 = 112): 56 + 20 + 112 =
// 188.
struct MSG_GETALVIDEOCHNLS_ITEM_T {
  char ChannelID[24];
  char Name[32];
  int32_t ChnlNo;
  int32_t TimeLen;
  int32_t Level;
  int32_t AlarmType;
  int32_t SubType;
  char DevID[24];
  char AreaID[24];
  char DevName[32];
  char AreaName[32];
};
static_assert(sizeof(MSG_GETALVIDEOCHNLS_ITEM_T) == 188);

// Also 188 bytes. Type and PtzNo take the place of TimeLen and Level, and DevName moves ahead of
// AreaID.
struct MSG_GETALPTZCHNLS_ITEM_T {
  char ChannelID[24];
  char Name[32];
  int32_t ChnlNo;
  int32_t Type;
  int32_t PtzNo;
  int32_t AlarmType;
  int32_t SubType;
  char DevID[24];
  char DevName[32];
  char AreaID[24];
  char AreaName[32];
};
static_assert(sizeof(MSG_GETALPTZCHNLS_ITEM_T) == 188);

// Also 188 bytes. The middle ints are Type and TimeLen.
struct MSG_GETALIOCHNLS_ITEM_T {
  char ChannelID[24];
  char Name[32];
  int32_t ChnlNo;
  int32_t Type;
  int32_t TimeLen;
  int32_t AlarmType;
  int32_t SubType;
  char DevID[24];
  char DevName[32];
  char AreaID[24];
  char AreaName[32];
};
static_assert(sizeof(MSG_GETALIOCHNLS_ITEM_T) == 188);

// 56 + 4 (ChnlNo) + 56 (MSSID, MSSName) + 16 + 112 = 244.
struct MSG_GETALRECCHNLS_ITEM_T {
  char ChannelID[24];
  char Name[32];
  int32_t ChnlNo;
  char MSSID[24];
  char MSSName[32];
  int32_t TimeLen;
  int32_t Level;
  int32_t AlarmType;
  int32_t SubType;
  char DevID[24];
  char AreaID[24];
  char DevName[32];
  char AreaName[32];
};
static_assert(sizeof(MSG_GETALRECCHNLS_ITEM_T) == 244);

// 56 + 8 ints (32) + 112 = 200.
struct MSG_GETALTVWCHNLS_ITEM_T {
  char ChannelID[24];
  char Name[32];
  int32_t ChnlNo;
  int32_t ScrID;
  int32_t DivID;
  int32_t DivNo;
  int32_t TimeLen;
  int32_t Level;
  int32_t AlarmType;
  int32_t SubType;
  char DevID[24];
  char AreaID[24];
  char DevName[32];
  char AreaName[32];
};
static_assert(sizeof(MSG_GETALTVWCHNLS_ITEM_T) == 200);

// 8 + 64 × 188 = 12040. The PTZ and IO responses come to the same size because their items do.
struct MSG_GETALVIDEOCHNLS_RSP_T {
  int32_t Total;
  int32_t Count;
  MSG_GETALVIDEOCHNLS_ITEM_T Chnls[64];
};
static_assert(sizeof(MSG_GETALVIDEOCHNLS_RSP_T) == 12040);

// 8 + 64 × 188 = 12040.
struct MSG_GETALPTZCHNLS_RSP_T {
  int32_t Total;
  int32_t Count;
  MSG_GETALPTZCHNLS_ITEM_T Chnls[64];
};
static_assert(sizeof(MSG_GETALPTZCHNLS_RSP_T) == 12040);

// 8 + 64 × 188 = 12040.
struct MSG_GETALIOCHNLS_RSP_T {
  int32_t Total;
  int32_t Count;
  MSG_GETALIOCHNLS_ITEM_T Chnls[64];
};
static_assert(sizeof(MSG_GETALIOCHNLS_RSP_T) == 12040);

// 8 + 64 × 244 = 15624.
struct MSG_GETALRECCHNLS_RSP_T {
  int32_t Total;
  int32_t Count;
  MSG_GETALRECCHNLS_ITEM_T Chnls[64];
};
static_assert(sizeof(MSG_GETALRECCHNLS_RSP_T) == 15624);

// 8 + 64 × 200 = 12808.
struct MSG_GETALTVWCHNLS_RSP_T {
  int32_t Total;
  int32_t Count;
  MSG_GETALTVWCHNLS_ITEM_T Chnls[64];
};
static_assert(sizeof(MSG_GETALTVWCHNLS_RSP_T) == 12808);

// Two 24-byte ids and four ints: 48 + 16 = 64. Kinds 378 and 380 send this struct.
struct MSG_ADDALVIDEOCHNL_T {
  char AlarmChannelID[24];
  char ChannelID[24];
  int32_t TimeLen;
  int32_t Level;
  int32_t AlarmType;
  int32_t SubType;
};
static_assert(sizeof(MSG_ADDALVIDEOCHNL_T) == 64);

// 48 + 16 = 64. Kinds 383 and 385 send this struct.
struct MSG_ADDALPTZCHNL_T {
  char AlarmChannelID[24];
  char ChannelID[24];
  int32_t Type;
  int32_t PtzNo;
  int32_t AlarmType;
  int32_t SubType;
};
static_assert(sizeof(MSG_ADDALPTZCHNL_T) == 64);

// 48 + 16 = 64. Kinds 387 and 389 send this struct.
struct MSG_ADDALIOCHNL_T {
  char AlarmChannelID[24];
  char ChannelID[24];
  int32_t Type;
  int32_t TimeLen;
  int32_t AlarmType;
  int32_t SubType;
};
static_assert(sizeof(MSG_ADDALIOCHNL_T) == 64);

// Three ids (72) and four ints (16) make 88. Kinds 391 and 393 send this struct.
struct MSG_ADDALRECCHNL_T {
  char AlarmChannelID[24];
  char ChannelID[24];
  char MSSID[24];
  int32_t TimeLen;
  int32_t Level;
  int32_t AlarmType;
  int32_t SubType;
};
static_assert(sizeof(MSG_ADDALRECCHNL_T) == 88);

// 48 + 7 ints (28) = 76. Kinds 395 and 397 send this struct.
struct MSG_ADDALTVWCHNL_T {
  char AlarmChannelID[24];
  char ChannelID[24];
  int32_t ScrID;
  int32_t DivID;
  int32_t DivNo;
  int32_t TimeLen;
  int32_t Level;
  int32_t AlarmType;
  int32_t SubType;
};
static_assert(sizeof(MSG_ADDALTVWCHNL_T) == 76);

// The alarm channel and the linked channel together name one linkage. The struct is 48 bytes.
struct MSG_DELALVIDEOCHNL_T {
  char AlarmChannelID[24];
  char ChannelID[24];
};
static_assert(sizeof(MSG_DELALVIDEOCHNL_T) == 48);

// 72 bytes. The record delete adds MSSID to the pair.
struct MSG_DELALRECCHNL_T {
  char AlarmChannelID[24];
  char ChannelID[24];
  char MSSID[24];
};
static_assert(sizeof(MSG_DELALRECCHNL_T) == 72);

// 24 + 32 + 24 + 32 + 16 = 128.
struct MSG_ALRMVIDEO_T {
  char ChannelID[24];
  char Name[32];
  char AsChannelID[24];
  char AsName[32];
  int32_t TimeLen;
  int32_t Level;
  int32_t AlarmType;
  int32_t SubType;
};
static_assert(sizeof(MSG_ALRMVIDEO_T) == 128);

// These tables are defined in ev_linkage.cpp.
extern const PtTable kMsgGetalvideochnlsReq;
extern const PtTable kMsgGetalvideochnlsItem;
extern const PtTable kMsgGetalptzchnlsItem;
extern const PtTable kMsgGetaliochnlsItem;
extern const PtTable kMsgGetalrecchnlsItem;
extern const PtTable kMsgGetaltvwchnlsItem;
extern const PtTable kMsgGetalvideochnlsRsp;
extern const PtTable kMsgGetalptzchnlsRsp;
extern const PtTable kMsgGetaliochnlsRsp;
extern const PtTable kMsgGetalrecchnlsRsp;
extern const PtTable kMsgGetaltvwchnlsRsp;
extern const PtTable kMsgAddalvideochnlReq;
extern const PtTable kMsgAddalptzchnlReq;
extern const PtTable kMsgAddaliochnlReq;
extern const PtTable kMsgAddalrecchnlReq;
extern const PtTable kMsgAddaltvwchnlReq;
extern const PtTable kMsgDelalvideochnlReq;
extern const PtTable kMsgDelalrecchnlReq;
extern const PtTable kMsgAlrmvideoReq;

// The kinds (protocol/core/kinds.h).
#define EV_LINKAGE_KINDS(X, SHARE) \
  X(MSG_GETALVIDEOCHNLS, 377, POST, msg_getalvideochnls, REQ(kMsgGetalvideochnlsReq), RSP(kMsgGetalvideochnlsRsp)) \
  X(MSG_ADDALVIDEOCHNL,  378, POST, msg_addalvideochnl,  REQ(kMsgAddalvideochnlReq),  NONE)                         \
  X(MSG_DELALVIDEOCHNL,  379, POST, msg_delalvideochnl,  REQ(kMsgDelalvideochnlReq),  NONE)                         \
  SHARE(MSG_MODALVIDEOCHNL, 380, POST, post_msg_addalvideochnl)                                                     \
  X(MSG_ALRMVIDEO,       381, POST, msg_alrmvideo,       REQ(kMsgAlrmvideoReq),       NONE)                         \
  X(MSG_GETALPTZCHNLS,   382, POST, msg_getalptzchnls,   USE(kMsgGetalvideochnlsReq), RSP(kMsgGetalptzchnlsRsp))    \
  X(MSG_ADDALPTZCHNL,    383, POST, msg_addalptzchnl,    REQ(kMsgAddalptzchnlReq),    NONE)                         \
  SHARE(MSG_DELALPTZCHNL, 384, POST, post_msg_delalvideochnl)                                                       \
  SHARE(MSG_MODALPTZCHNL, 385, POST, post_msg_addalptzchnl)                                                         \
  X(MSG_GETALIOCHNLS,    386, POST, msg_getaliochnls,    USE(kMsgGetalvideochnlsReq), RSP(kMsgGetaliochnlsRsp))     \
  X(MSG_ADDALIOCHNL,     387, POST, msg_addaliochnl,     REQ(kMsgAddaliochnlReq),     NONE)                         \
  SHARE(MSG_DELALIOCHNL, 388, POST, post_msg_delalvideochnl)                                                        \
  SHARE(MSG_MODALIOCHNL, 389, POST, post_msg_addaliochnl)                                                           \
  X(MSG_GETALRECCHNLS,   390, POST, msg_getalrecchnls,   USE(kMsgGetalvideochnlsReq), RSP(kMsgGetalrecchnlsRsp))    \
  X(MSG_ADDALRECCHNL,    391, POST, msg_addalrecchnl,    REQ(kMsgAddalrecchnlReq),    NONE)                         \
  X(MSG_DELALRECCHNL,    392, POST, msg_delalrecchnl,    REQ(kMsgDelalrecchnlReq),    NONE)                         \
  SHARE(MSG_MODALRECCHNL, 393, POST, post_msg_addalrecchnl)                                                         \
  X(MSG_GETALTVWCHNLS,   394, POST, msg_getaltvwchnls,   USE(kMsgGetalvideochnlsReq), RSP(kMsgGetaltvwchnlsRsp))    \
  X(MSG_ADDALTVWCHNL,    395, POST, msg_addaltvwchnl,    REQ(kMsgAddaltvwchnlReq),    NONE)                         \
  SHARE(MSG_DELALTVWCHNL, 396, POST, post_msg_delalvideochnl)                                                       \
  SHARE(MSG_MODALTVWCHNL, 397, POST, post_msg_addaltvwchnl)
// Four of the five kinds list with kMsgGetalvideochnlsReq, while each keeps its own response.
PT_DECLARE_KINDS(EV_LINKAGE_KINDS);
