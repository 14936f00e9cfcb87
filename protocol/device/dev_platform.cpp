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

PT_DEVICE_KINDS(DEV_PLATFORM_KINDS);

void pt_register_dev_platform() { PT_REGISTER_KINDS(DEV_PLATFORM_KINDS); }
