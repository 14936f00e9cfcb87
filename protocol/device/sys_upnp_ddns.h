// UPnP port mapping (id 44) and dynamic DNS (id 45) settings.
#pragma once

#include <cstdint>

#include "protocol/core/kinds.h"
#include "protocol/device/dev_common.h"

// One 4-byte port mapping. The UPnP settings hold four of them, one per service.
struct NET_DEV_UPNP_PORT_T {
  uint16_t Enable;
  uint16_t ExtPort;
};
static_assert(sizeof(NET_DEV_UPNP_PORT_T) == 4);

// 2 + 2 + 64 for the address pair, then 2 + 2, then 4 × 4 for the mappings: 88.
struct NET_DEV_PARAM_UPNP_CFG_T {
  uint16_t EnableUpnp;
  uint16_t EnableNat;
  NET_DEV_IPADDR_T IpAddr;
  uint16_t NatMode;
  uint16_t RefreshTime;
  NET_DEV_UPNP_PORT_T ExpectMsgPort;
  NET_DEV_UPNP_PORT_T ExpectRtspPort;
  NET_DEV_UPNP_PORT_T ExpectHttpPort;
  NET_DEV_UPNP_PORT_T ExpectRtmpPort;
};
static_assert(sizeof(NET_DEV_PARAM_UPNP_CFG_T) == 88);

// 32 + 32 + 16 bytes of text and four 2-byte fields also come to 88.
struct NET_DEV_PARAM_DDNS_CFG_T {
  char Account[32];
  char UserName[32];
  char PassWord[16];
  uint16_t Enable;
  uint16_t Type;
  uint16_t Port;
  uint16_t UpdateInterval;
};
static_assert(sizeof(NET_DEV_PARAM_DDNS_CFG_T) == 88);

// The kinds (protocol/core/kinds.h): the GET answer and the SET request
// carry the record.
#define SYS_UPNP_DDNS_KINDS(X, SHARE)                                                            \
  X(NET_DEV_PARAM_UPNP_CFG, 44, GET_SET, net_dev_param_upnp_cfg, NONE, REC(kNetDevParamUpnpCfg)) \
  X(NET_DEV_PARAM_DDNS_CFG, 45, GET_SET, net_dev_param_ddns_cfg, NONE, REC(kNetDevParamDdnsCfg))
// Declares kinds 44 and 45.
PT_DECLARE_KINDS(SYS_UPNP_DDNS_KINDS);
