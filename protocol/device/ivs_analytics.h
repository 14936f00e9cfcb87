// Video analytics: AVD (id 51), rule-based PEA and OSC (id 52) and CPC
// (id 53), with the shapes their rules are drawn with.
#pragma once

#include <cstdint>

#include "protocol/core/kinds.h"

#include "protocol/device/alm_common.h"

// ---- AVD --------------------------------------------------------------------

struct NET_DEV_AVD_RULE_T {
  uint8_t Enable;
  uint8_t Level;
  uint8_t AlarmTimes;
  uint8_t Res[29];  // Base64 on the wire
};
static_assert(sizeof(NET_DEV_AVD_RULE_T) == 32);

struct NET_DEV_PARAM_AVD_CFG_T {
  uint8_t Enable;
  uint8_t Res;  // a number on the wire
  uint16_t DetectInterval;
  NET_DEV_WEEK_SCHED_T Week;
  NET_DEV_AVD_RULE_T Rules[5];  // five fixed slots, no count
};
static_assert(sizeof(NET_DEV_PARAM_AVD_CFG_T) == 520);

// ---- shapes -------------------------------------------------------------------

struct NET_DEV_POINT_T {
  uint16_t X;
  uint16_t Y;
};
static_assert(sizeof(NET_DEV_POINT_T) == 4);

struct NET_DEV_LINE_T {
  NET_DEV_POINT_T Start;
  NET_DEV_POINT_T End;
};
static_assert(sizeof(NET_DEV_LINE_T) == 8);

struct NET_DEV_POLYGON_T {
  int32_t Count;  // counts Points, compared as unsigned
  NET_DEV_POINT_T Points[8];
};
static_assert(sizeof(NET_DEV_POLYGON_T) == 36);

// ---- PEA and OSC ----------------------------------------------------------------

// The rule kinds, each under its own element; they share the union `Rule`.
struct NET_DEV_PEA_TRIPWIRE_T {  // RuleType 0, "TripWire"
  NET_DEV_LINE_T Line;
  int32_t Cross;
};
struct NET_DEV_PEA_PERIMETER_T {  // 2, "Perimeter"
  NET_DEV_POLYGON_T Polygon;
  int32_t Mode;
};
struct NET_DEV_PEA_LOITER_T {  // 3, "Loiter"
  NET_DEV_POLYGON_T Polygon;
  int32_t Duration;
};
struct NET_DEV_PEA_AREA_T {  // 4 "Left", 5 "Take"
  NET_DEV_POLYGON_T Polygon;
};
struct NET_DEV_PEA_AREA_RES_T {  // 6 "MotionDetec", 7 "IgnoreArea"
  NET_DEV_POLYGON_T Polygon;
  int32_t Res;  // a number on the wire
};
struct NET_DEV_PEA_WRONGDIR_T {  // 8, "WrongDir"
  NET_DEV_LINE_T Line;
  int32_t Res;
};

union NET_DEV_PEA_RULE_U {
  NET_DEV_PEA_TRIPWIRE_T TripWire;
  NET_DEV_PEA_PERIMETER_T Perimeter;
  NET_DEV_PEA_LOITER_T Loiter;
  NET_DEV_PEA_AREA_T Left;
  NET_DEV_PEA_AREA_T Take;
  NET_DEV_PEA_AREA_RES_T MotionDetec;
  NET_DEV_PEA_AREA_RES_T IgnoreArea;
  NET_DEV_PEA_WRONGDIR_T WrongDir;
};
static_assert(sizeof(NET_DEV_PEA_RULE_U) == 40);

struct NET_DEV_PEA_RULE_PARAM_T {
  int32_t RuleType;  // names the member of Rule written; 1 and others: none
  NET_DEV_PEA_RULE_U Rule;
};
static_assert(sizeof(NET_DEV_PEA_RULE_PARAM_T) == 44);

struct NET_DEV_PEA_TARGET_FILTER_T {
  uint8_t Enable;
  uint8_t Res[3];  // Base64 on the wire
  int32_t Fliter;  // so spelled on the wire
};
static_assert(sizeof(NET_DEV_PEA_TARGET_FILTER_T) == 8);

struct NET_DEV_PEA_TIME_FILTER_T {
  uint8_t Enable;
  uint8_t MinTime;
  uint8_t MaxTime;
  uint8_t Res;  // a number on the wire
};
static_assert(sizeof(NET_DEV_PEA_TIME_FILTER_T) == 4);

struct NET_DEV_PEA_FILTER_SIZE_T {
  int32_t MinSize;
  int32_t MaxSize;
};
struct NET_DEV_PEA_FILTER_WH_T {
  uint16_t MinWidth;
  uint16_t MaxWidth;
  uint16_t MinHeight;
  uint16_t MaxHeight;
};
union NET_DEV_PEA_FILTER_U {
  NET_DEV_PEA_FILTER_SIZE_T FilterSize;  // FilterType 0
  NET_DEV_PEA_FILTER_WH_T FilterWH;      // FilterType 1
};
static_assert(sizeof(NET_DEV_PEA_FILTER_U) == 8);

struct NET_DEV_PEA_SIZE_FILTER_T {
  uint8_t Enable;
  uint8_t FilterType;
  uint8_t Res[2];  // Base64 on the wire
  NET_DEV_PEA_FILTER_U Filter;
};
static_assert(sizeof(NET_DEV_PEA_SIZE_FILTER_T) == 12);

struct NET_DEV_PEA_LIMIT_T {
  NET_DEV_PEA_TARGET_FILTER_T TargetFilter;
  NET_DEV_PEA_TIME_FILTER_T TimeFilter;
  NET_DEV_PEA_SIZE_FILTER_T SizeFilter;
};
static_assert(sizeof(NET_DEV_PEA_LIMIT_T) == 24);

struct NET_DEV_PEAOSC_RULE_T {
  uint8_t Enable;
  uint8_t Level;
  uint8_t Res[2];  // Base64 on the wire
  char Name[32];
  NET_DEV_PEA_RULE_PARAM_T Param;
  NET_DEV_PEA_LIMIT_T Limit;
};
static_assert(sizeof(NET_DEV_PEAOSC_RULE_T) == 104);

struct NET_DEV_IVS_OBJECT_SIZE_LIMIT_T {
  uint8_t ObjectSizeWidthMin;
  uint8_t ObjectSizeWidthMax;
  uint8_t ObjectSizeHeightMin;
  uint8_t ObjectSizeHeightMax;
};

struct NET_DEV_IVS_ANALYTICS_SET_T {
  uint8_t IvsProFPS;
  uint8_t IvsProSensitivity;
  uint8_t IvsFaceDectEnable;  // Dect, so spelled on the wire
  uint8_t IvsObjEnterExitEnable;
  int32_t IvsProQuality;
  NET_DEV_IVS_OBJECT_SIZE_LIMIT_T IvsObjectSizeLimit;
};
static_assert(sizeof(NET_DEV_IVS_ANALYTICS_SET_T) == 12);

struct NET_DEV_PARAM_PEAOSC_CFG_T {
  uint8_t Enable;
  uint8_t Scene;
  uint8_t Level;
  uint8_t Res;  // a number on the wire
  NET_DEV_WEEK_SCHED_T Week;
  uint16_t MaxWidth;
  uint16_t MaxHeight;
  int32_t RuleCount;  // counts Rules, compared as unsigned
  NET_DEV_PEAOSC_RULE_T Rules[8];
  NET_DEV_IVS_ANALYTICS_SET_T AnalyticsSet;
  uint16_t DetectInterval;
  uint8_t Res2[2];  // Base64 on the wire
};
static_assert(sizeof(NET_DEV_PARAM_PEAOSC_CFG_T) == 1216);

// ---- CPC ----------------------------------------------------------------------

struct NET_DEV_CPC_RULE_T {
  uint8_t Enable;
  uint8_t Res[3];  // Base64 on the wire
  int32_t PointCount;  // counts Points, compared as unsigned
  NET_DEV_POINT_T Points[4];
};
static_assert(sizeof(NET_DEV_CPC_RULE_T) == 24);

struct NET_DEV_CPC_RULE_SET_T {
  uint8_t Level;
  uint8_t CountMax;
  uint8_t Res[2];  // Base64 on the wire
  uint16_t MinSize;
  uint16_t MaxSize;
  int32_t RuleCount;  // counts Rules, compared as unsigned
  NET_DEV_CPC_RULE_T Rules[1];  // room for one rule only
};
static_assert(sizeof(NET_DEV_CPC_RULE_SET_T) == 36);

struct NET_DEV_PARAM_CPC_CFG_T {
  uint8_t Enable;
  uint8_t Res;  // a number on the wire
  uint16_t DetectInterval;
  NET_DEV_WEEK_SCHED_T Week;
  uint16_t MaxWidth;
  uint16_t MaxHeight;
  NET_DEV_CPC_RULE_SET_T Rule;
};
static_assert(sizeof(NET_DEV_PARAM_CPC_CFG_T) == 400);

// The kinds: GET answer and SET request carry the record.
#define IVS_ANALYTICS_KINDS(X, SHARE)                                                                 \
  X(NET_DEV_PARAM_AVD_CFG,    51, GET_SET, net_dev_param_avd_cfg,    NONE, REC(kNetDevParamAvdCfg))    \
  X(NET_DEV_PARAM_PEAOSC_CFG, 52, GET_SET, net_dev_param_peaosc_cfg, NONE, REC(kNetDevParamPeaOscCfg)) \
  X(NET_DEV_PARAM_CPC_CFG,    53, GET_SET, net_dev_param_cpc_cfg,    NONE, REC(kNetDevParamCpcCfg))
PT_DECLARE_KINDS(IVS_ANALYTICS_KINDS);
