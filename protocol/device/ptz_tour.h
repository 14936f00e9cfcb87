// Stored PTZ positions and tours: the preset set (id 28), the cruise-route
// set (id 29), the pattern set (id 50), one cruise route with its steps
// (id 30, whose GET request carries the parameter query) and the park action
// (id 31).
#pragma once

#include <cstdint>

#include "protocol/core/kinds.h"

#include "protocol/device/alm_common.h"

// One preset, cruise route or pattern.
struct NET_DEV_PTZ_ENTRY_T {
  int32_t Valid;
  int32_t No;
  char Name[24];
};
static_assert(sizeof(NET_DEV_PTZ_ENTRY_T) == 32);

// The three sets: a count (compared as unsigned) and its list.
struct NET_DEV_PARAM_PRESETSET_QUERY_T {
  int32_t PresetCount;
  NET_DEV_PTZ_ENTRY_T Presets[256];
};
static_assert(sizeof(NET_DEV_PARAM_PRESETSET_QUERY_T) == 8196);

struct NET_DEV_PARAM_CRUISEWAYSET_QUERY_T {
  int32_t CruiseCount;
  NET_DEV_PTZ_ENTRY_T Cruises[8];
};
static_assert(sizeof(NET_DEV_PARAM_CRUISEWAYSET_QUERY_T) == 260);

struct NET_DEV_PARAM_PATTERNSET_QUERY_T {
  int32_t PatternCount;
  NET_DEV_PTZ_ENTRY_T Patterns[4];
};
static_assert(sizeof(NET_DEV_PARAM_PATTERNSET_QUERY_T) == 132);

struct NET_DEV_CRUISE_STEP_T {
  NET_DEV_PTZ_ENTRY_T Preset;
  uint16_t Speed;
  uint16_t Dwell;
};
static_assert(sizeof(NET_DEV_CRUISE_STEP_T) == 36);

struct NET_DEV_PARAM_CRUISEWAY_T {
  NET_DEV_PTZ_ENTRY_T Cruise;
  int32_t StepCount;  // counts Steps, compared as unsigned
  NET_DEV_CRUISE_STEP_T Steps[16];
};
static_assert(sizeof(NET_DEV_PARAM_CRUISEWAY_T) == 612);

struct NET_DEV_PARAM_PTZ_PARKACTION_CFG_T {
  uint8_t Enable;
  uint8_t Res[3];  // Base64 on the wire
  int32_t ParkTime;
  uint16_t Action;
  uint16_t No;
};
static_assert(sizeof(NET_DEV_PARAM_PTZ_PARKACTION_CFG_T) == 12);

// The kinds: GET answer and SET request carry the record; the cruise route's
// GET request carries the parameter query. The registry cuts the wire names
// of ids 28, 29, 31 and 50 to 31 characters.
#define PTZ_TOUR_KINDS(X, SHARE)                                                                                          \
  X(NET_DEV_PARAM_PRESETSET_QUERY,    28, GET_SET, net_dev_param_presetset_query,    NONE, REC(kNetDevParamPresetSetQuery))      \
  X(NET_DEV_PARAM_CRUISEWAYSET_QUERY, 29, GET_SET, net_dev_param_cruisewayset_query, NONE, REC(kNetDevParamCruiseWaySetQuery))   \
  X(NET_DEV_PARAM_CRUISEWAY,          30, GET_SET, net_dev_param_cruiseway,          USE(kNetDevParamQuery), REC(kNetDevParamCruiseWay)) \
  X(NET_DEV_PARAM_PTZ_PARKACTION_CFG, 31, GET_SET, net_dev_param_ptz_parkaction_cfg, NONE, REC(kNetDevParamPtzParkActionCfg))    \
  X(NET_DEV_PARAM_PATTERNSET_QUERY,   50, GET_SET, net_dev_param_patternset_query,   NONE, REC(kNetDevParamPatternSetQuery))
PT_DECLARE_KINDS(PTZ_TOUR_KINDS);
