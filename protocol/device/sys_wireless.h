// Wireless access points (id 36) and wireless interface settings (id 37).
#pragma once

#include <cstdint>

#include "protocol/core/kinds.h"
#include "protocol/device/sys_network.h"

struct NET_DEV_WIFI_AP_T {
  char EssId[64];
  int32_t Security;
  int32_t Authentication;
  int32_t EncryptType;
  int32_t Quality;
  int32_t BitRate;
};
static_assert(sizeof(NET_DEV_WIFI_AP_T) == 84);

struct NET_DEV_PARAM_WIFI_APSET_T {
  int32_t Count;
  NET_DEV_WIFI_AP_T APs[32];
};
static_assert(sizeof(NET_DEV_PARAM_WIFI_APSET_T) == 2692);

struct NET_DEV_WIFI_WEP_T {
  int32_t Authentication;
  int32_t Active;
  int32_t KeyType;
  uint8_t KeyInfo[64];
};
static_assert(sizeof(NET_DEV_WIFI_WEP_T) == 76);

struct NET_DEV_WIFI_WPAPSK_T {
  int32_t EncryptType;
  uint8_t KeyInfo[64];
};
static_assert(sizeof(NET_DEV_WIFI_WPAPSK_T) == 68);

struct NET_DEV_WIFI_WPAEAP_T {
  NET_DEV_IPADDR_T ServerIp;
  int32_t Port;
  uint8_t KeyInfo[64];
};
static_assert(sizeof(NET_DEV_WIFI_WPAEAP_T) == 132);

// The key area: three layouts over the same bytes, chosen by Security.
union NET_DEV_WIFI_KEY_T {
  NET_DEV_WIFI_WEP_T Wep;
  NET_DEV_WIFI_WPAPSK_T WpaPsk;
  NET_DEV_WIFI_WPAEAP_T WpaEap;
};
static_assert(sizeof(NET_DEV_WIFI_KEY_T) == sizeof(NET_DEV_WIFI_WPAEAP_T));

struct NET_DEV_PARAM_WIFICFG_T {
  int32_t EnableWifi;      // WifiNIC/EnableWifi
  NET_DEV_NIC_CFG_T NicCfg;  // WifiNIC/NicCfg
  char EssID[64];
  int32_t Security;
  NET_DEV_WIFI_KEY_T Key;
  uint8_t WifiLinkMode;
  uint8_t Res[3];
  char apEssID[64];
  uint8_t apKeyInfo[64];
};
static_assert(sizeof(NET_DEV_PARAM_WIFICFG_T) == 680);

// The kinds (protocol/core/kinds.h): the GET answer and the SET request
// carry the record.
#define SYS_WIRELESS_KINDS(X, SHARE)                                                                   \
  X(NET_DEV_PARAM_WIFI_APSET, 36, GET_SET, net_dev_param_wifi_apset, NONE, REC(kNetDevParamWifiApSet)) \
  X(NET_DEV_PARAM_WIFICFG,    37, GET_SET, net_dev_param_wificfg,    NONE, REC(kNetDevParamWifiCfg))
PT_DECLARE_KINDS(SYS_WIRELESS_KINDS);
