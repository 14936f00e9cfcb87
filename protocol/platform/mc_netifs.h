// Network set-up of a platform server's host: interfaces, switching one, IP
// settings, extra addresses, bonding and the WAN address (ids 238 to 248).
// The element names differ in their capitals from record to record
// (`IfName`/`Ifname`, `ExIfname`/`ExIfName`); each table keeps its own.
#pragma once

#include <cstdint>

#include "protocol/core/kinds.h"

struct PtTable;

// One interface (element `If`).
struct MSG_GETNWIFS_ITEM_T {
  char IfName[16];
  char HwAddr[32];
  int32_t State;
  int32_t Linked;
  int32_t Speed;
  int32_t Bonding;
};

struct MSG_GETNWIFS_T {
  int32_t Count;
  MSG_GETNWIFS_ITEM_T Ifs[8];
};

struct MSG_CTRLIF_T {
  char IfName[16];
  int32_t State;
};

// An interface name alone: requests of 240, 242 and 246.
struct MSG_GETIFIP_REQ_T {
  char IfName[16];
};

// The IP settings of an interface (`Ifname`, small n): answer of 240,
// request of 241, block `Ip` of a bond.
struct MSG_GETIFIP_RSP_T {
  char Ifname[16];
  char Addr[128];
  char Netmask[16];
  char DefGw[16];
  char DNS1[16];
  char DNS2[16];
};

// One extra address (`ExIfname`, small n): request of 243, item `IP` of the
// list of 242.
struct MSG_ADDEXIFIP_T {
  char ExIfname[16];
  char Addr[128];
  char Netmask[16];
};

struct MSG_GETIFEXIPS_RSP_T {
  int32_t Count;
  MSG_ADDEXIFIP_T IPs[8];
};

// `ExIfName`, capital N.
struct MSG_DELEXIFIP_T {
  char ExIfName[16];
};

// The member names travel as `Ifs/IP/IfName`; Mode and Ip follow the list
// whatever the count.
struct MSG_ADDBONDING_T {
  int32_t Count;
  char Ifs[8][16];
  int32_t Mode;
  MSG_GETIFIP_RSP_T Ip;
};

struct MSG_GETWANIP_T {
  char WanIP[128];
};

static_assert(sizeof(MSG_GETNWIFS_ITEM_T) == 16 + 32 + 4 * 4);
static_assert(sizeof(MSG_GETNWIFS_T) == 4 + 8 * 64);
static_assert(sizeof(MSG_CTRLIF_T) == 16 + 4);
static_assert(sizeof(MSG_GETIFIP_REQ_T) == 16);
static_assert(sizeof(MSG_GETIFIP_RSP_T) == 16 + 128 + 4 * 16);
static_assert(sizeof(MSG_ADDEXIFIP_T) == 16 + 128 + 16);
static_assert(sizeof(MSG_GETIFEXIPS_RSP_T) == 4 + 8 * 160);
static_assert(sizeof(MSG_DELEXIFIP_T) == 16);
static_assert(sizeof(MSG_ADDBONDING_T) == 4 + 8 * 16 + 4 + 208);
static_assert(sizeof(MSG_GETWANIP_T) == 128);

extern const PtTable kMsgGetnwifsRsp;
extern const PtTable kMsgCtrlifReq;
extern const PtTable kMsgGetifipReq;
extern const PtTable kMsgGetifipRsp;
extern const PtTable kMsgGetifexipsRsp;
extern const PtTable kMsgAddexifipReq;
extern const PtTable kMsgDelexifipReq;
extern const PtTable kMsgAddbondingReq;
extern const PtTable kMsgGetwanipRsp;

// The kinds (protocol/core/kinds.h).
#define MC_NETIFS_KINDS(X, SHARE)                                                                      \
  X(MSG_GETNWIFS,    238, POST, msg_getnwifs,    NONE,                   RSP(kMsgGetnwifsRsp))         \
  X(MSG_CTRLIF,      239, POST, msg_ctrlif,      REQ(kMsgCtrlifReq),     NONE)                         \
  X(MSG_GETIFIP,     240, POST, msg_getifip,     REQ(kMsgGetifipReq),    RSP(kMsgGetifipRsp))          \
  X(MSG_SETIFIP,     241, POST, msg_setifip,     USE(kMsgGetifipRsp),    NONE)                         \
  X(MSG_GETIFEXIPS,  242, POST, msg_getifexips,  USE(kMsgGetifipReq),    RSP(kMsgGetifexipsRsp))       \
  X(MSG_ADDEXIFIP,   243, POST, msg_addexifip,   REQ(kMsgAddexifipReq),  NONE)                         \
  X(MSG_DELEXIFIP,   244, POST, msg_delexifip,   REQ(kMsgDelexifipReq),  NONE)                         \
  X(MSG_ADDBONDING,  245, POST, msg_addbonding,  REQ(kMsgAddbondingReq), NONE)                         \
  X(MSG_DELBONDING,  246, POST, msg_delbonding,  USE(kMsgGetifipReq),    NONE)                         \
  X(MSG_GETWANIP,    247, POST, msg_getwanip,    NONE,                   RSP(kMsgGetwanipRsp))         \
  X(MSG_SETWANIP,    248, POST, msg_setwanip,    USE(kMsgGetwanipRsp),   NONE)
PT_DECLARE_KINDS(MC_NETIFS_KINDS);
