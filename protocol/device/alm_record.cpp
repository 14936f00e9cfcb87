// Record and snapshot schedules and the physical disks.
#include "protocol/device/alm_record.h"

#include "protocol/core/codec.h"
#include "protocol/device/families.h"

// Members are listed in the struct's order. Week goes through the shared week-schedule table, the
// same one the alarm inputs and outputs use.
PT_TABLE(kNetDevParamRecord, NET_DEV_PARAM_RECORD_T,
         PT_GROUP(Week, kNetDevWeekSched),
         PT_U16(EnableWeek),
         PT_U16(StreamType),
         PT_U16(PreRecord),
         PT_U16(AutoCover),
         PT_U16(RecordTime),
         PT_U16(Redundancy),
         PT_U16(AudioRec),
         PT_U16(LockDuration),
         PT_U16(RecordBackup),
         PT_U16(SVCLevel),
         PT_U8(RecPackTime),
         PT_BYTES(Res));  // three bytes as Base64

// Has the same first five fields as the alarm table below, then Ftp and two reserved bytes where
// the alarm table has Times, Ftp and Email; both structs are 8 bytes.
PT_TABLE(kNetDevSnapTimer, NET_DEV_SNAP_TIMER_T,
         PT_U8(Enable),
         PT_U8(PicType),
         PT_U8(Resolution),
         PT_U8(Quality),
         PT_U8(Interval),
         PT_U8(Ftp),
         PT_BYTES(Res));  // two bytes as Base64

PT_TABLE(kNetDevSnapAlarm, NET_DEV_SNAP_ALARM_T,
         PT_U8(Enable),
         PT_U8(PicType),
         PT_U8(Resolution),
         PT_U8(Quality),
         PT_U8(Interval),
         PT_U8(Times),
         PT_U8(Ftp),
         PT_U8(Email));

PT_TABLE(kNetDevParamSnapPic, NET_DEV_PARAM_SNAPPIC_T,
         PT_GROUP(Week, kNetDevWeekSched),
         PT_GROUP(TimerParam, kNetDevSnapTimer),
         PT_GROUP(AlarmParam, kNetDevSnapAlarm));

PT_TABLE(kNetDevPhyDiskInfo, NET_DEV_PHY_DISK_INFO_T,
         PT_I32(DiskNo),
         PT_I32(TotalSize),
         PT_I32(FreeSize),
         PT_I32(IsBackup),
         PT_I32(State),
         PT_I32(DiskType),
         PT_I32(FileSystemType));

// PhyDisks takes its length from DiskCount, which is listed before it; the struct has 16 slots.
PT_TABLE(kNetDevParamPhyDisk, NET_DEV_PARAM_PHY_DISK_T,
         PT_I32(DiskCount),
         PT_LIST(PhyDisks, kNetDevPhyDiskInfo, DiskCount));

// Expands the three kinds, ids 25 to 27, each GET_SET with no separate request table.
PT_DEVICE_KINDS(ALM_RECORD_KINDS);

void pt_register_alm_record() { PT_REGISTER_KINDS(ALM_RECORD_KINDS); }
