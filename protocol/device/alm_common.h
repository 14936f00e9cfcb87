// Elements shared by the alarm, schedule, PTZ and analytics parameter
// messages: the week schedule, the alarm linkage record, the alarm source
// and the parameter query that the per-instance GET requests carry.
#pragma once

#include <cstdint>

#include "protocol/core/kinds.h"
#include "protocol/device/vid_common.h"
#include "protocol/protocol.h"

struct PtTable;

// One day of a week schedule: Count segments in use (compared as unsigned,
// so a negative count means all four).
struct NET_DEV_DAY_SCHED_T {
  int32_t Count;
  int32_t DayId;
  int32_t AllDayFlag;
  NET_DEV_TIME_SEG_T Segs[4];
};
static_assert(sizeof(NET_DEV_DAY_SCHED_T) == 44);

// A week schedule: Count day entries in use, eight slots.
struct NET_DEV_WEEK_SCHED_T {
  int32_t Count;
  NET_DEV_DAY_SCHED_T Days[8];
};
static_assert(sizeof(NET_DEV_WEEK_SCHED_T) == 356);

struct NET_DEV_ALARM_SOURCE_T {
  uint16_t AlarmType;
  uint16_t AlarmNo;
};
static_assert(sizeof(NET_DEV_ALARM_SOURCE_T) == 4);

struct NET_DEV_PTZ_LINK_T {
  uint8_t Action;
  uint8_t No;
  uint8_t Res[2];  // Base64 on the wire
};
static_assert(sizeof(NET_DEV_PTZ_LINK_T) == 4);

// What the device does when an alarm fires. The masks are opaque bytes.
struct NET_DEV_ALARM_PROCESS_T {
  int32_t TypeMask;
  uint8_t AlarmOutMask[16];
  uint8_t RecordChannMask[36];
  uint8_t SnapChannMask[36];
  NET_DEV_PTZ_LINK_T Ptzs[36];  // no count: all 36 always travel
};
static_assert(sizeof(NET_DEV_ALARM_PROCESS_T) == 236);

// The instance a per-instance GET request asks for; ParamId is the id of the
// message (20, 21, 23, 30 or 34) and names the member of Param written.
union NET_DEV_PARAM_QUERY_U {
  int32_t AlarmInNo;                   // 20
  int32_t AlarmOutNo;                  // 21
  NET_DEV_ALARM_SOURCE_T AlarmSource;  // 23: the word's two 16-bit halves
  int32_t CruiseNo;                    // 30
  int32_t SerialNo;                    // 34
};

struct NET_DEV_PARAM_QUERY_T {
  int32_t ParamId;
  NET_DEV_PARAM_QUERY_U Param;
};
static_assert(sizeof(NET_DEV_PARAM_QUERY_T) == 8);

extern const PtTable kNetDevWeekSched;     // Count, Days (under the using struct's Week)
extern const PtTable kNetDevAlarmSource;   // AlarmType, AlarmNo
extern const PtTable kNetDevAlarmProcess;  // TypeMask, the three masks, Ptzs
extern const PtTable kNetDevParamQuery;    // ParamId, Param

// The parameter query's marshallers, used by the GET request of the five
// per-instance messages: an intermediate record (EnvelopeHeader followed by
// a NET_DEV_PARAM_QUERY_T) to and from the `Message` element.
PT_DECLARE_MARSHALLER_PAIR(pt_encode_param_query, pt_decode_param_query);
