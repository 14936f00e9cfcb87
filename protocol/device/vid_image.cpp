// Video-input effect, camera pipeline, camera module, day and night.
#include "protocol/device/vid_image.h"

#include "protocol/core/codec.h"
#include "protocol/device/families.h"

// Five adjustments that travel under CustomizeMode. The table is defined before the effect table
// that groups it.
PT_TABLE(kNetDevCustomizeMode, NET_DEV_CUSTOMIZE_MODE_T,
         PT_I32(Contrast),
         PT_I32(Bright),  // not Brightness
         PT_I32(Hue),
         PT_I32(Saturation),
         PT_I32(Sharpness));

// Record of kind 10, 24 bytes: EffectMode, then the customised group.
PT_TABLE(kNetDevParamVideoinEffect, NET_DEV_PARAM_VIDEOIN_EFFECT_T,
         PT_I32(EffectMode),
         PT_GROUP(CustomizeMode, kNetDevCustomizeMode));

// Twenty-four numbers of the camera pipeline, in member order. Entry names are the element names,
// so the struct members must keep the device's spellings.
PT_TABLE(kNetDevCameraParam, NET_DEV_CAMERA_PARAM_T,
         PT_I32(Mirror),
         PT_I32(Flip),
         PT_I32(ScenceMode),  // so spelled
         PT_I32(AntiFlicker),
         PT_I32(WdrMode),
         PT_I32(WdrStreng),  // so spelled
         PT_I32(DeNoiseLevel),
         PT_I32(LdcStreng),
         PT_I32(AntiFog),
         PT_I32(Rotate),
         PT_I32(Shutter),
         PT_I32(AwbMode),
         PT_I32(AwbRed),
         PT_I32(AwbBlue),
         PT_I32(Blc),  // "BLC" in the camera module
         PT_I32(Frezon),  // so spelled
         PT_I32(Hlc),
         PT_I32(Dis),
         PT_I32(DisVi),
         PT_I32(Ois),
         PT_I32(AECompLevel),
         PT_I32(ISO),
         PT_I32(Gamma),
         PT_I32(AfMode));

// Record of kind 12, 100 bytes: CameraMode and the 96-byte pipeline group.
PT_TABLE(kNetDevParamCameraCfg, NET_DEV_PARAM_CAMERA_CFG_T,
         PT_I32(CameraMode),
         PT_GROUP(CameraParam, kNetDevCameraParam));

// Twenty-seven single-byte settings, each written as a number, then Res as Base64, for 27 + 5 = 32
// bytes.
PT_TABLE(kNetDevPvCamCfg, NET_DEV_PV_CAM_CFG_T,
         PT_U8(FocusMode),
         PT_U8(FocusNLimit),
         PT_U8(AwbMode),
         PT_U8(AwbRGain),
         PT_U8(AwbBGain),
         PT_U8(PicEffect),
         PT_U8(AeMode),
         PT_U8(Gain),
         PT_U8(Shutter),
         PT_U8(Iris),
         PT_U8(AeComp),
         PT_U8(AeCompPos),
         PT_U8(AeSpot),
         PT_U8(AeSpotPosX),
         PT_U8(AeSpotPosY),
         PT_U8(AeSlowShutter),
         PT_U8(BLC),
         PT_U8(WDR),
         PT_U8(Denoise),
         PT_U8(Freeze),
         PT_U8(Gamma),
         PT_U8(Defog),
         PT_U8(Brightness),
         PT_U8(Contrast),
         PT_U8(Aperture),
         PT_U8(ByPassZoomRatio),
         PT_U8(CameraAddr),
         PT_BYTES(Res));  // five bytes, eight characters

// Record of kind 56, 40 bytes: CamType, CameraId and the 32-byte module group.
PT_TABLE(kNetDevParamCamCfg, NET_DEV_PARAM_CAM_CFG_T,
         PT_I32(CamType),
         PT_I32(CameraId),
         PT_GROUP(PvCamCfg, kNetDevPvCamCfg));

// Record of kind 35, 4 + 4 × 8 + 1 + 3 = 40 bytes. Segs reuses the shared time-segment table, so
// segment hours and minutes are carried unchecked here as well.
PT_TABLE(kNetDevParamDayNight, NET_DEV_PARAM_DAYNIGHT_T,
         PT_U8(DayNightFilterType),
         PT_U8(FilterLevel),
         PT_U8(AlarmTrigState),
         PT_U8(FilterSignal),
         PT_ARRAY(Segs, kNetDevTimeSeg),  // four Items, by position
         PT_U8(IRThreshold),
         PT_BYTES(Res));  // three bytes, "AAAA" when zero

// Expands kinds 10, 12, 35 and 56, each with its table above for both GET and SET.
PT_DEVICE_KINDS(VID_IMAGE_KINDS);

// Registers from the same list that the expansion above uses.
void pt_register_vid_image() { PT_REGISTER_KINDS(VID_IMAGE_KINDS); }
