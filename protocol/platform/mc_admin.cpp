// Administration of the centre.
#include "protocol/platform/mc_admin.h"

#include "protocol/core/codec.h"
#include "protocol/platform/families.h"

// Request of kind 204; the answer is the separate kMsgGetnextidRsp table, which carries MCNum
// beside the numeric ID.
PT_TABLE(kMsgGetnextidReq, MSG_GETNEXTID_REQ_T,
         PT_TEXT(AreaID),
         PT_I32(Type));

PT_TABLE(kMsgGetnextidRsp, MSG_GETNEXTID_RSP_T,
         PT_TEXT(MCNum),
         PT_I32(ID));

PT_TABLE(kMsgGetrecoveryhostRsp, MSG_GETRECOVERYHOST_T,
         PT_TEXT(Host),
         PT_I32(Port),
         PT_TEXT(UserName),
         PT_TEXT(Passwd));

// Repeats the four connection fields of the recovery host table and adds FileName; the two tables
// stay separate because their structs differ in size.
PT_TABLE(kMsgSysdbbackupRsp, MSG_SYSDBBACKUP_T,
         PT_TEXT(Host),
         PT_I32(Port),
         PT_TEXT(UserName),
         PT_TEXT(Passwd),
         PT_TEXT(FileName));

// Three kinds share this one table: the request of 210, the request of 215 through the SHARE
// entry, and the answer of 219 through USE. A field added here changes all three messages.
PT_TABLE(kMsgSysdbrecoveryReq, MSG_SYSDBRECOVERY_T,
         PT_TEXT(FileName));

PT_TABLE(kMsgResourceupdatedReq, MSG_RESOURCEUPDATED_T,
         PT_I32(Resource));

PT_TABLE(kMsgSystemauditRsp, MSG_SYSTEMAUDIT_T,
         PT_I32(DevCount),
         PT_I32(AVCount),
         PT_I32(DSCount),
         PT_I32(AICount),
         PT_I32(AOCount));

PT_TABLE(kMsgGetsysupdatepathRsp, MSG_GETSYSUPDATEPATH_T,
         PT_TEXT(Dir));

PT_TABLE(kMsgGetuniquefileReq, MSG_GETUNIQUEFILE_REQ_T,
         PT_I32(FileType));

PT_TABLE(kMsgCheckexistReq, MSG_CHECKEXIST_REQ_T,
         PT_I32(Type),
         PT_TEXT(Name));

PT_TABLE(kMsgCheckexistRsp, MSG_CHECKEXIST_RSP_T,
         PT_I32(Exist));

// This expansion and the registration below both read the one MC_ADMIN_KINDS list, so a kind added
// to that list is picked up by both.
PT_PLATFORM_KINDS(MC_ADMIN_KINDS);

void pt_register_mc_admin() { PT_REGISTER_KINDS(MC_ADMIN_KINDS); }
