// Hard disks of the storage servers and alarm recording.
#include "protocol/platform/ds_disks.h"

#include "protocol/core/codec.h"
#include "protocol/platform/families.h"

// HDs/HD
PT_TABLE(kMsgGetmssidlehdsItem, MSG_GETMSSIDLEHDS_ITEM_T,
         PT_TEXT(HDName),
         PT_I32(HDID),
         PT_I32(TotalSize),
         PT_I32(UsedSize),
         PT_I32(Status),
         PT_I32(FSType));

// Answer of 342, whose request is only the storage server id; it has `Count` but no `Total`, and
// the struct holds 64 disks.
PT_TABLE(kMsgGetmssidlehdsRsp, MSG_GETMSSIDLEHDS_RSP_T,
         PT_I32(Count),
         PT_LIST_FULL("HDs", HDs, kMsgGetmssidlehdsItem, Count, "HD", 0));

PT_TABLE(kMsgGetgrouphdsReq, MSG_GETGROUPHDS_REQ_T,
         PT_TEXT(MSSID),
         PT_I32(GroupID));

// Answer of 343, which echoes the requested `GroupID` before the list and reuses the idle disk
// item table.
PT_TABLE(kMsgGetgrouphdsRsp, MSG_GETGROUPHDS_RSP_T,
         PT_I32(GroupID),
         PT_I32(Count),
         PT_LIST_FULL("HDs", HDs, kMsgGetmssidlehdsItem, Count, "HD", 0));

// Serves both 344 and 345, since 345 shares post_msg_addgrouphd and sends the same record.
PT_TABLE(kMsgAddgrouphdReq, MSG_ADDGROUPHD_T,
         PT_TEXT(MSSID),
         PT_I32(GroupID),
         PT_I32(HDID));

// Answer of 346 for a server id; it names the disk by `HDName` and `HDID` and gives `Percent`
// done.
PT_TABLE(kMsgGethdfmtprogressRsp, MSG_GETHDFMTPROGRESS_RSP_T,
         PT_TEXT(MSSID),
         PT_TEXT(HDName),
         PT_I32(GroupID),
         PT_I32(HDID),
         PT_I32(Percent));

// Request of 347; the element is `TimeLength`, not the linkage's `TimeLen`.
PT_TABLE(kMsgMssalarmrecReq, MSG_MSSALARMREC_T,
         PT_TEXT(ChannelID),
         PT_I32(SType),
         PT_I32(TimeLength),
         PT_I32(AlarmNo),
         PT_I32(AlarmType),
         PT_I32(SubType));

// MSSs/Mss
PT_TABLE(kMsgGetchnlmssItem, MSG_GETCHNLMSS_ITEM_T,
         PT_TEXT(MSSID),
         PT_TEXT(Name));

// Answer of 348 for a channel id; its struct holds only two `Mss` items.
PT_TABLE(kMsgGetchnlmssRsp, MSG_GETCHNLMSS_RSP_T,
         PT_I32(Count),
         PT_LIST_FULL("MSSs", MSSs, kMsgGetchnlmssItem, Count, "Mss", 0));

PT_PLATFORM_KINDS(DS_DISKS_KINDS);

// Registers 342 to 348, where 345 shares the pair of 344.
void pt_register_ds_disks() { PT_REGISTER_KINDS(DS_DISKS_KINDS); }
