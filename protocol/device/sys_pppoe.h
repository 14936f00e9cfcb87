// PPPoE (id 38), PPP (id 39) and mobile dial-up (id 40) settings.
#pragma once

#include <cstdint>

#include "protocol/core/kinds.h"
#include "protocol/device/dev_common.h"

// By the assert, 4 + 4 + address + 32 + 16 + 4 + 4 = 128, so the address group takes 64 bytes.
struct NET_DEV_PARAM_PPPOECFG_T {
  int32_t EnablePPPOE;
  int32_t NICUsed;
  NET_DEV_IPADDR_T IPAddr;
  char UserName[32];
  char Passwd[16];
  int32_t Status;
  int32_t OnlineTime;
};
static_assert(sizeof(NET_DEV_PARAM_PPPOECFG_T) == 128);

// Three 64-byte address groups make 192 bytes. Adding 32 + 16 + 4 + 4 + 32 gives 280.
struct NET_DEV_PARAM_PPPCFG_T {
  NET_DEV_IPADDR_T RemoteIP;
  NET_DEV_IPADDR_T LocalIP;
  NET_DEV_IPADDR_T LocalNetmask;
  char UserName[32];
  char PassWord[16];
  uint8_t PPPMode;
  uint8_t Redial;
  uint8_t RedialMode;
  uint8_t DataEncrypt;
  int32_t Mtu;
  char TelNumber[32];
};
static_assert(sizeof(NET_DEV_PARAM_PPPCFG_T) == 280);

// 32 + 32 + 16 + 32 + 64 + 64 + 2 + 1 + 25 = 268. Res fills the record out to that size.
struct NET_DEV_PPPD_PARAM_T {
  char DialNum[32];
  char UserName[32];
  char Password[16];
  char Apn[32];
  NET_DEV_IPADDR_T LocalIp;
  NET_DEV_IPADDR_T RemoteIp;
  uint16_t Mtu;
  uint8_t VerifyProtocal;
  uint8_t Res[25];
};
static_assert(sizeof(NET_DEV_PPPD_PARAM_T) == 268);

struct NET_DEV_QOS_PARAM_T {
  uint16_t MaxBitUL;
  uint16_t MaxBitDL;
  uint8_t TrafficClass;
  uint8_t Res[7];
};
static_assert(sizeof(NET_DEV_QOS_PARAM_T) == 12);

// Res1 puts OffLineTime at offset 14. With PppdParam 268, QosParam 12, UimNumber 32 and Res2 24,
// the total is 352.
struct NET_DEV_PARAM_DIALPARAM_T {
  uint8_t Enable3G;
  uint8_t DialMethod;
  uint8_t SwitchMethod;
  uint8_t EnaAlarmInDial;
  uint8_t Res1[10];
  uint16_t OffLineTime;
  NET_DEV_PPPD_PARAM_T PppdParam;
  NET_DEV_QOS_PARAM_T QosParam;
  char UimNumber[32];
  uint8_t Res2[24];
};
static_assert(sizeof(NET_DEV_PARAM_DIALPARAM_T) == 352);

// The kinds: GET answer and SET request carry the record, whose marshallers
// `<name>_encode` / `<name>_decode` code an intermediate record (the envelope
// header directly followed by the struct).
#define SYS_PPPOE_KINDS(X, SHARE)                                                                     \
  X(NET_DEV_PARAM_PPPOECFG,  38, GET_SET, net_dev_param_pppoecfg,  NONE, REC(kNetDevParamPppoeCfg))   \
  X(NET_DEV_PARAM_PPPCFG,    39, GET_SET, net_dev_param_pppcfg,    NONE, REC(kNetDevParamPppCfg))     \
  X(NET_DEV_PARAM_DIALPARAM, 40, GET_SET, net_dev_param_dialparam, NONE, REC(kNetDevParamDialParam))
// Declares kinds 38 to 40. The .cpp defines and registers them.
PT_DECLARE_KINDS(SYS_PPPOE_KINDS);
