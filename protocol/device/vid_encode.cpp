// Encoding parameters and bit-rate control.
#include "protocol/device/vid_encode.h"

#include "protocol/core/codec.h"
#include "protocol/device/families.h"

// Twenty numbers per stream, in member order. The table is defined first so the three groups of
// kNetDevParamEncodeCfg can name it, and any change to it reaches Main, Second and Third alike.
PT_TABLE(kNetDevEncodeStream, NET_DEV_ENCODE_STREAM_T,
         PT_I32(EncodeLevel),
         PT_I32(StreamMixType),
         PT_I32(FrameRate),
         PT_I32(IsFrameRatePreferred),
         PT_I32(IframeInterval),  // not IFrameInterval
         PT_I32(VideoEncodeType),
         PT_I32(VideoFormat),
         PT_I32(ImageResolution),
         PT_I32(QPValue),  // QP here, Qp in the two below
         PT_I32(BitRateType),
         PT_I32(BitRate),
         PT_I32(AudioInputMode),
         PT_I32(AudioEncodeType),
         PT_I32(HdmiEncAutoAdp),
         PT_I32(AudioInputGain),
         PT_I32(AudioOutputGain),
         PT_I32(IQpValue),
         PT_I32(PQpValue),
         PT_I32(GOPMode),
         PT_I32(AudioDenoise));

// Three copies of the stream group, one per stream, 3 × 80 = 240 bytes of record for kind 13.
PT_TABLE(kNetDevParamEncodeCfg, NET_DEV_PARAM_ENCODECFG_T,
         PT_GROUP(Main, kNetDevEncodeStream),
         PT_GROUP(Second, kNetDevEncodeStream),
         PT_GROUP(Third, kNetDevEncodeStream));

// Constant-rate group of ten 32-bit numbers, four single bytes, then MinIQp, 48 bytes in all.
// CbrH264Param and CbrH265Param both use it.
PT_TABLE(kNetDevVencRcCbr, NET_DEV_VENC_RC_CBR_T,
         PT_I32(Gop),
         PT_I32(StatTime),
         PT_I32(SrcFrmRate),
         PT_I32(DstFrmRate),
         PT_I32(BitRate),
         PT_I32(FluctuateLevel),
         PT_I32(MinIprop),
         PT_I32(MaxIprop),
         PT_I32(MaxQp),
         PT_I32(MinQp),
         PT_U8(IPQPDelta),
         PT_U8(QualityLevel),
         PT_U8(MaxReEncodeTimes),
         PT_U8(Res),      // one byte as a number
         PT_I32(MinIQp));  // lower-case p in this group

// Variable-rate group of 44 bytes. Res is two bytes, so its Base64 text is four characters long.
PT_TABLE(kNetDevVencRcVbr, NET_DEV_VENC_RC_VBR_T,
         PT_I32(Gop),
         PT_I32(StatTime),
         PT_I32(SrcFrmRate),
         PT_I32(DstFrmRate),
         PT_I32(MaxBitRate),
         PT_I32(MaxQp),
         PT_I32(MinQp),
         PT_U8(IPQPDelta),
         PT_U8(ChangePos),
         PT_BYTES(Res),  // two bytes as Base64
         PT_I32(MinIprop),
         PT_I32(MaxIprop),
         PT_I32(MinIQP));  // capital P in this group

// Both codec groups of each rate mode are listed with no condition. A stream is therefore 4 + 4 +
// 2 × 48 + 2 × 44 = 192 bytes.
PT_TABLE(kNetDevVencRcStream, NET_DEV_VENC_RC_STREAM_T,
         PT_I32(EncType),
         PT_I32(FlowType),
         PT_GROUP(CbrH264Param, kNetDevVencRcCbr),
         PT_GROUP(CbrH265Param, kNetDevVencRcCbr),
         PT_GROUP(VbrH264Param, kNetDevVencRcVbr),
         PT_GROUP(VbrH265Param, kNetDevVencRcVbr));

// Record of kind 63, 3 × 192 = 576 bytes.
PT_TABLE(kNetDevParamVencRcParamCfg, NET_DEV_PARAM_VENC_RC_PARAM_CFG_T,
         PT_GROUP(Main, kNetDevVencRcStream),
         PT_GROUP(Second, kNetDevVencRcStream),
         PT_GROUP(Third, kNetDevVencRcStream));

// Expands the header's kind list into kinds 13 and 63. Each carries its table above in both the
// GET answer and the SET request.
PT_DEVICE_KINDS(VID_ENCODE_KINDS);

// Registers from the same list as the expansion above, so the kinds defined and the kinds
// registered stay in step.
void pt_register_vid_encode() { PT_REGISTER_KINDS(VID_ENCODE_KINDS); }
