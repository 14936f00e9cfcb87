// Every kind of the devices and servers through the registry: its wire name,
// the callback pairs that several kinds share, and random contents of each
// direction packed and unpacked back with every element name found.
#include <gtest/gtest.h>

#include "platform_walk.h"
#include "protocol/platform/ds_agw.h"
#include "protocol/platform/ds_channels.h"
#include "protocol/platform/ds_devices.h"
#include "protocol/platform/ds_disks.h"
#include "protocol/platform/ds_mds.h"
#include "protocol/platform/ds_media.h"
#include "protocol/platform/ds_mss.h"
#include "protocol/platform/ds_policies.h"
#include "protocol/platform/ds_records.h"
#include "protocol/platform/ds_search.h"
#include "protocol/platform/mc_servers.h"
#include "protocol/platform/shared_records.h"

using namespace pfwalk;

namespace {

// Runs one kind table through five checks from platform_walk.h: registration under the wire name,
// shared callback pairs, list caps, refusal of short contents and random round trips. Each Kind
// row holds the id, the gset (POST in every row), the wire name and one content descriptor per
// direction, request first. A null descriptor marks a direction with no content, as in 341. Rows
// reuse descriptors freely; 292, 294 and 369 all carry kPtDevId. The list and round-trip tests
// draw contents from an Rng with a fixed seed, so a failing content comes out the same on every
// run.
constexpr int POST = PT_GSET_POST;

// The kinds as the wire documentation lists them.
const Kind kKinds[] = {
    {289, POST, "POST_MSG_GETAREADEV", &kPtAreaPaging, &kMsgGetareadevRsp},
    {290, POST, "POST_MSG_ADDDEV", &kMsgAdddevReq, nullptr},
    {291, POST, "POST_MSG_ADDDEVS", &kMsgAdddevsReq, &kMsgAdddevsRsp},
    {292, POST, "POST_MSG_DELDEV", &kPtDevId, nullptr},
    {293, POST, "POST_MSG_MODDEV", &kMsgModdevReq, nullptr},
    {294, POST, "POST_MSG_GENDEVCHNLSNAME", &kPtDevId, nullptr},
    {295, POST, "POST_MSG_SETDEVAVCHNLS", &kMsgSetdevavchnlsReq, nullptr},
    {296, POST, "POST_MSG_SEARCHDEV", &kMsgSearchdevReq, &kMsgSearchdevRsp},
    {297, POST, "POST_MSG_GETSEARCHDEV", &kMsgGetsearchdevReq, &kMsgGetsearchdevRsp},
    {298, POST, "POST_MSG_ADDSEARCHDEV", &kMsgAdddevReq, nullptr},
    {299, POST, "POST_MSG_LOOKUPDEV", &kMsgLookupdevReq, &kMsgGetareadevRsp},
    {300, POST, "POST_MSG_GETDEVCHNL", &kMsgGetdevchnlReq, &kMsgGetdevchnlRsp},
    {301, POST, "POST_MSG_ADDCHNL", &kMsgAddchnlReq, nullptr},
    {302, POST, "POST_MSG_DELCHNL", &kPtChannelId, nullptr},
    {303, POST, "POST_MSG_MODCHNL", &kMsgModchnlReq, nullptr},
    {304, POST, "POST_MSG_LOOKUPCHNL", &kMsgLookupchnlReq, &kMsgGetdevchnlRsp},
    {305, POST, "POST_MSG_GETAREAMDS", &kPtAreaPaging, &kMsgGetareamdsRsp},
    {306, POST, "POST_MSG_ADDMDS", &kMsgAddmdsReq, nullptr},
    {307, POST, "POST_MSG_DELMDS", &kPtMdsId, nullptr},
    {308, POST, "POST_MSG_MODMDS", &kMsgModmdsReq, nullptr},
    {309, POST, "POST_MSG_GETMDSDEV", &kMsgGetmdsdevReq, &kMsgGetareadevRsp},
    {310, POST, "POST_MSG_LOOKUPMDSDEV", &kMsgLookupmdsdevReq, &kMsgGetareadevRsp},
    {311, POST, "POST_MSG_GETMDSIP", &kPtMdsId, &kMsgGetcmsipRsp},
    {312, POST, "POST_MSG_GETRTTABLE", &kPtMdsId, &kMsgGetrttableRsp},
    {313, POST, "POST_MSG_SETRTTABLE", &kMsgSetrttableReq, nullptr},
    {314, POST, "POST_MSG_MODRTTABLE", &kMsgGetrttableRsp, nullptr},
    {315, POST, "POST_MSG_GETMDSADDR", &kMsgGetmdsaddrReq, &kMsgGetmdsaddrRsp},
    {316, POST, "POST_MSG_MDSREGISTER", &kMsgMdsregisterReq, &kMsgMdsregisterRsp},
    {317, POST, "POST_MSG_MDSKEEPALIVE", &kMsgMdsregisterReq, &kPtUtcTime},
    {318, POST, "POST_MSG_PORTEXCEPTION", &kMsgPortexceptionReq, nullptr},
    {319, POST, "POST_MSG_GETAREAMSS", &kPtAreaPaging, &kMsgGetareamssRsp},
    {320, POST, "POST_MSG_ADDMSS", &kMsgAddmssReq, nullptr},
    {321, POST, "POST_MSG_DELMSS", &kPtMssId, nullptr},
    {322, POST, "POST_MSG_MODMSS", &kMsgModmssReq, nullptr},
    {323, POST, "POST_MSG_GETMSSCHNLS", &kMsgGetmsschnlsReq, &kMsgGetmsschnlsRsp},
    {324, POST, "POST_MSG_LOOKUPMSSCHNLS", &kMsgLookupmsschnlsReq, &kMsgGetmsschnlsRsp},
    {325, POST, "POST_MSG_GETPOLICIES", &kPtPaging, &kMsgGetpoliciesRsp},
    {326, POST, "POST_MSG_GETPOLICY", &kMsgGetpolicyReq, &kMsgGetpolicyRsp},
    {327, POST, "POST_MSG_ADDPOLICY", &kMsgGetpolicyRsp, &kMsgGetpolicyReq},
    {328, POST, "POST_MSG_DELPOLICY", &kMsgGetpolicyReq, nullptr},
    {329, POST, "POST_MSG_MODPOLICY", &kMsgGetpolicyRsp, nullptr},
    {330, POST, "POST_MSG_GETCHNLPOLICY", &kMsgGetchnlpolicyReq, &kMsgGetchnlpolicyRsp},
    {331, POST, "POST_MSG_SETCHNLPOLICY", &kMsgSetchnlpolicyReq, nullptr},
    {332, POST, "POST_MSG_MSSREGISTER", &kPtMssId, &kMsgMssregisterRsp},
    {333, POST, "POST_MSG_MSSKEEPALIVE", &kPtMssId, &kPtUtcTime},
    {334, POST, "POST_MSG_MSSRUNNINGMODECHG", &kMsgMssrunningmodechgReq, nullptr},
    {335, POST, "POST_MSG_MSSGETCHNLS", &kMsgGetmsschnlsReq, &kMsgMssgetchnlsRsp},
    {336, POST, "POST_MSG_MSSGETCHNLDETAIL", &kMsgMssgetchnldetailReq, &kMsgMssgetchnldetailRsp},
    {337, POST, "POST_MSG_POLICYCHG", &kMsgGetpolicyReq, nullptr},
    {339, POST, "POST_MSG_MSSCHNLCHG", &kMsgMsschnlchgReq, nullptr},
    {340, POST, "POST_MSG_MSSGETALLMDS", &kMsgGetmsschnlsReq, &kMsgMssgetallmdsRsp},
    {341, POST, "POST_MSG_MDSCHG", nullptr, nullptr},
    {342, POST, "POST_MSG_GETMSSIDLEHDS", &kPtMssId, &kMsgGetmssidlehdsRsp},
    {343, POST, "POST_MSG_GETGROUPHDS", &kMsgGetgrouphdsReq, &kMsgGetgrouphdsRsp},
    {344, POST, "POST_MSG_ADDGROUPHD", &kMsgAddgrouphdReq, nullptr},
    {345, POST, "POST_MSG_DELGROUPHD", &kMsgAddgrouphdReq, nullptr},
    {346, POST, "POST_MSG_GETHDFMTPROGRESS", &kPtMssId, &kMsgGethdfmtprogressRsp},
    {347, POST, "POST_MSG_MSSALARMREC", &kMsgMssalarmrecReq, nullptr},
    {348, POST, "POST_MSG_GETCHNLMSS", &kPtChannelId, &kMsgGetchnlmssRsp},
    {349, POST, "POST_MSG_GETRECORDLIST", &kMsgGetrecordlistReq, &kMsgGetrecordlistRsp},
    {350, POST, "POST_MSG_GETRECORDSTATE", &kMsgGetrecordstateReq, &kMsgGetrecordstateRsp},
    {352, POST, "POST_MSG_TESTISCSICAP", &kPtMssId, &kMsgTestiscsicapRsp},
    {353, POST, "POST_MSG_GETINITIATORNAME", &kPtMssId, &kMsgGetinitiatornameRsp},
    {354, POST, "POST_MSG_SETINITIATORNAME", &kMsgGetinitiatornameRsp, nullptr},
    {355, POST, "POST_MSG_GETIPSANHOSTS", &kPtMssId, &kMsgGetipsanhostsRsp},
    {356, POST, "POST_MSG_ADDIPSANHOST", &kMsgAddipsanhostReq, nullptr},
    {357, POST, "POST_MSG_DELIPSANHOST", &kMsgDelipsanhostReq, nullptr},
    {358, POST, "POST_MSG_GETHOSTTARGETS", &kMsgDelipsanhostReq, &kMsgGethosttargetsRsp},
    {359, POST, "POST_MSG_DISABLETARGET", &kMsgDisabletargetReq, nullptr},
    {360, POST, "POST_MSG_GETAREAAGW", &kPtAreaPaging, &kMsgGetareaagwRsp},
    {361, POST, "POST_MSG_ADDAGW", &kMsgAddagwReq, nullptr},
    {362, POST, "POST_MSG_DELAGW", &kPtAgwId, nullptr},
    {363, POST, "POST_MSG_MODAGW", &kMsgModagwReq, nullptr},
    {364, POST, "POST_MSG_GETAGWDEVS", &kMsgGetagwdevsReq, &kMsgGetagwdevsRsp},
    {365, POST, "POST_MSG_LOOKUPAGWDEVS", &kMsgLookupagwdevsReq, &kMsgGetagwdevsRsp},
    {366, POST, "POST_MSG_MODAGWDEV", &kMsgModagwdevReq, nullptr},
    {367, POST, "POST_MSG_AGWREGISTER", &kPtAgwId, &kMsgAgwregisterRsp},
    {368, POST, "POST_MSG_AGWKEEPALIVE", &kPtAgwId, &kPtUtcTime},
    {369, POST, "POST_MSG_AGWDEVCHG", &kPtDevId, nullptr},
    {370, POST, "POST_MSG_AGWGETDEV", &kPtDevId, &kMsgModagwdevReq},
    {398, POST, "POST_MSG_GETMEDIAURL", &kMsgGetmediaurlReq, &kMsgGetmediaurlRsp},
    {457, POST, "POST_MSG_GETCHNLPARAM", &kPtChannelId, &kMsgGetchnlparamRsp},
    {468, POST, "POST_MSG_QUERYURLPATH", &kMsgQueryurlpathReq, &kMsgQueryurlpathRsp},
};

// Adds nothing to Registered; it only gives these tests a suite name of their own.
class PlatformDsSweep : public Registered {};

// The 83 is the table's length. Ids 289 through 370 make 82, and dropping 338 and 351 leaves 80.
// Then 398, 457 and 468 bring it to 83, so a row added or dropped fails here first.
TEST_F(PlatformDsSweep, RegistryHoldsEveryKindUnderItsWireName) {
  EXPECT_EQ(std::size(kKinds), 83u);
  // expect_registered gets the whole row, so the id, the gset, the wire name and both descriptors
  // all come from this table.
  for (const Kind& k : kKinds) expect_registered(k);
  // No kinds 338 and 351; every kind is POST only.
  EXPECT_EQ(pt_registry_find_id(338, POST), nullptr);
  EXPECT_EQ(pt_registry_find_id(351, POST), nullptr);
  // The same ids under GET and SET find nothing, so a lookup matches the id and the gset together,
  // not the id alone.
  EXPECT_EQ(pt_registry_find_id(289, PT_GSET_GET), nullptr);
  EXPECT_EQ(pt_registry_find_id(370, PT_GSET_SET), nullptr);
}

TEST_F(PlatformDsSweep, SharedPairsServeTheirKinds) {
  // Each row names a kind and the encode and decode callbacks its registry entry must hold.
  // Comparing function pointers proves the sharing itself, which equal output from two separate
  // pairs would not. Ids 252 and 256 are not in kKinds, so those rows tie the MDS and AGW
  // deletions (307, 362) to pairs registered under kinds outside this table.
  const struct {
    int id;
    pt_encode_cb enc;
    pt_decode_cb dec;
  } cases[] = {
      {290, post_msg_adddev_enc_cb, post_msg_adddev_dec_cb},
      {298, post_msg_adddev_enc_cb, post_msg_adddev_dec_cb},
      {292, post_msg_deldev_enc_cb, post_msg_deldev_dec_cb},
      {294, post_msg_deldev_enc_cb, post_msg_deldev_dec_cb},
      {369, post_msg_deldev_enc_cb, post_msg_deldev_dec_cb},
      {302, post_msg_delchnl_enc_cb, post_msg_delchnl_dec_cb},
      {252, post_msg_setmdscfg_enc_cb, post_msg_setmdscfg_dec_cb},
      {307, post_msg_setmdscfg_enc_cb, post_msg_setmdscfg_dec_cb},
      {256, post_msg_setagwcfg_enc_cb, post_msg_setagwcfg_dec_cb},
      {362, post_msg_setagwcfg_enc_cb, post_msg_setagwcfg_dec_cb},
      {328, post_msg_delpolicy_enc_cb, post_msg_delpolicy_dec_cb},
      {337, post_msg_delpolicy_enc_cb, post_msg_delpolicy_dec_cb},
      {344, post_msg_addgrouphd_enc_cb, post_msg_addgrouphd_dec_cb},
      {345, post_msg_addgrouphd_enc_cb, post_msg_addgrouphd_dec_cb},
  };
  for (const auto& c : cases) {
    // Tags each failure with the kind's id, since the body is the same for all fourteen rows.
    SCOPED_TRACE(c.id);
    const RegistryEntry* e = pt_registry_find_id(c.id, POST);
    // ASSERT returns from the whole test body, so a missing kind also skips the rows after it; the
    // two lines below need the entry to exist.
    ASSERT_NE(e, nullptr);
    // Both halves of the pair are checked, so an entry that shares only its encoder still fails.
    EXPECT_EQ(e->encode, c.enc);
    EXPECT_EQ(e->decode, c.dec);
  }
}

// Every list of the subsystem by its cap: a count beyond the cap, or
// negative, writes the cap's number of items and keeps its own value; a count
// of 0 writes the empty container.
TEST_F(PlatformDsSweep, ListsWriteAtMostTheirCap) {
  // Each row gives the kind, the direction, the container and item element names, and the cap.
  // False is the request, as the 314 row shows, since its kind has no answer. Item names are
  // matched as written, so 348 expects Mss under MSSs and 358 a lower-case target. 350 and 468
  // appear twice because both of their directions carry a list.
  const ListCase lists[] = {
      {289, true, "Devs", "Dev", 64},     {297, true, "Devs", "Dev", 64},       {300, true, "Chnls", "Chnl", 64},
      {305, true, "MDSs", "MDS", 64},     {314, false, "Routes", "Route", 16},  {319, true, "MSSs", "MSS", 64},
      {323, true, "Chnls", "Chnl", 64},   {335, true, "Chnls", "Chnl", 64},     {340, true, "MDSs", "MDS", 64},
      {325, true, "Pols", "Pol", 64},     {342, true, "HDs", "HD", 64},         {343, true, "HDs", "HD", 64},
      {348, true, "MSSs", "Mss", 2},      {349, true, "Records", "Rec", 64},    {350, false, "State", "St", 64},
      {350, true, "State", "St", 64},     {355, true, "IPSANS", "IPSAN", 16},   {358, true, "Targets", "target", 8},
      {360, true, "AGWs", "AGW", 64},     {364, true, "Devs", "Dev", 64},       {468, false, "Steps", "Step", 5},
      {468, true, "Steps", "Step", 5},
  };
  // Fixed seed, so the contents drawn for each list case repeat on every run.
  Rng rng(5);
  for (const ListCase& l : lists) expect_list_capped(kKinds, l, rng);
}

// A content shorter than its direction's record is refused, the buffer left
// as it was.
TEST_F(PlatformDsSweep, ShortContentIsRefused) {
  // The call takes no Rng, so this check draws no random content and depends only on each row.
  for (const Kind& k : kKinds) expect_short_content_refused(k);
}

TEST_F(PlatformDsSweep, RandomContentsComeBackInEveryDirection) {
  // Fixed seed, different from the list test's, so a failing round trip repeats exactly on every
  // run.
  Rng rng(20261215);
  // Every kind gets the same last argument, 4, whatever the size of its structs.
  for (const Kind& k : kKinds) expect_round_trips(k, rng, 4);
}

}  // namespace
