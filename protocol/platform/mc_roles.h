// Roles of the centre: the role list, adding, deleting and changing a role,
// its permissions, its automatic-authorisation tag and the areas on which
// it has rights (ids 264 to 274).
#pragma once

#include <cstdint>

#include "protocol/core/kinds.h"
#include "protocol/platform/mc_areas.h"
#include "protocol/platform/shared_records.h"

struct MSG_ADDROLE_REQ_T {
  char Name[32];
  int32_t Type;
  int32_t Style;
  int32_t AltRoot;
};

// Request of 267; item `Role` of the role list.
struct MSG_MODROLE_T {
  int32_t ID;
  char Name[32];
  int32_t Type;
  int32_t Style;
  int32_t AltRoot;
};

// Answer of 268, request of 269.
struct MSG_GETROLEPERM_RSP_T {
  int32_t Role;
  int32_t Permissions;
};

// Answer of 270, request of 271.
struct MSG_GETAUTOAUTHTAG_RSP_T {
  int32_t Role;
  int32_t AutoAuthAll;
};

// Answer of 272; item `Area` of the role's child areas.
struct MSG_GETROLEAREAROOT_RSP_T {
  char AreaID[24];
  char AreaName[32];
  int32_t HasPerm;
  int32_t IsLeaf;
};

struct MSG_GETROLEAREAS_REQ_T {
  char AreaID[24];
  int32_t RoleID;
  int32_t StartRow;
  int32_t PageSize;
};

struct MSG_GETROLES_RSP_T {
  int32_t Total;
  int32_t Count;
  MSG_MODROLE_T Roles[64];
};

struct MSG_GETROLEAREAS_RSP_T {
  int32_t Total;
  int32_t Count;
  MSG_GETROLEAREAROOT_RSP_T ChildAreas[64];
};

// The count stands two fields before its list: Start lies between them.
struct MSG_SETROLEAREAS_T {
  int32_t Role;
  int32_t Total;
  int32_t Count;
  int32_t Start;
  MSG_GETAREA_REQ_T Areas[64];
};

static_assert(sizeof(MSG_ADDROLE_REQ_T) == 32 + 3 * 4);
static_assert(sizeof(MSG_MODROLE_T) == 4 + 32 + 3 * 4);
static_assert(sizeof(MSG_GETROLEPERM_RSP_T) == 8);
static_assert(sizeof(MSG_GETAUTOAUTHTAG_RSP_T) == 8);
static_assert(sizeof(MSG_GETROLEAREAROOT_RSP_T) == 24 + 32 + 4 + 4);
static_assert(sizeof(MSG_GETROLEAREAS_REQ_T) == 24 + 3 * 4);
static_assert(sizeof(MSG_GETROLES_RSP_T) == 8 + 64 * 48);
static_assert(sizeof(MSG_GETROLEAREAS_RSP_T) == 8 + 64 * 64);
static_assert(sizeof(MSG_SETROLEAREAS_T) == 16 + 64 * 24);

extern const PtTable kMsgGetrolesRsp;
extern const PtTable kMsgAddroleReq;
extern const PtTable kMsgModroleReq;
extern const PtTable kMsgGetrolepermRsp;
extern const PtTable kMsgGetautoauthtagRsp;
extern const PtTable kMsgGetrolearearootRsp;
extern const PtTable kMsgGetroleareasReq;
extern const PtTable kMsgGetroleareasRsp;
extern const PtTable kMsgSetroleareasReq;

// The kinds (protocol/core/kinds.h). The deletion is coded by the shared
// role-deletion pair.
#define MC_ROLES_KINDS(X, SHARE)                                                                                \
  X(MSG_GETROLES,        264, POST, msg_getroles,        USE(kPtPaging),               RSP(kMsgGetrolesRsp))    \
  X(MSG_ADDROLE,         265, POST, msg_addrole,         REQ(kMsgAddroleReq),          USE(kPtId))              \
  SHARE(MSG_DELROLE, 266, POST, post_msg_delrole)                                                               \
  X(MSG_MODROLE,         267, POST, msg_modrole,         REQ(kMsgModroleReq),          NONE)                    \
  X(MSG_GETROLEPERM,     268, POST, msg_getroleperm,     USE(kPtId),                   RSP(kMsgGetrolepermRsp)) \
  X(MSG_SETROLEPERM,     269, POST, msg_setroleperm,     USE(kMsgGetrolepermRsp),      NONE)                    \
  X(MSG_GETAUTOAUTHTAG,  270, POST, msg_getautoauthtag,  USE(kPtId),                   RSP(kMsgGetautoauthtagRsp)) \
  X(MSG_SETAUTOAUTHTAG,  271, POST, msg_setautoauthtag,  USE(kMsgGetautoauthtagRsp),   NONE)                    \
  X(MSG_GETROLEAREAROOT, 272, POST, msg_getrolearearoot, USE(kPtId),                   RSP(kMsgGetrolearearootRsp)) \
  X(MSG_GETROLEAREAS,    273, POST, msg_getroleareas,    REQ(kMsgGetroleareasReq),     RSP(kMsgGetroleareasRsp)) \
  X(MSG_SETROLEAREAS,    274, POST, msg_setroleareas,    REQ(kMsgSetroleareasReq),     NONE)
PT_DECLARE_KINDS(MC_ROLES_KINDS);
