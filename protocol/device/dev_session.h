// Session messages: login, logout and keepalive.
#pragma once

#include <cstdint>

#include "protocol/core/kinds.h"
#include "protocol/device/sys_users.h"

struct NET_DEV_MSG_LOGIN_REQ_T {
  NET_DEV_PARAM_USER_DEL_T User;  // password in the clear: the device expects it
  int32_t KeepAliveTime;          // seconds
};

static_assert(sizeof(NET_DEV_MSG_LOGIN_REQ_T) == 52);

// The kinds (protocol/core/kinds.h). The login answer carries
// NET_DEV_PARAM_USER_ADD_T under UserInfo and the keepalive answer
// NET_DEV_PARAM_TIME_T under TimeEx, so both have marshallers of their own
// apart from those of the parameter messages. The logout message is coded by
// the SET pair of the user-deleting parameter.
#define DEV_SESSION_KINDS(X, SHARE)                                                                                 \
  X(NET_DEV_MSG_LOGIN,     1000, POST, net_dev_msg_login,     REQ(kNetDevMsgLoginReq), RSP(kNetDevMsgLoginRsp))     \
  SHARE(NET_DEV_MSG_LOGOUT, 1001, POST, set_net_dev_param_user_del)                                                 \
  X(NET_DEV_MSG_KEEPALIVE, 1014, POST, net_dev_msg_keepalive, NONE,                    RSP(kNetDevMsgKeepaliveRsp))
PT_DECLARE_KINDS(DEV_SESSION_KINDS);
