// Accounts of the platform's users: verification codes, registration and
// update of an account, password change, the devices bound to an account,
// the P2P servers and one device's connection type and P2P configuration
// (ids 222 to 234). Passwords travel in the clear: the centre expects them
// so.
#pragma once

#include <cstdint>

#include "protocol/core/kinds.h"
#include "protocol/platform/shared_records.h"

struct MSG_GETVERCODE_T {
  char Phone[32];
};

// The code is a number: leading zeros are not carried.
struct MSG_CHECKVERCODE_T {
  char Phone[32];
  int32_t VerCode;
};

struct MSG_GETUSERVERCODE_T {
  char Name[32];
  int32_t Type;
};

struct MSG_REGISTERUSER_T {
  char Name[32];
  int32_t Sex;
  char Password[40];
  char Email[32];
  char Phone[32];
  int32_t VerCode;
};

// Every field travels whatever UpdateField says.
struct MSG_UPDATEUSER_T {
  char Name[32];
  int32_t UpdateField;
  char NickName[32];
  int32_t Sex;
  char Password[40];
  char Email[32];
  char Phone[32];
};

struct MSG_MODPASSWD_T {
  char Name[32];
  char Password[40];
  int32_t VerCode;
};

// Request and answer of 228, answer of 229.
struct MSG_ADDUSERDEV_T {
  char Name[32];
  char DevName[32];
  char HwID[32];
};

struct MSG_DELUSERDEV_REQ_T {
  char Name[32];
  char HwID[32];
};

// DevID holds 31 characters here, 23 in PT_DEV_ID_T.
struct MSG_MODDEVNAME_T {
  char DevID[32];
  char DevName[32];
};

struct MSG_UPDATEDEV_T {
  char HwID[32];
  char DevName[32];
};

// One server (element `Srv`); `P2PType` with a capital second P.
struct MSG_GETP2PSERVER_ITEM_T {
  int32_t P2PType;
  char ServerIP[128];
  int32_t ServerClientPort;
  int32_t ServerDevPort;
};

struct MSG_GETP2PSERVER_T {
  int32_t Count;
  MSG_GETP2PSERVER_ITEM_T Srvs[2];
};

struct MSG_GETDEVCONNTYPE_RSP_T {
  int32_t ConnType;
};

// `P2pType` with a small p, unlike the server list.
struct MSG_GETDEVP2PCFG_RSP_T {
  int32_t P2pType;
  char P2pID[32];
};

static_assert(sizeof(MSG_GETVERCODE_T) == 32);
static_assert(sizeof(MSG_CHECKVERCODE_T) == 32 + 4);
static_assert(sizeof(MSG_GETUSERVERCODE_T) == 32 + 4);
static_assert(sizeof(MSG_REGISTERUSER_T) == 32 + 4 + 40 + 32 + 32 + 4);
static_assert(sizeof(MSG_UPDATEUSER_T) == 32 + 4 + 32 + 4 + 40 + 32 + 32);
static_assert(sizeof(MSG_MODPASSWD_T) == 32 + 40 + 4);
static_assert(sizeof(MSG_ADDUSERDEV_T) == 3 * 32);
static_assert(sizeof(MSG_DELUSERDEV_REQ_T) == 2 * 32);
static_assert(sizeof(MSG_MODDEVNAME_T) == 2 * 32);
static_assert(sizeof(MSG_UPDATEDEV_T) == 2 * 32);
static_assert(sizeof(MSG_GETP2PSERVER_ITEM_T) == 4 + 128 + 4 + 4);
static_assert(sizeof(MSG_GETP2PSERVER_T) == 4 + 2 * 140);
static_assert(sizeof(MSG_GETDEVCONNTYPE_RSP_T) == 4);
static_assert(sizeof(MSG_GETDEVP2PCFG_RSP_T) == 4 + 32);

extern const PtTable kMsgGetvercodeReq;
extern const PtTable kMsgCheckvercodeReq;
extern const PtTable kMsgGetuservercodeReq;
extern const PtTable kMsgRegisteruserReq;
extern const PtTable kMsgUpdateuserReq;
extern const PtTable kMsgModpasswdReq;
extern const PtTable kMsgAdduserdev;
extern const PtTable kMsgDeluserdevReq;
extern const PtTable kMsgModdevnameReq;
extern const PtTable kMsgUpdatedevReq;
extern const PtTable kMsgGetp2pserverRsp;
extern const PtTable kMsgGetdevconntypeRsp;
extern const PtTable kMsgGetdevp2pcfgRsp;

// The kinds (protocol/core/kinds.h). 228 carries its record both ways; the
// answer of 229 is that record as well.
#define MC_ACCOUNTS_KINDS(X, SHARE)                                                                               \
  X(MSG_GETVERCODE,      222, POST, msg_getvercode,      REQ(kMsgGetvercodeReq),     NONE)                        \
  X(MSG_CHECKVERCODE,    223, POST, msg_checkvercode,    REQ(kMsgCheckvercodeReq),   NONE)                        \
  X(MSG_GETUSERVERCODE,  224, POST, msg_getuservercode,  REQ(kMsgGetuservercodeReq), NONE)                        \
  X(MSG_REGISTERUSER,    225, POST, msg_registeruser,    REQ(kMsgRegisteruserReq),   NONE)                        \
  X(MSG_UPDATEUSER,      226, POST, msg_updateuser,      REQ(kMsgUpdateuserReq),     NONE)                        \
  X(MSG_MODPASSWD,       227, POST, msg_modpasswd,       REQ(kMsgModpasswdReq),      NONE)                        \
  X(MSG_ADDUSERDEV,      228, POST, msg_adduserdev,      REC(kMsgAdduserdev),        USE(kMsgAdduserdev))         \
  X(MSG_DELUSERDEV,      229, POST, msg_deluserdev,      REQ(kMsgDeluserdevReq),     USE(kMsgAdduserdev))         \
  X(MSG_MODDEVNAME,      230, POST, msg_moddevname,      REQ(kMsgModdevnameReq),     NONE)                        \
  X(MSG_UPDATEDEV,       231, POST, msg_updatedev,       REQ(kMsgUpdatedevReq),      NONE)                        \
  X(MSG_GETP2PSERVER,    232, POST, msg_getp2pserver,    NONE,                       RSP(kMsgGetp2pserverRsp))    \
  X(MSG_GETDEVCONNTYPE,  233, POST, msg_getdevconntype,  USE(kPtDevId),              RSP(kMsgGetdevconntypeRsp))  \
  X(MSG_GETDEVP2PCFG,    234, POST, msg_getdevp2pcfg,    USE(kPtDevId),              RSP(kMsgGetdevp2pcfgRsp))
PT_DECLARE_KINDS(MC_ACCOUNTS_KINDS);
