// How the video input shapes the picture: effect (id 10), camera pipeline
// (id 12), camera module (id 56) and day and night switching (id 35).
#pragma once

#include <cstdint>

#include "protocol/core/kinds.h"
#include "protocol/device/vid_common.h"

// The customised picture adjustments; the key is Bright, not Brightness.
struct NET_DEV_CUSTOMIZE_MODE_T {
  int32_t Contrast;
  int32_t Bright;
  int32_t Hue;
  int32_t Saturation;
  int32_t Sharpness;
};
static_assert(sizeof(NET_DEV_CUSTOMIZE_MODE_T) == 20);

struct NET_DEV_PARAM_VIDEOIN_EFFECT_T {
  int32_t EffectMode;
  NET_DEV_CUSTOMIZE_MODE_T CustomizeMode;
};
static_assert(sizeof(NET_DEV_PARAM_VIDEOIN_EFFECT_T) == 24);

// The camera pipeline; the element names keep the device's spellings
// (ScenceMode, WdrStreng, LdcStreng, Frezon).
struct NET_DEV_CAMERA_PARAM_T {
  int32_t Mirror;
  int32_t Flip;
  int32_t ScenceMode;
  int32_t AntiFlicker;
  int32_t WdrMode;
  int32_t WdrStreng;
  int32_t DeNoiseLevel;
  int32_t LdcStreng;
  int32_t AntiFog;
  int32_t Rotate;
  int32_t Shutter;
  int32_t AwbMode;
  int32_t AwbRed;
  int32_t AwbBlue;
  int32_t Blc;
  int32_t Frezon;
  int32_t Hlc;
  int32_t Dis;
  int32_t DisVi;
  int32_t Ois;
  int32_t AECompLevel;
  int32_t ISO;
  int32_t Gamma;
  int32_t AfMode;
};
static_assert(sizeof(NET_DEV_CAMERA_PARAM_T) == 96);

struct NET_DEV_PARAM_CAMERA_CFG_T {
  int32_t CameraMode;
  NET_DEV_CAMERA_PARAM_T CameraParam;
};
static_assert(sizeof(NET_DEV_PARAM_CAMERA_CFG_T) == 100);

// One camera module's settings, a byte each.
struct NET_DEV_PV_CAM_CFG_T {
  uint8_t FocusMode;
  uint8_t FocusNLimit;
  uint8_t AwbMode;
  uint8_t AwbRGain;
  uint8_t AwbBGain;
  uint8_t PicEffect;
  uint8_t AeMode;
  uint8_t Gain;
  uint8_t Shutter;
  uint8_t Iris;
  uint8_t AeComp;
  uint8_t AeCompPos;
  uint8_t AeSpot;
  uint8_t AeSpotPosX;
  uint8_t AeSpotPosY;
  uint8_t AeSlowShutter;
  uint8_t BLC;
  uint8_t WDR;
  uint8_t Denoise;
  uint8_t Freeze;
  uint8_t Gamma;
  uint8_t Defog;
  uint8_t Brightness;
  uint8_t Contrast;
  uint8_t Aperture;
  uint8_t ByPassZoomRatio;
  uint8_t CameraAddr;
  uint8_t Res[5];  // Base64 on the wire
};
static_assert(sizeof(NET_DEV_PV_CAM_CFG_T) == 32);

struct NET_DEV_PARAM_CAM_CFG_T {
  int32_t CamType;
  int32_t CameraId;
  NET_DEV_PV_CAM_CFG_T PvCamCfg;
};
static_assert(sizeof(NET_DEV_PARAM_CAM_CFG_T) == 40);

// Day and night: the IR-cut switching mode (0 automatic, 1 manual, 2 by the
// four time segments), its settings and the infrared threshold.
struct NET_DEV_PARAM_DAYNIGHT_T {
  uint8_t DayNightFilterType;
  uint8_t FilterLevel;
  uint8_t AlarmTrigState;
  uint8_t FilterSignal;
  NET_DEV_TIME_SEG_T Segs[4];  // no count: all four always travel
  uint8_t IRThreshold;
  uint8_t Res[3];  // Base64 on the wire
};
static_assert(sizeof(NET_DEV_PARAM_DAYNIGHT_T) == 40);

// The kinds: GET answer and SET request carry the record. The registry cuts
// the effect's wire names to "..._VIDEOIN_EFFEC".
#define VID_IMAGE_KINDS(X, SHARE)                                                                            \
  X(NET_DEV_PARAM_VIDEOIN_EFFECT, 10, GET_SET, net_dev_param_videoin_effect, NONE, REC(kNetDevParamVideoinEffect)) \
  X(NET_DEV_PARAM_CAMERA_CFG,     12, GET_SET, net_dev_param_camera_cfg,     NONE, REC(kNetDevParamCameraCfg))     \
  X(NET_DEV_PARAM_DAYNIGHT,       35, GET_SET, net_dev_param_daynight,       NONE, REC(kNetDevParamDayNight))      \
  X(NET_DEV_PARAM_CAM_CFG,        56, GET_SET, net_dev_param_cam_cfg,        NONE, REC(kNetDevParamCamCfg))
PT_DECLARE_KINDS(VID_IMAGE_KINDS);
