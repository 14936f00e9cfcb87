// Departments of the centre's organisation.
#include "protocol/platform/mc_departments.h"

#include "protocol/core/codec.h"
#include "protocol/platform/families.h"

// The add request has no ID; the answer of 276 is the shared kPtId record.
PT_TABLE(kMsgAdddepartmentReq, MSG_ADDDEPARTMENT_REQ_T,
         PT_TEXT(Name),
         PT_TEXT(Description));

// Also the item table of the list below, so each listed department and the modify request share
// one 100-byte layout.
PT_TABLE(kMsgModdepartmentReq, MSG_MODDEPARTMENT_T,
         PT_I32(ID),
         PT_TEXT(Name),
         PT_TEXT(Description));

// Departments/Department
PT_TABLE(kMsgGetdepartmentsRsp, MSG_GETDEPARTMENTS_RSP_T,
         PT_I32(Total),
         PT_I32(Count),
         PT_LIST_FULL("Departments", Departments, kMsgModdepartmentReq, Count, "Department", 0));

// Kind 277 has no table here; its SHARE entry binds it to post_msg_delrole.
PT_PLATFORM_KINDS(MC_DEPARTMENTS_KINDS);

void pt_register_mc_departments() { PT_REGISTER_KINDS(MC_DEPARTMENTS_KINDS); }
