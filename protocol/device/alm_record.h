// Recording schedule and options (id 25), snapshots by timer and on alarm
// (id 26) and the physical disks (id 27).
#pragma once

#include <cstdint>

#include "protocol/core/kinds.h"

#include "protocol/device/alm_common.h"

struct NET_DEV_PARAM_RECORD_T {
  NET_DEV_WEEK_SCHED_T Week;
  uint16_t EnableWeek;
  uint16_t StreamType;
  uint16_t PreRecord;
  uint16_t AutoCover;
  uint16_t RecordTime;
  uint16_t Redundancy;
  uint16_t AudioRec;
  uint16_t LockDuration;
  uint16_t RecordBackup;
  uint16_t SVCLevel;
  uint8_t RecPackTime;
  uint8_t Res[3];  // Base64 on the wire
};
static_assert(sizeof(NET_DEV_PARAM_RECORD_T) == 380);

struct NET_DEV_SNAP_TIMER_T {
  uint8_t Enable;
  uint8_t PicType;
  uint8_t Resolution;
  uint8_t Quality;
  uint8_t Interval;
  uint8_t Ftp;
  uint8_t Res[2];  // Base64 on the wire
};
static_assert(sizeof(NET_DEV_SNAP_TIMER_T) == 8);

struct NET_DEV_SNAP_ALARM_T {
  uint8_t Enable;
  uint8_t PicType;
  uint8_t Resolution;
  uint8_t Quality;
  uint8_t Interval;
  uint8_t Times;
  uint8_t Ftp;
  uint8_t Email;
};
static_assert(sizeof(NET_DEV_SNAP_ALARM_T) == 8);

struct NET_DEV_PARAM_SNAPPIC_T {
  NET_DEV_WEEK_SCHED_T Week;
  NET_DEV_SNAP_TIMER_T TimerParam;
  NET_DEV_SNAP_ALARM_T AlarmParam;
};
static_assert(sizeof(NET_DEV_PARAM_SNAPPIC_T) == 372);

struct NET_DEV_PHY_DISK_INFO_T {
  int32_t DiskNo;
  int32_t TotalSize;
  int32_t FreeSize;
  int32_t IsBackup;
  int32_t State;
  int32_t DiskType;
  int32_t FileSystemType;
};
static_assert(sizeof(NET_DEV_PHY_DISK_INFO_T) == 28);

struct NET_DEV_PARAM_PHY_DISK_T {
  int32_t DiskCount;  // counts PhyDisks, compared as unsigned
  NET_DEV_PHY_DISK_INFO_T PhyDisks[16];
};
static_assert(sizeof(NET_DEV_PARAM_PHY_DISK_T) == 452);

// The kinds: GET answer and SET request carry the record.
#define ALM_RECORD_KINDS(X, SHARE)                                                                \
  X(NET_DEV_PARAM_RECORD,   25, GET_SET, net_dev_param_record,   NONE, REC(kNetDevParamRecord))   \
  X(NET_DEV_PARAM_SNAPPIC,  26, GET_SET, net_dev_param_snappic,  NONE, REC(kNetDevParamSnapPic))  \
  X(NET_DEV_PARAM_PHY_DISK, 27, GET_SET, net_dev_param_phy_disk, NONE, REC(kNetDevParamPhyDisk))
PT_DECLARE_KINDS(ALM_RECORD_KINDS);
