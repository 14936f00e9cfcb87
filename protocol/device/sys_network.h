// Wired network interfaces (id 4) and service ports (id 5) of a device.
#pragma once

#include <cstdint>

#include "protocol/core/kinds.h"
#include "protocol/device/dev_common.h"

struct PtTable;

// One network interface. Also the NicCfg group of the wireless settings.
struct NET_DEV_NIC_CFG_T {
  NET_DEV_IPADDR_T IPAddr;
  NET_DEV_IPADDR_T Netmask;
  NET_DEV_IPADDR_T Gateway;
  char MACAddr[20];
  uint8_t EnableDHCP;
  uint8_t EnableAutoDNS;
  uint8_t Mtu;  // one byte on the device: 1500 does not fit and wraps
  uint8_t Interface;
  NET_DEV_IPADDR_T DNS1;
  NET_DEV_IPADDR_T DNS2;
};
static_assert(sizeof(NET_DEV_NIC_CFG_T) == 344);

// The ten rows of an interface, under the element that holds it.
extern const PtTable kNetDevNicCfg;

struct NET_DEV_PARAM_NET_T {
  uint8_t NICCount;
  uint8_t Res[3];
  NET_DEV_NIC_CFG_T EthNICs[2];
};
static_assert(sizeof(NET_DEV_PARAM_NET_T) == 692);

struct NET_DEV_PARAM_SERVICECFG_T {
  uint16_t MsgPort;
  uint16_t RtspPort;
  uint16_t HttpPort;
  uint16_t RtmpPort;
};
static_assert(sizeof(NET_DEV_PARAM_SERVICECFG_T) == 8);

// The kinds (protocol/core/kinds.h): the GET answer and the SET request
// carry the record.
#define SYS_NETWORK_KINDS(X, SHARE)                                                                    \
  X(NET_DEV_PARAM_NET,        4, GET_SET, net_dev_param_net,        NONE, REC(kNetDevParamNet))        \
  X(NET_DEV_PARAM_SERVICECFG, 5, GET_SET, net_dev_param_servicecfg, NONE, REC(kNetDevParamServiceCfg))
PT_DECLARE_KINDS(SYS_NETWORK_KINDS);
