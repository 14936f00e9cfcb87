// Server configuration of the centre host.
#include "protocol/platform/mc_servers.h"

#include "protocol/core/codec.h"
#include "protocol/platform/families.h"

// Also the request of 250 through its USE row, so both directions carry the same three fields; the
// password is an ordinary text field.
PT_TABLE(kMsgGetcmscfgRsp, MSG_GETCMSCFG_T,
         PT_TEXT(CMSIP),
         PT_I32(Port),
         PT_TEXT(Passwd));

PT_TABLE(kMsgGetmsscfgRsp, MSG_GETMSSCFG_T,
         PT_TEXT(MSSID),
         PT_I32(FSType));

// LAN/IP
PT_TABLE(kMsgGetcmsipItem, MSG_GETCMSIP_ITEM_T,
         PT_TEXT(Ifname),   // small n
         PT_TEXT(Addr),
         PT_TEXT(Netmask));

// Count sets how many `IP` items are coded under `LAN`; WAN is its own text after the list.
PT_TABLE(kMsgGetcmsipRsp, MSG_GETCMSIP_T,
         PT_I32(Count),
         PT_LIST_FULL("LAN", LAN, kMsgGetcmsipItem, Count, "IP", 0),
         PT_TEXT(WAN));

PT_PLATFORM_KINDS(MC_SERVERS_KINDS);

void pt_register_mc_servers() { PT_REGISTER_KINDS(MC_SERVERS_KINDS); }
