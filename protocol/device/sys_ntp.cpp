// Network time settings.
#include "protocol/device/sys_ntp.h"

#include "protocol/core/codec.h"
#include "protocol/device/families.h"

// There are six rows for the six fields, in order. The record is 5 × 4 + 256 = 276 bytes.
PT_TABLE(kNetDevParamNtpCfg, NET_DEV_PARAM_NTPCFG_T,
         PT_I32(EnableNTP),
         PT_I32(EnableDST),
         PT_GROUP(NTPServer, kNetDevAddr),  // the server text in NTPServer/Addr
         PT_I32(TimeZone),
         PT_I32(UpdateInterval),
         PT_I32(WebTimeSync));

PT_DEVICE_KINDS(SYS_NTP_KINDS);

// Registers kind 41 only.
void pt_register_sys_ntp() { PT_REGISTER_KINDS(SYS_NTP_KINDS); }
