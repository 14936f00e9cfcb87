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

PT_DEV_MARSHALLERS(net_dev_msg_alarmsubscribe_req, kNetDevMsgAlarmSubscribe);
PT_DEV_MARSHALLERS(net_dev_msg_alarmsubmit_req, kNetDevMsgAlarmSubmit);

PT_CALLBACKS(post_net_dev_msg_alarmsubscribe, &kNetDevMsgAlarmSubscribe, nullptr);
PT_CALLBACKS(post_net_dev_msg_alarmsubmit, &kNetDevMsgAlarmSubmit, nullptr);

void pt_register_dev_alarm() {
  PT_REGISTER(PT_GSET_POST, NET_DEV_MSG_ALARMSUBSCRIBE, 1003, post_net_dev_msg_alarmsubscribe);
  PT_REGISTER(PT_GSET_POST, NET_DEV_MSG_ALARMSUBMIT, 1012, post_net_dev_msg_alarmsubmit);
}
