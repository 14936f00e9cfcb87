// Tables of the groups shared by the device families.
#include "protocol/device/dev_common.h"

#include "protocol/core/codec.h"

PT_TABLE(kNetDevIpAddr, NET_DEV_IPADDR_T,
         PT_TEXT(IpV4),
         PT_TEXT(IpV6));
