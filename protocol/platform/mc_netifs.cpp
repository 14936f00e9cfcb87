// Network set-up of a platform server's host.
#include "protocol/platform/mc_netifs.h"

#include "protocol/core/codec.h"
#include "protocol/platform/families.h"

// Ifs/If
PT_TABLE(kMsgGetnwifsItem, MSG_GETNWIFS_ITEM_T,
         PT_TEXT(IfName),   // capital N
         PT_TEXT(HwAddr),
         PT_I32(State),
         PT_I32(Linked),
         PT_I32(Speed),
         PT_I32(Bonding));

PT_TABLE(kMsgGetnwifsRsp, MSG_GETNWIFS_T,
         PT_I32(Count),
         PT_LIST_FULL("Ifs", Ifs, kMsgGetnwifsItem, Count, "If", 0));

PT_TABLE(kMsgCtrlifReq, MSG_CTRLIF_T,
         PT_TEXT(IfName),   // capital N
         PT_I32(State));

PT_TABLE(kMsgGetifipReq, MSG_GETIFIP_REQ_T,
         PT_TEXT(IfName));  // capital N

PT_TABLE(kMsgGetifipRsp, MSG_GETIFIP_RSP_T,
         PT_TEXT(Ifname),   // small n
         PT_TEXT(Addr),
         PT_TEXT(Netmask),
         PT_TEXT(DefGw),
         PT_TEXT(DNS1),
         PT_TEXT(DNS2));

PT_TABLE(kMsgAddexifipReq, MSG_ADDEXIFIP_T,
         PT_TEXT(ExIfname), // small n
         PT_TEXT(Addr),
         PT_TEXT(Netmask));

// IPs/IP
PT_TABLE(kMsgGetifexipsRsp, MSG_GETIFEXIPS_RSP_T,
         PT_I32(Count),
         PT_LIST_FULL("IPs", IPs, kMsgAddexifipReq, Count, "IP", 0));

PT_TABLE(kMsgDelexifipReq, MSG_DELEXIFIP_T,
         PT_TEXT(ExIfName)); // capital N

// A member of a bond: the element `IP` holding one `IfName`.
PT_TEXT_ITEMS_IN(kBondMember, 16, "IfName");

// Ifs/IP/IfName, then Mode and the block Ip (capital I, small p).
PT_TABLE(kMsgAddbondingReq, MSG_ADDBONDING_T,
         PT_I32(Count),
         PT_LIST_FULL("Ifs", Ifs, kBondMember, Count, "IP", 0),
         PT_I32(Mode),
         PT_GROUP(Ip, kMsgGetifipRsp));

PT_TABLE(kMsgGetwanipRsp, MSG_GETWANIP_T,
         PT_TEXT(WanIP));

PT_PLATFORM_KINDS(MC_NETIFS_KINDS);

void pt_register_mc_netifs() { PT_REGISTER_KINDS(MC_NETIFS_KINDS); }
