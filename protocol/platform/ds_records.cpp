// Recordings and IP-SAN storage of the storage servers.
#include "protocol/platform/ds_records.h"

#include "protocol/core/codec.h"
#include "protocol/platform/families.h"

// Request of 349: one channel on one server, filtered by file type, record type and a UTC range,
// then paged by StartRow and PageSize.
PT_TABLE(kMsgGetrecordlistReq, MSG_GETRECORDLIST_REQ_T,
         PT_TEXT(MSSID),
         PT_TEXT(ChannelID),
         PT_I32(FileType),
         PT_I32(RecType),
         PT_I32(UTCBegin),
         PT_I32(UTCEnd),
         PT_I32(StartRow),
         PT_I32(PageSize));

// Records/Rec
PT_TABLE(kMsgGetrecordlistItem, MSG_GETRECORDLIST_ITEM_T,
         PT_I32(Type),
         PT_I32(Size),
         PT_I32(Begin),
         PT_I32(End),
         PT_TEXT(Property));

// Answer of 349. Count bounds the Rec items; Total counts every match.
PT_TABLE(kMsgGetrecordlistRsp, MSG_GETRECORDLIST_RSP_T,
         PT_I32(Total),
         PT_I32(Count),
         PT_LIST_FULL("Records", Records, kMsgGetrecordlistItem, Count, "Rec", 0));

// State/St, ChannelID alone
PT_TABLE(kMsgGetrecordstateReq, MSG_GETRECORDSTATE_REQ_T,
         PT_TEXT(MSSID),
         PT_I32(Count),
         PT_LIST_FULL("State", State, kPtChannelId, Count, "St", 0));

// State/St with a State inside
PT_TABLE(kMsgGetrecordstateItem, MSG_GETRECORDSTATE_ITEM_T,
         PT_TEXT(ChannelID),
         PT_I32(State));

// Answer of 350. The name State is used twice: the list container is State, and each St item holds
// a number also named State. The request's St items hold ChannelID alone.
PT_TABLE(kMsgGetrecordstateRsp, MSG_GETRECORDSTATE_RSP_T,
         PT_TEXT(MSSID),
         PT_I32(Count),
         PT_LIST_FULL("State", State, kMsgGetrecordstateItem, Count, "St", 0));

// Answer of 352, a single element named exist in lower case.
PT_TABLE(kMsgTestiscsicapRsp, MSG_TESTISCSICAP_RSP_T,
         PT_I32(exist));

// Answer of 353 and, through USE, request of 354, so a name read can be sent back unchanged to set
// it.
PT_TABLE(kMsgGetinitiatornameRsp, MSG_GETINITIATORNAME_RSP_T,
         PT_TEXT(MSSID),
         PT_TEXT(InitiatorName));

// IPSANS/IPSAN
PT_TABLE(kMsgGetipsanhostsItem, MSG_GETIPSANHOSTS_ITEM_T,
         PT_TEXT(HostIP),
         PT_I32(HostPort));

// Answer of 355. There is no Total, and the struct holds at most 16 hosts.
PT_TABLE(kMsgGetipsanhostsRsp, MSG_GETIPSANHOSTS_RSP_T,
         PT_I32(Count),
         PT_LIST_FULL("IPSANS", IPSANS, kMsgGetipsanhostsItem, Count, "IPSAN", 0));

PT_TABLE(kMsgAddipsanhostReq, MSG_ADDIPSANHOST_T,
         PT_TEXT(MSSID),
         PT_TEXT(HostIP),
         PT_I32(HostPort));

// Request of 357 and, through USE, of 358, so listing a host's targets names the host exactly as
// removing it does.
PT_TABLE(kMsgDelipsanhostReq, MSG_DELIPSANHOST_T,
         PT_TEXT(MSSID),
         PT_TEXT(HostIP));

// Targets/target
PT_TABLE(kMsgGethosttargetsItem, MSG_GETHOSTTARGETS_ITEM_T,
         PT_TEXT(TargetName),
         PT_I32(State));

// Answer of 358. Items are named target in lower case, and the struct holds eight.
PT_TABLE(kMsgGethosttargetsRsp, MSG_GETHOSTTARGETS_RSP_T,
         PT_I32(Count),
         PT_LIST_FULL("Targets", Targets, kMsgGethosttargetsItem, Count, "target", 0));

// Request of 359: Disable, one host and one target name.
PT_TABLE(kMsgDisabletargetReq, MSG_DISABLETARGET_T,
         PT_TEXT(MSSID),
         PT_I32(Disable),
         PT_TEXT(HostIP),
         PT_TEXT(TargetName));

PT_PLATFORM_KINDS(DS_RECORDS_KINDS);

void pt_register_ds_records() { PT_REGISTER_KINDS(DS_RECORDS_KINDS); }
