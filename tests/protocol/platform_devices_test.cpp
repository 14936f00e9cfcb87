// Devices, device search and channels of the platform through the registry:
// a golden text per family and the cases where the kinds differ from the
// common frame.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform_test_util.h"
#include "protocol/platform/ds_channels.h"
#include "protocol/platform/ds_devices.h"
#include "protocol/platform/ds_search.h"

using namespace pftest;

namespace {

// Fixture for the device tests; each test here gets its setup from Registered.
class PlatformDevices : public Registered {};

// ---- devices ---------------------------------------------------------------------

// A device list item is a `Dev` element, and so is the envelope's device
// text: each is read only at its own level.
TEST_F(PlatformDevices, DeviceListGoldenBesideTheEnvelopesDev) {
  // zeroed gives a zero-filled record, so every list slot and field the test does not set packs as
  // zero or an empty element.
  auto l = zeroed<MSG_GETAREADEV_RSP_T>();
  l->Total = 9;
  l->Count = 1;
  MSG_GETAREADEV_ITEM_T& d = l->Devs[0];
  std::strcpy(d.DevID, "D-1");
  std::strcpy(d.Name, "gate");
  d.Proto = 2;
  d.ConnType = 1;
  d.CTime = 1700000000;
  d.KeepAlive = 30;
  d.Online = 1;
  d.AvChnl = 4;
  d.DevPort = 8000;
  std::strcpy(d.DevIP, "192.0.2.7");
  std::strcpy(d.UserName, "admin");
  // The ampersand in the password is packed as &amp; in the item.
  std::strcpy(d.UserPasswd, "p&w");
  std::strcpy(d.AreaID, "A-1");
  // post wraps the list as an answer for id 289. The dev text set on the record is packed as the
  // envelope's Dev element ahead of Content.
  MessageRecord r = post(289, true, l.get(), sizeof *l);
  std::strcpy(r.dev, "NVR-1");
  const std::string item =
      "<Dev><DevID>D-1</DevID><Name>gate</Name><Proto>2</Proto><ConnType>1</ConnType><CTime>1700000000</CTime>"
      "<KeepAlive>30</KeepAlive><Online>1</Online><AvChnl>4</AvChnl><AiChnl>0</AiChnl><AoChnl>0</AoChnl>"
      "<DsChnl>0</DsChnl><AuChnl>0</AuChnl><DevPort>8000</DevPort><DevIP>192.0.2.7</DevIP><ProtoName></ProtoName>"
      "<HwID></HwID><UserName>admin</UserName><UserPasswd>p&amp;w</UserPasswd><AGWID></AGWID><MDSID></MDSID>"
      "<AreaID>A-1</AreaID><AGWName></AGWName><MDSName></MDSName><AreaName></AreaName><Description></Description>"
      "</Dev>";
  const std::string golden = message(
      "POST_MSG_GETAREADEV", true,
      "<Dev>NVR-1</Dev><Content><Total>9</Total><Count>1</Count><Devs>" + item + "</Devs></Content>");
  EXPECT_EQ(pack_record(r), golden);
  Record back = unpack(golden);
  ASSERT_TRUE(back);
  EXPECT_STREQ(back->dev, "NVR-1");
  const auto* got = content_as<MSG_GETAREADEV_RSP_T>(back);
  ASSERT_NE(got, nullptr);
  // The content must decode to the same bytes as the packed list even though an envelope Dev sits
  // beside the item Dev elements.
  EXPECT_EQ(std::memcmp(got, l.get(), sizeof *l), 0);

  // Without the envelope's Dev the item does not stand in for it, and a Dev
  // directly under Content is no item.
  Record no_env = unpack(with_content("POST_MSG_GETAREADEV", true,
                                      "<Count>1</Count><Dev><DevID>X</DevID></Dev><Devs>" + item + "</Devs>"));
  // The envelope dev stays empty. The item inside Devs is still read, and the Dev placed directly
  // under Content does not take its slot.
  EXPECT_STREQ(no_env->dev, "");
  EXPECT_STREQ(content_as<MSG_GETAREADEV_RSP_T>(no_env)->Devs[0].DevID, "D-1");
  // The lookup answers with the same list.
  r.id = 299;
  EXPECT_EQ(pack_record(r), message("POST_MSG_LOOKUPDEV", true,
                                    "<Dev>NVR-1</Dev><Content><Total>9</Total><Count>1</Count><Devs>" + item +
                                        "</Devs></Content>"));
}

TEST_F(PlatformDevices, DeviceListItemsByPositionAndCount) {
  const std::string a = "<Dev><DevID>a</DevID></Dev>", b = "<Dev><DevID>b</DevID></Dev>",
                    c = "<Dev><DevID>c</DevID></Dev>";
  struct Case {
    const char* what;
    std::string content;
    int32_t count;
    const char* ids[3];
  } cases[] = {
      {"three items and Count 2 fill two", "<Count>2</Count><Devs>" + a + b + c + "</Devs>", 2, {"a", "b", ""}},
      {"a foreign element uses up its slot", "<Count>3</Count><Devs>" + a + "<X/>" + b + "</Devs>", 3, {"a", "", "b"}},
      {"Devs before Count fills nothing", "<Devs>" + a + b + "</Devs><Count>2</Count>", 2, {"", "", ""}},
      {"a count above the cap is kept", "<Count>65</Count><Devs>" + a + "</Devs>", 65, {"a", "", ""}},
  };
  for (const Case& c0 : cases) {
    SCOPED_TRACE(c0.what);
    // decode_content takes the message name, direction, id and content, and returns the decoded
    // record.
    auto l = decode_content<MSG_GETAREADEV_RSP_T>("POST_MSG_GETAREADEV", true, 289, c0.content);
    EXPECT_EQ(l->Count, c0.count);
    // Only the first three slots are checked; the streamed index shows which slot failed.
    for (int i = 0; i < 3; i++) EXPECT_STREQ(l->Devs[i].DevID, c0.ids[i]) << i;
  }
}

TEST_F(PlatformDevices, DeviceRecordsAndTheirSharedPairs) {
  // One device record for adding and for adding a found one; both answers
  // are the envelope alone.
  MSG_ADDDEV_T add{};
  std::strcpy(add.DevID, "D-2");
  // A 127-character DevIP is packed whole, as the find below checks.
  std::strcpy(add.DevIP, std::string(127, 'i').c_str());
  std::strcpy(add.UserPasswd, "secret");
  std::strcpy(add.MSSID, "S-1");
  // The content packed for id 290 is reused as the expected content for id 298, so both requests
  // must pack one record the same way.
  const std::string content = content_of(pack_post(290, false, add));
  EXPECT_EQ(pack_post(298, false, add), with_content("POST_MSG_ADDSEARCHDEV", false, content));
  EXPECT_NE(content.find("<DevIP>" + std::string(127, 'i') + "</DevIP>"), std::string::npos);
  EXPECT_NE(content.find("<UserPasswd>secret</UserPasswd><AGWID></AGWID><MDSID></MDSID><MSSID>S-1</MSSID>"),
            std::string::npos);
  auto back = decode_content<MSG_ADDDEV_T>("POST_MSG_ADDSEARCHDEV", false, 298, content);
  EXPECT_EQ(std::memcmp(back.get(), &add, sizeof add), 0);
  for (const char* name : {"POST_MSG_ADDDEV", "POST_MSG_ADDSEARCHDEV"}) {
    // The answer texts carry a DevID, yet unpacking them gives no content, because these answers
    // are the envelope alone.
    Record ans = unpack(with_content(name, true, "<DevID>D-2</DevID>"));
    EXPECT_EQ(ans->content, nullptr) << name;
  }
  // A 128-character DevIP decodes with 127 characters kept.
  auto cut = decode_content<MSG_ADDDEV_T>("POST_MSG_ADDDEV", false, 290, "<DevIP>" + std::string(128, 'i') + "</DevIP>");
  EXPECT_EQ(std::string(cut->DevIP), std::string(127, 'i'));

  // Deleting a device, generating its channel names and a gateway's device
  // change notice carry one device identifier under their own names.
  PT_DEV_ID_T id{"D-3"};
  const struct {
    int id;
    const char* name;
  } by_dev[] = {{292, "POST_MSG_DELDEV"}, {294, "POST_MSG_GENDEVCHNLSNAME"}, {369, "POST_MSG_AGWDEVCHG"}};
  for (const auto& k : by_dev) {
    SCOPED_TRACE(k.name);
    // Each of the three requests carries only the DevID under its own message name; the answers
    // pack as the envelope alone.
    EXPECT_EQ(pack_post(k.id, false, id), with_content(k.name, false, "<DevID>D-3</DevID>"));
    EXPECT_STREQ(decode_content<PT_DEV_ID_T>(k.name, false, k.id, "<DevID>D-3</DevID>")->DevID, "D-3");
    EXPECT_EQ(pack_post(k.id, true, id), empty_content(k.name, true));
  }

  // A change has no channel counts and ends with UpdateChnlName; the channel
  // count request spells AVCount.
  MSG_MODDEV_T mod{};
  std::strcpy(mod.DevID, "D-4");
  mod.UpdateChnlName = 1;
  // The golden text lists the change fields in order: no channel counts, and UpdateChnlName last.
  EXPECT_EQ(content_of(pack_post(293, false, mod)),
            "<DevID>D-4</DevID><Name></Name><Proto>0</Proto><ConnType>0</ConnType><KeepAlive>0</KeepAlive>"
            "<DevPort>0</DevPort><DevIP></DevIP><UserName></UserName><UserPasswd></UserPasswd><AGWID></AGWID>"
            "<MDSID></MDSID><AreaID></AreaID><Description></Description><UpdateChnlName>1</UpdateChnlName>");
  // Element names are matched exactly: AvCount is ignored and AVCount supplies 4.
  auto av = decode_content<MSG_SETDEVAVCHNLS_T>("POST_MSG_SETDEVAVCHNLS", false, 295,
                                                "<DevID>D-5</DevID><AvCount>3</AvCount><AVCount>4</AVCount>");
  EXPECT_EQ(av->AVCount, 4);
  // The aggregate values follow the field order AreaID, Recursion, ExpStr, StartRow, PageSize,
  // which is also the packing order checked below.
  MSG_LOOKUPDEV_REQ_T look{"A-1", 1, "cam*", 0, 20};
  EXPECT_EQ(content_of(pack_post(299, false, look)),
            "<AreaID>A-1</AreaID><Recursion>1</Recursion><ExpStr>cam*</ExpStr><StartRow>0</StartRow>"
            "<PageSize>20</PageSize>");
  PT_AREA_PAGING_T page{"A-1", 1, 40, 20};
  // The area paging record packs like the lookup request without ExpStr.
  EXPECT_EQ(content_of(pack_post(289, false, page)),
            "<AreaID>A-1</AreaID><Recursion>1</Recursion><StartRow>40</StartRow><PageSize>20</PageSize>");
}

// ---- device search and batch add ----------------------------------------------------

TEST_F(PlatformDevices, SearchGoldenAndBatch) {
  auto s = zeroed<MSG_GETSEARCHDEV_RSP_T>();
  s->Total = 3;
  s->Count = 1;
  MSG_GETSEARCHDEV_ITEM_T& f = s->Devs[0];
  std::strcpy(f.Name, "cam");
  f.Proto = 1;
  f.Type = 5;
  f.EncChnls = 2;
  std::strcpy(f.DevIP, "192.0.2.9");
  f.DevPort = 80;
  std::strcpy(f.HwID, "H9");
  std::strcpy(f.DevVer, "2.1");
  f.Added = 1;
  const std::string golden =
      "<Total>3</Total><Count>1</Count><Devs><Dev><Name>cam</Name><Proto>1</Proto><Type>5</Type>"
      "<EncChnls>2</EncChnls><DevIP>192.0.2.9</DevIP><DevPort>80</DevPort><HwID>H9</HwID><DevVer>2.1</DevVer>"
      "<Added>1</Added></Dev></Devs>";
  EXPECT_EQ(pack_post(297, true, *s), with_content("POST_MSG_GETSEARCHDEV", true, golden));
  Record back = unpack(with_content("POST_MSG_GETSEARCHDEV", true, golden));
  EXPECT_EQ(back->is_response, 1);  // the item's Type is not the envelope's
  EXPECT_EQ(std::memcmp(content_as<MSG_GETSEARCHDEV_RSP_T>(back), s.get(), sizeof *s), 0);

  // Count 100: only 64 Dev items are packed, and decoding keeps Count 100.
  s->Count = 100;
  std::string text = pack_post(297, true, *s);
  EXPECT_EQ(occurrences(text, "<Dev>"), 64u);
  EXPECT_EQ(decode_as<MSG_GETSEARCHDEV_RSP_T>(text, 297)->Count, 100);
  // Devs before Count: Count is read but the item is skipped, so Name stays empty.
  auto late = decode_content<MSG_GETSEARCHDEV_RSP_T>("POST_MSG_GETSEARCHDEV", true, 297,
                                                     "<Devs><Dev><Name>x</Name></Dev></Devs><Count>1</Count>");
  EXPECT_EQ(late->Count, 1);
  EXPECT_STREQ(late->Devs[0].Name, "");

  MSG_SEARCHDEV_REQ_T start{4, "G-1"};
  EXPECT_EQ(content_of(pack_post(296, false, start)), "<Proto>4</Proto><AGWID>G-1</AGWID>");
  MSG_SEARCHDEV_RSP_T found{7, 4, "G-1"};
  EXPECT_EQ(content_of(pack_post(296, true, found)), "<Count>7</Count><Proto>4</Proto><AGWID>G-1</AGWID>");
  MSG_GETSEARCHDEV_REQ_T page{4, "G-1", 0, 64};
  EXPECT_EQ(content_of(pack_post(297, false, page)),
            "<Proto>4</Proto><AGWID>G-1</AGWID><StartRow>0</StartRow><PageSize>64</PageSize>");

  // The batch names its first identifier, increment and count in place of
  // DevID; an answer with an error carries nothing and decodes to zero.
  MSG_ADDDEVS_REQ_T batch{};
  std::strcpy(batch.StartDevID, "D-100");
  batch.Incr = 1;
  batch.Count = 10;
  std::strcpy(batch.UserPasswd, "pw");
  const std::string bc = content_of(pack_post(291, false, batch));
  // The batch content must start with StartDevID and place Incr and Count after Name, and it must
  // have no DevID element at all.
  EXPECT_EQ(bc.find("<StartDevID>D-100</StartDevID><Name></Name><Incr>1</Incr><Count>10</Count><Proto>0</Proto>"),
            0u);
  EXPECT_EQ(bc.find("<DevID>"), std::string::npos);
  // The batch request decodes back to the same bytes as the record packed.
  EXPECT_EQ(std::memcmp(decode_content<MSG_ADDDEVS_REQ_T>("POST_MSG_ADDDEVS", false, 291, bc).get(), &batch,
                        sizeof batch),
            0);
  MSG_ADDDEVS_RSP_T added{10};
  MessageRecord r = post(291, true, &added, sizeof added);
  // An error code makes the answer pack as the envelope with error 5, without the Count of 10.
  r.err = 5;
  const std::string failed = pack_record(r);
  EXPECT_EQ(failed, empty_content("POST_MSG_ADDDEVS", true, 5));
  Record f_back = unpack(failed);
  EXPECT_EQ(f_back->err, 5);
  // After unpacking, the error is 5, content_as still yields a record, and its Count is zero.
  EXPECT_EQ(content_as<MSG_ADDDEVS_RSP_T>(f_back)->Count, 0);
}

// ---- channels --------------------------------------------------------------------

TEST_F(PlatformDevices, ChannelListGoldenAndCuts) {
  auto l = zeroed<MSG_GETDEVCHNL_RSP_T>();
  l->Total = 2;
  l->Count = 1;
  MSG_GETDEVCHNL_ITEM_T& c = l->Chnls[0];
  std::strcpy(c.ChannelID, "C-1");
  std::strcpy(c.Name, "door");
  c.ChnlNo = 1;
  c.HasPTZ = 1;
  std::strcpy(c.DevID, "D-1");
  std::strcpy(c.MSSID1, "S-1");
  std::strcpy(c.MSSName1, "store");
  const std::string golden =
      "<Total>2</Total><Count>1</Count><Chnls><Chnl><ChannelID>C-1</ChannelID><Name>door</Name><ChnlNo>1</ChnlNo>"
      "<HasPTZ>1</HasPTZ><AlarmBypass>0</AlarmBypass><DevID>D-1</DevID><MSSID1>S-1</MSSID1><MSSID2></MSSID2>"
      "<MSSName1>store</MSSName1><MSSName2></MSSName2></Chnl></Chnls>";
  EXPECT_EQ(pack_post(300, true, *l), with_content("POST_MSG_GETDEVCHNL", true, golden));
  // The channel lookup answer (304) packs the same list as the device channel answer (300).
  EXPECT_EQ(pack_post(304, true, *l), with_content("POST_MSG_LOOKUPCHNL", true, golden));
  EXPECT_EQ(std::memcmp(decode_content<MSG_GETDEVCHNL_RSP_T>("POST_MSG_LOOKUPCHNL", true, 304, golden).get(),
                        l.get(), sizeof *l),
            0);

  // MSSName1 keeps 31 of 40 characters. The foreign <Y/> uses up slot 1, which stays all zero.
  // ChannelID keeps 23 of 30 characters in slot 2.
  auto cut = decode_content<MSG_GETDEVCHNL_RSP_T>(
      "POST_MSG_GETDEVCHNL", true, 300,
      "<Count>3</Count><Chnls><Chnl><MSSName1>" + std::string(40, 'm') + "</MSSName1></Chnl><Y/><Chnl><ChannelID>" +
          std::string(30, 'c') + "</ChannelID></Chnl></Chnls>");
  EXPECT_EQ(std::string(cut->Chnls[0].MSSName1), std::string(31, 'm'));
  EXPECT_TRUE(all_zero(&cut->Chnls[1], sizeof cut->Chnls[1]));
  EXPECT_EQ(std::string(cut->Chnls[2].ChannelID), std::string(23, 'c'));
  // Chnls before Count: Total and Count are read, but the item is skipped, so ChnlNo stays 0.
  auto late = decode_content<MSG_GETDEVCHNL_RSP_T>("POST_MSG_GETDEVCHNL", true, 300,
                                                   "<Chnls><Chnl><ChnlNo>4</ChnlNo></Chnl></Chnls><Total>5</Total>"
                                                   "<Count>1</Count>");
  EXPECT_EQ(late->Total, 5);
  EXPECT_EQ(late->Count, 1);
  EXPECT_EQ(late->Chnls[0].ChnlNo, 0);
}

TEST_F(PlatformDevices, ChannelRequests) {
  // The aggregate follows the field order ChannelID, Name, ChnlNo, HasPTZ, AlarmBypass, DevID,
  // MSSID1, MSSID2, matching the packed content.
  MSG_ADDCHNL_T add{"C-2", "yard", 2, 0, 1, "D-1", "S-1", "S-2"};
  const std::string add_content =
      "<ChannelID>C-2</ChannelID><Name>yard</Name><ChnlNo>2</ChnlNo><HasPTZ>0</HasPTZ><AlarmBypass>1</AlarmBypass>"
      "<DevID>D-1</DevID><MSSID1>S-1</MSSID1><MSSID2>S-2</MSSID2>";
  EXPECT_EQ(pack_post(301, false, add), with_content("POST_MSG_ADDCHNL", false, add_content));
  // A change has no DevID: one in the text is not read.
  auto mod = decode_content<MSG_MODCHNL_T>("POST_MSG_MODCHNL", false, 303, add_content);
  // The expected change record has no DevID field, so the D-1 in the text cannot appear anywhere
  // in it.
  MSG_MODCHNL_T want{"C-2", "yard", 2, 0, 1, "S-1", "S-2"};
  EXPECT_EQ(std::memcmp(mod.get(), &want, sizeof want), 0);
  // The change packs as the add content without the DevID element.
  EXPECT_EQ(content_of(pack_post(303, false, want)),
            "<ChannelID>C-2</ChannelID><Name>yard</Name><ChnlNo>2</ChnlNo><HasPTZ>0</HasPTZ>"
            "<AlarmBypass>1</AlarmBypass><MSSID1>S-1</MSSID1><MSSID2>S-2</MSSID2>");

  MSG_GETDEVCHNL_REQ_T q{"D-1", 1, 0, 64};
  // Type sits between DevID and the paging fields in the channel list request, and the lookup puts
  // ExpStr before Type.
  EXPECT_EQ(content_of(pack_post(300, false, q)),
            "<DevID>D-1</DevID><Type>1</Type><StartRow>0</StartRow><PageSize>64</PageSize>");
  MSG_LOOKUPCHNL_REQ_T look{"D-1", "do*", 1, 0, 64};
  EXPECT_EQ(content_of(pack_post(304, false, look)),
            "<DevID>D-1</DevID><ExpStr>do*</ExpStr><Type>1</Type><StartRow>0</StartRow><PageSize>64</PageSize>");

  // A channel is deleted by its identifier; the answer is the envelope.
  PT_CHANNEL_ID_T id{"C-2"};
  EXPECT_EQ(pack_post(302, false, id), with_content("POST_MSG_DELCHNL", false, "<ChannelID>C-2</ChannelID>"));
  // A 30-character ChannelID decodes with 23 kept.
  auto del = decode_content<PT_CHANNEL_ID_T>("POST_MSG_DELCHNL", false, 302,
                                             "<ChannelID>" + std::string(30, 'c') + "</ChannelID>");
  EXPECT_EQ(std::string(del->ChannelID), std::string(23, 'c'));
  // The delete answer packs as the envelope alone, and unpacking such an answer gives a null
  // content.
  EXPECT_EQ(pack_post(302, true, id), empty_content("POST_MSG_DELCHNL", true));
  EXPECT_EQ(unpack(empty_content("POST_MSG_DELCHNL", true))->content, nullptr);
}

}  // namespace
