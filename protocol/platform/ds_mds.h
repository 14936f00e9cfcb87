// Media distribution servers: the servers of an area, adding, deleting and
// changing one, the devices a server serves and a search among them, its
// addresses, its route table, the server address that goes with a centre
// address, registration and keepalive with the centre and a port exception
// (ids 305 to 318). A server is deleted through the pair of 252, which
// codes the same identifier record.
#pragma once

#include <cstdint>

#include "protocol/core/kinds.h"
#include "protocol/platform/ds_devices.h"
#include "protocol/platform/mc_servers.h"

struct MSG_ADDMDS_T {
  char MDSID[24];
  char Name[32];
  int32_t ServicePort;
  int32_t DevCmdPort;
  int32_t DevDataPort;
  int32_t KeepAlive;
  char AreaID[24];
};

// As MSG_ADDMDS_T without `AreaID`.
struct MSG_MODMDS_T {
  char MDSID[24];
  char Name[32];
  int32_t ServicePort;
  int32_t DevCmdPort;
  int32_t DevDataPort;
  int32_t KeepAlive;
};

struct MSG_GETMDSDEV_REQ_T {
  char MDSID[24];
  int32_t StartRow;
  int32_t PageSize;
};

struct MSG_LOOKUPMDSDEV_REQ_T {
  char MDSID[24];
  char ExpStr[32];
  int32_t StartRow;
  int32_t PageSize;
};

// One `MDS` of the servers of an area.
struct MSG_GETAREAMDS_ITEM_T {
  char MDSID[24];
  char Name[32];
  int32_t Devs;
  int32_t Online;
  int32_t ServicePort;
  int32_t DevCmdPort;
  int32_t DevDataPort;
  int32_t KeepAlive;
  char NATIP[128];
  char AreaID[24];
  char AreaName[32];
};

struct MSG_GETAREAMDS_RSP_T {
  int32_t Total;
  int32_t Count;
  MSG_GETAREAMDS_ITEM_T MDSs[64];
};

// One `Route`: a centre-side address and a server-side address.
struct MSG_GETRTTABLE_ITEM_T {
  int32_t Type;
  char CMSIP[128];
  char CMSIfName[16];
  char CMSNetmask[16];
  char MDSIP[128];
  char MDSIfName[16];
  char MDSNetmask[16];
};

// Answer of 312 and request of 314.
struct MSG_GETRTTABLE_RSP_T {
  char MDSID[24];
  int32_t Auto;
  int32_t Count;
  MSG_GETRTTABLE_ITEM_T Routes[16];
};

struct MSG_SETRTTABLE_T {
  char MDSID[24];
  int32_t Auto;
};

struct MSG_GETMDSADDR_REQ_T {
  char MDSID[24];
  char CMSIP[128];
};

struct MSG_GETMDSADDR_RSP_T {
  char MDSID[24];
  char MDSIP[128];
  int32_t Port;
};

// Request of 316 and 317: the server's own addresses under `IPAddr`, laid
// out as the centre's address answer (`Count`, `LAN` of `IP`, then `WAN`).
struct MSG_MDSREGISTER_REQ_T {
  char MDSID[24];
  MSG_GETCMSIP_T IPAddr;
};

struct MSG_MDSREGISTER_RSP_T {
  int32_t ClientPort;
  int32_t DevCmdport;  // small p here
  int32_t DevDataPort;
  int32_t KeepAlive;
  int32_t UTCTime;
  char TimeZone[32];
  char MCNum[32];
};

struct MSG_PORTEXCEPTION_T {
  char ID[24];
  int32_t Port;
  int32_t Type;
};

static_assert(sizeof(MSG_ADDMDS_T) == 24 + 32 + 4 * 4 + 24);
static_assert(sizeof(MSG_MODMDS_T) == 24 + 32 + 4 * 4);
static_assert(sizeof(MSG_GETMDSDEV_REQ_T) == 24 + 8);
static_assert(sizeof(MSG_LOOKUPMDSDEV_REQ_T) == 24 + 32 + 8);
static_assert(sizeof(MSG_GETAREAMDS_ITEM_T) == 24 + 32 + 6 * 4 + 128 + 24 + 32);
static_assert(sizeof(MSG_GETAREAMDS_RSP_T) == 8 + 64 * sizeof(MSG_GETAREAMDS_ITEM_T));
static_assert(sizeof(MSG_GETRTTABLE_ITEM_T) == 4 + 2 * (128 + 16 + 16));
static_assert(sizeof(MSG_GETRTTABLE_RSP_T) == 24 + 8 + 16 * sizeof(MSG_GETRTTABLE_ITEM_T));
static_assert(sizeof(MSG_SETRTTABLE_T) == 24 + 4);
static_assert(sizeof(MSG_GETMDSADDR_REQ_T) == 24 + 128);
static_assert(sizeof(MSG_GETMDSADDR_RSP_T) == 24 + 128 + 4);
static_assert(sizeof(MSG_MDSREGISTER_REQ_T) == 24 + sizeof(MSG_GETCMSIP_T));
static_assert(sizeof(MSG_MDSREGISTER_RSP_T) == 5 * 4 + 32 + 32);
static_assert(sizeof(MSG_PORTEXCEPTION_T) == 24 + 8);

extern const PtTable kMsgAddmdsReq;
extern const PtTable kMsgModmdsReq;
extern const PtTable kMsgGetmdsdevReq;
extern const PtTable kMsgLookupmdsdevReq;
extern const PtTable kMsgGetareamdsRsp;
extern const PtTable kMsgGetrttableRsp;
extern const PtTable kMsgSetrttableReq;
extern const PtTable kMsgGetmdsaddrReq;
extern const PtTable kMsgGetmdsaddrRsp;
extern const PtTable kMsgMdsregisterReq;
extern const PtTable kMsgMdsregisterRsp;
extern const PtTable kMsgPortexceptionReq;

// The kinds (protocol/core/kinds.h). 314 sends the route table of 312's
// answer; the keepalive sends the registration's request.
#define DS_MDS_KINDS(X, SHARE)                                                                              \
  X(MSG_GETAREAMDS,    305, POST, msg_getareamds,    USE(kPtAreaPaging),        RSP(kMsgGetareamdsRsp))     \
  X(MSG_ADDMDS,        306, POST, msg_addmds,        REQ(kMsgAddmdsReq),        NONE)                        \
  SHARE(MSG_DELMDS, 307, POST, post_msg_setmdscfg)                                                          \
  X(MSG_MODMDS,        308, POST, msg_modmds,        REQ(kMsgModmdsReq),        NONE)                        \
  X(MSG_GETMDSDEV,     309, POST, msg_getmdsdev,     REQ(kMsgGetmdsdevReq),     USE(kMsgGetareadevRsp))     \
  X(MSG_LOOKUPMDSDEV,  310, POST, msg_lookupmdsdev,  REQ(kMsgLookupmdsdevReq),  USE(kMsgGetareadevRsp))     \
  X(MSG_GETMDSIP,      311, POST, msg_getmdsip,      USE(kPtMdsId),             USE(kMsgGetcmsipRsp))       \
  X(MSG_GETRTTABLE,    312, POST, msg_getrttable,    USE(kPtMdsId),             RSP(kMsgGetrttableRsp))     \
  X(MSG_SETRTTABLE,    313, POST, msg_setrttable,    REQ(kMsgSetrttableReq),    NONE)                        \
  X(MSG_MODRTTABLE,    314, POST, msg_modrttable,    USE(kMsgGetrttableRsp),    NONE)                        \
  X(MSG_GETMDSADDR,    315, POST, msg_getmdsaddr,    REQ(kMsgGetmdsaddrReq),    RSP(kMsgGetmdsaddrRsp))     \
  X(MSG_MDSREGISTER,   316, POST, msg_mdsregister,   REQ(kMsgMdsregisterReq),   RSP(kMsgMdsregisterRsp))    \
  X(MSG_MDSKEEPALIVE,  317, POST, msg_mdskeepalive,  USE(kMsgMdsregisterReq),   USE(kPtUtcTime))            \
  X(MSG_PORTEXCEPTION, 318, POST, msg_portexception, REQ(kMsgPortexceptionReq), NONE)
PT_DECLARE_KINDS(DS_MDS_KINDS);
