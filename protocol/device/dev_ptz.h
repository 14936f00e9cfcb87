// PTZ control (1004), manual snapshot (1005) and media URL (1013).
#pragma once

#include <cstddef>
#include <cstdint>

#include "protocol/core/kinds.h"
#include "protocol/device/dev_common.h"

// The groups Preset, Cruise and Pattern.
struct NET_DEV_PTZ_POINT_T {
  int32_t Valid;
  int32_t No;
  char Name[24];
};

// The group D3D (3D positioning).
struct NET_DEV_PTZ_3D_T {
  int32_t XOffset;
  int32_t YOffset;
  int32_t Amplify;
};

// The group Aux: the auxiliary output.
struct NET_DEV_PTZ_AUX_T {
  int32_t No;
};

// Parameter block of a PTZ action; Action selects the shape:
// 10-12 Preset, 23 Cruise, 25 D3D, 29-30 Pattern, 32-33 Aux (one number,
// written as the element No).
union NET_DEV_PTZ_PARAM_U {
  NET_DEV_PTZ_POINT_T Preset;
  NET_DEV_PTZ_POINT_T Cruise;
  NET_DEV_PTZ_3D_T D3D;
  NET_DEV_PTZ_POINT_T Pattern;
  NET_DEV_PTZ_AUX_T Aux;
};

struct NET_DEV_MSG_PTZ_CONTROL_T {
  int32_t Action;
  int32_t Flag;
  int32_t Speed;
  NET_DEV_PTZ_PARAM_U Param;
};

struct NET_DEV_MSG_MANUL_SNAPPIC_REQ_T {
  uint8_t StreamType;
  uint8_t Quality;
  uint8_t Res[2];
};

// The picture buffer has no length field: all of it travels, so a shorter
// picture is followed by zero bytes.
struct NET_DEV_MSG_MANUL_SNAPPIC_RSP_T {
  uint8_t Data[0x80000];
};

// Both directions of 1013.
struct NET_DEV_MSG_MEDIA_URL_T {
  int32_t StreamType;
  int32_t MediaType;
  NET_DEV_IPADDR_T IpAddr;
  char Url[256];
  NET_DEV_IPADDR_T ClientIpAddr;
};

static_assert(sizeof(NET_DEV_PTZ_POINT_T) == 32);
static_assert(sizeof(NET_DEV_PTZ_3D_T) == 12);
static_assert(sizeof(NET_DEV_PTZ_PARAM_U) == sizeof(NET_DEV_PTZ_POINT_T));
static_assert(sizeof(NET_DEV_MSG_PTZ_CONTROL_T) == 44);
static_assert(offsetof(NET_DEV_PTZ_POINT_T, Valid) == offsetof(NET_DEV_PTZ_3D_T, XOffset));
static_assert(offsetof(NET_DEV_PTZ_POINT_T, No) == offsetof(NET_DEV_PTZ_3D_T, YOffset));
static_assert(offsetof(NET_DEV_PTZ_PARAM_U, Aux) == 0 && sizeof(NET_DEV_PTZ_AUX_T) == 4);
static_assert(offsetof(NET_DEV_PTZ_POINT_T, Name) == offsetof(NET_DEV_PTZ_3D_T, Amplify));
static_assert(sizeof(NET_DEV_MSG_MANUL_SNAPPIC_REQ_T) == 4);
static_assert(sizeof(NET_DEV_MSG_MANUL_SNAPPIC_RSP_T) == 524288);
static_assert(sizeof(NET_DEV_MSG_MEDIA_URL_T) == 8 + 64 + 256 + 64);

// The kinds (protocol/core/kinds.h). The media URL carries one struct in
// both directions.
#define DEV_PTZ_KINDS(X, SHARE)                                                                                                       \
  X(NET_DEV_MSG_PTZ_CONTROL,   1004, POST, net_dev_msg_ptz_control,   REQ(kNetDevMsgPtzControl),      NONE)                           \
  X(NET_DEV_MSG_MANUL_SNAPPIC, 1005, POST, net_dev_msg_manul_snappic, REQ(kNetDevMsgManulSnappicReq), RSP(kNetDevMsgManulSnappicRsp)) \
  X(NET_DEV_MSG_MEDIA_URL,     1013, POST, net_dev_msg_media_url,     REC(kNetDevMsgMediaUrl),        USE(kNetDevMsgMediaUrl))
PT_DECLARE_KINDS(DEV_PTZ_KINDS);
