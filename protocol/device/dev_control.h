// Device control (1009), device state (1010) and disk formatting (1011).
#pragma once

#include <cstddef>
#include <cstdint>

#include "protocol/core/kinds.h"

// Request of 1009. Command 2 reboots the device, 3 resets it to factory
// settings; other commands are the device's.
struct NET_DEV_MSG_DEV_CONTROL_T {
  int32_t Command;
  int32_t Param;
};

// The two directions of 1011 have one shape; the second field is the
// operation asked for in the request and the progress in the answer.
struct NET_DEV_MSG_FORMATDISK_REQ_T {
  int32_t DiskNo;
  int32_t Operate;
};

struct NET_DEV_MSG_FORMATDISK_RSP_T {
  int32_t DiskNo;
  int32_t Progress;
};

struct NET_DEV_MSG_DEV_STATE_REQ_T {
  int32_t StateType;
};

// Nine bytes with no padding, since every field is a byte.
struct NET_DEV_NET_STATE_T {
  uint8_t NicState[5];
  uint8_t PPPOEState;
  uint8_t DIALState;
  uint8_t Res[2];
};

struct NET_DEV_PORT_MAP_RESULT_T {
  int32_t dwStatus;
  uint16_t InternalPort;
  uint16_t ExternalPort;
};

// Each address is coded inside its own wrapper element holding Addr (see kNetDevUpnpState). Two
// 256-byte strings plus four 8-byte port results give 544.
struct NET_DEV_UPNP_STATE_T {
  char NatInternalIp[256];
  char NatExternalIp[256];
  NET_DEV_PORT_MAP_RESULT_T ResultMsgPort;
  NET_DEV_PORT_MAP_RESULT_T ResultRtspPort;
  NET_DEV_PORT_MAP_RESULT_T ResultHttpPort;
  NET_DEV_PORT_MAP_RESULT_T ResultRtmpPort;
};

struct NET_DEV_DISK_STATE_ITEM_T {
  int32_t Volume;
  int32_t FreeSpace;
  int32_t State;
};

// A fixed array: the table codes all 16 items whatever the number of disks, 16 × 12 = 192 bytes.
struct NET_DEV_DISK_STATE_T {
  NET_DEV_DISK_STATE_ITEM_T States[16];
};

struct NET_DEV_CHANN_STATE_ITEM_T {
  uint8_t RecordState;
  uint8_t SignalState;
  uint8_t HardwareState;
  uint8_t Res;
  uint8_t BitRate[12];
};

// Also fixed: 36 items of 16 bytes, 576 in all.
struct NET_DEV_CHANN_STATE_T {
  NET_DEV_CHANN_STATE_ITEM_T States[36];
};

// Size trace: 4 + 192 + 9 reaches 205. The byte-aligned ChannState and the two 16-byte alarm
// arrays reach 813. Three padding bytes align LocalDisplayState to 816, and 4 + 36 + 36 end at
// 892.
struct NET_DEV_WORK_STATE_T {
  int32_t DeviceState;
  NET_DEV_DISK_STATE_T DiskState;
  NET_DEV_NET_STATE_T NetState;
  NET_DEV_CHANN_STATE_T ChannState;
  uint8_t AlarmInState[16];
  uint8_t AlarmOutState[16];
  int32_t LocalDisplayState;
  uint8_t AudioChannState[36];
  uint8_t MotionAlarmState[36];
};

struct NET_DEV_SPORT_STATE_T {
  uint8_t BatCapacity;
  uint8_t BatCharging;
  uint8_t RecMode;
  uint8_t RecState;
  uint8_t WLEDState;
  uint8_t Res[3];
};

// One report kind per StateType value 0..7; all share the same storage.
union NET_DEV_DEV_STATES_U {
  NET_DEV_NET_STATE_T NetState;     // 0
  NET_DEV_UPNP_STATE_T UpnpState;   // 1
  NET_DEV_DISK_STATE_T DiskState;   // 2
  int32_t PixCalState;              // 3
  int32_t IrisCalState;             // 4
  NET_DEV_CHANN_STATE_T ChannState; // 5
  NET_DEV_WORK_STATE_T WorkState;   // 6
  NET_DEV_SPORT_STATE_T SportState; // 7
};

// StateType selects the union arm through PT_UNION. Its 4 bytes plus the 892-byte union make 896.
struct NET_DEV_MSG_DEV_STATE_RSP_T {
  int32_t StateType;
  NET_DEV_DEV_STATES_U States;
};

static_assert(sizeof(NET_DEV_MSG_DEV_CONTROL_T) == 8);
static_assert(sizeof(NET_DEV_MSG_FORMATDISK_REQ_T) == sizeof(NET_DEV_MSG_FORMATDISK_RSP_T));
// Keeps the request and answer of 1011 layout-compatible, so the same bytes read as either, with
// the second field at offset 4.
static_assert(offsetof(NET_DEV_MSG_FORMATDISK_REQ_T, Operate) == offsetof(NET_DEV_MSG_FORMATDISK_RSP_T, Progress));
static_assert(sizeof(NET_DEV_NET_STATE_T) == 9);
static_assert(sizeof(NET_DEV_PORT_MAP_RESULT_T) == 8);
static_assert(sizeof(NET_DEV_UPNP_STATE_T) == 544);
static_assert(sizeof(NET_DEV_DISK_STATE_T) == 192);
static_assert(sizeof(NET_DEV_CHANN_STATE_T) == 576);
static_assert(sizeof(NET_DEV_WORK_STATE_T) == 892);
static_assert(sizeof(NET_DEV_SPORT_STATE_T) == 8);
static_assert(sizeof(NET_DEV_MSG_DEV_STATE_RSP_T) == 896);

// The kinds (protocol/core/kinds.h).
#define DEV_CONTROL_KINDS(X, SHARE)                                                                                           \
  X(NET_DEV_MSG_DEV_CONTROL, 1009, POST, net_dev_msg_dev_control, REQ(kNetDevMsgDevControl),    NONE)                         \
  X(NET_DEV_MSG_DEV_STATE,   1010, POST, net_dev_msg_dev_state,   REQ(kNetDevMsgDevStateReq),   RSP(kNetDevMsgDevStateRsp))   \
  X(NET_DEV_MSG_FORMATDISK,  1011, POST, net_dev_msg_formatdisk,  REQ(kNetDevMsgFormatDiskReq), RSP(kNetDevMsgFormatDiskRsp))
PT_DECLARE_KINDS(DEV_CONTROL_KINDS);
