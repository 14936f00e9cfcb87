// Devices registered with the platform.
#include "protocol/platform/ds_devices.h"

#include "protocol/core/codec.h"
#include "protocol/platform/families.h"

// Rows of 289 and of the distribution servers' 305 take this table through USE; `Recursion` is
// coded only as a number.
PT_TABLE(kPtAreaPaging, PT_AREA_PAGING_T,
         PT_TEXT(AreaID),
         PT_I32(Recursion),
         PT_I32(StartRow),
         PT_I32(PageSize));

// Devs/Dev
PT_TABLE(kMsgGetareadevItem, MSG_GETAREADEV_ITEM_T,
         PT_TEXT(DevID),
         PT_TEXT(Name),
         PT_I32(Proto),
         PT_I32(ConnType),
         PT_I32(CTime),
         PT_I32(KeepAlive),
         PT_I32(Online),
         PT_I32(AvChnl),
         PT_I32(AiChnl),
         PT_I32(AoChnl),
         PT_I32(DsChnl),
         PT_I32(AuChnl),
         PT_I32(DevPort),
         PT_TEXT(DevIP),
         PT_TEXT(ProtoName),
         PT_TEXT(HwID),
         PT_TEXT(UserName),
         PT_TEXT(UserPasswd),
         PT_TEXT(AGWID),
         PT_TEXT(MDSID),
         PT_TEXT(AreaID),
         PT_TEXT(AGWName),
         PT_TEXT(MDSName),
         PT_TEXT(AreaName),
         PT_TEXT(Description));

// Answer of 289, 299, 309 and 310. `Count` is the field PT_LIST_FULL names as the number of `Dev`
// items under `Devs`, whose array holds 64.
PT_TABLE(kMsgGetareadevRsp, MSG_GETAREADEV_RSP_T,
         PT_I32(Total),
         PT_I32(Count),
         PT_LIST_FULL("Devs", Devs, kMsgGetareadevItem, Count, "Dev", 0));

// Unlike the list item, this carries `MSSID` and has no `CTime`, `Online`, `ProtoName` or names of
// the gateway, server and area; the search's add (298) sends this record too.
PT_TABLE(kMsgAdddevReq, MSG_ADDDEV_T,
         PT_TEXT(DevID),
         PT_TEXT(Name),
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
         PT_TEXT(HwID),
         PT_TEXT(UserName),
         PT_TEXT(UserPasswd),
         PT_TEXT(AGWID),
         PT_TEXT(MDSID),
         PT_TEXT(MSSID),
         PT_TEXT(AreaID),
         PT_TEXT(Description));

// Changes the connection and login fields; the trailing `UpdateChnlName` sits after `Description`
// on the wire as in the struct.
PT_TABLE(kMsgModdevReq, MSG_MODDEV_T,
         PT_TEXT(DevID),
         PT_TEXT(Name),
         PT_I32(Proto),
         PT_I32(ConnType),
         PT_I32(KeepAlive),
         PT_I32(DevPort),
         PT_TEXT(DevIP),
         PT_TEXT(UserName),
         PT_TEXT(UserPasswd),
         PT_TEXT(AGWID),
         PT_TEXT(MDSID),
         PT_TEXT(AreaID),
         PT_TEXT(Description),
         PT_I32(UpdateChnlName));

// The element is spelled `AVCount`, so the table must keep that spelling to match the peer.
PT_TABLE(kMsgSetdevavchnlsReq, MSG_SETDEVAVCHNLS_T,
         PT_TEXT(DevID),
         PT_I32(AVCount));

// `Recursion` comes between `AreaID` and `ExpStr`, following the area query with the search text
// added; 299 answers with the device list.
PT_TABLE(kMsgLookupdevReq, MSG_LOOKUPDEV_REQ_T,
         PT_TEXT(AreaID),
         PT_I32(Recursion),
         PT_TEXT(ExpStr),
         PT_I32(StartRow),
         PT_I32(PageSize));

// Marshallers over the area query table, which rows of other families name through
// USE(kPtAreaPaging).
PT_MARSHALLER_PAIR(pt_encode_area_paging, pt_decode_area_paging, kPtAreaPaging);

PT_PLATFORM_KINDS(DS_DEVICES_KINDS);

// Registers 289 to 299, where 294 goes through post_msg_deldev.
void pt_register_ds_devices() { PT_REGISTER_KINDS(DS_DEVICES_KINDS); }
