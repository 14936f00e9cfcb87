// Screen groups.
#include "protocol/platform/ev_groups.h"

#include "protocol/core/codec.h"
#include "protocol/platform/families.h"

// The same table is the item table of kMsgGetgroupsRsp, so each listed group carries GroupID,
// GroupName, TwID and TwName, in that order.
PT_TABLE(kMsgModgroupReq, MSG_MODGROUP_T,
         PT_I32(GroupID),
         PT_TEXT(GroupName),
         PT_I32(TwID),
         PT_TEXT(TwName));

PT_TABLE(kMsgGetgroupsRsp, MSG_GETGROUPS_RSP_T,
         PT_I32(Total),
         PT_I32(Count),
         PT_LIST_FULL("Groups", Groups, kMsgModgroupReq, Count, "Group", 0));

PT_TABLE(kMsgAddgroupReq, MSG_ADDGROUP_REQ_T,
         PT_TEXT(GroupName),
         PT_I32(TwID));

// Kind 431 in ev_group_steps.h also uses this table as its request, so a change here reaches both
// kinds.
PT_TABLE(kMsgGetgroupscrsReq, MSG_GETGROUPSCRS_REQ_T,
         PT_I32(GroupID),
         PT_I32(StartRow),
         PT_I32(PageSize));

// The fields follow the struct's order: the screen id, X, Y, Length, Width, then ChnlName.
PT_TABLE(kMsgGetgroupscrsItem, MSG_GETGROUPSCRS_ITEM_T,
         PT_I32(ID),
         PT_I32(X),
         PT_I32(Y),
         PT_I32(Length),
         PT_I32(Width),
         PT_TEXT(ChnlName));

PT_TABLE(kMsgGetgroupscrsRsp, MSG_GETGROUPSCRS_RSP_T,
         PT_I32(Total),
         PT_I32(Count),
         PT_LIST_FULL("Scrs", Scrs, kMsgGetgroupscrsItem, Count, "Scr", 0));

PT_TABLE(kMsgAddgroupscrReq, MSG_ADDGROUPSCR_T,
         PT_I32(GroupID),
         PT_I32(ScrID));

// The kinds come from the header's EV_GROUPS_KINDS, which the registration below expands again.
PT_PLATFORM_KINDS(EV_GROUPS_KINDS);

void pt_register_ev_groups() { PT_REGISTER_KINDS(EV_GROUPS_KINDS); }
