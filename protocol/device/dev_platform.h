// Platform registration messages (1100-1103).
#pragma once

#include <cstdint>

#include "protocol/device/dev_marshal.h"
#include "protocol/device/dev_common.h"

// Request of 1100. The platform password travels in plain text, as the
// platform expects it.
struct NET_DEV_MSG_PF_REGISTER_REQ_T {
  char DevID[32];
  char Passwd[16];
  char Ingress[128];
  int32_t OEMID;
};

struct NET_DEV_MSG_PF_REGISTER_RSP_T {
  int32_t KeepAlive;
};

struct NET_DEV_MSG_PF_GETMDS_REQ_T {
  char DevID[32];
  char Ingress[128];
};

struct NET_DEV_MSG_PF_GETMDS_RSP_T {
  NET_DEV_IPADDR_T Ip;
  int32_t Port;
};

// Answer of 1102.
struct NET_DEV_MSG_PF_KEEPALIVE_T {
  int32_t UTCTime;
  int32_t KeepAlive;
};

static_assert(sizeof(NET_DEV_MSG_PF_REGISTER_REQ_T) == 180);
static_assert(sizeof(NET_DEV_MSG_PF_REGISTER_RSP_T) == 4);
static_assert(sizeof(NET_DEV_MSG_PF_GETMDS_REQ_T) == 160);
static_assert(sizeof(NET_DEV_MSG_PF_GETMDS_RSP_T) == 68);
static_assert(sizeof(NET_DEV_MSG_PF_KEEPALIVE_T) == 8);

// Marshallers of the contents (intermediate record <-> Message element).
PT_DEV_DECLARE_MARSHALLERS(net_dev_msg_pf_register_req);
PT_DEV_DECLARE_MARSHALLERS(net_dev_msg_pf_register_rsp);
PT_DEV_DECLARE_MARSHALLERS(net_dev_msg_pf_getmds_req);
PT_DEV_DECLARE_MARSHALLERS(net_dev_msg_pf_getmds_rsp);
PT_DEV_DECLARE_MARSHALLERS(net_dev_msg_pf_keepalive_rsp);
