// User accounts of the centre: the user list, adding, deleting and changing
// a user, a password change and a user's online logins (ids 279 to 284).
// Passwords travel in the clear, in the list answer too: the centre and its
// clients speak so.
#pragma once

#include <cstdint>

#include "protocol/core/kinds.h"
#include "protocol/platform/shared_records.h"

// Request of 280 and 282; item `User` of the user list.
struct MSG_ADDUSER_T {
  char Name[32];
  char Passwd[40];
  char NickName[32];
  int32_t Sex;
  int32_t Rank;
  int32_t Role;
  int32_t Department;
  int32_t State;
  int32_t CTime;
  int32_t ExpireUtcTime;
  int32_t ShareCount;
  int32_t Authorized;
  char Phone[32];
  char Email[32];
  char Description[64];
};

struct MSG_MODUSERPASSWD_T {
  char Name[32];
  char OldPasswd[40];
  char NewPasswd[40];
};

struct MSG_GETUSERONLINES_REQ_T {
  char Name[32];
  int32_t StartRow;
  int32_t PageSize;
};

// One login (element `Session`, holding a `Session` of its own).
struct MSG_GETUSERONLINES_ITEM_T {
  char Name[32];
  char Session[32];
  int32_t Type;
  int32_t OnlineSecs;
  char NATIP[128];
};

struct MSG_GETUSERS_RSP_T {
  int32_t Total;
  int32_t Count;
  MSG_ADDUSER_T Users[64];
};

struct MSG_GETUSERONLINES_RSP_T {
  int32_t Total;
  int32_t Count;
  MSG_GETUSERONLINES_ITEM_T Sessions[64];
};

static_assert(sizeof(MSG_ADDUSER_T) == 32 + 40 + 32 + 9 * 4 + 32 + 32 + 64);
static_assert(sizeof(MSG_MODUSERPASSWD_T) == 32 + 40 + 40);
static_assert(sizeof(MSG_GETUSERONLINES_REQ_T) == 32 + 4 + 4);
static_assert(sizeof(MSG_GETUSERONLINES_ITEM_T) == 32 + 32 + 4 + 4 + 128);
static_assert(sizeof(MSG_GETUSERS_RSP_T) == 8 + 64 * 268);
static_assert(sizeof(MSG_GETUSERONLINES_RSP_T) == 8 + 64 * 200);

extern const PtTable kMsgGetusersRsp;
extern const PtTable kMsgAdduserReq;
extern const PtTable kMsgModuserpasswdReq;
extern const PtTable kMsgGetuseronlinesReq;
extern const PtTable kMsgGetuseronlinesRsp;

// The kinds (protocol/core/kinds.h). Changing a user is coded by the pair of
// adding one.
#define MC_USERS_KINDS(X, SHARE)                                                                              \
  X(MSG_GETUSERS,       279, POST, msg_getusers,       USE(kPtPaging),             RSP(kMsgGetusersRsp))      \
  X(MSG_ADDUSER,        280, POST, msg_adduser,        REQ(kMsgAdduserReq),        NONE)                      \
  X(MSG_DELUSER,        281, POST, msg_deluser,        USE(kPtName),               NONE)                      \
  SHARE(MSG_MODUSER, 282, POST, post_msg_adduser)                                                             \
  X(MSG_MODUSERPASSWD,  283, POST, msg_moduserpasswd,  REQ(kMsgModuserpasswdReq),  NONE)                      \
  X(MSG_GETUSERONLINES, 284, POST, msg_getuseronlines, REQ(kMsgGetuseronlinesReq), RSP(kMsgGetuseronlinesRsp))
PT_DECLARE_KINDS(MC_USERS_KINDS);
