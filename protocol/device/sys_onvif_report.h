// ONVIF service (id 61) and active report (id 62) settings.
#pragma once

#include <cstdint>

#include "protocol/core/kinds.h"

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

// The kinds (protocol/core/kinds.h): the GET answer and the SET request
// carry the record.
#define SYS_ONVIF_REPORT_KINDS(X, SHARE)                                                                                   \
  X(NET_DEV_PARAM_ONVIF_CFG,         61, GET_SET, net_dev_param_onvif_cfg,         NONE, REC(kNetDevParamOnvifCfg))        \
  X(NET_DEV_PARAM_ACTIVE_REPORT_CFG, 62, GET_SET, net_dev_param_active_report_cfg, NONE, REC(kNetDevParamActiveReportCfg))
PT_DECLARE_KINDS(SYS_ONVIF_REPORT_KINDS);
