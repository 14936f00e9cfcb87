// What the encoder draws into the picture: overlay rectangles (id 14), the
// on-screen display (id 15) and regions of interest (id 16).
#pragma once

#include <cstdint>

#include "protocol/core/kinds.h"
#include "protocol/device/vid_common.h"

struct NET_DEV_PARAM_VENC_OVERLAY_T {
  int32_t Enable;
  int32_t Color;
  NET_DEV_AREA_T Area;
};
static_assert(sizeof(NET_DEV_PARAM_VENC_OVERLAY_T) == 52);

struct NET_DEV_PARAM_VENC_ROI_T {
  int32_t Enable;
  int32_t AbsQp;
  int32_t QpVal;
  NET_DEV_AREA_T Area;
};
static_assert(sizeof(NET_DEV_PARAM_VENC_ROI_T) == 56);

// One OSD text line; TextData is UTF-8.
struct NET_DEV_OSD_TEXT_T {
  int32_t TextEnable;
  int32_t TextX;
  int32_t TextY;
  int32_t TextW;
  int32_t TextH;
  char TextData[64];
};
static_assert(sizeof(NET_DEV_OSD_TEXT_T) == 84);

struct NET_DEV_PARAM_VENC_OSD_T {
  int32_t BitRateEnable;
  int32_t DisplayAttr;
  int32_t DisplayColor;
  int32_t MaxWidth;
  int32_t MaxHeight;
  int32_t TimeEnable;
  int32_t TimeX;
  int32_t TimeY;
  int32_t TimeW;
  int32_t TimeH;
  NET_DEV_OSD_TEXT_T Texts[5];  // always five lines
  uint8_t WeekEnable;
  uint8_t DateFormat;
  uint8_t HourType;
  uint8_t Reserved;
  uint8_t TextColor[20];  // Base64 on the wire
};
static_assert(sizeof(NET_DEV_PARAM_VENC_OSD_T) == 484);

// The kinds: GET answer and SET request carry the record.
#define VID_OVERLAY_KINDS(X, SHARE)                                                                       \
  X(NET_DEV_PARAM_VENC_OVERLAY, 14, GET_SET, net_dev_param_venc_overlay, NONE, REC(kNetDevParamVencOverlay)) \
  X(NET_DEV_PARAM_VENC_OSD,     15, GET_SET, net_dev_param_venc_osd,     NONE, REC(kNetDevParamVencOsd))     \
  X(NET_DEV_PARAM_VENC_ROI,     16, GET_SET, net_dev_param_venc_roi,     NONE, REC(kNetDevParamVencRoi))
PT_DECLARE_KINDS(VID_OVERLAY_KINDS);
