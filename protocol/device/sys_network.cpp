// Wired network interfaces and service ports.
#include "protocol/device/sys_network.h"

#include "protocol/core/codec.h"
#include "protocol/device/families.h"

// One interface, under EthNICs/Item here and under WifiNIC/NicCfg in the
// wireless settings.
PT_TABLE(kNetDevNicCfg, NET_DEV_NIC_CFG_T,
         PT_GROUP(IPAddr, kNetDevIpAddr),
         PT_GROUP(Netmask, kNetDevIpAddr),
         PT_GROUP(Gateway, kNetDevIpAddr),
         PT_TEXT(MACAddr),
         PT_U8(EnableDHCP),
         PT_U8(EnableAutoDNS),
         PT_U8(Mtu),  // one byte: "1500" reads back as 220
         PT_U8(Interface),
         PT_GROUP(DNS1, kNetDevIpAddr),
         PT_GROUP(DNS2, kNetDevIpAddr));

PT_TABLE(kNetDevParamNet, NET_DEV_PARAM_NET_T,
         PT_U8(NICCount),
         PT_BYTES(Res),  // three reserved bytes, "AAAA" when zero
         PT_LIST(EthNICs, kNetDevNicCfg, NICCount));

PT_TABLE(kNetDevParamServiceCfg, NET_DEV_PARAM_SERVICECFG_T,
         PT_U16(MsgPort),
         PT_U16(RtspPort),
         PT_U16(HttpPort),
         PT_U16(RtmpPort));

PT_DEVICE_KINDS(SYS_NETWORK_KINDS);

void pt_register_sys_network() { PT_REGISTER_KINDS(SYS_NETWORK_KINDS); }
