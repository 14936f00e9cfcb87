// Record (1006, 1017), picture (1007) and log (1008) queries and file
// deletion (1016).
//
// The query requests hold their conditions in the wrapper Cond and the three
// paging numbers directly under Content; the answers end with the list Items
// (at most 512 entries, counted by RspCount).
#include "protocol/device/dev_query.h"

#include "protocol/core/codec.h"
#include "protocol/device/families.h"

// ---- record queries ------------------------------------------------------------

PT_TABLE(kNetDevRecordQueryCond, NET_DEV_MSG_RECORD_QUERY_REQ_T,
         PT_I32(DetailType),
         PT_I32(RecordType),
         PT_I32(BeginTime),
         PT_I32(EndTime));

// Request of 1006 and 1017.
PT_TABLE(kNetDevMsgRecordQueryReq, NET_DEV_MSG_RECORD_QUERY_REQ_T,
         PT_WRAP("Cond", kNetDevRecordQueryCond),
         PT_I32(BeginNo),
         PT_I32(ReqCount),
         PT_I32(SessionId));

// An entry of Items whose record size is one 32-bit RecordSize. The text Property is the last row
// of each entry.
PT_TABLE(kNetDevRecordItem, NET_DEV_RECORD_ITEM_T,
         PT_I32(RecordType),
         PT_I32(RecordSize),
         PT_I32(BeginTime),
         PT_I32(EndTime),
         PT_TEXT(Property));

// RspCount comes before Items, the list whose length it gives. TotalCount is sent on its own and
// does not bound the list.
PT_TABLE(kNetDevMsgRecordQueryRsp, NET_DEV_MSG_RECORD_QUERY_RSP_T,
         PT_I32(SessionId),
         PT_I32(TotalCount),
         PT_I32(RspCount),
         PT_LIST_STOP(Items, kNetDevRecordItem, RspCount));

// The record size as two 32-bit halves.
PT_TABLE(kNetDevRecordItemV2, NET_DEV_RECORD_ITEM_V2_T,
         PT_I32(RecordType),
         PT_I32(RecordSizeL),
         PT_I32(RecordSizeH),
         PT_I32(BeginTime),
         PT_I32(EndTime),
         PT_TEXT(Property));

// Same shape as the answer above but built on kNetDevRecordItemV2, whose two size halves reach
// past 32 bits. A 5,000,000,000-byte record is 1 × 2^32 + 705,032,704, so one half holds 1 and the
// other 705,032,704.
PT_TABLE(kNetDevMsgRecordQueryV2Rsp, NET_DEV_MSG_RECORD_QUERY_V2_RSP_T,
         PT_I32(SessionId),
         PT_I32(TotalCount),
         PT_I32(RspCount),
         PT_LIST_STOP(Items, kNetDevRecordItemV2, RspCount));

// ---- picture query ---------------------------------------------------------------

PT_TABLE(kNetDevPicQueryCond, NET_DEV_MSG_PIC_QUERY_REQ_T,
         PT_I32(BeginTime),
         PT_I32(EndTime),
         PT_I32(PictureType));

// kNetDevPicQueryCond is bound to the request struct itself. The Cond wrapper therefore reads and
// writes BeginTime, EndTime and PictureType of the same record as the paging rows.
PT_TABLE(kNetDevMsgPicQueryReq, NET_DEV_MSG_PIC_QUERY_REQ_T,
         PT_WRAP("Cond", kNetDevPicQueryCond),
         PT_I32(BeginNo),
         PT_I32(ReqCount),
         PT_I32(SessionId));

// One picture entry. PictureSize is a single 32-bit number, with no split form as in the record
// entries.
PT_TABLE(kNetDevPicItem, NET_DEV_PIC_ITEM_T,
         PT_I32(Time),
         PT_I32(PictureType),
         PT_I32(PictureSize),
         PT_TEXT(Property));

PT_TABLE(kNetDevMsgPicQueryRsp, NET_DEV_MSG_PIC_QUERY_RSP_T,
         PT_I32(SessionId),
         PT_I32(TotalCount),
         PT_I32(RspCount),
         PT_LIST_STOP(Items, kNetDevPicItem, RspCount));

// ---- log query -------------------------------------------------------------------

PT_TABLE(kNetDevLogQueryCond, NET_DEV_MSG_LOG_QUERY_REQ_T,
         PT_I32(BeginTime),
         PT_I32(EndTime),
         PT_I32(MajorType),
         PT_TEXT(UserName),
         PT_GROUP(IpAddr, kNetDevIpAddr));  // a group inside Cond

// Same pattern, with the address nested one level deeper: the IpAddr group sits inside Cond, so
// its IpV4 and IpV6 texts are two elements below Content.
PT_TABLE(kNetDevMsgLogQueryReq, NET_DEV_MSG_LOG_QUERY_REQ_T,
         PT_WRAP("Cond", kNetDevLogQueryCond),
         PT_I32(BeginNo),
         PT_I32(ReqCount),
         PT_I32(SessionId));

// Each log entry carries its own UserName and IpAddr group, the same rows that the request's Cond
// holds.
PT_TABLE(kNetDevLogItem, NET_DEV_LOG_ITEM_T,
         PT_I32(Time),
         PT_I32(MajorType),
         PT_I32(MinorType),
         PT_I32(Args),
         PT_I32(Res),
         PT_TEXT(UserName),
         PT_GROUP(IpAddr, kNetDevIpAddr));  // a group inside Item

PT_TABLE(kNetDevMsgLogQueryRsp, NET_DEV_MSG_LOG_QUERY_RSP_T,
         PT_I32(SessionId),
         PT_I32(TotalCount),
         PT_I32(RspCount),
         PT_LIST_STOP(Items, kNetDevLogItem, RspCount));

// ---- file deletion ---------------------------------------------------------------

PT_TABLE(kNetDevDeleteFileDesc, NET_DEV_MSG_DELETE_FILE_T,
         PT_I32(BeginTime),
         PT_I32(EndTime),
         PT_TEXT(Property));

// FileDesc is a wrapper over the same struct, so BeginTime, EndTime and Property sit one level
// below FileType and RecordType in the message.
PT_TABLE(kNetDevMsgDeleteFile, NET_DEV_MSG_DELETE_FILE_T,
         PT_I32(FileType),
         PT_I32(RecordType),
         PT_WRAP("FileDesc", kNetDevDeleteFileDesc));

// Expands the kind list DEV_QUERY_KINDS with the tables above.
PT_DEVICE_KINDS(DEV_QUERY_KINDS);

// Registers that same kind list.
void pt_register_dev_query() { PT_REGISTER_KINDS(DEV_QUERY_KINDS); }
