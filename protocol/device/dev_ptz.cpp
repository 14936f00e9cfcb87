// PTZ control (1004), manual snapshot (1005) and media URL (1013).
#include "protocol/device/dev_ptz.h"

#include "protocol/core/codec.h"
#include "protocol/device/families.h"

// Preset, Cruise, Pattern
PT_TABLE(kNetDevPtzPoint, NET_DEV_PTZ_POINT_T,
         PT_I32(Valid),
         PT_I32(No),
         PT_TEXT(Name));         // an element, apart from the Name attribute

// D3D
PT_TABLE(kNetDevPtz3D, NET_DEV_PTZ_3D_T,
         PT_I32(XOffset),
         PT_I32(YOffset),
         PT_I32(Amplify));

// Aux: the auxiliary output in the element No.
PT_TABLE(kNetDevPtzAux, NET_DEV_PTZ_AUX_T,
         PT_I32(No));

// Param: the group that Action names; the decoder reads every group it finds
// into the shared block.
PT_ARMS(kNetDevPtzParamArms, NET_DEV_PTZ_PARAM_U,
        PT_ARM({10, 11, 12}, PT_GROUP(Preset, kNetDevPtzPoint)),
        PT_ARM({23}, PT_GROUP(Cruise, kNetDevPtzPoint)),
        PT_ARM({25}, PT_GROUP(D3D, kNetDevPtz3D)),
        PT_ARM({29, 30}, PT_GROUP(Pattern, kNetDevPtzPoint)),
        PT_ARM({32, 33}, PT_GROUP(Aux, kNetDevPtzAux)));

PT_TABLE(kNetDevMsgPtzControl, NET_DEV_MSG_PTZ_CONTROL_T,
         PT_I32(Action),
         PT_I32(Flag),
         PT_I32(Speed),
         PT_UNION(Param, Action, kNetDevPtzParamArms));  // always written

PT_TABLE(kNetDevMsgManulSnappicReq, NET_DEV_MSG_MANUL_SNAPPIC_REQ_T,
         PT_U8(StreamType),
         PT_U8(Quality),
         PT_BYTES(Res));         // 2 bytes

// The whole 524,288-byte picture buffer travels as one Base64 text.
PT_TABLE(kNetDevMsgManulSnappicRsp, NET_DEV_MSG_MANUL_SNAPPIC_RSP_T,
         PT_BYTES(Data));

// Both directions of the media URL message.
PT_TABLE(kNetDevMsgMediaUrl, NET_DEV_MSG_MEDIA_URL_T,
         PT_I32(StreamType),
         PT_I32(MediaType),
         PT_GROUP(IpAddr, kNetDevIpAddr),
         PT_TEXT(Url),
         PT_GROUP(ClientIpAddr, kNetDevIpAddr));

PT_DEVICE_KINDS(DEV_PTZ_KINDS);

void pt_register_dev_ptz() { PT_REGISTER_KINDS(DEV_PTZ_KINDS); }
