// Network time settings (id 41).
#pragma once

#include <cstdint>

#include "protocol/device/dev_marshal.h"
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

// Content encoder and decoder of each message struct above (an intermediate
// record: the envelope header directly followed by the struct).
PT_DEV_DECLARE_MARSHALLERS(net_dev_param_ntpcfg);
