// UPnP port mapping (id 44) and dynamic DNS (id 45) settings.
#pragma once

#include <cstdint>

#include "protocol/device/dev_common.h"
#include "protocol/device/dev_marshal.h"

struct NET_DEV_UPNP_PORT_T {
  uint16_t Enable;
  uint16_t ExtPort;
};
static_assert(sizeof(NET_DEV_UPNP_PORT_T) == 4);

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

// Content encoder and decoder of each message struct above (an intermediate
// record: the envelope header directly followed by the struct).
PT_DEV_DECLARE_MARSHALLERS(net_dev_param_upnp_cfg);
PT_DEV_DECLARE_MARSHALLERS(net_dev_param_ddns_cfg);
