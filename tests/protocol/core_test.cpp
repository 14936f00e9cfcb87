// Records, allocation hooks, Base64 and the registry.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "protocol/protocol.h"

namespace {

// ---- Base64 -----------------------------------------------------------------

TEST(Base64, EncodeSizesAndPadding) {
  // Each case pairs input bytes with the expected text and the expected return value, which is
  // later passed to pt_free_if. The listed sizes follow 4*n/3 + 4 with integer division. For
  // example, 3 bytes give 4 + 4 = 8, although the text is only 4 characters.
  struct {
    std::string in;
    const char* text;
    int alloc;
  } cases[] = {
      {"", "", 4},
      {"M", "TQ==", 5},
      {"Ma", "TWE=", 6},
      {"Man", "TWFu", 8},
      {"Mann", "TWFubg==", 9},
      {std::string("\xff\xfe\x00", 3), "//4A", 8},
  };
  for (const auto& c : cases) {
    char* text = nullptr;
    int len = -1;
    // The byte count goes in as a size_t and the text length comes back through len. len must
    // equal strlen of the text, so the terminator is not counted in it.
    int owned = pt_base64_encode(c.in.data(), c.in.size(), &text, &len);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(owned, c.alloc) << c.text;
    EXPECT_STREQ(text, c.text);
    EXPECT_EQ(len, static_cast<int>(std::strlen(c.text)));
    // The buffer is released through the value the encoder returned, not through a plain free.
    pt_free_if(text, owned);
  }
}

TEST(Base64, DecodeRules) {
  // A result of -1 marks refused input. Otherwise the result is the allocated size, which in every
  // accepted case is the decoded count plus 4. For example, "TWFu" gives 3 bytes and a result of
  // 7.
  struct {
    const char* text;
    int result;            // -1 or allocated size
    std::string bytes;
  } cases[] = {
      {"", -1, ""},
      {"TWFub", -1, ""},                        // 5 characters
      {"TQ==", 5, "M"},
      {"TWE=", 6, "Ma"},
      {"TWFu", 7, "Man"},
      {"Q===", 5, "@"},                         // one letter, three "=": two padding characters
      {"TW=u", 7, std::string("\x4d\x60\x2e", 3)},  // "=" inside counts as six zero bits
      {"T*Fu", 7, std::string("\x01\x31\x6e", 3)},  // stray character passed over without a shift
      {"*WFu", 7, std::string("\x01\x61\x6e", 3)},  // stray first character counts as zero
  };
  for (const auto& c : cases) {
    unsigned char* out = nullptr;
    int n = -7;
    // The decoder takes the length first and the text second, which is the reverse of the
    // encoder's argument order.
    int owned = pt_base64_decode(static_cast<int>(std::strlen(c.text)), c.text, &out, &n);
    EXPECT_EQ(owned, c.result) << c.text;
    // On refusal both outputs must stay as they were. n starts at -7 so that any write to it
    // shows.
    if (owned < 0) {
      EXPECT_EQ(n, -7) << c.text;  // outputs untouched
      continue;
    }
    ASSERT_EQ(n, static_cast<int>(c.bytes.size())) << c.text;
    EXPECT_EQ(std::memcmp(out, c.bytes.data(), c.bytes.size()), 0) << c.text;
    // The buffer holds a zero after the last decoded byte, so out[n] can be read even though it
    // lies past the data.
    EXPECT_EQ(out[n], 0) << c.text;
    pt_free_if(out, owned);
  }
}

// Lengths 1 through 70 cover every remainder modulo 3 many times, so all three padding forms pass
// through both encode and decode. Length 0 is left out because decoding the empty text is refused.
TEST(Base64, RoundTripOfEveryLength) {
  unsigned char data[70];
  // i*37+11, wrapped to a byte, spreads the values. For example, i = 7 gives 270, which is stored
  // as 14.
  for (size_t i = 0; i < sizeof data; i++) data[i] = static_cast<unsigned char>(i * 37 + 11);
  for (size_t n = 1; n <= sizeof data; n++) {
    char* text = nullptr;
    int len = 0;
    int owned = pt_base64_encode(data, n, &text, &len);
    unsigned char* back = nullptr;
    int m = 0;
    int owned2 = pt_base64_decode(len, text, &back, &m);
    // m is compared with n before the memcmp, so a short decode fails here instead of comparing
    // past the end of the data.
    ASSERT_EQ(m, static_cast<int>(n));
    EXPECT_EQ(std::memcmp(back, data, n), 0);
    pt_free_if(text, owned);
    pt_free_if(back, owned2);
  }
}

// ---- records ----------------------------------------------------------------

size_t g_live = 0;
// Adds each requested size to g_live before allocating, so g_live is the total held through the
// hooks at any moment.
void* counting_alloc(size_t n) {
  g_live += n;
  return std::malloc(n);
}
// The free hook receives the size too. g_live only returns to zero if every free passes the same
// size that its matching allocation asked for.
void counting_free(void* p, size_t n) {
  g_live -= n;
  std::free(p);
}

TEST(Record, HooksSeeEverySizeAndContentIsReplaced) {
  // Both hooks are replaced before pt_new_message so that the record itself is counted. They are
  // put back to the defaults at the end so that later tests allocate normally.
  pt_alloc_hook = counting_alloc;
  pt_free_hook = counting_free;
  MessageRecord* r = pt_new_message();
  ASSERT_NE(r, nullptr);
  // A fresh record starts with channel -1 and no content.
  EXPECT_EQ(r->channel, -1);
  EXPECT_EQ(r->content, nullptr);
  int a = 7, b[3] = {1, 2, 3};
  EXPECT_EQ(pt_attach_payload(r, &a, sizeof a), 0);
  EXPECT_EQ(r->content_size, sizeof a);
  // Attaching again replaces the first payload. g_live holding only the record plus the 12 bytes
  // of b shows that the 4-byte copy of a was freed.
  EXPECT_EQ(pt_attach_payload(r, b, sizeof b), 0);
  EXPECT_EQ(std::memcmp(r->content, b, sizeof b), 0);
  EXPECT_EQ(g_live, sizeof(MessageRecord) + sizeof b);
  // A null source clears the content whatever size is given, here 99, and leaves a null pointer
  // with size 0.
  EXPECT_EQ(pt_attach_payload(r, nullptr, 99), 0);
  EXPECT_EQ(r->content, nullptr);
  EXPECT_EQ(r->content_size, 0u);
  // An empty content is allocated and freed with the same size, 0.
  EXPECT_EQ(pt_attach_payload(r, &a, 0), 0);
  // With a non-null source and size 0, a pointer is still stored. g_live stays at the record size
  // because the empty block counts as 0 both when allocated and when freed.
  EXPECT_NE(r->content, nullptr);
  EXPECT_EQ(r->content_size, 0u);
  EXPECT_EQ(g_live, sizeof(MessageRecord));
  // Freeing the record releases the empty content and the record, which brings the count back to
  // zero.
  pt_free_message(r);
  EXPECT_EQ(g_live, 0u);
  pt_alloc_hook = pt_default_malloc;
  pt_free_hook = pt_default_free;
}

// Content assigned directly, not through pt_attach_payload, is not owned by the record, so
// pt_free_message must free only the record.
TEST(Record, ContentWithoutFreeFunctionIsNotFreed) {
  static int outside = 5;
  MessageRecord* r = pt_new_message();
  r->content = &outside;
  r->content_size = sizeof outside;
  pt_free_message(r);  // would crash under the sanitizer if it freed `outside`
  SUCCEED();
}

// ---- registry ---------------------------------------------------------------

int dummy_enc(const RegistryEntry*, const MessageRecord*, mxml_node_t*) { return 0; }
// These callbacks do nothing. The registry tests only check which pair an entry stores and that
// both are non-null.
int dummy_dec(const RegistryEntry*, MessageRecord*, mxml_node_t*) { return 0; }

// The 26 wire names the cut makes, with the set and registered name each
// comes from.
struct CutName {
  // Set 0 yields a SET_ name, set 1 a GET_ name and set 2 a POST_ name.
  int gset;
  int id;
  const char* name;
  const char* wire;
};
// Each wire name is the set prefix plus the registered name, cut to 31 characters. For example,
// GET_ (4) plus NET_DEV_PARAM_MODIFY_USER_CFG (29) makes 33, so the last two characters are
// dropped.
const CutName kCutNames[] = {
    {1, 7, "NET_DEV_PARAM_MODIFY_USER_CFG", "GET_NET_DEV_PARAM_MODIFY_USER_C"},
    {0, 7, "NET_DEV_PARAM_MODIFY_USER_CFG", "SET_NET_DEV_PARAM_MODIFY_USER_C"},
    {1, 10, "NET_DEV_PARAM_VIDEOIN_EFFECT", "GET_NET_DEV_PARAM_VIDEOIN_EFFEC"},
    {0, 10, "NET_DEV_PARAM_VIDEOIN_EFFECT", "SET_NET_DEV_PARAM_VIDEOIN_EFFEC"},
    {1, 28, "NET_DEV_PARAM_PRESETSET_QUERY", "GET_NET_DEV_PARAM_PRESETSET_QUE"},
    {0, 28, "NET_DEV_PARAM_PRESETSET_QUERY", "SET_NET_DEV_PARAM_PRESETSET_QUE"},
    {1, 29, "NET_DEV_PARAM_CRUISEWAYSET_QUERY", "GET_NET_DEV_PARAM_CRUISEWAYSET_"},
    {0, 29, "NET_DEV_PARAM_CRUISEWAYSET_QUERY", "SET_NET_DEV_PARAM_CRUISEWAYSET_"},
    {1, 31, "NET_DEV_PARAM_PTZ_PARKACTION_CFG", "GET_NET_DEV_PARAM_PTZ_PARKACTIO"},
    {0, 31, "NET_DEV_PARAM_PTZ_PARKACTION_CFG", "SET_NET_DEV_PARAM_PTZ_PARKACTIO"},
    {1, 50, "NET_DEV_PARAM_PATTERNSET_QUERY", "GET_NET_DEV_PARAM_PATTERNSET_QU"},
    {0, 50, "NET_DEV_PARAM_PATTERNSET_QUERY", "SET_NET_DEV_PARAM_PATTERNSET_QU"},
    {1, 59, "NET_DEV_PARAM_LIFT_FLOOR_CFG", "GET_NET_DEV_PARAM_LIFT_FLOOR_CF"},
    {0, 59, "NET_DEV_PARAM_LIFT_FLOOR_CFG", "SET_NET_DEV_PARAM_LIFT_FLOOR_CF"},
    {1, 62, "NET_DEV_PARAM_ACTIVE_REPORT_CFG", "GET_NET_DEV_PARAM_ACTIVE_REPORT"},
    {0, 62, "NET_DEV_PARAM_ACTIVE_REPORT_CFG", "SET_NET_DEV_PARAM_ACTIVE_REPORT"},
    {1, 63, "NET_DEV_PARAM_VENC_RC_PARAM_CFG", "GET_NET_DEV_PARAM_VENC_RC_PARAM"},
    {0, 63, "NET_DEV_PARAM_VENC_RC_PARAM_CFG", "SET_NET_DEV_PARAM_VENC_RC_PARAM"},
    {1, 64, "NET_DEV_PARAM_AUTO_REBOOT_CFG", "GET_NET_DEV_PARAM_AUTO_REBOOT_C"},
    {0, 64, "NET_DEV_PARAM_AUTO_REBOOT_CFG", "SET_NET_DEV_PARAM_AUTO_REBOOT_C"},
    {2, 1017, "NET_DEV_MSG_RECORD_QUERY_V2", "POST_NET_DEV_MSG_RECORD_QUERY_V"},
    {2, 1080, "NET_DEV_MSG_DEC_DIVMODE_QUERY", "POST_NET_DEV_MSG_DEC_DIVMODE_QU"},
    {2, 1081, "NET_DEV_MSG_DEC_SCREEN_STATE", "POST_NET_DEV_MSG_DEC_SCREEN_STA"},
    {2, 1082, "NET_DEV_MSG_DEC_SCREEN_SETDIV", "POST_NET_DEV_MSG_DEC_SCREEN_SET"},
    {2, 1083, "NET_DEV_MSG_DEC_SCREEN_ENTERFULL", "POST_NET_DEV_MSG_DEC_SCREEN_ENT"},
    {2, 1084, "NET_DEV_MSG_DEC_SCREEN_EXITFULL", "POST_NET_DEV_MSG_DEC_SCREEN_EXI"},
};

TEST(Registry, CutWireNames) {
  ASSERT_EQ(std::size(kCutNames), 26u);
  for (const CutName& c : kCutNames) {
    char wire[32];
    // The buffer is 32 bytes: 31 characters plus the terminator. pt_wire_name returns true for a
    // known set.
    ASSERT_TRUE(pt_wire_name(c.gset, c.name, wire));
    EXPECT_STREQ(wire, c.wire);
    EXPECT_EQ(std::strlen(wire), 31u);
  }
  // Nothing is cut up to 31 characters.
  char wire[32];
  // POST_ (5) plus 26 characters is exactly 31, the longest name that is kept whole.
  pt_wire_name(PT_GSET_POST, "NET_DEV_MSG_DEC_BIND_STATE", wire);  // 26 characters
  EXPECT_STREQ(wire, "POST_NET_DEV_MSG_DEC_BIND_STATE");
  // Set 3 has no prefix, so pt_wire_name reports failure.
  EXPECT_FALSE(pt_wire_name(3, "X", wire));
}

TEST(Registry, EveryCutNameIsRegisteredOnceInAFullTable) {
  auto reg = std::make_unique<MessageRegistry>();
  // The registry is zeroed by hand before use, which leaves used at 0 and every slot zero.
  std::memset(reg.get(), 0, sizeof *reg);
  // Registration takes the full name and stores the cut wire name, as the lookups by wire name
  // below show.
  for (const CutName& c : kCutNames) pt_registry_register(reg.get(), c.gset, c.name, c.id, dummy_enc, dummy_dec);
  for (const CutName& c : kCutNames) {
    const RegistryEntry* e = pt_registry_find_name_in(reg.get(), c.wire);
    ASSERT_NE(e, nullptr) << c.wire;
    EXPECT_EQ(e->id, c.id);
    // Lookup by id and set must return the very same entry, not an equal copy.
    EXPECT_EQ(e, pt_registry_find_id_in(reg.get(), c.id, c.gset));
    // Appending a character gives a 32-character query. Queries are not cut on lookup, so it
    // matches nothing.
    EXPECT_EQ(pt_registry_find_name_in(reg.get(), (std::string(c.wire) + "X").c_str()), nullptr);
  }
}

TEST(Registry, GlobalLookupsOfRegisteredKinds) {
  // Registering the whole table a second time must not trip the duplicate checks that end the
  // process in the death tests below.
  pt_register_all_messages();
  pt_register_all_messages();  // a second call changes nothing
  // Id 7 is registered under both GET and SET, and each cut wire name finds it.
  for (const char* wire : {"GET_NET_DEV_PARAM_MODIFY_USER_C", "SET_NET_DEV_PARAM_MODIFY_USER_C"}) {
    const RegistryEntry* e = pt_registry_find_name(wire);
    ASSERT_NE(e, nullptr) << wire;
    EXPECT_EQ(e->id, 7);
  }
  // The query keeps its 32nd character, so it does not match the stored 31-character name.
  EXPECT_EQ(pt_registry_find_name("GET_NET_DEV_PARAM_MODIFY_USER_CF"), nullptr);
  struct {
    int id, gset;
    const char* wire;
  } kinds[] = {
      {1000, 2, "POST_NET_DEV_MSG_LOGIN"}, {1001, 2, "POST_NET_DEV_MSG_LOGOUT"},
      {1014, 2, "POST_NET_DEV_MSG_KEEPALIVE"}, {1, 1, "GET_NET_DEV_PARAM_VERSION"},
      {1, 0, "SET_NET_DEV_PARAM_VERSION"}, {2, 1, "GET_NET_DEV_PARAM_BASECFG"},
      {3, 0, "SET_NET_DEV_PARAM_TIME"}, {6, 1, "GET_NET_DEV_PARAM_USER_QUERY"},
      {8, 0, "SET_NET_DEV_PARAM_USER_ADD"}, {9, 0, "SET_NET_DEV_PARAM_USER_DEL"},
  };
  for (const auto& k : kinds) {
    const RegistryEntry* e = pt_registry_find_id(k.id, k.gset);
    ASSERT_NE(e, nullptr) << k.wire;
    EXPECT_STREQ(e->name, k.wire);
    EXPECT_EQ(pt_registry_find_name(k.wire), e);
  }
  // Login is registered only in set 2, so asking for it under GET finds nothing.
  EXPECT_EQ(pt_registry_find_id(1000, PT_GSET_GET), nullptr);
  // The logout message and the user-deleting SET share one callback pair.
  EXPECT_EQ(pt_registry_find_id(1001, 2)->encode, pt_registry_find_id(9, 0)->encode);
  EXPECT_EQ(pt_registry_find_id(1001, 2)->decode, pt_registry_find_id(9, 0)->decode);
}

TEST(Registry, GlobalTableIsConsistent) {
  pt_register_all_messages();
  const MessageRegistry* reg = pt_global_registry();
  // used counts the filled slots, which run from slots[0] to slots[used-1].
  ASSERT_GT(reg->used, 0);
  for (int i = 0; i < reg->used; i++) {
    const RegistryEntry& e = reg->slots[i];
    EXPECT_LE(std::strlen(e.name), 31u);
    // Pointer equality with the slot shows that no other entry shadows this one, whether by name
    // or by id and set.
    EXPECT_EQ(pt_registry_find_name(e.name), &e) << e.name;
    EXPECT_EQ(pt_registry_find_id(e.id, e.gset), &e) << e.name;
    EXPECT_TRUE(e.encode && e.decode) << e.name;
  }
  // The cut names of every kind registered so far travel as listed.
  for (const CutName& c : kCutNames) {
    // Kinds from the cut list that the global table does not hold are skipped.
    if (const RegistryEntry* e = pt_registry_find_id(c.id, c.gset)) {
      EXPECT_STREQ(e->name, c.wire);
    }
  }
}

// Ids 1 and 257 in different sets must coexist. An entry is matched on both id and set, so 257
// under GET is absent.
TEST(Registry, SharedIdBucketKeepsSets) {
  auto reg = std::make_unique<MessageRegistry>();
  std::memset(reg.get(), 0, sizeof *reg);
  pt_registry_register(reg.get(), 1, "NET_DEV_PARAM_VERSION", 1, dummy_enc, dummy_dec);
  pt_registry_register(reg.get(), 0, "NET_DEV_PARAM_VERSION", 1, dummy_enc, dummy_dec);
  pt_registry_register(reg.get(), 2, "MSG_GETCMSIP", 257, dummy_enc, dummy_dec);
  EXPECT_STREQ(pt_registry_find_id_in(reg.get(), 1, 1)->name, "GET_NET_DEV_PARAM_VERSION");
  EXPECT_STREQ(pt_registry_find_id_in(reg.get(), 1, 0)->name, "SET_NET_DEV_PARAM_VERSION");
  EXPECT_STREQ(pt_registry_find_id_in(reg.get(), 257, 2)->name, "POST_MSG_GETCMSIP");
  EXPECT_EQ(pt_registry_find_id_in(reg.get(), 257, 1), nullptr);
  // Entries take slots in registration order, so the third registration sits in slots[2].
  EXPECT_EQ(&reg->slots[2], pt_registry_find_id_in(reg.get(), 257, 2));
}

TEST(Registry, NameHash) {
  // The hash starts at 0 and, while it stays under 28 bits, becomes h*16 plus each character. For
  // example, "AB" gives 0x41*16 + 0x42 = 0x452.
  EXPECT_EQ(pt_name_hash(""), 0u);
  EXPECT_EQ(pt_name_hash("A"), 0x41u);
  EXPECT_EQ(pt_name_hash("AB"), 0x41u * 16 + 0x42u);
  // Long names fold their top bits back in and keep the top 4 bits clear.
  uint32_t h = 0;
  // Reference form of the hash: shift in each character. When the top nibble is set, xor it down
  // into bits 4 to 7 and then clear it.
  for (const char* p = "POST_NET_DEV_MSG_KEEPALIVE"; *p; p++) {
    h = (h << 4) + static_cast<uint32_t>(*p);
    uint32_t g = h & 0xf0000000u;
    if (g) h = (h ^ (g >> 24)) & 0x0fffffffu;
  }
  // In the check below, "\xff" read as -1 makes h 0xffffffff. Its top nibble folds in as 0xf0,
  // giving 0xffffff0f, and the mask then leaves 0x0fffff0f.
  EXPECT_EQ(pt_name_hash("POST_NET_DEV_MSG_KEEPALIVE"), h);
  // Characters count as signed bytes.
  EXPECT_EQ(pt_name_hash("\xff"), 0x0fffff0fu);
}

using RegistryDeathTest = ::testing::Test;

// Each misuse runs in a child process and must end it; the empty pattern accepts any death
// message. The threadsafe style runs the test binary again for each death check.
TEST(RegistryDeathTest, BrokenRegistrationsEndTheProcess) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  // Each registry is taken from the heap and zeroed. Those made inside a death check end with the
  // child process.
  auto fresh = [] {
    auto* reg = new MessageRegistry;
    std::memset(reg, 0, sizeof *reg);
    return reg;
  };
  struct Registration {
    int gset;
    const char* name;
    int id;
  };
  const struct {
    const char* what;
    std::vector<Registration> registrations;
  } cases[] = {
      {"one id twice in a set", {{2, "A", 5}, {2, "B", 5}}},
      {"one name for two ids", {{2, "A", 5}, {2, "A", 6}}},
      // Two names equal after the cut are one wire name.
      {"names equal after the cut",
       {{1, "NET_DEV_PARAM_AUTO_REBOOT_CFG", 64}, {1, "NET_DEV_PARAM_AUTO_REBOOT_CXX", 65}}},
      {"a set that does not exist", {{3, "A", 5}}},
  };
  // The cases are: a repeated id in one set, one name given two ids, two names that both cut to
  // GET_NET_DEV_PARAM_AUTO_REBOOT_C, and a set with no prefix.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_DEATH(
        {
          MessageRegistry* reg = fresh();
          for (const Registration& r : c.registrations)
            pt_registry_register(reg, r.gset, r.name, r.id, dummy_enc, dummy_dec);
        },
        "");
  }
  // PT_REGISTRY_SLOTS + 1 distinct registrations overflow the table and end the process.
  EXPECT_DEATH(
      {
        MessageRegistry* reg = fresh();
        for (int i = 0; i <= PT_REGISTRY_SLOTS; i++)
          pt_registry_register(reg, 2, ("K" + std::to_string(i)).c_str(), i, dummy_enc, dummy_dec);
      },
      "");
  // The same set of 512 registrations fits.
  MessageRegistry* reg = fresh();
  // Exactly PT_REGISTRY_SLOTS registrations fill the table. Each name K0, K1 and so on carries an
  // id equal to its index.
  for (int i = 0; i < PT_REGISTRY_SLOTS; i++)
    pt_registry_register(reg, 2, ("K" + std::to_string(i)).c_str(), i, dummy_enc, dummy_dec);
  EXPECT_EQ(reg->used, PT_REGISTRY_SLOTS);
  // The last name is still found by name, so a table filled to the last slot loses nothing.
  EXPECT_EQ(pt_registry_find_name_in(reg, "POST_K511")->id, 511);
  delete reg;
}

}  // namespace
