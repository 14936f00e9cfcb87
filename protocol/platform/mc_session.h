// Centre parameters (ids 100 to 103, the only platform kinds of the GET and
// SET sets) and the user session kinds: login server, login, logout and
// keepalive (ids 200 to 203).
#pragma once

#include <cstdint>

#include "protocol/core/kinds.h"

struct PtTable;

struct PARAM_MCCONFIG_T {
  char MCNum[32];
  char MCName[40];
  int32_t UTCTime;
  int32_t Modules;
};

struct PARAM_MCNOTICE_T {
  char Notice[128];
};

// Also the answer of the user keepalive.
struct PARAM_SYSTEMTIME_T {
  int32_t UTCTime;
  char TimeZone[32];
};

// One device protocol (element `Proto`). The password travels in the clear:
// the centre hands it out so.
struct PARAM_DEVPROTO_ITEM_T {
  int32_t ID;
  char Name[32];
  char UserName[32];
  char UserPasswd[40];
  int32_t DevicePort;
};

struct PARAM_DEVPROTO_T {
  int32_t Count;
  PARAM_DEVPROTO_ITEM_T Protos[16];
};

struct MSG_GETLOGINSERVER_REQ_T {
  char User[32];
  char Host[128];
};

struct MSG_GETLOGINSERVER_RSP_T {
  char Host[128];
  int32_t Port;
};

// The password travels in the clear: the centre expects it so.
struct MSG_USERLOGIN_REQ_T {
  char Name[32];
  char Password[40];
  int32_t Type;
  int32_t Version;
};

// The session text travels in the envelope.
struct MSG_USERLOGIN_RSP_T {
  char NickName[32];
  int32_t Sex;
  int32_t Permissions;
  int32_t KeepAlive;  // seconds asked of the client; 0 keeps the client's own
};

struct MSG_USERLOGOUT_T {
  int32_t Reason;
};

static_assert(sizeof(PARAM_MCCONFIG_T) == 32 + 40 + 4 + 4);
static_assert(sizeof(PARAM_MCNOTICE_T) == 128);
static_assert(sizeof(PARAM_SYSTEMTIME_T) == 4 + 32);
static_assert(sizeof(PARAM_DEVPROTO_ITEM_T) == 4 + 32 + 32 + 40 + 4);
static_assert(sizeof(PARAM_DEVPROTO_T) == 4 + 16 * 112);
static_assert(sizeof(MSG_GETLOGINSERVER_REQ_T) == 32 + 128);
static_assert(sizeof(MSG_GETLOGINSERVER_RSP_T) == 128 + 4);
static_assert(sizeof(MSG_USERLOGIN_REQ_T) == 32 + 40 + 4 + 4);
static_assert(sizeof(MSG_USERLOGIN_RSP_T) == 32 + 4 + 4 + 4);
static_assert(sizeof(MSG_USERLOGOUT_T) == 4);

extern const PtTable kParamMcconfig;
extern const PtTable kParamMcnotice;
extern const PtTable kParamSystemtime;
extern const PtTable kParamDevprotoRsp;
extern const PtTable kMsgGetloginserverReq;
extern const PtTable kMsgGetloginserverRsp;
extern const PtTable kMsgUserloginReq;
extern const PtTable kMsgUserloginRsp;
extern const PtTable kMsgUserlogoutReq;

// The kinds (protocol/core/kinds.h). The user keepalive is coded by the pair
// of the system time's GET kind: envelope-only request, system time answer.
#define MC_SESSION_KINDS(X, SHARE)                                                                                 \
  X(PARAM_MCCONFIG,     100, GET_SET, param_mcconfig,     NONE,                       REC(kParamMcconfig))         \
  X(PARAM_MCNOTICE,     101, GET_SET, param_mcnotice,     NONE,                       REC(kParamMcnotice))         \
  X(PARAM_SYSTEMTIME,   102, GET_SET, param_systemtime,   NONE,                       REC(kParamSystemtime))       \
  X(PARAM_DEVPROTO,     103, GET,     param_devproto,     NONE,                       RSP(kParamDevprotoRsp))      \
  X(MSG_GETLOGINSERVER, 200, POST,    msg_getloginserver, REQ(kMsgGetloginserverReq), RSP(kMsgGetloginserverRsp))  \
  X(MSG_USERLOGIN,      201, POST,    msg_userlogin,      REQ(kMsgUserloginReq),      RSP(kMsgUserloginRsp))       \
  X(MSG_USERLOGOUT,     202, POST,    msg_userlogout,     REQ(kMsgUserlogoutReq),     NONE)                        \
  SHARE(MSG_USERKEEPALIVE, 203, POST, get_param_systemtime)
PT_DECLARE_KINDS(MC_SESSION_KINDS);
