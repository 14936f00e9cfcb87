// User account parameters of a device. Names and passwords travel as plain
// elements: the device expects them so.
#pragma once

#include <cstdint>

#include "protocol/device/dev_marshal.h"

struct PtTable;

struct NET_DEV_PARAM_USER_ADD_T {
  char UserName[32];
  char PassWord[16];
  int32_t LocalRight;
  int32_t RemoteRight;
  int32_t Reserve;
};

struct NET_DEV_PARAM_USER_DEL_T {
  char UserName[32];
  char PassWord[16];
};

struct NET_DEV_PARAM_MODIFY_USER_CFG_T {
  char OldUserName[32];
  char OldPassWord[16];
  char NewUserName[32];
  char NewPassWord[16];
  int32_t LocalRight;
  int32_t RemoteRight;
  int32_t Reserve;
};

struct NET_DEV_PARAM_USER_QUERY_T {
  int32_t UserCount;
  NET_DEV_PARAM_USER_ADD_T UserInfo[16];
};

extern const PtTable kNetDevParamUserAdd;  // UserName, PassWord, LocalRight, RemoteRight, Reserve
extern const PtTable kNetDevParamUserDel;  // UserName, PassWord

// Content encoder and decoder of each message struct above (an intermediate
// record: the envelope header directly followed by the struct).
PT_DEV_DECLARE_MARSHALLERS(net_dev_param_user_query);
PT_DEV_DECLARE_MARSHALLERS(net_dev_param_modify_user_cfg);
PT_DEV_DECLARE_MARSHALLERS(net_dev_param_user_add);
PT_DEV_DECLARE_MARSHALLERS(net_dev_param_user_del);
