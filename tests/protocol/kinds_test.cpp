// Kinds as rows: a family of every row shape expanded into a registry of the
// test's own, what each direction of each shape carries, and the capacity of
// the registry for the full set of kinds.
#include <gtest/gtest.h>
#include <mxml.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "protocol/core/codec.h"

namespace rows {

// The record the kinds carry: its 8-byte T holds at most 7 characters and a terminator, which is
// why the decode check below prefills it with "zzzzzzz".
struct Rec {
  int32_t A;
  char T[8];
};
struct Query {
  int32_t Q;
};
struct Other {
  int32_t B;
};
// Each table lists fields in the order they are written inside Content, each under its own name,
// as expected texts such as "<A>5</A><T>abc</T>" show.
PT_TABLE(kRec, Rec, PT_I32(A), PT_TEXT(T));
PT_TABLE(kQuery, Query, PT_I32(Q));
PT_TABLE(kOther, Other, PT_I32(B));

// A record carried by several kinds under marshallers named by hand.
PT_DECLARE_MARSHALLER_PAIR(pt_encode_query, pt_decode_query);
// Defines the hand-named pair over kQuery; the third test expects pt_encode_query to write the
// same Content as the generated request marshaller of TEST_POST.
PT_MARSHALLER_PAIR(pt_encode_query, pt_decode_query, kQuery);

// Each X row gives the kind's name, id, set, stem, then what its first and its second direction
// carry. For GET_SET the first is the GET request and the second is the record of both the GET
// answer and the SET request, while the SET answer is envelope-only. SHARE registers a further
// kind with the callbacks of an existing wire pair, so POST_TEST_ALIAS codes like SET_TEST_PARAM:
// a Rec in its request, nothing in its answer.
#define TEST_DEVICE_KINDS(X, SHARE)                                               \
  X(TEST_PARAM,       7,    GET_SET, test_param,       NONE,        REC(kRec))    \
  X(TEST_QUERY_PARAM, 8,    GET_SET, test_query_param, USE(kQuery), REC(kOther))  \
  X(TEST_GET,         9,    GET,     test_get,         USE(kQuery), RSP(kRec))    \
  X(TEST_SET,         10,   SET,     test_set,         REQ(kRec),   NONE)         \
  X(TEST_POST,        1000, POST,    test_post,        REQ(kQuery), RSP(kOther))  \
  X(TEST_BOTH,        1001, POST,    test_both,        REC(kRec),   USE(kRec))    \
  X(TEST_EMPTY,       1002, POST,    test_empty,       NONE,        NONE)         \
  SHARE(TEST_ALIAS, 1003, POST, set_test_param)
// The same row list is expanded twice, declaring and then defining the per-kind callbacks and
// named marshallers used below, such as get_test_param_enc_cb and test_get_rsp_encode.
PT_DECLARE_KINDS(TEST_DEVICE_KINDS);
PT_DEVICE_KINDS(TEST_DEVICE_KINDS);

// Its SHARE row gives a POST kind the GET pair of PARAM_TEST, so MSG_TEST_KEEPALIVE answers with
// the Rec that GET_PARAM_TEST answers with.
#define TEST_PLATFORM_KINDS(X, SHARE)                                 \
  X(PARAM_TEST, 100, GET_SET, param_test, NONE,        REC(kRec))     \
  X(MSG_TEST,   200, POST,    msg_test,   USE(kQuery), NONE)          \
  SHARE(MSG_TEST_KEEPALIVE, 203, POST, get_param_test)
PT_DECLARE_KINDS(TEST_PLATFORM_KINDS);
PT_PLATFORM_KINDS(TEST_PLATFORM_KINDS);

// Registers both families into one registry of its own, device rows first, so the fourteen entries
// fill slots 0 to 13 in row order.
struct Registry {
  std::unique_ptr<MessageRegistry> reg = std::make_unique<MessageRegistry>();
  Registry() {
    // Registration starts from all zeros: a used count of 0 and empty chain heads.
    std::memset(reg.get(), 0, sizeof *reg);
    PT_REGISTER_KINDS_IN(reg.get(), TEST_DEVICE_KINDS);
    PT_REGISTER_KINDS_IN(reg.get(), TEST_PLATFORM_KINDS);
  }
  // Yields null for a set the row did not define, such as SET for id 9.
  const RegistryEntry* find(int id, int gset) const { return pt_registry_find_id_in(reg.get(), id, gset); }
};

// Encodes a record through a registered kind; "" when the callback fails.
std::string encode(const RegistryEntry* e, int is_response, const void* content, uint32_t size) {
  // A zeroed record given only the entry's own id and set plus the direction and content under
  // test.
  MessageRecord rec{};
  rec.id = e->id;
  rec.gset = e->gset;
  rec.is_response = is_response;
  rec.channel = -1;
  rec.content = const_cast<void*>(content);
  rec.content_size = size;
  // In mxml an element named after the XML declaration is written as that declaration, so the
  // saved text starts with it and the encoder's output goes under it.
  mxml_node_t* tree = mxmlNewElement(MXML_NO_PARENT, "?xml version=\"1.0\" encoding=\"UTF-8\"?");
  int rc = e->encode(e, &rec, tree);
  int len = 0;
  // When the callback fails nothing is saved and the result is the empty string; the saved text is
  // heap memory released by std::free, and len goes unused.
  char* text = rc == 0 ? pt_save_xml_alloc(tree, &len) : nullptr;
  mxmlDelete(tree);
  std::string s = text ? text : "";
  std::free(text);
  return s;
}

// Returns the text between the first <Content> and the first </Content>, 9 being the length of
// "<Content>": "<Content><Q>6</Q></Content>" gives "<Q>6</Q>", an empty pair gives "", and a
// self-closed <Content/> or none at all gives "?", so an expected "" tells an empty pair from a
// missing one.
std::string content_of(const std::string& text) {
  size_t a = text.find("<Content>");
  size_t b = text.find("</Content>");
  if (a == std::string::npos || b == std::string::npos) return "?";
  return text.substr(a + 9, b - a - 9);
}

TEST(KindRows, EveryShapeRegistersItsSetsAndCallbacks) {
  Registry r;
  // Device rows give 10 entries (two each for the GET_SET ids 7 and 8, one for every other row and
  // for the share) and platform rows 4.
  EXPECT_EQ(r.reg->used, 14);
  const struct {
    int id;
    int gset;
    const char* wire;
    pt_encode_cb enc;
    pt_decode_cb dec;
  } cases[] = {
      {7, PT_GSET_GET, "GET_TEST_PARAM", get_test_param_enc_cb, get_test_param_dec_cb},
      {7, PT_GSET_SET, "SET_TEST_PARAM", set_test_param_enc_cb, set_test_param_dec_cb},
      {8, PT_GSET_GET, "GET_TEST_QUERY_PARAM", get_test_query_param_enc_cb, get_test_query_param_dec_cb},
      {8, PT_GSET_SET, "SET_TEST_QUERY_PARAM", set_test_query_param_enc_cb, set_test_query_param_dec_cb},
      {9, PT_GSET_GET, "GET_TEST_GET", get_test_get_enc_cb, get_test_get_dec_cb},
      {10, PT_GSET_SET, "SET_TEST_SET", set_test_set_enc_cb, set_test_set_dec_cb},
      {1000, PT_GSET_POST, "POST_TEST_POST", post_test_post_enc_cb, post_test_post_dec_cb},
      {1001, PT_GSET_POST, "POST_TEST_BOTH", post_test_both_enc_cb, post_test_both_dec_cb},
      {1002, PT_GSET_POST, "POST_TEST_EMPTY", post_test_empty_enc_cb, post_test_empty_dec_cb},
      // A shared pair, also across sets.
      {1003, PT_GSET_POST, "POST_TEST_ALIAS", set_test_param_enc_cb, set_test_param_dec_cb},
      {100, PT_GSET_GET, "GET_PARAM_TEST", get_param_test_enc_cb, get_param_test_dec_cb},
      {100, PT_GSET_SET, "SET_PARAM_TEST", set_param_test_enc_cb, set_param_test_dec_cb},
      {200, PT_GSET_POST, "POST_MSG_TEST", post_msg_test_enc_cb, post_msg_test_dec_cb},
      {203, PT_GSET_POST, "POST_MSG_TEST_KEEPALIVE", get_param_test_enc_cb, get_param_test_dec_cb},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wire);
    const RegistryEntry* e = r.find(c.id, c.gset);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->name, c.wire);
    EXPECT_EQ(pt_registry_find_name_in(r.reg.get(), c.wire), e);
    // Shared rows hold the same function pointers as the pair they borrow, which the alias and
    // keepalive cases check.
    EXPECT_EQ(e->encode, c.enc);
    EXPECT_EQ(e->decode, c.dec);
  }
  // Rows register in their order, GET before SET.
  EXPECT_EQ(r.find(7, PT_GSET_GET), &r.reg->slots[0]);
  EXPECT_EQ(r.find(7, PT_GSET_SET), &r.reg->slots[1]);
  // Id 203 is the last platform row, so it sits in the last of the 14 slots; single-set kinds
  // leave their other set unregistered.
  EXPECT_EQ(r.find(203, PT_GSET_POST), &r.reg->slots[13]);
  EXPECT_EQ(r.find(9, PT_GSET_SET), nullptr);
  EXPECT_EQ(r.find(10, PT_GSET_GET), nullptr);
}

TEST(KindRows, EachDirectionCarriesWhatItsRowSays) {
  Registry r;
  const Rec rec{5, "abc"};
  const Query query{6};
  const Other other{7};
  const struct {
    int id;
    int gset;
    int is_response;
    const void* content;
    uint32_t size;
    const char* want;  // the text of Content
  } cases[] = {
      // GET_SET: envelope-only GET request and SET answer, whatever is given.
      {7, PT_GSET_GET, 0, &rec, sizeof rec, ""},
      {7, PT_GSET_GET, 1, &rec, sizeof rec, "<A>5</A><T>abc</T>"},
      {7, PT_GSET_SET, 0, &rec, sizeof rec, "<A>5</A><T>abc</T>"},
      {7, PT_GSET_SET, 1, &rec, sizeof rec, ""},
      // GET_SET whose GET request carries a query; the SET request the record.
      {8, PT_GSET_GET, 0, &query, sizeof query, "<Q>6</Q>"},
      {8, PT_GSET_GET, 1, &other, sizeof other, "<B>7</B>"},
      {8, PT_GSET_SET, 0, &other, sizeof other, "<B>7</B>"},
      {8, PT_GSET_SET, 1, &other, sizeof other, ""},
      {9, PT_GSET_GET, 0, &query, sizeof query, "<Q>6</Q>"},
      {9, PT_GSET_GET, 1, &rec, sizeof rec, "<A>5</A><T>abc</T>"},
      {10, PT_GSET_SET, 0, &rec, sizeof rec, "<A>5</A><T>abc</T>"},
      {10, PT_GSET_SET, 1, &rec, sizeof rec, ""},
      {1000, PT_GSET_POST, 0, &query, sizeof query, "<Q>6</Q>"},
      {1000, PT_GSET_POST, 1, &other, sizeof other, "<B>7</B>"},
      {1001, PT_GSET_POST, 0, &rec, sizeof rec, "<A>5</A><T>abc</T>"},
      {1001, PT_GSET_POST, 1, &rec, sizeof rec, "<A>5</A><T>abc</T>"},
      {1002, PT_GSET_POST, 0, &rec, sizeof rec, ""},
      {1002, PT_GSET_POST, 1, &rec, sizeof rec, ""},
      {1003, PT_GSET_POST, 0, &rec, sizeof rec, "<A>5</A><T>abc</T>"},
      {1003, PT_GSET_POST, 1, &rec, sizeof rec, ""},
      {100, PT_GSET_GET, 0, &rec, sizeof rec, ""},
      {100, PT_GSET_GET, 1, &rec, sizeof rec, "<A>5</A><T>abc</T>"},
      {100, PT_GSET_SET, 0, &rec, sizeof rec, "<A>5</A><T>abc</T>"},
      {200, PT_GSET_POST, 0, &query, sizeof query, "<Q>6</Q>"},
      {200, PT_GSET_POST, 1, &query, sizeof query, ""},
      {203, PT_GSET_POST, 1, &rec, sizeof rec, "<A>5</A><T>abc</T>"},
  };
  for (const auto& c : cases) {
    const RegistryEntry* e = r.find(c.id, c.gset);
    ASSERT_NE(e, nullptr);
    SCOPED_TRACE(std::string(e->name) + (c.is_response ? " answer" : " request"));
    // Directions a row leaves empty must still write an empty Content pair: a failed encode gives
    // "" and content_of then yields "?".
    const std::string text = encode(e, c.is_response, c.content, c.size);
    // The Name attribute carries the entry's wire name, e.g. Name="GET_TEST_PARAM".
    EXPECT_NE(text.find(std::string("Name=\"") + e->name + "\""), std::string::npos) << text;
    EXPECT_EQ(content_of(text), c.want) << text;
  }
}

// The Content an encoding marshaller writes for an intermediate record.
std::string marshal(int (*enc)(EnvelopeHeader*, mxml_node_t*), EnvelopeHeader* hdr) {
  mxml_node_t* tree = mxmlNewElement(MXML_NO_PARENT, "?xml version=\"1.0\"?");
  int rc = enc(hdr, tree);
  int len = 0;
  char* text = rc == 0 ? pt_save_xml_alloc(tree, &len) : nullptr;
  mxmlDelete(tree);
  // "failed" marks a nonzero return so it cannot be mistaken for any Content text.
  std::string s = text ? content_of(text) : "failed";
  std::free(text);
  return s;
}

// An intermediate record: the envelope header directly followed by `T`.
template <class T>
struct Framed {
  // The marshallers are given only &hdr and reach the content through it, so hdr has to stay first
  // with content after it.
  EnvelopeHeader hdr{};
  T content{};
  explicit Framed(const T& c) : content(c) { hdr.channel = -1; }
};

TEST(KindRows, NamedMarshallersCodeTheirRecords) {
  Framed<Rec> in(Rec{9, "xy"});
  using Pair = std::pair<int (*)(EnvelopeHeader*, mxml_node_t*), int (*)(EnvelopeHeader*, mxml_node_t*)>;
  // The record of a GET_SET kind and of both directions of a POST kind have
  // no direction in their names; the others carry theirs.
  for (const Pair& p : {Pair{test_param_encode, test_param_decode}, Pair{test_both_encode, test_both_decode},
                        Pair{test_get_rsp_encode, test_get_rsp_decode},
                        Pair{test_set_req_encode, test_set_req_decode},
                        Pair{param_test_encode, param_test_decode}}) {
    mxml_node_t* tree = mxmlNewElement(MXML_NO_PARENT, "?xml version=\"1.0\"?");
    // Encodes Rec{9, "xy"} and decodes the same tree into a record prefilled with -1 and
    // "zzzzzzz", so any field the pair does not carry would show as the prefill.
    ASSERT_EQ(p.first(&in.hdr, tree), 0);
    Framed<Rec> out(Rec{-1, "zzzzzzz"});
    ASSERT_EQ(p.second(&out.hdr, tree), 0);
    mxmlDelete(tree);
    EXPECT_EQ(out.content.A, 9);
    // STREQ also shows the decoder terminated T after "xy" instead of leaving the prefill's tail.
    EXPECT_STREQ(out.content.T, "xy");
  }
  Framed<Other> other(Other{4});
  // REC(kOther) of a GET_SET row and RSP(kOther) of a POST row give the same Content for Other{4}.
  for (auto enc : {test_post_rsp_encode, test_query_param_encode}) EXPECT_EQ(marshal(enc, &other.hdr), "<B>4</B>");
  Framed<Query> query(Query{12});
  for (auto enc : {test_post_req_encode, pt_encode_query}) EXPECT_EQ(marshal(enc, &query.hdr), "<Q>12</Q>");
}

// These only fill the registrations of the capacity test; nothing there encodes or decodes.
int dummy_enc(const RegistryEntry*, const MessageRecord*, mxml_node_t*) { return 0; }
int dummy_dec(const RegistryEntry*, MessageRecord*, mxml_node_t*) { return 0; }

// The registry's 512 slots against the full set of kinds: 64 device
// parameters (GET and SET), the device messages 1000-1017, 1080-1088 and
// 1100-1103, the platform parameters 100-103 (GET; SET but for 103) and 265
// platform messages from 200: 431 entries. Several ids share the low byte
// that indexes the id chains; every kind stays reachable by id and by name.
TEST(KindRows, RegistryHoldsTheFullSetOfKinds) {
  struct Entry {
    int gset;
    std::string name;
    int id;
  };
  std::vector<Entry> kinds;
  // Ids 1 to 65 without 46 are 64 parameters, each registered for GET and SET: 128 entries.
  for (int id = 1; id <= 65; id++) {
    if (id == 46) continue;  // one id of the range is not a kind
    for (int gset : {PT_GSET_GET, PT_GSET_SET}) kinds.push_back({gset, "NET_DEV_PARAM_KIND_" + std::to_string(id), id});
  }
  // The three device message ranges hold 18, 9 and 4 ids: 31 POST entries.
  for (int lo : {1000, 1080, 1100})
    for (int id = lo; id <= (lo == 1000 ? 1017 : lo == 1080 ? 1088 : 1103); id++)
      kinds.push_back({PT_GSET_POST, "NET_DEV_MSG_KIND_" + std::to_string(id), id});
  // Four GET entries and three SET entries, 103 having no SET.
  for (int id = 100; id <= 103; id++) {
    kinds.push_back({PT_GSET_GET, "PARAM_KIND_" + std::to_string(id), id});
    if (id != 103) kinds.push_back({PT_GSET_SET, "PARAM_KIND_" + std::to_string(id), id});
  }
  // Ids 200 to 464 are 265 messages; 128 + 31 + 7 + 265 = 431.
  for (int id = 200; id < 465; id++) kinds.push_back({PT_GSET_POST, "MSG_KIND_" + std::to_string(id), id});
  ASSERT_EQ(kinds.size(), 431u);

  auto reg = std::make_unique<MessageRegistry>();
  std::memset(reg.get(), 0, sizeof *reg);
  // Names are registered bare with the set passed apart; the stored name is the wire name that
  // pt_wire_name rebuilds below.
  for (const Entry& k : kinds) pt_registry_register(reg.get(), k.gset, k.name.c_str(), k.id, dummy_enc, dummy_dec);
  EXPECT_EQ(reg->used, 431);
  EXPECT_LE(reg->used, PT_REGISTRY_SLOTS);
  int found = 0;
  for (const Entry& k : kinds) {
    char wire[32];
    ASSERT_TRUE(pt_wire_name(k.gset, k.name.c_str(), wire));
    // Ids with a shared low byte meet in one chain, e.g. 1000 & 255 = 232 lands with id 232 and
    // 300 with 44, yet each must come back as its own entry with its own name.
    const RegistryEntry* by_id = pt_registry_find_id_in(reg.get(), k.id, k.gset);
    ASSERT_NE(by_id, nullptr) << wire;
    EXPECT_STREQ(by_id->name, wire);
    EXPECT_EQ(pt_registry_find_name_in(reg.get(), wire), by_id);
    found++;
  }
  EXPECT_EQ(found, 431);

  // The longest chains, for the record.
  size_t id_chain = 0, name_chain = 0;
  // Walks each of the 256 buckets along next_id and next_name and keeps the longest; the lengths
  // are only printed, never checked.
  for (int b = 0; b < 256; b++) {
    size_t n = 0;
    for (const RegistryEntry* e = reg->id_heads[b]; e; e = e->next_id) n++;
    id_chain = std::max(id_chain, n);
    n = 0;
    for (const RegistryEntry* e = reg->name_heads[b]; e; e = e->next_name) n++;
    name_chain = std::max(name_chain, n);
  }
  std::printf("431 kinds: %d of %d slots, longest id chain %zu, longest name chain %zu\n", reg->used,
              PT_REGISTRY_SLOTS, id_chain, name_chain);
}

}  // namespace rows
