// User accounts of the centre.
#include "protocol/platform/mc_users.h"

#include "protocol/core/codec.h"
#include "protocol/platform/families.h"

// Request of 280, and of 282 through the SHARE row on post_msg_adduser; also the `User` item of
// the list answer, so listed users carry Passwd too.
PT_TABLE(kMsgAdduserReq, MSG_ADDUSER_T,
         PT_TEXT(Name),
         PT_TEXT(Passwd),
         PT_TEXT(NickName),
         PT_I32(Sex),
         PT_I32(Rank),
         PT_I32(Role),
         PT_I32(Department),
         PT_I32(State),
         PT_I32(CTime),
         PT_I32(ExpireUtcTime),
         PT_I32(ShareCount),
         PT_I32(Authorized),
         PT_TEXT(Phone),
         PT_TEXT(Email),
         PT_TEXT(Description));

// The old and the new password travel side by side as plain text fields.
PT_TABLE(kMsgModuserpasswdReq, MSG_MODUSERPASSWD_T,
         PT_TEXT(Name),
         PT_TEXT(OldPasswd),
         PT_TEXT(NewPasswd));

// StartRow and PageSize page the logins of the user named by Name.
PT_TABLE(kMsgGetuseronlinesReq, MSG_GETUSERONLINES_REQ_T,
         PT_TEXT(Name),
         PT_I32(StartRow),
         PT_I32(PageSize));

// Sessions/Session
PT_TABLE(kMsgGetuseronlinesItem, MSG_GETUSERONLINES_ITEM_T,
         PT_TEXT(Name),
         PT_TEXT(Session),
         PT_I32(Type),
         PT_I32(OnlineSecs),
         PT_TEXT(NATIP));

// Users/User
PT_TABLE(kMsgGetusersRsp, MSG_GETUSERS_RSP_T,
         PT_I32(Total),
         PT_I32(Count),
         PT_LIST_FULL("Users", Users, kMsgAdduserReq, Count, "User", 0));

// Each `Session` item holds an inner `Session` text field; Count sets how many items are coded.
PT_TABLE(kMsgGetuseronlinesRsp, MSG_GETUSERONLINES_RSP_T,
         PT_I32(Total),
         PT_I32(Count),
         PT_LIST_FULL("Sessions", Sessions, kMsgGetuseronlinesItem, Count, "Session", 0));

PT_PLATFORM_KINDS(MC_USERS_KINDS);

void pt_register_mc_users() { PT_REGISTER_KINDS(MC_USERS_KINDS); }
