// Events through the registry: the frame every platform kind of the events
// and display shares, shown on the system notice (a flat struct with a
// Base64 field) and the stored system notices (a list of those notices),
// then the notices, the operation log, alarm sources and alarm linkages,
// each with a golden text and the cases where they differ.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform_test_util.h"
#include "protocol/core/codec.h"
#include "protocol/platform/ev_alarm_sources.h"
#include "protocol/platform/ev_linkage.h"
#include "protocol/platform/ev_notices.h"
#include "protocol/platform/shared_records.h"

using namespace pftest;

namespace {

// Checks the platform codec through pftest helpers that pack a typed struct under a kind id and
// direction, then compare the text or decode it back; golden strings are written out in full. The
// notice built by notice() and its text kNoticeContent anchor the envelope rules for errors,
// session, device and channel, the rules for reading content elements, the Base64 Data field, and
// all-or-nothing packing under pt_fault_after. The stored notice list then shows how a Count
// element bounds and caps the items after it. The remaining tests apply the same frame to alarm
// notices, the operation log, alarm sources and the five linkage channel kinds, checking element
// order, text cuts, slot holes and bare answers.
class PlatformEvents : public Registered {};

// Concatenates n copies of item to build long lists; n of 0 or less gives the empty string.
std::string repeat(const std::string& item, int n) {
  std::string s;
  for (int i = 0; i < n; i++) s += item;
  return s;
}

// 64 zero bytes in Base64: 88 characters ending in "==".
const std::string kZeroData = std::string(86, 'A') + "==";

// A notice with every field set. Level is negative to check the sign, and TName holds <, > and &
// to check escaping. Only the first 10 of the 64 Data bytes are set; the value initialisation
// leaves the rest zero.
MSG_SYSMESSAGE_T notice() {
  MSG_SYSMESSAGE_T n{};
  n.MsgNo = 1;
  n.Type = 2;
  n.SubType = 3;
  n.UTCTime = 1700000000;
  n.Target = 4;
  n.Level = -5;
  std::strcpy(n.TID, "T-1");
  std::strcpy(n.TName, "cam <1> & co");
  std::memcpy(n.Data, "0123456789", 10);
  return n;
}
// The content notice() packs to: elements in struct order and TName escaped. Data is Base64 of all
// 64 bytes; 64 bytes make 22 groups of 4 characters, so it is 88 characters ending in ==, like
// kZeroData.
const std::string kNoticeContent =
    "<MsgNo>1</MsgNo><Type>2</Type><SubType>3</SubType><UTCTime>1700000000</UTCTime><Target>4</Target>"
    "<Level>-5</Level><TID>T-1</TID><TName>cam &lt;1&gt; &amp; co</TName>"
    "<Data>MDEyMzQ1Njc4OQAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA==</Data>";

// ---- the shared frame, on a flat struct -----------------------------------------------

TEST_F(PlatformEvents, SystemNoticeGolden) {
  const MSG_SYSMESSAGE_T n = notice();
  // Compares the whole message text, envelope included, for the request direction.
  EXPECT_EQ(pack_post(205, false, n), with_content("POST_MSG_SYSMESSAGE", false, kNoticeContent));
  auto back = decode_content<MSG_SYSMESSAGE_T>("POST_MSG_SYSMESSAGE", false, 205, kNoticeContent);
  // A byte-for-byte match of the whole struct also proves that the 54 Data bytes after the ten set
  // ones decode back to zero.
  EXPECT_EQ(std::memcmp(back.get(), &n, sizeof n), 0);
  // The answer is the bare envelope and attaches nothing.
  EXPECT_EQ(pack_post(205, true, n), empty_content("POST_MSG_SYSMESSAGE", true));
  // 206 has no answer struct, so its Err survives and content stays null. The 372 answer below has
  // a struct, so it attaches a zero one instead.
  Record r = unpack(empty_content("POST_MSG_ALMMESSAGE", true, 4));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->id, 206);
  EXPECT_EQ(r->err, 4);
  EXPECT_EQ(r->content, nullptr);
}

TEST_F(PlatformEvents, EnvelopeByDirectionAndError) {
  const MSG_SYSMESSAGE_T n = notice();
  // An answer with an error travels without content, whatever was given;
  // decoded, it still attaches an all-zero struct.
  MSG_GETSYSMSGS_REQ_T q{};
  q.Ttype = 1;
  MessageRecord r = post(372, true, &q, sizeof q);
  auto page = zeroed<MSG_GETSYSMSGS_RSP_T>();
  page->Count = 1;
  r.content = page.get();
  r.content_size = sizeof *page;
  // A nonzero Err drops the page, Count of 1 included, from the text.
  r.err = 3;
  std::string text = pack_record(r);
  EXPECT_EQ(text, empty_content("POST_MSG_GETSYSMSGS", true, 3));
  Record back = unpack(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->err, 3);
  const auto* got = content_as<MSG_GETSYSMSGS_RSP_T>(back);
  ASSERT_NE(got, nullptr);
  EXPECT_TRUE(all_zero(got, sizeof *got));

  // A request with an error: no Err attribute, empty Content.
  MessageRecord req = post(205, false, &n, sizeof n);
  req.err = 7;
  EXPECT_EQ(pack_record(req), empty_content("POST_MSG_SYSMESSAGE", false));

  // No payload: empty Content; decoding attaches a zero notice.
  EXPECT_EQ(pack_record(post(205, false)), empty_content("POST_MSG_SYSMESSAGE", false));
  auto zero = decode_as<MSG_SYSMESSAGE_T>(empty_content("POST_MSG_SYSMESSAGE", false), 205);
  EXPECT_TRUE(all_zero(zero.get(), sizeof *zero));

  // Session, Dev and Channel only when set; channel 0 is written.
  MessageRecord ch = post(205, false, &n, sizeof n);
  // post() leaves the channel unset, as the plain packs above carry no Channel element. Setting it
  // to 0 makes it appear, so 0 counts as a real channel.
  ch.channel = 0;
  EXPECT_EQ(pack_record(ch), message("POST_MSG_SYSMESSAGE", false,
                                     "<Channel>0</Channel><Content>" + kNoticeContent + "</Content>"));
  // Session, Dev and Channel appear in that fixed order ahead of Content.
  std::strcpy(ch.session, "s-1");
  std::strcpy(ch.dev, "d-1");
  ch.channel = 2;
  EXPECT_EQ(pack_record(ch), message("POST_MSG_SYSMESSAGE", false,
                                     "<Session>s-1</Session><Dev>d-1</Dev><Channel>2</Channel><Content>" +
                                         kNoticeContent + "</Content>"));
  // Over-long session and device texts are cut to 31 characters.
  Record cut = unpack(message("POST_MSG_SYSMESSAGE", false,
                              "<Session>" + std::string(40, 's') + "</Session><Dev>" + std::string(40, 'd') +
                                  "</Dev><Content></Content>"));
  ASSERT_TRUE(cut);
  // The overlong texts are kept in part rather than refused, and the rest of the message still
  // decodes.
  EXPECT_EQ(std::string(cut->session), std::string(31, 's'));
  EXPECT_EQ(std::string(cut->dev), std::string(31, 'd'));
  // With no Channel element the channel decodes to -1, the unset value, not to 0.
  EXPECT_EQ(cut->channel, -1);
}

TEST_F(PlatformEvents, ContentElementsOfAFlatStruct) {
  // Each case decodes one content and reads back Level and TID; whichever of the two a case leaves
  // out must come out 0 or empty.
  const struct {
    const char* what;
    std::string content;
    int32_t level;
    const char* tid;
  } cases[] = {
      {"number with trailing letters", "<Level>12abc</Level>", 12, ""},
      {"number without digits", "<Level>abc</Level>", 0, ""},
      {"leading blanks and sign", "<Level>  -3</Level>", -3, ""},
      {"identifier cut to 23", "<TID>" + std::string(30, 'i') + "</TID>", 0, "iiiiiiiiiiiiiiiiiiiiiii"},
      {"second of two wins", "<Level>1</Level><TID>a</TID><Level>2</Level><TID>b</TID>", 2, "b"},
      {"other names ignored", "<Target2>9</Target2><level>9</level><TID>c</TID>", 0, "c"},
      // Only direct children of Content: a notice nested deeper is not read.
      {"grandchildren not read", "<Msgs><Msg><Level>8</Level><TID>x</TID></Msg></Msgs>", 0, ""},
      // An element whose first child is an element has no text.
      {"element first child", "<TID><b>x</b>y</TID><Level><i>4</i></Level>", 0, ""},
      {"empty element", "<TID></TID><Level></Level>", 0, ""},
  };
  // The rows show the number rule: leading blanks and a sign are read, digits are taken up to the
  // first other character, and text with no digits gives 0. They also show a 30-character TID cut
  // to 23, the later of two equal elements winning, and exact, case-sensitive names, so Target2
  // and level are skipped.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto n = decode_content<MSG_SYSMESSAGE_T>("POST_MSG_SYSMESSAGE", false, 205, c.content);
    EXPECT_EQ(n->Level, c.level);
    EXPECT_STREQ(n->TID, c.tid);
  }
  // The children in reverse order decode to the same notice.
  const std::string parts[] = {"<MsgNo>1</MsgNo>", "<Type>2</Type>", "<SubType>3</SubType>",
                               "<UTCTime>1700000000</UTCTime>", "<Target>4</Target>", "<Level>-5</Level>",
                               "<TID>T-1</TID>", "<TName>cam &lt;1&gt; &amp; co</TName>",
                               "<Data>MDEyMzQ1Njc4OQ==</Data>"};
  std::string reversed;
  // Prepending each part reverses their order. Data here is the short ten-byte form, which still
  // yields notice() because its other 54 bytes are zero.
  for (const std::string& p : parts) reversed = p + reversed;
  const MSG_SYSMESSAGE_T want = notice();
  auto back = decode_content<MSG_SYSMESSAGE_T>("POST_MSG_SYSMESSAGE", false, 205, reversed);
  // The whole struct matches, so element order in the content has no effect on the result.
  EXPECT_EQ(std::memcmp(back.get(), &want, sizeof want), 0);
  // The Type attribute of Message never fills the Type element.
  EXPECT_EQ(decode_content<MSG_SYSMESSAGE_T>("POST_MSG_SYSMESSAGE", false, 205, "")->Type, 0);
}

// The 64 bytes of Data: Base64 of all of them, and only a text that decodes
// to at most 64 bytes is copied, to the start of the field.
TEST_F(PlatformEvents, DataBytes) {
  // A zero notice still writes every element: numbers as 0, TID and TName as empty elements, and
  // Data as 64 zero bytes.
  MSG_SYSMESSAGE_T zero{};
  EXPECT_EQ(content_of(pack_post(205, false, zero)),
            "<MsgNo>0</MsgNo><Type>0</Type><SubType>0</SubType><UTCTime>0</UTCTime><Target>0</Target>"
            "<Level>0</Level><TID></TID><TName></TName><Data>" + kZeroData + "</Data>");
  const struct {
    const char* what;
    std::string text;
    size_t filled;  // leading bytes that are "0123456789"; 0: the field stays zero
  } cases[] = {
      {"all zero", kZeroData, 0},
      {"ten bytes", "MDEyMzQ1Njc4OQ==", 10},
      {"64 bytes", "MDEyMzQ1Njc4OQAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA==", 10},
      {"65 bytes", "MDEyMzQ1Njc4OQ" + std::string(73, 'A') + "=", 0},
      {"66 bytes, unpadded", "MDEyMzQ1Njc4OQ" + std::string(74, 'A'), 0},
      {"length not a multiple of 4", "MDEyMzQ1Njc4OQ" + std::string(76, 'A'), 0},
      {"length 2", "MD", 0},
  };
  // For 65 bytes, 14 characters plus 73 A and one = make 88, which decode to 66 - 1 = 65 bytes,
  // one too many. The unpadded case is 14 plus 74, or 88 characters and 66 bytes. 14 plus 76 is
  // 90, not a multiple of 4, and neither is MD. Only 88 characters ending in == give exactly 64.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto n = decode_content<MSG_SYSMESSAGE_T>("POST_MSG_SYSMESSAGE", false, 205,
                                              "<Level>7</Level><Data>" + c.text + "</Data>");
    // A rejected Data leaves the other elements of the same content unaffected.
    EXPECT_EQ(n->Level, 7);  // the rest of the notice decodes normally
    // With filled 0 this compares nothing and passes; the all_zero check below carries those
    // cases.
    EXPECT_EQ(std::memcmp(n->Data, "0123456789", c.filled), 0);
    EXPECT_TRUE(all_zero(n->Data + c.filled, sizeof n->Data - c.filled));
  }
}

// A notice whose element, text or Base64 text cannot be created is not
// packed at all: never a text with a part left out.
TEST_F(PlatformEvents, NoticeIsPackedWholeOrNotAtAll) {
  const MSG_SYSMESSAGE_T n = notice();
  MessageRecord r = post(205, false, &n, sizeof n);
  const std::string whole = with_content("POST_MSG_SYSMESSAGE", false, kNoticeContent);
  // 65536 bytes leave ample room for the whole message, so the buffer size is not what makes a
  // pack fail.
  std::vector<char> out(64 * 1024);
  int failed = 0;
  // k picks which creation is made to fail; once k passes the number of creations one pack makes,
  // nothing fails and the whole text must come out.
  for (int k = 1; k <= 40; k++) {
    SCOPED_TRACE(k);
    // Refilling with # shows whether a failed pack wrote any byte.
    std::fill(out.begin(), out.end(), '#');
    pt_fault_after(k);
    int len = pt_pack_message(&r, out.data(), int(out.size()));
    // Reset right after the pack, so no fault carries into the checks or into later tests.
    pt_fault_after(0);
    if (len < 0) {
      failed++;
      EXPECT_EQ(len, -1);
      EXPECT_EQ(out[0], '#');
    } else {
      EXPECT_EQ(std::string(out.data(), size_t(len)), whole);
    }
  }
  // Message, Content, nine elements with their texts and the Base64 text.
  EXPECT_GE(failed, 20);
}

// ---- the shared frame, on a list struct ------------------------------------------------

TEST_F(PlatformEvents, StoredSystemNoticesList) {
  // The whole-page memcmp below relies on the untouched slots being zero on both sides.
  auto page = zeroed<MSG_GETSYSMSGS_RSP_T>();
  page->Total = 9;
  page->Count = 1;
  page->Msgs[0] = notice();
  const std::string golden = "<Total>9</Total><Count>1</Count><Msgs><Msg>" + kNoticeContent + "</Msg></Msgs>";
  EXPECT_EQ(pack_post(372, true, *page), with_content("POST_MSG_GETSYSMSGS", true, golden));
  auto back = decode_content<MSG_GETSYSMSGS_RSP_T>("POST_MSG_GETSYSMSGS", true, 372, golden);
  EXPECT_EQ(std::memcmp(back.get(), page.get(), sizeof *page), 0);

  const std::string item = "<Msg><MsgNo>5</MsgNo></Msg>";
  const struct {
    const char* what;
    std::string content;
    int32_t count;
    int filled;  // slots 0 .. filled-1 hold MsgNo 5, unless listed in `hole`
    int hole;
  } cases[] = {
      {"count after the list", "<Msgs>" + item + "</Msgs><Count>1</Count>", 1, 0, -1},
      {"count 10, three items", "<Count>10</Count><Msgs>" + repeat(item, 3) + "</Msgs>", 10, 3, -1},
      {"count 100, 70 items", "<Count>100</Count><Msgs>" + repeat(item, 70) + "</Msgs>", 100, 64, -1},
      {"count 3, other name between", "<Count>3</Count><Msgs>" + item + "<Other><MsgNo>5</MsgNo></Other>" + item +
                                          "</Msgs>", 3, 3, 1},
      {"count 2 bounds the items", "<Count>2</Count><Msgs>" + repeat(item, 5) + "</Msgs>", 2, 2, -1},
      {"negative count takes the cap", "<Count>-1</Count><Msgs>" + repeat(item, 66) + "</Msgs>", -1, 64, -1},
      {"a second list starts again", "<Count>2</Count><Msgs>" + item + "</Msgs><Msgs><Msg><MsgNo>6</MsgNo></Msg></Msgs>",
       2, 1, -1},
      {"empty content", "", 0, 0, -1},
  };
  // Count must come before the list: items are read only up to the count already seen, and never
  // past 64. So count 10 with three items fills 3, count 100 with 70 items fills 64, and count 2
  // of 5 fills 2. A foreign element takes its slot and leaves it zero, a negative count reads up
  // to 64, and a second Msgs starts again at slot 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto p = decode_content<MSG_GETSYSMSGS_RSP_T>("POST_MSG_GETSYSMSGS", true, 372, c.content);
    EXPECT_EQ(p->Count, c.count);
    for (int i = 0; i < 64; i++) {
      int32_t want = i < c.filled && i != c.hole ? 5 : 0;
      // The second list wrote MsgNo 6 over slot 0, the one slot where the filled rule does not
      // hold.
      if (std::string(c.what) == "a second list starts again" && i == 0) want = 6;
      EXPECT_EQ(p->Msgs[i].MsgNo, want) << i;
      if (want == 0) {
        // A skipped or unfilled slot is zero in every byte, not just in MsgNo.
        EXPECT_TRUE(all_zero(&p->Msgs[i], sizeof p->Msgs[i])) << i;
      }
    }
  }
  // Encoding a count beyond the cap writes 64 items and the count unchanged.
  page->Count = 100;
  std::string text = pack_post(372, true, *page);
  EXPECT_EQ(occurrences(text, "<Msg>"), 64u);
  EXPECT_NE(text.find("<Count>100</Count>"), std::string::npos);
  // A negative count also writes the cap of 64 items, and -1 itself goes out unchanged.
  page->Count = -1;
  text = pack_post(372, true, *page);
  EXPECT_EQ(occurrences(text, "<Msg>"), 64u);
  EXPECT_NE(text.find("<Count>-1</Count>"), std::string::npos);
}

// ---- notices and the operation log ---------------------------------------------------

TEST_F(PlatformEvents, AlarmNoticesAndQueries) {
  MSG_ALMMESSAGE_T a{};
  a.MsgNo = 3;
  a.Type = 1;
  a.Action = 2;
  a.ChnlNo = 4;
  std::strcpy(a.ChannelID, "C-1");
  std::strcpy(a.DevName, "gate");
  // Zero fields are written too: SubType and UTCTime as 0, ChnlName and DevID as empty elements,
  // and Data as 64 zero bytes.
  const std::string golden = "<MsgNo>3</MsgNo><Type>1</Type><SubType>0</SubType><UTCTime>0</UTCTime>"
                             "<Action>2</Action><ChnlNo>4</ChnlNo><ChannelID>C-1</ChannelID><ChnlName></ChnlName>"
                             "<DevID></DevID><DevName>gate</DevName><Data>" + kZeroData + "</Data>";
  EXPECT_EQ(pack_post(206, false, a), with_content("POST_MSG_ALMMESSAGE", false, golden));

  // The stored alarm notices: a malformed Data in the second item leaves only
  // that Data zero.
  auto two = decode_content<MSG_GETALARMMSGS_RSP_T>(
      "POST_MSG_GETALARMMSGS", true, 371,
      "<Total>2</Total><Count>2</Count><Msgs><Msg><MsgNo>1</MsgNo><Data>MDEyMzQ1Njc4OQ==</Data></Msg>"
      "<Msg><MsgNo>2</MsgNo><Data>MDEyM!</Data><DevID>D-2</DevID></Msg></Msgs>");
  EXPECT_EQ(two->Msgs[0].MsgNo, 1);
  EXPECT_EQ(std::memcmp(two->Msgs[0].Data, "0123456789", 10), 0);
  EXPECT_EQ(two->Msgs[1].MsgNo, 2);
  // DevID follows the bad Data in the same item and still decodes, so the failure stays inside
  // that one element.
  EXPECT_STREQ(two->Msgs[1].DevID, "D-2");
  EXPECT_TRUE(all_zero(two->Msgs[1].Data, 64));

  // Aggregate initialisation follows field order, which is also the element order in the expected
  // text.
  MSG_GETALARMMSGS_REQ_T q{1, 2, "C-9", 3, 4, 0, 64};
  EXPECT_EQ(content_of(pack_post(371, false, q)),
            "<Start>1</Start><End>2</End><ChannelID>C-9</ChannelID><AlarmType>3</AlarmType><SubType>4</SubType>"
            "<StartRow>0</StartRow><PageSize>64</PageSize>");
  // The system notice query names its target kind Ttype; Target is not it.
  MSG_GETSYSMSGS_REQ_T s{10, 20, 5, "T-2", 1, 0, 16};
  const std::string sq = "<Start>10</Start><End>20</End><Ttype>5</Ttype><TID>T-2</TID><Level>1</Level>"
                         "<StartRow>0</StartRow><PageSize>16</PageSize>";
  EXPECT_EQ(content_of(pack_post(372, false, s)), sq);
  EXPECT_EQ(decode_content<MSG_GETSYSMSGS_REQ_T>("POST_MSG_GETSYSMSGS", false, 372, sq)->Ttype, 5);
  // Target is not an element of this query, so Ttype stays 0.
  EXPECT_EQ(decode_content<MSG_GETSYSMSGS_REQ_T>("POST_MSG_GETSYSMSGS", false, 372, "<Target>5</Target>")->Ttype, 0);
  auto tname = decode_content<MSG_SYSMESSAGE_T>("POST_MSG_SYSMESSAGE", false, 205,
                                                "<TName>" + std::string(40, 'n') + "</TName>");
  // 40 characters in, 31 kept.
  EXPECT_EQ(std::string(tname->TName), std::string(31, 'n'));
}

TEST_F(PlatformEvents, OperationLog) {
  // User name first, then the time range and the paging fields, in element order.
  MSG_GETUSEROPLOG_REQ_T q{"admin", 100, 200, 0, 64};
  EXPECT_EQ(content_of(pack_post(207, false, q)),
            "<UserName>admin</UserName><StartUTC>100</StartUTC><EndUTC>200</EndUTC><StartRow>0</StartRow>"
            "<PageSize>64</PageSize>");
  auto log = zeroed<MSG_GETUSEROPLOG_RSP_T>();
  log->Total = 80;
  log->Count = 1;
  // Only slot 0 is set; every other slot stays zero.
  log->Logs[0] = {7, "Ann", "192.0.2.7", 30, 1700000000, 0};
  const std::string golden = "<Total>80</Total><Count>1</Count><Logs><Log><ItemID>7</ItemID><NickName>Ann</NickName>"
                             "<NATIP>192.0.2.7</NATIP><OpID>30</OpID><OpTime>1700000000</OpTime>"
                             "<OpResult>0</OpResult></Log></Logs>";
  EXPECT_EQ(pack_post(207, true, *log), with_content("POST_MSG_GETUSEROPLOG", true, golden));
  // 70 is beyond the 64 slots, so 64 Log items go out while Count stays 70.
  log->Count = 70;
  std::string text = pack_post(207, true, *log);
  EXPECT_EQ(occurrences(text, "<Log>"), 64u);
  auto back = decode_content<MSG_GETUSEROPLOG_RSP_T>("POST_MSG_GETUSEROPLOG", true, 207, content_of(text));
  // The decoded Count is the 70 that was sent, not the 64 items read.
  EXPECT_EQ(back->Count, 70);
  EXPECT_EQ(back->Logs[63].ItemID, 0);  // items past the first were zero when sent
  EXPECT_EQ(back->Logs[0].ItemID, 7);
  auto natip = decode_content<MSG_GETUSEROPLOG_RSP_T>(
      "POST_MSG_GETUSEROPLOG", true, 207,
      "<Count>1</Count><Logs><Log><NATIP>" + std::string(200, 'a') + "</NATIP></Log></Logs>");
  // 200 characters in, 127 kept.
  EXPECT_EQ(std::string(natip->Logs[0].NATIP), std::string(127, 'a'));
}

// ---- alarm sources -------------------------------------------------------------------

TEST_F(PlatformEvents, AlarmSources) {
  MSG_ADDALMSRC_T s{"C-1", 4};
  const std::string content = "<ChannelID>C-1</ChannelID><PolicyID>4</PolicyID>";
  // 374 and 376 share the struct and the pair, so the texts differ only in the wire name.
  EXPECT_EQ(pack_post(374, false, s), with_content("POST_MSG_ADDALMSRC", false, content));
  EXPECT_EQ(pack_post(376, false, s), with_content("POST_MSG_MODALMSRC", false, content));
  auto mod = decode_content<MSG_ADDALMSRC_T>("POST_MSG_MODALMSRC", false, 376, content);
  EXPECT_EQ(std::memcmp(mod.get(), &s, sizeof s), 0);

  // The alarm source and the channel deletion share the channel pair.
  PT_CHANNEL_ID_T c{"C-7"};
  EXPECT_EQ(pack_post(375, false, c), with_content("POST_MSG_DELALMSRC", false, "<ChannelID>C-7</ChannelID>"));
  // The same PT_CHANNEL_ID_T packs to the same content under the alarm source deletion and the
  // channel deletion.
  EXPECT_EQ(pack_post(302, false, c), with_content("POST_MSG_DELCHNL", false, "<ChannelID>C-7</ChannelID>"));
  EXPECT_STREQ(decode_content<PT_CHANNEL_ID_T>("POST_MSG_DELALMSRC", false, 375, "<ChannelID>C-7</ChannelID>")->ChannelID,
               "C-7");
  EXPECT_STREQ(decode_content<PT_CHANNEL_ID_T>("POST_MSG_DELCHNL", false, 302, "<ChannelID>C-7</ChannelID>")->ChannelID,
               "C-7");

  // None of these three answers has a struct. Content given with an error is dropped, and the
  // decoded record keeps the error with a null content.
  for (int id : {374, 375, 376}) {
    SCOPED_TRACE(id);
    const RegistryEntry* e = pt_registry_find_id(id, PT_GSET_POST);
    ASSERT_NE(e, nullptr);
    MessageRecord r = post(id, true, &s, sizeof s);
    r.err = 2;
    std::string text = pack_record(r);
    // The entry's name supplies the wire name, so the loop needs no list of names.
    EXPECT_EQ(text, empty_content(e->name, true, 2));
    Record back = unpack(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->content, nullptr);
    EXPECT_EQ(back->err, 2);
  }
}

TEST_F(PlatformEvents, AlarmSourceList) {
  PT_AREA_PAGING_T q{"A-1", 1, 0, 64};
  EXPECT_EQ(content_of(pack_post(373, false, q)),
            "<AreaID>A-1</AreaID><Recursion>1</Recursion><StartRow>0</StartRow><PageSize>64</PageSize>");
  auto page = zeroed<MSG_GETALMSRCS_RSP_T>();
  page->Total = 4;
  page->Count = 1;
  // Initialiser order matches the element order of item below.
  page->Almsrcs[0] = {"C-1", "gate", 2, 4, "night", "D-1", "nvr", "A-1", "north"};
  const std::string item = "<Almsrc><ChannelID>C-1</ChannelID><Name>gate</Name><ChnlNo>2</ChnlNo>"
                           "<PolicyID>4</PolicyID><PolicyName>night</PolicyName><DevID>D-1</DevID>"
                           "<DevName>nvr</DevName><AreaID>A-1</AreaID><AreaName>north</AreaName></Almsrc>";
  const std::string golden = "<Total>4</Total><Count>1</Count><Almsrcs>" + item + "</Almsrcs>";
  EXPECT_EQ(pack_post(373, true, *page), with_content("POST_MSG_GETALMSRCS", true, golden));
  auto back = decode_content<MSG_GETALMSRCS_RSP_T>("POST_MSG_GETALMSRCS", true, 373, golden);
  EXPECT_EQ(std::memcmp(back.get(), page.get(), sizeof *page), 0);

  // Another element between two sources takes slot 1, left zero.
  auto holes = decode_content<MSG_GETALMSRCS_RSP_T>(
      "POST_MSG_GETALMSRCS", true, 373, "<Count>3</Count><Almsrcs>" + item + "<Other>" + item + "</Other>" + item +
                                            "</Almsrcs>");
  EXPECT_EQ(std::memcmp(&holes->Almsrcs[0], &page->Almsrcs[0], sizeof page->Almsrcs[0]), 0);
  EXPECT_TRUE(all_zero(&holes->Almsrcs[1], sizeof holes->Almsrcs[1]));
  EXPECT_EQ(std::memcmp(&holes->Almsrcs[2], &page->Almsrcs[0], sizeof page->Almsrcs[0]), 0);
  // The count after the list: no sources, the count as decoded.
  auto late = decode_content<MSG_GETALMSRCS_RSP_T>("POST_MSG_GETALMSRCS", true, 373,
                                                   "<Almsrcs>" + item + "</Almsrcs><Count>1</Count>");
  EXPECT_EQ(late->Count, 1);
  EXPECT_TRUE(all_zero(late->Almsrcs, sizeof late->Almsrcs));
  // PolicyName goes from 40 characters to 31 and AreaID from 30 to 23.
  auto cuts = decode_content<MSG_GETALMSRCS_RSP_T>(
      "POST_MSG_GETALMSRCS", true, 373,
      "<Count>1</Count><Almsrcs><Almsrc><PolicyName>" + std::string(40, 'p') + "</PolicyName><AreaID>" +
          std::string(30, 'a') + "</AreaID></Almsrc></Almsrcs>");
  EXPECT_EQ(std::string(cuts->Almsrcs[0].PolicyName), std::string(31, 'p'));
  EXPECT_EQ(std::string(cuts->Almsrcs[0].AreaID), std::string(23, 'a'));
}

// ---- alarm linkage channels -----------------------------------------------------------

TEST_F(PlatformEvents, LinkageListsKeepTheirItemOrder) {
  // Video, record and TV-wall items put the area identifier before the device
  // name; PTZ and IO items after it.
  auto video = zeroed<MSG_GETALVIDEOCHNLS_RSP_T>();
  video->Total = 1;
  video->Count = 1;
  video->Chnls[0] = {"C-2", "door", 2, 10, 1, 3, 4, "D-1", "A-1", "nvr", "hall"};
  EXPECT_EQ(pack_post(377, true, *video),
            with_content("POST_MSG_GETALVIDEOCHNLS", true,
                         "<Total>1</Total><Count>1</Count><Chnls><Chnl><ChannelID>C-2</ChannelID><Name>door</Name>"
                         "<ChnlNo>2</ChnlNo><TimeLen>10</TimeLen><Level>1</Level><AlarmType>3</AlarmType>"
                         "<SubType>4</SubType><DevID>D-1</DevID><AreaID>A-1</AreaID><DevName>nvr</DevName>"
                         "<AreaName>hall</AreaName></Chnl></Chnls>"));
  auto ptz = zeroed<MSG_GETALPTZCHNLS_RSP_T>();
  ptz->Count = 1;
  // Total is left 0 and is still written.
  ptz->Chnls[0] = {"C-3", "dome", 3, 1, 7, 3, 4, "D-1", "nvr", "A-1", "hall"};
  const std::string ptz_content = "<Total>0</Total><Count>1</Count><Chnls><Chnl><ChannelID>C-3</ChannelID>"
                                  "<Name>dome</Name><ChnlNo>3</ChnlNo><Type>1</Type><PtzNo>7</PtzNo>"
                                  "<AlarmType>3</AlarmType><SubType>4</SubType><DevID>D-1</DevID>"
                                  "<DevName>nvr</DevName><AreaID>A-1</AreaID><AreaName>hall</AreaName></Chnl></Chnls>";
  EXPECT_EQ(content_of(pack_post(382, true, *ptz)), ptz_content);
  auto back = decode_content<MSG_GETALPTZCHNLS_RSP_T>("POST_MSG_GETALPTZCHNLS", true, 382, ptz_content);
  EXPECT_EQ(std::memcmp(back.get(), ptz.get(), sizeof *ptz), 0);

  auto io = zeroed<MSG_GETALIOCHNLS_RSP_T>();
  io->Count = 1;
  io->Chnls[0] = {"C-4", "relay", 1, 2, 30, 3, 4, "D-1", "nvr", "A-1", "hall"};
  // Only the part of the IO item whose order differs is matched; find returns npos if that
  // sequence is broken anywhere.
  EXPECT_NE(content_of(pack_post(386, true, *io))
                .find("<Type>2</Type><TimeLen>30</TimeLen><AlarmType>3</AlarmType><SubType>4</SubType><DevID>D-1"
                      "</DevID><DevName>nvr</DevName><AreaID>A-1</AreaID>"),
            std::string::npos);
  auto rec = zeroed<MSG_GETALRECCHNLS_RSP_T>();
  rec->Count = 1;
  rec->Chnls[0] = {"C-5", "lane", 5, "S-1", "store", 60, 2, 3, 4, "D-1", "A-1", "nvr", "hall"};
  EXPECT_NE(content_of(pack_post(390, true, *rec))
                .find("<ChnlNo>5</ChnlNo><MSSID>S-1</MSSID><MSSName>store</MSSName><TimeLen>60</TimeLen>"
                      "<Level>2</Level><AlarmType>3</AlarmType><SubType>4</SubType><DevID>D-1</DevID>"
                      "<AreaID>A-1</AreaID><DevName>nvr</DevName>"),
            std::string::npos);
  auto tvw = zeroed<MSG_GETALTVWCHNLS_RSP_T>();
  tvw->Count = 1;
  tvw->Chnls[0] = {"C-6", "yard", 6, 11, 12, 13, 20, 1, 3, 4, "D-1", "A-1", "nvr", "hall"};
  EXPECT_NE(content_of(pack_post(394, true, *tvw))
                .find("<ChnlNo>6</ChnlNo><ScrID>11</ScrID><DivID>12</DivID><DivNo>13</DivNo><TimeLen>20</TimeLen>"
                      "<Level>1</Level><AlarmType>3</AlarmType><SubType>4</SubType><DevID>D-1</DevID>"
                      "<AreaID>A-1</AreaID><DevName>nvr</DevName>"),
            std::string::npos);
}

TEST_F(PlatformEvents, LinkageRequests) {
  MSG_GETALVIDEOCHNLS_REQ_T q{0, 64, "AC-1"};
  const std::string qc = "<StartRow>0</StartRow><PageSize>64</PageSize><AlarmChannelID>AC-1</AlarmChannelID>";
  // All five linkage list queries take the same request struct and give the same content for it.
  for (int id : {377, 382, 386, 390, 394}) EXPECT_EQ(content_of(pack_post(id, false, q)), qc) << id;

  // A change carries its kind's add struct under its own wire name.
  MSG_ADDALTVWCHNL_T add{"AC-1", "C-6", 11, 12, 13, 20, 1, 3, 4};
  const std::string ac = "<AlarmChannelID>AC-1</AlarmChannelID><ChannelID>C-6</ChannelID><ScrID>11</ScrID>"
                         "<DivID>12</DivID><DivNo>13</DivNo><TimeLen>20</TimeLen><Level>1</Level>"
                         "<AlarmType>3</AlarmType><SubType>4</SubType>";
  EXPECT_EQ(pack_post(395, false, add), with_content("POST_MSG_ADDALTVWCHNL", false, ac));
  EXPECT_EQ(pack_post(397, false, add), with_content("POST_MSG_MODALTVWCHNL", false, ac));
  auto a = decode_content<MSG_ADDALTVWCHNL_T>("POST_MSG_ADDALTVWCHNL", false, 395, ac);
  auto m = decode_content<MSG_ADDALTVWCHNL_T>("POST_MSG_MODALTVWCHNL", false, 397, ac);
  // The add and the change decode to the same struct, and that struct equals the one packed.
  EXPECT_EQ(std::memcmp(a.get(), m.get(), sizeof add), 0);
  EXPECT_EQ(std::memcmp(a.get(), &add, sizeof add), 0);
  MSG_ADDALPTZCHNL_T ptz{"AC-1", "C-3", 1, 7, 3, 4};
  EXPECT_EQ(content_of(pack_post(385, false, ptz)),
            "<AlarmChannelID>AC-1</AlarmChannelID><ChannelID>C-3</ChannelID><Type>1</Type><PtzNo>7</PtzNo>"
            "<AlarmType>3</AlarmType><SubType>4</SubType>");

  // Deletions: the record kind names the storage server as well.
  MSG_DELALVIDEOCHNL_T del{"AC-1", "C-2"};
  for (int id : {379, 384, 388, 396}) {
    std::string text = pack_post(id, false, del);
    EXPECT_EQ(content_of(text), "<AlarmChannelID>AC-1</AlarmChannelID><ChannelID>C-2</ChannelID>") << id;
    // The four linkage deletions other than the record one never write MSSID.
    EXPECT_EQ(text.find("MSSID"), std::string::npos);
  }
  MSG_DELALRECCHNL_T drec{"AC-1", "C-5", "S-1"};
  EXPECT_EQ(content_of(pack_post(392, false, drec)),
            "<AlarmChannelID>AC-1</AlarmChannelID><ChannelID>C-5</ChannelID><MSSID>S-1</MSSID>");
  // An absent MSSID decodes as an empty text.
  EXPECT_STREQ(decode_content<MSG_DELALRECCHNL_T>("POST_MSG_DELALRECCHNL", false, 392,
                                                  "<AlarmChannelID>AC-1</AlarmChannelID>")->MSSID,
               "");

  // The alarm video notice: its Name is a content element, never the wire name.
  MSG_ALRMVIDEO_T v{"C-1", "gate", "C-2", "yard", 10, 1, 3, 4};
  const std::string vc = "<ChannelID>C-1</ChannelID><Name>gate</Name><AsChannelID>C-2</AsChannelID>"
                         "<AsName>yard</AsName><TimeLen>10</TimeLen><Level>1</Level><AlarmType>3</AlarmType>"
                         "<SubType>4</SubType>";
  EXPECT_EQ(pack_post(381, false, v), with_content("POST_MSG_ALRMVIDEO", false, vc));
  // Empty content leaves Name empty, so the message's wire name is never read into it.
  EXPECT_STREQ(decode_content<MSG_ALRMVIDEO_T>("POST_MSG_ALRMVIDEO", false, 381, "")->Name, "");
  auto cut = decode_content<MSG_ALRMVIDEO_T>(
      "POST_MSG_ALRMVIDEO", false, 381,
      "<AsChannelID>" + std::string(30, 'c') + "</AsChannelID><AsName>" + std::string(40, 'n') + "</AsName>");
  // AsChannelID goes from 30 characters to 23 and AsName from 40 to 31.
  EXPECT_EQ(std::string(cut->AsChannelID), std::string(23, 'c'));
  EXPECT_EQ(std::string(cut->AsName), std::string(31, 'n'));

  // Every answer of the adds, changes, deletions and the notice is the bare
  // envelope.
  for (int id = 378; id <= 397; id++) {
    if (id == 382 || id == 386 || id == 390 || id == 394) continue;
    const RegistryEntry* e = pt_registry_find_id(id, PT_GSET_POST);
    ASSERT_NE(e, nullptr) << id;
    EXPECT_EQ(pack_post(id, true, add), empty_content(e->name, true)) << id;
  }
}

TEST_F(PlatformEvents, LinkageListDecoding) {
  // Name is 40 characters and AreaID 30, to show the cuts to 31 and 23.
  const std::string item = "<Chnl><ChannelID>C-1</ChannelID><Type>2</Type><Name>" + std::string(40, 'n') +
                           "</Name><AreaID>" + std::string(30, 'a') + "</AreaID></Chnl>";
  // The list before its count yields no items; Total and Count are kept.
  auto early = decode_content<MSG_GETALPTZCHNLS_RSP_T>("POST_MSG_GETALPTZCHNLS", true, 382,
                                                       "<Total>5</Total><Chnls>" + item + "</Chnls><Count>1</Count>");
  EXPECT_EQ(early->Total, 5);
  EXPECT_EQ(early->Count, 1);
  // Total and Count are kept while every slot stays zero.
  EXPECT_TRUE(all_zero(early->Chnls, sizeof early->Chnls));
  // Another element in the list takes a slot of its own; texts are cut.
  auto l = decode_content<MSG_GETALPTZCHNLS_RSP_T>(
      "POST_MSG_GETALPTZCHNLS", true, 382, "<Count>3</Count><Chnls><Item />" + item + item + "</Chnls>");
  // <Item /> takes slot 0 and leaves it zero, pushing the two items to slots 1 and 2.
  EXPECT_TRUE(all_zero(&l->Chnls[0], sizeof l->Chnls[0]));
  EXPECT_EQ(l->Chnls[1].Type, 2);
  EXPECT_EQ(std::string(l->Chnls[1].Name), std::string(31, 'n'));
  EXPECT_EQ(std::string(l->Chnls[1].AreaID), std::string(23, 'a'));
  EXPECT_STREQ(l->Chnls[2].ChannelID, "C-1");
  // Count is 3, but the three children end at slot 2, so slot 3 stays zero.
  EXPECT_TRUE(all_zero(&l->Chnls[3], sizeof l->Chnls[3]));
  // The Type attribute of the answer never reaches an item's Type.
  EXPECT_EQ(decode_content<MSG_GETALIOCHNLS_RSP_T>("POST_MSG_GETALIOCHNLS", true, 386,
                                                   "<Count>1</Count><Chnls><Chnl /></Chnls>")->Chnls[0].Type,
            0);
}

}  // namespace
