// Administration of the centre: next identifier, recovery host, database
// backup and recovery, resource update, audit, system update, unique file
// names and the existence check (ids 204 to 221, without 216 and 217).
#pragma once

#include <cstdint>

#include "protocol/core/kinds.h"

struct PtTable;

struct MSG_GETNEXTID_REQ_T {
  char AreaID[24];
  int32_t Type;
};

struct MSG_GETNEXTID_RSP_T {
  char MCNum[32];
  int32_t ID;
};

// The password travels in the clear: the centre hands it out so.
struct MSG_GETRECOVERYHOST_T {
  char Host[128];
  int32_t Port;
  char UserName[32];
  char Passwd[40];
};

struct MSG_SYSDBBACKUP_T {
  char Host[128];
  int32_t Port;
  char UserName[32];
  char Passwd[40];
  char FileName[64];
};

// A file name alone: the request of the recovery and of the update, the
// answer of the unique file name.
struct MSG_SYSDBRECOVERY_T {
  char FileName[64];
};

struct MSG_RESOURCEUPDATED_T {
  int32_t Resource;
};

struct MSG_SYSTEMAUDIT_T {
  int32_t DevCount;
  int32_t AVCount;
  int32_t DSCount;
  int32_t AICount;
  int32_t AOCount;
};

struct MSG_GETSYSUPDATEPATH_T {
  char Dir[1024];
};

struct MSG_GETUNIQUEFILE_REQ_T {
  int32_t FileType;
};

struct MSG_CHECKEXIST_REQ_T {
  int32_t Type;
  char Name[32];
};

struct MSG_CHECKEXIST_RSP_T {
  int32_t Exist;
};

static_assert(sizeof(MSG_GETNEXTID_REQ_T) == 24 + 4);
static_assert(sizeof(MSG_GETNEXTID_RSP_T) == 32 + 4);
static_assert(sizeof(MSG_GETRECOVERYHOST_T) == 128 + 4 + 32 + 40);
static_assert(sizeof(MSG_SYSDBBACKUP_T) == 128 + 4 + 32 + 40 + 64);
static_assert(sizeof(MSG_SYSDBRECOVERY_T) == 64);
static_assert(sizeof(MSG_RESOURCEUPDATED_T) == 4);
static_assert(sizeof(MSG_SYSTEMAUDIT_T) == 5 * 4);
static_assert(sizeof(MSG_GETSYSUPDATEPATH_T) == 1024);
static_assert(sizeof(MSG_GETUNIQUEFILE_REQ_T) == 4);
static_assert(sizeof(MSG_CHECKEXIST_REQ_T) == 4 + 32);
static_assert(sizeof(MSG_CHECKEXIST_RSP_T) == 4);

extern const PtTable kMsgGetnextidReq;
extern const PtTable kMsgGetnextidRsp;
extern const PtTable kMsgGetrecoveryhostRsp;
extern const PtTable kMsgSysdbbackupRsp;
extern const PtTable kMsgSysdbrecoveryReq;
extern const PtTable kMsgResourceupdatedReq;
extern const PtTable kMsgSystemauditRsp;
extern const PtTable kMsgGetsysupdatepathRsp;
extern const PtTable kMsgGetuniquefileReq;
extern const PtTable kMsgCheckexistReq;
extern const PtTable kMsgCheckexistRsp;

// The kinds (protocol/core/kinds.h). The system update is coded by the pair
// of the database recovery; the unique file's answer is the recovery's
// request record.
#define MC_ADMIN_KINDS(X, SHARE)                                                                                       \
  X(MSG_GETNEXTID,        204, POST, msg_getnextid,        REQ(kMsgGetnextidReq),       RSP(kMsgGetnextidRsp))         \
  X(MSG_GETRECOVERYHOST,  208, POST, msg_getrecoveryhost,  NONE,                        RSP(kMsgGetrecoveryhostRsp))   \
  X(MSG_SYSDBBACKUP,      209, POST, msg_sysdbbackup,      NONE,                        RSP(kMsgSysdbbackupRsp))       \
  X(MSG_SYSDBRECOVERY,    210, POST, msg_sysdbrecovery,    REQ(kMsgSysdbrecoveryReq),   NONE)                          \
  X(MSG_RESOURCEUPDATED,  211, POST, msg_resourceupdated,  REQ(kMsgResourceupdatedReq), NONE)                          \
  X(MSG_SYSTEMAUDIT,      213, POST, msg_systemaudit,      NONE,                        RSP(kMsgSystemauditRsp))       \
  X(MSG_GETSYSUPDATEPATH, 214, POST, msg_getsysupdatepath, NONE,                        RSP(kMsgGetsysupdatepathRsp))  \
  SHARE(MSG_SYSTEMUPDATE, 215, POST, post_msg_sysdbrecovery)                                                           \
  X(MSG_GETUNIQUEFILE,    219, POST, msg_getuniquefile,    REQ(kMsgGetuniquefileReq),   USE(kMsgSysdbrecoveryReq))     \
  X(MSG_CHECKEXIST,       221, POST, msg_checkexist,       REQ(kMsgCheckexistReq),      RSP(kMsgCheckexistRsp))
PT_DECLARE_KINDS(MC_ADMIN_KINDS);
