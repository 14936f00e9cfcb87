// Media distribution servers.
#include "protocol/platform/ds_mds.h"

#include "protocol/core/codec.h"
#include "protocol/platform/families.h"

// Request of 306; the area is given only when a server is added.
PT_TABLE(kMsgAddmdsReq, MSG_ADDMDS_T,
         PT_TEXT(MDSID),
         PT_TEXT(Name),
         PT_I32(ServicePort),
         PT_I32(DevCmdPort),
         PT_I32(DevDataPort),
         PT_I32(KeepAlive),
         PT_TEXT(AreaID));

// Request of 308; without `AreaID`, a change keeps the server's area.
PT_TABLE(kMsgModmdsReq, MSG_MODMDS_T,
         PT_TEXT(MDSID),
         PT_TEXT(Name),
         PT_I32(ServicePort),
         PT_I32(DevCmdPort),
         PT_I32(DevDataPort),
         PT_I32(KeepAlive));

// Request of 309, answered by the device list of ds_devices.
PT_TABLE(kMsgGetmdsdevReq, MSG_GETMDSDEV_REQ_T,
         PT_TEXT(MDSID),
         PT_I32(StartRow),
         PT_I32(PageSize));

// Request of 310: the server's device query with the search text `ExpStr` inserted after `MDSID`.
PT_TABLE(kMsgLookupmdsdevReq, MSG_LOOKUPMDSDEV_REQ_T,
         PT_TEXT(MDSID),
         PT_TEXT(ExpStr),
         PT_I32(StartRow),
         PT_I32(PageSize));

// MDSs/MDS
PT_TABLE(kMsgGetareamdsItem, MSG_GETAREAMDS_ITEM_T,
         PT_TEXT(MDSID),
         PT_TEXT(Name),
         PT_I32(Devs),
         PT_I32(Online),
         PT_I32(ServicePort),
         PT_I32(DevCmdPort),
         PT_I32(DevDataPort),
         PT_I32(KeepAlive),
         PT_TEXT(NATIP),
         PT_TEXT(AreaID),
         PT_TEXT(AreaName));

// Answer of 305; each item adds the server's device count `Devs`, `Online` and `NATIP` to the
// added fields.
PT_TABLE(kMsgGetareamdsRsp, MSG_GETAREAMDS_RSP_T,
         PT_I32(Total),
         PT_I32(Count),
         PT_LIST_FULL("MDSs", MDSs, kMsgGetareamdsItem, Count, "MDS", 0));

// Routes/Route
PT_TABLE(kMsgGetrttableItem, MSG_GETRTTABLE_ITEM_T,
         PT_I32(Type),
         PT_TEXT(CMSIP),
         PT_TEXT(CMSIfName),
         PT_TEXT(CMSNetmask),
         PT_TEXT(MDSIP),
         PT_TEXT(MDSIfName),
         PT_TEXT(MDSNetmask));

// Answer of 312 and also the whole request of 314; `Auto` comes before `Count`, and the struct
// holds 16 routes.
PT_TABLE(kMsgGetrttableRsp, MSG_GETRTTABLE_RSP_T,
         PT_TEXT(MDSID),
         PT_I32(Auto),
         PT_I32(Count),
         PT_LIST_FULL("Routes", Routes, kMsgGetrttableItem, Count, "Route", 0));

// Request of 313, which sends only the server id and `Auto`, with no routes.
PT_TABLE(kMsgSetrttableReq, MSG_SETRTTABLE_T,
         PT_TEXT(MDSID),
         PT_I32(Auto));

// Request of 315: a server and a centre address, answered below with the matching server address
// and its port.
PT_TABLE(kMsgGetmdsaddrReq, MSG_GETMDSADDR_REQ_T,
         PT_TEXT(MDSID),
         PT_TEXT(CMSIP));

PT_TABLE(kMsgGetmdsaddrRsp, MSG_GETMDSADDR_RSP_T,
         PT_TEXT(MDSID),
         PT_TEXT(MDSIP),
         PT_I32(Port));

// IPAddr holds Count, LAN/IP and WAN: the list and the field after it stay
// inside the nested record.
PT_TABLE(kMsgMdsregisterReq, MSG_MDSREGISTER_REQ_T,
         PT_TEXT(MDSID),
         PT_GROUP(IPAddr, kMsgGetcmsipRsp));

// Answer of 316; 317 sends the same request but gets only the UTC time record back.
PT_TABLE(kMsgMdsregisterRsp, MSG_MDSREGISTER_RSP_T,
         PT_I32(ClientPort),
         PT_I32(DevCmdport),  // small p
         PT_I32(DevDataPort),
         PT_I32(KeepAlive),
         PT_I32(UTCTime),
         PT_TEXT(TimeZone),
         PT_TEXT(MCNum));

// Request of 318; `ID` is a bare identifier followed by the port and its `Type`.
PT_TABLE(kMsgPortexceptionReq, MSG_PORTEXCEPTION_T,
         PT_TEXT(ID),
         PT_I32(Port),
         PT_I32(Type));

PT_PLATFORM_KINDS(DS_MDS_KINDS);

// Registers 305 to 318, with 307 going through post_msg_setmdscfg.
void pt_register_ds_mds() { PT_REGISTER_KINDS(DS_MDS_KINDS); }
