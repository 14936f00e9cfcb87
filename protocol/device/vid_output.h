// Recorders and display devices: a recorder channel and its source (id 11),
// the video output (id 54) and a lift's floor display (id 59).
#pragma once

#include <cstdint>

#include "protocol/core/kinds.h"
#include "protocol/device/dev_common.h"
#include "protocol/device/dev_nvr.h"

struct NET_DEV_REMOTE_CHANN_T {
  int32_t ChannNo;
  int32_t TransProtol;  // transport protocol
};
static_assert(sizeof(NET_DEV_REMOTE_CHANN_T) == 8);

struct NET_DEV_REMOTE_RTSP_T {
  char RtspUrl0[256];
  char RtspUrl1[256];
};
static_assert(sizeof(NET_DEV_REMOTE_RTSP_T) == 512);

// The channel's source; RemoteType names the member in use. A network
// device is an entry of the recorder's device list; its password travels as
// plain text, since the recorder logs in to the remote device with it.
union NET_DEV_REMOTE_U {
  NET_DEV_NVR_DEVICE_T RemoteDevice;     // RemoteType 0
  NET_DEV_REMOTE_RTSP_T RemoteRtsp;      // RemoteType 1
};
static_assert(sizeof(NET_DEV_REMOTE_U) == 512);

struct NET_DEV_PARAM_NVR_CHANNEL_T {
  int32_t No;
  int32_t Type;
  int32_t Enable;
  char Name[32];
  NET_DEV_REMOTE_CHANN_T RemoteChann;
  int32_t RemoteType;
  NET_DEV_REMOTE_U Remote;
};
static_assert(sizeof(NET_DEV_PARAM_NVR_CHANNEL_T) == 568);

struct NET_DEV_PARAM_VO_CFG_T {
  int32_t IntfSync;
  int32_t AudioDisable;
};
static_assert(sizeof(NET_DEV_PARAM_VO_CFG_T) == 8);

struct NET_DEV_DISPLAY_POS_T {
  uint16_t X;
  uint16_t Y;
};
static_assert(sizeof(NET_DEV_DISPLAY_POS_T) == 4);

struct NET_DEV_FLOOR_NAME_T {
  char FloorName[16];
};

struct NET_DEV_PARAM_LIFT_FLOOR_CFG_T {
  int32_t FloorCount;  // counts Floor, compared as unsigned
  int32_t CurFloor;
  NET_DEV_DISPLAY_POS_T DisplayPos;
  int32_t DisplayColor;
  NET_DEV_FLOOR_NAME_T Floor[256];
};
static_assert(sizeof(NET_DEV_PARAM_LIFT_FLOOR_CFG_T) == 4112);

// The kinds: GET answer and SET request carry the record. The registry cuts
// the floor display's wire names to "..._LIFT_FLOOR_CF".
#define VID_OUTPUT_KINDS(X, SHARE)                                                                        \
  X(NET_DEV_PARAM_NVR_CHANNEL,     11, GET_SET, net_dev_param_nvr_channel,     NONE, REC(kNetDevParamNvrChannel))   \
  X(NET_DEV_PARAM_VO_CFG,          54, GET_SET, net_dev_param_vo_cfg,          NONE, REC(kNetDevParamVoCfg))        \
  X(NET_DEV_PARAM_LIFT_FLOOR_CFG,  59, GET_SET, net_dev_param_lift_floor_cfg,  NONE, REC(kNetDevParamLiftFloorCfg))
PT_DECLARE_KINDS(VID_OUTPUT_KINDS);
