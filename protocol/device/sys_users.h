// User account parameters of a device. Names and passwords travel as plain
// elements: the device expects them so.
#pragma once

#include <cstdint>

#include "protocol/core/kinds.h"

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

// The kinds (protocol/core/kinds.h): the GET answer and the SET request
// carry the record. The SET pair of the user-deleting parameter also serves
// the logout message.
#define SYS_USERS_KINDS(X, SHARE)                                                                                   \
  X(NET_DEV_PARAM_USER_QUERY,      6, GET_SET, net_dev_param_user_query,      NONE, REC(kNetDevParamUserQuery))     \
  X(NET_DEV_PARAM_MODIFY_USER_CFG, 7, GET_SET, net_dev_param_modify_user_cfg, NONE, REC(kNetDevParamModifyUserCfg)) \
  X(NET_DEV_PARAM_USER_ADD,        8, GET_SET, net_dev_param_user_add,        NONE, REC(kNetDevParamUserAdd))       \
  X(NET_DEV_PARAM_USER_DEL,        9, GET_SET, net_dev_param_user_del,        NONE, REC(kNetDevParamUserDel))
PT_DECLARE_KINDS(SYS_USERS_KINDS);
