// Motion, masking, video-loss and PIR alarms.
#include "protocol/device/alm_video.h"

#include "protocol/core/codec.h"
#include "protocol/device/families.h"

PT_TABLE(kNetDevParamMotionAlarm, NET_DEV_PARAM_MOTION_ALARM_T,
         PT_I32(Enable),
         PT_I32(Sensitive),  // not Sensitivity
         PT_I32(AlarmInterval),
         PT_GROUP(Area, kNetDevArea),
         PT_GROUP(Week, kNetDevWeekSched));

// Lists AlarmInterval before Sensitive, following the swapped order of its struct.
PT_TABLE(kNetDevParamHideAlarm, NET_DEV_PARAM_HIDE_ALARM_T,
         PT_I32(Enable),
         PT_I32(AlarmInterval),  // before Sensitive here
         PT_I32(Sensitive),
         PT_GROUP(Area, kNetDevArea),
         PT_GROUP(Week, kNetDevWeekSched));

// Used both for video loss (id 18) and, through the shared callbacks, for the PIR kind (id 22).
PT_TABLE(kNetDevParamLostAlarm, NET_DEV_PARAM_LOST_ALARM_T,
         PT_I32(Enable),
         PT_I32(AlarmInterval),
         PT_GROUP(Week, kNetDevWeekSched));

PT_DEVICE_KINDS(ALM_VIDEO_KINDS);

// Listed in the family table that pt_register_all_messages runs once.
void pt_register_alm_video() { PT_REGISTER_KINDS(ALM_VIDEO_KINDS); }
