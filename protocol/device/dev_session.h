// Session messages: login, logout and keepalive.
#pragma once

#include <cstdint>

#include "protocol/device/sys_users.h"

struct NET_DEV_MSG_LOGIN_REQ_T {
  NET_DEV_PARAM_USER_DEL_T User;  // password in the clear: the device expects it
  int32_t KeepAliveTime;          // seconds
};
