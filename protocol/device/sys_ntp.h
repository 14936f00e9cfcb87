// Network time settings (id 41).
#pragma once

#include <cstdint>

#include "protocol/core/kinds.h"
#include "protocol/device/sys_ftp_mail.h"

struct NET_DEV_PARAM_NTPCFG_T {
  int32_t EnableNTP;
  int32_t EnableDST;
  NET_DEV_ADDR_T NTPServer;
  int32_t TimeZone;
  int32_t UpdateInterval;
  int32_t WebTimeSync;
};
static_assert(sizeof(NET_DEV_PARAM_NTPCFG_T) == 276);

// The kinds (protocol/core/kinds.h): the GET answer and the SET request
// carry the record.
#define SYS_NTP_KINDS(X, SHARE)                                                             \
  X(NET_DEV_PARAM_NTPCFG, 41, GET_SET, net_dev_param_ntpcfg, NONE, REC(kNetDevParamNtpCfg))
PT_DECLARE_KINDS(SYS_NTP_KINDS);
