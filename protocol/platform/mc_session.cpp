// Centre parameters and user sessions.
#include "protocol/platform/mc_session.h"

#include "protocol/core/codec.h"
#include "protocol/platform/families.h"

// Record of 100 in both the GET and the SET set (REC row); UTCTime and Modules are plain integers.
PT_TABLE(kParamMcconfig, PARAM_MCCONFIG_T,
         PT_TEXT(MCNum),
         PT_TEXT(MCName),
         PT_I32(UTCTime),
         PT_I32(Modules));

PT_TABLE(kParamMcnotice, PARAM_MCNOTICE_T,
         PT_TEXT(Notice));

// Also the answer of the user keepalive 203, whose SHARE row reuses the GET pair of 102.
PT_TABLE(kParamSystemtime, PARAM_SYSTEMTIME_T,
         PT_I32(UTCTime),
         PT_TEXT(TimeZone));

// Protos/Proto
PT_TABLE(kParamDevprotoItem, PARAM_DEVPROTO_ITEM_T,
         PT_I32(ID),
         PT_TEXT(Name),
         PT_TEXT(UserName),
         PT_TEXT(UserPasswd),
         PT_I32(DevicePort));

// Answer of 103, in the GET set only; up to 16 `Proto` items travel under `Protos`, as many as
// Count says.
PT_TABLE(kParamDevprotoRsp, PARAM_DEVPROTO_T,
         PT_I32(Count),
         PT_LIST_FULL("Protos", Protos, kParamDevprotoItem, Count, "Proto", 0));

// Request of 200: the user and host for which the answer names the login server's host and port.
PT_TABLE(kMsgGetloginserverReq, MSG_GETLOGINSERVER_REQ_T,
         PT_TEXT(User),
         PT_TEXT(Host));

PT_TABLE(kMsgGetloginserverRsp, MSG_GETLOGINSERVER_RSP_T,
         PT_TEXT(Host),
         PT_I32(Port));

PT_TABLE(kMsgUserloginReq, MSG_USERLOGIN_REQ_T,
         PT_TEXT(Name),
         PT_TEXT(Password),
         PT_I32(Type),
         PT_I32(Version));

PT_TABLE(kMsgUserloginRsp, MSG_USERLOGIN_RSP_T,
         PT_TEXT(NickName),
         PT_I32(Sex),
         PT_I32(Permissions),
         PT_I32(KeepAlive));

// Logout sends only a reason, and its answer is envelope-only.
PT_TABLE(kMsgUserlogoutReq, MSG_USERLOGOUT_T,
         PT_I32(Reason));

PT_PLATFORM_KINDS(MC_SESSION_KINDS);

void pt_register_mc_session() { PT_REGISTER_KINDS(MC_SESSION_KINDS); }
