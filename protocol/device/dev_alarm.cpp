// Alarm subscription (1003) and alarm submission (1012); both answers are
// envelope only.
#include "protocol/device/dev_alarm.h"

#include "protocol/core/codec.h"
#include "protocol/device/families.h"

PT_TABLE(kNetDevMsgAlarmSubscribe, NET_DEV_MSG_ALARMSUBSCRIBE_T,
         PT_I32(Subscribe));

// Channel here is an element of Content, apart from the envelope's Channel.
PT_TABLE(kNetDevMsgAlarmSubmit, NET_DEV_MSG_ALARMSUBMIT_T,
         PT_I32(Channel),
         PT_I32(AlarmType),
         PT_I32(AlarmSubType),
         PT_I32(Action),
         PT_I32(Time),
         PT_BYTES(Data));        // 64 bytes

PT_DEVICE_KINDS(DEV_ALARM_KINDS);

void pt_register_dev_alarm() { PT_REGISTER_KINDS(DEV_ALARM_KINDS); }
