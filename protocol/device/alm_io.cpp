// Alarm inputs, alarm outputs, alarm linkage and exception handling.
#include "protocol/device/alm_io.h"

#include "protocol/core/codec.h"
#include "protocol/device/families.h"

PT_TABLE(kNetDevParamAlarmInAlarm, NET_DEV_PARAM_ALARMIN_ALARM_T,
         PT_TEXT(Name),  // the input's name, written also when empty
         PT_U16(AlarmInNo),
         PT_U16(Enable),  // 16 bits here
         PT_I32(InputType),
         PT_I32(AlarmInterval),
         PT_GROUP(Week, kNetDevWeekSched));

PT_TABLE(kNetDevParamAlarmOutCfg, NET_DEV_PARAM_ALARMOUTCFG_T,
         PT_TEXT(Name),
         PT_U16(AlarmOutNo),
         PT_U16(Enable),
         PT_I32(OutDelay),
         PT_GROUP(Week, kNetDevWeekSched));

PT_TABLE(kNetDevParamAlarmJoint, NET_DEV_PARAM_ALARM_JOINT_T,
         PT_GROUP(AlarmSource, kNetDevAlarmSource),
         PT_GROUP(Process, kNetDevAlarmProcess));

// The linkage record's children stand directly under each Item.
PT_TABLE(kNetDevParamException, NET_DEV_PARAM_EXCEPTION_T,
         PT_ARRAY(Handles, kNetDevAlarmProcess));  // five Items

PT_DEVICE_KINDS(ALM_IO_KINDS);

void pt_register_alm_io() { PT_REGISTER_KINDS(ALM_IO_KINDS); }
