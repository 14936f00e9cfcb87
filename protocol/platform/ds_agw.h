// Access gateways: the gateways of an area, adding, deleting and changing
// one, the devices behind a gateway (list and search), changing and reading
// one such device, registration and keepalive with the centre, and the
// device change notice (ids 360 to 370). A gateway is deleted through the
// pair of 256 and the change notice through the device deletion's pair,
// which code the same records.
//
// The gateway device records carry the device's login in the clear
// (`UserPasswd`): the gateway logs in to the device with it.
#pragma once

#include <cstdint>

#include "protocol/core/kinds.h"
#include "protocol/platform/ds_devices.h"
#include "protocol/platform/mc_servers.h"

struct MSG_ADDAGW_T {
  char AGWID[24];
  char Name[32];
  int32_t KeepAlive;
  char AreaID[24];
};

// As MSG_ADDAGW_T without `AreaID`.
struct MSG_MODAGW_T {
  char AGWID[24];
  char Name[32];
  int32_t KeepAlive;
};

// One `AGW` of the gateways of an area; `Devs` is a number here.
struct MSG_GETAREAAGW_ITEM_T {
  char AGWID[24];
  char Name[32];
  int32_t Devs;
  int32_t Online;
  int32_t KeepAlive;
  char NATIP[128];
  char AreaID[24];
  char AreaName[32];
};

struct MSG_GETAREAAGW_RSP_T {
  int32_t Total;
  int32_t Count;
  MSG_GETAREAAGW_ITEM_T AGWs[64];
};

struct MSG_AGWREGISTER_RSP_T {
  int32_t KeepAlive;
  int32_t UTCTime;
  char TimeZone[32];
  char MCNum[32];
};

struct MSG_GETAGWDEVS_REQ_T {
  char AGWID[24];
  int32_t Proto;
  int32_t StartRow;
  int32_t PageSize;
};

struct MSG_LOOKUPAGWDEVS_REQ_T {
  char AGWID[24];
  char ExpStr[32];
  int32_t Proto;
  int32_t StartRow;
  int32_t PageSize;
};

// One `Dev` of a gateway's devices (read only under `Devs`, never as the
// envelope's device text).
struct MSG_GETAGWDEVS_ITEM_T {
  char DevID[24];
  char Name[32];
  int32_t Online;
  int32_t Proto;
  char ProtoName[32];
  char DevIP[128];
  int32_t DevPort;
  char UserName[32];
  char UserPasswd[40];
  char AreaName[32];
};

// Answer of 364 and 365.
struct MSG_GETAGWDEVS_RSP_T {
  int32_t Total;
  int32_t Count;
  MSG_GETAGWDEVS_ITEM_T Devs[64];
};

// Request of 366 and answer of 370.
struct MSG_MODAGWDEV_T {
  char DevID[24];
  int32_t Proto;
  char DevIP[128];
  int32_t DevPort;
  char UserName[32];
  char UserPasswd[40];
};

static_assert(sizeof(MSG_ADDAGW_T) == 24 + 32 + 4 + 24);
static_assert(sizeof(MSG_MODAGW_T) == 24 + 32 + 4);
static_assert(sizeof(MSG_GETAREAAGW_ITEM_T) == 24 + 32 + 3 * 4 + 128 + 24 + 32);
static_assert(sizeof(MSG_GETAREAAGW_RSP_T) == 8 + 64 * sizeof(MSG_GETAREAAGW_ITEM_T));
static_assert(sizeof(MSG_AGWREGISTER_RSP_T) == 8 + 32 + 32);
static_assert(sizeof(MSG_GETAGWDEVS_REQ_T) == 24 + 3 * 4);
static_assert(sizeof(MSG_LOOKUPAGWDEVS_REQ_T) == 24 + 32 + 3 * 4);
static_assert(sizeof(MSG_GETAGWDEVS_ITEM_T) == 24 + 32 + 4 + 4 + 32 + 128 + 4 + 32 + 40 + 32);
static_assert(sizeof(MSG_GETAGWDEVS_RSP_T) == 8 + 64 * sizeof(MSG_GETAGWDEVS_ITEM_T));
static_assert(sizeof(MSG_MODAGWDEV_T) == 24 + 4 + 128 + 4 + 32 + 40);

extern const PtTable kMsgAddagwReq;
extern const PtTable kMsgModagwReq;
extern const PtTable kMsgGetareaagwRsp;
extern const PtTable kMsgAgwregisterRsp;
extern const PtTable kMsgGetagwdevsReq;
extern const PtTable kMsgLookupagwdevsReq;
extern const PtTable kMsgGetagwdevsRsp;
extern const PtTable kMsgModagwdevReq;

// The kinds (protocol/core/kinds.h).
#define DS_AGW_KINDS(X, SHARE)                                                                             \
  X(MSG_GETAREAAGW,    360, POST, msg_getareaagw,    USE(kPtAreaPaging),        RSP(kMsgGetareaagwRsp))    \
  X(MSG_ADDAGW,        361, POST, msg_addagw,        REQ(kMsgAddagwReq),        NONE)                       \
  SHARE(MSG_DELAGW, 362, POST, post_msg_setagwcfg)                                                         \
  X(MSG_MODAGW,        363, POST, msg_modagw,        REQ(kMsgModagwReq),        NONE)                       \
  X(MSG_GETAGWDEVS,    364, POST, msg_getagwdevs,    REQ(kMsgGetagwdevsReq),    RSP(kMsgGetagwdevsRsp))    \
  X(MSG_LOOKUPAGWDEVS, 365, POST, msg_lookupagwdevs, REQ(kMsgLookupagwdevsReq), USE(kMsgGetagwdevsRsp))    \
  X(MSG_MODAGWDEV,     366, POST, msg_modagwdev,     REQ(kMsgModagwdevReq),     NONE)                       \
  X(MSG_AGWREGISTER,   367, POST, msg_agwregister,   USE(kPtAgwId),             RSP(kMsgAgwregisterRsp))   \
  X(MSG_AGWKEEPALIVE,  368, POST, msg_agwkeepalive,  USE(kPtAgwId),             USE(kPtUtcTime))           \
  SHARE(MSG_AGWDEVCHG, 369, POST, post_msg_deldev)                                                         \
  X(MSG_AGWGETDEV,     370, POST, msg_agwgetdev,     USE(kPtDevId),             USE(kMsgModagwdevReq))
PT_DECLARE_KINDS(DS_AGW_KINDS);
