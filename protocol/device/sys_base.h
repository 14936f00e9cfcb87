// Version, base configuration and time parameters of a device.
#pragma once

#include <cstdint>

#include "protocol/core/kinds.h"

struct PtTable;

struct NET_DEV_PARAM_VERSION_T {
  int32_t DevType;
  char ProductName[32];
  char SerialNo[32];
  char SoftwareVer[32];
  char SoftwareDate[32];
  char DspSoftwareVer[32];
  char DspSoftwareDate[32];
  char PanelVer[32];
  char HardwareVer[32];
  char CompanyName[64];
  char CompanyAddr[64];
};

struct NET_DEV_NVR_CFG_T {
  int32_t DevIRId;
  uint8_t StandbyTime;
  uint8_t BootGuide;
  uint8_t MainVideoOut;
  uint8_t MainResolution;
  uint8_t AuxEnable;
  uint8_t AuxResolution;
  uint8_t UdpCapStream;
  uint8_t Res[1];
};

struct NET_DEV_PARAM_BASECFG_T {
  char DevName[32];
  uint8_t Language;
  uint8_t VideoMode;
  uint8_t RecordRecycle;
  uint8_t VoMode;
  NET_DEV_NVR_CFG_T NvrCfg;
  uint8_t InVolume;
  uint8_t OutVolume;
  uint8_t GSensorLevel;
  uint8_t AudioTipsMask;
};

// The device's clock; also the keepalive answer (under TimeEx).
struct NET_DEV_PARAM_TIME_T {
  int32_t Zone;
  uint16_t Year;
  uint8_t Month;
  uint8_t Date;
  uint8_t Hour;
  uint8_t Minute;
  uint8_t Second;
  uint8_t Day;       // day of the week
  int32_t MilliSec;
};

extern const PtTable kNetDevParamTime;  // Zone, Year, ... MilliSec

// The kinds (protocol/core/kinds.h): the GET answer and the SET request
// carry the record.
#define SYS_BASE_KINDS(X, SHARE)                                                              \
  X(NET_DEV_PARAM_VERSION, 1, GET_SET, net_dev_param_version, NONE, REC(kNetDevParamVersion)) \
  X(NET_DEV_PARAM_BASECFG, 2, GET_SET, net_dev_param_basecfg, NONE, REC(kNetDevParamBaseCfg)) \
  X(NET_DEV_PARAM_TIME,    3, GET_SET, net_dev_param_time,    NONE, REC(kNetDevParamTime))
PT_DECLARE_KINDS(SYS_BASE_KINDS);
