// Recorder device list (1015) and decoder division-mode query (1080), whose
// answers share one fixed table of 256 device entries.
#pragma once

#include <cstdint>

#include "protocol/core/kinds.h"
#include "protocol/device/dev_common.h"

// ProtolType is a full 32-bit number here, one byte in a device entry.
struct NET_DEV_MSG_NVR_DEVLIST_REQ_T {
  int32_t ProtolType;
};

struct NET_DEV_MSG_DEC_DIVMODE_QUERY_REQ_T {
  int32_t BeginNo;
  int32_t ReqCount;
  int32_t SessionId;
};

// One entry of the device table. The device's password travels in plain
// text: that is what the recorder sends and expects.
struct NET_DEV_NVR_DEVICE_T {
  char UserName[32];
  char PassWord[16];
  NET_DEV_IPADDR_T IpAddr;
  int32_t Port;
  int32_t ChannNum;
  uint8_t DevType;
  uint8_t ProtolType;
  uint8_t FromNIC;
  uint8_t Res;
};

// Answer of 1015 and 1080. All 256 entries travel whatever DeviceCount holds.
struct NET_DEV_MSG_NVR_DEVLIST_RSP_T {
  int32_t DeviceCount;
  NET_DEV_NVR_DEVICE_T Devices[256];
};

static_assert(sizeof(NET_DEV_MSG_NVR_DEVLIST_REQ_T) == 4);
static_assert(sizeof(NET_DEV_MSG_DEC_DIVMODE_QUERY_REQ_T) == 12);
static_assert(sizeof(NET_DEV_NVR_DEVICE_T) == 32 + 16 + 64 + 12);
static_assert(sizeof(NET_DEV_MSG_NVR_DEVLIST_RSP_T) == 4 + 256 * 124);

struct PtTable;
// A device entry's rows, also the RemoteDevice of a recorder channel.
extern const PtTable kNetDevNvrDevice;

// The kinds (protocol/core/kinds.h). The division-mode query is answered
// with the recorder's device list.
#define DEV_NVR_KINDS(X, SHARE)                                                                                                                \
  X(NET_DEV_MSG_NVR_DEVLIST,       1015, POST, net_dev_msg_nvr_devlist,       REQ(kNetDevMsgNvrDevlistReq),      RSP(kNetDevMsgNvrDevlistRsp)) \
  X(NET_DEV_MSG_DEC_DIVMODE_QUERY, 1080, POST, net_dev_msg_dec_divmode_query, REQ(kNetDevMsgDecDivmodeQueryReq), USE(kNetDevMsgNvrDevlistRsp))
PT_DECLARE_KINDS(DEV_NVR_KINDS);
