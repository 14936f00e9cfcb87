// Division layouts and screen control.
#include "protocol/platform/ev_divisions.h"

#include "protocol/core/codec.h"
#include "protocol/platform/families.h"

PT_TABLE(kMsgGetdivsItem, MSG_GETDIVS_ITEM_T,
         PT_I32(ID),
         PT_TEXT(Name));

// List of division layouts. Count bounds the Div items, each holding an ID and a Name.
PT_TABLE(kMsgGetdivsRsp, MSG_GETDIVS_RSP_T,
         PT_I32(Total),
         PT_I32(Count),
         PT_LIST_FULL("Divs", Divs, kMsgGetdivsItem, Count, "Div", 0));

PT_TABLE(kMsgGetscreenstatReq, MSG_GETSCREENSTAT_REQ_T,
         PT_I32(ScrID));

PT_TABLE(kMsgGetscreenstatItem, MSG_GETSCREENSTAT_ITEM_T,
         PT_I32(DivNo),
         PT_I32(Type),
         PT_TEXT(Name),
         PT_I32(Result),
         PT_TEXT(ChnlName),
         PT_I32(ChnlNo),
         PT_I32(Level));

// Screen state. FullScreenInfo is one nested record with the same layout as a list item, coded
// whether or not IsFullScreen is set. Count bounds only the States list.
PT_TABLE(kMsgGetscreenstatRsp, MSG_GETSCREENSTAT_RSP_T,
         PT_I32(DivID),
         PT_I32(IsLocked),
         PT_I32(IsFullScreen),
         PT_GROUP(FullScreenInfo, kMsgGetscreenstatItem),
         PT_I32(Count),
         PT_LIST_FULL("States", States, kMsgGetscreenstatItem, Count, "St", 0));

// Play notice. Count comes before the States list it bounds, and KeepOther follows the list.
PT_TABLE(kMsgTvwplaynotifyReq, MSG_TVWPLAYNOTIFY_T,
         PT_I32(TwID),
         PT_I32(ScrID),
         PT_I32(DivID),
         PT_I32(Count),
         PT_LIST_FULL("States", States, kMsgGetscreenstatItem, Count, "St", 0),
         PT_I32(KeepOther));

// Switches screen ScrID to layout DivID.
PT_TABLE(kMsgChangedivmodeReq, MSG_CHANGEDIVMODE_T,
         PT_I32(ScrID),
         PT_I32(DivID));

// DivNo names one division of the screen's current layout.
PT_TABLE(kMsgEnterfullmodeReq, MSG_ENTERFULLMODE_T,
         PT_I32(ScrID),
         PT_I32(DivNo));

// Steps one division of a layout to the channel ChannelID at the given Level.
PT_TABLE(kMsgTvwstepplayReq, MSG_TVWSTEPPLAY_T,
         PT_I32(ScrID),
         PT_I32(DivID),
         PT_I32(DivNo),
         PT_TEXT(ChannelID),
         PT_I32(Level));

PT_PLATFORM_KINDS(EV_DIVISIONS_KINDS);

void pt_register_ev_divisions() { PT_REGISTER_KINDS(EV_DIVISIONS_KINDS); }
