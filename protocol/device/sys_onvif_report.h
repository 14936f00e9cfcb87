// ONVIF service (id 61) and active report (id 62) settings.
#pragma once

#include <cstdint>

#include "protocol/device/dev_marshal.h"

struct NET_DEV_PARAM_ONVIF_CFG_T {
  uint16_t OnvifRtspPort;
  uint16_t OnvifRtspAuth;
  uint16_t OnvifAuth;
  uint16_t OnvifPort;
  uint8_t Res[24];
};
static_assert(sizeof(NET_DEV_PARAM_ONVIF_CFG_T) == 32);

struct NET_DEV_PARAM_ACTIVE_REPORT_CFG_T {
  char DistHostIp[128];
  uint16_t DistPort;
  uint8_t Res[126];
};
static_assert(sizeof(NET_DEV_PARAM_ACTIVE_REPORT_CFG_T) == 256);

// Content encoder and decoder of each message struct above (an intermediate
// record: the envelope header directly followed by the struct).
PT_DEV_DECLARE_MARSHALLERS(net_dev_param_onvif_cfg);
PT_DEV_DECLARE_MARSHALLERS(net_dev_param_active_report_cfg);
