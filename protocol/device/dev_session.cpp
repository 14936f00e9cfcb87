// Session messages: login, logout and keepalive.
#include "protocol/device/dev_session.h"

#include "protocol/core/codec.h"
#include "protocol/device/families.h"
#include "protocol/device/sys_base.h"

// Login request: the credentials under User, then the keepalive time.
PT_TABLE(kNetDevMsgLoginReq, NET_DEV_MSG_LOGIN_REQ_T,
         PT_GROUP(User, kNetDevParamUserDel),
         PT_I32(KeepAliveTime));

// Login answer: the user record (NET_DEV_PARAM_USER_ADD_T) under UserInfo.
PT_TABLE(kNetDevMsgLoginRsp, NET_DEV_PARAM_USER_ADD_T,
         PT_WHOLE("UserInfo", kNetDevParamUserAdd));

// Keepalive answer: the device time (NET_DEV_PARAM_TIME_T) under TimeEx.
PT_TABLE(kNetDevMsgKeepaliveRsp, NET_DEV_PARAM_TIME_T,
         PT_WHOLE("TimeEx", kNetDevParamTime));

PT_DEVICE_KINDS(DEV_SESSION_KINDS);

void pt_register_dev_session() { PT_REGISTER_KINDS(DEV_SESSION_KINDS); }
