// Alarm host (id 47), management centre (id 48) and SIP platform (ids 49
// and 65) settings.
#pragma once

#include <cstdint>

#include "protocol/core/kinds.h"
#include "protocol/device/sys_ftp_mail.h"

// Fields follow the row order of kNetDevParamAlarmHostCfg. Host is a 256-byte address group, so
// the record is 4 + 256 + 2 + 2 + 4 = 268 bytes with no padding.
struct NET_DEV_PARAM_ALARMHOST_CFG_T {
  int32_t Enable;
  NET_DEV_ADDR_T Host;
  uint16_t Port;
  uint16_t Type;
  int32_t Protol;
};
static_assert(sizeof(NET_DEV_PARAM_ALARMHOST_CFG_T) == 268);

// Two 32-byte texts, two address groups and four 2-byte fields: 4 + 32 + 32 + 256 + 256 + 8 = 588,
// as asserted below.
struct NET_DEV_PARAM_CMS_CFG_T {
  int32_t Enable;
  char PuId[32];
  char PuAC[32];
  NET_DEV_ADDR_T CmsIP;
  NET_DEV_ADDR_T MdsIP;
  uint16_t CmsPort;
  uint16_t MdsPort;
  uint16_t TransProtol;
  uint16_t State;
};
static_assert(sizeof(NET_DEV_PARAM_CMS_CFG_T) == 588);

// The table's rows come from SIP_HEAD_ROWS and SIP_TAIL_ROWS, so a field added or moved here must
// also move in the matching macro, which both profiles share.
struct NET_DEV_PARAM_GB28181_CFG_T {
  char DeviceId[32];
  char DevicePwd[16];
  char ServerId[32];
  NET_DEV_ADDR_T ServerIpAddr;
  uint16_t ServerPort;
  uint16_t LocalMsgPort;
  uint8_t Enable;  // 8 bits here, 32 in the alarm host and centre settings
  uint8_t DefStream;
  uint8_t ProtocolType;
  uint8_t Parental;
  int32_t Expires;
  int32_t RegInterval;
  int32_t Heartbeat;
  int32_t TimeOutCnt;
  int32_t SecrectAttr;
  char MediaCh1ID[32];
  char MediaCh2ID[32];
  char AlarmCh1ID[32];
  char AlarmCh2ID[32];
  char Owner[32];
  char Maker[32];
  char CivilCode[32];
  char ParentID[32];
  char InstallAddr[32];
  int32_t LatiTude;
  int32_t LongtiTude;
  char Block[32];
};
// 80 bytes of leading texts, 256 for the address, 8 for the ports and four bytes, 20 for five
// integers, 288 for nine 32-byte texts, 8 for the coordinates and 32 for Block: 692.
static_assert(sizeof(NET_DEV_PARAM_GB28181_CFG_T) == 692);

// The second SIP profile: the fields above with Region after ServerId.
struct NET_DEV_PARAM_SIP_B_CFG_T {
  char DeviceId[32];
  char DevicePwd[16];
  char ServerId[32];
  // This is the only field not in the first profile. It adds 32 bytes, so the size is 692 + 32 =
  // 724.
  char Region[32];
  NET_DEV_ADDR_T ServerIpAddr;
  uint16_t ServerPort;
  uint16_t LocalMsgPort;
  uint8_t Enable;
  uint8_t DefStream;
  uint8_t ProtocolType;
  uint8_t Parental;
  int32_t Expires;
  int32_t RegInterval;
  int32_t Heartbeat;
  int32_t TimeOutCnt;
  int32_t SecrectAttr;
  char MediaCh1ID[32];
  char MediaCh2ID[32];
  char AlarmCh1ID[32];
  char AlarmCh2ID[32];
  char Owner[32];
  char Maker[32];
  char CivilCode[32];
  char ParentID[32];
  char InstallAddr[32];
  int32_t LatiTude;
  int32_t LongtiTude;
  char Block[32];
};
static_assert(sizeof(NET_DEV_PARAM_SIP_B_CFG_T) == 724);

// The kinds (protocol/core/kinds.h): the GET answer and the SET request
// carry the record.
#define SYS_ALARMHOST_PLATFORM_KINDS(X, SHARE)                                                                  \
  X(NET_DEV_PARAM_ALARMHOST_CFG, 47, GET_SET, net_dev_param_alarmhost_cfg, NONE, REC(kNetDevParamAlarmHostCfg)) \
  X(NET_DEV_PARAM_CMS_CFG,       48, GET_SET, net_dev_param_cms_cfg,       NONE, REC(kNetDevParamCmsCfg))       \
  X(NET_DEV_PARAM_GB28181_CFG,   49, GET_SET, net_dev_param_gb28181_cfg,   NONE, REC(kNetDevParamGb28181Cfg))   \
  X(NET_DEV_PARAM_SIP_B_CFG,     65, GET_SET, net_dev_param_sip_b_cfg,     NONE, REC(kNetDevParamSipBCfg))
// Declares the four kinds listed above. The .cpp defines them with PT_DEVICE_KINDS and registers
// them in pt_register_sys_alarmhost_platform.
PT_DECLARE_KINDS(SYS_ALARMHOST_PLATFORM_KINDS);
