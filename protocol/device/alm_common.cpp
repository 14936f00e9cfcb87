// Tables of the week schedule, the alarm linkage record, the alarm source and
// the parameter query.
#include "protocol/device/alm_common.h"

#include "protocol/core/codec.h"
#include "protocol/core/kinds.h"

PT_TABLE(kNetDevDaySched, NET_DEV_DAY_SCHED_T,
         PT_I32(Count),
         PT_I32(DayId),
         PT_I32(AllDayFlag),
         PT_LIST(Segs, kNetDevTimeSeg, Count));  // always written

PT_TABLE(kNetDevWeekSched, NET_DEV_WEEK_SCHED_T,
         PT_I32(Count),
         PT_LIST(Days, kNetDevDaySched, Count));  // 8 slots, not 7

PT_TABLE(kNetDevAlarmSource, NET_DEV_ALARM_SOURCE_T,
         PT_U16(AlarmType),
         PT_U16(AlarmNo));

PT_TABLE(kNetDevPtzLink, NET_DEV_PTZ_LINK_T,
         PT_U8(Action),
         PT_U8(No),
         PT_BYTES(Res));

PT_TABLE(kNetDevAlarmProcess, NET_DEV_ALARM_PROCESS_T,
         PT_I32(TypeMask),
         PT_BYTES(AlarmOutMask),     // 16 bytes
         PT_BYTES(RecordChannMask),  // 36 bytes; "Chann", not Channel
         PT_BYTES(SnapChannMask),    // 36 bytes
         PT_ARRAY(Ptzs, kNetDevPtzLink));  // all 36 Items

// Written by ParamId; every member present is read, the last one winning.
PT_ARMS(kNetDevParamQueryArms, NET_DEV_PARAM_QUERY_U,
        PT_ARM({20}, PT_I32(AlarmInNo)),
        PT_ARM({21}, PT_I32(AlarmOutNo)),
        PT_ARM({23}, PT_GROUP(AlarmSource, kNetDevAlarmSource)),
        PT_ARM({30}, PT_I32(CruiseNo)),
        PT_ARM({34}, PT_I32(SerialNo)));

PT_TABLE(kNetDevParamQuery, NET_DEV_PARAM_QUERY_T,
         PT_I32(ParamId),
         PT_UNION(Param, ParamId, kNetDevParamQueryArms));

PT_MARSHALLER_PAIR(pt_encode_param_query, pt_decode_param_query, kNetDevParamQuery);
