// Tables of the time segment and the rectangle area.
#include "protocol/device/vid_common.h"

#include "protocol/core/codec.h"

PT_TABLE(kNetDevTimeSeg, NET_DEV_TIME_SEG_T,
         PT_I32(Enable),
         PT_U8(StartHour),  // hours and minutes are not range-checked
         PT_U8(StartMin),
         PT_U8(EndHour),
         PT_U8(EndMin));

PT_TABLE(kNetDevRect, NET_DEV_RECT_T,
         PT_U16(Left),
         PT_U16(Top),
         PT_U16(Right),
         PT_U16(Bottom));

PT_TABLE(kNetDevArea, NET_DEV_AREA_T,
         PT_I32(MaxWidth),
         PT_I32(MaxHeight),
         PT_U16(Count),
         PT_U16(RectMask),
         PT_LIST(Rects, kNetDevRect, Count));  // read only after Count
