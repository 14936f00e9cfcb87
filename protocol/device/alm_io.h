// Alarm contacts and what alarms set off: one alarm input (id 20), one alarm
// output (id 21), the linkage of one alarm source (id 23) and the linkage of
// the device's exception conditions (id 24). The GET requests of ids 20, 21
// and 23 carry the parameter query naming the instance.
#pragma once

#include <cstdint>

#include "protocol/core/kinds.h"

#include "protocol/device/alm_common.h"

struct NET_DEV_PARAM_ALARMIN_ALARM_T {
  char Name[32];
  uint16_t AlarmInNo;
  uint16_t Enable;
  int32_t InputType;
  int32_t AlarmInterval;
  NET_DEV_WEEK_SCHED_T Week;
};
static_assert(sizeof(NET_DEV_PARAM_ALARMIN_ALARM_T) == 400);

struct NET_DEV_PARAM_ALARMOUTCFG_T {
  char Name[32];
  uint16_t AlarmOutNo;
  uint16_t Enable;
  int32_t OutDelay;
  NET_DEV_WEEK_SCHED_T Week;
};
static_assert(sizeof(NET_DEV_PARAM_ALARMOUTCFG_T) == 396);

struct NET_DEV_PARAM_ALARM_JOINT_T {
  NET_DEV_ALARM_SOURCE_T AlarmSource;
  NET_DEV_ALARM_PROCESS_T Process;
};
static_assert(sizeof(NET_DEV_PARAM_ALARM_JOINT_T) == 240);

// One linkage record per handled exception condition, by position; the
// record's children stand directly under each `Handles` item.
struct NET_DEV_PARAM_EXCEPTION_T {
  NET_DEV_ALARM_PROCESS_T Handles[5];
};
static_assert(sizeof(NET_DEV_PARAM_EXCEPTION_T) == 1180);

// The kinds: GET answer and SET request carry the record; the GET requests of
// ids 20, 21 and 23 carry the parameter query (pt_encode_param_query).
#define ALM_IO_KINDS(X, SHARE)                                                                                      \
  X(NET_DEV_PARAM_ALARMIN_ALARM, 20, GET_SET, net_dev_param_alarmin_alarm, USE(kNetDevParamQuery), REC(kNetDevParamAlarmInAlarm)) \
  X(NET_DEV_PARAM_ALARMOUTCFG,   21, GET_SET, net_dev_param_alarmoutcfg,   USE(kNetDevParamQuery), REC(kNetDevParamAlarmOutCfg))  \
  X(NET_DEV_PARAM_ALARM_JOINT,   23, GET_SET, net_dev_param_alarm_joint,   USE(kNetDevParamQuery), REC(kNetDevParamAlarmJoint))   \
  X(NET_DEV_PARAM_EXCEPTION,     24, GET_SET, net_dev_param_exception,     NONE,                   REC(kNetDevParamException))
PT_DECLARE_KINDS(ALM_IO_KINDS);
