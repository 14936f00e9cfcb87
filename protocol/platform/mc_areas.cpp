// The tree of areas.
#include "protocol/platform/mc_areas.h"

#include "protocol/core/codec.h"
#include "protocol/platform/families.h"

// The answer of 258 and the item table of the child list below share this summary table, so a
// field added here shows up in both messages.
PT_TABLE(kMsgGetrootareaRsp, MSG_GETROOTAREA_T,
         PT_TEXT(AreaID),
         PT_TEXT(Name),
         PT_TEXT(Principal),
         PT_TEXT(Phone),
         PT_I32(IsLeaf),
         PT_I32(IsMP),
         PT_I32(Devs),
         PT_I32(Onlines));

// StartRow and PageSize pick the page; the answer's ChildAreas array has room for 64 entries.
PT_TABLE(kMsgGetchildareaReq, MSG_GETCHILDAREA_REQ_T,
         PT_TEXT(AreaID),
         PT_I32(StartRow),
         PT_I32(PageSize));

// ChildAreas/Area
PT_TABLE(kMsgGetchildareaRsp, MSG_GETCHILDAREA_RSP_T,
         PT_I32(Total),
         PT_I32(Count),
         PT_LIST_FULL("ChildAreas", ChildAreas, kMsgGetrootareaRsp, Count, "Area", 0));

PT_TABLE(kMsgGetareaReq, MSG_GETAREA_REQ_T,
         PT_TEXT(AreaID));

PT_TABLE(kMsgGetareaRsp, MSG_GETAREA_RSP_T,
         PT_TEXT(AreaID),
         PT_TEXT(Name),
         PT_TEXT(Principal),
         PT_TEXT(Phone),
         PT_TEXT(Address),
         PT_TEXT(Description));

// Kinds 261 to 263 define no tables of their own; the kind list binds them to kMsgGetareaReq and
// kMsgGetareaRsp through USE.
PT_PLATFORM_KINDS(MC_AREAS_KINDS);

void pt_register_mc_areas() { PT_REGISTER_KINDS(MC_AREAS_KINDS); }
