// Event notices, the operation log and stored notices.
#include "protocol/platform/ev_notices.h"

#include "protocol/core/codec.h"
#include "protocol/platform/families.h"

// Fields are listed in the struct's member order. PT_I32 and PT_TEXT take only the member, so each
// element bears the member's own name. Data is the one field that goes through PT_BYTES rather
// than PT_TEXT.
PT_TABLE(kMsgSysmessageReq, MSG_SYSMESSAGE_T,
         PT_I32(MsgNo),
         PT_I32(Type),
         PT_I32(SubType),
         PT_I32(UTCTime),
         PT_I32(Target),
         PT_I32(Level),
         PT_TEXT(TID),
         PT_TEXT(TName),
         PT_BYTES(Data));

// The alarm notice adds channel and device text to the six integers. This table is also each entry
// of the 371 answer below, so a stored alarm notice has the same elements as a pushed one.
PT_TABLE(kMsgAlmmessageReq, MSG_ALMMESSAGE_T,
         PT_I32(MsgNo),
         PT_I32(Type),
         PT_I32(SubType),
         PT_I32(UTCTime),
         PT_I32(Action),
         PT_I32(ChnlNo),
         PT_TEXT(ChannelID),
         PT_TEXT(ChnlName),
         PT_TEXT(DevID),
         PT_TEXT(DevName),
         PT_BYTES(Data));

PT_TABLE(kMsgGetuseroplogReq, MSG_GETUSEROPLOG_REQ_T,
         PT_TEXT(UserName),
         PT_I32(StartUTC),
         PT_I32(EndUTC),
         PT_I32(StartRow),
         PT_I32(PageSize));

// This is one row of the operation log. It is used only as the item table of the answer below.
PT_TABLE(kMsgGetuseroplogItem, MSG_GETUSEROPLOG_ITEM_T,
         PT_I32(ItemID),
         PT_TEXT(NickName),
         PT_TEXT(NATIP),
         PT_I32(OpID),
         PT_I32(OpTime),
         PT_I32(OpResult));

// Count is the field that gives how many Log elements sit under Logs. The struct has room for 64
// of them.
PT_TABLE(kMsgGetuseroplogRsp, MSG_GETUSEROPLOG_RSP_T,
         PT_I32(Total),
         PT_I32(Count),
         PT_LIST_FULL("Logs", Logs, kMsgGetuseroplogItem, Count, "Log", 0));

PT_TABLE(kMsgGetalarmmsgsReq, MSG_GETALARMMSGS_REQ_T,
         PT_I32(Start),
         PT_I32(End),
         PT_TEXT(ChannelID),
         PT_I32(AlarmType),
         PT_I32(SubType),
         PT_I32(StartRow),
         PT_I32(PageSize));

PT_TABLE(kMsgGetalarmmsgsRsp, MSG_GETALARMMSGS_RSP_T,
         PT_I32(Total),
         PT_I32(Count),
         PT_LIST_FULL("Msgs", Msgs, kMsgAlmmessageReq, Count, "Msg", 0));

// The system-notice query filters by Ttype, TID and Level, where the alarm query above filters by
// ChannelID, AlarmType and SubType.
PT_TABLE(kMsgGetsysmsgsReq, MSG_GETSYSMSGS_REQ_T,
         PT_I32(Start),
         PT_I32(End),
         PT_I32(Ttype),
         PT_TEXT(TID),
         PT_I32(Level),
         PT_I32(StartRow),
         PT_I32(PageSize));

// The list reuses the 205 notice table, so each stored system notice carries the same nine
// elements as a pushed one.
PT_TABLE(kMsgGetsysmsgsRsp, MSG_GETSYSMSGS_RSP_T,
         PT_I32(Total),
         PT_I32(Count),
         PT_LIST_FULL("Msgs", Msgs, kMsgSysmessageReq, Count, "Msg", 0));

PT_PLATFORM_KINDS(EV_NOTICES_KINDS);

void pt_register_ev_notices() { PT_REGISTER_KINDS(EV_NOTICES_KINDS); }
