// Alarms a camera raises from its own video and sensors: motion (id 17),
// masking (id 19), video loss (id 18) and the infrared sensor (id 22). Video
// loss and PIR share one content struct and one set of callbacks; the
// registry entry, and with it the id, tells them apart.
#pragma once

#include <cstdint>

#include "protocol/core/kinds.h"

#include "protocol/device/alm_common.h"
#include "protocol/device/vid_common.h"

struct NET_DEV_PARAM_MOTION_ALARM_T {
  int32_t Enable;
  int32_t Sensitive;
  int32_t AlarmInterval;
  NET_DEV_AREA_T Area;
  NET_DEV_WEEK_SCHED_T Week;
};
static_assert(sizeof(NET_DEV_PARAM_MOTION_ALARM_T) == 412);

// The motion fields with the second and third swapped.
struct NET_DEV_PARAM_HIDE_ALARM_T {
  int32_t Enable;
  int32_t AlarmInterval;
  int32_t Sensitive;
  NET_DEV_AREA_T Area;
  NET_DEV_WEEK_SCHED_T Week;
};
static_assert(sizeof(NET_DEV_PARAM_HIDE_ALARM_T) == 412);

// Video loss and PIR.
struct NET_DEV_PARAM_LOST_ALARM_T {
  int32_t Enable;
  int32_t AlarmInterval;
  NET_DEV_WEEK_SCHED_T Week;
};
static_assert(sizeof(NET_DEV_PARAM_LOST_ALARM_T) == 364);

// The kinds: GET answer and SET request carry the record. PIR is registered
// with the video-loss callbacks; each entry writes its own wire name and
// gives a decoded record its own id.
#define ALM_VIDEO_KINDS(X, SHARE)                                                                       \
  X(NET_DEV_PARAM_MOTION_ALARM, 17, GET_SET, net_dev_param_motion_alarm, NONE, REC(kNetDevParamMotionAlarm)) \
  X(NET_DEV_PARAM_LOST_ALARM,   18, GET_SET, net_dev_param_lost_alarm,   NONE, REC(kNetDevParamLostAlarm))   \
  X(NET_DEV_PARAM_HIDE_ALARM,   19, GET_SET, net_dev_param_hide_alarm,   NONE, REC(kNetDevParamHideAlarm))   \
  SHARE(NET_DEV_PARAM_PIR_ALARM, 22, GET, get_net_dev_param_lost_alarm)                                     \
  SHARE(NET_DEV_PARAM_PIR_ALARM, 22, SET, set_net_dev_param_lost_alarm)
PT_DECLARE_KINDS(ALM_VIDEO_KINDS);
