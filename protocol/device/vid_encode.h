// Encoder settings of a device's three streams (id 13) and their bit-rate
// control (id 63).
#pragma once

#include <cstdint>

#include "protocol/core/kinds.h"

// One stream of the encoding parameters: twenty numbers, each travelling as
// the element of its name.
struct NET_DEV_ENCODE_STREAM_T {
  int32_t EncodeLevel;
  int32_t StreamMixType;
  int32_t FrameRate;
  int32_t IsFrameRatePreferred;
  int32_t IframeInterval;  // lower-case f on the wire
  int32_t VideoEncodeType;
  int32_t VideoFormat;
  int32_t ImageResolution;  // resolution code: 0 QCIF, 1 CIF, 3 D1, ... 14 1080P
  int32_t QPValue;
  int32_t BitRateType;
  int32_t BitRate;
  int32_t AudioInputMode;
  int32_t AudioEncodeType;
  int32_t HdmiEncAutoAdp;
  int32_t AudioInputGain;
  int32_t AudioOutputGain;
  int32_t IQpValue;
  int32_t PQpValue;
  int32_t GOPMode;
  int32_t AudioDenoise;
};
static_assert(sizeof(NET_DEV_ENCODE_STREAM_T) == 80);

struct NET_DEV_PARAM_ENCODECFG_T {
  NET_DEV_ENCODE_STREAM_T Main;
  NET_DEV_ENCODE_STREAM_T Second;
  NET_DEV_ENCODE_STREAM_T Third;
};
static_assert(sizeof(NET_DEV_PARAM_ENCODECFG_T) == 240);

// Constant bit rate group.
struct NET_DEV_VENC_RC_CBR_T {
  int32_t Gop;
  int32_t StatTime;
  int32_t SrcFrmRate;
  int32_t DstFrmRate;
  int32_t BitRate;
  int32_t FluctuateLevel;
  int32_t MinIprop;
  int32_t MaxIprop;
  int32_t MaxQp;
  int32_t MinQp;
  uint8_t IPQPDelta;
  uint8_t QualityLevel;
  uint8_t MaxReEncodeTimes;
  uint8_t Res;  // one byte, a number on the wire
  int32_t MinIQp;  // "MinIQp" here, "MinIQP" in the variable group
};
static_assert(sizeof(NET_DEV_VENC_RC_CBR_T) == 48);

// Variable bit rate group.
struct NET_DEV_VENC_RC_VBR_T {
  int32_t Gop;
  int32_t StatTime;
  int32_t SrcFrmRate;
  int32_t DstFrmRate;
  int32_t MaxBitRate;
  int32_t MaxQp;
  int32_t MinQp;
  uint8_t IPQPDelta;
  uint8_t ChangePos;
  uint8_t Res[2];  // two bytes, Base64 on the wire
  int32_t MinIprop;
  int32_t MaxIprop;
  int32_t MinIQP;
};
static_assert(sizeof(NET_DEV_VENC_RC_VBR_T) == 44);

struct NET_DEV_VENC_RC_STREAM_T {
  int32_t EncType;
  int32_t FlowType;
  NET_DEV_VENC_RC_CBR_T CbrH264Param;
  NET_DEV_VENC_RC_CBR_T CbrH265Param;
  NET_DEV_VENC_RC_VBR_T VbrH264Param;
  NET_DEV_VENC_RC_VBR_T VbrH265Param;
};
static_assert(sizeof(NET_DEV_VENC_RC_STREAM_T) == 192);

// All four groups travel for every stream, whatever EncType and FlowType say.
struct NET_DEV_PARAM_VENC_RC_PARAM_CFG_T {
  NET_DEV_VENC_RC_STREAM_T Main;
  NET_DEV_VENC_RC_STREAM_T Second;
  NET_DEV_VENC_RC_STREAM_T Third;
};
static_assert(sizeof(NET_DEV_PARAM_VENC_RC_PARAM_CFG_T) == 576);

// The kinds: GET answer and SET request carry the record, whose marshallers
// `<name>_encode` / `<name>_decode` code an intermediate record (the envelope
// header directly followed by the struct). The registry cuts the rate
// control's wire names to "..._VENC_RC_PARAM".
#define VID_ENCODE_KINDS(X, SHARE)                                                                         \
  X(NET_DEV_PARAM_ENCODECFG,          13, GET_SET, net_dev_param_encodecfg,          NONE, REC(kNetDevParamEncodeCfg)) \
  X(NET_DEV_PARAM_VENC_RC_PARAM_CFG,  63, GET_SET, net_dev_param_venc_rc_param_cfg,  NONE, REC(kNetDevParamVencRcParamCfg))
PT_DECLARE_KINDS(VID_ENCODE_KINDS);
