// Electronic maps.
#include "protocol/platform/ev_maps.h"

#include "protocol/core/codec.h"
#include "protocol/platform/families.h"

// The same table is the item table of kMsgGetchildmapRsp, so a child map is listed with the same
// six fields as the root map.
PT_TABLE(kMsgGetmaprootRsp, MSG_GETMAPROOT_T,
         PT_TEXT(MapName),
         PT_TEXT(MapID),
         PT_I32(MapType),
         PT_TEXT(AreaName),
         PT_TEXT(AreaID),
         PT_TEXT(Location));

// Kind 452 uses this table as its request as well, listing the channels of the map named by MapID
// page by page.
PT_TABLE(kMsgGetchildmapReq, MSG_GETCHILDMAP_REQ_T,
         PT_TEXT(MapID),
         PT_I32(StartRow),
         PT_I32(PageSize));

PT_TABLE(kMsgGetchildmapRsp, MSG_GETCHILDMAP_RSP_T,
         PT_I32(Total),
         PT_I32(Count),
         PT_LIST_FULL("Maps", Maps, kMsgGetmaprootRsp, Count, "Map", 0));

PT_TABLE(kMsgGetmapserverReq, MSG_GETMAPSERVER_REQ_T,
         PT_I32(MapType));

// MapType is echoed back beside Host, Port, UserName and Passwd.
PT_TABLE(kMsgGetmapserverRsp, MSG_GETMAPSERVER_RSP_T,
         PT_I32(MapType),
         PT_TEXT(Host),
         PT_I32(Port),
         PT_TEXT(UserName),
         PT_TEXT(Passwd));

PT_TABLE(kMsgAddmapReq, MSG_ADDMAP_REQ_T,
         PT_TEXT(MapName),
         PT_I32(MapType),
         PT_TEXT(ParentMapID),
         PT_TEXT(AreaID),
         PT_TEXT(Location));

// Kind 450 uses this table as its request as well, so a delete sends only the MapID that kind 449
// returned.
PT_TABLE(kMsgAddmapRsp, MSG_ADDMAP_RSP_T,
         PT_TEXT(MapID));

PT_TABLE(kMsgModmapReq, MSG_MODMAP_T,
         PT_TEXT(MapID),
         PT_TEXT(MapName));

// AreaID appears in this listed item but not in MSG_ADDMAPCHNL_T.
PT_TABLE(kMsgGetmapchnlsItem, MSG_GETMAPCHNLS_ITEM_T,
         PT_TEXT(ChannelID),
         PT_TEXT(Name),
         PT_TEXT(AreaID),
         PT_TEXT(X),
         PT_TEXT(Y),
         PT_TEXT(Z));

PT_TABLE(kMsgGetmapchnlsRsp, MSG_GETMAPCHNLS_RSP_T,
         PT_I32(Total),
         PT_I32(Count),
         PT_LIST_FULL("Chnls", Chnls, kMsgGetmapchnlsItem, Count, "Chnl", 0));

// Kind 455 reaches this table through post_msg_addmapchnl, so placing and moving a channel send
// the same fields.
PT_TABLE(kMsgAddmapchnlReq, MSG_ADDMAPCHNL_T,
         PT_TEXT(MapID),
         PT_TEXT(ChannelID),
         PT_I32(X),
         PT_I32(Y),
         PT_I32(Z));

// Removes one channel from one map, named by MapID and ChannelID.
PT_TABLE(kMsgDelmapchnlReq, MSG_DELMAPCHNL_T,
         PT_TEXT(MapID),
         PT_TEXT(ChannelID));

// AreaID and ChnlType narrow the list, and StartRow and PageSize page through it.
PT_TABLE(kMsgGetareaunmapchnlsReq, MSG_GETAREAUNMAPCHNLS_REQ_T,
         PT_TEXT(AreaID),
         PT_I32(ChnlType),
         PT_I32(StartRow),
         PT_I32(PageSize));

PT_TABLE(kMsgGetareaunmapchnlsItem, MSG_GETAREAUNMAPCHNLS_ITEM_T,
         PT_TEXT(ChannelID),
         PT_TEXT(Name));

PT_TABLE(kMsgGetareaunmapchnlsRsp, MSG_GETAREAUNMAPCHNLS_RSP_T,
         PT_I32(Total),
         PT_I32(Count),
         PT_LIST_FULL("Chnls", Chnls, kMsgGetareaunmapchnlsItem, Count, "Chnl", 0));

// The kinds come from the header's EV_MAPS_KINDS, which the registration below expands again.
PT_PLATFORM_KINDS(EV_MAPS_KINDS);

void pt_register_ev_maps() { PT_REGISTER_KINDS(EV_MAPS_KINDS); }
