// The codec engine on tables of its own: every node kind, the number, text
// and Base64 rules, lists, arrays, wrappers and unions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "codec_test_util.h"
#include "protocol/core/codec.h"
#include "protocol/core/envelope.h"

namespace {

// ---- test structs and tables ------------------------------------------------

struct Scalars {
  int32_t I;
  uint8_t B;
  uint16_t W;
  char T[16];
  uint8_t Raw[12];
};
// Each row names its element after its field. The cases below rely on these five elements (I, B,
// W, T and Raw) and on their widths: 32, 8 and 16 bits, 16 text bytes and 12 raw bytes.
PT_TABLE(kScalars, Scalars, PT_I32(I), PT_U8(B), PT_U16(W), PT_TEXT(T), PT_BYTES(Raw));

struct Src {
  uint16_t AlarmType;
  uint16_t AlarmNo;
};
PT_TABLE(kSrc, Src, PT_U16(AlarmType), PT_U16(AlarmNo));

// All arms share one storage, so a value written through one arm is read back through the others.
// Which arm is meaningful is decided by the ParamId stored beside it in Query.
union ParamU {
  int32_t AlarmInNo;
  int32_t SerialNo;
  Src AlarmSource;
  struct {
    uint8_t A;
    uint8_t B;
  } Pair;
};
// Writes the two Pair bytes as A and B directly under the union's own element, with no element of
// their own around them. Id 40 in EncoderWritesTheSelectedArm shows this.
PT_TABLE(kPairInline, ParamU, PT_U8_AS("A", Pair.A), PT_U8_AS("B", Pair.B));
// Selector values map to arms here. 20 and 34 take the whole int32. 23, 24 and 25 share one
// AlarmSource group, and 40 takes the inline pair. Any other value selects no arm, and the encoder
// then writes an empty Param element.
PT_ARMS(kParamArms, ParamU,
        PT_ARM({20}, PT_I32(AlarmInNo)),
        PT_ARM({23, 24, 25}, PT_GROUP(AlarmSource, kSrc)),
        PT_ARM({34}, PT_I32(SerialNo)),
        PT_ARM({40}, PT_INLINE(kPairInline)));

struct Query {
  int32_t ParamId;
  ParamU Param;
};
// ParamId is the union's selector and comes ahead of Param, the element order the union cases
// expect.
PT_TABLE(kQuery, Query, PT_I32(ParamId), PT_UNION(Param, ParamId, kParamArms));

struct Seg {
  int32_t Enable;
  uint8_t StartHour;
};
PT_TABLE(kSeg, Seg, PT_I32(Enable), PT_U8(StartHour));

struct Disk {
  uint8_t States[4];
};
// A fixed array writes every one of its four elements as an Item, whatever their values.
PT_TABLE(kDisk, Disk, PT_ARRAY(States, kPtItemU8));

struct Names {
  int32_t Num;
  char List[3][8];
};
PT_TEXT_ITEMS(kText8, 8);
// Num bounds how many of the three 8-byte rows are written. Each row is written up to 8 characters
// even without a terminator.
PT_TABLE(kNames, Names, PT_I32(Num), PT_LIST(List, kText8, Num));

struct WorkState {
  Disk DiskState;
};
PT_TABLE(kWorkState, WorkState, PT_GROUP(DiskState, kDisk));

struct Big {
  uint16_t Count;              // 16-bit count ahead of its list
  int32_t Mode;                // wrapped under Cond/
  char Label[8];               // wrapped under Cond/
  // Segs has room for three, so any Count above 3 still writes and reads at most three Items.
  Seg Segs[3];
  int32_t After;               // written after the list
  WorkState Work;
  uint16_t Count2;
  Seg Stopped[2];
  int32_t Tail;                // not written when Stopped is empty
};
// kCond describes fields of Big itself. Used through PT_WRAP, Mode and Label are written and read
// only inside a Cond element, never at the outer level.
PT_TABLE(kCond, Big, PT_I32(Mode), PT_TEXT(Label));
// Element order matters on decoding: a count must be read before the list it bounds. Segs after
// Count works, and the reverse order reads no items.
PT_TABLE(kBig, Big,
         PT_U16(Count),
         PT_WRAP("Cond", kCond),
         PT_LIST(Segs, kSeg, Count),
         PT_I32(After),
         PT_GROUP_AS("WorkState", Work, kWorkState),
         PT_U16(Count2),
         PT_LIST_STOP(Stopped, kSeg, Count2),
         PT_I32(Tail));

struct Platformish {
  int32_t Num;
  struct Row {
    int32_t ID;
  } Rows[64];
};
PT_TABLE(kRow, Platformish::Row, PT_I32(ID));
// The list element is named "List" and each row "Row" instead of "Item". Num is a 32-bit count:
// with -1 all 64 rows are still written.
PT_TABLE(kPlatformish, Platformish, PT_I32(Num), PT_LIST_FULL("List", Rows, kRow, Num, "Row", 0));

// ---- helpers ----------------------------------------------------------------

// An intermediate record: header plus content struct T.
template <typename T>
struct Rec {
  // Only &hdr is handed to the codec calls below, so the body has to follow the header inside this
  // one record.
  EnvelopeHeader hdr{};
  T body{};
};

template <typename T>
std::string encode(const PtTable& table, const T& body, bool answer = true) {
  auto rec = std::make_unique<Rec<T>>();
  std::strcpy(rec->hdr.name, "TEST");
  rec->hdr.is_response = answer;
  rec->hdr.channel = -1;
  rec->body = body;
  // The root is named like an XML declaration, so the saved text starts with that declaration line
  // and the Message element goes beneath it.
  mxml_node_t* tree = mxmlNewElement(MXML_NO_PARENT, "?xml version=\"1.0\" encoding=\"UTF-8\"?");
  EXPECT_EQ(pt_table_encode(&table, &rec->hdr, tree), 0);
  int len = 0;
  char* text = pt_save_xml_alloc(tree, &len);
  mxmlDelete(tree);
  // Exactly len bytes are copied. A null result from saving gives an empty string, and free on
  // null does nothing.
  std::string s = text ? std::string(text, static_cast<size_t>(len)) : std::string();
  std::free(text);
  return s;
}

using pttest::content_of;

// Fills the record with 0x5a before decoding. Any header or body field the decoder leaves unset
// then shows up as a non-zero value in the expectations.
template <typename T>
std::unique_ptr<Rec<T>> decode_text(const PtTable& table, const std::string& text) {
  auto rec = std::make_unique<Rec<T>>();
  std::memset(static_cast<void*>(rec.get()), 0x5a, sizeof *rec);  // the decoder must clear it
  // MXML_OPAQUE_CALLBACK keeps each element's text as one string with its spaces, which cases such
  // as "  7" depend on.
  mxml_node_t* tree = mxmlLoadString(nullptr, text.c_str(), MXML_OPAQUE_CALLBACK);
  EXPECT_EQ(pt_table_decode(&table, &rec->hdr, tree), 0);
  if (tree) mxmlDelete(tree);
  return rec;
}

template <typename T>
std::unique_ptr<Rec<T>> decode_content(const PtTable& table, const std::string& content) {
  // Wraps a content fragment in a response envelope named TEST, so each case need only spell out
  // what goes under Content.
  return decode_text<T>(table, "<?xml version=\"1.0\"?><Message Name=\"TEST\" Type=\"RES\"><Content>" + content +
                                   "</Content></Message>");
}

// ---- number, text and Base64 rules ------------------------------------------

struct RuleCase {
  // The same text is placed into I, B and W.
  const char* element;  // element text under Content
  int32_t I;
  uint8_t B;
  uint16_t W;
};

TEST(EngineRules, NumbersKeepTheirWidth) {
  // Values clamp to the int32 range, and B and W keep the low 8 and 16 bits. So 300 gives 44 (300
  // - 256), 1500 gives 220, and 70000 gives 112 and 4464 (70000 - 65536). 99999999999 clamps to
  // INT32_MAX, whose low bits are 255 and 65535. -99999999999 clamps to INT32_MIN, whose low bits
  // are zero.
  const RuleCase cases[] = {
      {"12abc", 12, 12, 12},   {"abc", 0, 0, 0},         {"-1", -1, 255, 65535}, {"300", 300, 44, 300},
      {"  7", 7, 7, 7},        {"+5", 5, 5, 5},          {"1500", 1500, 220, 1500}, {"70000", 70000, 112, 4464},
      {"", 0, 0, 0},           {"99999999999", INT32_MAX, 255, 65535},
      {"-99999999999", INT32_MIN, 0, 0},
  };
  for (const RuleCase& c : cases) {
    std::string x = c.element;
    auto r = decode_content<Scalars>(kScalars, "<I>" + x + "</I><B>" + x + "</B><W>" + x + "</W>");
    EXPECT_EQ(r->body.I, c.I) << x;
    EXPECT_EQ(r->body.B, c.B) << x;
    EXPECT_EQ(r->body.W, c.W) << x;
  }
}

TEST(EngineRules, TextsAreCutToTheirField) {
  struct {
    const char* in;
    const char* stored;
  } cases[] = {
      {"short", "short"},
      {"0123456789abcdefghij", "0123456789abcde"},  // 20 characters into char[16]
      {"a&amp;b", "a&b"},
  };
  for (const auto& c : cases) {
    auto r = decode_content<Scalars>(kScalars, std::string("<T>") + c.in + "</T>");
    EXPECT_STREQ(r->body.T, c.stored);
    // The last byte must be the terminator even when the text filled the field.
    EXPECT_EQ(r->body.T[15], 0);
  }
}

TEST(EngineRules, Base64FieldDecoding) {
  struct {
    const char* text;
    std::vector<uint8_t> first;  // expected leading bytes; the rest stays zero
  } cases[] = {
      {"AAAAAAAAAAAAAAAA", std::vector<uint8_t>(12, 0)},
      {"AQID", {1, 2, 3}},
      {"AQIDBAUGBwgJCgsMDQ4PEA==", {}},  // 16 bytes do not fit in 12: left zero
      {"AQIDB", {}},                      // length not a multiple of 4
      {"AQ==", {1}},
  };
  for (const auto& c : cases) {
    auto r = decode_content<Scalars>(kScalars, std::string("<Raw>") + c.text + "</Raw>");
    uint8_t want[12] = {};
    if (!c.first.empty()) std::memcpy(want, c.first.data(), c.first.size());
    EXPECT_EQ(std::memcmp(r->body.Raw, want, 12), 0) << c.text;
  }
  Scalars zero{};
  // An all-zero field is still written: 12 zero bytes come out as 16 Base64 characters.
  EXPECT_NE(content_of(encode(kScalars, zero)).find("<Raw>AAAAAAAAAAAAAAAA</Raw>"), std::string::npos);
}

TEST(EngineRules, MissingElementsStayZeroAndNamesMatchExactly) {
  // Names match case-sensitively, so <i> is not I, and unknown elements such as Other are skipped.
  // With no Channel element, channel defaults to -1, and Type="RES" sets is_response.
  auto r = decode_content<Scalars>(kScalars, "<i>5</i><Other>1</Other><T/>");
  EXPECT_EQ(r->body.I, 0);
  EXPECT_EQ(r->hdr.channel, -1);
  EXPECT_EQ(r->hdr.is_response, 1);
  // When an element repeats, the later one wins.
  auto twice = decode_content<Scalars>(kScalars, "<I>1</I><I>2</I>");
  EXPECT_EQ(twice->body.I, 2);
}

// Rows of unique names are looked up from the last match on; any order, and
// duplicates, still read as they would row by row. A table with two rows of
// one name fills both.
struct Twice {
  int32_t A;
  int32_t B;
  int32_t C;
};
PT_TABLE(kTwiceUnique, Twice, PT_I32(A), PT_I32(B), PT_I32(C));
// Two rows share the name "A". Such a table is flagged as not having unique names, and one <A>
// element fills both rows.
PT_TABLE(kTwiceShared, Twice, PT_I32(A), PT_I32_AS("A", B), PT_I32(C));
PT_TABLE(kTwiceTail, Twice, PT_I32(B), PT_I32(C));
PT_TABLE(kTwiceInline, Twice, PT_I32(A), PT_INLINE(kTwiceTail));

TEST(EngineRules, RowLookupInAnyOrder) {
  // Tables with an inline wrapper or a row reading the element's own value are not flagged unique.
  // A named wrapper such as Cond still counts as a unique name.
  EXPECT_TRUE(kTwiceUnique.unique_names);
  EXPECT_FALSE(kTwiceShared.unique_names);
  EXPECT_FALSE(kTwiceInline.unique_names);  // an inline wrapper
  EXPECT_FALSE(kPtItemI32.unique_names);    // the element's own value
  EXPECT_TRUE(kBig.unique_names);           // a named wrapper
  // Even in reverse order every field lands: 1 + 2*10 + 3*100 = 321.
  auto in = decode_content<Twice>(kTwiceInline, "<C>3</C><B>2</B><A>1</A>");
  EXPECT_EQ(in->body.A + in->body.B * 10 + in->body.C * 100, 321);
  // Lookup resumes from the last match, yet order still does not matter. C=3, B=2, A=1, then C=4
  // overwrites C, X is skipped, and A=5 overwrites A, leaving A 5, B 2, C 4.
  auto r = decode_content<Twice>(kTwiceUnique, "<C>3</C><B>2</B><A>1</A><C>4</C><X>9</X><A>5</A>");
  EXPECT_EQ(r->body.A, 5);
  EXPECT_EQ(r->body.B, 2);
  EXPECT_EQ(r->body.C, 4);
  auto shared = decode_content<Twice>(kTwiceShared, "<C>3</C><A>7</A>");
  EXPECT_EQ(shared->body.A, 7);
  EXPECT_EQ(shared->body.B, 7);
  EXPECT_EQ(shared->body.C, 3);
}

// A later Base64 element writes only its own bytes over an earlier one, and
// a field filled to its last byte stays within it.
TEST(EngineRules, Base64WritesOnlyItsBytes) {
  // The first element decodes to the six bytes 1..6. The second decodes to a single byte, 7, which
  // replaces only byte 0 and leaves bytes 1 to 5 from the first.
  auto r = decode_content<Scalars>(kScalars, "<Raw>AQIDBAUG</Raw><Raw>Bw==</Raw>");
  const uint8_t want[12] = {7, 2, 3, 4, 5, 6};
  EXPECT_EQ(std::memcmp(r->body.Raw, want, 12), 0);
  auto full = decode_content<Scalars>(kScalars, "<Raw>////////////////</Raw><I>1</I>");
  EXPECT_EQ(full->body.Raw[11], 0xff);
  EXPECT_EQ(full->body.I, 1);
}

TEST(EngineRules, UnterminatedTextIsWrittenUpToItsWidth) {
  Scalars s{};
  std::memset(s.T, 'x', sizeof s.T);  // no terminator
  // Without a terminator the text is written for the full 16 bytes and is followed at once by Raw.
  EXPECT_NE(content_of(encode(kScalars, s)).find("<T>xxxxxxxxxxxxxxxx</T><Raw>"), std::string::npos);
}

// ---- lists, arrays, wrappers ------------------------------------------------

TEST(EngineLists, CountAndCapWhenEncoding) {
  struct {
    uint16_t count;
    int items;
  } cases[] = {{0, 0}, {2, 2}, {3, 3}, {9, 3}, {65535, 3}};
  for (const auto& c : cases) {
    Big b{};
    b.Count = c.count;
    // Count2 of 1 keeps Stopped non-empty, so the encoder goes on past it.
    b.Count2 = 1;
    std::string body = content_of(encode(kBig, b));
    size_t segs_at = body.find("<Segs");
    ASSERT_NE(segs_at, std::string::npos);
    // Only the part from Segs up to After is searched, so Items of other lists are not counted.
    std::string segs = body.substr(segs_at, body.find("<After>") - segs_at);
    int n = 0;
    for (size_t p = segs.find("<Item>"); p != std::string::npos; p = segs.find("<Item>", p + 1)) n++;
    EXPECT_EQ(n, c.items) << c.count;
    EXPECT_NE(body.find("<Count>" + std::to_string(c.count) + "</Count>"), std::string::npos);
  }
}

TEST(EngineLists, DecodeBoundsSlotsAndOrder) {
  // Count read before the list bounds it; other child names use up a slot.
  auto r = decode_content<Big>(kBig,
                               "<Count>3</Count><Segs><Item><Enable>1</Enable></Item><Other/>"
                               "<Item><Enable>3</Enable><StartHour>300</StartHour></Item>"
                               "<Item><Enable>4</Enable></Item></Segs>");
  // Other takes slot 1, so Segs[1] stays zero and the second Item lands in slot 2. The fourth
  // child finds no slot, and StartHour 300 keeps its low 8 bits, 44.
  EXPECT_EQ(r->body.Segs[0].Enable, 1);
  EXPECT_EQ(r->body.Segs[1].Enable, 0);
  EXPECT_EQ(r->body.Segs[2].Enable, 3);
  EXPECT_EQ(r->body.Segs[2].StartHour, 44);

  // Segs comes before Count, so the count is still zero while the list is read and no Item is
  // kept. Count is read later as 2.
  auto late = decode_content<Big>(kBig, "<Segs><Item><Enable>1</Enable></Item></Segs><Count>2</Count>");
  EXPECT_EQ(late->body.Count, 2);
  EXPECT_EQ(late->body.Segs[0].Enable, 0);

  // A count of 65535 is bounded by the three slots, so the fourth Item is dropped and Segs[2]
  // keeps 3.
  auto capped = decode_content<Big>(kBig,
                                    "<Count>65535</Count><Segs><Item><Enable>1</Enable></Item><Item><Enable>2"
                                    "</Enable></Item><Item><Enable>3</Enable></Item><Item><Enable>4</Enable>"
                                    "</Item></Segs>");
  EXPECT_EQ(capped->body.Count, 65535);
  EXPECT_EQ(capped->body.Segs[2].Enable, 3);
}

TEST(EngineLists, StopAfterEmptyListOnlyWhereAsked) {
  Big b{};
  b.Count = 0;
  b.After = 9;
  b.Count2 = 0;
  b.Tail = 5;
  std::string body = content_of(encode(kBig, b));
  // An empty Segs list is written as <Segs /> and the table continues with After. Only the
  // PT_LIST_STOP list ends the content when empty, so Tail is left out.
  EXPECT_NE(body.find("<Segs /><After>9</After>"), std::string::npos) << body;
  EXPECT_NE(body.find("<Stopped />"), std::string::npos);
  EXPECT_EQ(body.find("<Tail>"), std::string::npos);
  b.Count2 = 1;
  // With Count2 of 1 the stop does not apply, and Tail is written.
  EXPECT_NE(content_of(encode(kBig, b)).find("<Tail>5</Tail>"), std::string::npos);
}

TEST(EngineLists, WrapperAndNestedFixedArray) {
  Big b{};
  b.Mode = -3;
  std::strcpy(b.Label, "on");
  // Only element 1 is set, yet all four States Items are written.
  b.Work.DiskState.States[1] = 7;
  b.Count2 = 1;
  std::string body = content_of(encode(kBig, b));
  EXPECT_NE(body.find("<Cond><Mode>-3</Mode><Label>on</Label></Cond>"), std::string::npos) << body;
  EXPECT_NE(body.find("<WorkState><DiskState><States><Item>0</Item><Item>7</Item><Item>0</Item><Item>0</Item>"
                      "</States></DiskState></WorkState>"),
            std::string::npos)
      << body;
  // The text just encoded decodes back to the same Mode, Label and States.
  auto r = decode_content<Big>(kBig, body);
  EXPECT_EQ(r->body.Mode, -3);
  EXPECT_STREQ(r->body.Label, "on");
  EXPECT_EQ(r->body.Work.DiskState.States[1], 7);
  // Wrapped fields are not found at the outer level, nor group children
  // after an empty group element.
  auto flat = decode_content<Big>(kBig, "<Mode>4</Mode><WorkState/><DiskState><States><Item>1</Item></States>"
                                        "</DiskState>");
  // Mode outside Cond is not read, and DiskState after an empty WorkState element is not matched
  // at the outer level.
  EXPECT_EQ(flat->body.Mode, 0);
  EXPECT_EQ(flat->body.Work.DiskState.States[0], 0);
}

TEST(EngineLists, NamedItemsAndThirtyTwoBitCount) {
  auto p = std::make_unique<Platformish>();
  p->Num = -1;
  for (int i = 0; i < 64; i++) p->Rows[i].ID = i;
  std::string body = content_of(encode(kPlatformish, *p));
  // 29 is the length of "<Row><ID>63</ID></Row></List>", so the last of the 64 rows must end the
  // body.
  EXPECT_EQ(body.rfind("<Row><ID>63</ID></Row></List>"), body.size() - 29);
  auto r = decode_content<Platformish>(kPlatformish, body);
  EXPECT_EQ(r->body.Num, -1);
  EXPECT_EQ(r->body.Rows[63].ID, 63);
}

struct Outer {
  int32_t N;
  struct Inner {
    int32_t Pad;
    Seg Segs[4];
  } In;
};
// The count's offset from the start of Inner back to N in the enclosing Outer. N sits at 0 and In
// at 4 (Inner starts with an int32), so the offset is -4.
constexpr int32_t kOuterCountFromInner =
    static_cast<int32_t>(offsetof(Outer, N)) - static_cast<int32_t>(offsetof(Outer, In));
// The count is read at that negative offset outside Inner's own bytes. Segs has room for four, and
// items are named "Item".
PT_TABLE(kInner, Outer::Inner, PT_I32(Pad), PT_LIST_AT("Segs", Segs, kSeg, kOuterCountFromInner, 4, "Item", 0));
PT_TABLE(kOuter, Outer, PT_I32(N), PT_GROUP(In, kInner));

TEST(EngineLists, CountInAnEnclosingStruct) {
  Outer o{};
  o.N = 2;
  o.In.Segs[0].Enable = 5;
  o.In.Segs[1].Enable = 6;
  o.In.Segs[2].Enable = 7;
  std::string body = content_of(encode(kOuter, o));
  // N of 2 writes only the first two of the three set segments.
  EXPECT_EQ(body, "<N>2</N><In><Pad>0</Pad><Segs><Item><Enable>5</Enable><StartHour>0</StartHour></Item>"
                  "<Item><Enable>6</Enable><StartHour>0</StartHour></Item></Segs></In>");
  auto r = decode_content<Outer>(kOuter, body);
  EXPECT_EQ(r->body.In.Segs[1].Enable, 6);
  // The third segment was not written, so it decodes as zero.
  EXPECT_EQ(r->body.In.Segs[2].Enable, 0);
}

TEST(EngineLists, ListOfTexts) {
  Names n{};
  n.Num = 2;
  std::strcpy(n.List[0], "a<b");
  std::memset(n.List[1], 'z', 8);  // no terminator: written up to 8 characters
  std::string body = content_of(encode(kNames, n));
  // "<" is escaped on writing. The unterminated second row is written as all 8 characters.
  EXPECT_EQ(body, "<Num>2</Num><List><Item>a&lt;b</Item><Item>zzzzzzzz</Item></List>");
  auto r = decode_content<Names>(kNames, body);
  EXPECT_STREQ(r->body.List[0], "a<b");
  // Reading back into char[8] keeps 7 characters plus the terminator.
  EXPECT_STREQ(r->body.List[1], "zzzzzzz");
}

// ---- unions -----------------------------------------------------------------

TEST(EngineUnion, EncoderWritesTheSelectedArm) {
  struct {
    int32_t id;
    const char* body;
  } cases[] = {
      {20, "<ParamId>20</ParamId><Param><AlarmInNo>1027</AlarmInNo></Param>"},
      {34, "<ParamId>34</ParamId><Param><SerialNo>1027</SerialNo></Param>"},
      {24, "<ParamId>24</ParamId><Param><AlarmSource><AlarmType>1027</AlarmType><AlarmNo>0</AlarmNo>"
           "</AlarmSource></Param>"},
      {40, "<ParamId>40</ParamId><Param><A>3</A><B>4</B></Param>"},
      {22, "<ParamId>22</ParamId><Param />"},
  };
  for (const auto& c : cases) {
    Query q{};
    q.ParamId = c.id;
    // Every case writes the same value through AlarmInNo and lets the selector pick how the shared
    // bytes are written. On a little-endian host AlarmType is 1027 and AlarmNo is 0, and the Pair
    // bytes are 3 and 4. Id 22 selects no arm and gives an empty Param.
    q.Param.AlarmInNo = 1027;  // 0x0403: AlarmType 1027, bytes 3 and 4
    // Encoded as a request. Only the Content part is compared.
    EXPECT_EQ(content_of(encode(kQuery, q, false)), c.body);
  }
}

TEST(EngineUnion, DecoderReadsEveryArmPresent) {
  // The selector does not restrict decoding. SerialNo is read under ParamId 20, and through the
  // shared bytes AlarmInNo reads 7.
  auto r = decode_content<Query>(kQuery, "<ParamId>20</ParamId><Param><SerialNo>7</SerialNo></Param>");
  EXPECT_EQ(r->body.ParamId, 20);
  EXPECT_EQ(r->body.Param.AlarmInNo, 7);
  // ParamId 1 selects no arm, yet both elements are read in order. -1 fills all four bytes, then
  // AlarmType 2 replaces the first two, and AlarmNo keeps 0xffff.
  auto two = decode_content<Query>(kQuery,
                                   "<ParamId>1</ParamId><Param><AlarmInNo>-1</AlarmInNo><AlarmSource>"
                                   "<AlarmType>2</AlarmType></AlarmSource></Param>");
  EXPECT_EQ(two->body.Param.AlarmSource.AlarmType, 2);
  EXPECT_EQ(two->body.Param.AlarmSource.AlarmNo, 0xffff);
}

// ---- envelope ---------------------------------------------------------------

TEST(EngineEnvelope, HeaderFieldsAndTheirLimits) {
  std::string s40(40, 's');
  // Name, Session and Dev each keep at most 31 characters. Err "5x" reads its leading number, 5.
  auto r = decode_text<Scalars>(kScalars, "<?xml version=\"1.0\"?><Message Name=\"" + std::string(40, 'N') +
                                              "\" Type=\"RES\" Err=\"5x\"><Session>" + s40 + "</Session><Dev>" +
                                              s40 + "</Dev><Channel>-1</Channel><Content/></Message>");
  EXPECT_EQ(std::strlen(r->hdr.name), 31u);
  EXPECT_EQ(r->hdr.err, 5);
  EXPECT_EQ(std::string(r->hdr.session), std::string(31, 's'));
  EXPECT_EQ(std::string(r->hdr.dev), std::string(31, 's'));
  EXPECT_EQ(r->hdr.channel, -1);

  // Type is compared case-sensitively, so "res" leaves is_response 0. An explicit Channel of 0 is
  // read as 0.
  auto lower = decode_text<Scalars>(kScalars, "<?xml version=\"1.0\"?><Message Type=\"res\"><Channel>0</Channel>"
                                              "</Message>");
  EXPECT_EQ(lower->hdr.is_response, 0);
  EXPECT_EQ(lower->hdr.channel, 0);

  // A root other than Message reads nothing: channel keeps its default -1 and the body stays zero.
  auto other = decode_text<Scalars>(kScalars, "<?xml version=\"1.0\"?><Other><I>4</I></Other>");
  EXPECT_EQ(other->hdr.channel, -1);
  EXPECT_EQ(other->body.I, 0);
}

TEST(EngineEnvelope, ErrorOrMissingContentWritesEmptyContent) {
  auto rec = std::make_unique<Rec<Scalars>>();
  std::strcpy(rec->hdr.name, "X");
  rec->hdr.is_response = 1;
  // A non-zero err writes an empty Content even though the body holds I = 9. The encode result is
  // not checked here.
  rec->hdr.err = 3;
  rec->hdr.channel = -1;
  rec->body.I = 9;
  mxml_node_t* tree = mxmlNewElement(MXML_NO_PARENT, "?xml version=\"1.0\" encoding=\"UTF-8\"?");
  pt_table_encode(&kScalars, &rec->hdr, tree);
  int len = 0;
  char* text = pt_save_xml_alloc(tree, &len);
  mxmlDelete(tree);
  EXPECT_NE(std::string(text).find("Err=\"3\"><Content></Content></Message>"), std::string::npos);
  std::free(text);
}

TEST(EngineEnvelope, PlatformNullContent) {
  EnvelopeRecord rec{};
  std::strcpy(rec.hdr.name, "POST_MSG_X");
  rec.hdr.channel = -1;
  // The single byte 0x41 is carried as Base64 inside a <null> element under Content.
  rec.content[0] = 0x41;
  mxml_node_t* tree = mxmlNewElement(MXML_NO_PARENT, "?xml version=\"1.0\" encoding=\"UTF-8\"?");
  pt_encode_null(&rec.hdr, tree);
  int len = 0;
  char* text = pt_save_xml_alloc(tree, &len);
  mxmlDelete(tree);
  std::string s(text);
  std::free(text);
  EXPECT_NE(s.find("<Content><null>QQ==</null></Content>"), std::string::npos) << s;

  EnvelopeRecord back{};
  mxml_node_t* t = mxmlLoadString(nullptr, s.c_str(), MXML_OPAQUE_CALLBACK);
  // Decoding the same text puts the byte back and leaves channel at -1.
  pt_decode_null(&back.hdr, t);
  mxmlDelete(t);
  EXPECT_EQ(back.content[0], 0x41);
  EXPECT_EQ(back.hdr.channel, -1);

  EnvelopeRecord two{};
  t = mxmlLoadString(nullptr,
                     "<?xml version=\"1.0\"?><Message Name=\"A\" Type=\"REQ\"><Content><null>AAAA</null>"
                     "</Content></Message>",
                     MXML_OPAQUE_CALLBACK);
  two.content[0] = 0;
  pt_decode_null(&two.hdr, t);
  mxmlDelete(t);
  // The test's own note applies: the Base64 here makes three bytes, too many for the field, so
  // content[0] keeps the 0 set before decoding.
  EXPECT_EQ(two.content[0], 0);  // three bytes do not fit: ignored
}

}  // namespace

// ---- callbacks generated for a kind -----------------------------------------

namespace kinds {

PT_CALLBACKS(get_test_query, &kQuery, &kScalars);        // GET request carrying a query struct
PT_CALLBACKS(post_test_shared, &kScalars, &kScalars);    // one struct, both directions
// The request table is kSrc and the answer table is nullptr.
PT_PLATFORM_CALLBACKS(post_test_platform, &kSrc, nullptr);

// Packs rec through a generated encode callback under a POST registry entry named POST_TEST with
// id 4242. The callback's return code goes to *rc, and the saved text comes back as a string.
std::string run_encode(pt_encode_cb enc, const MessageRecord& rec, int* rc) {
  RegistryEntry e{};
  std::strcpy(e.name, "POST_TEST");
  e.id = 4242;
  e.gset = PT_GSET_POST;
  mxml_node_t* tree = mxmlNewElement(MXML_NO_PARENT, "?xml version=\"1.0\" encoding=\"UTF-8\"?");
  *rc = enc(&e, &rec, tree);
  int len = 0;
  char* text = pt_save_xml_alloc(tree, &len);
  mxmlDelete(tree);
  std::string s = text ? text : "";
  std::free(text);
  return s;
}

// Returns a record made by pt_new_message that the caller must release with pt_free_message.
// is_response is set before dec runs: the query pair passes 0 and answers pass 1.
MessageRecord* run_decode(pt_decode_cb dec, const std::string& text, int is_response) {
  RegistryEntry e{};
  e.id = 4242;
  e.gset = PT_GSET_POST;
  MessageRecord* rec = pt_new_message();
  rec->is_response = is_response;
  mxml_node_t* tree = mxmlLoadString(nullptr, text.c_str(), MXML_OPAQUE_CALLBACK);
  EXPECT_EQ(dec(&e, rec, tree), 0);
  mxmlDelete(tree);
  return rec;
}

TEST(EngineKinds, QueryRequestSharedPairAndPlatformEnvelope) {
  Query q{};
  q.ParamId = 34;
  q.Param.SerialNo = 2;
  MessageRecord rec{};
  rec.channel = -1;
  // content points at the caller's struct. The record only borrows it for encoding.
  rec.content = &q;
  rec.content_size = sizeof q;
  int rc = -1;
  std::string text = run_encode(get_test_query_enc_cb, rec, &rc);
  EXPECT_EQ(rc, 0);
  EXPECT_NE(text.find("<Content><ParamId>34</ParamId><Param><SerialNo>2</SerialNo></Param></Content>"),
            std::string::npos)
      << text;
  // Decoding yields content of the full struct size with the same bytes, and the record's id is
  // 4242 from the registry entry.
  MessageRecord* back = run_decode(get_test_query_dec_cb, text, 0);
  ASSERT_EQ(back->content_size, sizeof q);
  EXPECT_EQ(std::memcmp(back->content, &q, sizeof q), 0);
  EXPECT_EQ(back->id, 4242);
  pt_free_message(back);

  // Without content the query request goes out with an empty Content and
  // decodes to an all-zero query.
  rec.content = nullptr;
  text = run_encode(get_test_query_enc_cb, rec, &rc);
  EXPECT_NE(text.find("<Content></Content>"), std::string::npos);
  // Even an empty Content decodes to an all-zero Query of full size.
  back = run_decode(get_test_query_dec_cb, text, 0);
  Query zero{};
  ASSERT_EQ(back->content_size, sizeof zero);
  EXPECT_EQ(std::memcmp(back->content, &zero, sizeof zero), 0);
  pt_free_message(back);

  // One struct in both directions.
  Scalars s{};
  s.I = 77;
  rec.content = &s;
  rec.content_size = sizeof s;
  rec.is_response = 1;
  text = run_encode(post_test_shared_enc_cb, rec, &rc);
  // As an answer, Type is RES and Err="0" is written ahead of Content.
  EXPECT_NE(text.find("Type=\"RES\" Err=\"0\"><Content><I>77</I>"), std::string::npos) << text;
  back = run_decode(post_test_shared_dec_cb, text, 1);
  EXPECT_EQ(static_cast<Scalars*>(back->content)->I, 77);
  pt_free_message(back);

  // Platform kinds: the envelope-only answer uses the platform pair and
  // attaches nothing, the request its struct.
  rec.is_response = 1;
  rec.err = 0;
  text = run_encode(post_test_platform_enc_cb, rec, &rc);
  EXPECT_NE(text.find("<Content></Content>"), std::string::npos);
  back = run_decode(post_test_platform_dec_cb,
                    "<?xml version=\"1.0\"?><Message Name=\"POST_TEST\" Type=\"RES\" Err=\"2\"><Content><null>QQ==</null>"
                    "</Content></Message>",
                    1);
  // A platform answer with a <null> element in Content decodes with no content at all, and err
  // comes from the Err attribute.
  EXPECT_EQ(back->content, nullptr);
  EXPECT_EQ(back->err, 2);
  pt_free_message(back);
  Src src{3, 4};
  rec.is_response = 0;
  rec.content = &src;
  rec.content_size = sizeof src;
  text = run_encode(post_test_platform_enc_cb, rec, &rc);
  // The platform request writes its kSrc struct directly under Content.
  EXPECT_NE(text.find("<Content><AlarmType>3</AlarmType><AlarmNo>4</AlarmNo></Content>"), std::string::npos);
}

struct Snapshot {
  int32_t Len;
  uint8_t Pic[524288];
};
PT_TABLE(kSnapshot, Snapshot, PT_I32(Len), PT_BYTES(Pic));
// There is no request table: the answer alone carries the snapshot.
PT_CALLBACKS(post_test_snapshot, nullptr, &kSnapshot);

TEST(EngineKinds, HalfMegabyteBase64Field) {
  auto snap = std::make_unique<Snapshot>();
  snap->Len = 524288;
  // A byte pattern of i*7 taken modulo 256, so a mismatch anywhere in the field shows up in the
  // memcmp.
  for (size_t i = 0; i < sizeof snap->Pic; i++) snap->Pic[i] = static_cast<uint8_t>(i * 7);
  MessageRecord rec{};
  rec.is_response = 1;
  rec.channel = -1;
  rec.content = snap.get();
  rec.content_size = sizeof *snap;
  int rc = -1;
  std::string text = run_encode(post_test_snapshot_enc_cb, rec, &rc);
  // 524288 bytes form 174763 groups of three, giving 699052 Base64 characters, so the text exceeds
  // 699000.
  ASSERT_GT(text.size(), 699000u);
  ASSERT_LT(text.size(), PT_MAX_TEXT_LEN);
  char name[32];
  int resp = 0;
  // The whole text stays under PT_MAX_TEXT_LEN, so preparsing it succeeds.
  EXPECT_EQ(pt_preparse(text.c_str(), name, &resp), 0);  // within the text limit
  MessageRecord* back = run_decode(post_test_snapshot_dec_cb, text, 1);
  ASSERT_EQ(back->content_size, sizeof *snap);
  EXPECT_EQ(std::memcmp(back->content, snap.get(), sizeof *snap), 0);
  pt_free_message(back);
}

}  // namespace kinds
