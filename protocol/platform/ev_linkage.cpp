// Alarm linkage channels.
#include "protocol/platform/ev_linkage.h"

#include "protocol/core/codec.h"
#include "protocol/platform/families.h"

// Kinds 377, 382, 386, 390 and 394 all use this table as their request, so every linkage list
// pages by the same StartRow, PageSize and AlarmChannelID.
PT_TABLE(kMsgGetalvideochnlsReq, MSG_GETALVIDEOCHNLS_REQ_T,
         PT_I32(StartRow),
         PT_I32(PageSize),
         PT_TEXT(AlarmChannelID));

// The fields follow MSG_GETALVIDEOCHNLS_ITEM_T, with DevID and AreaID before DevName and AreaName.
PT_TABLE(kMsgGetalvideochnlsItem, MSG_GETALVIDEOCHNLS_ITEM_T,
         PT_TEXT(ChannelID),
         PT_TEXT(Name),
         PT_I32(ChnlNo),
         PT_I32(TimeLen),
         PT_I32(Level),
         PT_I32(AlarmType),
         PT_I32(SubType),
         PT_TEXT(DevID),
         PT_TEXT(AreaID),
         PT_TEXT(DevName),
         PT_TEXT(AreaName));

// Here DevName follows DevID and comes before AreaID, as in MSG_GETALPTZCHNLS_ITEM_T. Copying the
// video table's order would not match this struct.
PT_TABLE(kMsgGetalptzchnlsItem, MSG_GETALPTZCHNLS_ITEM_T,
         PT_TEXT(ChannelID),
         PT_TEXT(Name),
         PT_I32(ChnlNo),
         PT_I32(Type),
         PT_I32(PtzNo),
         PT_I32(AlarmType),
         PT_I32(SubType),
         PT_TEXT(DevID),
         PT_TEXT(DevName),
         PT_TEXT(AreaID),
         PT_TEXT(AreaName));

// The IO item carries Type and TimeLen but no Level, and keeps the PTZ item's DevID, DevName,
// AreaID, AreaName order.
PT_TABLE(kMsgGetaliochnlsItem, MSG_GETALIOCHNLS_ITEM_T,
         PT_TEXT(ChannelID),
         PT_TEXT(Name),
         PT_I32(ChnlNo),
         PT_I32(Type),
         PT_I32(TimeLen),
         PT_I32(AlarmType),
         PT_I32(SubType),
         PT_TEXT(DevID),
         PT_TEXT(DevName),
         PT_TEXT(AreaID),
         PT_TEXT(AreaName));

// MSSID and MSSName sit between ChnlNo and TimeLen, ahead of the video-style tail.
PT_TABLE(kMsgGetalrecchnlsItem, MSG_GETALRECCHNLS_ITEM_T,
         PT_TEXT(ChannelID),
         PT_TEXT(Name),
         PT_I32(ChnlNo),
         PT_TEXT(MSSID),
         PT_TEXT(MSSName),
         PT_I32(TimeLen),
         PT_I32(Level),
         PT_I32(AlarmType),
         PT_I32(SubType),
         PT_TEXT(DevID),
         PT_TEXT(AreaID),
         PT_TEXT(DevName),
         PT_TEXT(AreaName));

// ScrID, DivID and DivNo place the linked channel on a screen division, ahead of the video-style
// tail.
PT_TABLE(kMsgGetaltvwchnlsItem, MSG_GETALTVWCHNLS_ITEM_T,
         PT_TEXT(ChannelID),
         PT_TEXT(Name),
         PT_I32(ChnlNo),
         PT_I32(ScrID),
         PT_I32(DivID),
         PT_I32(DivNo),
         PT_I32(TimeLen),
         PT_I32(Level),
         PT_I32(AlarmType),
         PT_I32(SubType),
         PT_TEXT(DevID),
         PT_TEXT(AreaID),
         PT_TEXT(DevName),
         PT_TEXT(AreaName));

// All five list responses share one shape: Total, Count, then a 64-slot array written under
// "Chnls"/"Chnl". Only the item table differs.
PT_TABLE(kMsgGetalvideochnlsRsp, MSG_GETALVIDEOCHNLS_RSP_T,
         PT_I32(Total),
         PT_I32(Count),
         PT_LIST_FULL("Chnls", Chnls, kMsgGetalvideochnlsItem, Count, "Chnl", 0));

PT_TABLE(kMsgGetalptzchnlsRsp, MSG_GETALPTZCHNLS_RSP_T,
         PT_I32(Total),
         PT_I32(Count),
         PT_LIST_FULL("Chnls", Chnls, kMsgGetalptzchnlsItem, Count, "Chnl", 0));

PT_TABLE(kMsgGetaliochnlsRsp, MSG_GETALIOCHNLS_RSP_T,
         PT_I32(Total),
         PT_I32(Count),
         PT_LIST_FULL("Chnls", Chnls, kMsgGetaliochnlsItem, Count, "Chnl", 0));

PT_TABLE(kMsgGetalrecchnlsRsp, MSG_GETALRECCHNLS_RSP_T,
         PT_I32(Total),
         PT_I32(Count),
         PT_LIST_FULL("Chnls", Chnls, kMsgGetalrecchnlsItem, Count, "Chnl", 0));

PT_TABLE(kMsgGetaltvwchnlsRsp, MSG_GETALTVWCHNLS_RSP_T,
         PT_I32(Total),
         PT_I32(Count),
         PT_LIST_FULL("Chnls", Chnls, kMsgGetaltvwchnlsItem, Count, "Chnl", 0));

// Kind 380 reaches this table through post_msg_addalvideochnl, so a field added here also changes
// the video change request.
PT_TABLE(kMsgAddalvideochnlReq, MSG_ADDALVIDEOCHNL_T,
         PT_TEXT(AlarmChannelID),
         PT_TEXT(ChannelID),
         PT_I32(TimeLen),
         PT_I32(Level),
         PT_I32(AlarmType),
         PT_I32(SubType));

// Kind 385 carries this table as well, through post_msg_addalptzchnl.
PT_TABLE(kMsgAddalptzchnlReq, MSG_ADDALPTZCHNL_T,
         PT_TEXT(AlarmChannelID),
         PT_TEXT(ChannelID),
         PT_I32(Type),
         PT_I32(PtzNo),
         PT_I32(AlarmType),
         PT_I32(SubType));

// Kind 389 carries this table as well, through post_msg_addaliochnl.
PT_TABLE(kMsgAddaliochnlReq, MSG_ADDALIOCHNL_T,
         PT_TEXT(AlarmChannelID),
         PT_TEXT(ChannelID),
         PT_I32(Type),
         PT_I32(TimeLen),
         PT_I32(AlarmType),
         PT_I32(SubType));

// Kind 393 carries this table as well. MSSID is the only text beyond the two channel ids.
PT_TABLE(kMsgAddalrecchnlReq, MSG_ADDALRECCHNL_T,
         PT_TEXT(AlarmChannelID),
         PT_TEXT(ChannelID),
         PT_TEXT(MSSID),
         PT_I32(TimeLen),
         PT_I32(Level),
         PT_I32(AlarmType),
         PT_I32(SubType));

// Kind 397 carries this table as well. ScrID, DivID and DivNo name the target division.
PT_TABLE(kMsgAddaltvwchnlReq, MSG_ADDALTVWCHNL_T,
         PT_TEXT(AlarmChannelID),
         PT_TEXT(ChannelID),
         PT_I32(ScrID),
         PT_I32(DivID),
         PT_I32(DivNo),
         PT_I32(TimeLen),
         PT_I32(Level),
         PT_I32(AlarmType),
         PT_I32(SubType));

// Kinds 379, 384, 388 and 396 send this pair. Kind 392 has its own table with MSSID.
PT_TABLE(kMsgDelalvideochnlReq, MSG_DELALVIDEOCHNL_T,
         PT_TEXT(AlarmChannelID),
         PT_TEXT(ChannelID));

PT_TABLE(kMsgDelalrecchnlReq, MSG_DELALRECCHNL_T,
         PT_TEXT(AlarmChannelID),
         PT_TEXT(ChannelID),
         PT_TEXT(MSSID));

// Pairs the alarm channel and its name with the channel in AsChannelID and AsName. Kind 381 sends
// it and expects no response.
PT_TABLE(kMsgAlrmvideoReq, MSG_ALRMVIDEO_T,
         PT_TEXT(ChannelID),
         PT_TEXT(Name),
         PT_TEXT(AsChannelID),
         PT_TEXT(AsName),
         PT_I32(TimeLen),
         PT_I32(Level),
         PT_I32(AlarmType),
         PT_I32(SubType));

// The kinds come from the header's EV_LINKAGE_KINDS, which the registration below expands again.
PT_PLATFORM_KINDS(EV_LINKAGE_KINDS);

void pt_register_ev_linkage() { PT_REGISTER_KINDS(EV_LINKAGE_KINDS); }
