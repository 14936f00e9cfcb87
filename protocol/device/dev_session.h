// Session messages: login, logout and keepalive.
#pragma once

#include <cstdint>

#include "protocol/device/dev_marshal.h"
#include "protocol/device/sys_users.h"

struct NET_DEV_MSG_LOGIN_REQ_T {
  NET_DEV_PARAM_USER_DEL_T User;  // password in the clear: the device expects it
  int32_t KeepAliveTime;          // seconds
};

static_assert(sizeof(NET_DEV_MSG_LOGIN_REQ_T) == 52);

// Marshallers of the contents (intermediate record <-> Message element). The
// login answer carries NET_DEV_PARAM_USER_ADD_T under UserInfo and the
// keepalive answer NET_DEV_PARAM_TIME_T under TimeEx, so both have pairs of
// their own apart from those of the parameter messages.
PT_DEV_DECLARE_MARSHALLERS(net_dev_msg_login_req);
PT_DEV_DECLARE_MARSHALLERS(net_dev_msg_login_rsp);
PT_DEV_DECLARE_MARSHALLERS(net_dev_msg_keepalive_rsp);
