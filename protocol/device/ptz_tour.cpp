// Presets, cruise routes, patterns and the park action.
#include "protocol/device/ptz_tour.h"

#include "protocol/core/codec.h"
#include "protocol/device/families.h"

// The presets, cruises and patterns, and also each cruise step's Preset, all use this table, so a
// change here alters all four.
PT_TABLE(kNetDevPtzEntry, NET_DEV_PTZ_ENTRY_T,
         PT_I32(Valid),
         PT_I32(No),
         PT_TEXT(Name));  // at most 23 characters

// Each set puts its count before its list. The caps 256, 8 and 4 match the array sizes in the
// header.
PT_TABLE(kNetDevParamPresetSetQuery, NET_DEV_PARAM_PRESETSET_QUERY_T,
         PT_I32(PresetCount),
         PT_LIST(Presets, kNetDevPtzEntry, PresetCount));  // cap 256

PT_TABLE(kNetDevParamCruiseWaySetQuery, NET_DEV_PARAM_CRUISEWAYSET_QUERY_T,
         PT_I32(CruiseCount),
         PT_LIST(Cruises, kNetDevPtzEntry, CruiseCount));  // cap 8

PT_TABLE(kNetDevParamPatternSetQuery, NET_DEV_PARAM_PATTERNSET_QUERY_T,
         PT_I32(PatternCount),
         PT_LIST(Patterns, kNetDevPtzEntry, PatternCount));  // cap 4

PT_TABLE(kNetDevCruiseStep, NET_DEV_CRUISE_STEP_T,
         PT_GROUP(Preset, kNetDevPtzEntry),
         PT_U16(Speed),
         PT_U16(Dwell));

// Each step is a 32-byte entry plus Speed and Dwell, 36 bytes. The cap of 16 matches Steps[16],
// giving 32 + 4 + 16 * 36 = 612 bytes.
PT_TABLE(kNetDevParamCruiseWay, NET_DEV_PARAM_CRUISEWAY_T,
         PT_GROUP(Cruise, kNetDevPtzEntry),
         PT_I32(StepCount),
         PT_LIST(Steps, kNetDevCruiseStep, StepCount));  // cap 16

PT_TABLE(kNetDevParamPtzParkActionCfg, NET_DEV_PARAM_PTZ_PARKACTION_CFG_T,
         PT_U8(Enable),
         PT_BYTES(Res),  // three bytes as Base64
         PT_I32(ParkTime),
         PT_U16(Action),
         PT_U16(No));

PT_DEVICE_KINDS(PTZ_TOUR_KINDS);

// Registers ids 28, 29, 30, 31 and 50.
void pt_register_ptz_tour() { PT_REGISTER_KINDS(PTZ_TOUR_KINDS); }
