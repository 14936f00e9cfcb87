// Record (1006, 1017), picture (1007) and log (1008) queries and file
// deletion (1016).
#pragma once

#include <cstdint>

#include "protocol/core/kinds.h"
#include "protocol/device/dev_common.h"

// Request of both record queries, 1006 and 1017.
struct NET_DEV_MSG_RECORD_QUERY_REQ_T {
  // The 1017 record query also sends this request, so any change to its fields changes both
  // queries.
  int32_t DetailType;
  int32_t RecordType;
  int32_t BeginTime;
  int32_t EndTime;
  int32_t BeginNo;
  int32_t ReqCount;
  int32_t SessionId;
};

struct NET_DEV_RECORD_ITEM_T {
  int32_t RecordType;
  int32_t RecordSize;
  int32_t BeginTime;
  int32_t EndTime;
  char Property[72];
};

struct NET_DEV_MSG_RECORD_QUERY_RSP_T {
  int32_t SessionId;
  int32_t TotalCount;
  int32_t RspCount;
  // Items has room for 512 entries, so this response is 12 + 512 * 88 = 45068 bytes.
  NET_DEV_RECORD_ITEM_T Items[512];
};

// The V2 item adds RecordSizeH after RecordSizeL, so it is 4 bytes longer than the first item.
struct NET_DEV_RECORD_ITEM_V2_T {
  int32_t RecordType;
  int32_t RecordSizeL;
  int32_t RecordSizeH;
  int32_t BeginTime;
  int32_t EndTime;
  char Property[72];
};

struct NET_DEV_MSG_RECORD_QUERY_V2_RSP_T {
  int32_t SessionId;
  int32_t TotalCount;
  int32_t RspCount;
  // With 92-byte items this response is 12 + 512 * 92 = 47116 bytes.
  NET_DEV_RECORD_ITEM_V2_T Items[512];
};

struct NET_DEV_MSG_PIC_QUERY_REQ_T {
  int32_t BeginTime;
  int32_t EndTime;
  int32_t PictureType;
  int32_t BeginNo;
  int32_t ReqCount;
  int32_t SessionId;
};

struct NET_DEV_PIC_ITEM_T {
  int32_t Time;
  int32_t PictureType;
  int32_t PictureSize;
  char Property[72];
};

struct NET_DEV_MSG_PIC_QUERY_RSP_T {
  int32_t SessionId;
  int32_t TotalCount;
  int32_t RspCount;
  NET_DEV_PIC_ITEM_T Items[512];
};

// Besides the time range, the filter fields MajorType, UserName and IpAddr reappear in each log
// item.
struct NET_DEV_MSG_LOG_QUERY_REQ_T {
  int32_t BeginTime;
  int32_t EndTime;
  int32_t MajorType;
  char UserName[32];
  NET_DEV_IPADDR_T IpAddr;
  int32_t BeginNo;
  int32_t ReqCount;
  int32_t SessionId;
};

struct NET_DEV_LOG_ITEM_T {
  int32_t Time;
  int32_t MajorType;
  int32_t MinorType;
  int32_t Args;
  int32_t Res;
  char UserName[32];
  NET_DEV_IPADDR_T IpAddr;
};

struct NET_DEV_MSG_LOG_QUERY_RSP_T {
  int32_t SessionId;
  int32_t TotalCount;
  int32_t RspCount;
  // 512 log items of 116 bytes make this response 12 + 512 * 116 = 59404 bytes.
  NET_DEV_LOG_ITEM_T Items[512];
};

// Property is 72 bytes here, the same length as in the record and picture items.
struct NET_DEV_MSG_DELETE_FILE_T {
  int32_t FileType;
  int32_t RecordType;
  int32_t BeginTime;
  int32_t EndTime;
  char Property[72];
};

// These asserts pin each layout as a sum with no padding, so a field added, removed or resized
// fails the build here.
static_assert(sizeof(NET_DEV_MSG_RECORD_QUERY_REQ_T) == 28);
static_assert(sizeof(NET_DEV_RECORD_ITEM_T) == 88);
static_assert(sizeof(NET_DEV_MSG_RECORD_QUERY_RSP_T) == 12 + 512 * 88);
static_assert(sizeof(NET_DEV_RECORD_ITEM_V2_T) == 92);
static_assert(sizeof(NET_DEV_MSG_RECORD_QUERY_V2_RSP_T) == 12 + 512 * 92);
static_assert(sizeof(NET_DEV_MSG_PIC_QUERY_REQ_T) == 24);
static_assert(sizeof(NET_DEV_PIC_ITEM_T) == 84);
static_assert(sizeof(NET_DEV_MSG_PIC_QUERY_RSP_T) == 12 + 512 * 84);
// This sum holds only while NET_DEV_IPADDR_T from dev_common.h is 64 bytes: three leading ints, 32
// name bytes, the address, then three trailing ints.
static_assert(sizeof(NET_DEV_MSG_LOG_QUERY_REQ_T) == 12 + 32 + 64 + 12);
// Five ints (20 bytes), the name (32) and the address (64) make 116 bytes, the item size used in
// the log response assert below.
static_assert(sizeof(NET_DEV_LOG_ITEM_T) == 20 + 32 + 64);
static_assert(sizeof(NET_DEV_MSG_LOG_QUERY_RSP_T) == 12 + 512 * 116);
static_assert(sizeof(NET_DEV_MSG_DELETE_FILE_T) == 88);

// The kinds (protocol/core/kinds.h). The second record query asks with the
// request of the first.
#define DEV_QUERY_KINDS(X, SHARE)                                                                                                         \
  X(NET_DEV_MSG_RECORD_QUERY,    1006, POST, net_dev_msg_record_query,    REQ(kNetDevMsgRecordQueryReq), RSP(kNetDevMsgRecordQueryRsp))   \
  X(NET_DEV_MSG_PIC_QUERY,       1007, POST, net_dev_msg_pic_query,       REQ(kNetDevMsgPicQueryReq),    RSP(kNetDevMsgPicQueryRsp))      \
  X(NET_DEV_MSG_LOG_QUERY,       1008, POST, net_dev_msg_log_query,       REQ(kNetDevMsgLogQueryReq),    RSP(kNetDevMsgLogQueryRsp))      \
  X(NET_DEV_MSG_DELETE_FILE,     1016, POST, net_dev_msg_delete_file,     REQ(kNetDevMsgDeleteFile),     NONE)                            \
  X(NET_DEV_MSG_RECORD_QUERY_V2, 1017, POST, net_dev_msg_record_query_v2, USE(kNetDevMsgRecordQueryReq), RSP(kNetDevMsgRecordQueryV2Rsp))
// The second record query is declared with USE of the first query's request table and RSP of its
// own V2 table, so it has no request table of its own; file deletion answers with NONE.
PT_DECLARE_KINDS(DEV_QUERY_KINDS);
