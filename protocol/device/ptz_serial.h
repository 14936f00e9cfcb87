// Timed PTZ tasks (id 32), how the PTZ head is reached (id 33) and the
// settings of one serial port (id 34, whose GET request carries the
// parameter query).
#pragma once

#include <cstdint>

#include "protocol/core/kinds.h"

#include "protocol/device/alm_common.h"
#include "protocol/device/vid_common.h"

// One task: a daily segment (written under `Seg`), the action to run in it
// and the number the action applies to.
struct NET_DEV_PTZ_TASK_T {
  NET_DEV_TIME_SEG_T Seg;
  uint16_t Action;
  uint16_t No;
};
static_assert(sizeof(NET_DEV_PTZ_TASK_T) == 12);

struct NET_DEV_PARAM_PTZ_TIME_TASK_T {
  uint8_t Enable;
  uint8_t Res[3];  // Base64 on the wire
  int32_t ParkTime;
  int32_t TaskCount;  // counts Tasks, compared as unsigned
  NET_DEV_PTZ_TASK_T Tasks[8];
};
static_assert(sizeof(NET_DEV_PARAM_PTZ_TIME_TASK_T) == 108);

struct NET_DEV_PARAM_PTZ_CFG_T {
  uint16_t SerialNo;
  uint16_t PtzAddr;
  int32_t Protol;  // PTZ protocol code
  int32_t BaudRate;
  uint8_t DataBit;
  uint8_t StopBit;
  uint8_t Verify;
  uint8_t FlowControl;
  uint8_t ByPassMode;
  uint8_t Res[3];  // Base64 on the wire
};
static_assert(sizeof(NET_DEV_PARAM_PTZ_CFG_T) == 20);

struct NET_DEV_PARAM_SERIAL_CFG_T {
  uint16_t SerialNo;
  uint8_t WorkMode;
  uint8_t AlarmBox;
  int32_t BaudRate;
  uint8_t DataBit;
  uint8_t StopBit;
  uint8_t Verify;
  uint8_t FlowControl;
};
static_assert(sizeof(NET_DEV_PARAM_SERIAL_CFG_T) == 12);

// The kinds: GET answer and SET request carry the record; the serial port's
// GET request carries the parameter query.
#define PTZ_SERIAL_KINDS(X, SHARE)                                                                                    \
  X(NET_DEV_PARAM_PTZ_TIME_TASK, 32, GET_SET, net_dev_param_ptz_time_task, NONE, REC(kNetDevParamPtzTimeTask))        \
  X(NET_DEV_PARAM_PTZ_CFG,       33, GET_SET, net_dev_param_ptz_cfg,       NONE, REC(kNetDevParamPtzCfg))             \
  X(NET_DEV_PARAM_SERIAL_CFG,    34, GET_SET, net_dev_param_serial_cfg,    USE(kNetDevParamQuery), REC(kNetDevParamSerialCfg))
PT_DECLARE_KINDS(PTZ_SERIAL_KINDS);
