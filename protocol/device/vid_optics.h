// Cameras with special optics: image stabilisation (id 55) and the twin-lens
// camera (id 60). Their element names start in lower case, as the device
// writes them.
#pragma once

#include <cstdint>

#include "protocol/core/kinds.h"

// Digital stabilisation.
struct NET_DEV_IS_DIS_T {
  int32_t isp_en;
  uint8_t isp_res[12];
  int32_t vi_en;
  int32_t vi_moving;
  int32_t vi_nomovement;
  uint8_t vi_res[132];
};
static_assert(sizeof(NET_DEV_IS_DIS_T) == 160);

// Optical stabilisation; the three calibration arrays are opaque.
struct NET_DEV_IS_OIS_T {
  int32_t en;
  uint8_t oisbarcode[8];
  uint8_t iirki[8];
  uint8_t oiskct[16];
  int32_t tmperature;  // so spelled on the wire
  int32_t correct_flag;
  uint8_t res[12];
};
static_assert(sizeof(NET_DEV_IS_OIS_T) == 56);

struct NET_DEV_PARAM_IS_CFG_T {
  NET_DEV_IS_DIS_T struDis;
  NET_DEV_IS_OIS_T struOis;
};
static_assert(sizeof(NET_DEV_PARAM_IS_CFG_T) == 216);

struct NET_DEV_PARAM_TWIN_ONE_CFG_T {
  uint8_t viewMode;
  uint8_t scanDrive;
  uint8_t scanSpeed;
  uint8_t osdEnable;
  uint8_t osdPosition;
  uint8_t osdColor;
  uint8_t camId;
  uint8_t res;  // a number, not Base64
};
static_assert(sizeof(NET_DEV_PARAM_TWIN_ONE_CFG_T) == 8);

// The kinds: GET answer and SET request carry the record.
#define VID_OPTICS_KINDS(X, SHARE)                                                                     \
  X(NET_DEV_PARAM_IS_CFG,       55, GET_SET, net_dev_param_is_cfg,       NONE, REC(kNetDevParamIsCfg))     \
  X(NET_DEV_PARAM_TWIN_ONE_CFG, 60, GET_SET, net_dev_param_twin_one_cfg, NONE, REC(kNetDevParamTwinOneCfg))
PT_DECLARE_KINDS(VID_OPTICS_KINDS);
