// Alarm subscription (1003) and alarm submission (1012).
#pragma once

#include <cstdint>

#include "protocol/core/kinds.h"

struct NET_DEV_MSG_ALARMSUBSCRIBE_T {
  int32_t Subscribe;
};

// Sent by the device. Channel is the content's own element, apart from the
// envelope's channel.
struct NET_DEV_MSG_ALARMSUBMIT_T {
  int32_t Channel;
  int32_t AlarmType;
  int32_t AlarmSubType;
  int32_t Action;
  int32_t Time;
  uint8_t Data[64];
};

static_assert(sizeof(NET_DEV_MSG_ALARMSUBSCRIBE_T) == 4);
static_assert(sizeof(NET_DEV_MSG_ALARMSUBMIT_T) == 84);

// The kinds (protocol/core/kinds.h).
#define DEV_ALARM_KINDS(X, SHARE)                                                                            \
  X(NET_DEV_MSG_ALARMSUBSCRIBE, 1003, POST, net_dev_msg_alarmsubscribe, REQ(kNetDevMsgAlarmSubscribe), NONE) \
  X(NET_DEV_MSG_ALARMSUBMIT,    1012, POST, net_dev_msg_alarmsubmit,    REQ(kNetDevMsgAlarmSubmit),    NONE)
PT_DECLARE_KINDS(DEV_ALARM_KINDS);
