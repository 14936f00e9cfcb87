// Recorder channel, video output and floor display.
#include "protocol/device/vid_output.h"

#include "protocol/core/codec.h"
#include "protocol/device/families.h"

// Defined before the channel table, which names it as RemoteChann.
PT_TABLE(kNetDevRemoteChann, NET_DEV_REMOTE_CHANN_T,
         PT_I32(ChannNo),
         PT_I32(TransProtol));  // so spelled

// Two 256-byte URL texts, 512 bytes in all, the full size of the union.
PT_TABLE(kNetDevRemoteRtsp, NET_DEV_REMOTE_RTSP_T,
         PT_TEXT(RtspUrl0),
         PT_TEXT(RtspUrl1));

// Written by RemoteType; read by whichever member is present.
PT_ARMS(kNetDevRemoteArms, NET_DEV_REMOTE_U,
        PT_ARM({0}, PT_GROUP(RemoteDevice, kNetDevNvrDevice)),  // password in plain text
        PT_ARM({1}, PT_GROUP(RemoteRtsp, kNetDevRemoteRtsp)));

// Record of kind 11, 568 bytes. RemoteType is listed before Remote, which names it as its
// selector: 0 picks RemoteDevice and 1 picks RemoteRtsp.
PT_TABLE(kNetDevParamNvrChannel, NET_DEV_PARAM_NVR_CHANNEL_T,
         PT_I32(No),
         PT_I32(Type),
         PT_I32(Enable),
         PT_TEXT(Name),
         PT_GROUP(RemoteChann, kNetDevRemoteChann),
         PT_I32(RemoteType),
         PT_UNION(Remote, RemoteType, kNetDevRemoteArms));  // always written

// Record of kind 54, two numbers.
PT_TABLE(kNetDevParamVoCfg, NET_DEV_PARAM_VO_CFG_T,
         PT_I32(IntfSync),
         PT_I32(AudioDisable));

PT_TABLE(kNetDevDisplayPos, NET_DEV_DISPLAY_POS_T,
         PT_U16(X),
         PT_U16(Y));

// One 16-byte floor name, the item of the Floor list.
PT_TABLE(kNetDevFloorName, NET_DEV_FLOOR_NAME_T,
         PT_TEXT(FloorName));

// Record of kind 59. FloorCount counts the Floor list and precedes it, with room for 256 names: 16
// + 256 × 16 = 4112 bytes.
PT_TABLE(kNetDevParamLiftFloorCfg, NET_DEV_PARAM_LIFT_FLOOR_CFG_T,
         PT_I32(FloorCount),
         PT_I32(CurFloor),
         PT_GROUP(DisplayPos, kNetDevDisplayPos),
         PT_I32(DisplayColor),
         PT_LIST(Floor, kNetDevFloorName, FloorCount));

// Expands kinds 11, 54 and 59.
PT_DEVICE_KINDS(VID_OUTPUT_KINDS);

// Registers from the same list.
void pt_register_vid_output() { PT_REGISTER_KINDS(VID_OUTPUT_KINDS); }
