// Steps of screen groups.
#include "protocol/platform/ev_group_steps.h"

#include "protocol/core/codec.h"
#include "protocol/platform/families.h"

// StepID and Interval are also the fields of each step in kMsgGetgroupstepsRsp below, which uses
// this table as its item table. Adding or dropping a field here changes the modify request and
// every listed step at once.
PT_TABLE(kMsgModgroupstepReq, MSG_MODGROUPSTEP_T,
         PT_I32(StepID),
         PT_I32(Interval));

// The list takes its length from Count and its entries from the 64-slot Steps array. Each entry is
// written with kMsgModgroupstepReq under the item name "Step", inside "Steps".
PT_TABLE(kMsgGetgroupstepsRsp, MSG_GETGROUPSTEPS_RSP_T,
         PT_I32(Total),
         PT_I32(Count),
         PT_LIST_FULL("Steps", Steps, kMsgModgroupstepReq, Count, "Step", 0));

PT_TABLE(kMsgAddgroupstepReq, MSG_ADDGROUPSTEP_T,
         PT_I32(GroupID),
         PT_I32(Interval));

PT_TABLE(kMsgGetgroupstepinfoReq, MSG_GETGROUPSTEPINFO_REQ_T,
         PT_I32(StepID),
         PT_I32(ScrID),
         PT_I32(StartRow),
         PT_I32(PageSize));

// The fields follow the declaration order of MSG_GETGROUPSTEPINFO_ITEM_T, numbers first and then
// the four texts. The table serves as the item table of kMsgGetgroupstepinfoRsp just below.
PT_TABLE(kMsgGetgroupstepinfoItem, MSG_GETGROUPSTEPINFO_ITEM_T,
         PT_I32(StepID),
         PT_I32(ScrID),
         PT_I32(DivID),
         PT_I32(DivNo),
         PT_I32(Level),
         PT_TEXT(ChannelID),
         PT_TEXT(ChannelName),
         PT_TEXT(DevID),
         PT_TEXT(DevName));

PT_TABLE(kMsgGetgroupstepinfoRsp, MSG_GETGROUPSTEPINFO_RSP_T,
         PT_I32(Total),
         PT_I32(Count),
         PT_LIST_FULL("Divs", Divs, kMsgGetgroupstepinfoItem, Count, "Div", 0));

// The request has no Level. MSG_MODGROUPSTEPINFO_T carries the level, keyed by StepID, ScrID and
// DivNo.
PT_TABLE(kMsgAddgroupstepinfoReq, MSG_ADDGROUPSTEPINFO_T,
         PT_I32(StepID),
         PT_I32(ScrID),
         PT_I32(DivID),
         PT_I32(DivNo),
         PT_TEXT(ChannelID));

PT_TABLE(kMsgDelgroupstepinfoReq, MSG_DELGROUPSTEPINFO_T,
         PT_I32(StepID),
         PT_I32(ScrID),
         PT_I32(DivNo));

PT_TABLE(kMsgModgroupstepinfoReq, MSG_MODGROUPSTEPINFO_T,
         PT_I32(StepID),
         PT_I32(ScrID),
         PT_I32(DivNo),
         PT_I32(Level));

PT_TABLE(kMsgClsgroupstepinfoReq, MSG_CLSGROUPSTEPINFO_T,
         PT_I32(StepID),
         PT_I32(ScrID));

// Both this definition and the registration below expand the header's EV_GROUP_STEPS_KINDS, so a
// kind added there reaches both with no edit in this file.
PT_PLATFORM_KINDS(EV_GROUP_STEPS_KINDS);

void pt_register_ev_group_steps() { PT_REGISTER_KINDS(EV_GROUP_STEPS_KINDS); }
