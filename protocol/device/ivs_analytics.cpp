// Video analytics: AVD, PEA and OSC, CPC.
#include "protocol/device/ivs_analytics.h"

#include "protocol/core/codec.h"
#include "protocol/device/families.h"

// ---- AVD --------------------------------------------------------------------

PT_TABLE(kNetDevAvdRule, NET_DEV_AVD_RULE_T,
         PT_U8(Enable),
         PT_U8(Level),
         PT_U8(AlarmTimes),
         PT_BYTES(Res));  // 29 bytes, 40 characters

// Rules is written as a PT_ARRAY: all five slots of Rules[5] go on the wire with no count field.
// Res is coded as a number, unlike the 29-byte Res of each rule.
PT_TABLE(kNetDevParamAvdCfg, NET_DEV_PARAM_AVD_CFG_T,
         PT_U8(Enable),
         PT_U8(Res),  // a number here
         PT_U16(DetectInterval),
         PT_GROUP(Week, kNetDevWeekSched),
         PT_ARRAY(Rules, kNetDevAvdRule));  // five slots, no count

// ---- shapes -------------------------------------------------------------------

PT_TABLE(kNetDevPoint, NET_DEV_POINT_T,
         PT_U16(X),
         PT_U16(Y));

// A line is two points, 8 bytes; tripwire and wrong-direction rules are drawn with it.
PT_TABLE(kNetDevLine, NET_DEV_LINE_T,
         PT_GROUP(Start, kNetDevPoint),
         PT_GROUP(End, kNetDevPoint));

// Count comes before Points because the list takes its length from it. The cap of 8 matches
// Points[8], giving 4 + 8 * 4 = 36 bytes.
PT_TABLE(kNetDevPolygon, NET_DEV_POLYGON_T,
         PT_I32(Count),
         PT_LIST(Points, kNetDevPoint, Count));  // cap 8

// ---- PEA and OSC ----------------------------------------------------------------

PT_TABLE(kNetDevPeaTripWire, NET_DEV_PEA_TRIPWIRE_T,
         PT_GROUP(Line, kNetDevLine),
         PT_I32(Cross));
// Perimeter and loiter both add one int after the polygon; only the element name and the meaning
// of that int differ.
PT_TABLE(kNetDevPeaPerimeter, NET_DEV_PEA_PERIMETER_T,
         PT_GROUP(Polygon, kNetDevPolygon),
         PT_I32(Mode));
PT_TABLE(kNetDevPeaLoiter, NET_DEV_PEA_LOITER_T,
         PT_GROUP(Polygon, kNetDevPolygon),
         PT_I32(Duration));
// One table serves both the Left and the Take arm, since both are a bare polygon.
PT_TABLE(kNetDevPeaArea, NET_DEV_PEA_AREA_T,
         PT_GROUP(Polygon, kNetDevPolygon));
// Shared by the MotionDetec and IgnoreArea arms.
PT_TABLE(kNetDevPeaAreaRes, NET_DEV_PEA_AREA_RES_T,
         PT_GROUP(Polygon, kNetDevPolygon),
         PT_I32(Res));  // a number here
// Wrong direction reuses the line shape of the tripwire, with Res in place of Cross.
PT_TABLE(kNetDevPeaWrongDir, NET_DEV_PEA_WRONGDIR_T,
         PT_GROUP(Line, kNetDevLine),
         PT_I32(Res));

// Written by RuleType (1 and unknown kinds: nothing); every kind element
// present is read into the shared storage.
PT_ARMS(kNetDevPeaRuleArms, NET_DEV_PEA_RULE_U,
        PT_ARM({0}, PT_GROUP(TripWire, kNetDevPeaTripWire)),
        PT_ARM({2}, PT_GROUP(Perimeter, kNetDevPeaPerimeter)),
        PT_ARM({3}, PT_GROUP(Loiter, kNetDevPeaLoiter)),
        PT_ARM({4}, PT_GROUP(Left, kNetDevPeaArea)),
        PT_ARM({5}, PT_GROUP(Take, kNetDevPeaArea)),
        PT_ARM({6}, PT_GROUP(MotionDetec, kNetDevPeaAreaRes)),  // so spelled
        PT_ARM({7}, PT_GROUP(IgnoreArea, kNetDevPeaAreaRes)),
        PT_ARM({8}, PT_GROUP(WrongDir, kNetDevPeaWrongDir)));

// RuleType must precede the union because PT_UNION selects the arm by it. For example, RuleType 3
// writes only the Loiter element, while RuleType 1 writes nothing under Rule. On reading, every
// kind element lands in the same 40-byte storage, so two of them in one input overlap.
PT_TABLE(kNetDevPeaRuleParam, NET_DEV_PEA_RULE_PARAM_T,
         PT_I32(RuleType),
         PT_UNION(Rule, RuleType, kNetDevPeaRuleArms));

// Fliter is an int32 field; Enable and the three Res bytes pad the record to 8 bytes.
PT_TABLE(kNetDevPeaTargetFilter, NET_DEV_PEA_TARGET_FILTER_T,
         PT_U8(Enable),
         PT_BYTES(Res),  // three bytes as Base64
         PT_I32(Fliter));  // so spelled; not the Filter of the size filter

PT_TABLE(kNetDevPeaTimeFilter, NET_DEV_PEA_TIME_FILTER_T,
         PT_U8(Enable),
         PT_U8(MinTime),
         PT_U8(MaxTime),
         PT_U8(Res));  // a number here

// Size bounds are 32-bit here; the CPC rule set uses 16-bit MinSize and MaxSize.
PT_TABLE(kNetDevPeaFilterSize, NET_DEV_PEA_FILTER_SIZE_T,
         PT_I32(MinSize),
         PT_I32(MaxSize));
PT_TABLE(kNetDevPeaFilterWh, NET_DEV_PEA_FILTER_WH_T,
         PT_U16(MinWidth),
         PT_U16(MaxWidth),
         PT_U16(MinHeight),
         PT_U16(MaxHeight));

// Written by the 8-bit FilterType; both members are read when present.
PT_ARMS(kNetDevPeaFilterArms, NET_DEV_PEA_FILTER_U,
        PT_ARM({0}, PT_GROUP(FilterSize, kNetDevPeaFilterSize)),
        PT_ARM({1}, PT_GROUP(FilterWH, kNetDevPeaFilterWh)));

// FilterType picks the arm: 0 writes FilterSize and 1 writes FilterWH. Both are 8 bytes, so either
// fills the union exactly.
PT_TABLE(kNetDevPeaSizeFilter, NET_DEV_PEA_SIZE_FILTER_T,
         PT_U8(Enable),
         PT_U8(FilterType),
         PT_BYTES(Res),  // two bytes as Base64
         PT_UNION(Filter, FilterType, kNetDevPeaFilterArms));  // always written

// The three filters add up to 8 + 4 + 12 = 24 bytes.
PT_TABLE(kNetDevPeaLimit, NET_DEV_PEA_LIMIT_T,
         PT_GROUP(TargetFilter, kNetDevPeaTargetFilter),
         PT_GROUP(TimeFilter, kNetDevPeaTimeFilter),
         PT_GROUP(SizeFilter, kNetDevPeaSizeFilter));

// A rule is 4 bytes of flags and Res, a 32-byte Name, the 44-byte Param and the 24-byte Limit: 104
// bytes.
PT_TABLE(kNetDevPeaOscRule, NET_DEV_PEAOSC_RULE_T,
         PT_U8(Enable),
         PT_U8(Level),
         PT_BYTES(Res),  // two bytes as Base64
         PT_TEXT(Name),
         PT_GROUP(Param, kNetDevPeaRuleParam),
         PT_GROUP(Limit, kNetDevPeaLimit));

PT_TABLE(kNetDevIvsObjectSizeLimit, NET_DEV_IVS_OBJECT_SIZE_LIMIT_T,
         PT_U8(ObjectSizeWidthMin),
         PT_U8(ObjectSizeWidthMax),
         PT_U8(ObjectSizeHeightMin),
         PT_U8(ObjectSizeHeightMax));

PT_TABLE(kNetDevIvsAnalyticsSet, NET_DEV_IVS_ANALYTICS_SET_T,
         PT_U8(IvsProFPS),
         PT_U8(IvsProSensitivity),
         PT_U8(IvsFaceDectEnable),  // Dect, so spelled
         PT_U8(IvsObjEnterExitEnable),
         PT_I32(IvsProQuality),
         PT_GROUP(IvsObjectSizeLimit, kNetDevIvsObjectSizeLimit));

// The table keeps the struct's field order. RuleCount precedes Rules, whose cap of 8 matches
// Rules[8]. The lone Res goes as a number, while Res2 goes as Base64.
PT_TABLE(kNetDevParamPeaOscCfg, NET_DEV_PARAM_PEAOSC_CFG_T,
         PT_U8(Enable),
         PT_U8(Scene),
         PT_U8(Level),
         PT_U8(Res),  // a number here
         PT_GROUP(Week, kNetDevWeekSched),
         PT_U16(MaxWidth),
         PT_U16(MaxHeight),
         PT_I32(RuleCount),
         PT_LIST(Rules, kNetDevPeaOscRule, RuleCount),  // cap 8
         PT_GROUP(AnalyticsSet, kNetDevIvsAnalyticsSet),
         PT_U16(DetectInterval),
         PT_BYTES(Res2));  // two bytes as Base64

// ---- CPC ----------------------------------------------------------------------

PT_TABLE(kNetDevCpcRule, NET_DEV_CPC_RULE_T,
         PT_U8(Enable),
         PT_BYTES(Res),  // three bytes as Base64
         PT_I32(PointCount),
         PT_LIST(Points, kNetDevPoint, PointCount));  // cap 4

// The cap of 1 matches Rules[1], so any count above one cannot fit.
PT_TABLE(kNetDevCpcRuleSet, NET_DEV_CPC_RULE_SET_T,
         PT_U8(Level),
         PT_U8(CountMax),
         PT_BYTES(Res),  // two bytes as Base64
         PT_U16(MinSize),  // 16 bits here
         PT_U16(MaxSize),
         PT_I32(RuleCount),
         PT_LIST(Rules, kNetDevCpcRule, RuleCount));  // cap 1

// The CPC configuration holds one rule set as a group, not a list.
PT_TABLE(kNetDevParamCpcCfg, NET_DEV_PARAM_CPC_CFG_T,
         PT_U8(Enable),
         PT_U8(Res),  // a number here
         PT_U16(DetectInterval),
         PT_GROUP(Week, kNetDevWeekSched),
         PT_U16(MaxWidth),
         PT_U16(MaxHeight),
         PT_GROUP(Rule, kNetDevCpcRuleSet));

// Defines the kinds of ids 51 to 53 from IVS_ANALYTICS_KINDS, with the GET answer and SET request
// both coded by each REC table.
PT_DEVICE_KINDS(IVS_ANALYTICS_KINDS);

// pt_register_all_messages calls this in the order families.h lists it.
void pt_register_ivs_analytics() { PT_REGISTER_KINDS(IVS_ANALYTICS_KINDS); }
