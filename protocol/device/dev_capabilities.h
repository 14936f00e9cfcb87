// Device capabilities (message 1002): what a device is and what it can do.
#pragma once

#include <cstdint>

#include "protocol/core/kinds.h"

// Coded row for row by kNetDevChannelCap. The eight one-byte fields and the two 12-byte arrays
// fill exactly 32 bytes, so Ima lands aligned at offset 32 with no padding and the struct is 36
// bytes.
struct NET_DEV_CHANNEL_CAP_T {
  uint8_t VideoEncType;
  uint8_t AudioEncType;
  uint8_t OverlayCount;
  uint8_t HideAlarmCount;
  uint8_t MotionAlarmCount;
  uint8_t OsdCount;
  uint8_t LostAlarm;
  uint8_t StreamCount;
  uint8_t Resolution[12];
  uint8_t FPS[12];
  int32_t Ima;
};

// Answer of 1002. Seventeen one-byte counts, seven 32-bit masks, then the
// channel group.
struct NET_DEV_MSG_CAPABILITIES_T {
  char ProductName[32];
  uint8_t DevType;
  uint8_t EncChnCount;
  uint8_t DecChnCount;
  uint8_t AudioInCount;
  uint8_t AudioOutCount;
  uint8_t AlarmInCount;
  uint8_t AlarmOutCount;
  uint8_t Rs232Count;
  uint8_t Rs485Count;
  uint8_t EthCount;
  uint8_t DiskCount;
  uint8_t VoutCount;
  uint8_t UsbCount;
  uint8_t CruisesPerChn;
  uint8_t PatternPerChn;
  uint8_t ScreenCount;
  uint8_t MixEncChn;
  // ProductName and the seventeen counts end at byte 49, so three padding bytes place SystemCap at
  // 52. The seven masks then reach 80, and ChannelCap adds 36, giving 116.
  int32_t SystemCap;
  int32_t ProtolCap;
  int32_t InProtolCap;
  int32_t IvsCap;
  int32_t CamConfig;
  int32_t DayNightCap;
  int32_t VoMode;
  NET_DEV_CHANNEL_CAP_T ChannelCap;
};

// Layout checks: a field change that moves these sizes stops the build.
static_assert(sizeof(NET_DEV_CHANNEL_CAP_T) == 36);
static_assert(sizeof(NET_DEV_MSG_CAPABILITIES_T) == 116);

// The kinds (protocol/core/kinds.h).
#define DEV_CAPABILITIES_KINDS(X, SHARE)                                                               \
  X(NET_DEV_MSG_CAPABILITIES, 1002, POST, net_dev_msg_capabilities, NONE, RSP(kNetDevMsgCapabilities))
PT_DECLARE_KINDS(DEV_CAPABILITIES_KINDS);
