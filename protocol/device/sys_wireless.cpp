// Wireless access points and wireless interface settings. Keys travel as
// Base64 of their fixed byte arrays: the device expects them in the message.
#include "protocol/device/sys_wireless.h"

#include "protocol/core/codec.h"
#include "protocol/device/families.h"

// One access point; its network name is "EssId" here, "EssID" in the
// wireless settings.
PT_TABLE(kNetDevWifiAp, NET_DEV_WIFI_AP_T,
         PT_TEXT(EssId),
         PT_I32(Security),
         PT_I32(Authentication),
         PT_I32(EncryptType),
         PT_I32(Quality),
         PT_I32(BitRate));

PT_TABLE(kNetDevParamWifiApSet, NET_DEV_PARAM_WIFI_APSET_T,
         PT_I32(Count),
         PT_LIST(APs, kNetDevWifiAp, Count));

PT_TABLE(kNetDevWifiWep, NET_DEV_WIFI_WEP_T,
         PT_I32(Authentication),
         PT_I32(Active),
         PT_I32(KeyType),
         PT_BYTES(KeyInfo));

PT_TABLE(kNetDevWifiWpaPsk, NET_DEV_WIFI_WPAPSK_T,
         PT_I32(EncryptType),
         PT_BYTES(KeyInfo));

PT_TABLE(kNetDevWifiWpaEap, NET_DEV_WIFI_WPAEAP_T,
         PT_GROUP(ServerIp, kNetDevIpAddr),
         PT_I32(Port),
         PT_BYTES(KeyInfo));

// Security picks the layout the encoder writes under Key; other codes leave
// Key empty. The decoder reads every layout it finds, in document order, so
// a later one overwrites the bytes an earlier one wrote.
PT_ARMS(kNetDevWifiKeyArms, NET_DEV_WIFI_KEY_T,
        PT_ARM({1}, PT_GROUP(Wep, kNetDevWifiWep)),
        PT_ARM({2, 4}, PT_GROUP(WpaPsk, kNetDevWifiWpaPsk)),
        PT_ARM({3, 5}, PT_GROUP(WpaEap, kNetDevWifiWpaEap)));

// WifiNIC wraps the first two fields of the settings; it has no struct of
// its own.
PT_TABLE(kNetDevWifiNic, NET_DEV_PARAM_WIFICFG_T,
         PT_I32(EnableWifi),
         PT_GROUP(NicCfg, kNetDevNicCfg));

PT_TABLE(kNetDevParamWifiCfg, NET_DEV_PARAM_WIFICFG_T,
         PT_WRAP("WifiNIC", kNetDevWifiNic),
         PT_TEXT(EssID),
         PT_I32(Security),
         PT_UNION(Key, Security, kNetDevWifiKeyArms),
         PT_U8(WifiLinkMode),
         PT_BYTES(Res),  // three reserved bytes, "AAAA" when zero
         PT_TEXT(apEssID),
         PT_BYTES(apKeyInfo));

PT_DEVICE_KINDS(SYS_WIRELESS_KINDS);

void pt_register_sys_wireless() { PT_REGISTER_KINDS(SYS_WIRELESS_KINDS); }
