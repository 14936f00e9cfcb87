// TV walls, screens and decoders.
#include "protocol/platform/ev_tvwalls.h"

#include "protocol/core/codec.h"
#include "protocol/platform/families.h"

// This table is also each item of the wall list below, so a listed wall has the shape of a 402
// request.
PT_TABLE(kMsgModtvwallReq, MSG_MODTVWALL_T,
         PT_I32(ID),
         PT_TEXT(Name),
         PT_I32(Lines),
         PT_I32(Columns));

PT_TABLE(kMsgGettvwallsRsp, MSG_GETTVWALLS_RSP_T,
         PT_I32(Total),
         PT_I32(Count),
         PT_LIST_FULL("Tws", Tws, kMsgModtvwallReq, Count, "Tw", 0));

PT_TABLE(kMsgGetscreensReq, MSG_GETSCREENS_REQ_T,
         PT_I32(TwID),
         PT_I32(StartRow),
         PT_I32(PageSize));

// The screen item has twelve fields and is the largest record of this family. It mixes the
// screen's position fields with channel and device text.
PT_TABLE(kMsgGetscreensItem, MSG_GETSCREENS_ITEM_T,
         PT_I32(ID),
         PT_TEXT(ChannelID),
         PT_TEXT(ChnlName),
         PT_I32(ChnlNo),
         PT_TEXT(DevName),
         PT_I32(Type),
         PT_TEXT(DevIP),
         PT_I32(X),
         PT_I32(Y),
         PT_I32(Length),
         PT_I32(Width),
         PT_I32(Online));

// Lines and Columns come before Total and Count here. Unlike the other answers, this page header
// is four integers long.
PT_TABLE(kMsgGetscreensRsp, MSG_GETSCREENS_RSP_T,
         PT_I32(Lines),
         PT_I32(Columns),
         PT_I32(Total),
         PT_I32(Count),
         PT_LIST_FULL("Scrs", Scrs, kMsgGetscreensItem, Count, "Scr", 0));

// Adding and changing a screen carry the same fields. The only difference is that adding names the
// wall by TwID, while changing names the screen by ID.
PT_TABLE(kMsgAddscreenReq, MSG_ADDSCREEN_REQ_T,
         PT_I32(TwID),
         PT_TEXT(ChannelID),
         PT_I32(X),
         PT_I32(Y),
         PT_I32(Length),
         PT_I32(Width));

PT_TABLE(kMsgModscreenReq, MSG_MODSCREEN_T,
         PT_I32(ID),
         PT_TEXT(ChannelID),
         PT_I32(X),
         PT_I32(Y),
         PT_I32(Length),
         PT_I32(Width));

// One decoder entry of the 407 answer, which is asked for with the shared paging record.
PT_TABLE(kMsgGetdisdevItem, MSG_GETDISDEV_ITEM_T,
         PT_TEXT(DevID),
         PT_TEXT(DevName),
         PT_I32(Type),
         PT_TEXT(DevIP));

PT_TABLE(kMsgGetdisdevRsp, MSG_GETDISDEV_RSP_T,
         PT_I32(Total),
         PT_I32(Count),
         PT_LIST_FULL("Decs", Decs, kMsgGetdisdevItem, Count, "Dec", 0));

// One channel entry of the 408 answer. It carries DevID, so each channel names its decoder.
PT_TABLE(kMsgGetdischnlsItem, MSG_GETDISCHNLS_ITEM_T,
         PT_TEXT(ChannelID),
         PT_TEXT(ChnlName),
         PT_I32(ChnlNo),
         PT_I32(Inuse),
         PT_TEXT(DevID));

PT_TABLE(kMsgGetdischnlsRsp, MSG_GETDISCHNLS_RSP_T,
         PT_I32(Total),
         PT_I32(Count),
         PT_LIST_FULL("Chnls", Chnls, kMsgGetdischnlsItem, Count, "Chnl", 0));

// Kinds 401 and 405 have no table in this file, because they post through post_msg_delrole.
PT_PLATFORM_KINDS(EV_TVWALLS_KINDS);

void pt_register_ev_tvwalls() { PT_REGISTER_KINDS(EV_TVWALLS_KINDS); }
