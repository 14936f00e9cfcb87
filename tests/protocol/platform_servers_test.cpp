// Media distribution servers, media storage servers and record policies
// through the registry: a golden text per family and the cases where the
// kinds differ from the common frame.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform_test_util.h"
#include "protocol/platform/ds_mds.h"
#include "protocol/platform/ds_mss.h"
#include "protocol/platform/ds_policies.h"
#include "protocol/platform/mc_servers.h"

using namespace pftest;

namespace {

// Adds nothing to Registered; each test uses the registry that Registered sets up.
class PlatformServers : public Registered {};

// Joins n copies of s; n of zero or less gives an empty string.
std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; i++) out += s;
  return out;
}

// ---- distribution servers ------------------------------------------------------------

// The registration nests the whole address record, its list and the WAN
// address after the list, under IPAddr.
TEST_F(PlatformServers, RegistrationGoldenNestsTheAddressRecord) {
  // zeroed keeps unused LAN slots and string tails at zero for the byte comparison below.
  auto reg = zeroed<MSG_MDSREGISTER_REQ_T>();
  std::strcpy(reg->MDSID, "M-1");
  // Count decides how many LAN items are written, here two.
  reg->IPAddr.Count = 2;
  reg->IPAddr.LAN[0] = {"eth0", "192.0.2.1", "255.255.255.0"};
  reg->IPAddr.LAN[1] = {"eth1", "198.51.100.1", "255.255.255.0"};
  // WAN follows the LAN list inside IPAddr, as in the golden.
  std::strcpy(reg->IPAddr.WAN, "203.0.113.1");
  const std::string golden =
      "<MDSID>M-1</MDSID><IPAddr><Count>2</Count><LAN><IP><Ifname>eth0</Ifname><Addr>192.0.2.1</Addr>"
      "<Netmask>255.255.255.0</Netmask></IP><IP><Ifname>eth1</Ifname><Addr>198.51.100.1</Addr>"
      "<Netmask>255.255.255.0</Netmask></IP></LAN><WAN>203.0.113.1</WAN></IPAddr>";
  EXPECT_EQ(pack_post(316, false, *reg), with_content("POST_MSG_MDSREGISTER", false, golden));
  // Keepalive packs exactly the same text as registration from the same record.
  EXPECT_EQ(pack_post(317, false, *reg), with_content("POST_MSG_MDSKEEPALIVE", false, golden));
  // The keepalive request decodes back into MSG_MDSREGISTER_REQ_T byte for byte.
  EXPECT_EQ(std::memcmp(decode_content<MSG_MDSREGISTER_REQ_T>("POST_MSG_MDSKEEPALIVE", false, 317, golden).get(),
                        reg.get(), sizeof *reg),
            0);
  // With Count 0 the list becomes <LAN />, yet WAN is still written.
  reg->IPAddr.Count = 0;
  EXPECT_EQ(content_of(pack_post(316, false, *reg)),
            "<MDSID>M-1</MDSID><IPAddr><Count>0</Count><LAN /><WAN>203.0.113.1</WAN></IPAddr>");

  const std::string ip = "<IP><Ifname>eth0</Ifname></IP>";
  // Each case has a label for SCOPED_TRACE, a content text, and the expected Count, first Ifname
  // and WAN after decoding.
  struct Case {
    const char* what;
    std::string content;
    int32_t count;
    const char* if0;
    const char* wan;
  } cases[] = {
      {"no Count in IPAddr: no items, WAN still read", "<IPAddr><WAN>w</WAN><LAN>" + ip + "</LAN></IPAddr>", 0, "",
       "w"},
      {"LAN before Count: no items", "<IPAddr><LAN>" + ip + "</LAN><Count>1</Count></IPAddr>", 1, "", ""},
      {"Count, LAN and WAN under Content are not the record's",
       "<Count>1</Count><LAN>" + ip + "</LAN><WAN>w</WAN><IPAddr></IPAddr>", 0, "", ""},
      {"WAN before the list", "<IPAddr><WAN>w</WAN><Count>1</Count><LAN>" + ip + "</LAN></IPAddr>", 1, "eth0", "w"},
  };
  // The cases show that LAN items are read only when Count came earlier inside IPAddr, that Count,
  // LAN and WAN outside IPAddr are ignored, and that WAN may come before or after the list.
  for (const Case& c : cases) {
    // Labels any failure with the case being run.
    SCOPED_TRACE(c.what);
    auto d = decode_content<MSG_MDSREGISTER_REQ_T>("POST_MSG_MDSREGISTER", false, 316, c.content);
    EXPECT_EQ(d->IPAddr.Count, c.count);
    EXPECT_STREQ(d->IPAddr.LAN[0].Ifname, c.if0);
    EXPECT_STREQ(d->IPAddr.WAN, c.wan);
  }

  // The answer spells DevCmdport; DevCmdPort is not read.
  MSG_MDSREGISTER_RSP_T ans{7000, 7001, 7002, 30, 1700000000, "UTC+8", "MC-1"};
  // Aggregate order: ClientPort, DevCmdport, DevDataPort, KeepAlive, UTCTime, TimeZone, MCNum.
  EXPECT_EQ(content_of(pack_post(316, true, ans)),
            "<ClientPort>7000</ClientPort><DevCmdport>7001</DevCmdport><DevDataPort>7002</DevDataPort>"
            "<KeepAlive>30</KeepAlive><UTCTime>1700000000</UTCTime><TimeZone>UTC+8</TimeZone><MCNum>MC-1</MCNum>");
  // The text uses a capital P, which does not match the field's name, so the field stays 0.
  EXPECT_EQ(decode_content<MSG_MDSREGISTER_RSP_T>("POST_MSG_MDSREGISTER", true, 316, "<DevCmdPort>7001</DevCmdPort>")
                ->DevCmdport,
            0);
  // The answer of 317 is the time record alone.
  PT_UTCTIME_T now{1700000001};
  EXPECT_EQ(content_of(pack_post(317, true, now)), "<UTCTime>1700000001</UTCTime>");
}

TEST_F(PlatformServers, DistributionServerKinds) {
  // Deleting a server codes the identifier as setting the host's server does.
  PT_MDS_ID_T id{"M-2"};
  EXPECT_EQ(pack_post(307, false, id), with_content("POST_MSG_DELMDS", false, "<MDSID>M-2</MDSID>"));
  // Kind 252's request uses the same identifier record.
  EXPECT_EQ(content_of(pack_post(252, false, id)), "<MDSID>M-2</MDSID>");
  EXPECT_STREQ(decode_content<PT_MDS_ID_T>("POST_MSG_DELMDS", false, 307, "<MDSID>M-2</MDSID>")->MDSID, "M-2");
  // The delete answer carries no content.
  EXPECT_EQ(pack_post(307, true, id), empty_content("POST_MSG_DELMDS", true));
  // Kind 311's request is the same identifier too.
  EXPECT_EQ(content_of(pack_post(311, false, id)), "<MDSID>M-2</MDSID>");

  // The route table: read, replaced whole by 314, a 17th route dropped.
  auto rt = zeroed<MSG_GETRTTABLE_RSP_T>();
  std::strcpy(rt->MDSID, "M-2");
  rt->Auto = 1;
  rt->Count = 1;
  // Route order: Type, then the CMS address, ifname and netmask, then the MDS ones.
  rt->Routes[0] = {2, "192.0.2.1", "eth0", "255.255.255.0", "198.51.100.1", "eth1", "255.255.255.0"};
  const std::string table =
      "<MDSID>M-2</MDSID><Auto>1</Auto><Count>1</Count><Routes><Route><Type>2</Type><CMSIP>192.0.2.1</CMSIP>"
      "<CMSIfName>eth0</CMSIfName><CMSNetmask>255.255.255.0</CMSNetmask><MDSIP>198.51.100.1</MDSIP>"
      "<MDSIfName>eth1</MDSIfName><MDSNetmask>255.255.255.0</MDSNetmask></Route></Routes>";
  EXPECT_EQ(pack_post(312, true, *rt), with_content("POST_MSG_GETRTTABLE", true, table));
  // The change request of 314 packs the same text as the answer of 312.
  EXPECT_EQ(pack_post(314, false, *rt), with_content("POST_MSG_MODRTTABLE", false, table));
  // Its answer is empty whatever the record holds.
  EXPECT_EQ(pack_post(314, true, *rt), empty_content("POST_MSG_MODRTTABLE", true));
  // Seventeen routes are sent under Count 17.
  auto seventeen = decode_content<MSG_GETRTTABLE_RSP_T>(
      "POST_MSG_MODRTTABLE", false, 314,
      "<Count>17</Count><Routes>" + repeat("<Route><Type>3</Type></Route>", 17) + "</Routes>");
  // Count is kept at 17 even though only 16 routes are stored; slot 15 is the last one filled.
  EXPECT_EQ(seventeen->Count, 17);
  EXPECT_EQ(seventeen->Routes[15].Type, 3);
  // Fields in order: MDSID, Auto.
  MSG_SETRTTABLE_T set{"M-2", 0};
  EXPECT_EQ(content_of(pack_post(313, false, set)), "<MDSID>M-2</MDSID><Auto>0</Auto>");

  // The address request of 315 carries MDSID and CMSIP; its answer, below, adds Port.
  MSG_GETMDSADDR_REQ_T q{"M-2", "192.0.2.1"};
  EXPECT_EQ(content_of(pack_post(315, false, q)), "<MDSID>M-2</MDSID><CMSIP>192.0.2.1</CMSIP>");
  MSG_GETMDSADDR_RSP_T a{"M-2", "198.51.100.1", 7000};
  EXPECT_EQ(content_of(pack_post(315, true, a)), "<MDSID>M-2</MDSID><MDSIP>198.51.100.1</MDSIP><Port>7000</Port>");
  // Fields in order: ID, Port, Type.
  MSG_PORTEXCEPTION_T ex{"D-1", 554, 2};
  EXPECT_EQ(content_of(pack_post(318, false, ex)), "<ID>D-1</ID><Port>554</Port><Type>2</Type>");

  auto list = zeroed<MSG_GETAREAMDS_RSP_T>();
  list->Total = 1;
  list->Count = 1;
  // Aggregate order follows the golden, from MDSID to AreaName.
  list->MDSs[0] = {"M-3", "relay", 12, 1, 7000, 7001, 7002, 30, "203.0.113.5", "A-1", "North"};
  EXPECT_EQ(content_of(pack_post(305, true, *list)),
            "<Total>1</Total><Count>1</Count><MDSs><MDS><MDSID>M-3</MDSID><Name>relay</Name><Devs>12</Devs>"
            "<Online>1</Online><ServicePort>7000</ServicePort><DevCmdPort>7001</DevCmdPort>"
            "<DevDataPort>7002</DevDataPort><KeepAlive>30</KeepAlive><NATIP>203.0.113.5</NATIP><AreaID>A-1</AreaID>"
            "<AreaName>North</AreaName></MDS></MDSs>");
  MSG_ADDMDS_T add{"M-4", "edge", 1, 2, 3, 4, "A-2"};
  EXPECT_EQ(content_of(pack_post(306, false, add)),
            "<MDSID>M-4</MDSID><Name>edge</Name><ServicePort>1</ServicePort><DevCmdPort>2</DevCmdPort>"
            "<DevDataPort>3</DevDataPort><KeepAlive>4</KeepAlive><AreaID>A-2</AreaID>");
  // The add text carries AreaID, which MSG_MODMDS_T lacks; the change request decodes the rest and
  // is expected to skip that element.
  auto mod = decode_content<MSG_MODMDS_T>("POST_MSG_MODMDS", false, 308, content_of(pack_post(306, false, add)));
  // want sets the six shared fields and value-initialises the rest, so the memcmp checks that
  // AreaID left nothing behind.
  MSG_MODMDS_T want{"M-4", "edge", 1, 2, 3, 4};
  EXPECT_EQ(std::memcmp(mod.get(), &want, sizeof want), 0);
  MSG_GETMDSDEV_REQ_T devs{"M-4", 0, 10};
  EXPECT_EQ(content_of(pack_post(309, false, devs)), "<MDSID>M-4</MDSID><StartRow>0</StartRow><PageSize>10</PageSize>");
  // Fields in order: MDSID, ExpStr, StartRow, PageSize.
  MSG_LOOKUPMDSDEV_REQ_T look{"M-4", "x", 0, 10};
  EXPECT_EQ(content_of(pack_post(310, false, look)),
            "<MDSID>M-4</MDSID><ExpStr>x</ExpStr><StartRow>0</StartRow><PageSize>10</PageSize>");
}

// ---- storage servers ---------------------------------------------------------------

TEST_F(PlatformServers, StorageServerListGoldenAndSlots) {
  auto l = zeroed<MSG_GETAREAMSS_RSP_T>();
  l->Total = 4;
  l->Count = 1;
  // Aggregate order: MSSID, Name, Chnls, KeepAlive, RunningMode, Online, NATIP, AreaID, AreaName.
  l->MSSs[0] = {"S-1", "store", 16, 30, 1, 1, "203.0.113.9", "A-1", "North"};
  const std::string golden =
      "<Total>4</Total><Count>1</Count><MSSs><MSS><MSSID>S-1</MSSID><Name>store</Name><Chnls>16</Chnls>"
      "<KeepAlive>30</KeepAlive><RunningMode>1</RunningMode><Online>1</Online><NATIP>203.0.113.9</NATIP>"
      "<AreaID>A-1</AreaID><AreaName>North</AreaName></MSS></MSSs>";
  EXPECT_EQ(pack_post(319, true, *l), with_content("POST_MSG_GETAREAMSS", true, golden));
  EXPECT_EQ(std::memcmp(decode_content<MSG_GETAREAMSS_RSP_T>("POST_MSG_GETAREAMSS", true, 319, golden).get(), l.get(),
                        sizeof *l),
            0);

  // Two servers with a foreign <Z/> between them; the second has a 30-character id and a
  // 200-character NATIP.
  const std::string two = "<MSS><MSSID>a</MSSID></MSS><Z/><MSS><MSSID>" + std::string(30, 'b') + "</MSSID><NATIP>" +
                          std::string(200, 'n') + "</NATIP></MSS>";
  // Count 3 reads three slots: the first server, the foreign element and the second server.
  auto three = decode_content<MSG_GETAREAMSS_RSP_T>("POST_MSG_GETAREAMSS", true, 319,
                                                    "<Count>3</Count><MSSs>" + two + "</MSSs>");
  EXPECT_STREQ(three->MSSs[0].MSSID, "a");
  // The foreign element's slot stays all zero.
  EXPECT_TRUE(all_zero(&three->MSSs[1], sizeof three->MSSs[1]));
  // 30 characters cut to 23 and 200 cut to 127.
  EXPECT_EQ(std::string(three->MSSs[2].MSSID), std::string(23, 'b'));
  EXPECT_EQ(std::string(three->MSSs[2].NATIP), std::string(127, 'n'));
  // With Count 2 the foreign element takes the second slot and the second
  // server is never read.
  auto only = decode_content<MSG_GETAREAMSS_RSP_T>("POST_MSG_GETAREAMSS", true, 319,
                                                   "<Count>2</Count><MSSs>" + two + "</MSSs>");
  // Slots 1 and 2 are checked together: both must be zero.
  EXPECT_TRUE(all_zero(&only->MSSs[1], 2 * sizeof only->MSSs[1]));
  // Count after the list: Count is read as 3 but every server slot stays zero.
  auto late = decode_content<MSG_GETAREAMSS_RSP_T>("POST_MSG_GETAREAMSS", true, 319,
                                                   "<MSSs>" + two + "</MSSs><Count>3</Count>");
  EXPECT_EQ(late->Count, 3);
  EXPECT_TRUE(all_zero(late->MSSs, sizeof late->MSSs));
}

TEST_F(PlatformServers, StorageServerKinds) {
  // The identifier record: missing, cut, and the kinds that carry it.
  EXPECT_STREQ(decode_content<PT_MSS_ID_T>("POST_MSG_DELMSS", false, 321, "")->MSSID, "");
  PT_MSS_ID_T id{"S-2"};
  // The request of 321, 332 and 333 is the same identifier record; the trailing k names the kind
  // in a failure.
  for (int k : {321, 332, 333}) EXPECT_EQ(content_of(pack_post(k, false, id)), "<MSSID>S-2</MSSID>") << k;
  // Aggregate order: RunningMode, KeepAlive, UTCTime, TimeZone, MCNum.
  MSG_MSSREGISTER_RSP_T reg{2, 30, 1700000000, "UTC", "MC-1"};
  EXPECT_EQ(content_of(pack_post(332, true, reg)),
            "<RunningMode>2</RunningMode><KeepAlive>30</KeepAlive><UTCTime>1700000000</UTCTime><TimeZone>UTC</TimeZone>"
            "<MCNum>MC-1</MCNum>");
  PT_UTCTIME_T now{5};
  EXPECT_EQ(content_of(pack_post(333, true, now)), "<UTCTime>5</UTCTime>");
  MSG_MSSRUNNINGMODECHG_T mode{3};
  EXPECT_EQ(content_of(pack_post(334, false, mode)), "<RunningMode>3</RunningMode>");
  // The mode change answer has empty content.
  EXPECT_EQ(pack_post(334, true, mode), empty_content("POST_MSG_MSSRUNNINGMODECHG", true));

  MSG_ADDMSS_T add{"S-3", "vault", 30, 1, "A-1"};
  EXPECT_EQ(content_of(pack_post(320, false, add)),
            "<MSSID>S-3</MSSID><Name>vault</Name><KeepAlive>30</KeepAlive><RunningMode>1</RunningMode>"
            "<AreaID>A-1</AreaID>");
  // The change request is the add request without AreaID.
  MSG_MODMSS_T mod{"S-3", "vault", 30, 1};
  EXPECT_EQ(content_of(pack_post(322, false, mod)),
            "<MSSID>S-3</MSSID><Name>vault</Name><KeepAlive>30</KeepAlive><RunningMode>1</RunningMode>");

  // One request, three answers.
  MSG_GETMSSCHNLS_REQ_T q{"S-3", 0, 64};
  // One paging request text for all three kinds below.
  const std::string req = "<MSSID>S-3</MSSID><StartRow>0</StartRow><PageSize>64</PageSize>";
  EXPECT_EQ(pack_post(323, false, q), with_content("POST_MSG_GETMSSCHNLS", false, req));
  EXPECT_EQ(pack_post(335, false, q), with_content("POST_MSG_MSSGETCHNLS", false, req));
  EXPECT_EQ(pack_post(340, false, q), with_content("POST_MSG_MSSGETALLMDS", false, req));

  // Two Chnl shapes: five fields in 323's answer, ChannelID alone in 335's.
  const std::string chnl = "<Count>1</Count><Chnls><Chnl><ChannelID>C-1</ChannelID><Name>door</Name>"
                           "<ChnlNo>2</ChnlNo><DevID>D-1</DevID><DevName>gate</DevName></Chnl></Chnls>";
  // Decoded as the five-field shape.
  auto full = decode_content<MSG_GETMSSCHNLS_RSP_T>("POST_MSG_GETMSSCHNLS", true, 323, chnl);
  EXPECT_STREQ(full->Chnls[0].DevName, "gate");
  EXPECT_EQ(full->Chnls[0].ChnlNo, 2);
  // Packed under 324, the five-field answer gives Total 0, since the text set none, followed by
  // the same list.
  EXPECT_EQ(content_of(pack_post(324, true, *full)), "<Total>0</Total>" + chnl);
  // The 335 shape keeps ChannelID alone; the other four fields in the text are dropped.
  auto bare = decode_content<MSG_MSSGETCHNLS_RSP_T>("POST_MSG_MSSGETCHNLS", true, 335, chnl);
  EXPECT_STREQ(bare->Chnls[0].ChannelID, "C-1");
  EXPECT_EQ(content_of(pack_post(335, true, *bare)),
            "<Total>0</Total><Count>1</Count><Chnls><Chnl><ChannelID>C-1</ChannelID></Chnl></Chnls>");
  // Only Count is set, so Total is written as 0.
  auto mds = zeroed<MSG_MSSGETALLMDS_RSP_T>();
  mds->Count = 1;
  mds->MDSs[0] = {"M-1", "relay"};
  EXPECT_EQ(content_of(pack_post(340, true, *mds)),
            "<Total>0</Total><Count>1</Count><MDSs><MDS><MDSID>M-1</MDSID><Name>relay</Name></MDS></MDSs>");
  // Fields in order: MSSID, ExpStr, StartRow, PageSize.
  MSG_LOOKUPMSSCHNLS_REQ_T look{"S-3", "d*", 0, 8};
  EXPECT_EQ(content_of(pack_post(324, false, look)),
            "<MSSID>S-3</MSSID><ExpStr>d*</ExpStr><StartRow>0</StartRow><PageSize>8</PageSize>");

  MSG_MSSGETCHNLDETAIL_REQ_T dq{"S-3", "C-1"};
  EXPECT_EQ(content_of(pack_post(336, false, dq)), "<MSSID>S-3</MSSID><ChannelID>C-1</ChannelID>");
  // Aggregate order: ChannelID, PolicyID, SType, PrerecSec.
  MSG_MSSGETCHNLDETAIL_RSP_T da{"C-1", 4, 1, 10};
  EXPECT_EQ(content_of(pack_post(336, true, da)),
            "<ChannelID>C-1</ChannelID><PolicyID>4</PolicyID><SType>1</SType><PrerecSec>10</PrerecSec>");
  // Fields in order: ChannelID, PolicyChanged.
  MSG_MSSCHNLCHG_T chg{"C-1", 1};
  EXPECT_EQ(content_of(pack_post(339, false, chg)), "<ChannelID>C-1</ChannelID><PolicyChanged>1</PolicyChanged>");

  // The distribution servers' change notice is the envelope alone, both ways,
  // whatever the record holds.
  for (bool answer : {false, true}) {
    // post wraps chg with its size into a record for kind 341 in the given direction.
    MessageRecord r = post(341, answer, &chg, sizeof chg);
    // Dev lives in the envelope and is still written though the content is not.
    std::strcpy(r.dev, "S-3");
    const std::string text = pack_record(r);
    EXPECT_EQ(text, message("POST_MSG_MDSCHG", answer, "<Dev>S-3</Dev><Content></Content>"));
    // Content holding an element is still expected to unpack as no content, with Dev and the id
    // kept.
    Record back = unpack(message("POST_MSG_MDSCHG", answer, "<Dev>S-3</Dev><Content><null>AA==</null></Content>"));
    EXPECT_EQ(back->content, nullptr);
    EXPECT_STREQ(back->dev, "S-3");
    EXPECT_EQ(back->id, 341);
  }
}

// ---- record policies ----------------------------------------------------------------

std::string seg(int enable, int sh, int sm, int ss, int eh, int em, int es, int unused) {
  // Builds one <Seg> with all eight fields in the order the golden needs, the last named unused.
  return "<Seg><Enable>" + std::to_string(enable) + "</Enable><StartH>" + std::to_string(sh) + "</StartH><StartM>" +
         std::to_string(sm) + "</StartM><StartS>" + std::to_string(ss) + "</StartS><EndH>" + std::to_string(eh) +
         "</EndH><EndM>" + std::to_string(em) + "</EndM><EndS>" + std::to_string(es) + "</EndS><unused>" +
         std::to_string(unused) + "</unused></Seg>";
}

// Every day, date and segment is written, whatever Count holds.
TEST_F(PlatformServers, PolicyGoldenWritesEveryFixedEntry) {
  // zeroed leaves all other days, dates and segments at zero, and all of them are written.
  auto p = zeroed<MSG_GETPOLICY_RSP_T>();
  p->PolicyID = 4;
  std::strcpy(p->Name, "nights");
  p->Type = 1;
  p->Policy.Version = 2;
  // Each day's inner Day is set to its index so the seven days can be told apart.
  for (int d = 0; d < 7; d++) p->Policy.Week.Days[d].Day = d;
  // Segment order: Enable, StartH, StartM, StartS, EndH, EndM, EndS, unused.
  p->Policy.Week.Days[0].Segs[0] = {1, 20, 0, 0, 23, 59, 59, 0};
  p->Policy.Week.Days[6].Segs[3] = {1, 0, 30, 0, 6, 0, 0, 7};
  // Count 2, yet the golden below writes all eight date slots.
  p->Policy.Dates.Count = 2;
  p->Policy.Dates.Dates[0].Year = 2026;
  p->Policy.Dates.Dates[0].Mon = 12;
  p->Policy.Dates.Dates[0].Date = 24;
  // 255 is the largest value an 8-bit field can hold.
  p->Policy.Dates.Dates[0].Segs[1] = {1, 0, 0, 0, 255, 0, 0, 0};
  p->Policy.Dates.Dates[1].Year = 2027;
  p->Policy.Dates.Dates[1].Mon = 1;
  p->Policy.Dates.Dates[1].Date = 1;

  // An all-zero segment, used for every slot that was not set.
  const std::string zero = seg(0, 0, 0, 0, 0, 0, 0, 0);
  // Day 0 has its first segment set and three zero ones.
  std::string days = "<Day><Day>0</Day><Segs>" + seg(1, 20, 0, 0, 23, 59, 59, 0) + repeat(zero, 3) + "</Segs></Day>";
  // Days 1 to 5 are four zero segments each.
  for (int d = 1; d < 6; d++) days += "<Day><Day>" + std::to_string(d) + "</Day><Segs>" + repeat(zero, 4) + "</Segs></Day>";
  days += "<Day><Day>6</Day><Segs>" + repeat(zero, 3) + seg(1, 0, 30, 0, 6, 0, 0, 7) + "</Segs></Day>";
  // Two set dates and six zero ones make the eight fixed slots.
  const std::string dates =
      "<Date><Year>2026</Year><Mon>12</Mon><Date>24</Date><Segs>" + zero + seg(1, 0, 0, 0, 255, 0, 0, 0) +
      repeat(zero, 2) + "</Segs></Date><Date><Year>2027</Year><Mon>1</Mon><Date>1</Date><Segs>" + repeat(zero, 4) +
      "</Segs></Date>" + repeat("<Date><Year>0</Year><Mon>0</Mon><Date>0</Date><Segs>" + repeat(zero, 4) +
                                "</Segs></Date>",
                                6);
  const std::string golden = "<PolicyID>4</PolicyID><Name>nights</Name><Type>1</Type><Policy><Version>2</Version>"
                             "<Week><Days>" + days + "</Days></Week><Dates><Count>2</Count><Dates>" + dates +
                             "</Dates></Dates></Policy>";
  EXPECT_EQ(pack_post(326, true, *p), with_content("POST_MSG_GETPOLICY", true, golden));
  // 16 = 8 date items plus the inner Date of each.
  EXPECT_EQ(occurrences(golden, "<Date>"), 8u + 8u);  // items and their inner Date
  // 60 = 7 days times 4 segments plus 8 dates times 4 segments.
  EXPECT_EQ(occurrences(golden, "<Seg>"), 7u * 4 + 8u * 4);
  auto back = decode_content<MSG_GETPOLICY_RSP_T>("POST_MSG_GETPOLICY", true, 326, golden);
  EXPECT_EQ(std::memcmp(back.get(), p.get(), sizeof *p), 0);

  // The same record is the request of adding and changing a policy.
  EXPECT_EQ(pack_post(327, false, *p), with_content("POST_MSG_ADDPOLICY", false, golden));
  // The change request packs the same golden, and decodes back byte for byte below.
  EXPECT_EQ(pack_post(329, false, *p), with_content("POST_MSG_MODPOLICY", false, golden));
  EXPECT_EQ(std::memcmp(decode_content<MSG_GETPOLICY_RSP_T>("POST_MSG_MODPOLICY", false, 329, golden).get(), p.get(),
                        sizeof *p),
            0);
}

TEST_F(PlatformServers, PolicyFixedArraysByPosition) {
  // Small builders for the policy texts; each fills only the fields a case needs.
  auto with_dates = [](const std::string& inner) {
    return "<Policy><Dates>" + inner + "</Dates></Policy>";
  };
  auto date = [](int year) { return "<Date><Year>" + std::to_string(year) + "</Year></Date>"; };
  auto day = [](int d) { return "<Day><Day>" + std::to_string(d) + "</Day></Day>"; };
  auto content = [](const std::string& policy) { return "<PolicyID>1</PolicyID>" + policy; };

  // Three dates fill three slots; Count is what the text says, before or after.
  auto three = decode_content<MSG_GETPOLICY_RSP_T>(
      "POST_MSG_GETPOLICY", true, 326, content(with_dates("<Dates>" + date(1) + date(2) + date(3) + "</Dates><Count>7</Count>")));
  // Unlike the lists, the fixed date slots are filled by position, and Count is taken as written,
  // here after the list.
  EXPECT_EQ(three->Policy.Dates.Count, 7);
  EXPECT_EQ(three->Policy.Dates.Dates[2].Year, 3);
  // Slots 3 to 7 stay zero.
  EXPECT_TRUE(all_zero(&three->Policy.Dates.Dates[3], 5 * sizeof(MSG_POLICY_DATE_T)));

  // Nine dates, five segments and eight days: the extra one is dropped.
  std::string nine;
  // Nine dates for eight slots.
  for (int i = 1; i <= 9; i++) nine += date(i);
  auto over = decode_content<MSG_GETPOLICY_RSP_T>(
      "POST_MSG_GETPOLICY", true, 326,
      content("<Policy><Dates><Dates>" + nine + "</Dates></Dates><Week><Days>" + day(1) + day(2) + day(3) + day(4) +
              day(5) + day(6) + day(7) + "<Day><Day>8</Day><Segs>" + repeat("<Seg><Enable>1</Enable></Seg>", 5) +
              "</Segs></Day></Days></Week></Policy>"));
  // The eighth date fills the last slot; the ninth is dropped.
  EXPECT_EQ(over->Policy.Dates.Dates[7].Year, 8);
  // The seventh day fills the last slot; the eighth day, with its five segments, is dropped, so no
  // Enable is set.
  EXPECT_EQ(over->Policy.Week.Days[6].Day, 7);
  for (const MSG_POLICY_DAY_T& d : over->Policy.Week.Days)
    for (const MSG_POLICY_SEG_T& s : d.Segs) EXPECT_EQ(s.Enable, 0);

  // Five segments with Enable 1 to 5 for four slots.
  std::string five;
  for (int i = 1; i <= 5; i++) five += "<Seg><Enable>" + std::to_string(i) + "</Enable></Seg>";
  auto segs = decode_content<MSG_GETPOLICY_RSP_T>(
      "POST_MSG_GETPOLICY", true, 326,
      content("<Policy><Week><Days><Day><Segs>" + five + "</Segs></Day><Day></Day></Days></Week></Policy>"));
  // The fourth segment holds 4; the fifth is dropped.
  EXPECT_EQ(segs->Policy.Week.Days[0].Segs[3].Enable, 4);
  // A day with no Segs keeps zero segments.
  EXPECT_EQ(segs->Policy.Week.Days[1].Segs[0].Enable, 0);

  // Days are placed by position, whatever their inner Day; a foreign element
  // leaves its slot zero.
  auto placed = decode_content<MSG_GETPOLICY_RSP_T>(
      "POST_MSG_GETPOLICY", true, 326,
      content("<Policy><Week><Days>" + day(5) + "<Other><Day>9</Day></Other>" + day(0) + "</Days></Week></Policy>"));
  // Day 5 lands in slot 0 by position, not in slot 5.
  EXPECT_EQ(placed->Policy.Week.Days[0].Day, 5);
  // The foreign <Other> takes slot 1, and its inner Day 9 is not read.
  EXPECT_EQ(placed->Policy.Week.Days[1].Day, 0);
  // Slot 2 holds day(0), so its Day is 0 here.
  EXPECT_EQ(placed->Policy.Week.Days[2].Day, 0);

  // Bytes keep their low eight bits; a segment with Enable alone; unused read.
  auto bytes = decode_content<MSG_GETPOLICY_RSP_T>(
      "POST_MSG_GETPOLICY", true, 326,
      content("<Policy><Week><Days><Day><Segs><Seg><Enable>1</Enable></Seg><Seg><StartH>300</StartH>"
              "<EndH>-1</EndH><unused>9</unused></Seg></Segs></Day></Days></Week></Policy>"));
  // Points at day 0's four segments.
  const MSG_POLICY_SEG_T* s = bytes->Policy.Week.Days[0].Segs;
  EXPECT_EQ(s[0].Enable, 1);
  // The seven byte fields after Enable are checked in one go, as seven bytes starting at StartH.
  EXPECT_TRUE(all_zero(&s[0].StartH, 7));
  // 300 keeps its low eight bits: 300 minus 256 is 44.
  EXPECT_EQ(s[1].StartH, 44);
  // -1 in eight bits is 255.
  EXPECT_EQ(s[1].EndH, 255);
  EXPECT_EQ(s[1].unused, 9);
  // Packing again writes the stored bytes, 44 and 255, not the values sent.
  EXPECT_NE(content_of(pack_post(326, true, *bytes)).find("<StartH>44</StartH><StartM>0</StartM><StartS>0</StartS>"
                                                          "<EndH>255</EndH>"),
            std::string::npos);

  // No Policy: the head is read, the schedule stays zero.
  auto head = decode_content<MSG_GETPOLICY_RSP_T>("POST_MSG_GETPOLICY", true, 326,
                                                  "<PolicyID>3</PolicyID><Name>n</Name><Type>2</Type>");
  // The head fields are read without any Policy element.
  EXPECT_EQ(head->Type, 2);
  EXPECT_TRUE(all_zero(&head->Policy, sizeof head->Policy));
}

TEST_F(PlatformServers, PolicyKindsAndTheirMirrors) {
  // The identifier: request of reading, deleting and the change notice,
  // answer of adding.
  MSG_GETPOLICY_REQ_T id{12};
  // The identifier is the delete request.
  EXPECT_EQ(pack_post(328, false, id), with_content("POST_MSG_DELPOLICY", false, "<PolicyID>12</PolicyID>"));
  // It is also the change notice request.
  EXPECT_EQ(pack_post(337, false, id), with_content("POST_MSG_POLICYCHG", false, "<PolicyID>12</PolicyID>"));
  // And the add answer.
  EXPECT_EQ(pack_post(327, true, id), with_content("POST_MSG_ADDPOLICY", true, "<PolicyID>12</PolicyID>"));
  EXPECT_EQ(decode_content<MSG_GETPOLICY_REQ_T>("POST_MSG_ADDPOLICY", true, 327, "<PolicyID>12</PolicyID>")->PolicyID,
            12);
  EXPECT_EQ(decode_content<MSG_GETPOLICY_REQ_T>("POST_MSG_POLICYCHG", false, 337, "<PolicyID>13</PolicyID>")->PolicyID,
            13);
  // The change answer and the notice answer are expected to decode as no content even when the
  // text carries a PolicyID.
  EXPECT_EQ(unpack(with_content("POST_MSG_MODPOLICY", true, "<PolicyID>12</PolicyID>"))->content, nullptr);
  EXPECT_EQ(unpack(with_content("POST_MSG_POLICYCHG", true, "<PolicyID>12</PolicyID>"))->content, nullptr);

  auto list = zeroed<MSG_GETPOLICIES_RSP_T>();
  list->Total = 1;
  list->Count = 1;
  // Aggregate order: PolicyID, Name, Type.
  list->Pols[0] = {4, "nights", 1};
  EXPECT_EQ(content_of(pack_post(325, true, *list)),
            "<Total>1</Total><Count>1</Count><Pols><Pol><PolicyID>4</PolicyID><Name>nights</Name><Type>1</Type></Pol>"
            "</Pols>");
  // The list request of 325 is the common paging record.
  PT_PAGING_T page{0, 64};
  EXPECT_EQ(content_of(pack_post(325, false, page)), "<StartRow>0</StartRow><PageSize>64</PageSize>");

  // Fields in order: ChannelID, MSSID.
  MSG_GETCHNLPOLICY_REQ_T cq{"C-1", "S-1"};
  EXPECT_EQ(content_of(pack_post(330, false, cq)), "<ChannelID>C-1</ChannelID><MSSID>S-1</MSSID>");
  // Aggregate order: PolicyID, Name, Level.
  MSG_GETCHNLPOLICY_RSP_T ca{4, "nights", 2};
  EXPECT_EQ(content_of(pack_post(330, true, ca)), "<PolicyID>4</PolicyID><Name>nights</Name><Level>2</Level>");
  // Fields in order: ChannelID, MSSID, PolicyID, Level, SetAllChnl.
  MSG_SETCHNLPOLICY_T set{"C-1", "S-1", 4, 2, 1};
  EXPECT_EQ(content_of(pack_post(331, false, set)),
            "<ChannelID>C-1</ChannelID><MSSID>S-1</MSSID><PolicyID>4</PolicyID><Level>2</Level>"
            "<SetAllChnl>1</SetAllChnl>");
}

}  // namespace
