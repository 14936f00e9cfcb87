// Reaching a channel's media: the media URL of a channel, the parameters of
// a channel with its device and area, and the path of a media URL request
// through a chain of centres (ids 398, 457, 468). The path query carries the
// whole media URL request along as `Orig`, its last element.
#pragma once

#include <cstdint>

#include "protocol/core/kinds.h"
#include "protocol/platform/shared_records.h"

// Request of 398; `Orig` of both directions of 468.
struct MSG_GETMEDIAURL_REQ_T {
  char ChannelID[24];
  char MSSID[24];
  int32_t SType;
  int32_t MType;
  int32_t LType;
  int32_t Start;
  int32_t End;
  int32_t RType;
  char CMSIP[128];
  char Property[128];
};

struct MSG_GETMEDIAURL_RSP_T {
  char ChannelID[24];
  char Url[1024];
  int32_t ChnlNo;
  char ChnlName[32];
  char DecPlug[32];
};

// `ChannelName`, not `ChnlName`; a device name of 24 bytes here.
struct MSG_GETCHNLPARAM_RSP_T {
  char ChannelID[24];
  char ChannelName[32];
  int32_t ChnlNo;
  int32_t HasPTZ;
  char DevID[24];
  char DevName[24];
  char AreaID[24];
  char AreaName[32];
};

// One `Step` of a path.
struct MSG_QUERYURLPATH_ITEM_T {
  char IP[128];
  int32_t Port;
};

struct MSG_QUERYURLPATH_REQ_T {
  char ChannelID[24];
  char CMSIP[128];
  int32_t Count;
  MSG_QUERYURLPATH_ITEM_T Steps[5];
  MSG_GETMEDIAURL_REQ_T Orig;
};

// No `Url` and no outer `ChannelID`; `ChnlName` before `ChnlNo`.
struct MSG_QUERYURLPATH_RSP_T {
  char DevID[24];
  char ChnlName[32];
  int32_t ChnlNo;
  char DecPlug[32];
  int32_t Count;
  MSG_QUERYURLPATH_ITEM_T Steps[5];
  MSG_GETMEDIAURL_REQ_T Orig;
};

static_assert(sizeof(MSG_GETMEDIAURL_REQ_T) == 24 + 24 + 6 * 4 + 128 + 128);
static_assert(sizeof(MSG_GETMEDIAURL_RSP_T) == 24 + 1024 + 4 + 32 + 32);
static_assert(sizeof(MSG_GETCHNLPARAM_RSP_T) == 24 + 32 + 4 + 4 + 24 + 24 + 24 + 32);
static_assert(sizeof(MSG_QUERYURLPATH_ITEM_T) == 128 + 4);
static_assert(sizeof(MSG_QUERYURLPATH_REQ_T) ==
              24 + 128 + 4 + 5 * sizeof(MSG_QUERYURLPATH_ITEM_T) + sizeof(MSG_GETMEDIAURL_REQ_T));
static_assert(sizeof(MSG_QUERYURLPATH_RSP_T) ==
              24 + 32 + 4 + 32 + 4 + 5 * sizeof(MSG_QUERYURLPATH_ITEM_T) + sizeof(MSG_GETMEDIAURL_REQ_T));

extern const PtTable kMsgGetmediaurlReq;
extern const PtTable kMsgGetmediaurlRsp;
extern const PtTable kMsgGetchnlparamRsp;
extern const PtTable kMsgQueryurlpathReq;
extern const PtTable kMsgQueryurlpathRsp;

// The kinds (protocol/core/kinds.h).
#define DS_MEDIA_KINDS(X, SHARE)                                                                            \
  X(MSG_GETMEDIAURL,   398, POST, msg_getmediaurl,   REQ(kMsgGetmediaurlReq),  RSP(kMsgGetmediaurlRsp))     \
  X(MSG_GETCHNLPARAM,  457, POST, msg_getchnlparam,  USE(kPtChannelId),        RSP(kMsgGetchnlparamRsp))    \
  X(MSG_QUERYURLPATH,  468, POST, msg_queryurlpath,  REQ(kMsgQueryurlpathReq), RSP(kMsgQueryurlpathRsp))
PT_DECLARE_KINDS(DS_MEDIA_KINDS);
