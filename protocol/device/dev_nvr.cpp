// Recorder device list (1015) and division-mode query (1080): both answers
// carry the fixed table of 256 device entries.
#include "protocol/device/dev_nvr.h"

#include "protocol/core/codec.h"
#include "protocol/device/families.h"

PT_TABLE(kNetDevMsgNvrDevlistReq, NET_DEV_MSG_NVR_DEVLIST_REQ_T,
         PT_I32(ProtolType));    // 32 bits here, 8 bits in a device entry

PT_TABLE(kNetDevMsgDecDivmodeQueryReq, NET_DEV_MSG_DEC_DIVMODE_QUERY_REQ_T,
         PT_I32(BeginNo),
         PT_I32(ReqCount),
         PT_I32(SessionId));

// Devices/Item. The password travels in the clear: the recorder expects it.
PT_TABLE(kNetDevNvrDevice, NET_DEV_NVR_DEVICE_T,
         PT_TEXT(UserName),
         PT_TEXT(PassWord),
         PT_GROUP(IpAddr, kNetDevIpAddr),
         PT_I32(Port),
         PT_I32(ChannNum),
         PT_U8(DevType),
         PT_U8(ProtolType),
         PT_U8(FromNIC),
         PT_U8(Res));

// All 256 entries are written and read; DeviceCount bounds nothing.
PT_TABLE(kNetDevMsgNvrDevlistRsp, NET_DEV_MSG_NVR_DEVLIST_RSP_T,
         PT_I32(DeviceCount),
         PT_ARRAY(Devices, kNetDevNvrDevice));

PT_DEVICE_KINDS(DEV_NVR_KINDS);

void pt_register_dev_nvr() { PT_REGISTER_KINDS(DEV_NVR_KINDS); }
