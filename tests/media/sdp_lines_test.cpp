// The SDP line steps, one case per line type and its variants: session
// lines fill the session, lines after an m= line fill that medium.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "media/sdp.h"

namespace {

struct LineCase {
  const char* text;
  std::function<void(const sdp_message_t&)> check;
};

TEST(SdpLines, EachLineTypeFillsItsFields) {
  const std::string long_name(9000, 'n');
  const LineCase cases[] = {
      {"v=0", [](const sdp_message_t& m) { EXPECT_STREQ(sdp_str(&m.version), "0"); }},
      {"o=cam 7 9 IN IP4 198.51.100.2",
       [](const sdp_message_t& m) {
         EXPECT_STREQ(sdp_str(&m.o_user), "cam");
         EXPECT_STREQ(sdp_str(&m.o_sess_version), "9");
         EXPECT_STREQ(sdp_str(&m.o_addr), "198.51.100.2");
       }},
      {"o=short", [](const sdp_message_t& m) { EXPECT_STREQ(sdp_str(&m.o_addr), ""); }},
      {"s=Camera one\nu=http://198.51.100.2/\ne=a@b\ne=c@d\np=+1 555",
       [](const sdp_message_t& m) {
         EXPECT_STREQ(sdp_str(&m.name), "Camera one");
         EXPECT_STREQ(sdp_str(&m.uri), "http://198.51.100.2/");
         ASSERT_EQ(m.emails.count, 2);
         EXPECT_STREQ(sdp_str(&m.emails.items[1]), "c@d");
         EXPECT_STREQ(sdp_str(&m.phones.items[0]), "+1 555");
       }},
      {"c=IN IP4 224.2.1.1/127/3\nc=IN IP6 ff15::1/2",
       [](const sdp_message_t& m) {  // the session keeps the last one
         EXPECT_STREQ(sdp_str(&m.connection.addr_type), "IP6");
         EXPECT_EQ(m.connection.ttl, 0);
         EXPECT_EQ(m.connection.count, 2);
       }},
      {"b=AS:512\nb=CT", [](const sdp_message_t& m) {
         ASSERT_EQ(m.bandwidths.count, 2);
         EXPECT_STREQ(sdp_str(&m.bandwidths.items[0].type), "AS");
         EXPECT_EQ(m.bandwidths.items[0].value, 512);
         EXPECT_STREQ(sdp_str(&m.bandwidths.items[1].type), "CT");
         EXPECT_EQ(m.bandwidths.items[1].value, 0);
       }},
      {"a=recvonly\na=range:npt=0-", [](const sdp_message_t& m) {
         EXPECT_STREQ(sdp_attribute_get(&m.attributes, "recvonly"), "");
         EXPECT_STREQ(sdp_attribute_get(&m.attributes, "range"), "npt=0-");
       }},
      {"m=video 5000/2 RTP/AVP 96 97\ni=main\nc=IN IP4 198.51.100.9\nb=AS:64\na=control:trackID=0",
       [](const sdp_message_t& m) {
         ASSERT_EQ(m.media.count, 1);
         const sdp_media_t& v = m.media.items[0];
         EXPECT_EQ(v.port, 5000);
         EXPECT_EQ(v.num_ports, 2);
         EXPECT_EQ(v.formats.count, 2);
         EXPECT_STREQ(sdp_str(&v.info), "main");
         EXPECT_EQ(v.connections.count, 1);
         EXPECT_EQ(v.bandwidths.items[0].value, 64);
         EXPECT_STREQ(sdp_attribute_get(&v.attributes, "control"), "trackID=0");
         EXPECT_EQ(m.attributes.count, 0);
         EXPECT_STREQ(sdp_str(&m.info), "");
       }},
      {"m=audio", [](const sdp_message_t& m) {  // no port, protocol or format: one empty format
         ASSERT_EQ(m.media.count, 1);
         EXPECT_EQ(m.media.items[0].num_ports, -1);
         ASSERT_EQ(m.media.items[0].formats.count, 1);
         EXPECT_STREQ(sdp_str(&m.media.items[0].formats.items[0]), "");
       }},
      {"x=unknown\nv 0\nk=clear:abc", [](const sdp_message_t& m) {
         EXPECT_STREQ(sdp_str(&m.version), "");
         EXPECT_EQ(m.attributes.count, 0);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    sdp_message_t* m = nullptr;
    ASSERT_EQ(sdp_message_new(&m), 0);
    ASSERT_EQ(sdp_message_parse(c.text, uint32_t(strlen(c.text)), m), 0);
    c.check(*m);
    sdp_message_free(m);
  }
  // a b= or a= name longer than a token is cut to 8191 characters
  std::string text = "a=" + long_name + ":v\nb=" + long_name + ":5";
  sdp_message_t* m = nullptr;
  sdp_message_new(&m);
  sdp_message_parse(text.c_str(), uint32_t(text.size()), m);
  ASSERT_EQ(m->attributes.count, 1);
  EXPECT_EQ(strlen(sdp_str(&m->attributes.items[0].name)), 8191u);
  EXPECT_STREQ(sdp_str(&m->attributes.items[0].value), "v");
  EXPECT_EQ(strlen(sdp_str(&m->bandwidths.items[0].type)), 8191u);
  EXPECT_EQ(m->bandwidths.items[0].value, 5);
  sdp_message_free(m);
}

}  // namespace
