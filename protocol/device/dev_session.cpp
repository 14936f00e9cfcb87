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

PT_DEV_MARSHALLERS(net_dev_msg_login_req, kNetDevMsgLoginReq);
PT_DEV_MARSHALLERS(net_dev_msg_login_rsp, kNetDevMsgLoginRsp);
PT_DEV_MARSHALLERS(net_dev_msg_keepalive_rsp, kNetDevMsgKeepaliveRsp);

PT_CALLBACKS(post_net_dev_msg_login, &kNetDevMsgLoginReq, &kNetDevMsgLoginRsp);
PT_CALLBACKS(post_net_dev_msg_keepalive, nullptr, &kNetDevMsgKeepaliveRsp);
PT_DECLARE_CALLBACKS(set_net_dev_param_user_del);  // shared with the SET of the user-deleting parameter

void pt_register_dev_session() {
  PT_REGISTER(PT_GSET_POST, NET_DEV_MSG_LOGIN, 1000, post_net_dev_msg_login);
  PT_REGISTER(PT_GSET_POST, NET_DEV_MSG_LOGOUT, 1001, set_net_dev_param_user_del);
  PT_REGISTER(PT_GSET_POST, NET_DEV_MSG_KEEPALIVE, 1014, post_net_dev_msg_keepalive);
}
