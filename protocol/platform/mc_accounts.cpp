// Accounts of the platform's users.
#include "protocol/platform/mc_accounts.h"

#include "protocol/core/codec.h"
#include "protocol/platform/families.h"

// Each table lists the members of its struct in order. Names, phones, mails, passwords and
// hardware ids go through PT_TEXT, while codes, types and flags go through PT_I32.
PT_TABLE(kMsgGetvercodeReq, MSG_GETVERCODE_T,
         PT_TEXT(Phone));

PT_TABLE(kMsgCheckvercodeReq, MSG_CHECKVERCODE_T,
         PT_TEXT(Phone),
         PT_I32(VerCode));

PT_TABLE(kMsgGetuservercodeReq, MSG_GETUSERVERCODE_T,
         PT_TEXT(Name),
         PT_I32(Type));

PT_TABLE(kMsgRegisteruserReq, MSG_REGISTERUSER_T,
         PT_TEXT(Name),
         PT_I32(Sex),
         PT_TEXT(Password),
         PT_TEXT(Email),
         PT_TEXT(Phone),
         PT_I32(VerCode));

// The seven fields are listed in struct order, with UpdateField second, right after Name.
PT_TABLE(kMsgUpdateuserReq, MSG_UPDATEUSER_T,
         PT_TEXT(Name),
         PT_I32(UpdateField),
         PT_TEXT(NickName),
         PT_I32(Sex),
         PT_TEXT(Password),
         PT_TEXT(Email),
         PT_TEXT(Phone));

PT_TABLE(kMsgModpasswdReq, MSG_MODPASSWD_T,
         PT_TEXT(Name),
         PT_TEXT(Password),
         PT_I32(VerCode));

// The name has no Req suffix because the kinds list uses this table as an answer too. Its three
// text members travel unchanged in both directions.
PT_TABLE(kMsgAdduserdev, MSG_ADDUSERDEV_T,
         PT_TEXT(Name),
         PT_TEXT(DevName),
         PT_TEXT(HwID));

PT_TABLE(kMsgDeluserdevReq, MSG_DELUSERDEV_REQ_T,
         PT_TEXT(Name),
         PT_TEXT(HwID));

// DevID is read into the struct's 32-byte field here, not into the shared device-id record.
PT_TABLE(kMsgModdevnameReq, MSG_MODDEVNAME_T,
         PT_TEXT(DevID),
         PT_TEXT(DevName));

PT_TABLE(kMsgUpdatedevReq, MSG_UPDATEDEV_T,
         PT_TEXT(HwID),
         PT_TEXT(DevName));

// Srvs/Srv
PT_TABLE(kMsgGetp2pserverItem, MSG_GETP2PSERVER_ITEM_T,
         PT_I32(P2PType),
         PT_TEXT(ServerIP),
         PT_I32(ServerClientPort),
         PT_I32(ServerDevPort));

// Srvs has room for two servers, so the list can fill at most two slots. There is no Total,
// StartRow or PageSize, because this answer is not paged.
PT_TABLE(kMsgGetp2pserverRsp, MSG_GETP2PSERVER_T,
         PT_I32(Count),
         PT_LIST_FULL("Srvs", Srvs, kMsgGetp2pserverItem, Count, "Srv", 0));

// This is the answer of 233, asked for with the shared device-id record, as 234 is.
PT_TABLE(kMsgGetdevconntypeRsp, MSG_GETDEVCONNTYPE_RSP_T,
         PT_I32(ConnType));

PT_TABLE(kMsgGetdevp2pcfgRsp, MSG_GETDEVP2PCFG_RSP_T,
         PT_I32(P2pType),
         PT_TEXT(P2pID));

PT_PLATFORM_KINDS(MC_ACCOUNTS_KINDS);

// This registers all thirteen account kinds, 222 to 234.
void pt_register_mc_accounts() { PT_REGISTER_KINDS(MC_ACCOUNTS_KINDS); }
