// What the platform servers on a host are configured with: the centre they
// connect to, the identifiers of the host's distribution server, storage
// server and access gateway, and the centre's own addresses (ids 249 to
// 257). The pairs of 252 and 256 also serve the deletions of distribution
// servers (307) and access gateways (362).
#pragma once

#include <cstdint>

#include "protocol/core/kinds.h"
#include "protocol/platform/shared_records.h"

// The password travels in the clear: the servers present it to the centre.
struct MSG_GETCMSCFG_T {
  char CMSIP[128];
  int32_t Port;
  char Passwd[40];
};

struct MSG_GETMSSCFG_T {
  char MSSID[24];
  int32_t FSType;
};

// One LAN address (element `IP` in `LAN`; `Ifname`, small n).
struct MSG_GETCMSIP_ITEM_T {
  char Ifname[16];
  char Addr[128];
  char Netmask[16];
};

// Also the answer of 311 and, under `IPAddr`, part of a distribution
// server's registration.
struct MSG_GETCMSIP_T {
  int32_t Count;
  MSG_GETCMSIP_ITEM_T LAN[8];
  char WAN[128];  // written after the list whatever the count
};

static_assert(sizeof(MSG_GETCMSCFG_T) == 128 + 4 + 40);
static_assert(sizeof(MSG_GETMSSCFG_T) == 24 + 4);
static_assert(sizeof(MSG_GETCMSIP_ITEM_T) == 16 + 128 + 16);
static_assert(sizeof(MSG_GETCMSIP_T) == 4 + 8 * 160 + 128);

extern const PtTable kMsgGetcmscfgRsp;
extern const PtTable kMsgGetmsscfgRsp;
extern const PtTable kMsgGetcmsipRsp;

// The kinds (protocol/core/kinds.h).
#define MC_SERVERS_KINDS(X, SHARE)                                                                    \
  X(MSG_GETCMSCFG, 249, POST, msg_getcmscfg, NONE,                  RSP(kMsgGetcmscfgRsp))            \
  X(MSG_SETCMSCFG, 250, POST, msg_setcmscfg, USE(kMsgGetcmscfgRsp), NONE)                             \
  X(MSG_GETMDSCFG, 251, POST, msg_getmdscfg, NONE,                  USE(kPtMdsId))                    \
  X(MSG_SETMDSCFG, 252, POST, msg_setmdscfg, USE(kPtMdsId),         NONE)                             \
  X(MSG_GETMSSCFG, 253, POST, msg_getmsscfg, NONE,                  RSP(kMsgGetmsscfgRsp))            \
  X(MSG_SETMSSCFG, 254, POST, msg_setmsscfg, USE(kMsgGetmsscfgRsp), NONE)                             \
  X(MSG_GETAGWCFG, 255, POST, msg_getagwcfg, NONE,                  USE(kPtAgwId))                    \
  X(MSG_SETAGWCFG, 256, POST, msg_setagwcfg, USE(kPtAgwId),         NONE)                             \
  X(MSG_GETCMSIP,  257, POST, msg_getcmsip,  NONE,                  RSP(kMsgGetcmsipRsp))
PT_DECLARE_KINDS(MC_SERVERS_KINDS);
