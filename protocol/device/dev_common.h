// Content groups shared by the device messages and the device parameter
// messages.
#pragma once

#include <cstdint>

struct PtTable;

// An address as the device writes it: dotted IPv4 and IPv6 text. The element
// that holds the group is named by the using struct (IpAddr, Ip, ...).
struct NET_DEV_IPADDR_T {
  char IpV4[16];
  char IpV6[48];
};

extern const PtTable kNetDevIpAddr;  // IpV4, IpV6
