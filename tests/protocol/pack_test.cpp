// Packing and unpacking whole messages through the registry.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "codec_test_util.h"
#include "protocol/device/dev_session.h"
#include "protocol/device/sys_base.h"
#include "protocol/device/sys_users.h"
#include "protocol/protocol.h"

namespace {

using namespace pttest;

class Pack : public Registered {
 protected:
  // Wraps attribute text and child markup in the UTF-8 declaration and a Message element, ending
  // with the newline that packed texts end with.
  static std::string msg(const std::string& attrs, const std::string& children) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Message " + attrs + ">" + children + "</Message>\n";
  }
};

TEST_F(Pack, CapacityBoundaries) {
  MessageRecord r = envelope(1014, PT_GSET_POST, 0);
  const std::string text = pack_record(r);
  const int len = static_cast<int>(text.size());
  std::vector<char> buf(static_cast<size_t>(len) + 8, '#');
  // The packer needs one byte beyond the text yet writes no terminator: at exactly the text's
  // length it refuses without touching the buffer, at one more it returns that length.
  EXPECT_EQ(pt_pack_message(&r, buf.data(), len), PT_ERR_NO_SPACE);
  EXPECT_EQ(buf[0], '#');
  EXPECT_EQ(pt_pack_message(&r, buf.data(), len + 1), len);
  EXPECT_EQ(std::string(buf.data(), static_cast<size_t>(len)), text);
  EXPECT_EQ(buf[static_cast<size_t>(len)], '#');  // no terminator written
  // A zero-sized buffer is refused the same way.
  EXPECT_EQ(pt_pack_message(&r, buf.data(), 0), PT_ERR_NO_SPACE);
}

// Id 1002 is registered for POST only, so its GET has no entry; the diagnostic prints the set as a
// number, 1 here for GET.
TEST_F(Pack, UnregisteredIdAndSet) {
  MessageRecord r = envelope(1002, PT_GSET_GET, 0);
  char buf[512];
  testing::internal::CaptureStderr();
  EXPECT_EQ(pt_pack_message(&r, buf, sizeof buf), PT_ERR_NO_HANDLER);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "<TarnPtLib> no 'id-1002, gset-1' handler.\n");
}

TEST_F(Pack, TextOverFourKilobytes) {
  auto q = std::make_unique<NET_DEV_PARAM_USER_QUERY_T>();
  q->UserCount = 16;
  // Sixteen users with 31-character names of '&' and 15-character passwords of '<', all needing
  // escapes, push the text past 4096 bytes.
  for (auto& u : q->UserInfo) {
    std::memset(u.UserName, '&', 31);
    std::memset(u.PassWord, '<', 15);
    u.LocalRight = -2147483647;
  }
  MessageRecord r = envelope(6, PT_GSET_SET, 0);
  r.content = q.get();
  r.content_size = sizeof *q;
  std::string text = pack_record(r);
  ASSERT_GT(text.size(), 4096u);
  // The declaration and "<Message" take 46 characters; the long text holds exactly two newlines,
  // one at index 46 after "<Message" and the final one.
  EXPECT_EQ(text.compare(0, 47, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Message\n"), 0);
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(text.find('\n'), 46u);
  EXPECT_EQ(text.find('\n', 47), text.size() - 1);

  int rc = -1;
  MessageRecord* back = pt_unpack_message(text.c_str(), &rc);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(rc, 0);
  ASSERT_EQ(back->content_size, sizeof *q);
  // The round trip restores every byte, escaped characters and the near-minimum LocalRight
  // included.
  EXPECT_EQ(std::memcmp(back->content, q.get(), sizeof *q), 0);
  pt_free_message(back);
}

TEST_F(Pack, ShortContentIsRefused) {
  NET_DEV_PARAM_TIME_T t{};
  MessageRecord r = envelope(3, PT_GSET_SET, 0);
  r.content = &t;
  // One byte short of the record is refused as PT_ERR_NOT_MESSAGE and nothing is written.
  r.content_size = sizeof t - 1;
  char buf[1024];
  std::memset(buf, '#', sizeof buf);
  EXPECT_EQ(pt_pack_message(&r, buf, sizeof buf), PT_ERR_NOT_MESSAGE);
  EXPECT_EQ(buf[0], '#');
  // An envelope-only direction ignores any content.
  r.is_response = 1;
  // The SET answer of id 3 writes an empty Content even though the content given is still too
  // short.
  EXPECT_GT(pt_pack_message(&r, buf, sizeof buf), 0);
  EXPECT_NE(std::string(buf, 200).find("<Content></Content>"), std::string::npos);
}

TEST_F(Pack, RequestWithoutContentWritesEmptyContent) {
  MessageRecord r = envelope(1000, PT_GSET_POST, 0);
  // The login request carries a record, yet given no content at all it writes an empty Content
  // pair rather than being refused the way short content is.
  EXPECT_EQ(pack_record(r), kHead + "Name=\"POST_NET_DEV_MSG_LOGIN\" Type=\"REQ\"><Content></Content></Message>\n");
}

struct PreparseCase {
  const char* text;
  int result;
  const char* name;
  int is_response;
};

TEST_F(Pack, PreparseTable) {
  const std::string n32 = "GET_NET_DEV_PARAM_MODIFY_USER_CF";
  // Type counts as an answer only when exactly "RES"; any other value, lower case included, reads
  // as a request. Name and Type must both be present with Name non-empty, the declaration must
  // come first with only whitespace before Message, and non-UTF-8 bytes, an unclosed Message or an
  // empty text all fail.
  const PreparseCase cases[] = {
      {"<?xml version=\"1.0\"?><Message Name=\"A\" Type=\"RES\"/>", 0, "A", 1},
      {"<?xml version=\"1.0\"?><Message Name=\"A\" Type=\"res\"/>", 0, "A", 0},
      {"<?xml version=\"1.0\"?><Message Name=\"A\" Type=\"REQ\"/>", 0, "A", 0},
      {"<?xml version=\"1.0\"?>\n  <Message Name=\"A\" Type=\"X\"><Content/></Message>", 0, "A", 0},
      {"<?xml version=\"1.0\"?><Message Name=\"A\"/>", PT_ERR_NOT_MESSAGE, "", 0},
      {"<?xml version=\"1.0\"?><Message Type=\"RES\"/>", PT_ERR_NOT_MESSAGE, "", 0},
      {"<?xml version=\"1.0\"?><Message Name=\"\" Type=\"RES\"/>", PT_ERR_NOT_MESSAGE, "", 0},
      {"<Message Name=\"A\" Type=\"RES\"/>", PT_ERR_NOT_MESSAGE, "", 0},
      {"<?xml version=\"1.0\"?><!-- first --><Message Name=\"A\" Type=\"RES\"/>", PT_ERR_NOT_MESSAGE, "", 0},
      {"<?xml version=\"1.0\"?><Other Name=\"A\" Type=\"RES\"/>", PT_ERR_NOT_MESSAGE, "", 0},
      {"<?xml version=\"1.0\"?><Message Name=\"A\" Type=\"RES\">", PT_ERR_NOT_MESSAGE, "", 0},
      {"not xml", PT_ERR_NOT_MESSAGE, "", 0},
      // Bytes that are never UTF-8 (a byte-order mark of UTF-16 among them).
      {"\xfe\xff<\0?\0x\0", PT_ERR_NOT_MESSAGE, "", 0},
      {"<?xml version=\"1.0\"?><Message Name=\"A\" Type=\"RES\"><Dev>\xff\xfe</Dev></Message>",
       PT_ERR_NOT_MESSAGE, "", 0},
      {"", PT_ERR_NOT_MESSAGE, "", 0},
  };
  for (const PreparseCase& c : cases) {
    char name[32];
    // Prefilling name with 'x' and resp with 7 makes a missing terminator or an unset flag show.
    std::memset(name, 'x', sizeof name);
    int resp = 7;
    EXPECT_EQ(pt_preparse(c.text, name, &resp), c.result) << c.text;
    if (c.result == 0) {
      EXPECT_STREQ(name, c.name) << c.text;
      EXPECT_EQ(resp, c.is_response) << c.text;
    }
  }
  char name[32];
  int resp = 0;
  // A 32-character Name is cut to 31 plus a terminator in the 32-byte buffer, and an overlong Type
  // is no error.
  std::string longer = "<?xml version=\"1.0\"?><Message Name=\"" + n32 + "\" Type=\"" + std::string(40, 'T') + "\"/>";
  EXPECT_EQ(pt_preparse(longer.c_str(), name, &resp), 0);
  EXPECT_EQ(std::string(name), n32.substr(0, 31));
}

TEST_F(Pack, UncutNameFindsTheCutKind) {
  NET_DEV_PARAM_MODIFY_USER_CFG_T m{};
  std::strcpy(m.NewUserName, "new");
  m.LocalRight = 3;
  // The text names 32 characters; cut to 31 by the preparse, the name matches id 7's GET kind, and
  // the Content decodes into the same bytes as m, other fields zero.
  std::string text = msg("Name=\"GET_NET_DEV_PARAM_MODIFY_USER_CF\" Type=\"RES\" Err=\"0\"",
                         "<Content><NewUserName>new</NewUserName><LocalRight>3</LocalRight></Content>");
  int rc = -1;
  MessageRecord* r = pt_unpack_message(text.c_str(), &rc);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(r->id, 7);
  EXPECT_EQ(r->gset, PT_GSET_GET);
  EXPECT_EQ(r->is_response, 1);
  ASSERT_EQ(r->content_size, sizeof m);
  EXPECT_EQ(std::memcmp(r->content, &m, sizeof m), 0);
  pt_free_message(r);
}

TEST_F(Pack, UnpackFailures) {
  // An unknown name gives null with rc 0 rather than an error code; a text without the
  // declaration, or one longer than PT_MAX_TEXT_LEN, fails in the preparse.
  struct {
    std::string text;
    int result;
    const char* diagnostic;
  } cases[] = {
      {"<?xml version=\"1.0\"?><Message Name=\"POST_NOTHING\" Type=\"REQ\"/>", 0,
       "<TarnPtLib> no message 'POST_NOTHING' handler found.\n"},
      {"<Message Name=\"POST_NET_DEV_MSG_LOGIN\" Type=\"REQ\"/>", PT_ERR_NOT_MESSAGE,
       "<TarnPtLib> preparse failed.\n"},
      {"<?xml version=\"1.0\"?><Message Name=\"POST_NET_DEV_MSG_LOGIN\" Type=\"REQ\"><Content>" +
           std::string(PT_MAX_TEXT_LEN, ' ') + "</Content></Message>",
       PT_ERR_NOT_MESSAGE, "<TarnPtLib> preparse failed.\n"},
  };
  for (const auto& c : cases) {
    int rc = 99;
    testing::internal::CaptureStderr();
    MessageRecord* r = pt_unpack_message(c.text.c_str(), &rc);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.diagnostic);
    EXPECT_EQ(r, nullptr);
    EXPECT_EQ(rc, c.result);
  }
  testing::internal::CaptureStderr();
  // A null rc pointer is accepted.
  EXPECT_EQ(pt_unpack_message("junk", nullptr), nullptr);
  testing::internal::GetCapturedStderr();
}

TEST_F(Pack, NestingDepthCap) {
  auto nested = [](int levels) {
    std::string open, close;
    for (int i = 0; i < levels; i++) {
      // Every level's attribute value holds a quoted '>'.
      open += "<A x=\"a>b\">";
      close = "</A>" + close;
    }
    return "<?xml version=\"1.0\"?><Message Name=\"POST_NET_DEV_MSG_KEEPALIVE\" Type=\"REQ\"><Content>" + open +
           close + "</Content></Message>";
  };
  int rc = 1;
  testing::internal::CaptureStderr();
  // Twenty levels decode without any diagnostic.
  MessageRecord* ok = pt_unpack_message(nested(20).c_str(), &rc);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(rc, 0);
  pt_free_message(ok);

  testing::internal::CaptureStderr();
  // A thousand levels are refused as PT_ERR_NOT_MESSAGE.
  EXPECT_EQ(pt_unpack_message(nested(1000).c_str(), &rc), nullptr);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(rc, PT_ERR_NOT_MESSAGE);
  // Self-closed elements and comments do not count as levels.
  std::string flat = "<?xml version=\"1.0\"?><Message Name=\"POST_NET_DEV_MSG_KEEPALIVE\" Type=\"REQ\">";
  // The "<C>" inside each comment is no open tag either; this text has no Content and still
  // decodes.
  for (int i = 0; i < 100; i++) flat += "<B/><!-- <C> -->";
  flat += "</Message>";
  MessageRecord* r = pt_unpack_message(flat.c_str(), &rc);
  EXPECT_NE(r, nullptr);
  pt_free_message(r);
}

TEST_F(Pack, ErrAnswerDecodesToZeroContent) {
  NET_DEV_PARAM_TIME_T t{};
  t.Year = 2024;
  // An answer with Err 5 writes an empty Content even with a record given.
  MessageRecord r = envelope(1014, PT_GSET_POST, 1, &t, sizeof t);
  r.err = 5;
  std::string text = pack_record(r);
  EXPECT_NE(text.find("Err=\"5\"><Content></Content>"), std::string::npos);
  int rc = -1;
  // Decoding attaches a full-size record of all zeros, and the channel comes back as -1.
  MessageRecord* back = pt_unpack_message(text.c_str(), &rc);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->err, 5);
  EXPECT_EQ(back->id, 1014);
  EXPECT_EQ(back->channel, -1);
  ASSERT_EQ(back->content_size, sizeof t);
  NET_DEV_PARAM_TIME_T zero{};
  EXPECT_EQ(std::memcmp(back->content, &zero, sizeof zero), 0);
  pt_free_message(back);

  // An envelope-only direction attaches nothing.
  MessageRecord set = envelope(3, PT_GSET_SET, 1);
  set.err = 5;
  back = pt_unpack_message(pack_record(set).c_str(), &rc);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->err, 5);
  EXPECT_EQ(back->content, nullptr);
  pt_free_message(back);
}

TEST_F(Pack, SessionDevChannelAcrossTheWire) {
  // A missing Channel reads as -1 and a non-number as 0, the last of repeated Session elements
  // wins, and an empty Session gives "".
  struct {
    const char* children;
    const char* session;
    const char* dev;
    int channel;
  } cases[] = {
      {"<Channel>-1</Channel>", "", "", -1},
      {"", "", "", -1},
      {"<Channel>3</Channel><Session>s1</Session><Session>s2</Session>", "s2", "", 3},
      {"<Session></Session><Dev>d</Dev><Channel>x</Channel>", "", "d", 0},
  };
  for (const auto& c : cases) {
    std::string text = msg("Name=\"POST_NET_DEV_MSG_LOGIN\" Type=\"RES\"", std::string(c.children) + "<Content/>");
    int rc = -1;
    MessageRecord* r = pt_unpack_message(text.c_str(), &rc);
    ASSERT_NE(r, nullptr) << text;
    EXPECT_STREQ(r->session, c.session);
    EXPECT_STREQ(r->dev, c.dev);
    EXPECT_EQ(r->channel, c.channel);
    pt_free_message(r);
  }
}

// Id 1001 POST and id 9 SET carry the same NET_DEV_PARAM_USER_DEL_T and write identical Content;
// only the Name tells them apart, and decoding recovers each id and set from it.
TEST_F(Pack, LogoutAndUserDelShareTheirContent) {
  NET_DEV_PARAM_USER_DEL_T u{};
  std::strcpy(u.UserName, "op");
  std::strcpy(u.PassWord, "pw");
  MessageRecord a = envelope(1001, PT_GSET_POST, 0);
  MessageRecord b = envelope(9, PT_GSET_SET, 0);
  a.content = b.content = &u;
  a.content_size = b.content_size = sizeof u;
  std::string ta = pack_record(a), tb = pack_record(b);
  EXPECT_EQ(ta.substr(ta.find("<Content>")), tb.substr(tb.find("<Content>")));
  int rc = 0;
  MessageRecord* ra = pt_unpack_message(ta.c_str(), &rc);
  MessageRecord* rb = pt_unpack_message(tb.c_str(), &rc);
  ASSERT_TRUE(ra && rb);
  EXPECT_EQ(ra->id, 1001);
  EXPECT_EQ(ra->gset, PT_GSET_POST);
  EXPECT_EQ(rb->id, 9);
  EXPECT_EQ(rb->gset, PT_GSET_SET);
  pt_free_message(ra);
  pt_free_message(rb);
}

TEST_F(Pack, SessionDecodingRules) {
  // Credentials: a 20-character password keeps 15, a 40-character name 31.
  std::string text = msg("Name=\"POST_NET_DEV_MSG_LOGIN\" Type=\"REQ\"",
                         "<Content><User><UserName>" + std::string(40, 'u') + "</UserName><PassWord>" +
                             std::string(20, 'p') + "</PassWord></User><UserName>x</UserName>"
                             "<KeepAliveTime>30</KeepAliveTime></Content>");
  // Only the UserName inside User fills req->User; the outer <UserName>x</UserName> does not
  // replace it.
  int rc = 0;
  MessageRecord* r = pt_unpack_message(text.c_str(), &rc);
  ASSERT_NE(r, nullptr);
  auto* req = static_cast<NET_DEV_MSG_LOGIN_REQ_T*>(r->content);
  EXPECT_EQ(std::string(req->User.UserName), std::string(31, 'u'));
  EXPECT_EQ(std::string(req->User.PassWord), std::string(15, 'p'));
  EXPECT_EQ(req->KeepAliveTime, 30);
  pt_free_message(r);

  // The time directly under Content is not read; Year keeps 16 bits.
  text = msg("Name=\"POST_NET_DEV_MSG_KEEPALIVE\" Type=\"RES\" Err=\"0\"",
             "<Content><Year>2024</Year><TimeEx><Year>70000</Year><Month>13</Month></TimeEx></Content>");
  r = pt_unpack_message(text.c_str(), &rc);
  ASSERT_NE(r, nullptr);
  auto* t = static_cast<NET_DEV_PARAM_TIME_T*>(r->content);
  // 70000 kept to 16 bits is 70000 - 65536 = 4464; Month 13 passes unchecked.
  EXPECT_EQ(t->Year, 4464);
  EXPECT_EQ(t->Month, 13);
  pt_free_message(r);
}

TEST_F(Pack, UserListCounts) {
  auto make = [](const std::string& content) {
    return "<?xml version=\"1.0\"?><Message Name=\"GET_NET_DEV_PARAM_USER_QUERY\" Type=\"RES\" Err=\"0\"><Content>" +
           content + "</Content></Message>";
  };
  std::string item = "<Item><UserName>a</UserName></Item>";
  // UserCount is taken as given, and UserInfo children fill slots by position only once UserCount
  // has been read: before it nothing is filled, each child including a non-Item one takes a slot,
  // a positive count stops after that many slots, and -1 limits nothing.
  struct {
    std::string content;
    int32_t count;
    std::vector<int> filled;  // slots with a user name
  } cases[] = {
      {"<UserInfo>" + item + "</UserInfo><UserCount>2</UserCount>", 2, {}},
      {"<UserCount>3</UserCount><UserInfo>" + item + "<Other/>" + item + item + "</UserInfo>", 3, {0, 2}},
      {"<UserCount>-1</UserCount><UserInfo>" + item + item + "</UserInfo>", -1, {0, 1}},
      {"<UserCount>1</UserCount><UserInfo>" + item + item + "</UserInfo>", 1, {0}},
  };
  for (const auto& c : cases) {
    int rc = 0;
    MessageRecord* r = pt_unpack_message(make(c.content).c_str(), &rc);
    ASSERT_NE(r, nullptr);
    auto* q = static_cast<NET_DEV_PARAM_USER_QUERY_T*>(r->content);
    EXPECT_EQ(q->UserCount, c.count);
    std::vector<int> filled;
    for (int i = 0; i < 16; i++)
      if (q->UserInfo[i].UserName[0]) filled.push_back(i);
    EXPECT_EQ(filled, c.filled) << c.content;
    pt_free_message(r);
  }
  // Twenty entries counted: 16 items written, count kept.
  auto q = std::make_unique<NET_DEV_PARAM_USER_QUERY_T>();
  q->UserCount = 20;
  MessageRecord rec = envelope(6, PT_GSET_GET, 1);
  rec.content = q.get();
  rec.content_size = sizeof *q;
  std::string text = pack_record(rec);
  size_t items = 0;
  // Counts "<Item>" occurrences, each search starting one past the last hit.
  for (size_t p = text.find("<Item>"); p != std::string::npos; p = text.find("<Item>", p + 1)) items++;
  EXPECT_EQ(items, 16u);
  EXPECT_NE(text.find("<UserCount>20</UserCount><UserInfo><Item>"), std::string::npos);
  q->UserCount = 0;
  // With a count of 0, UserInfo is written self-closed.
  EXPECT_NE(pack_record(rec).find("<UserCount>0</UserCount><UserInfo /></Content>"), std::string::npos);
}

TEST_F(Pack, BaseConfigGroupAndReservedByte) {
  std::string base = "<?xml version=\"1.0\"?><Message Name=\"SET_NET_DEV_PARAM_BASECFG\" Type=\"REQ\"><Content>";
  // Each field is read only at its own level: DevIRId under NvrCfg gives 6 and InVolume directly
  // under Content gives 4; "AAAA" decodes in base64 to zero bytes, so Res[0] is 0.
  std::string text = base + "<DevIRId>5</DevIRId><NvrCfg><InVolume>3</InVolume><Res>AAAA</Res><DevIRId>6</DevIRId>"
                            "</NvrCfg><InVolume>4</InVolume></Content></Message>";
  int rc = 0;
  MessageRecord* r = pt_unpack_message(text.c_str(), &rc);
  ASSERT_NE(r, nullptr);
  auto* b = static_cast<NET_DEV_PARAM_BASECFG_T*>(r->content);
  EXPECT_EQ(b->NvrCfg.DevIRId, 6);
  EXPECT_EQ(b->InVolume, 4);
  EXPECT_EQ(b->NvrCfg.Res[0], 0);
  pt_free_message(r);

  // "/w==" is the base64 form of the single byte 0xff.
  text = base + "<NvrCfg><Res>/w==</Res></NvrCfg></Content></Message>";
  r = pt_unpack_message(text.c_str(), &rc);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(static_cast<NET_DEV_PARAM_BASECFG_T*>(r->content)->NvrCfg.Res[0], 0xff);
  pt_free_message(r);

  NET_DEV_PARAM_BASECFG_T zero{};
  MessageRecord rec = envelope(2, PT_GSET_SET, 0, &zero, sizeof zero);
  // A zeroed base config writes its one reserved byte as "AA==" inside NvrCfg, after UdpCapStream.
  EXPECT_NE(pack_record(rec).find("<UdpCapStream>0</UdpCapStream><Res>AA==</Res></NvrCfg><InVolume>0</InVolume>"),
            std::string::npos);
}

}  // namespace
