// Device search and batch add.
#include "protocol/platform/ds_search.h"

#include "protocol/core/codec.h"
#include "protocol/platform/families.h"

// Request of 291. StartDevID, Incr and Count describe the batch in place of one DevID, and Count
// is the number of devices, not a list bound. UserName and UserPasswd travel in the clear.
PT_TABLE(kMsgAdddevsReq, MSG_ADDDEVS_REQ_T,
         PT_TEXT(StartDevID),
         PT_TEXT(Name),
         PT_I32(Incr),
         PT_I32(Count),
         PT_I32(Proto),
         PT_I32(ConnType),
         PT_I32(KeepAlive),
         PT_I32(AvChnl),
         PT_I32(AiChnl),
         PT_I32(AoChnl),
         PT_I32(DsChnl),
         PT_I32(AuChnl),
         PT_I32(DevPort),
         PT_TEXT(DevIP),
         PT_TEXT(UserName),
         PT_TEXT(UserPasswd),
         PT_TEXT(AGWID),
         PT_TEXT(MDSID),
         PT_TEXT(MSSID),
         PT_TEXT(AreaID));

// Answer of 291: a Count alone.
PT_TABLE(kMsgAdddevsRsp, MSG_ADDDEVS_RSP_T,
         PT_I32(Count));

PT_TABLE(kMsgSearchdevReq, MSG_SEARCHDEV_REQ_T,
         PT_I32(Proto),
         PT_TEXT(AGWID));

// Answer of 296: Count with the Proto and AGWID of the search started, which 297 then names to
// read that search's results.
PT_TABLE(kMsgSearchdevRsp, MSG_SEARCHDEV_RSP_T,
         PT_I32(Count),
         PT_I32(Proto),
         PT_TEXT(AGWID));

// Request of 297. It pages the results of the search on this gateway and protocol.
PT_TABLE(kMsgGetsearchdevReq, MSG_GETSEARCHDEV_REQ_T,
         PT_I32(Proto),
         PT_TEXT(AGWID),
         PT_I32(StartRow),
         PT_I32(PageSize));

// Devs/Dev
PT_TABLE(kMsgGetsearchdevItem, MSG_GETSEARCHDEV_ITEM_T,
         PT_TEXT(Name),
         PT_I32(Proto),
         PT_I32(Type),
         PT_I32(EncChnls),
         PT_TEXT(DevIP),
         PT_I32(DevPort),
         PT_TEXT(HwID),
         PT_TEXT(DevVer),
         PT_I32(Added));

// Answer of 297. Count bounds the Dev items, and each item's Type is its own element.
PT_TABLE(kMsgGetsearchdevRsp, MSG_GETSEARCHDEV_RSP_T,
         PT_I32(Total),
         PT_I32(Count),
         PT_LIST_FULL("Devs", Devs, kMsgGetsearchdevItem, Count, "Dev", 0));

PT_PLATFORM_KINDS(DS_SEARCH_KINDS);

// 298 is registered through SHARE with the single-device add coding.
void pt_register_ds_search() { PT_REGISTER_KINDS(DS_SEARCH_KINDS); }
