// Hard disks of the storage servers and alarm recording: a server's idle
// disks, the disks of a disk group, adding a disk to a group and taking it
// out, the progress of a disk format, alarm recording of a channel and the
// servers that record a channel (ids 342 to 348).
#pragma once

#include <cstdint>

#include "protocol/core/kinds.h"
#include "protocol/platform/ds_mss.h"

// One `HD` of the answers of 342 and 343.
struct MSG_GETMSSIDLEHDS_ITEM_T {
  char HDName[16];
  int32_t HDID;
  int32_t TotalSize;
  int32_t UsedSize;
  int32_t Status;
  int32_t FSType;
};

struct MSG_GETMSSIDLEHDS_RSP_T {
  int32_t Count;
  MSG_GETMSSIDLEHDS_ITEM_T HDs[64];
};

struct MSG_GETGROUPHDS_REQ_T {
  char MSSID[24];
  int32_t GroupID;
};

struct MSG_GETGROUPHDS_RSP_T {
  int32_t GroupID;
  int32_t Count;
  MSG_GETMSSIDLEHDS_ITEM_T HDs[64];
};

// Request of 344 (into the group) and 345 (out of it).
struct MSG_ADDGROUPHD_T {
  char MSSID[24];
  int32_t GroupID;
  int32_t HDID;
};

struct MSG_GETHDFMTPROGRESS_RSP_T {
  char MSSID[24];
  char HDName[16];
  int32_t GroupID;
  int32_t HDID;
  int32_t Percent;
};

// `TimeLength`, not the `TimeLen` of the alarm linkage.
struct MSG_MSSALARMREC_T {
  char ChannelID[24];
  int32_t SType;
  int32_t TimeLength;
  int32_t AlarmNo;
  int32_t AlarmType;
  int32_t SubType;
};

// One `Mss` (not `MSS`) of the servers recording a channel.
struct MSG_GETCHNLMSS_ITEM_T {
  char MSSID[24];
  char Name[32];
};

struct MSG_GETCHNLMSS_RSP_T {
  int32_t Count;
  MSG_GETCHNLMSS_ITEM_T MSSs[2];
};

static_assert(sizeof(MSG_GETMSSIDLEHDS_ITEM_T) == 16 + 5 * 4);
static_assert(sizeof(MSG_GETMSSIDLEHDS_RSP_T) == 4 + 64 * sizeof(MSG_GETMSSIDLEHDS_ITEM_T));
static_assert(sizeof(MSG_GETGROUPHDS_REQ_T) == 24 + 4);
static_assert(sizeof(MSG_GETGROUPHDS_RSP_T) == 8 + 64 * sizeof(MSG_GETMSSIDLEHDS_ITEM_T));
static_assert(sizeof(MSG_ADDGROUPHD_T) == 24 + 8);
static_assert(sizeof(MSG_GETHDFMTPROGRESS_RSP_T) == 24 + 16 + 3 * 4);
static_assert(sizeof(MSG_MSSALARMREC_T) == 24 + 5 * 4);
static_assert(sizeof(MSG_GETCHNLMSS_ITEM_T) == 24 + 32);
static_assert(sizeof(MSG_GETCHNLMSS_RSP_T) == 4 + 2 * sizeof(MSG_GETCHNLMSS_ITEM_T));

extern const PtTable kMsgGetmssidlehdsRsp;
extern const PtTable kMsgGetgrouphdsReq;
extern const PtTable kMsgGetgrouphdsRsp;
extern const PtTable kMsgAddgrouphdReq;
extern const PtTable kMsgGethdfmtprogressRsp;
extern const PtTable kMsgMssalarmrecReq;
extern const PtTable kMsgGetchnlmssRsp;

// The kinds (protocol/core/kinds.h). Taking a disk out of a group is coded
// by the pair of putting one in.
#define DS_DISKS_KINDS(X, SHARE)                                                                                 \
  X(MSG_GETMSSIDLEHDS,    342, POST, msg_getmssidlehds,    USE(kPtMssId),          RSP(kMsgGetmssidlehdsRsp))    \
  X(MSG_GETGROUPHDS,      343, POST, msg_getgrouphds,      REQ(kMsgGetgrouphdsReq), RSP(kMsgGetgrouphdsRsp))     \
  X(MSG_ADDGROUPHD,       344, POST, msg_addgrouphd,       REQ(kMsgAddgrouphdReq), NONE)                         \
  SHARE(MSG_DELGROUPHD, 345, POST, post_msg_addgrouphd)                                                          \
  X(MSG_GETHDFMTPROGRESS, 346, POST, msg_gethdfmtprogress, USE(kPtMssId),          RSP(kMsgGethdfmtprogressRsp)) \
  X(MSG_MSSALARMREC,      347, POST, msg_mssalarmrec,      REQ(kMsgMssalarmrecReq), NONE)                        \
  X(MSG_GETCHNLMSS,       348, POST, msg_getchnlmss,       USE(kPtChannelId),      RSP(kMsgGetchnlmssRsp))
PT_DECLARE_KINDS(DS_DISKS_KINDS);
