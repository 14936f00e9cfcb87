// ONVIF service and active report settings.
#include "protocol/device/sys_onvif_report.h"

#include "protocol/core/codec.h"
#include "protocol/device/dev_marshal.h"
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

PT_PARAM_CALLBACKS(net_dev_param_onvif_cfg, kNetDevParamOnvifCfg);
PT_PARAM_CALLBACKS(net_dev_param_active_report_cfg, kNetDevParamActiveReportCfg);

// The content encoder and decoder of each struct, shared by its GET answer
// and SET request.
PT_DEV_MARSHALLERS(net_dev_param_onvif_cfg, kNetDevParamOnvifCfg);
PT_DEV_MARSHALLERS(net_dev_param_active_report_cfg, kNetDevParamActiveReportCfg);

void pt_register_sys_onvif_report() {
  PT_REGISTER_PARAM(NET_DEV_PARAM_ONVIF_CFG, 61, net_dev_param_onvif_cfg);
  PT_REGISTER_PARAM(NET_DEV_PARAM_ACTIVE_REPORT_CFG, 62, net_dev_param_active_report_cfg);
}
