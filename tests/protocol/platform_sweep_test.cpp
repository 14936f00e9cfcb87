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

#include "platform_test_util.h"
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

using namespace pftest;

namespace {

struct Kind {
  int id;
  int gset;
  const char* wire_name;
  const PtTable* request;  // null: envelope only
  const PtTable* answer;
};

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

// ---- walking a table --------------------------------------------------------

int32_t read_i32(const unsigned char* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

uint32_t list_used(const PtNode& n, const unsigned char* base) {
  uint32_t count = static_cast<uint32_t>(read_i32(base + n.count_offset));
  return count < n.cap ? count : n.cap;
}

// Random values throughout; every list gets a count of its own choosing,
// beyond the cap or negative now and then.
void fill(const PtTable& t, unsigned char* base, Rng& rng) {
  for (uint32_t i = 0; i < t.count; i++) {
    const PtNode& n = t.nodes[i];
    unsigned char* field = base + n.offset;
    switch (n.kind) {
      case PtKindOf::I32: {
        int32_t v = rng.pick(3) == 0 ? rng.i32() : static_cast<int32_t>(rng.below(1000)) - 100;
        std::memcpy(field, &v, 4);
        break;
      }
      case PtKindOf::Text: {
        std::memset(field, 0, n.size);
        size_t len = rng.below(n.size);
        for (size_t k = 0; k < len; k++) field[k] = static_cast<unsigned char>(0x20 + rng.below(0x5f));
        break;
      }
      case PtKindOf::Group: fill(*n.sub, field, rng); break;
      case PtKindOf::List:
        for (uint32_t k = 0; k < n.cap; k++) fill(*n.sub, field + k * n.size, rng);
        break;
      default: ADD_FAILURE() << "node kind not used by the platform tables"; break;
    }
  }
  // Counts last, as the tables may name them anywhere.
  for (uint32_t i = 0; i < t.count; i++) {
    const PtNode& n = t.nodes[i];
    if (n.kind != PtKindOf::List) continue;
    int32_t count = rng.pick(8) == 0 ? -1 : static_cast<int32_t>(rng.below(n.cap + 3));
    std::memcpy(base + n.count_offset, &count, 4);
  }
}

// Zeroes what the format does not carry: items at or beyond the count.
void normalise(const PtTable& t, unsigned char* base) {
  for (uint32_t i = 0; i < t.count; i++) {
    const PtNode& n = t.nodes[i];
    unsigned char* field = base + n.offset;
    if (n.kind == PtKindOf::Group) normalise(*n.sub, field);
    if (n.kind != PtKindOf::List) continue;
    uint32_t used = list_used(n, base);
    for (uint32_t k = 0; k < used; k++) normalise(*n.sub, field + k * n.size);
    std::memset(field + used * n.size, 0, (n.cap - used) * n.size);
  }
}

// The element names that the encoder must have written for this content.
void names(const PtTable& t, const unsigned char* base, std::set<std::string>& out) {
  for (uint32_t i = 0; i < t.count; i++) {
    const PtNode& n = t.nodes[i];
    if (n.name) out.insert(n.name);
    if (n.kind == PtKindOf::Group) names(*n.sub, base + n.offset, out);
    if (n.kind == PtKindOf::List && list_used(n, base) > 0) {
      out.insert(n.item);
      names(*n.sub, base + n.offset, out);
    }
  }
}

bool has_element(const std::string& text, const std::string& name) {
  return text.find("<" + name + ">") != std::string::npos || text.find("<" + name + " />") != std::string::npos;
}

class PlatformSweep : public Registered {};

TEST_F(PlatformSweep, RegistryHoldsEveryKindUnderItsWireName) {
  EXPECT_EQ(std::size(kKinds), 101u);
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.wire_name);
    const RegistryEntry* by_id = pt_registry_find_id(k.id, k.gset);
    ASSERT_NE(by_id, nullptr);
    EXPECT_STREQ(by_id->name, k.wire_name);
    EXPECT_EQ(pt_registry_find_name(k.wire_name), by_id);
  }
  // Only the centre parameters have GET and SET kinds; 103 has no SET.
  EXPECT_EQ(pt_registry_find_id(103, SET), nullptr);
  EXPECT_EQ(pt_registry_find_id(200, GET), nullptr);
  EXPECT_EQ(pt_registry_find_id(100, POST), nullptr);
}

TEST_F(PlatformSweep, RandomContentsComeBackInEveryDirection) {
  Rng rng(20261214);
  for (const Kind& k : kKinds) {
    for (int answer = 0; answer < 2; answer++) {
      const PtTable* t = answer ? k.answer : k.request;
      SCOPED_TRACE(std::string(k.wire_name) + (answer ? " answer" : " request"));
      for (int round = 0; round < 4; round++) {
        // A content of at least a page, also for envelope-only directions.
        size_t size = t ? t->struct_size : 16;
        std::vector<unsigned char> body(size);
        if (t)
          fill(*t, body.data(), rng);
        else
          rng.bytes(body.data(), size);
        MessageRecord r = envelope(k.id, k.gset, answer, body.data(), size);
        std::strcpy(r.session, "sess");
        r.channel = round;
        std::string text = pack_record(r);
        ASSERT_EQ(text.find(kHead + "Name=\"" + k.wire_name + "\""), 0u) << text.substr(0, 120);
        Record back = unpack(text);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->id, k.id);
        EXPECT_EQ(back->gset, k.gset);
        EXPECT_EQ(back->is_response, answer);
        EXPECT_STREQ(back->session, "sess");
        EXPECT_EQ(back->channel, round);
        if (!t) {
          EXPECT_EQ(content_of(text), "");
          EXPECT_EQ(back->content, nullptr);
          continue;
        }
        std::set<std::string> want;
        names(*t, body.data(), want);
        for (const std::string& name : want) EXPECT_TRUE(has_element(text, name)) << name;
        normalise(*t, body.data());
        ASSERT_EQ(back->content_size, size);
        EXPECT_EQ(std::memcmp(back->content, body.data(), size), 0);
      }
    }
  }
}

// A message that cannot be built whole is not packed at all: the packer
// returns the failure and leaves the buffer as it was.
TEST_F(PlatformSweep, PackingFailsWholeWhenAnElementCannotBeCreated) {
  Rng rng(7);
  std::vector<unsigned char> body(kMsgGetcmsipRsp.struct_size);
  fill(kMsgGetcmsipRsp, body.data(), rng);
  const int32_t two = 2;
  std::memcpy(body.data() + offsetof(MSG_GETCMSIP_T, Count), &two, 4);
  MessageRecord r = envelope(257, POST, 1, body.data(), body.size());
  std::vector<char> out(64 * 1024, '#');
  for (int k : {1, 2, 5, 9, 20}) {
    SCOPED_TRACE(k);
    pt_fault_after(k);
    EXPECT_EQ(pt_pack_message(&r, out.data(), int(out.size())), -1);
    pt_fault_after(0);
    EXPECT_EQ(out[0], '#');
  }
  EXPECT_GT(pt_pack_message(&r, out.data(), int(out.size())), 0);
}

}  // namespace
