// Roles of the centre.
#include "protocol/platform/mc_roles.h"

#include "protocol/core/codec.h"
#include "protocol/platform/families.h"

// The add request has no ID; the modify table below carries the same fields behind an ID.
PT_TABLE(kMsgAddroleReq, MSG_ADDROLE_REQ_T,
         PT_TEXT(Name),
         PT_I32(Type),
         PT_I32(Style),
         PT_I32(AltRoot));

// Also the item table of the roles list, so a listed role and the modify request share one layout.
PT_TABLE(kMsgModroleReq, MSG_MODROLE_T,
         PT_I32(ID),
         PT_TEXT(Name),
         PT_I32(Type),
         PT_I32(Style),
         PT_I32(AltRoot));

PT_TABLE(kMsgGetrolepermRsp, MSG_GETROLEPERM_RSP_T,
         PT_I32(Role),
         PT_I32(Permissions));

PT_TABLE(kMsgGetautoauthtagRsp, MSG_GETAUTOAUTHTAG_RSP_T,
         PT_I32(Role),
         PT_I32(AutoAuthAll));

// Also the item table of the ChildAreas list in the role areas answer, so each listed area carries
// HasPerm and IsLeaf.
PT_TABLE(kMsgGetrolearearootRsp, MSG_GETROLEAREAROOT_RSP_T,
         PT_TEXT(AreaID),
         PT_TEXT(AreaName),
         PT_I32(HasPerm),
         PT_I32(IsLeaf));

// RoleID comes in addition to the area and paging fields. The set request below reuses
// kMsgGetareaReq as its item, so each Area carries only an AreaID.
PT_TABLE(kMsgGetroleareasReq, MSG_GETROLEAREAS_REQ_T,
         PT_TEXT(AreaID),
         PT_I32(RoleID),
         PT_I32(StartRow),
         PT_I32(PageSize));

// Roles/Role
PT_TABLE(kMsgGetrolesRsp, MSG_GETROLES_RSP_T,
         PT_I32(Total),
         PT_I32(Count),
         PT_LIST_FULL("Roles", Roles, kMsgModroleReq, Count, "Role", 0));

// ChildAreas/Area
PT_TABLE(kMsgGetroleareasRsp, MSG_GETROLEAREAS_RSP_T,
         PT_I32(Total),
         PT_I32(Count),
         PT_LIST_FULL("ChildAreas", ChildAreas, kMsgGetrolearearootRsp, Count, "Area", 0));

// Areas/Area/AreaID, counted by Count across Start.
PT_TABLE(kMsgSetroleareasReq, MSG_SETROLEAREAS_T,
         PT_I32(Role),
         PT_I32(Total),
         PT_I32(Count),
         PT_I32(Start),
         PT_LIST_FULL("Areas", Areas, kMsgGetareaReq, Count, "Area", 0));

PT_PLATFORM_KINDS(MC_ROLES_KINDS);

// Registers the kinds of MC_ROLES_KINDS, the same list the line above expands.
void pt_register_mc_roles() { PT_REGISTER_KINDS(MC_ROLES_KINDS); }
