// UPnP port mapping and dynamic DNS settings. The DDNS password travels as a
// plain text element: the device expects it so.
#include "protocol/device/sys_upnp_ddns.h"

#include "protocol/core/codec.h"
#include "protocol/device/families.h"

// One mapping, under the element of its service.
PT_TABLE(kNetDevUpnpPort, NET_DEV_UPNP_PORT_T,
         PT_U16(Enable),
         PT_U16(ExtPort));

PT_TABLE(kNetDevParamUpnpCfg, NET_DEV_PARAM_UPNP_CFG_T,
         PT_U16(EnableUpnp),
         PT_U16(EnableNat),
         PT_GROUP(IpAddr, kNetDevIpAddr),  // the IpV4/IpV6 pair
         PT_U16(NatMode),
         PT_U16(RefreshTime),
         PT_GROUP(ExpectMsgPort, kNetDevUpnpPort),
         PT_GROUP(ExpectRtspPort, kNetDevUpnpPort),
         PT_GROUP(ExpectHttpPort, kNetDevUpnpPort),
         PT_GROUP(ExpectRtmpPort, kNetDevUpnpPort));

// "Type" is an element of Content, apart from the Type attribute of Message.
PT_TABLE(kNetDevParamDdnsCfg, NET_DEV_PARAM_DDNS_CFG_T,
         PT_TEXT(Account),
         PT_TEXT(UserName),
         PT_TEXT(PassWord),
         PT_U16(Enable),
         PT_U16(Type),
         PT_U16(Port),
         PT_U16(UpdateInterval));

PT_DEVICE_KINDS(SYS_UPNP_DDNS_KINDS);

void pt_register_sys_upnp_ddns() { PT_REGISTER_KINDS(SYS_UPNP_DDNS_KINDS); }
