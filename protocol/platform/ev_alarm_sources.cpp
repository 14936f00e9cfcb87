// Alarm sources.
#include "protocol/platform/ev_alarm_sources.h"

#include "protocol/core/codec.h"
#include "protocol/platform/families.h"

// Request of 374 and, through SHARE, of 376, so adding and changing a source both send ChannelID
// and PolicyID.
PT_TABLE(kMsgAddalmsrcReq, MSG_ADDALMSRC_T,
         PT_TEXT(ChannelID),
         PT_I32(PolicyID));

PT_TABLE(kMsgGetalmsrcsItem, MSG_GETALMSRCS_ITEM_T,
         PT_TEXT(ChannelID),
         PT_TEXT(Name),
         PT_I32(ChnlNo),
         PT_I32(PolicyID),
         PT_TEXT(PolicyName),
         PT_TEXT(DevID),
         PT_TEXT(DevName),
         PT_TEXT(AreaID),
         PT_TEXT(AreaName));

// Answer of 373, asked with the area paging request. Count bounds the Almsrc items.
PT_TABLE(kMsgGetalmsrcsRsp, MSG_GETALMSRCS_RSP_T,
         PT_I32(Total),
         PT_I32(Count),
         PT_LIST_FULL("Almsrcs", Almsrcs, kMsgGetalmsrcsItem, Count, "Almsrc", 0));

PT_PLATFORM_KINDS(EV_ALARM_SOURCES_KINDS);

// 375 deletes a source with the channel-deletion coding.
void pt_register_ev_alarm_sources() { PT_REGISTER_KINDS(EV_ALARM_SOURCES_KINDS); }
