// SDP parser.
#include <gtest/gtest.h>

#include <string>

#include "media/sdp.h"

namespace {

struct Sdp {
  sdp_message_t* m = nullptr;
  explicit Sdp(const std::string& text) {
    sdp_message_new(&m);
    sdp_message_parse(text.c_str(), uint32_t(text.size()), m);
  }
  ~Sdp() { sdp_message_free(m); }
};

TEST(Sdp, MediaPortsFormatsAndConnections) {
  Sdp s(
      "v=0\r\no=- 1 2 IN IP4 198.51.100.2\r\ns=Cam\r\nc=IN IP4 224.2.1.1/127/3\r\n"
      "a=recvonly\r\nm=video 5000/2 RTP/AVP 96 97\r\na=rtpmap:96 H264/90000\r\n"
      "m=audio 0 RTP/AVP 8\nc=IN IP4 198.51.100.9\nnot a line\na=control:track2\n");
  EXPECT_STREQ(sdp_str(&s.m->o_addr), "198.51.100.2");
  EXPECT_STREQ(sdp_str(&s.m->connection.address), "224.2.1.1");
  EXPECT_EQ(s.m->connection.ttl, 127);
  EXPECT_EQ(s.m->connection.count, 3);
  ASSERT_EQ(s.m->media.count, 2);
  const sdp_media_t& v = s.m->media.items[0];
  EXPECT_EQ(v.port, 5000);
  EXPECT_EQ(v.num_ports, 2);
  ASSERT_EQ(v.formats.count, 2);
  EXPECT_STREQ(sdp_str(&v.formats.items[1]), "97");
  EXPECT_STREQ(sdp_attribute_get(&v.attributes, "rtpmap"), "96 H264/90000");
  EXPECT_STREQ(sdp_attribute_get(&s.m->attributes, "recvonly"), "");
  const sdp_media_t& a = s.m->media.items[1];
  EXPECT_EQ(a.num_ports, -1);
  EXPECT_STREQ(sdp_attribute_get(&a.attributes, "control"), "track2");
  ASSERT_EQ(a.connections.count, 1);
  EXPECT_STREQ(sdp_str(&a.connections.items[0].address), "198.51.100.9");
}

TEST(Sdp, NoMediaAndLimits) {
  Sdp none("v=0\r\ns=x\r\n");
  EXPECT_EQ(none.m->media.count, 0);

  std::string text = "v=0\r\n";
  for (int i = 0; i < 66; ++i) text += "m=video " + std::to_string(i) + " RTP/AVP 96\r\na=x:" + std::to_string(i) + "\r\n";
  Sdp many(text);
  ASSERT_EQ(many.m->media.count, 64);
  // the 65th and 66th m= lines are ignored and their a= lines go to the 64th
  const sdp_media_t& last = many.m->media.items[63];
  EXPECT_EQ(last.port, 63);
  EXPECT_EQ(last.attributes.count, 3);
  // media that moved to the heap keep their inline texts readable
  EXPECT_STREQ(sdp_str(&many.m->media.items[0].media), "video");
  EXPECT_STREQ(sdp_attribute_get(&many.m->media.items[1].attributes, "x"), "1");
}

TEST(Sdp, InlineAndHeapTexts) {
  std::string v63(63, 'a'), v65(65, 'b');
  Sdp s("s=" + v63 + "\r\ni=" + v65 + "\r\n");
  EXPECT_EQ(s.m->name.ptr, s.m->name.inline_buf);
  EXPECT_NE(s.m->info.ptr, s.m->info.inline_buf);
  EXPECT_EQ(std::string(sdp_str(&s.m->info)), v65);
}

TEST(Sdp, RefusesMissingArguments) {
  sdp_message_t* m = nullptr;
  ASSERT_EQ(sdp_message_new(&m), 0);
  EXPECT_EQ(sdp_message_parse(nullptr, 3, m), -1);
  EXPECT_EQ(sdp_message_parse("v=0", 0, m), -1);
  EXPECT_EQ(sdp_message_parse("v=0", 3, nullptr), -1);
  sdp_message_free(m);
}

}  // namespace
