// A user's areas, devices and channels.
#include "protocol/platform/mc_user_tree.h"

#include "protocol/core/codec.h"
#include "protocol/platform/families.h"

// Serves both as the answer of 285 and as the `Area` item of the child-area list below, so both
// write the same four fields.
PT_TABLE(kMsgGetuserarearootRsp, MSG_GETUSERAREAROOT_RSP_T,
         PT_TEXT(AreaID),
         PT_TEXT(AreaName),
         PT_I32(IsLeaf),
         PT_I32(IsMP));

// Request of 286 and, through the USE row, of 287 too; for 287 AreaID names the area whose devices
// are listed.
PT_TABLE(kMsgGetuserareasReq, MSG_GETUSERAREAS_REQ_T,
         PT_TEXT(AreaID),
         PT_TEXT(UserName),
         PT_I32(StartRow),
         PT_I32(PageSize));

// StartRow and PageSize pick a page of the device's channels; an answer holds at most 64.
PT_TABLE(kMsgGetuserchnlReq, MSG_GETUSERCHNL_REQ_T,
         PT_TEXT(DevID),
         PT_TEXT(UserName),
         PT_I32(Type),
         PT_I32(StartRow),
         PT_I32(PageSize));

// Devs/Dev
PT_TABLE(kMsgGetuserareadevItem, MSG_GETUSERAREADEV_ITEM_T,
         PT_TEXT(DevID),
         PT_TEXT(Name),
         PT_I32(Online),
         PT_I32(ConnType),
         PT_TEXT(HwID));

// Chnls/Chnl
PT_TABLE(kMsgGetuserchnlItem, MSG_GETUSERCHNL_ITEM_T,
         PT_TEXT(ChannelID),
         PT_TEXT(Name),
         PT_TEXT(DevID),
         PT_I32(ChnlNo),
         PT_I32(HasPTZ));

// ChildAreas/Area
PT_TABLE(kMsgGetuserareasRsp, MSG_GETUSERAREAS_RSP_T,
         PT_I32(Total),
         PT_I32(Count),
         PT_LIST_FULL("ChildAreas", ChildAreas, kMsgGetuserarearootRsp, Count, "Area", 0));

// Only Count decides how many `Dev` items are coded; Total travels as a separate value.
PT_TABLE(kMsgGetuserareadevRsp, MSG_GETUSERAREADEV_RSP_T,
         PT_I32(Total),
         PT_I32(Count),
         PT_LIST_FULL("Devs", Devs, kMsgGetuserareadevItem, Count, "Dev", 0));

// Items are `Chnl` elements under `Chnls`, at most 64 per answer struct.
PT_TABLE(kMsgGetuserchnlRsp, MSG_GETUSERCHNL_RSP_T,
         PT_I32(Total),
         PT_I32(Count),
         PT_LIST_FULL("Chnls", Chnls, kMsgGetuserchnlItem, Count, "Chnl", 0));

PT_PLATFORM_KINDS(MC_USER_TREE_KINDS);

void pt_register_mc_user_tree() { PT_REGISTER_KINDS(MC_USER_TREE_KINDS); }
