// Departments of the centre's organisation (ids 275 to 278).
#pragma once

#include <cstdint>

#include "protocol/core/kinds.h"
#include "protocol/platform/shared_records.h"

struct MSG_ADDDEPARTMENT_REQ_T {
  char Name[32];
  char Description[64];
};

// The full department: the request of 278 and the item `Department` of the
// list.
struct MSG_MODDEPARTMENT_T {
  int32_t ID;
  char Name[32];
  char Description[64];
};

struct MSG_GETDEPARTMENTS_RSP_T {
  int32_t Total;  // carried unchanged, never compared with the list
  int32_t Count;
  MSG_MODDEPARTMENT_T Departments[64];
};

static_assert(sizeof(MSG_ADDDEPARTMENT_REQ_T) == 32 + 64);
static_assert(sizeof(MSG_MODDEPARTMENT_T) == 4 + 32 + 64);
static_assert(sizeof(MSG_GETDEPARTMENTS_RSP_T) == 8 + 64 * 100);

extern const PtTable kMsgGetdepartmentsRsp;
extern const PtTable kMsgAdddepartmentReq;
extern const PtTable kMsgModdepartmentReq;

// The kinds (protocol/core/kinds.h). The deletion is coded by the shared
// pair of the role deletion.
#define MC_DEPARTMENTS_KINDS(X, SHARE)                                                                          \
  X(MSG_GETDEPARTMENTS, 275, POST, msg_getdepartments, USE(kPtPaging),            RSP(kMsgGetdepartmentsRsp))   \
  X(MSG_ADDDEPARTMENT,  276, POST, msg_adddepartment,  REQ(kMsgAdddepartmentReq), USE(kPtId))                   \
  SHARE(MSG_DELDEPARTMENT, 277, POST, post_msg_delrole)                                                         \
  X(MSG_MODDEPARTMENT,  278, POST, msg_moddepartment,  REQ(kMsgModdepartmentReq), NONE)
PT_DECLARE_KINDS(MC_DEPARTMENTS_KINDS);
