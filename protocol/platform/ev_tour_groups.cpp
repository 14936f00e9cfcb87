// Tour groups of roles and users; stopping a division.
#include "protocol/platform/ev_tour_groups.h"

#include "protocol/core/codec.h"
#include "protocol/platform/families.h"

// Roles are picked by the integer RoleID. The user query below picks by Name text instead.
PT_TABLE(kMsgGetroletourgroupsReq, MSG_GETROLETOURGROUPS_REQ_T,
         PT_I32(RoleID),
         PT_I32(Type),
         PT_I32(StartRow),
         PT_I32(PageSize));

// Only role items carry HasPerm; user items have just TGID and Name.
PT_TABLE(kMsgGetroletourgroupsItem, MSG_GETROLETOURGROUPS_ITEM_T,
         PT_I32(TGID),
         PT_TEXT(Name),
         PT_I32(HasPerm));

PT_TABLE(kMsgGetroletourgroupsRsp, MSG_GETROLETOURGROUPS_RSP_T,
         PT_I32(Total),
         PT_I32(Count),
         PT_I32(Type),
         PT_LIST_FULL("TGs", TGs, kMsgGetroletourgroupsItem, Count, "TG", 0));

// This record of three integers serves kind 442. Kind 443 is declared through SHARE with the
// posting of 442, so it sends this same record.
PT_TABLE(kMsgAddroletourgroupReq, MSG_ADDROLETOURGROUP_T,
         PT_I32(Type),
         PT_I32(TGID),
         PT_I32(RoleID));

PT_TABLE(kMsgGetusertourgroupsReq, MSG_GETUSERTOURGROUPS_REQ_T,
         PT_TEXT(Name),
         PT_I32(Type),
         PT_I32(StartRow),
         PT_I32(PageSize));

PT_TABLE(kMsgGetusertourgroupsItem, MSG_GETUSERTOURGROUPS_ITEM_T,
         PT_I32(TGID),
         PT_TEXT(Name));

// As in the role answer, Type follows Count and comes before the list, keeping the struct's member
// order.
PT_TABLE(kMsgGetusertourgroupsRsp, MSG_GETUSERTOURGROUPS_RSP_T,
         PT_I32(Total),
         PT_I32(Count),
         PT_I32(Type),
         PT_LIST_FULL("TGs", TGs, kMsgGetusertourgroupsItem, Count, "TG", 0));

// This is the only request of the family that names a wall, screen and division rather than a role
// or user.
PT_TABLE(kMsgStoptvwdivReq, MSG_STOPTVWDIV_T,
         PT_I32(TwID),
         PT_I32(ScrID),
         PT_I32(DivNo));

PT_PLATFORM_KINDS(EV_TOUR_GROUPS_KINDS);

void pt_register_ev_tour_groups() { PT_REGISTER_KINDS(EV_TOUR_GROUPS_KINDS); }
