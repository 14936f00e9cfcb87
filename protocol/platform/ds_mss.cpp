// Media storage servers.
#include "protocol/platform/ds_mss.h"

#include "protocol/core/codec.h"
#include "protocol/platform/families.h"

// Identifier record of one storage server: a single text field of 24 bytes. It is the request of
// deletion (321), registration (332) and keepalive (333), and of the disk and IP-SAN queries
// outside this family.
PT_TABLE(kPtMssId, PT_MSS_ID_T,
         PT_TEXT(MSSID));

// Request of 320. It has the same fields as the change request below plus AreaID, so a change sent
// by 322 cannot move a server to another area.
PT_TABLE(kMsgAddmssReq, MSG_ADDMSS_T,
         PT_TEXT(MSSID),
         PT_TEXT(Name),
         PT_I32(KeepAlive),
         PT_I32(RunningMode),
         PT_TEXT(AreaID));

PT_TABLE(kMsgModmssReq, MSG_MODMSS_T,
         PT_TEXT(MSSID),
         PT_TEXT(Name),
         PT_I32(KeepAlive),
         PT_I32(RunningMode));

// MSSs/MSS
PT_TABLE(kMsgGetareamssItem, MSG_GETAREAMSS_ITEM_T,
         PT_TEXT(MSSID),
         PT_TEXT(Name),
         PT_I32(Chnls),  // a number here
         PT_I32(KeepAlive),
         PT_I32(RunningMode),
         PT_I32(Online),
         PT_TEXT(NATIP),
         PT_TEXT(AreaID),
         PT_TEXT(AreaName));

// Answer of 319, asked with the area paging request. Count, not Total, bounds how many MSS items
// are coded, so Total may be larger than the page that travels.
PT_TABLE(kMsgGetareamssRsp, MSG_GETAREAMSS_RSP_T,
         PT_I32(Total),
         PT_I32(Count),
         PT_LIST_FULL("MSSs", MSSs, kMsgGetareamssItem, Count, "MSS", 0));

// One request table serves 323, 335 and 340, whose three answers differ, so any field added here
// is sent by all three kinds.
PT_TABLE(kMsgGetmsschnlsReq, MSG_GETMSSCHNLS_REQ_T,
         PT_TEXT(MSSID),
         PT_I32(StartRow),
         PT_I32(PageSize));

// Request of 324: the paging fields of 323 plus the search text ExpStr. Its answer is coded by the
// five-field channel list of 323.
PT_TABLE(kMsgLookupmsschnlsReq, MSG_LOOKUPMSSCHNLS_REQ_T,
         PT_TEXT(MSSID),
         PT_TEXT(ExpStr),
         PT_I32(StartRow),
         PT_I32(PageSize));

// Chnls/Chnl, five fields
PT_TABLE(kMsgGetmsschnlsItem, MSG_GETMSSCHNLS_ITEM_T,
         PT_TEXT(ChannelID),
         PT_TEXT(Name),
         PT_I32(ChnlNo),
         PT_TEXT(DevID),
         PT_TEXT(DevName));

// Answer of 323 and, through USE, of 324. Each Chnl has five fields, unlike the Chnl of 335's
// answer, which holds ChannelID alone.
PT_TABLE(kMsgGetmsschnlsRsp, MSG_GETMSSCHNLS_RSP_T,
         PT_I32(Total),
         PT_I32(Count),
         PT_LIST_FULL("Chnls", Chnls, kMsgGetmsschnlsItem, Count, "Chnl", 0));

// Answer of 332: the running mode and keepalive the server should use, and the time it should
// take.
PT_TABLE(kMsgMssregisterRsp, MSG_MSSREGISTER_RSP_T,
         PT_I32(RunningMode),
         PT_I32(KeepAlive),
         PT_I32(UTCTime),
         PT_TEXT(TimeZone),
         PT_TEXT(MCNum));

// Request of 334, a bare running mode with no server identifier.
PT_TABLE(kMsgMssrunningmodechgReq, MSG_MSSRUNNINGMODECHG_T,
         PT_I32(RunningMode));

// Chnls/Chnl, ChannelID alone
PT_TABLE(kMsgMssgetchnlsRsp, MSG_MSSGETCHNLS_RSP_T,
         PT_I32(Total),
         PT_I32(Count),
         PT_LIST_FULL("Chnls", Chnls, kPtChannelId, Count, "Chnl", 0));

PT_TABLE(kMsgMssgetchnldetailReq, MSG_MSSGETCHNLDETAIL_REQ_T,
         PT_TEXT(MSSID),
         PT_TEXT(ChannelID));

// Answer of 336: the record settings of one channel.
PT_TABLE(kMsgMssgetchnldetailRsp, MSG_MSSGETCHNLDETAIL_RSP_T,
         PT_TEXT(ChannelID),
         PT_I32(PolicyID),
         PT_I32(SType),
         PT_I32(PrerecSec));

// Notice of 339, sent with NONE as its answer.
PT_TABLE(kMsgMsschnlchgReq, MSG_MSSCHNLCHG_T,
         PT_TEXT(ChannelID),
         PT_I32(PolicyChanged));

// MDSs/MDS
PT_TABLE(kMsgMssgetallmdsItem, MSG_MSSGETALLMDS_ITEM_T,
         PT_TEXT(MDSID),
         PT_TEXT(Name));

// Answer of 340, although its request is the paged channel request of 323.
PT_TABLE(kMsgMssgetallmdsRsp, MSG_MSSGETALLMDS_RSP_T,
         PT_I32(Total),
         PT_I32(Count),
         PT_LIST_FULL("MDSs", MDSs, kMsgMssgetallmdsItem, Count, "MDS", 0));

PT_MARSHALLER_PAIR(pt_encode_mss_id, pt_decode_mss_id, kPtMssId);

PT_PLATFORM_KINDS(DS_MSS_KINDS);

// All rows of DS_MSS_KINDS are registered, including 341, whose request and answer are both NONE.
void pt_register_ds_mss() { PT_REGISTER_KINDS(DS_MSS_KINDS); }
