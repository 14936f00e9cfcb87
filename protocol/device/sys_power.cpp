// Sports camera, power and automatic reboot settings.
#include "protocol/device/sys_power.h"

#include "protocol/core/codec.h"
#include "protocol/device/families.h"

// The device spells the middle eight names with a lower-case first letter.
PT_TABLE(kNetDevParamSportCfg, NET_DEV_PARAM_SPORT_CFG_T,
         PT_U8(ShutDownTime),
         PT_U8(KeyToneEn),
         PT_U8(voMode),
         PT_U8(nightMode),
         PT_U8(recBootup),
         PT_U8(recSegTime),
         PT_U8(recReduceTime),
         PT_U8(recThumbTime),
         PT_U8(capWaitTime),
         PT_U8(capAutoTime),
         PT_BYTES(Res));  // two reserved bytes, "AAA=" when zero

PT_TABLE(kNetDevParamPowerCfg, NET_DEV_PARAM_POWER_CFG_T,
         PT_I32(DelaySec),
         PT_U8(Enable),
         PT_BYTES(Res));  // 27 reserved bytes, a 36-character text

PT_TABLE(kNetDevParamAutoRebootCfg, NET_DEV_PARAM_AUTO_REBOOT_CFG_T,
         PT_U8(Enable),
         PT_BYTES(Res),  // between Enable and WeekDay, as in the struct
         PT_U8(WeekDay),
         PT_I32(Time));

PT_DEVICE_KINDS(SYS_POWER_KINDS);

void pt_register_sys_power() { PT_REGISTER_KINDS(SYS_POWER_KINDS); }
