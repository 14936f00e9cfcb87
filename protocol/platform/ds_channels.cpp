// Channels of the platform's devices.
#include "protocol/platform/ds_channels.h"

#include "protocol/core/codec.h"
#include "protocol/platform/families.h"

// Fields follow MSG_ADDCHNL_T in order; `DevID` names the device the new channel belongs to, and
// the change request below carries no `DevID`.
PT_TABLE(kMsgAddchnlReq, MSG_ADDCHNL_T,
         PT_TEXT(ChannelID),
         PT_TEXT(Name),
         PT_I32(ChnlNo),
         PT_I32(HasPTZ),
         PT_I32(AlarmBypass),
         PT_TEXT(DevID),
         PT_TEXT(MSSID1),
         PT_TEXT(MSSID2));

PT_TABLE(kMsgModchnlReq, MSG_MODCHNL_T,
         PT_TEXT(ChannelID),
         PT_TEXT(Name),
         PT_I32(ChnlNo),
         PT_I32(HasPTZ),
         PT_I32(AlarmBypass),
         PT_TEXT(MSSID1),
         PT_TEXT(MSSID2));

// Request of the channel query 300, which the display family's decoder channel list (408) also
// sends.
PT_TABLE(kMsgGetdevchnlReq, MSG_GETDEVCHNL_REQ_T,
         PT_TEXT(DevID),
         PT_I32(Type),
         PT_I32(StartRow),
         PT_I32(PageSize));

// As the channel query with the search text `ExpStr` after `DevID`; 304 is answered by the same
// channel list table.
PT_TABLE(kMsgLookupchnlReq, MSG_LOOKUPCHNL_REQ_T,
         PT_TEXT(DevID),
         PT_TEXT(ExpStr),
         PT_I32(Type),
         PT_I32(StartRow),
         PT_I32(PageSize));

// Chnls/Chnl
PT_TABLE(kMsgGetdevchnlItem, MSG_GETDEVCHNL_ITEM_T,
         PT_TEXT(ChannelID),
         PT_TEXT(Name),
         PT_I32(ChnlNo),
         PT_I32(HasPTZ),
         PT_I32(AlarmBypass),
         PT_TEXT(DevID),
         PT_TEXT(MSSID1),
         PT_TEXT(MSSID2),
         PT_TEXT(MSSName1),
         PT_TEXT(MSSName2));

// `Total` and `Count` come before the list; `Count` is the field PT_LIST_FULL names as the number
// of `Chnl` items under `Chnls`, an array of 64.
PT_TABLE(kMsgGetdevchnlRsp, MSG_GETDEVCHNL_RSP_T,
         PT_I32(Total),
         PT_I32(Count),
         PT_LIST_FULL("Chnls", Chnls, kMsgGetdevchnlItem, Count, "Chnl", 0));

PT_PLATFORM_KINDS(DS_CHANNELS_KINDS);

// Registers 300 to 304, with 302 going through the shared pair post_msg_delchnl.
void pt_register_ds_channels() { PT_REGISTER_KINDS(DS_CHANNELS_KINDS); }
