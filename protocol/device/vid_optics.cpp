// Image stabilisation and the twin-lens camera.
#include "protocol/device/vid_optics.h"

#include "protocol/core/codec.h"
#include "protocol/device/families.h"

// Digital group of 160 bytes. isp_res is 12 bytes, carried as 16 Base64 characters.
PT_TABLE(kNetDevIsDis, NET_DEV_IS_DIS_T,
         PT_I32(isp_en),
         PT_BYTES(isp_res),
         PT_I32(vi_en),
         PT_I32(vi_moving),
         PT_I32(vi_nomovement),
         PT_BYTES(vi_res));  // 132 bytes, 176 characters

// Optical group of 56 bytes. The 8-, 8- and 16-byte calibration arrays become 12, 12 and 24 Base64
// characters, and res becomes 16.
PT_TABLE(kNetDevIsOis, NET_DEV_IS_OIS_T,
         PT_I32(en),
         PT_BYTES(oisbarcode),
         PT_BYTES(iirki),
         PT_BYTES(oiskct),
         PT_I32(tmperature),  // so spelled
         PT_I32(correct_flag),
         PT_BYTES(res));  // lower-case res

// Record of kind 55, 160 + 56 = 216 bytes.
PT_TABLE(kNetDevParamIsCfg, NET_DEV_PARAM_IS_CFG_T,
         PT_GROUP(struDis, kNetDevIsDis),
         PT_GROUP(struOis, kNetDevIsOis));

// Record of kind 60: eight bytes, written as eight numbers.
PT_TABLE(kNetDevParamTwinOneCfg, NET_DEV_PARAM_TWIN_ONE_CFG_T,
         PT_U8(viewMode),
         PT_U8(scanDrive),
         PT_U8(scanSpeed),
         PT_U8(osdEnable),
         PT_U8(osdPosition),
         PT_U8(osdColor),
         PT_U8(camId),
         PT_U8(res));  // one byte as a number

// Expands kinds 55 and 60 from the header's list.
PT_DEVICE_KINDS(VID_OPTICS_KINDS);

// Registers from the same list.
void pt_register_vid_optics() { PT_REGISTER_KINDS(VID_OPTICS_KINDS); }
