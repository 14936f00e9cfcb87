// Content groups shared by the video, alarm and PTZ parameter messages: the
// time segment of a day and the rectangle area of a picture.
#pragma once

#include <cstdint>

struct PtTable;

// One time segment of a day. Written as an `Item` of a fixed array or a day
// schedule, and under `Seg` in the PTZ time tasks. Hours and minutes are not
// range-checked.
struct NET_DEV_TIME_SEG_T {
  int32_t Enable;
  uint8_t StartHour;
  uint8_t StartMin;
  uint8_t EndHour;
  uint8_t EndMin;
};
static_assert(sizeof(NET_DEV_TIME_SEG_T) == 8);

struct NET_DEV_RECT_T {
  uint16_t Left;
  uint16_t Top;
  uint16_t Right;
  uint16_t Bottom;
};
static_assert(sizeof(NET_DEV_RECT_T) == 8);

// Up to four rectangles in a picture of MaxWidth x MaxHeight; Count says how
// many are in use (a larger Count is carried, only four exist).
struct NET_DEV_AREA_T {
  int32_t MaxWidth;
  int32_t MaxHeight;
  uint16_t Count;
  uint16_t RectMask;
  NET_DEV_RECT_T Rects[4];
};
static_assert(sizeof(NET_DEV_AREA_T) == 44);

extern const PtTable kNetDevTimeSeg;  // Enable, StartHour, StartMin, EndHour, EndMin
extern const PtTable kNetDevArea;     // MaxWidth, MaxHeight, Count, RectMask, Rects
