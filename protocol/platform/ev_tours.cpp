// Tours.
#include "protocol/platform/ev_tours.h"

#include "protocol/core/codec.h"
#include "protocol/platform/families.h"

// This table is also each item of the tour list below. A listed tour therefore has exactly the
// shape of a 420 request.
PT_TABLE(kMsgModtourReq, MSG_MODTOUR_T,
         PT_I32(TourID),
         PT_TEXT(Name));

PT_TABLE(kMsgGettoursRsp, MSG_GETTOURS_RSP_T,
         PT_I32(Total),
         PT_I32(Count),
         PT_LIST_FULL("Tours", Tours, kMsgModtourReq, Count, "Tour", 0));

PT_TABLE(kMsgGettourcfgReq, MSG_GETTOURCFG_REQ_T,
         PT_I32(TourID),
         PT_I32(StartRow),
         PT_I32(PageSize));

// One step record is shared by the 421 answer and the 422 request. Steps that are read can be
// written back in the same form.
PT_TABLE(kMsgGettourcfgItem, MSG_GETTOURCFG_ITEM_T,
         PT_I32(TourID),
         PT_I32(StepNo),
         PT_TEXT(ChnlName),
         PT_TEXT(ChannelID),
         PT_I32(Level),
         PT_I32(Interval));

PT_TABLE(kMsgGettourcfgRsp, MSG_GETTOURCFG_RSP_T,
         PT_I32(Total),
         PT_I32(Count),
         PT_LIST_FULL("Steps", Steps, kMsgGettourcfgItem, Count, "Step", 0));

// TourID, Total, StartRow and Count come before the list, in the struct's member order. Count
// again sizes the Steps list.
PT_TABLE(kMsgSettourcfgReq, MSG_SETTOURCFG_T,
         PT_I32(TourID),
         PT_I32(Total),
         PT_I32(StartRow),
         PT_I32(Count),
         PT_LIST_FULL("Steps", Steps, kMsgGettourcfgItem, Count, "Step", 0));

// These four integers carry no list and no text.
PT_TABLE(kMsgPlaytourReq, MSG_PLAYTOUR_T,
         PT_I32(ScrID),
         PT_I32(DivID),
         PT_I32(DivNo),
         PT_I32(TourID));

PT_PLATFORM_KINDS(EV_TOURS_KINDS);

void pt_register_ev_tours() { PT_REGISTER_KINDS(EV_TOURS_KINDS); }
