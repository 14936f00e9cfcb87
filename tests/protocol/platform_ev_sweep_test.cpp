// Every kind of the events and display through the registry: its wire name,
// the callback pairs that several kinds share, every list by its cap, and
// random contents of each direction packed and unpacked back with every
// element name found.
#include <gtest/gtest.h>

#include "platform_walk.h"
#include "protocol/platform/ev_alarm_sources.h"
#include "protocol/platform/ev_divisions.h"
#include "protocol/platform/ev_group_steps.h"
#include "protocol/platform/ev_groups.h"
#include "protocol/platform/ev_linkage.h"
#include "protocol/platform/ev_maps.h"
#include "protocol/platform/ev_notices.h"
#include "protocol/platform/ev_tour_groups.h"
#include "protocol/platform/ev_tours.h"
#include "protocol/platform/ev_tvwalls.h"
#include "protocol/platform/shared_records.h"

using namespace pfwalk;

namespace {

// Runs the event and display kinds through the same platform_walk.h checks as the device and
// server sweep. Each row must be registered under POST with its wire name, sampled rows must share
// exact callback pairs, and listed containers must stop at their caps. Short contents must be
// refused, and random contents must survive packing and unpacking. A row pairs an id and gset with
// a wire name and the request and answer descriptors; a null one stands for a direction without
// content, as in 446 whose request carries nothing. Many rows reuse a descriptor: kPtId serves the
// deletions by identifier and the answers of 400, 404, 418 and 425, and kMsgGetalvideochnlsReq
// serves all five linkage list queries.
constexpr int POST = PT_GSET_POST;

// The kinds as the wire documentation lists them.
const Kind kKinds[] = {
    {205, POST, "POST_MSG_SYSMESSAGE", &kMsgSysmessageReq, nullptr},
    {206, POST, "POST_MSG_ALMMESSAGE", &kMsgAlmmessageReq, nullptr},
    {207, POST, "POST_MSG_GETUSEROPLOG", &kMsgGetuseroplogReq, &kMsgGetuseroplogRsp},
    {371, POST, "POST_MSG_GETALARMMSGS", &kMsgGetalarmmsgsReq, &kMsgGetalarmmsgsRsp},
    {372, POST, "POST_MSG_GETSYSMSGS", &kMsgGetsysmsgsReq, &kMsgGetsysmsgsRsp},
    {373, POST, "POST_MSG_GETALMSRCS", &kPtAreaPaging, &kMsgGetalmsrcsRsp},
    {374, POST, "POST_MSG_ADDALMSRC", &kMsgAddalmsrcReq, nullptr},
    {375, POST, "POST_MSG_DELALMSRC", &kPtChannelId, nullptr},
    {376, POST, "POST_MSG_MODALMSRC", &kMsgAddalmsrcReq, nullptr},
    {377, POST, "POST_MSG_GETALVIDEOCHNLS", &kMsgGetalvideochnlsReq, &kMsgGetalvideochnlsRsp},
    {378, POST, "POST_MSG_ADDALVIDEOCHNL", &kMsgAddalvideochnlReq, nullptr},
    {379, POST, "POST_MSG_DELALVIDEOCHNL", &kMsgDelalvideochnlReq, nullptr},
    {380, POST, "POST_MSG_MODALVIDEOCHNL", &kMsgAddalvideochnlReq, nullptr},
    {381, POST, "POST_MSG_ALRMVIDEO", &kMsgAlrmvideoReq, nullptr},
    {382, POST, "POST_MSG_GETALPTZCHNLS", &kMsgGetalvideochnlsReq, &kMsgGetalptzchnlsRsp},
    {383, POST, "POST_MSG_ADDALPTZCHNL", &kMsgAddalptzchnlReq, nullptr},
    {384, POST, "POST_MSG_DELALPTZCHNL", &kMsgDelalvideochnlReq, nullptr},
    {385, POST, "POST_MSG_MODALPTZCHNL", &kMsgAddalptzchnlReq, nullptr},
    {386, POST, "POST_MSG_GETALIOCHNLS", &kMsgGetalvideochnlsReq, &kMsgGetaliochnlsRsp},
    {387, POST, "POST_MSG_ADDALIOCHNL", &kMsgAddaliochnlReq, nullptr},
    {388, POST, "POST_MSG_DELALIOCHNL", &kMsgDelalvideochnlReq, nullptr},
    {389, POST, "POST_MSG_MODALIOCHNL", &kMsgAddaliochnlReq, nullptr},
    {390, POST, "POST_MSG_GETALRECCHNLS", &kMsgGetalvideochnlsReq, &kMsgGetalrecchnlsRsp},
    {391, POST, "POST_MSG_ADDALRECCHNL", &kMsgAddalrecchnlReq, nullptr},
    {392, POST, "POST_MSG_DELALRECCHNL", &kMsgDelalrecchnlReq, nullptr},
    {393, POST, "POST_MSG_MODALRECCHNL", &kMsgAddalrecchnlReq, nullptr},
    {394, POST, "POST_MSG_GETALTVWCHNLS", &kMsgGetalvideochnlsReq, &kMsgGetaltvwchnlsRsp},
    {395, POST, "POST_MSG_ADDALTVWCHNL", &kMsgAddaltvwchnlReq, nullptr},
    {396, POST, "POST_MSG_DELALTVWCHNL", &kMsgDelalvideochnlReq, nullptr},
    {397, POST, "POST_MSG_MODALTVWCHNL", &kMsgAddaltvwchnlReq, nullptr},
    {399, POST, "POST_MSG_GETTVWALLS", &kPtPaging, &kMsgGettvwallsRsp},
    {400, POST, "POST_MSG_ADDTVWALL", &kPtName, &kPtId},
    {401, POST, "POST_MSG_DELTVWALL", &kPtId, nullptr},
    {402, POST, "POST_MSG_MODTVWALL", &kMsgModtvwallReq, nullptr},
    {403, POST, "POST_MSG_GETSCREENS", &kMsgGetscreensReq, &kMsgGetscreensRsp},
    {404, POST, "POST_MSG_ADDSCREEN", &kMsgAddscreenReq, &kPtId},
    {405, POST, "POST_MSG_DELSCREEN", &kPtId, nullptr},
    {406, POST, "POST_MSG_MODSCREEN", &kMsgModscreenReq, nullptr},
    {407, POST, "POST_MSG_GETDISDEV", &kPtPaging, &kMsgGetdisdevRsp},
    {408, POST, "POST_MSG_GETDISCHNLS", &kMsgGetdevchnlReq, &kMsgGetdischnlsRsp},
    {409, POST, "POST_MSG_GETDIVS", &kPtPaging, &kMsgGetdivsRsp},
    {410, POST, "POST_MSG_GETSCREENSTAT", &kMsgGetscreenstatReq, &kMsgGetscreenstatRsp},
    {411, POST, "POST_MSG_TVWPLAYNOTIFY", &kMsgTvwplaynotifyReq, nullptr},
    {412, POST, "POST_MSG_CHANGEDIVMODE", &kMsgChangedivmodeReq, nullptr},
    {413, POST, "POST_MSG_ENTERFULLMODE", &kMsgEnterfullmodeReq, nullptr},
    {414, POST, "POST_MSG_EXITFULLMODE", &kMsgGetscreenstatReq, nullptr},
    {415, POST, "POST_MSG_CLEARDIV", &kMsgEnterfullmodeReq, nullptr},
    {416, POST, "POST_MSG_TVWSTEPPLAY", &kMsgTvwstepplayReq, nullptr},
    {417, POST, "POST_MSG_GETTOURS", &kPtPaging, &kMsgGettoursRsp},
    {418, POST, "POST_MSG_ADDTOUR", &kPtName, &kPtId},
    {419, POST, "POST_MSG_DELTOUR", &kPtId, nullptr},
    {420, POST, "POST_MSG_MODTOUR", &kMsgModtourReq, nullptr},
    {421, POST, "POST_MSG_GETTOURCFG", &kMsgGettourcfgReq, &kMsgGettourcfgRsp},
    {422, POST, "POST_MSG_SETTOURCFG", &kMsgSettourcfgReq, nullptr},
    {423, POST, "POST_MSG_PLAYTOUR", &kMsgPlaytourReq, nullptr},
    {424, POST, "POST_MSG_GETGROUPS", &kPtPaging, &kMsgGetgroupsRsp},
    {425, POST, "POST_MSG_ADDGROUP", &kMsgAddgroupReq, &kPtId},
    {426, POST, "POST_MSG_DELGROUP", &kPtId, nullptr},
    {427, POST, "POST_MSG_MODGROUP", &kMsgModgroupReq, nullptr},
    {428, POST, "POST_MSG_GETGROUPSCRS", &kMsgGetgroupscrsReq, &kMsgGetgroupscrsRsp},
    {429, POST, "POST_MSG_ADDGROUPSCR", &kMsgAddgroupscrReq, nullptr},
    {430, POST, "POST_MSG_DELGROUPSCR", &kMsgAddgroupscrReq, nullptr},
    {431, POST, "POST_MSG_GETGROUPSTEPS", &kMsgGetgroupscrsReq, &kMsgGetgroupstepsRsp},
    {432, POST, "POST_MSG_ADDGROUPSTEP", &kMsgAddgroupstepReq, nullptr},
    {433, POST, "POST_MSG_DELGROUPSTEP", &kPtId, nullptr},
    {434, POST, "POST_MSG_MODGROUPSTEP", &kMsgModgroupstepReq, nullptr},
    {435, POST, "POST_MSG_GETGROUPSTEPINFO", &kMsgGetgroupstepinfoReq, &kMsgGetgroupstepinfoRsp},
    {436, POST, "POST_MSG_ADDGROUPSTEPINFO", &kMsgAddgroupstepinfoReq, nullptr},
    {437, POST, "POST_MSG_DELGROUPSTEPINFO", &kMsgDelgroupstepinfoReq, nullptr},
    {438, POST, "POST_MSG_MODGROUPSTEPINFO", &kMsgModgroupstepinfoReq, nullptr},
    {439, POST, "POST_MSG_CLSGROUPSTEPINFO", &kMsgClsgroupstepinfoReq, nullptr},
    {440, POST, "POST_MSG_PLAYGROUP", &kPtId, nullptr},
    {441, POST, "POST_MSG_GETROLETOURGROUPS", &kMsgGetroletourgroupsReq, &kMsgGetroletourgroupsRsp},
    {442, POST, "POST_MSG_ADDROLETOURGROUP", &kMsgAddroletourgroupReq, nullptr},
    {443, POST, "POST_MSG_DELROLETOURGROUP", &kMsgAddroletourgroupReq, nullptr},
    {444, POST, "POST_MSG_GETUSERTOURGROUPS", &kMsgGetusertourgroupsReq, &kMsgGetusertourgroupsRsp},
    {445, POST, "POST_MSG_STOPTVWDIV", &kMsgStoptvwdivReq, nullptr},
    {446, POST, "POST_MSG_GETMAPROOT", nullptr, &kMsgGetmaprootRsp},
    {447, POST, "POST_MSG_GETCHILDMAP", &kMsgGetchildmapReq, &kMsgGetchildmapRsp},
    {448, POST, "POST_MSG_GETMAPSERVER", &kMsgGetmapserverReq, &kMsgGetmapserverRsp},
    {449, POST, "POST_MSG_ADDMAP", &kMsgAddmapReq, &kMsgAddmapRsp},
    {450, POST, "POST_MSG_DELMAP", &kMsgAddmapRsp, nullptr},
    {451, POST, "POST_MSG_MODMAP", &kMsgModmapReq, nullptr},
    {452, POST, "POST_MSG_GETMAPCHNLS", &kMsgGetchildmapReq, &kMsgGetmapchnlsRsp},
    {453, POST, "POST_MSG_ADDMAPCHNL", &kMsgAddmapchnlReq, nullptr},
    {454, POST, "POST_MSG_DELMAPCHNL", &kMsgDelmapchnlReq, nullptr},
    {455, POST, "POST_MSG_MODMAPCHNL", &kMsgAddmapchnlReq, nullptr},
    {456, POST, "POST_MSG_GETAREAUNMAPCHNLS", &kMsgGetareaunmapchnlsReq, &kMsgGetareaunmapchnlsRsp},
};

// Adds nothing to Registered; it exists to give the suite its own name.
class PlatformEvSweep : public Registered {};

// 88 rows. Ids 205 through 207 make three, and 371 through 456 make 86. Dropping 398, which is
// listed with the device and server kinds, leaves 85, for a total of 88.
TEST_F(PlatformEvSweep, RegistryHoldsEveryKindUnderItsWireName) {
  EXPECT_EQ(std::size(kKinds), 88u);
  for (const Kind& k : kKinds) {
    expect_registered(k);
    // Checked for every row rather than a sample, so an event kind registered under GET or SET
    // fails with its own id.
    EXPECT_EQ(pt_registry_find_id(k.id, PT_GSET_GET), nullptr) << k.id;
    EXPECT_EQ(pt_registry_find_id(k.id, PT_GSET_SET), nullptr) << k.id;
  }
}

// Kinds with one content share one callback pair, with the pair named after
// the first kind; the deletions by identifier share the role deletion's.
TEST_F(PlatformEvSweep, SharedCallbackPairs) {
  // Each row gives the kind and the exact encode and decode callbacks its entry must hold. 266 and
  // 302 lie outside this table, so these rows also bind the display deletions and the alarm source
  // deletion to pairs registered for other kinds. For the linkage add pairs only the change kind
  // is listed. 392 stands alone because its struct carries MSSID, which the other linkage
  // deletions lack.
  const struct {
    int id;
    pt_encode_cb enc;
    pt_decode_cb dec;
  } cases[] = {
      {266, post_msg_delrole_enc_cb, post_msg_delrole_dec_cb},
      {401, post_msg_delrole_enc_cb, post_msg_delrole_dec_cb},
      {405, post_msg_delrole_enc_cb, post_msg_delrole_dec_cb},
      {419, post_msg_delrole_enc_cb, post_msg_delrole_dec_cb},
      {426, post_msg_delrole_enc_cb, post_msg_delrole_dec_cb},
      {433, post_msg_delrole_enc_cb, post_msg_delrole_dec_cb},
      {440, post_msg_delrole_enc_cb, post_msg_delrole_dec_cb},
      {302, post_msg_delchnl_enc_cb, post_msg_delchnl_dec_cb},
      {375, post_msg_delchnl_enc_cb, post_msg_delchnl_dec_cb},
      {374, post_msg_addalmsrc_enc_cb, post_msg_addalmsrc_dec_cb},
      {376, post_msg_addalmsrc_enc_cb, post_msg_addalmsrc_dec_cb},
      {380, post_msg_addalvideochnl_enc_cb, post_msg_addalvideochnl_dec_cb},
      {385, post_msg_addalptzchnl_enc_cb, post_msg_addalptzchnl_dec_cb},
      {389, post_msg_addaliochnl_enc_cb, post_msg_addaliochnl_dec_cb},
      {393, post_msg_addalrecchnl_enc_cb, post_msg_addalrecchnl_dec_cb},
      {397, post_msg_addaltvwchnl_enc_cb, post_msg_addaltvwchnl_dec_cb},
      {379, post_msg_delalvideochnl_enc_cb, post_msg_delalvideochnl_dec_cb},
      {384, post_msg_delalvideochnl_enc_cb, post_msg_delalvideochnl_dec_cb},
      {388, post_msg_delalvideochnl_enc_cb, post_msg_delalvideochnl_dec_cb},
      {396, post_msg_delalvideochnl_enc_cb, post_msg_delalvideochnl_dec_cb},
      {392, post_msg_delalrecchnl_enc_cb, post_msg_delalrecchnl_dec_cb},
      {400, post_msg_addtvwall_enc_cb, post_msg_addtvwall_dec_cb},
      {418, post_msg_addtvwall_enc_cb, post_msg_addtvwall_dec_cb},
      {413, post_msg_enterfullmode_enc_cb, post_msg_enterfullmode_dec_cb},
      {415, post_msg_enterfullmode_enc_cb, post_msg_enterfullmode_dec_cb},
      {414, post_msg_exitfullmode_enc_cb, post_msg_exitfullmode_dec_cb},
      {429, post_msg_addgroupscr_enc_cb, post_msg_addgroupscr_dec_cb},
      {430, post_msg_addgroupscr_enc_cb, post_msg_addgroupscr_dec_cb},
      {442, post_msg_addroletourgroup_enc_cb, post_msg_addroletourgroup_dec_cb},
      {443, post_msg_addroletourgroup_enc_cb, post_msg_addroletourgroup_dec_cb},
      {453, post_msg_addmapchnl_enc_cb, post_msg_addmapchnl_dec_cb},
      {455, post_msg_addmapchnl_enc_cb, post_msg_addmapchnl_dec_cb},
  };
  for (const auto& c : cases) {
    // Labels each failure with the row's id across the 32 rows.
    SCOPED_TRACE(c.id);
    const RegistryEntry* e = pt_registry_find_id(c.id, POST);
    // ASSERT leaves the whole test on a missing kind, which keeps the next two lines from reading
    // through a null entry.
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->encode, c.enc);
    EXPECT_EQ(e->decode, c.dec);
  }
  // Kinds that share a request struct but not the answer keep pairs of their
  // own: the tour and group step lists, the child maps and map channels.
  EXPECT_NE(pt_registry_find_id(428, POST)->encode, pt_registry_find_id(431, POST)->encode);
  // 447 and 452 both take kMsgGetchildmapReq but answer with kMsgGetchildmapRsp and
  // kMsgGetmapchnlsRsp.
  EXPECT_NE(pt_registry_find_id(447, POST)->encode, pt_registry_find_id(452, POST)->encode);
  // The screen state query and exit-full-mode share kMsgGetscreenstatReq too. Yet 414 has no
  // answer while 410 answers with a list, and 414 keeps its own exitfullmode pair from the table
  // above.
  EXPECT_NE(pt_registry_find_id(410, POST)->encode, pt_registry_find_id(414, POST)->encode);
}

// Every list of the subsystem by its cap.
TEST_F(PlatformEvSweep, ListsWriteAtMostTheirCap) {
  // Rows give the kind, the direction (false for a request), the container, the item and the cap,
  // which is 64 in every row here. 411 and 422 are requests: the play notice sends a States list
  // and the tour settings a Steps list. 410 and 411 use the same States and St names, one as an
  // answer and the other as a request.
  const ListCase lists[] = {
      {207, true, "Logs", "Log", 64},         {371, true, "Msgs", "Msg", 64},     {372, true, "Msgs", "Msg", 64},
      {373, true, "Almsrcs", "Almsrc", 64},   {377, true, "Chnls", "Chnl", 64},   {382, true, "Chnls", "Chnl", 64},
      {386, true, "Chnls", "Chnl", 64},       {390, true, "Chnls", "Chnl", 64},   {394, true, "Chnls", "Chnl", 64},
      {399, true, "Tws", "Tw", 64},           {403, true, "Scrs", "Scr", 64},     {407, true, "Decs", "Dec", 64},
      {408, true, "Chnls", "Chnl", 64},       {409, true, "Divs", "Div", 64},     {410, true, "States", "St", 64},
      {411, false, "States", "St", 64},       {417, true, "Tours", "Tour", 64},   {421, true, "Steps", "Step", 64},
      {422, false, "Steps", "Step", 64},      {424, true, "Groups", "Group", 64}, {428, true, "Scrs", "Scr", 64},
      {431, true, "Steps", "Step", 64},       {435, true, "Divs", "Div", 64},     {441, true, "TGs", "TG", 64},
      {444, true, "TGs", "TG", 64},           {447, true, "Maps", "Map", 64},     {452, true, "Chnls", "Chnl", 64},
      {456, true, "Chnls", "Chnl", 64},
  };
  // Fixed seed, so the drawn list contents are the same on every run.
  Rng rng(15);
  for (const ListCase& l : lists) expect_list_capped(kKinds, l, rng);
}

// A content shorter than its direction's struct is refused, never read past
// its end.
TEST_F(PlatformEvSweep, ShortContentIsRefused) {
  // The call takes no Rng, so this check draws no random content and depends only on each row.
  for (const Kind& k : kKinds) expect_short_content_refused(k);
}

TEST_F(PlatformEvSweep, RandomContentsComeBackInEveryDirection) {
  // Fixed seed, different from the list test's, so a failing content repeats on every run.
  Rng rng(20261216);
  // Every kind gets the same last argument, 4, whatever the size of its structs.
  for (const Kind& k : kKinds) expect_round_trips(k, rng, 4);
}

}  // namespace
