// Host services and machine control.
#include "protocol/platform/mc_services.h"

#include "protocol/core/codec.h"
#include "protocol/platform/families.h"

// Srvs/Srv
PT_TABLE(kMsgGetservicesItem, MSG_GETSERVICES_ITEM_T,
         PT_I32(ID),
         PT_I32(State));

// Count decides how many `Srv` items travel under `Srvs`; the struct has room for 12.
PT_TABLE(kMsgGetservicesRsp, MSG_GETSERVICES_T,
         PT_I32(Count),
         PT_LIST_FULL("Srvs", Srvs, kMsgGetservicesItem, Count, "Srv", 0));

PT_TABLE(kMsgCtrlservicesReq, MSG_CTRLSERVICES_T,
         PT_I32(Action),
         PT_I32(modules));  // lower case: `Modules` is not read

// Machine control carries only the action, and its answer has no content (NONE).
PT_TABLE(kMsgCtrlmachineReq, MSG_CTRLMACHINE_T,
         PT_I32(Action));

PT_PLATFORM_KINDS(MC_SERVICES_KINDS);

void pt_register_mc_services() { PT_REGISTER_KINDS(MC_SERVICES_KINDS); }
