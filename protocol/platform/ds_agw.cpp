// Access gateways.
#include "protocol/platform/ds_agw.h"

#include "protocol/core/codec.h"
#include "protocol/platform/families.h"

// Request of 361, 84 bytes.
PT_TABLE(kMsgAddagwReq, MSG_ADDAGW_T,
         PT_TEXT(AGWID),
         PT_TEXT(Name),
         PT_I32(KeepAlive),
         PT_TEXT(AreaID));

// Request of 363. It has the add request's leading entries but no AreaID.
PT_TABLE(kMsgModagwReq, MSG_MODAGW_T,
         PT_TEXT(AGWID),
         PT_TEXT(Name),
         PT_I32(KeepAlive));

// AGWs/AGW
PT_TABLE(kMsgGetareaagwItem, MSG_GETAREAAGW_ITEM_T,
         PT_TEXT(AGWID),
         PT_TEXT(Name),
         PT_I32(Devs),  // a number here
         PT_I32(Online),
         PT_I32(KeepAlive),
         PT_TEXT(NATIP),
         PT_TEXT(AreaID),
         PT_TEXT(AreaName));

// Answer of 360: Total and Count, then up to 64 AGW items under an AGWs element, as many as Count
// gives.
PT_TABLE(kMsgGetareaagwRsp, MSG_GETAREAAGW_RSP_T,
         PT_I32(Total),
         PT_I32(Count),
         PT_LIST_FULL("AGWs", AGWs, kMsgGetareaagwItem, Count, "AGW", 0));

// Answer of 367. Its request carries only the gateway id through kPtAgwId.
PT_TABLE(kMsgAgwregisterRsp, MSG_AGWREGISTER_RSP_T,
         PT_I32(KeepAlive),
         PT_I32(UTCTime),
         PT_TEXT(TimeZone),
         PT_TEXT(MCNum));

// Request of 364: the gateway, the protocol and a page given by StartRow and PageSize.
PT_TABLE(kMsgGetagwdevsReq, MSG_GETAGWDEVS_REQ_T,
         PT_TEXT(AGWID),
         PT_I32(Proto),
         PT_I32(StartRow),
         PT_I32(PageSize));

// Request of 365: the page request of 364 with ExpStr added after AGWID.
PT_TABLE(kMsgLookupagwdevsReq, MSG_LOOKUPAGWDEVS_REQ_T,
         PT_TEXT(AGWID),
         PT_TEXT(ExpStr),
         PT_I32(Proto),
         PT_I32(StartRow),
         PT_I32(PageSize));

// Devs/Dev
PT_TABLE(kMsgGetagwdevsItem, MSG_GETAGWDEVS_ITEM_T,
         PT_TEXT(DevID),
         PT_TEXT(Name),
         PT_I32(Online),
         PT_I32(Proto),
         PT_TEXT(ProtoName),
         PT_TEXT(DevIP),
         PT_I32(DevPort),
         PT_TEXT(UserName),
         PT_TEXT(UserPasswd),
         PT_TEXT(AreaName));

// One answer table serves 364 through RSP and 365 through USE. It holds up to 64 Dev items under
// Devs, counted by Count.
PT_TABLE(kMsgGetagwdevsRsp, MSG_GETAGWDEVS_RSP_T,
         PT_I32(Total),
         PT_I32(Count),
         PT_LIST_FULL("Devs", Devs, kMsgGetagwdevsItem, Count, "Dev", 0));

// Request of 366 and, through USE, answer of 370, whose request is only the device id.
PT_TABLE(kMsgModagwdevReq, MSG_MODAGWDEV_T,
         PT_TEXT(DevID),
         PT_I32(Proto),
         PT_TEXT(DevIP),
         PT_I32(DevPort),
         PT_TEXT(UserName),
         PT_TEXT(UserPasswd));

// Expands kinds 360 to 370, with 362 and 369 shared with other kinds' handlers.
PT_PLATFORM_KINDS(DS_AGW_KINDS);

// Registers from the same list, shared entries included.
void pt_register_ds_agw() { PT_REGISTER_KINDS(DS_AGW_KINDS); }
