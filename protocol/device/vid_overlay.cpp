// Overlay rectangles, on-screen display and regions of interest.
#include "protocol/device/vid_overlay.h"

#include "protocol/core/codec.h"
#include "protocol/device/families.h"

// Record of kind 14, 52 bytes. The area reuses kNetDevArea, so its rectangles follow that table's
// Count.
PT_TABLE(kNetDevParamVencOverlay, NET_DEV_PARAM_VENC_OVERLAY_T,
         PT_I32(Enable),
         PT_I32(Color),
         PT_GROUP(Area, kNetDevArea));

// Record of kind 16, 56 bytes, with the same shared area group.
PT_TABLE(kNetDevParamVencRoi, NET_DEV_PARAM_VENC_ROI_T,
         PT_I32(Enable),
         PT_I32(AbsQp),
         PT_I32(QpVal),
         PT_GROUP(Area, kNetDevArea));

// One 84-byte OSD line. It is defined before kNetDevParamVencOsd, which holds five of them.
PT_TABLE(kNetDevOsdText, NET_DEV_OSD_TEXT_T,
         PT_I32(TextEnable),
         PT_I32(TextX),
         PT_I32(TextY),
         PT_I32(TextW),
         PT_I32(TextH),
         PT_TEXT(TextData));  // written also when empty

// Record of kind 15: ten numbers, five lines of 84 bytes, four single bytes and TextColor, for 40
// + 420 + 4 + 20 = 484 bytes.
PT_TABLE(kNetDevParamVencOsd, NET_DEV_PARAM_VENC_OSD_T,
         PT_I32(BitRateEnable),
         PT_I32(DisplayAttr),
         PT_I32(DisplayColor),
         PT_I32(MaxWidth),
         PT_I32(MaxHeight),
         PT_I32(TimeEnable),
         PT_I32(TimeX),
         PT_I32(TimeY),
         PT_I32(TimeW),
         PT_I32(TimeH),
         PT_ARRAY(Texts, kNetDevOsdText),  // always five Items
         PT_U8(WeekEnable),
         PT_U8(DateFormat),
         PT_U8(HourType),
         PT_U8(Reserved),
         PT_BYTES(TextColor));  // 20 bytes, 28 characters

// Expands kinds 14, 15 and 16.
PT_DEVICE_KINDS(VID_OVERLAY_KINDS);

// Registers from the same list.
void pt_register_vid_overlay() { PT_REGISTER_KINDS(VID_OVERLAY_KINDS); }
