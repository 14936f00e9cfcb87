// Cascading of centres.
#include "protocol/platform/mc_cascade.h"

#include "protocol/core/codec.h"
#include "protocol/platform/families.h"

// Kind 459 sends this table back as its request, so a record read with 458 has the layout needed
// to send it again with 459.
PT_TABLE(kMsgGetparentmccfgRsp, MSG_GETPARENTMCCFG_T,
         PT_TEXT(CMSIP),
         PT_I32(Port),
         PT_TEXT(Auth),
         PT_I32(Disable),
         PT_I32(State));

// Mcs/Mc
PT_TABLE(kMsgGetchildmcsItem, MSG_GETCHILDMCS_ITEM_T,
         PT_TEXT(ID),
         PT_TEXT(Auth),
         PT_TEXT(MPAreaID),
         PT_TEXT(MPAreaName),
         PT_TEXT(CMSIP),
         PT_I32(Flags),
         PT_I32(State));

// The request is the shared kPtPaging record; the Mcs array has room for 64 children of 264 bytes
// each.
PT_TABLE(kMsgGetchildmcsRsp, MSG_GETCHILDMCS_RSP_T,
         PT_I32(Total),
         PT_I32(Count),
         PT_LIST_FULL("Mcs", Mcs, kMsgGetchildmcsItem, Count, "Mc", 0));

// Kind 463's modify table has no MPAreaID, so in this file a child's area is set only here, when
// the child is added.
PT_TABLE(kMsgAddchildmcReq, MSG_ADDCHILDMC_T,
         PT_TEXT(ID),
         PT_TEXT(Auth),
         PT_TEXT(MPAreaID),
         PT_I32(Flags));

// The ID alone also serves as the keepalive request of 466, whose answer is the shared kPtUtcTime
// record.
PT_TABLE(kMsgDelchildmcReq, MSG_DELCHILDMC_T,
         PT_TEXT(ID));

PT_TABLE(kMsgModchildmcReq, MSG_MODCHILDMC_T,
         PT_TEXT(ID),
         PT_TEXT(Auth),
         PT_I32(Flags));

PT_TABLE(kMsgChildmcloginReq, MSG_CHILDMCLOGIN_REQ_T,
         PT_TEXT(ID),
         PT_TEXT(Auth));

PT_TABLE(kMsgChildmcloginRsp, MSG_CHILDMCLOGIN_RSP_T,
         PT_I32(RMode),
         PT_I32(PFlags),
         PT_TEXT(NATIP),
         PT_TEXT(TimeZone));

PT_TABLE(kMsgChildmcipreportReq, MSG_CHILDMCIPREPORT_T,
         PT_TEXT(CMSIP),
         PT_I32(Port));

// Path/Steps/Step
PT_TABLE(kMsgChildmcpathreportItem, MSG_CHILDMCPATHREPORT_ITEM_T,
         PT_TEXT(Value),
         PT_TEXT(CMSIP),
         PT_I32(Port));

PT_TABLE(kMsgChildmcpathreportPath, MSG_CHILDMCPATHREPORT_PATH_T,
         PT_I32(Count),
         PT_LIST_FULL("Steps", Steps, kMsgChildmcpathreportItem, Count, "Step", 0));

// The step list sits inside the Path group, so the wire nests Path, then Steps, then Step, rather
// than putting Steps at the top.
PT_TABLE(kMsgChildmcpathreportReq, MSG_CHILDMCPATHREPORT_T,
         PT_GROUP(Path, kMsgChildmcpathreportPath));

// ID here is bound to a 24-byte field, while the child centre IDs elsewhere in this file are 32
// bytes.
PT_TABLE(kMsgGlsreportstatusReq, MSG_GLSREPORTSTATUS_T,
         PT_TEXT(ID),
         PT_I32(OLUsers),
         PT_I32(OLDevs));

PT_PLATFORM_KINDS(MC_CASCADE_KINDS);

void pt_register_mc_cascade() { PT_REGISTER_KINDS(MC_CASCADE_KINDS); }
