// Device capabilities (1002): envelope-only request, the capability record
// in the answer.
#include "protocol/device/dev_capabilities.h"

#include "protocol/core/codec.h"
#include "protocol/device/families.h"

// ChannelCap, written after VoMode.
PT_TABLE(kNetDevChannelCap, NET_DEV_CHANNEL_CAP_T,
         PT_U8(VideoEncType),
         PT_U8(AudioEncType),
         PT_U8(OverlayCount),
         PT_U8(HideAlarmCount),
         PT_U8(MotionAlarmCount),
         PT_U8(OsdCount),
         PT_U8(LostAlarm),
         PT_U8(StreamCount),
         PT_BYTES(Resolution),   // 12 bytes
         PT_BYTES(FPS),          // 12 bytes
         PT_I32(Ima));

// Rows follow NET_DEV_MSG_CAPABILITIES_T field by field, so adding or reordering a field means
// changing both places. ChannelCap is coded as a nested group with kNetDevChannelCap.
PT_TABLE(kNetDevMsgCapabilities, NET_DEV_MSG_CAPABILITIES_T,
         PT_TEXT(ProductName),
         PT_U8(DevType),
         PT_U8(EncChnCount),
         PT_U8(DecChnCount),
         PT_U8(AudioInCount),
         PT_U8(AudioOutCount),
         PT_U8(AlarmInCount),
         PT_U8(AlarmOutCount),
         PT_U8(Rs232Count),
         PT_U8(Rs485Count),
         PT_U8(EthCount),
         PT_U8(DiskCount),
         PT_U8(VoutCount),
         PT_U8(UsbCount),
         PT_U8(CruisesPerChn),
         PT_U8(PatternPerChn),
         PT_U8(ScreenCount),
         PT_U8(MixEncChn),       // one byte, like the counts before it
         PT_I32(SystemCap),
         PT_I32(ProtolCap),
         PT_I32(InProtolCap),
         PT_I32(IvsCap),
         PT_I32(CamConfig),
         PT_I32(DayNightCap),
         PT_I32(VoMode),
         PT_GROUP(ChannelCap, kNetDevChannelCap));

// Expands DEV_CAPABILITIES_KINDS. Its one entry pairs 1002 with no request table and with
// kNetDevMsgCapabilities as the answer, so the request carries only the envelope.
PT_DEVICE_KINDS(DEV_CAPABILITIES_KINDS);

// Hands PT_REGISTER_KINDS the same kind list that PT_DEVICE_KINDS expanded above, so the
// registered kinds match the defined ones.
void pt_register_dev_capabilities() { PT_REGISTER_KINDS(DEV_CAPABILITIES_KINDS); }
