// Storage hard disks, alarm recording, recordings and IP-SAN of the storage
// servers through the registry: a golden text per family and the cases
// where the kinds differ from the common frame.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform_test_util.h"
#include "protocol/platform/ds_disks.h"
#include "protocol/platform/ds_mss.h"
#include "protocol/platform/ds_records.h"

using namespace pftest;

namespace {

// The fixture lets pack_post and decode_content find each kind in the registry by its number.
class PlatformStorage : public Registered {};

// ---- hard disks and alarm recording -----------------------------------------------

TEST_F(PlatformStorage, DiskListsGolden) {
  // zeroed yields a zero-filled record, so the memcmp below also checks that the slots past Count
  // stay zero after decoding.
  auto idle = zeroed<MSG_GETMSSIDLEHDS_RSP_T>();
  idle->Count = 2;
  // The initialiser order matches the element order in the text: HDName, HDID, TotalSize,
  // UsedSize, Status, FSType.
  idle->HDs[0] = {"sdb", 2, 1000, 10, 1, 3};
  idle->HDs[1] = {"sdc", 3, 2000, 0, 0, 3};
  const std::string hds = "<HDs><HD><HDName>sdb</HDName><HDID>2</HDID><TotalSize>1000</TotalSize>"
                          "<UsedSize>10</UsedSize><Status>1</Status><FSType>3</FSType></HD><HD><HDName>sdc</HDName>"
                          "<HDID>3</HDID><TotalSize>2000</TotalSize><UsedSize>0</UsedSize><Status>0</Status>"
                          "<FSType>3</FSType></HD></HDs>";
  // The answer of kind 342 writes Count and then one HD per counted slot under HDs.
  EXPECT_EQ(pack_post(342, true, *idle), with_content("POST_MSG_GETMSSIDLEHDS", true, "<Count>2</Count>" + hds));
  // Decoding the golden text gives back a byte-identical record, unused disk slots included.
  EXPECT_EQ(std::memcmp(decode_content<MSG_GETMSSIDLEHDS_RSP_T>("POST_MSG_GETMSSIDLEHDS", true, 342,
                                                                "<Count>2</Count>" + hds)
                            .get(),
                        idle.get(), sizeof *idle),
            0);
  // The group's disks lead with GroupID; a Count after HDs reads no disk.
  auto group = zeroed<MSG_GETGROUPHDS_RSP_T>();
  group->GroupID = 7;
  group->Count = 2;
  std::memcpy(group->HDs, idle->HDs, sizeof group->HDs);
  EXPECT_EQ(content_of(pack_post(343, true, *group)), "<GroupID>7</GroupID><Count>2</Count>" + hds);
  // Count itself is still stored as 2, so after this decode the record's Count and its HDs
  // disagree.
  auto late = decode_content<MSG_GETGROUPHDS_RSP_T>("POST_MSG_GETGROUPHDS", true, 343,
                                                    "<GroupID>7</GroupID>" + hds + "<Count>2</Count>");
  EXPECT_EQ(late->GroupID, 7);
  EXPECT_EQ(late->Count, 2);
  EXPECT_TRUE(all_zero(late->HDs, sizeof late->HDs));
  // HDName keeps at most 15 characters, so 20 'h' are cut to 15 rather than being rejected.
  auto cut = decode_content<MSG_GETMSSIDLEHDS_RSP_T>(
      "POST_MSG_GETMSSIDLEHDS", true, 342,
      "<Count>1</Count><HDs><HD><HDName>" + std::string(20, 'h') + "</HDName></HD></HDs>");
  EXPECT_EQ(std::string(cut->HDs[0].HDName), std::string(15, 'h'));
  // The request of kind 343 writes MSSID before GroupID.
  MSG_GETGROUPHDS_REQ_T q{"S-1", 7};
  EXPECT_EQ(content_of(pack_post(343, false, q)), "<MSSID>S-1</MSSID><GroupID>7</GroupID>");
  PT_MSS_ID_T id{"S-1"};
  // Kinds 342 and 346 both use the single MSSID record as their request.
  EXPECT_EQ(content_of(pack_post(342, false, id)), "<MSSID>S-1</MSSID>");
  EXPECT_EQ(content_of(pack_post(346, false, id)), "<MSSID>S-1</MSSID>");
  // The format-progress answer of 346 writes its five fields in declaration order, Percent last.
  MSG_GETHDFMTPROGRESS_RSP_T fmt{"S-1", "sdb", 7, 2, 55};
  EXPECT_EQ(content_of(pack_post(346, true, fmt)),
            "<MSSID>S-1</MSSID><HDName>sdb</HDName><GroupID>7</GroupID><HDID>2</HDID><Percent>55</Percent>");
}

TEST_F(PlatformStorage, DiskGroupAlarmRecordingAndRecordingServers) {
  // One record serves both the add request (344) and the delete request (345), so their Content
  // texts are identical.
  MSG_ADDGROUPHD_T hd{"S-1", 7, 2};
  const std::string c = "<MSSID>S-1</MSSID><GroupID>7</GroupID><HDID>2</HDID>";
  EXPECT_EQ(pack_post(344, false, hd), with_content("POST_MSG_ADDGROUPHD", false, c));
  EXPECT_EQ(pack_post(345, false, hd), with_content("POST_MSG_DELGROUPHD", false, c));
  EXPECT_EQ(decode_content<MSG_ADDGROUPHD_T>("POST_MSG_DELGROUPHD", false, 345, c)->HDID, 2);
  // The answer of 345 carries no fields, only an empty Content.
  EXPECT_EQ(pack_post(345, true, hd), empty_content("POST_MSG_DELGROUPHD", true));

  // The initialiser fills ChannelID, SType, TimeLength, AlarmNo, AlarmType and SubType in the
  // order they are written.
  MSG_MSSALARMREC_T rec{"C-1", 1, 60, 3, 4, 5};
  EXPECT_EQ(content_of(pack_post(347, false, rec)),
            "<ChannelID>C-1</ChannelID><SType>1</SType><TimeLength>60</TimeLength><AlarmNo>3</AlarmNo>"
            "<AlarmType>4</AlarmType><SubType>5</SubType>");
  // Element names must match exactly: TimeLen is not TimeLength, so the field keeps its zero.
  EXPECT_EQ(decode_content<MSG_MSSALARMREC_T>("POST_MSG_MSSALARMREC", false, 347, "<TimeLen>60</TimeLen>")->TimeLength,
            0);

  // At most two recording servers, as Mss items.
  MSG_GETCHNLMSS_RSP_T two{3, {{"S-1", "a"}, {"S-2", "b"}}};
  // Count is written as 3 even though only two Mss items exist; the list is bounded by the two
  // slots, not by Count.
  EXPECT_EQ(content_of(pack_post(348, true, two)),
            "<Count>3</Count><MSSs><Mss><MSSID>S-1</MSSID><Name>a</Name></Mss><Mss><MSSID>S-2</MSSID><Name>b</Name>"
            "</Mss></MSSs>");
  // Each case gives the text to decode and the MSSIDs expected in the two slots, with an empty
  // string meaning the slot stays empty.
  struct Case {
    const char* what;
    std::string content;
    const char* first;
    const char* second;
  } cases[] = {
      {"three items read two",
       "<Count>3</Count><MSSs><Mss><MSSID>x</MSSID></Mss><Mss><Name>" + std::string(40, 'n') +
           "</Name></Mss><Mss><MSSID>z</MSSID></Mss></MSSs>",
       "x", ""},
      {"items named MSS are not read", "<Count>2</Count><MSSs><MSS><MSSID>x</MSSID></MSS><MSS/></MSSs>", "", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    auto d = decode_content<MSG_GETCHNLMSS_RSP_T>("POST_MSG_GETCHNLMSS", true, 348, k.content);
    // Count is taken from its own element, so it is nonzero even when no item was read.
    EXPECT_NE(d->Count, 0);
    EXPECT_STREQ(d->MSSs[0].MSSID, k.first);
    EXPECT_STREQ(d->MSSs[1].MSSID, k.second);
  }
  // The 40-character Name of the second item is cut to 31.
  EXPECT_EQ(std::string(decode_content<MSG_GETCHNLMSS_RSP_T>("POST_MSG_GETCHNLMSS", true, 348, cases[0].content)
                            ->MSSs[1]
                            .Name),
            std::string(31, 'n'));

  // The channel identifier request: written when there is content and no
  // error, otherwise an empty Content.
  PT_CHANNEL_ID_T ch{"C-1"};
  EXPECT_EQ(pack_post(348, false, ch), with_content("POST_MSG_GETCHNLMSS", false, "<ChannelID>C-1</ChannelID>"));
  // A request record built without content packs to an empty Content.
  EXPECT_EQ(pack_record(post(348, false)), empty_content("POST_MSG_GETCHNLMSS", false));
  MessageRecord failed = post(348, false, &ch, sizeof ch);
  failed.err = 2;
  // A nonzero err also suppresses the ChannelID, even though content is present.
  EXPECT_EQ(pack_record(failed), empty_content("POST_MSG_GETCHNLMSS", false));
  PT_CHANNEL_ID_T empty{};
  // An empty identifier is still written, as an empty element.
  EXPECT_EQ(content_of(pack_post(348, false, empty)), "<ChannelID></ChannelID>");
}

// ---- recordings and IP-SAN ------------------------------------------------------------

// State is the list under Content and a number inside each St of the answer;
// the request's St items carry ChannelID alone.
TEST_F(PlatformStorage, RecordStateGoldenNamesStateTwice) {
  // The answer's outer State is the list and each St carries its own inner State number, so the
  // same element name appears at two levels.
  auto ans = zeroed<MSG_GETRECORDSTATE_RSP_T>();
  std::strcpy(ans->MSSID, "S-1");
  ans->Count = 2;
  ans->State[0] = {"C-1", 1};
  ans->State[1] = {"C-2", 0};
  const std::string golden = "<MSSID>S-1</MSSID><Count>2</Count><State><St><ChannelID>C-1</ChannelID><State>1</State>"
                             "</St><St><ChannelID>C-2</ChannelID><State>0</State></St></State>";
  // Kind 350 is POST_MSG_GETRECORDSTATE; the answer writes MSSID, Count and then one St per
  // counted slot.
  EXPECT_EQ(pack_post(350, true, *ans), with_content("POST_MSG_GETRECORDSTATE", true, golden));
  EXPECT_EQ(std::memcmp(decode_content<MSG_GETRECORDSTATE_RSP_T>("POST_MSG_GETRECORDSTATE", true, 350, golden).get(),
                        ans.get(), sizeof *ans),
            0);
  // An St without an inner State still fills its ChannelID and leaves the number at 0.
  auto no_state = decode_content<MSG_GETRECORDSTATE_RSP_T>(
      "POST_MSG_GETRECORDSTATE", true, 350, "<Count>1</Count><State><St><ChannelID>C-3</ChannelID></St></State>");
  EXPECT_STREQ(no_state->State[0].ChannelID, "C-3");
  EXPECT_EQ(no_state->State[0].State, 0);

  // The request's St items carry only ChannelID, so the request layout has no per-channel state
  // number to write.
  auto req = zeroed<MSG_GETRECORDSTATE_REQ_T>();
  std::strcpy(req->MSSID, "S-1");
  req->Count = 1;
  std::strcpy(req->State[0].ChannelID, "C-1");
  EXPECT_EQ(content_of(pack_post(350, false, *req)),
            "<MSSID>S-1</MSSID><Count>1</Count><State><St><ChannelID>C-1</ChannelID></St></State>");
  // Decoding the answer text with the request layout reads the ChannelIDs and skips the inner
  // State numbers.
  auto read = decode_content<MSG_GETRECORDSTATE_REQ_T>("POST_MSG_GETRECORDSTATE", false, 350, golden);
  EXPECT_EQ(read->Count, 2);
  EXPECT_STREQ(read->State[0].ChannelID, "C-1");
  EXPECT_STREQ(read->State[1].ChannelID, "C-2");
  // Only the two read slots change; the 62 slots from index 2 onward remain zero.
  EXPECT_TRUE(all_zero(&read->State[2], 62 * sizeof read->State[2]));
}

TEST_F(PlatformStorage, RecordingListAndIpsan) {
  // The fields are MSSID, ChannelID, FileType, RecType, UTCBegin, UTCEnd, StartRow and PageSize,
  // written in that order.
  MSG_GETRECORDLIST_REQ_T q{"S-1", "C-1", 1, 2, 1700000000, 1700003600, 0, 100};
  const std::string qc = "<MSSID>S-1</MSSID><ChannelID>C-1</ChannelID><FileType>1</FileType><RecType>2</RecType>"
                         "<UTCBegin>1700000000</UTCBegin><UTCEnd>1700003600</UTCEnd><StartRow>0</StartRow>"
                         "<PageSize>100</PageSize>";
  EXPECT_EQ(content_of(pack_post(349, false, q)), qc);
  EXPECT_EQ(decode_content<MSG_GETRECORDLIST_REQ_T>("POST_MSG_GETRECORDLIST", false, 349, qc)->PageSize, 100);

  // Total is the full number of matches and Count is the number of Records carried in this page.
  auto list = zeroed<MSG_GETRECORDLIST_RSP_T>();
  list->Total = 500;
  list->Count = 1;
  list->Records[0] = {1, 4096, 1700000000, 1700000600, "seg=1"};
  const std::string rec = "<Records><Rec><Type>1</Type><Size>4096</Size><Begin>1700000000</Begin>"
                          "<End>1700000600</End><Property>seg=1</Property></Rec></Records>";
  EXPECT_EQ(content_of(pack_post(349, true, *list)), "<Total>500</Total><Count>1</Count>" + rec);
  // As with the disk groups, a Count that comes after the Records list leaves every record slot
  // zero while Total and Count are still read.
  auto late = decode_content<MSG_GETRECORDLIST_RSP_T>("POST_MSG_GETRECORDLIST", true, 349,
                                                      "<Total>500</Total>" + rec + "<Count>1</Count>");
  EXPECT_EQ(late->Total, 500);
  EXPECT_EQ(late->Count, 1);
  EXPECT_TRUE(all_zero(late->Records, sizeof late->Records));
  auto prop = decode_content<MSG_GETRECORDLIST_RSP_T>(
      "POST_MSG_GETRECORDLIST", true, 349,
      "<Count>1</Count><Records><Rec><Property>" + std::string(200, 'p') + "</Property></Rec></Records>");
  // Property keeps at most 127 characters, so 200 'p' come back as 127.
  EXPECT_EQ(std::string(prop->Records[0].Property), std::string(127, 'p'));

  // The capability's element is all lower case.
  MSG_TESTISCSICAP_RSP_T cap{1};
  // The capability is written as lower-case exist.
  EXPECT_EQ(content_of(pack_post(352, true, cap)), "<exist>1</exist>");
  // On decoding, Exist does not match exist, so the field stays 0.
  EXPECT_EQ(decode_content<MSG_TESTISCSICAP_RSP_T>("POST_MSG_TESTISCSICAP", true, 352, "<Exist>1</Exist>")->exist, 0);

  // The initiator name: answer of 353, request of 354.
  MSG_GETINITIATORNAME_RSP_T init{"S-1", "iqn.2026-12.example:s1"};
  const std::string ic = "<MSSID>S-1</MSSID><InitiatorName>iqn.2026-12.example:s1</InitiatorName>";
  // The same record is the answer of 353 and the request of 354, so both write identical Content.
  EXPECT_EQ(pack_post(353, true, init), with_content("POST_MSG_GETINITIATORNAME", true, ic));
  EXPECT_EQ(pack_post(354, false, init), with_content("POST_MSG_SETINITIATORNAME", false, ic));
  // The answer of 354 is empty.
  EXPECT_EQ(pack_post(354, true, init), empty_content("POST_MSG_SETINITIATORNAME", true));
  auto long_name = decode_content<MSG_GETINITIATORNAME_RSP_T>(
      "POST_MSG_SETINITIATORNAME", false, 354, "<InitiatorName>" + std::string(128, 'q') + "</InitiatorName>");
  // Exactly 128 characters are still cut to 127, leaving room for the terminator.
  EXPECT_EQ(std::string(long_name->InitiatorName), std::string(127, 'q'));

  // Hosts: one record to delete a host and to ask for its targets.
  MSG_DELIPSANHOST_T host{"S-1", "192.0.2.20"};
  const std::string hc = "<MSSID>S-1</MSSID><HostIP>192.0.2.20</HostIP>";
  // Kinds 357 and 358 share this request record, so their Content texts are identical.
  EXPECT_EQ(pack_post(357, false, host), with_content("POST_MSG_DELIPSANHOST", false, hc));
  EXPECT_EQ(pack_post(358, false, host), with_content("POST_MSG_GETHOSTTARGETS", false, hc));
  auto long_ip = decode_content<MSG_DELIPSANHOST_T>("POST_MSG_GETHOSTTARGETS", false, 358,
                                                    "<HostIP>" + std::string(200, '9') + "</HostIP>");
  // HostIP keeps at most 127 characters.
  EXPECT_EQ(std::string(long_ip->HostIP), std::string(127, '9'));
  MSG_ADDIPSANHOST_T add{"S-1", "192.0.2.20", 3260};
  // Adding a host writes the delete record's two fields and then HostPort.
  EXPECT_EQ(content_of(pack_post(356, false, add)), hc + "<HostPort>3260</HostPort>");
  MSG_GETIPSANHOSTS_RSP_T hosts{1, {{"192.0.2.20", 3260}}};
  // The host list wraps each entry in IPSAN items under IPSANS.
  EXPECT_EQ(content_of(pack_post(355, true, hosts)),
            "<Count>1</Count><IPSANS><IPSAN><HostIP>192.0.2.20</HostIP><HostPort>3260</HostPort></IPSAN></IPSANS>");

  // Targets are `target` items, all lower case.
  MSG_GETHOSTTARGETS_RSP_T targets{1, {{"iqn.t1", 1}}};
  EXPECT_EQ(content_of(pack_post(358, true, targets)),
            "<Count>1</Count><Targets><target><TargetName>iqn.t1</TargetName><State>1</State></target></Targets>");
  // Capitalised Target items are not matched, so Count reads 1 while every Targets slot stays
  // zero.
  auto upper = decode_content<MSG_GETHOSTTARGETS_RSP_T>(
      "POST_MSG_GETHOSTTARGETS", true, 358, "<Count>1</Count><Targets><Target><State>1</State></Target></Targets>");
  EXPECT_EQ(upper->Count, 1);
  EXPECT_TRUE(all_zero(upper->Targets, sizeof upper->Targets));
  MSG_DISABLETARGET_T dis{"S-1", 1, "192.0.2.20", "iqn.t1"};
  // The disable request writes MSSID, Disable, HostIP and TargetName in that order.
  EXPECT_EQ(content_of(pack_post(359, false, dis)),
            "<MSSID>S-1</MSSID><Disable>1</Disable><HostIP>192.0.2.20</HostIP><TargetName>iqn.t1</TargetName>");
}

}  // namespace
