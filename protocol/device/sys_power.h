// Sports camera (id 57), power (id 58) and automatic reboot (id 64) settings.
#pragma once

#include <cstdint>

#include "protocol/core/kinds.h"

struct NET_DEV_PARAM_SPORT_CFG_T {
  uint8_t ShutDownTime;
  uint8_t KeyToneEn;
  uint8_t voMode;
  uint8_t nightMode;
  uint8_t recBootup;
  uint8_t recSegTime;
  uint8_t recReduceTime;
  uint8_t recThumbTime;
  uint8_t capWaitTime;
  uint8_t capAutoTime;
  uint8_t Res[2];
};
static_assert(sizeof(NET_DEV_PARAM_SPORT_CFG_T) == 12);

struct NET_DEV_PARAM_POWER_CFG_T {
  int32_t DelaySec;
  uint8_t Enable;
  uint8_t Res[27];
};
static_assert(sizeof(NET_DEV_PARAM_POWER_CFG_T) == 32);

struct NET_DEV_PARAM_AUTO_REBOOT_CFG_T {
  uint8_t Enable;
  uint8_t Res[2];  // sits between Enable and WeekDay on the device
  uint8_t WeekDay;
  int32_t Time;
};
static_assert(sizeof(NET_DEV_PARAM_AUTO_REBOOT_CFG_T) == 8);

// The kinds (protocol/core/kinds.h): the GET answer and the SET request
// carry the record.
#define SYS_POWER_KINDS(X, SHARE)                                                                                    \
  X(NET_DEV_PARAM_SPORT_CFG,       57, GET_SET, net_dev_param_sport_cfg,       NONE, REC(kNetDevParamSportCfg))      \
  X(NET_DEV_PARAM_POWER_CFG,       58, GET_SET, net_dev_param_power_cfg,       NONE, REC(kNetDevParamPowerCfg))      \
  X(NET_DEV_PARAM_AUTO_REBOOT_CFG, 64, GET_SET, net_dev_param_auto_reboot_cfg, NONE, REC(kNetDevParamAutoRebootCfg))
PT_DECLARE_KINDS(SYS_POWER_KINDS);
