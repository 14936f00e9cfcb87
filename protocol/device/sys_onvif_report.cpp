// ONVIF service and active report settings.
#include "protocol/device/sys_onvif_report.h"

#include "protocol/core/codec.h"
#include "protocol/device/families.h"

PT_TABLE(kNetDevParamOnvifCfg, NET_DEV_PARAM_ONVIF_CFG_T,
         PT_U16(OnvifRtspPort),
         PT_U16(OnvifRtspAuth),
         PT_U16(OnvifAuth),
         PT_U16(OnvifPort),
         PT_BYTES(Res));  // 24 bytes, a 32-character text

PT_TABLE(kNetDevParamActiveReportCfg, NET_DEV_PARAM_ACTIVE_REPORT_CFG_T,
         PT_TEXT(DistHostIp),  // a plain text, not an address group
         PT_U16(DistPort),
         PT_BYTES(Res));  // 126 bytes, a 168-character text

PT_DEVICE_KINDS(SYS_ONVIF_REPORT_KINDS);

void pt_register_sys_onvif_report() { PT_REGISTER_KINDS(SYS_ONVIF_REPORT_KINDS); }
