// Every kind of the management centre through the registry: its wire name
// and sets, and random contents of each direction packed and unpacked back
// (modulo the list items beyond a count, which the format does not carry),
// with every element name of the direction's table found in the text.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform_walk.h"
#include "protocol/core/codec.h"
#include "protocol/platform/mc_accounts.h"
#include "protocol/platform/mc_admin.h"
#include "protocol/platform/mc_areas.h"
#include "protocol/platform/mc_cascade.h"
#include "protocol/platform/mc_departments.h"
#include "protocol/platform/mc_machine.h"
#include "protocol/platform/mc_netifs.h"
#include "protocol/platform/mc_roles.h"
#include "protocol/platform/mc_servers.h"
#include "protocol/platform/mc_services.h"
#include "protocol/platform/mc_session.h"
#include "protocol/platform/mc_user_tree.h"
#include "protocol/platform/mc_users.h"
#include "protocol/platform/shared_records.h"

using namespace pfwalk;

namespace {

// Each kKinds row gives the kind number, its gset, its wire name, and then the field table of its
// request and of its answer; nullptr marks a direction with no Content. Tables are shared across
// rows: kind 215 reuses the request of 210, and kind 219 answers with that same table.
constexpr int GET = PT_GSET_GET, SET = PT_GSET_SET, POST = PT_GSET_POST;

// The kinds as the wire documentation lists them.
const Kind kKinds[] = {
    {100, GET, "GET_PARAM_MCCONFIG", nullptr, &kParamMcconfig},
    {100, SET, "SET_PARAM_MCCONFIG", &kParamMcconfig, nullptr},
    {101, GET, "GET_PARAM_MCNOTICE", nullptr, &kParamMcnotice},
    {101, SET, "SET_PARAM_MCNOTICE", &kParamMcnotice, nullptr},
    {102, GET, "GET_PARAM_SYSTEMTIME", nullptr, &kParamSystemtime},
    {102, SET, "SET_PARAM_SYSTEMTIME", &kParamSystemtime, nullptr},
    {103, GET, "GET_PARAM_DEVPROTO", nullptr, &kParamDevprotoRsp},
    {200, POST, "POST_MSG_GETLOGINSERVER", &kMsgGetloginserverReq, &kMsgGetloginserverRsp},
    {201, POST, "POST_MSG_USERLOGIN", &kMsgUserloginReq, &kMsgUserloginRsp},
    {202, POST, "POST_MSG_USERLOGOUT", &kMsgUserlogoutReq, nullptr},
    {203, POST, "POST_MSG_USERKEEPALIVE", nullptr, &kParamSystemtime},
    {204, POST, "POST_MSG_GETNEXTID", &kMsgGetnextidReq, &kMsgGetnextidRsp},
    {208, POST, "POST_MSG_GETRECOVERYHOST", nullptr, &kMsgGetrecoveryhostRsp},
    {209, POST, "POST_MSG_SYSDBBACKUP", nullptr, &kMsgSysdbbackupRsp},
    {210, POST, "POST_MSG_SYSDBRECOVERY", &kMsgSysdbrecoveryReq, nullptr},
    {211, POST, "POST_MSG_RESOURCEUPDATED", &kMsgResourceupdatedReq, nullptr},
    {213, POST, "POST_MSG_SYSTEMAUDIT", nullptr, &kMsgSystemauditRsp},
    {214, POST, "POST_MSG_GETSYSUPDATEPATH", nullptr, &kMsgGetsysupdatepathRsp},
    {215, POST, "POST_MSG_SYSTEMUPDATE", &kMsgSysdbrecoveryReq, nullptr},
    {216, POST, "POST_MSG_GETMACHINEINFO", nullptr, &kMsgGetmachineinfoRsp},
    {217, POST, "POST_MSG_GETRTIINFO", nullptr, &kMsgGetrtiinfoRsp},
    {219, POST, "POST_MSG_GETUNIQUEFILE", &kMsgGetuniquefileReq, &kMsgSysdbrecoveryReq},
    {221, POST, "POST_MSG_CHECKEXIST", &kMsgCheckexistReq, &kMsgCheckexistRsp},
    {222, POST, "POST_MSG_GETVERCODE", &kMsgGetvercodeReq, nullptr},
    {223, POST, "POST_MSG_CHECKVERCODE", &kMsgCheckvercodeReq, nullptr},
    {224, POST, "POST_MSG_GETUSERVERCODE", &kMsgGetuservercodeReq, nullptr},
    {225, POST, "POST_MSG_REGISTERUSER", &kMsgRegisteruserReq, nullptr},
    {226, POST, "POST_MSG_UPDATEUSER", &kMsgUpdateuserReq, nullptr},
    {227, POST, "POST_MSG_MODPASSWD", &kMsgModpasswdReq, nullptr},
    {228, POST, "POST_MSG_ADDUSERDEV", &kMsgAdduserdev, &kMsgAdduserdev},
    {229, POST, "POST_MSG_DELUSERDEV", &kMsgDeluserdevReq, &kMsgAdduserdev},
    {230, POST, "POST_MSG_MODDEVNAME", &kMsgModdevnameReq, nullptr},
    {231, POST, "POST_MSG_UPDATEDEV", &kMsgUpdatedevReq, nullptr},
    {232, POST, "POST_MSG_GETP2PSERVER", nullptr, &kMsgGetp2pserverRsp},
    {233, POST, "POST_MSG_GETDEVCONNTYPE", &kPtDevId, &kMsgGetdevconntypeRsp},
    {234, POST, "POST_MSG_GETDEVP2PCFG", &kPtDevId, &kMsgGetdevp2pcfgRsp},
    {235, POST, "POST_MSG_GETSERVICES", nullptr, &kMsgGetservicesRsp},
    {236, POST, "POST_MSG_CTRLSERVICES", &kMsgCtrlservicesReq, nullptr},
    {237, POST, "POST_MSG_CTRLMACHINE", &kMsgCtrlmachineReq, nullptr},
    {238, POST, "POST_MSG_GETNWIFS", nullptr, &kMsgGetnwifsRsp},
    {239, POST, "POST_MSG_CTRLIF", &kMsgCtrlifReq, nullptr},
    {240, POST, "POST_MSG_GETIFIP", &kMsgGetifipReq, &kMsgGetifipRsp},
    {241, POST, "POST_MSG_SETIFIP", &kMsgGetifipRsp, nullptr},
    {242, POST, "POST_MSG_GETIFEXIPS", &kMsgGetifipReq, &kMsgGetifexipsRsp},
    {243, POST, "POST_MSG_ADDEXIFIP", &kMsgAddexifipReq, nullptr},
    {244, POST, "POST_MSG_DELEXIFIP", &kMsgDelexifipReq, nullptr},
    {245, POST, "POST_MSG_ADDBONDING", &kMsgAddbondingReq, nullptr},
    {246, POST, "POST_MSG_DELBONDING", &kMsgGetifipReq, nullptr},
    {247, POST, "POST_MSG_GETWANIP", nullptr, &kMsgGetwanipRsp},
    {248, POST, "POST_MSG_SETWANIP", &kMsgGetwanipRsp, nullptr},
    {249, POST, "POST_MSG_GETCMSCFG", nullptr, &kMsgGetcmscfgRsp},
    {250, POST, "POST_MSG_SETCMSCFG", &kMsgGetcmscfgRsp, nullptr},
    {251, POST, "POST_MSG_GETMDSCFG", nullptr, &kPtMdsId},
    {252, POST, "POST_MSG_SETMDSCFG", &kPtMdsId, nullptr},
    {253, POST, "POST_MSG_GETMSSCFG", nullptr, &kMsgGetmsscfgRsp},
    {254, POST, "POST_MSG_SETMSSCFG", &kMsgGetmsscfgRsp, nullptr},
    {255, POST, "POST_MSG_GETAGWCFG", nullptr, &kPtAgwId},
    {256, POST, "POST_MSG_SETAGWCFG", &kPtAgwId, nullptr},
    {257, POST, "POST_MSG_GETCMSIP", nullptr, &kMsgGetcmsipRsp},
    {258, POST, "POST_MSG_GETROOTAREA", nullptr, &kMsgGetrootareaRsp},
    {259, POST, "POST_MSG_GETCHILDAREA", &kMsgGetchildareaReq, &kMsgGetchildareaRsp},
    {260, POST, "POST_MSG_GETAREA", &kMsgGetareaReq, &kMsgGetareaRsp},
    {261, POST, "POST_MSG_ADDAREA", &kMsgGetareaRsp, &kMsgGetareaReq},
    {262, POST, "POST_MSG_DELAREA", &kMsgGetareaReq, nullptr},
    {263, POST, "POST_MSG_MODAREA", &kMsgGetareaRsp, nullptr},
    {264, POST, "POST_MSG_GETROLES", &kPtPaging, &kMsgGetrolesRsp},
    {265, POST, "POST_MSG_ADDROLE", &kMsgAddroleReq, &kPtId},
    {266, POST, "POST_MSG_DELROLE", &kPtId, nullptr},
    {267, POST, "POST_MSG_MODROLE", &kMsgModroleReq, nullptr},
    {268, POST, "POST_MSG_GETROLEPERM", &kPtId, &kMsgGetrolepermRsp},
    {269, POST, "POST_MSG_SETROLEPERM", &kMsgGetrolepermRsp, nullptr},
    {270, POST, "POST_MSG_GETAUTOAUTHTAG", &kPtId, &kMsgGetautoauthtagRsp},
    {271, POST, "POST_MSG_SETAUTOAUTHTAG", &kMsgGetautoauthtagRsp, nullptr},
    {272, POST, "POST_MSG_GETROLEAREAROOT", &kPtId, &kMsgGetrolearearootRsp},
    {273, POST, "POST_MSG_GETROLEAREAS", &kMsgGetroleareasReq, &kMsgGetroleareasRsp},
    {274, POST, "POST_MSG_SETROLEAREAS", &kMsgSetroleareasReq, nullptr},
    {275, POST, "POST_MSG_GETDEPARTMENTS", &kPtPaging, &kMsgGetdepartmentsRsp},
    {276, POST, "POST_MSG_ADDDEPARTMENT", &kMsgAdddepartmentReq, &kPtId},
    {277, POST, "POST_MSG_DELDEPARTMENT", &kPtId, nullptr},
    {278, POST, "POST_MSG_MODDEPARTMENT", &kMsgModdepartmentReq, nullptr},
    {279, POST, "POST_MSG_GETUSERS", &kPtPaging, &kMsgGetusersRsp},
    {280, POST, "POST_MSG_ADDUSER", &kMsgAdduserReq, nullptr},
    {281, POST, "POST_MSG_DELUSER", &kPtName, nullptr},
    {282, POST, "POST_MSG_MODUSER", &kMsgAdduserReq, nullptr},
    {283, POST, "POST_MSG_MODUSERPASSWD", &kMsgModuserpasswdReq, nullptr},
    {284, POST, "POST_MSG_GETUSERONLINES", &kMsgGetuseronlinesReq, &kMsgGetuseronlinesRsp},
    {285, POST, "POST_MSG_GETUSERAREAROOT", &kPtName, &kMsgGetuserarearootRsp},
    {286, POST, "POST_MSG_GETUSERAREAS", &kMsgGetuserareasReq, &kMsgGetuserareasRsp},
    {287, POST, "POST_MSG_GETUSERAREADEV", &kMsgGetuserareasReq, &kMsgGetuserareadevRsp},
    {288, POST, "POST_MSG_GETUSERCHNL", &kMsgGetuserchnlReq, &kMsgGetuserchnlRsp},
    {458, POST, "POST_MSG_GETPARENTMCCFG", nullptr, &kMsgGetparentmccfgRsp},
    {459, POST, "POST_MSG_SETPARENTMCCFG", &kMsgGetparentmccfgRsp, nullptr},
    {460, POST, "POST_MSG_GETCHILDMCS", &kPtPaging, &kMsgGetchildmcsRsp},
    {461, POST, "POST_MSG_ADDCHILDMC", &kMsgAddchildmcReq, nullptr},
    {462, POST, "POST_MSG_DELCHILDMC", &kMsgDelchildmcReq, nullptr},
    {463, POST, "POST_MSG_MODCHILDMC", &kMsgModchildmcReq, nullptr},
    {464, POST, "POST_MSG_CHILDMCLOGIN", &kMsgChildmcloginReq, &kMsgChildmcloginRsp},
    {465, POST, "POST_MSG_CHILDMCIPREPORT", &kMsgChildmcipreportReq, nullptr},
    {466, POST, "POST_MSG_CHILDMCKEEPALIVE", &kMsgDelchildmcReq, &kPtUtcTime},
    {467, POST, "POST_MSG_CHILDMCPATHREPORT", &kMsgChildmcpathreportReq, nullptr},
    {469, POST, "POST_MSG_GLSREPORTSTATUS", &kMsgGlsreportstatusReq, nullptr},
};

// The fixture provides the registry that expect_registered and expect_round_trips look kinds up
// in.
class PlatformSweep : public Registered {};

TEST_F(PlatformSweep, RegistryHoldsEveryKindUnderItsWireName) {
  // This pins the row count, so adding or dropping a row without updating the count fails here.
  EXPECT_EQ(std::size(kKinds), 101u);
  // Checks, for each row, that the kind is found under its number and gset with its wire name.
  for (const Kind& k : kKinds) expect_registered(k);
  // Only the centre parameters have GET and SET kinds; 103 has no SET.
  EXPECT_EQ(pt_registry_find_id(103, SET), nullptr);
  // Kind 200 exists only as POST, so GET finds nothing.
  EXPECT_EQ(pt_registry_find_id(200, GET), nullptr);
  // The centre parameter 100 is GET and SET only, so POST finds nothing.
  EXPECT_EQ(pt_registry_find_id(100, POST), nullptr);
}

TEST_F(PlatformSweep, RandomContentsComeBackInEveryDirection) {
  // A fixed seed makes every run draw the same contents, so a failing kind can be reproduced.
  Rng rng(20261214);
  // Each kind gets four random fills. The helper packs and unpacks every direction that has a
  // table and ignores list slots past the count.
  for (const Kind& k : kKinds) expect_round_trips(k, rng, 4);
}

// A message that cannot be built whole is not packed at all: the packer
// returns the failure and leaves the buffer as it was.
TEST_F(PlatformSweep, PackingFailsWholeWhenAnElementCannotBeCreated) {
  // A fixed seed keeps the filled body the same on every run.
  Rng rng(7);
  // The body is sized and filled from the answer table of kind 257, so it matches the
  // MSG_GETCMSIP_T layout.
  std::vector<unsigned char> body(kMsgGetcmsipRsp.struct_size);
  fill(kMsgGetcmsipRsp, body.data(), rng);
  const int32_t two = 2;
  // Count is forced to 2 so that the number of elements built no longer depends on the random
  // fill. The 4-byte copy matches the int32_t field.
  std::memcpy(body.data() + offsetof(MSG_GETCMSIP_T, Count), &two, 4);
  MessageRecord r = envelope(257, POST, 1, body.data(), body.size());
  // The '#' fill makes any write by a failed pack visible at out[0].
  std::vector<char> out(64 * 1024, '#');
  // Faults are injected at several depths, from the first element creation to later ones inside
  // the list.
  for (int k : {1, 2, 5, 9, 20}) {
    SCOPED_TRACE(k);
    // Arms an element-creation failure at step k. Passing 0 disarms it, which is done straight
    // after the pack so later calls run normally.
    pt_fault_after(k);
    // Any failure makes the whole pack return -1, with no partial text.
    EXPECT_EQ(pt_pack_message(&r, out.data(), int(out.size())), -1);
    pt_fault_after(0);
    // The buffer's first byte is untouched, so nothing was copied out before the failure.
    EXPECT_EQ(out[0], '#');
  }
  // With no fault armed, the same record packs to a positive length, so the failures above came
  // from the injected fault alone.
  EXPECT_GT(pt_pack_message(&r, out.data(), int(out.size())), 0);
}

}  // namespace
