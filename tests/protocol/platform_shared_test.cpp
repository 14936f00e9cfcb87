// The shared one-value records and the deletion callback pairs that several
// platform families register.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform_test_util.h"
#include "protocol/platform/shared_records.h"

using namespace pftest;

namespace {

// One record's encoder and decoder on an intermediate record of its own.
template <typename T>
struct Intermediate {
  // The coders are handed only the header's address, so they reach the body through this layout
  // with the body placed after the header; reordering or padding these fields changes what they
  // read and write.
  EnvelopeHeader hdr{};
  T body{};
};

// Fills a header with the given name and a channel of -1, encodes the body into a new tree, saves
// the tree to text with pt_save_xml_alloc, and frees both the tree and the text. The default name
// is used by cases that compare only the Content.
template <typename T>
std::string encode_with(int (*enc)(EnvelopeHeader*, mxml_node_t*), const T& body, const char* name = "POST_MSG_X") {
  Intermediate<T> rec;
  // strcpy does no bounds check, so any name passed here must fit in hdr.name.
  std::strcpy(rec.hdr.name, name);
  rec.hdr.channel = -1;
  rec.body = body;
  // mxml writes an element whose name begins with "?" as a declaration, so the saved text opens
  // with the XML prolog that kHead expects.
  mxml_node_t* tree = mxmlNewElement(MXML_NO_PARENT, "?xml version=\"1.0\" encoding=\"UTF-8\"?");
  EXPECT_EQ(enc(&rec.hdr, tree), 0);
  int len = 0;
  char* text = pt_save_xml_alloc(tree, &len);
  mxmlDelete(tree);
  // The reported length bounds the copy. A null text gives an empty string, which then fails the
  // comparison instead of crashing.
  std::string s = text ? std::string(text, static_cast<size_t>(len)) : std::string();
  std::free(text);
  return s;
}

// Wraps the content in a full Message and Content frame, decodes it into a record poisoned with
// 0x5a bytes, and checks that both the decoder's status and the header's channel come back as
// expected.
template <typename T>
T decode_with(int (*dec)(EnvelopeHeader*, mxml_node_t*), const std::string& content) {
  Intermediate<T> rec;
  // Because of this fill, results such as ID 0 for "abc" must come from the decoder itself and not
  // from an earlier zeroing.
  std::memset(static_cast<void*>(&rec), 0x5a, sizeof rec);  // the decoder clears it
  std::string text = "<?xml version=\"1.0\"?><Message Name=\"POST_MSG_X\" Type=\"REQ\"><Content>" + content +
                     "</Content></Message>";
  // MXML_OPAQUE_CALLBACK keeps each element's text as one string, so "12abc" reaches the decoder
  // whole.
  mxml_node_t* tree = mxmlLoadString(nullptr, text.c_str(), MXML_OPAQUE_CALLBACK);
  EXPECT_EQ(dec(&rec.hdr, tree), 0);
  mxmlDelete(tree);
  // The header held 0x5a bytes before decoding, so a channel of -1 shows that the decoder wrote
  // this field.
  EXPECT_EQ(rec.hdr.channel, -1);
  return rec.body;
}

TEST(PlatformShared, GoldenTexts) {
  // The braces fill StartRow and then PageSize, so StartRow is 20 and PageSize is 10, and StartRow
  // is written first.
  PT_PAGING_T p{20, 10};
  EXPECT_EQ(encode_with(pt_encode_paging, p, "POST_MSG_GETROLES"),
            kHead + "Name=\"POST_MSG_GETROLES\" Type=\"REQ\"><Content><StartRow>20</StartRow><PageSize>10</PageSize>"
                    "</Content></Message>\n");
  EXPECT_EQ(content_of(encode_with(pt_encode_id, PT_ID_T{-4})), "<ID>-4</ID>");
  // Reserved characters are escaped, so "a&b" becomes "a&amp;b". An empty string still gives an
  // empty element rather than none.
  EXPECT_EQ(content_of(encode_with(pt_encode_name, PT_NAME_T{"a&b"})), "<Name>a&amp;b</Name>");
  EXPECT_EQ(content_of(encode_with(pt_encode_name, PT_NAME_T{})), "<Name></Name>");
  EXPECT_EQ(content_of(encode_with(pt_encode_utctime, PT_UTCTIME_T{1700000000})), "<UTCTime>1700000000</UTCTime>");
  EXPECT_EQ(content_of(encode_with(pt_encode_dev_id, PT_DEV_ID_T{"D1"})), "<DevID>D1</DevID>");
  EXPECT_EQ(content_of(encode_with(pt_encode_agw_id, PT_AGW_ID_T{"G1"})), "<AGWID>G1</AGWID>");
  EXPECT_EQ(content_of(encode_with(pt_encode_mds_id, PT_MDS_ID_T{""})), "<MDSID></MDSID>");
  EXPECT_EQ(content_of(encode_with(pt_encode_channel_id, PT_CHANNEL_ID_T{})), "<ChannelID></ChannelID>");
}

TEST(PlatformShared, Decoding) {
  // The number is read from the leading digits: "12abc" gives 12, no digits give 0, and a missing
  // element also gives 0.
  EXPECT_EQ(decode_with<PT_ID_T>(pt_decode_id, "<ID>12abc</ID>").ID, 12);
  EXPECT_EQ(decode_with<PT_ID_T>(pt_decode_id, "<ID>abc</ID>").ID, 0);
  EXPECT_EQ(decode_with<PT_ID_T>(pt_decode_id, "").ID, 0);
  // Long strings are cut rather than rejected. Thirty characters come back as 23, and the
  // 24-character AGWID case shows that exactly 24 is cut to 23 as well, so the limit leaves room
  // for the terminator.
  EXPECT_EQ(decode_with<PT_DEV_ID_T>(pt_decode_dev_id, "<DevID>" + std::string(30, 'd') + "</DevID>").DevID,
            std::string(23, 'd'));
  EXPECT_EQ(decode_with<PT_AGW_ID_T>(pt_decode_agw_id, "<AGWID>" + std::string(24, 'g') + "</AGWID>").AGWID,
            std::string(23, 'g'));
  EXPECT_EQ(decode_with<PT_MDS_ID_T>(pt_decode_mds_id, "<MDSID>m</MDSID>").MDSID, std::string("m"));
  EXPECT_EQ(decode_with<PT_CHANNEL_ID_T>(pt_decode_channel_id, "<ChannelID>" + std::string(25, 'c') +
                                                                   "</ChannelID>").ChannelID,
            std::string(23, 'c'));
  // Name keeps at most 31 characters, so 40 'n' come back as 31.
  EXPECT_EQ(decode_with<PT_NAME_T>(pt_decode_name, "<Name>" + std::string(40, 'n') + "</Name>").Name,
            std::string(31, 'n'));
  EXPECT_EQ(decode_with<PT_NAME_T>(pt_decode_name, "<Name></Name>").Name, std::string());
  // Elements are found by name and not by position, so PageSize written before StartRow still
  // lands in the right fields.
  PT_PAGING_T p = decode_with<PT_PAGING_T>(pt_decode_paging, "<PageSize>64</PageSize><StartRow>128</StartRow>");
  EXPECT_EQ(p.StartRow, 128);
  EXPECT_EQ(p.PageSize, 64);
  // UTCTime is signed, so -1 comes back as -1 and does not wrap.
  EXPECT_EQ(decode_with<PT_UTCTIME_T>(pt_decode_utctime, "<UTCTime>-1</UTCTime>").UTCTime, -1);
}

// The deletion pairs: a request carrying the record, an envelope-only answer,
// the id of the entry that decodes.
TEST(PlatformShared, DeletionCallbackPairs) {
  PT_ID_T id{31};
  // Builds a request record whose content is a copy of id; the session is set so that it appears
  // in the text.
  MessageRecord r = post(0, false, &id, sizeof id);
  std::strcpy(r.session, "S");
  int rc = -1;
  // The delrole encoder writes whatever name it is given, so one callback pair serves several
  // deletion kinds. The request text carries the Session before the Content.
  std::string text = run_encode(post_msg_delrole_enc_cb, "POST_MSG_DELDEPARTMENT", r, &rc);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(text, message("POST_MSG_DELDEPARTMENT", false, "<Session>S</Session><Content><ID>31</ID></Content>"));
  Record back = run_decode(post_msg_delrole_dec_cb, text);
  const PT_ID_T* got = content_as<PT_ID_T>(back);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->ID, 31);
  EXPECT_EQ(back->id, 9000);
  EXPECT_STREQ(back->session, "S");

  // In an answer the encoder writes only the envelope and the error; the content that was attached
  // to the record is not written.
  MessageRecord a = post(0, true, &id, sizeof id);
  a.err = 2;
  EXPECT_EQ(run_encode(post_msg_delrole_enc_cb, "POST_MSG_DELROLE", a, &rc), empty_content("POST_MSG_DELROLE", true, 2));
  Record ans = run_decode(post_msg_delrole_dec_cb, empty_content("POST_MSG_DELROLE", true, 2));
  // An envelope-only answer decodes to a null content with the error kept, here 2.
  EXPECT_EQ(ans->content, nullptr);
  EXPECT_EQ(ans->err, 2);

  PT_CHANNEL_ID_T ch{"C-9"};
  MessageRecord c = post(0, false, &ch, sizeof ch);
  text = run_encode(post_msg_delchnl_enc_cb, "POST_MSG_DELCHNL", c, &rc);
  EXPECT_EQ(text, with_content("POST_MSG_DELCHNL", false, "<ChannelID>C-9</ChannelID>"));
  Record cb = run_decode(post_msg_delchnl_dec_cb, text);
  const PT_CHANNEL_ID_T* gc = content_as<PT_CHANNEL_ID_T>(cb);
  ASSERT_TRUE(gc);
  EXPECT_STREQ(gc->ChannelID, "C-9");
  // A request with no content still yields an empty Content element.
  c.content = nullptr;
  EXPECT_EQ(run_encode(post_msg_delchnl_enc_cb, "POST_MSG_DELCHNL", c, &rc), empty_content("POST_MSG_DELCHNL", false));
  // With is_response set, the channel pair also writes an empty answer, even under another kind's
  // name.
  c.is_response = 1;
  EXPECT_EQ(run_encode(post_msg_delchnl_enc_cb, "POST_MSG_DELALMSRC", c, &rc), empty_content("POST_MSG_DELALMSRC", true));
}

}  // namespace
