// The frame every platform kind shares, on one flat and one list struct of
// the test's own: the envelope by direction, header limits, matching of
// content elements, lists and their counts, refused records and elements
// that cannot be created.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>

#include "platform_test_util.h"
#include "protocol/core/codec.h"

using namespace pftest;

namespace {

struct FLAT_T {
  char Name[32];
  char Password[40];
  int32_t Type;
  int32_t Version;
};

struct LIST_ITEM_T {
  int32_t ID;
  char Name[32];
};

struct LIST_T {
  int32_t Count;
  LIST_ITEM_T Protos[16];
  int32_t After;  // written after the list, whatever the count
};

PT_TABLE(kFlat, FLAT_T, PT_TEXT(Name), PT_TEXT(Password), PT_I32(Type), PT_I32(Version));
PT_TABLE(kItem, LIST_ITEM_T, PT_I32(ID), PT_TEXT(Name));
PT_TABLE(kList, LIST_T, PT_I32(Count), PT_LIST_FULL("Protos", Protos, kItem, Count, "Proto", 0), PT_I32(After));

}  // namespace

// Request carries FLAT_T, answer envelope only; request envelope only,
// answer LIST_T.
PT_PLATFORM_CALLBACKS(post_test_flat, &kFlat, nullptr);
PT_PLATFORM_CALLBACKS(post_test_list, nullptr, &kList);

namespace {

const char kFlatName[] = "POST_MSG_TESTFLAT";
const char kListName[] = "POST_MSG_TESTLIST";

FLAT_T sample_flat() {
  FLAT_T f{};
  std::strcpy(f.Name, "op<1>");
  std::strcpy(f.Password, "pw&d");
  f.Type = -3;
  f.Version = 7;
  return f;
}
const char kFlatContent[] =
    "<Name>op&lt;1&gt;</Name><Password>pw&amp;d</Password><Type>-3</Type><Version>7</Version>";

// The failure code starts at -1, so a caller asking for it through rc sees whatever run_encode
// stored; callers that pass no rc skip the check.
std::string encode_flat(const MessageRecord& r, int* rc = nullptr) {
  int local = -1;
  std::string s = run_encode(post_test_flat_enc_cb, kFlatName, r, &local);
  if (rc) *rc = local;
  return s;
}

// The whole struct is zeroed first, so unfilled slots and their name tails hold zeros and later
// memcmp comparisons against decoded structs stay meaningful. Item i gets ID i+1 and Name
// "p<i+1>", matching proto_items. The count is set apart from filled, so a test can claim more or
// fewer items than are really present.
std::unique_ptr<LIST_T> list_of(int32_t count, int filled) {
  auto l = std::make_unique<LIST_T>();
  std::memset(l.get(), 0, sizeof *l);
  l->Count = count;
  for (int i = 0; i < filled; i++) {
    l->Protos[i].ID = i + 1;
    std::snprintf(l->Protos[i].Name, sizeof l->Protos[i].Name, "p%d", i + 1);
  }
  l->After = 99;
  return l;
}

// The range is inclusive, so proto_items(1, 2) yields two Proto elements with IDs 1 and 2, in the
// same form the encoder writes for list_of items.
std::string proto_items(int from, int to) {
  std::string s;
  for (int i = from; i <= to; i++)
    s += "<Proto><ID>" + std::to_string(i) + "</ID><Name>p" + std::to_string(i) + "</Name></Proto>";
  return s;
}

// The list kind carries content only in its answer, so the record is built as a response; a null
// list gives a content size of 0. A non-zero rc fails the calling test without stopping it.
std::string encode_list(const LIST_T* l) {
  MessageRecord r = post(0, true, l, l ? sizeof *l : 0);
  int rc = -1;
  std::string s = run_encode(post_test_list_enc_cb, kListName, r, &rc);
  EXPECT_EQ(rc, 0);
  return s;
}

// The list struct decoded from an answer whose Content is `content`.
LIST_T decode_list(const std::string& content) {
  // The content is wrapped in an answer envelope because only the answer of the list kind has a
  // table. When no content is attached, the zero-initialised struct is returned unchanged.
  Record r = run_decode(post_test_list_dec_cb, with_content(kListName, true, content));
  LIST_T out{};
  if (const LIST_T* got = content_as<LIST_T>(r)) std::memcpy(&out, got, sizeof out);
  return out;
}

// The flat kind carries content only in its request, so its answer is envelope only; the list kind
// is the reverse, which lets one test cover both directions.
TEST(PlatformFrame, ErrAndContentByDirection) {
  FLAT_T f = sample_flat();
  MessageRecord r = post(0, false, &f, sizeof f);
  EXPECT_EQ(encode_flat(r), with_content(kFlatName, false, kFlatContent));

  // A request carries no Err attribute; a non-zero code still empties Content.
  r.err = 7;
  // empty_content is called without an error code here, matching a request that never carries Err.
  EXPECT_EQ(encode_flat(r), empty_content(kFlatName, false));

  // A request without content: an empty Content, not an error.
  r.err = 0;
  r.content = nullptr;
  int rc = -1;
  // A null content pointer on a request still encodes successfully, with rc 0.
  EXPECT_EQ(encode_flat(r, &rc), empty_content(kFlatName, false));
  EXPECT_EQ(rc, 0);

  // The envelope-only answer has Err and an empty Content, whatever the
  // record holds.
  r = post(0, true, &f, sizeof f);
  // The flat answer has no table, so the FLAT_T held in the record is ignored and only Err reaches
  // the text.
  r.err = -5;
  EXPECT_EQ(encode_flat(r), empty_content(kFlatName, true, -5));
  r.err = 0;
  EXPECT_EQ(encode_flat(r), empty_content(kFlatName, true));

  // An answer with content and a non-zero Err: Err and an empty Content.
  auto l = list_of(2, 2);
  MessageRecord a = post(0, true, l.get(), sizeof *l);
  a.err = 3;
  int arc = -1;
  // Even with a full list attached, a non-zero Err drops every content element.
  EXPECT_EQ(run_encode(post_test_list_enc_cb, kListName, a, &arc), empty_content(kListName, true, 3));

  // Received with a non-zero Err, the content is still read whole.
  Record back = run_decode(post_test_list_dec_cb,
                           message(kListName, true,
                                   "<Content><Count>1</Count><Protos>" + proto_items(1, 1) + "</Protos></Content>", 3));
  EXPECT_EQ(back->err, 3);
  const LIST_T* got = content_as<LIST_T>(back);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->Count, 1);
  EXPECT_EQ(got->Protos[0].ID, 1);

  // The envelope-only direction attaches nothing, even a null byte.
  Record ans = run_decode(post_test_flat_dec_cb,
                          message(kFlatName, true, "<Content><null>QQ==</null></Content>", 4));
  // The flat answer direction has no table, so nothing is attached and the size stays 0, while Err
  // is still read.
  EXPECT_EQ(ans->content, nullptr);
  EXPECT_EQ(ans->content_size, 0u);
  EXPECT_EQ(ans->err, 4);
  // id and gset are still filled in when no content is attached.
  EXPECT_EQ(ans->id, 9000);
  EXPECT_EQ(ans->gset, PT_GSET_POST);
}

// Empty Session and Dev are left out of the envelope, and any negative channel is left out too.
// Channel 0 is still written, and the children always come in the order Session, Dev, Channel,
// before Content.
TEST(PlatformFrame, SessionDevAndChannel) {
  FLAT_T f = sample_flat();
  struct Case {
    const char* session;
    const char* dev;
    int32_t channel;
    std::string children;
  } cases[] = {
      {"", "", -1, ""},
      {"", "", 0, "<Channel>0</Channel>"},
      {"abc", "", 5, "<Session>abc</Session><Channel>5</Channel>"},
      {"", "d<1>", -7, "<Dev>d&lt;1&gt;</Dev>"},
      {"s", "d", 12, "<Session>s</Session><Dev>d</Dev><Channel>12</Channel>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.children);
    MessageRecord r = post(0, false, &f, sizeof f);
    std::strcpy(r.session, c.session);
    std::strcpy(r.dev, c.dev);
    r.channel = c.channel;
    std::string text = encode_flat(r);
    EXPECT_EQ(text, message(kFlatName, false, c.children + "<Content>" + kFlatContent + "</Content>"));
    Record back = run_decode(post_test_flat_dec_cb, text);
    EXPECT_STREQ(back->session, c.session);
    EXPECT_STREQ(back->dev, c.dev);
    // A negative channel writes no Channel element, so decoding falls back to -1; for example -7
    // comes back as -1.
    EXPECT_EQ(back->channel, c.channel < 0 ? -1 : c.channel);
    const FLAT_T* got = content_as<FLAT_T>(back);
    ASSERT_TRUE(got);
    EXPECT_EQ(std::memcmp(got, &f, sizeof f), 0);
  }
}

// Each case checks the envelope fields and the whole FLAT_T that comes back. Type must be exactly
// "REQ" to be a request or "res" is still a request here. Field names match case-sensitively, a
// repeated field keeps its last value, and only children of the message's own Content are read.
// Numbers parse like atoi and saturate at the 32-bit limits, and texts are cut to their array size
// less one: 45 Password characters keep 39.
TEST(PlatformFrame, DecodingTheEnvelopeAndContentElements) {
  const std::string s40(40, 's');
  struct Case {
    const char* what;
    std::string text;
    int is_response;
    const char* session;
    int32_t channel;
    FLAT_T want;
  } cases[] = {
      {"40-character Session and Dev keep 31",
       "<?xml version=\"1.0\"?><Message Name=\"POST_MSG_TESTFLAT\" Type=\"REQ\"><Session>" + s40 +
           "</Session><Dev>" + s40 + "</Dev><Content><Version>2</Version></Content></Message>",
       0, "sssssssssssssssssssssssssssssss", -1, {"", "", 0, 2}},
      {"\"res\" decodes as a request",
       "<?xml version=\"1.0\"?><Message Name=\"POST_MSG_TESTFLAT\" Type=\"res\"><Channel>0</Channel>"
       "<Content><Type>4</Type></Content></Message>",
       0, "", 0, {"", "", 4, 0}},
      {"a field given twice keeps the last value",
       "<?xml version=\"1.0\"?><Message Name=\"POST_MSG_TESTFLAT\" Type=\"REQ\"><Content><Name>a</Name>"
       "<Type>1</Type><Name>b</Name><Type>2</Type></Content></Message>",
       0, "", -1, {"b", "", 2, 0}},
      {"a name differing only in case is ignored",
       "<?xml version=\"1.0\"?><Message Name=\"POST_MSG_TESTFLAT\" Type=\"REQ\"><Content><name>a</name>"
       "<TYPE>1</TYPE><password>x</password><Version>3</Version></Content></Message>",
       0, "", -1, {"", "", 0, 3}},
      {"an empty Content followed by field elements reads none of them",
       "<?xml version=\"1.0\"?><Message Name=\"POST_MSG_TESTFLAT\" Type=\"REQ\"><Content></Content>"
       "<Name>a</Name><Type>1</Type><Channel>3</Channel></Message>",
       0, "", 3, {"", "", 0, 0}},
      {"fields in any order, numbers like atoi, texts cut",
       "<?xml version=\"1.0\"?><Message Name=\"POST_MSG_TESTFLAT\" Type=\"REQ\"><Content>"
       "<Version> +12abc</Version><Type>x1</Type><Password>" + std::string(45, 'p') +
           "</Password></Content></Message>",
       0, "", -1, {"", "ppppppppppppppppppppppppppppppppppppppp", 0, 12}},
      {"numbers beyond 32 bits saturate",
       "<?xml version=\"1.0\"?><Message Name=\"POST_MSG_TESTFLAT\" Type=\"REQ\"><Content>"
       "<Type>99999999999</Type><Version>-99999999999</Version></Content></Message>",
       0, "", -1, {"", "", INT32_MAX, INT32_MIN}},
      {"an element child of another root is not a message",
       "<?xml version=\"1.0\"?><Message Name=\"POST_MSG_TESTFLAT\" Type=\"REQ\"><Other><Content><Type>5</Type>"
       "</Content></Other></Message>",
       0, "", -1, {"", "", 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Record r = run_decode(post_test_flat_dec_cb, c.text);
    EXPECT_EQ(r->is_response, c.is_response);
    EXPECT_STREQ(r->session, c.session);
    EXPECT_EQ(r->channel, c.channel);
    // A direction with content always attaches the whole, zeroed struct.
    const FLAT_T* got = content_as<FLAT_T>(r);
    // A zeroed FLAT_T is attached even when Content is empty or absent, as the last two cases
    // show.
    ASSERT_TRUE(got);
    EXPECT_STREQ(got->Name, c.want.Name);
    EXPECT_STREQ(got->Password, c.want.Password);
    EXPECT_EQ(got->Type, c.want.Type);
    EXPECT_EQ(got->Version, c.want.Version);
  }
}

// The encoder writes at most 16 items, the array size, and writes Count as stored even when it
// exceeds that. With count 0 the container is written as an empty element, and After is written
// after the list in every case.
TEST(PlatformFrame, ListsWhenEncoding) {
  struct Case {
    const char* what;
    int32_t count;
    int filled;
    std::string content;
  } cases[] = {
      {"count 0: an empty container, the field after it still written", 0, 3,
       "<Count>0</Count><Protos /><After>99</After>"},
      {"count 2 of 3 filled", 2, 3, "<Count>2</Count><Protos>" + proto_items(1, 2) + "</Protos><After>99</After>"},
      {"count 20 writes the cap of 16 and keeps 20", 20, 16,
       "<Count>20</Count><Protos>" + proto_items(1, 16) + "</Protos><After>99</After>"},
      {"count -1 writes the cap", -1, 16,
       "<Count>-1</Count><Protos>" + proto_items(1, 16) + "</Protos><After>99</After>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto l = list_of(c.count, c.filled);
    std::string text = encode_list(l.get());
    EXPECT_EQ(text, with_content(kListName, true, c.content));
    // Back come the items below the count; the others are not carried.
    LIST_T back = decode_list(c.content);
    // The cast to unsigned mirrors the cap on both ends: count 2 carries 2, count 20 carries 16,
    // and count -1 becomes 4294967295 and also carries 16.
    uint32_t carried = static_cast<uint32_t>(c.count) < 16 ? static_cast<uint32_t>(c.count) : 16;
    // Slots at or beyond the carried count are cleared in the original, since decoding leaves them
    // zero. With count 2 and 3 filled, the third item is dropped.
    for (uint32_t i = carried; i < 16; i++) std::memset(&l->Protos[i], 0, sizeof l->Protos[i]);
    EXPECT_EQ(std::memcmp(&back, l.get(), sizeof back), 0) << "round trip";
  }
  // The request of the list kind is envelope only.
  MessageRecord q = post(0, false);
  int rc = -1;
  // The list request has no table, so it encodes as an envelope with an empty Content.
  EXPECT_EQ(run_encode(post_test_list_enc_cb, kListName, q, &rc), empty_content(kListName, false));
}

// Decoding reads items only while below both the count already read and the cap of 16, so Count
// must come before Protos to read any. Count itself is kept as given, even when fewer items
// follow. Each child of the container takes the next slot, whatever its name: a foreign Port
// leaves slot 1 zero and item 3 lands in slot 2. A repeated container starts again at slot 0, so
// its single item overwrites slot 0 with ID 7 while slot 1 keeps 2.
TEST(PlatformFrame, ListsWhenDecoding) {
  struct Case {
    const char* what;
    std::string content;
    int32_t count;
    int items;       // items 1..items filled, in slots 0..items-1 unless `slots` says otherwise
    int zero_slot;   // a slot left zero inside the filled range, or -1
  } cases[] = {
      {"count 3 with 5 items reads 3", "<Count>3</Count><Protos>" + proto_items(1, 5) + "</Protos>", 3, 3, -1},
      {"count 5 with 2 items keeps 5", "<Count>5</Count><Protos>" + proto_items(1, 2) + "</Protos>", 5, 2, -1},
      {"count 20 reads the cap of 16", "<Count>20</Count><Protos>" + proto_items(1, 20) + "</Protos>", 20, 16, -1},
      {"a negative count reads up to the cap", "<Count>-1</Count><Protos>" + proto_items(1, 18) + "</Protos>", -1,
       16, -1},
      {"a container before its count reads no items",
       "<Protos>" + proto_items(1, 3) + "</Protos><Count>3</Count>", 3, 0, -1},
      {"a foreign child takes a slot",
       "<Count>3</Count><Protos>" + proto_items(1, 1) + "<Port><ID>9</ID></Port>" + proto_items(3, 3) +
           "</Protos>",
       3, 3, 1},
      {"an empty container reads nothing", "<Count>4</Count><Protos></Protos>", 4, 0, -1},
      {"a container given twice is read again from slot 0",
       "<Count>2</Count><Protos>" + proto_items(1, 2) + "</Protos><Protos><Proto><ID>7</ID></Proto></Protos>", 2, 2,
       -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LIST_T l = decode_list(c.content);
    EXPECT_EQ(l.Count, c.count);
    for (int i = 0; i < 16; i++) {
      SCOPED_TRACE(i);
      if (i >= c.items || i == c.zero_slot) {
        // Slots at or beyond the number of items read, and the slot taken by a foreign child, must
        // stay fully zero.
        EXPECT_TRUE(all_zero(&l.Protos[i], sizeof l.Protos[i]));
        continue;
      }
      // Only the repeated-container case expects 7, and only in slot 0; every other filled slot
      // expects ID i+1.
      EXPECT_EQ(l.Protos[i].ID, std::string(c.what).find("twice") != std::string::npos && i == 0 ? 7 : i + 1);
    }
  }
}

TEST(PlatformFrame, ShortRecordIsRefused) {
  FLAT_T f = sample_flat();
  // The content size is one byte short of FLAT_T, so the request is refused with
  // PT_ERR_NOT_MESSAGE and no text.
  MessageRecord r = post(0, false, &f, sizeof f - 1);
  int rc = 0;
  std::string text = encode_flat(r, &rc);
  EXPECT_EQ(rc, PT_ERR_NOT_MESSAGE);
  EXPECT_EQ(text, "");
  // The envelope-only answer never looks at the content.
  r.is_response = 1;
  EXPECT_EQ(encode_flat(r, &rc), empty_content(kFlatName, true));
  EXPECT_EQ(rc, 0);
}

// Every element, text and Base64 text that the encoder creates may fail; the
// message then fails as a whole instead of going out with a part missing.
TEST(PlatformFrame, AnElementThatCannotBeCreatedFailsTheMessage) {
  auto l = list_of(3, 3);
  FLAT_T f = sample_flat();
  struct Case {
    const char* what;
    pt_encode_cb enc;
    const char* name;
    MessageRecord rec;
  } cases[] = {
      {"list answer", post_test_list_enc_cb, kListName, post(0, true, l.get(), sizeof *l)},
      {"flat request with envelope", post_test_flat_enc_cb, kFlatName, post(0, false, &f, sizeof f)},
      {"envelope-only answer", post_test_flat_enc_cb, kFlatName, post(0, true)},
  };
  // Giving the request a session and a channel adds Session and Channel elements, whose creations
  // are then also counted.
  std::strcpy(cases[1].rec.session, "s1");
  cases[1].rec.channel = 2;
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    int rc = -1;
    const std::string good = run_encode(c.enc, c.name, c.rec, &rc);
    ASSERT_EQ(rc, 0);
    int creations = 0;
    // Arming a fault at creation k should fail the whole encode with rc -1. Once the fault is
    // still armed after an encode, the encoder made only k-1 creations and must match the good
    // text; the loop stops there.
    for (int k = 1; k < 1000; k++) {
      pt_fault_after(k);
      std::string text = run_encode(c.enc, c.name, c.rec, &rc);
      bool left = pt_fault_now();  // still armed: the encoder made fewer than k
      pt_fault_after(0);
      if (left) {
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(text, good);
        creations = k - 1;
        break;
      }
      EXPECT_EQ(rc, -1) << "creation " << k;
    }
    // A message has at least an envelope, a Content and one more element, so fewer than three
    // creations would mean the faults were not being counted.
    EXPECT_GE(creations, 3);
  }
  // Base64: the content byte of a platform envelope-only direction.
  EnvelopeRecord rec{};
  std::strcpy(rec.hdr.name, "POST_MSG_X");
  rec.hdr.channel = -1;
  // The test owns this tree and deletes it after the failed encode.
  mxml_node_t* tree = mxmlNewElement(MXML_NO_PARENT, "?xml version=\"1.0\" encoding=\"UTF-8\"?");
  pt_fault_after(4);  // Message, Content, the Base64 text
  // With the fault armed, pt_encode_null must fail with -1 rather than leave the Base64 text out.
  EXPECT_EQ(pt_encode_null(&rec.hdr, tree), -1);
  pt_fault_after(0);
  mxmlDelete(tree);
}

}  // namespace
