// User account parameters.
#include "protocol/device/sys_users.h"

#include "protocol/core/codec.h"
#include "protocol/device/families.h"

// The header makes this table extern. The query table below reuses it as the row set of each
// UserInfo item.
PT_TABLE(kNetDevParamUserAdd, NET_DEV_PARAM_USER_ADD_T,
         PT_TEXT(UserName),
         PT_TEXT(PassWord),
         PT_I32(LocalRight),
         PT_I32(RemoteRight),
         PT_I32(Reserve));

PT_TABLE(kNetDevParamUserDel, NET_DEV_PARAM_USER_DEL_T,
         PT_TEXT(UserName),
         PT_TEXT(PassWord));

PT_TABLE(kNetDevParamModifyUserCfg, NET_DEV_PARAM_MODIFY_USER_CFG_T,
         PT_TEXT(OldUserName),
         PT_TEXT(OldPassWord),
         PT_TEXT(NewUserName),
         PT_TEXT(NewPassWord),
         PT_I32(LocalRight),
         PT_I32(RemoteRight),
         PT_I32(Reserve));

// The number of UserInfo items comes from UserCount. The struct has room for 16.
PT_TABLE(kNetDevParamUserQuery, NET_DEV_PARAM_USER_QUERY_T,
         PT_I32(UserCount),
         PT_LIST(UserInfo, kNetDevParamUserAdd, UserCount));

PT_DEVICE_KINDS(SYS_USERS_KINDS);

// Registers the user kinds, ids 6 to 9.
void pt_register_sys_users() { PT_REGISTER_KINDS(SYS_USERS_KINDS); }
