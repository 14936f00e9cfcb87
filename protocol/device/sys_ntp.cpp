// Network time settings.
#include "protocol/device/sys_ntp.h"

#include "protocol/core/codec.h"
#include "protocol/device/dev_marshal.h"
#include "protocol/device/families.h"

PT_TABLE(kNetDevParamNtpCfg, NET_DEV_PARAM_NTPCFG_T,
         PT_I32(EnableNTP),
         PT_I32(EnableDST),
         PT_GROUP(NTPServer, kNetDevAddr),  // the server text in NTPServer/Addr
         PT_I32(TimeZone),
         PT_I32(UpdateInterval),
         PT_I32(WebTimeSync));

PT_PARAM_CALLBACKS(net_dev_param_ntpcfg, kNetDevParamNtpCfg);

// The content encoder and decoder of each struct, shared by its GET answer
// and SET request.
PT_DEV_MARSHALLERS(net_dev_param_ntpcfg, kNetDevParamNtpCfg);

void pt_register_sys_ntp() {
  PT_REGISTER_PARAM(NET_DEV_PARAM_NTPCFG, 41, net_dev_param_ntpcfg);
}
