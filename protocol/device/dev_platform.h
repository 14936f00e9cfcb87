// Platform registration messages (1100-1103).
#pragma once

#include <cstdint>

#include "protocol/core/kinds.h"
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

// The kinds (protocol/core/kinds.h). The MDS update is envelope only in both
// directions.
#define DEV_PLATFORM_KINDS(X, SHARE)                                                                                            \
  X(NET_DEV_MSG_PF_REGISTER,  1100, POST, net_dev_msg_pf_register,  REQ(kNetDevMsgPfRegisterReq), RSP(kNetDevMsgPfRegisterRsp)) \
  X(NET_DEV_MSG_PF_GETMDS,    1101, POST, net_dev_msg_pf_getmds,    REQ(kNetDevMsgPfGetmdsReq),   RSP(kNetDevMsgPfGetmdsRsp))   \
  X(NET_DEV_MSG_PF_KEEPALIVE, 1102, POST, net_dev_msg_pf_keepalive, NONE,                         RSP(kNetDevMsgPfKeepalive))   \
  X(NET_DEV_MSG_PF_MDSUPDATE, 1103, POST, net_dev_msg_pf_mdsupdate, NONE,                         NONE)
PT_DECLARE_KINDS(DEV_PLATFORM_KINDS);
