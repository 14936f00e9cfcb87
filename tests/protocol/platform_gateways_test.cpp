// Access gateways, media URLs, channel parameters and URL paths through the
// registry: a golden text per family and the cases where the kinds differ
// from the common frame.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "platform_test_util.h"
#include "protocol/platform/ds_agw.h"
#include "protocol/platform/ds_media.h"
#include "protocol/platform/mc_servers.h"

using namespace pftest;

namespace {

class PlatformGateways : public Registered {};

// ---- access gateways -----------------------------------------------------------------

TEST_F(PlatformGateways, GatewayDevicesGoldenBesideTheEnvelopesDev) {
  // Starts from an all-zero record so the whole-struct memcmp below also covers unused device
  // slots and padding, which decoding must leave zero as well.
  auto l = zeroed<MSG_GETAGWDEVS_RSP_T>();
  // Total 3 is packed as written, while Count 1 decides how many Dev elements come out: the golden
  // holds a single Dev.
  l->Total = 3;
  l->Count = 1;
  l->Devs[0] = {"D-1", "cam", 1, 2, "ONVIF", "192.0.2.30", 80, "admin", "", "North"};
  const std::string devs =
      "<Total>3</Total><Count>1</Count><Devs><Dev><DevID>D-1</DevID><Name>cam</Name><Online>1</Online>"
      "<Proto>2</Proto><ProtoName>ONVIF</ProtoName><DevIP>192.0.2.30</DevIP><DevPort>80</DevPort>"
      "<UserName>admin</UserName><UserPasswd></UserPasswd><AreaName>North</AreaName></Dev></Devs>";
  // 364 and 365 share this answer layout, and only the message name differs, chosen by the ternary
  // below.
  for (int id : {364, 365}) {
    MessageRecord r = post(id, true, l.get(), sizeof *l);
    // The gateway identifier goes in the record's dev after post(), and packing places it as <Dev>
    // ahead of <Content>.
    std::strcpy(r.dev, "G-1");
    EXPECT_EQ(pack_record(r), message(id == 364 ? "POST_MSG_GETAGWDEVS" : "POST_MSG_LOOKUPAGWDEVS", true,
                                      "<Dev>G-1</Dev><Content>" + devs + "</Content>"));
  }
  // A lookup answer with content but no envelope Dev: dev comes back empty while the device list
  // still decodes byte for byte into the original record.
  Record only_items = unpack(with_content("POST_MSG_LOOKUPAGWDEVS", true, devs));
  EXPECT_STREQ(only_items->dev, "");
  EXPECT_EQ(std::memcmp(content_as<MSG_GETAGWDEVS_RSP_T>(only_items), l.get(), sizeof *l), 0);
  // The opposite case: an envelope Dev with content holding only Count. Without a Devs element the
  // device array stays all zero, though Count is 1.
  Record only_env = unpack(message("POST_MSG_GETAGWDEVS", true, "<Dev>G-2</Dev><Content><Count>1</Count></Content>"));
  EXPECT_STREQ(only_env->dev, "G-2");
  EXPECT_TRUE(all_zero(content_as<MSG_GETAGWDEVS_RSP_T>(only_env)->Devs, sizeof l->Devs));
  // Count after Devs: the list is read only once Count is known, so the Dev standing before it is
  // skipped, while Count itself still becomes 1.
  auto late = decode_content<MSG_GETAGWDEVS_RSP_T>("POST_MSG_GETAGWDEVS", true, 364,
                                                   "<Devs><Dev><DevID>x</DevID></Dev></Devs><Count>1</Count>");
  EXPECT_EQ(late->Count, 1);
  EXPECT_STREQ(late->Devs[0].DevID, "");

  // The 364 request pages by StartRow and PageSize.
  MSG_GETAGWDEVS_REQ_T q{"G-1", 2, 0, 64};
  EXPECT_EQ(content_of(pack_post(364, false, q)),
            "<AGWID>G-1</AGWID><Proto>2</Proto><StartRow>0</StartRow><PageSize>64</PageSize>");
  // The 365 request puts ExpStr between AGWID and Proto.
  MSG_LOOKUPAGWDEVS_REQ_T look{"G-1", "cam*", 2, 0, 64};
  EXPECT_EQ(content_of(pack_post(365, false, look)),
            "<AGWID>G-1</AGWID><ExpStr>cam*</ExpStr><Proto>2</Proto><StartRow>0</StartRow><PageSize>64</PageSize>");
}

TEST_F(PlatformGateways, GatewayKinds) {
  // Zeroed, so Total stays 0 and still appears as <Total>0</Total>: Total is packed even when
  // zero.
  auto l = zeroed<MSG_GETAREAAGW_RSP_T>();
  l->Count = 1;
  l->AGWs[0] = {"G-1", "gw", 8, 1, 30, "203.0.113.3", "A-1", "North"};
  EXPECT_EQ(content_of(pack_post(360, true, *l)),
            "<Total>0</Total><Count>1</Count><AGWs><AGW><AGWID>G-1</AGWID><Name>gw</Name><Devs>8</Devs>"
            "<Online>1</Online><KeepAlive>30</KeepAlive><NATIP>203.0.113.3</NATIP><AreaID>A-1</AreaID>"
            "<AreaName>North</AreaName></AGW></AGWs>");
  // Overlong text is cut to the field size less one for the terminator. Here 30 g's keep 23 in
  // AGWID and 130 n's keep 127 in NATIP.
  auto cut = decode_content<MSG_GETAREAAGW_RSP_T>(
      "POST_MSG_GETAREAAGW", true, 360,
      "<Count>1</Count><AGWs><AGW><AGWID>" + std::string(30, 'g') + "</AGWID><NATIP>" + std::string(130, 'n') +
          "</NATIP></AGW></AGWs>");
  EXPECT_EQ(std::string(cut->AGWs[0].AGWID), std::string(23, 'g'));
  EXPECT_EQ(std::string(cut->AGWs[0].NATIP), std::string(127, 'n'));

  // The add request carries AreaID after the three fields it shares with a modify.
  MSG_ADDAGW_T add{"G-2", "gw2", 30, "A-2"};
  const std::string add_content = "<AGWID>G-2</AGWID><Name>gw2</Name><KeepAlive>30</KeepAlive><AreaID>A-2</AreaID>";
  EXPECT_EQ(content_of(pack_post(361, false, add)), add_content);
  // Decoding the add text as a modify ignores AreaID, so the result equals want byte for byte.
  auto mod = decode_content<MSG_MODAGW_T>("POST_MSG_MODAGW", false, 363, add_content);
  MSG_MODAGW_T want{"G-2", "gw2", 30};
  EXPECT_EQ(std::memcmp(mod.get(), &want, sizeof want), 0);
  // Packing the modify emits only its three elements.
  EXPECT_EQ(content_of(pack_post(363, false, want)), "<AGWID>G-2</AGWID><Name>gw2</Name><KeepAlive>30</KeepAlive>");

  // Deleting a gateway codes the identifier as setting the host's gateway
  // does; registration and keepalive send it too.
  PT_AGW_ID_T id{"G-2"};
  // Each pair is a message id and its name. All four carry the same PT_AGW_ID_T layout in the
  // request direction.
  for (const auto& k : {std::pair<int, const char*>{362, "POST_MSG_DELAGW"}, {256, "POST_MSG_SETAGWCFG"},
                        {367, "POST_MSG_AGWREGISTER"}, {368, "POST_MSG_AGWKEEPALIVE"}}) {
    // Labels any failure in the loop with the message name.
    SCOPED_TRACE(k.second);
    EXPECT_EQ(pack_post(k.first, false, id), with_content(k.second, false, "<AGWID>G-2</AGWID>"));
    EXPECT_STREQ(decode_content<PT_AGW_ID_T>(k.second, false, k.first, "<AGWID>G-2</AGWID>")->AGWID, "G-2");
  }
  // A failed delete answer has no content struct. Packing gives the empty-content frame with error
  // 9, and unpacking restores err with a null content pointer.
  MessageRecord failed = post(362, true);
  failed.err = 9;
  EXPECT_EQ(pack_record(failed), empty_content("POST_MSG_DELAGW", true, 9));
  Record f_back = unpack(empty_content("POST_MSG_DELAGW", true, 9));
  EXPECT_EQ(f_back->err, 9);
  EXPECT_EQ(f_back->content, nullptr);

  // The registration answer packs its integers as plain decimal text and the time zone as given.
  MSG_AGWREGISTER_RSP_T reg{30, 1700000000, "UTC+8", "MC-1"};
  EXPECT_EQ(content_of(pack_post(367, true, reg)),
            "<KeepAlive>30</KeepAlive><UTCTime>1700000000</UTCTime><TimeZone>UTC+8</TimeZone><MCNum>MC-1</MCNum>");
  // The keepalive answer carries the UTC time alone.
  PT_UTCTIME_T now{1700000005};
  EXPECT_EQ(content_of(pack_post(368, true, now)), "<UTCTime>1700000005</UTCTime>");
}

// One gateway device record: the request of a change and the answer of a
// read, whose request names the device alone.
TEST_F(PlatformGateways, GatewayDeviceRecord) {
  // The same record serves the 366 request and the 370 answer. The empty password packs as an
  // empty element, not an omitted one.
  MSG_MODAGWDEV_T d{"D-1", 2, "192.0.2.31", 554, "admin", ""};
  const std::string c = "<DevID>D-1</DevID><Proto>2</Proto><DevIP>192.0.2.31</DevIP><DevPort>554</DevPort>"
                        "<UserName>admin</UserName><UserPasswd></UserPasswd>";
  EXPECT_EQ(pack_post(366, false, d), with_content("POST_MSG_MODAGWDEV", false, c));
  EXPECT_EQ(pack_post(370, true, d), with_content("POST_MSG_AGWGETDEV", true, c));
  // The 370 answer round-trips to the original record byte for byte.
  EXPECT_EQ(std::memcmp(decode_content<MSG_MODAGWDEV_T>("POST_MSG_AGWGETDEV", true, 370, c).get(), &d, sizeof d), 0);
  PT_DEV_ID_T dev{"D-1"};
  // The 370 request names the device alone.
  EXPECT_EQ(content_of(pack_post(370, false, dev)), "<DevID>D-1</DevID>");
  // The 366 answer packs empty content even though a record is passed.
  EXPECT_EQ(pack_post(366, true, d), empty_content("POST_MSG_MODAGWDEV", true));

  // Element order does not matter for these scalars. The 40-character password keeps 39 and the
  // 128-character DevIP keeps 127.
  auto cut = decode_content<MSG_MODAGWDEV_T>(
      "POST_MSG_MODAGWDEV", false, 366,
      "<UserPasswd>" + std::string(40, 'p') + "</UserPasswd><DevIP>" + std::string(128, 'i') + "</DevIP>");
  EXPECT_EQ(std::string(cut->UserPasswd), std::string(39, 'p'));
  EXPECT_EQ(std::string(cut->DevIP), std::string(127, 'i'));
  // With error 4 and no content, every byte seen through content_as is zero.
  Record failed = unpack(empty_content("POST_MSG_AGWGETDEV", true, 4));
  EXPECT_EQ(failed->err, 4);
  EXPECT_TRUE(all_zero(content_as<MSG_MODAGWDEV_T>(failed), sizeof(MSG_MODAGWDEV_T)));
}

// ---- media URLs, channel parameters and URL paths ---------------------------------------

MSG_GETMEDIAURL_REQ_T media_request() {
  // Value-initialised so the unset bytes are zero, since this request is compared with memcmp both
  // alone and nested as Orig.
  MSG_GETMEDIAURL_REQ_T q{};
  std::strcpy(q.ChannelID, "C-1");
  std::strcpy(q.MSSID, "S-1");
  q.SType = 1;
  q.MType = 2;
  q.LType = 3;
  q.Start = 1700000000;
  q.End = 1700003600;
  q.RType = 4;
  std::strcpy(q.CMSIP, "192.0.2.1");
  std::strcpy(q.Property, "p=1");
  return q;
}
// The packed form of media_request(), in the fixed element order the codec writes; it is reused
// inside <Orig> below.
const std::string kMediaRequest =
    "<ChannelID>C-1</ChannelID><MSSID>S-1</MSSID><SType>1</SType><MType>2</MType><LType>3</LType>"
    "<Start>1700000000</Start><End>1700003600</End><RType>4</RType><CMSIP>192.0.2.1</CMSIP><Property>p=1</Property>";

TEST_F(PlatformGateways, MediaUrl) {
  MSG_GETMEDIAURL_REQ_T q = media_request();
  EXPECT_EQ(pack_post(398, false, q), with_content("POST_MSG_GETMEDIAURL", false, kMediaRequest));
  MSG_GETMEDIAURL_RSP_T a{};
  std::strcpy(a.ChannelID, "C-1");
  // The ampersand in the query string must be escaped as &amp; when packed, as the golden below
  // shows.
  std::strcpy(a.Url, "rtsp://192.0.2.40:554/live?a=1&b=2");
  a.ChnlNo = 1;
  std::strcpy(a.ChnlName, "door");
  std::strcpy(a.DecPlug, "h264");
  EXPECT_EQ(content_of(pack_post(398, true, a)),
            "<ChannelID>C-1</ChannelID><Url>rtsp://192.0.2.40:554/live?a=1&amp;b=2</Url><ChnlNo>1</ChnlNo>"
            "<ChnlName>door</ChnlName><DecPlug>h264</DecPlug>");
  // Url keeps 1023 of the 1500 characters sent.
  auto url = decode_content<MSG_GETMEDIAURL_RSP_T>("POST_MSG_GETMEDIAURL", true, 398,
                                                   "<Url>" + std::string(1500, 'u') + "</Url>");
  EXPECT_EQ(std::string(url->Url), std::string(1023, 'u'));
}

// The path query carries the media URL request along as Orig, its last
// element; names of both levels are read only at their own.
TEST_F(PlatformGateways, UrlPathGoldenNestsOrig) {
  // Zeroed, so the unused step slots compare equal after the round trip.
  auto q = zeroed<MSG_QUERYURLPATH_REQ_T>();
  std::strcpy(q->ChannelID, "C-9");
  std::strcpy(q->CMSIP, "198.51.100.1");
  q->Count = 2;
  q->Steps[0] = {"198.51.100.2", 8000};
  q->Steps[1] = {"198.51.100.3", 8001};
  // Orig is packed last, wrapped in <Orig>, with the same text as a standalone media URL request.
  q->Orig = media_request();
  const std::string golden =
      "<ChannelID>C-9</ChannelID><CMSIP>198.51.100.1</CMSIP><Count>2</Count><Steps><Step><IP>198.51.100.2</IP>"
      "<Port>8000</Port></Step><Step><IP>198.51.100.3</IP><Port>8001</Port></Step></Steps><Orig>" +
      kMediaRequest + "</Orig>";
  EXPECT_EQ(pack_post(468, false, *q), with_content("POST_MSG_QUERYURLPATH", false, golden));
  auto back = decode_content<MSG_QUERYURLPATH_REQ_T>("POST_MSG_QUERYURLPATH", false, 468, golden);
  // The round trip restores the whole record, nested Orig included.
  EXPECT_EQ(std::memcmp(back.get(), q.get(), sizeof *q), 0);
  // Orig is read as the media URL request itself is.
  auto direct = decode_content<MSG_GETMEDIAURL_REQ_T>("POST_MSG_GETMEDIAURL", false, 398, kMediaRequest);
  EXPECT_EQ(std::memcmp(&back->Orig, direct.get(), sizeof *direct), 0);

  // Each case gives the decoded Count, the first step's IP, the outer ChannelID and the ChannelID
  // inside Orig.
  struct Case {
    const char* what;
    std::string content;
    int32_t count;
    const char* step0;
    const char* outer;
    const char* orig;
  } cases[] = {
      {"seven steps counted, five read",
       "<Count>7</Count><Steps><Step><IP>a</IP></Step><Step/><Step/><Step/><Step/><Step/><Step/></Steps>",
       7, "a", "", ""},
      {"Count after Steps", "<Steps><Step><IP>a</IP></Step></Steps><Count>1</Count>", 1, "", "", ""},
      {"each ChannelID at its own level",
       "<Orig><ChannelID>inner</ChannelID></Orig><ChannelID>outer</ChannelID>", 0, "", "outer", "inner"},
      {"no Orig", "<ChannelID>outer</ChannelID>", 0, "", "outer", ""},
  };
  // Case by case: Count 7 is kept as sent while only the first step's IP is checked. Steps before
  // Count are skipped, as with the gateway devices. A ChannelID inside Orig never leaks to the
  // outer one, or the reverse. Without Orig, its ChannelID stays empty.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto d = decode_content<MSG_QUERYURLPATH_REQ_T>("POST_MSG_QUERYURLPATH", false, 468, c.content);
    EXPECT_EQ(d->Count, c.count);
    EXPECT_STREQ(d->Steps[0].IP, c.step0);
    EXPECT_STREQ(d->ChannelID, c.outer);
    EXPECT_STREQ(d->Orig.ChannelID, c.orig);
  }
  // CMSIP appears at both levels and each stays at its own. The 200-character step IP keeps 127.
  auto cmsip = decode_content<MSG_QUERYURLPATH_REQ_T>(
      "POST_MSG_QUERYURLPATH", false, 468,
      "<CMSIP>outer</CMSIP><Orig><CMSIP>inner</CMSIP></Orig><Count>1</Count><Steps><Step><IP>" +
          std::string(200, 'i') + "</IP></Step></Steps>");
  EXPECT_STREQ(cmsip->CMSIP, "outer");
  EXPECT_STREQ(cmsip->Orig.CMSIP, "inner");
  EXPECT_EQ(std::string(cmsip->Steps[0].IP), std::string(127, 'i'));
  // Empty content leaves the nested Orig all zero.
  EXPECT_TRUE(all_zero(&decode_content<MSG_QUERYURLPATH_REQ_T>("POST_MSG_QUERYURLPATH", false, 468, "")->Orig,
                       sizeof q->Orig));

  // The answer: ChnlName before ChnlNo, no Url, Orig last.
  auto a = zeroed<MSG_QUERYURLPATH_RSP_T>();
  std::strcpy(a->DevID, "D-1");
  std::strcpy(a->ChnlName, "door");
  a->ChnlNo = 1;
  std::strcpy(a->DecPlug, "h264");
  a->Count = 1;
  a->Steps[0] = {"198.51.100.2", 8000};
  a->Orig = media_request();
  const std::string answer = "<DevID>D-1</DevID><ChnlName>door</ChnlName><ChnlNo>1</ChnlNo><DecPlug>h264</DecPlug>"
                             "<Count>1</Count><Steps><Step><IP>198.51.100.2</IP><Port>8000</Port></Step></Steps>"
                             "<Orig>" + kMediaRequest + "</Orig>";
  // Packing follows the order in the comment above even though Url is a field the codec skips
  // here.
  EXPECT_EQ(content_of(pack_post(468, true, *a)), answer);
  // A leading Url element is ignored on decode, so the result still equals the record that holds
  // no Url.
  auto with_url = decode_content<MSG_QUERYURLPATH_RSP_T>("POST_MSG_QUERYURLPATH", true, 468,
                                                         "<Url>rtsp://x</Url>" + answer);
  EXPECT_EQ(std::memcmp(with_url.get(), a.get(), sizeof *a), 0);
}

TEST_F(PlatformGateways, ChannelParameters) {
  PT_CHANNEL_ID_T id{"C-1"};
  // The request carries only the channel identifier.
  EXPECT_EQ(pack_post(457, false, id), with_content("POST_MSG_GETCHNLPARAM", false, "<ChannelID>C-1</ChannelID>"));
  // HasPTZ 0 is packed as <HasPTZ>0</HasPTZ>, not omitted.
  MSG_GETCHNLPARAM_RSP_T p{"C-1", "door", 1, 0, "D-1", "gate", "A-1", "North"};
  const std::string golden = "<ChannelID>C-1</ChannelID><ChannelName>door</ChannelName><ChnlNo>1</ChnlNo>"
                             "<HasPTZ>0</HasPTZ><DevID>D-1</DevID><DevName>gate</DevName><AreaID>A-1</AreaID>"
                             "<AreaName>North</AreaName>";
  EXPECT_EQ(pack_post(457, true, p), with_content("POST_MSG_GETCHNLPARAM", true, golden));
  // The same elements in reverse order decode to the identical record, so scalar fields are
  // matched by name, not position.
  auto any_order = decode_content<MSG_GETCHNLPARAM_RSP_T>(
      "POST_MSG_GETCHNLPARAM", true, 457,
      "<AreaName>North</AreaName><AreaID>A-1</AreaID><DevName>gate</DevName><DevID>D-1</DevID><HasPTZ>0</HasPTZ>"
      "<ChnlNo>1</ChnlNo><ChannelName>door</ChannelName><ChannelID>C-1</ChannelID>");
  EXPECT_EQ(std::memcmp(any_order.get(), &p, sizeof p), 0);
  // ChnlName, the spelling of other messages, is not read as ChannelName here. DevName keeps 23 of
  // 30 characters, and an element after it is still read.
  auto odd = decode_content<MSG_GETCHNLPARAM_RSP_T>(
      "POST_MSG_GETCHNLPARAM", true, 457,
      "<ChnlName>door</ChnlName><DevName>" + std::string(30, 'd') + "</DevName><AreaName>North</AreaName>");
  EXPECT_STREQ(odd->ChannelName, "");
  EXPECT_EQ(std::string(odd->DevName), std::string(23, 'd'));
  EXPECT_STREQ(odd->AreaName, "North");
  // ChannelName holds 31 characters, more than the 23 of DevName.
  auto long_name = decode_content<MSG_GETCHNLPARAM_RSP_T>(
      "POST_MSG_GETCHNLPARAM", true, 457, "<ChannelName>" + std::string(32, 'c') + "</ChannelName>");
  EXPECT_EQ(std::string(long_name->ChannelName), std::string(31, 'c'));
}

}  // namespace
