// Platform registration messages (1100-1103).
#include "protocol/device/dev_platform.h"

#include "protocol/core/codec.h"
#include "protocol/device/families.h"

// The platform password travels in the clear: the platform expects it.
PT_TABLE(kNetDevMsgPfRegisterReq, NET_DEV_MSG_PF_REGISTER_REQ_T,
         PT_TEXT(DevID),
         PT_TEXT(Passwd),
         PT_TEXT(Ingress),
         PT_I32(OEMID));

PT_TABLE(kNetDevMsgPfRegisterRsp, NET_DEV_MSG_PF_REGISTER_RSP_T,
         PT_I32(KeepAlive));

PT_TABLE(kNetDevMsgPfGetmdsReq, NET_DEV_MSG_PF_GETMDS_REQ_T,
         PT_TEXT(DevID),
         PT_TEXT(Ingress));

PT_TABLE(kNetDevMsgPfGetmdsRsp, NET_DEV_MSG_PF_GETMDS_RSP_T,
         PT_GROUP(Ip, kNetDevIpAddr),  // the group is named "Ip" here
         PT_I32(Port));

PT_TABLE(kNetDevMsgPfKeepalive, NET_DEV_MSG_PF_KEEPALIVE_T,
         PT_I32(UTCTime),
         PT_I32(KeepAlive));

PT_DEV_MARSHALLERS(net_dev_msg_pf_register_req, kNetDevMsgPfRegisterReq);
PT_DEV_MARSHALLERS(net_dev_msg_pf_register_rsp, kNetDevMsgPfRegisterRsp);
PT_DEV_MARSHALLERS(net_dev_msg_pf_getmds_req, kNetDevMsgPfGetmdsReq);
PT_DEV_MARSHALLERS(net_dev_msg_pf_getmds_rsp, kNetDevMsgPfGetmdsRsp);
PT_DEV_MARSHALLERS(net_dev_msg_pf_keepalive_rsp, kNetDevMsgPfKeepalive);

PT_CALLBACKS(post_net_dev_msg_pf_register, &kNetDevMsgPfRegisterReq, &kNetDevMsgPfRegisterRsp);
PT_CALLBACKS(post_net_dev_msg_pf_getmds, &kNetDevMsgPfGetmdsReq, &kNetDevMsgPfGetmdsRsp);
PT_CALLBACKS(post_net_dev_msg_pf_keepalive, nullptr, &kNetDevMsgPfKeepalive);
// Envelope only in both directions.
PT_CALLBACKS(post_net_dev_msg_pf_mdsupdate, nullptr, nullptr);

void pt_register_dev_platform() {
  PT_REGISTER(PT_GSET_POST, NET_DEV_MSG_PF_REGISTER, 1100, post_net_dev_msg_pf_register);
  PT_REGISTER(PT_GSET_POST, NET_DEV_MSG_PF_GETMDS, 1101, post_net_dev_msg_pf_getmds);
  PT_REGISTER(PT_GSET_POST, NET_DEV_MSG_PF_KEEPALIVE, 1102, post_net_dev_msg_pf_keepalive);
  PT_REGISTER(PT_GSET_POST, NET_DEV_MSG_PF_MDSUPDATE, 1103, post_net_dev_msg_pf_mdsupdate);
}
