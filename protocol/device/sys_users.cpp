// User account parameters.
#include "protocol/device/sys_users.h"

#include "protocol/core/codec.h"
#include "protocol/device/dev_marshal.h"
#include "protocol/device/families.h"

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

PT_TABLE(kNetDevParamUserQuery, NET_DEV_PARAM_USER_QUERY_T,
         PT_I32(UserCount),
         PT_LIST(UserInfo, kNetDevParamUserAdd, UserCount));

PT_PARAM_CALLBACKS(net_dev_param_user_query, kNetDevParamUserQuery);
PT_PARAM_CALLBACKS(net_dev_param_modify_user_cfg, kNetDevParamModifyUserCfg);
PT_PARAM_CALLBACKS(net_dev_param_user_add, kNetDevParamUserAdd);
// The SET pair also serves the logout message.
PT_PARAM_CALLBACKS(net_dev_param_user_del, kNetDevParamUserDel);

// The content encoder and decoder of each struct, shared by its GET answer
// and SET request.
PT_DEV_MARSHALLERS(net_dev_param_user_query, kNetDevParamUserQuery);
PT_DEV_MARSHALLERS(net_dev_param_modify_user_cfg, kNetDevParamModifyUserCfg);
PT_DEV_MARSHALLERS(net_dev_param_user_add, kNetDevParamUserAdd);
PT_DEV_MARSHALLERS(net_dev_param_user_del, kNetDevParamUserDel);

void pt_register_sys_users() {
  PT_REGISTER_PARAM(NET_DEV_PARAM_USER_QUERY, 6, net_dev_param_user_query);
  PT_REGISTER_PARAM(NET_DEV_PARAM_MODIFY_USER_CFG, 7, net_dev_param_modify_user_cfg);
  PT_REGISTER_PARAM(NET_DEV_PARAM_USER_ADD, 8, net_dev_param_user_add);
  PT_REGISTER_PARAM(NET_DEV_PARAM_USER_DEL, 9, net_dev_param_user_del);
}
