// Cascading of centres: a child centre's settings for its parent, the
// parent's list of children, the child's login, reports and keepalive
// (ids 458 to 467 and 469).
#pragma once

#include <cstdint>

#include "protocol/core/kinds.h"
#include "protocol/platform/shared_records.h"

// The authentication texts travel in the clear: the peer centre expects them
// so.
struct MSG_GETPARENTMCCFG_T {
  char CMSIP[128];
  int32_t Port;
  char Auth[40];
  int32_t Disable;
  int32_t State;
};

// One child centre (element `Mc`).
struct MSG_GETCHILDMCS_ITEM_T {
  char ID[32];
  char Auth[40];
  char MPAreaID[24];
  char MPAreaName[32];
  char CMSIP[128];
  int32_t Flags;
  int32_t State;
};

struct MSG_GETCHILDMCS_RSP_T {
  int32_t Total;
  int32_t Count;
  MSG_GETCHILDMCS_ITEM_T Mcs[64];
};

struct MSG_ADDCHILDMC_T {
  char ID[32];
  char Auth[40];
  char MPAreaID[24];
  int32_t Flags;
};

// One child centre to delete, or keeping alive.
struct MSG_DELCHILDMC_T {
  char ID[32];
};

struct MSG_MODCHILDMC_T {
  char ID[32];
  char Auth[40];
  int32_t Flags;
};

struct MSG_CHILDMCLOGIN_REQ_T {
  char ID[32];
  char Auth[40];
};

struct MSG_CHILDMCLOGIN_RSP_T {
  int32_t RMode;
  int32_t PFlags;
  char NATIP[128];
  char TimeZone[32];
};

struct MSG_CHILDMCIPREPORT_T {
  char CMSIP[128];
  int32_t Port;
};

// One step of the path (element `Step`).
struct MSG_CHILDMCPATHREPORT_ITEM_T {
  char Value[32];
  char CMSIP[128];
  int32_t Port;
};

// Element `Path`.
struct MSG_CHILDMCPATHREPORT_PATH_T {
  int32_t Count;
  MSG_CHILDMCPATHREPORT_ITEM_T Steps[5];
};

struct MSG_CHILDMCPATHREPORT_T {
  MSG_CHILDMCPATHREPORT_PATH_T Path;
};

struct MSG_GLSREPORTSTATUS_T {
  char ID[24];
  int32_t OLUsers;
  int32_t OLDevs;
};

static_assert(sizeof(MSG_GETPARENTMCCFG_T) == 128 + 4 + 40 + 4 + 4);
static_assert(sizeof(MSG_GETCHILDMCS_ITEM_T) == 32 + 40 + 24 + 32 + 128 + 4 + 4);
static_assert(sizeof(MSG_GETCHILDMCS_RSP_T) == 8 + 64 * 264);
static_assert(sizeof(MSG_ADDCHILDMC_T) == 32 + 40 + 24 + 4);
static_assert(sizeof(MSG_DELCHILDMC_T) == 32);
static_assert(sizeof(MSG_MODCHILDMC_T) == 32 + 40 + 4);
static_assert(sizeof(MSG_CHILDMCLOGIN_REQ_T) == 32 + 40);
static_assert(sizeof(MSG_CHILDMCLOGIN_RSP_T) == 4 + 4 + 128 + 32);
static_assert(sizeof(MSG_CHILDMCIPREPORT_T) == 128 + 4);
static_assert(sizeof(MSG_CHILDMCPATHREPORT_ITEM_T) == 32 + 128 + 4);
static_assert(sizeof(MSG_CHILDMCPATHREPORT_T) == 4 + 5 * 164);
static_assert(sizeof(MSG_GLSREPORTSTATUS_T) == 24 + 4 + 4);

extern const PtTable kMsgGetparentmccfgRsp;
extern const PtTable kMsgGetchildmcsRsp;
extern const PtTable kMsgAddchildmcReq;
extern const PtTable kMsgDelchildmcReq;
extern const PtTable kMsgModchildmcReq;
extern const PtTable kMsgChildmcloginReq;
extern const PtTable kMsgChildmcloginRsp;
extern const PtTable kMsgChildmcipreportReq;
extern const PtTable kMsgChildmcpathreportReq;
extern const PtTable kMsgGlsreportstatusReq;

// The kinds (protocol/core/kinds.h). The parent configuration is the answer
// of 458 and the request of 459; the child identifier the requests of 462
// and 466.
#define MC_CASCADE_KINDS(X, SHARE)                                                                                   \
  X(MSG_GETPARENTMCCFG,    458, POST, msg_getparentmccfg,    NONE,                          RSP(kMsgGetparentmccfgRsp)) \
  X(MSG_SETPARENTMCCFG,    459, POST, msg_setparentmccfg,    USE(kMsgGetparentmccfgRsp),    NONE)                   \
  X(MSG_GETCHILDMCS,       460, POST, msg_getchildmcs,       USE(kPtPaging),                RSP(kMsgGetchildmcsRsp)) \
  X(MSG_ADDCHILDMC,        461, POST, msg_addchildmc,        REQ(kMsgAddchildmcReq),        NONE)                   \
  X(MSG_DELCHILDMC,        462, POST, msg_delchildmc,        REQ(kMsgDelchildmcReq),        NONE)                   \
  X(MSG_MODCHILDMC,        463, POST, msg_modchildmc,        REQ(kMsgModchildmcReq),        NONE)                   \
  X(MSG_CHILDMCLOGIN,      464, POST, msg_childmclogin,      REQ(kMsgChildmcloginReq),      RSP(kMsgChildmcloginRsp)) \
  X(MSG_CHILDMCIPREPORT,   465, POST, msg_childmcipreport,   REQ(kMsgChildmcipreportReq),   NONE)                   \
  X(MSG_CHILDMCKEEPALIVE,  466, POST, msg_childmckeepalive,  USE(kMsgDelchildmcReq),        USE(kPtUtcTime))        \
  X(MSG_CHILDMCPATHREPORT, 467, POST, msg_childmcpathreport, REQ(kMsgChildmcpathreportReq), NONE)                   \
  X(MSG_GLSREPORTSTATUS,   469, POST, msg_glsreportstatus,   REQ(kMsgGlsreportstatusReq),   NONE)
PT_DECLARE_KINDS(MC_CASCADE_KINDS);
