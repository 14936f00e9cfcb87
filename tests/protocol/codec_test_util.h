// Helpers of the message codec tests: records packed and unpacked through
// the registry, comparison with texts written by hand, random field values.
//
// pttest holds what every suite uses. devtest adds the device messages'
// view (POST records, zeroed heap bodies); sys_codec the parameter
// messages' view (GET answers and SET requests of one content struct).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "protocol/device/dev_common.h"
#include "protocol/device/sys_network.h"
#include "protocol/protocol.h"

namespace pttest {

// The text every packed message starts with.
inline const std::string kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Message\n";

// A suite whose messages are all registered before its first test.
class Registered : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { pt_register_all_messages(); }
};

struct RecordDeleter {
  void operator()(MessageRecord* r) const { pt_free_message(r); }
};
using Record = std::unique_ptr<MessageRecord, RecordDeleter>;

// A record of kind (id, gset) without session, device or channel; `content`
// null leaves it without content.
inline MessageRecord envelope(int id, int gset, int is_response, const void* content = nullptr, size_t size = 0) {
  MessageRecord r{};
  r.id = id;
  r.gset = gset;
  r.is_response = is_response;
  r.channel = -1;
  r.content = const_cast<void*>(content);
  r.content_size = static_cast<uint32_t>(size);
  return r;
}

// Packs through the registry; the text, or "" with a failed expectation. The
// buffer holds the largest message (the snapshot answer) and is kept for the
// next call.
inline std::string pack_record(const MessageRecord& r) {
  thread_local std::vector<char> buf(2 * 1024 * 1024);
  int n = pt_pack_message(&r, buf.data(), static_cast<int>(buf.size()));
  EXPECT_GE(n, 0) << "pack of id " << r.id << " set " << r.gset;
  return n >= 0 ? std::string(buf.data(), static_cast<size_t>(n)) : std::string();
}

// What stands between <Content> and </Content>.
inline std::string content_of(const std::string& text) {
  size_t b = text.find("<Content>");
  size_t e = text.rfind("</Content>");
  if (b == std::string::npos || e == std::string::npos || e < b) return "<no Content>";
  return text.substr(b + 9, e - b - 9);
}

// The same bytes in `got` as in `want`; `what` names the case on failure.
inline void expect_same_bytes(const void* got, const void* want, size_t size, const std::string& what) {
  EXPECT_EQ(std::memcmp(got, want, size), 0) << what;
}

// Random values for the fields of a content struct. Texts take printable
// ASCII characters (blanks and the markup characters among them) up to their
// width less one; everything else may take any bytes.
class Rng {
 public:
  explicit Rng(uint32_t seed) : gen_(seed) {}
  uint32_t next() { return gen_(); }
  int32_t i32() { return static_cast<int32_t>(gen_()); }
  uint8_t u8() { return static_cast<uint8_t>(gen_()); }
  uint16_t u16() { return static_cast<uint16_t>(gen_()); }
  int pick(int n) { return static_cast<int>(gen_() % static_cast<uint32_t>(n)); }
  uint32_t below(uint32_t n) { return gen_() % n; }
  // Any integer field, its width's low bits of a random word.
  template <typename T>
  void number(T& v) {
    v = static_cast<T>(gen_());
  }
  template <size_t N>
  void text(char (&t)[N]) {
    std::memset(t, 0, N);
    size_t len = below(N);
    for (size_t i = 0; i < len; i++) t[i] = static_cast<char>(0x20 + below(0x5f));
  }
  void bytes(void* p, size_t n) {
    auto* b = static_cast<unsigned char*>(p);
    for (size_t i = 0; i < n; i++) b[i] = u8();
  }
  template <size_t N>
  void bytes(uint8_t (&b)[N]) {
    bytes(b, N);
  }
  // A T of random bytes throughout.
  template <class T>
  T any() {
    T v;
    bytes(&v, sizeof v);
    return v;
  }
  void ip(NET_DEV_IPADDR_T& a) {
    text(a.IpV4);
    text(a.IpV6);
  }

 private:
  std::mt19937 gen_;
};

}  // namespace pttest

namespace devtest {

using namespace pttest;

// A request or answer text as the packer writes it, from its Content part.
inline std::string message(const std::string& name, bool answer, const std::string& content) {
  return kHead + "Name=\"" + name + "\" Type=\"" + (answer ? "RES\" Err=\"0\"" : "REQ\"") + ">" + content +
         "</Message>\n";
}

// A content struct on the heap with every byte (padding included) zero.
template <typename T>
struct Body {
  Body() : mem(new unsigned char[sizeof(T)]()) {}
  T* operator->() { return reinterpret_cast<T*>(mem.get()); }
  T& operator*() { return *reinterpret_cast<T*>(mem.get()); }
  const T& operator*() const { return *reinterpret_cast<const T*>(mem.get()); }
  T* get() { return reinterpret_cast<T*>(mem.get()); }
  std::unique_ptr<unsigned char[]> mem;
};

inline void registered() { pt_register_all_messages(); }

inline MessageRecord record(int id, bool answer, const void* content, size_t size) {
  return envelope(id, PT_GSET_POST, answer ? 1 : 0, content, size);
}

template <typename T>
MessageRecord record(int id, bool answer, Body<T>& body) {
  return record(id, answer, body.get(), sizeof(T));
}

inline std::string pack(const MessageRecord& r) { return pack_record(r); }

inline Record unpack(const std::string& text) {
  int rc = -1;
  Record r(pt_unpack_message(text.c_str(), &rc));
  EXPECT_EQ(rc, 0);
  EXPECT_TRUE(r != nullptr);
  return r;
}

// The decoded content as T; null (with a failure) when its size is not T's.
template <typename T>
const T* content(const Record& r) {
  if (!r || !r->content || r->content_size != sizeof(T)) {
    ADD_FAILURE() << "content missing or of the wrong size";
    return nullptr;
  }
  return static_cast<const T*>(r->content);
}

inline size_t occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + what.size())) n++;
  return n;
}

// Packs `body` as id/direction, unpacks the text and expects the very same
// bytes back, and the kind's id and set.
template <typename T>
void expect_round_trip(int id, bool answer, Body<T>& body) {
  MessageRecord r = record(id, answer, body);
  std::string text = pack(r);
  Record back = unpack(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->id, id);
  EXPECT_EQ(back->gset, PT_GSET_POST);
  EXPECT_EQ(back->is_response != 0, answer);
  const T* got = content<T>(back);
  ASSERT_TRUE(got);
  expect_same_bytes(got, body.get(), sizeof(T), "id " + std::to_string(id) + (answer ? " answer" : " request"));
}

// `text` decodes to the very bytes of `want`.
template <typename T>
void expect_decodes_to(const std::string& text, Body<T>& want) {
  Record r = unpack(text);
  const T* got = content<T>(r);
  ASSERT_TRUE(got);
  expect_same_bytes(got, want.get(), sizeof(T), text);
}

// `body` packs as id/direction to exactly `text`, and `text` decodes back to
// the same bytes.
template <typename T>
void expect_golden(int id, bool answer, Body<T>& body, const std::string& text) {
  EXPECT_EQ(pack(record(id, answer, body)), text);
  expect_decodes_to(text, body);
}

}  // namespace devtest

namespace sys_codec {

using namespace pttest;

using SysCodec = Registered;

inline std::string wire_name(int id, int gset) {
  const RegistryEntry* e = pt_registry_find_id(id, gset);
  return e ? e->name : "";
}

// Packs a record of kind (id, gset); `body` null leaves it without content.
inline std::string pack(int id, int gset, int is_response, const void* body, size_t size, int err = 0) {
  MessageRecord r = envelope(id, gset, is_response, body, size);
  r.err = err;
  return pack_record(r);
}

// The GET answer and the SET request carry the content struct.
template <class T>
std::string pack_answer(int id, const T& body) {
  return pack(id, PT_GSET_GET, 1, &body, sizeof body);
}
template <class T>
std::string pack_request(int id, const T& body) {
  return pack(id, PT_GSET_SET, 0, &body, sizeof body);
}

// Unpacks a whole text of kind (id, gset) and returns its content struct.
template <class T>
T unpack_text(const std::string& text, int id, int gset, int* err = nullptr) {
  T out{};
  int result = 99;
  MessageRecord* r = pt_unpack_message(text.c_str(), &result);
  EXPECT_EQ(result, 0);
  if (!r) {
    ADD_FAILURE() << "unpack failed for id " << id;
    return out;
  }
  EXPECT_EQ(r->id, id);
  EXPECT_EQ(r->gset, gset);
  if (err) *err = r->err;
  if (r->content) {
    EXPECT_EQ(r->content_size, sizeof(T));
    std::memcpy(&out, r->content, std::min<size_t>(r->content_size, sizeof(T)));
  } else {
    ADD_FAILURE() << "no content attached for id " << id;
  }
  pt_free_message(r);
  return out;
}

inline std::string message_text(int id, int gset, bool answer, const std::string& content) {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Message Name=\"") + wire_name(id, gset) +
         (answer ? "\" Type=\"RES\" Err=\"0\">" : "\" Type=\"REQ\">") + "<Content>" + content +
         "</Content></Message>";
}

// Decodes a Content body as the GET answer of `id`; the SET request must give
// the same struct.
template <class T>
T decode(int id, const std::string& content) {
  T answer = unpack_text<T>(message_text(id, PT_GSET_GET, true, content), id, PT_GSET_GET);
  T request = unpack_text<T>(message_text(id, PT_GSET_SET, false, content), id, PT_GSET_SET);
  expect_same_bytes(&answer, &request, sizeof(T), "GET answer and SET request differ");
  return answer;
}

// Both directions that carry T give back the same bytes.
template <class T>
void expect_round_trip(int id, const T& in) {
  T a = unpack_text<T>(pack_answer(id, in), id, PT_GSET_GET);
  expect_same_bytes(&in, &a, sizeof(T), "GET answer of id " + std::to_string(id));
  T r = unpack_text<T>(pack_request(id, in), id, PT_GSET_SET);
  expect_same_bytes(&in, &r, sizeof(T), "SET request of id " + std::to_string(id));
}

// `body` packs as the GET answer (SET request) of `id` to exactly `text`, and
// `text` decodes back to the same bytes.
template <class T>
void expect_golden_answer(int id, const T& body, const std::string& text) {
  EXPECT_EQ(pack_answer(id, body), text);
  T back = unpack_text<T>(text, id, PT_GSET_GET);
  expect_same_bytes(&back, &body, sizeof body, "decoded GET answer of id " + std::to_string(id));
}
template <class T>
void expect_golden_request(int id, const T& body, const std::string& text) {
  EXPECT_EQ(pack_request(id, body), text);
  T back = unpack_text<T>(text, id, PT_GSET_SET);
  expect_same_bytes(&back, &body, sizeof body, "decoded SET request of id " + std::to_string(id));
}

template <class T>
struct DecodeCase {
  const char* what;
  std::string content;
  std::function<void(const T&)> check;
};

template <class T>
void run_decode_cases(int id, const std::vector<DecodeCase<T>>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.check(decode<T>(id, c.content));
  }
}

struct EncodeCase {
  const char* what;
  std::string got;       // Content as packed
  std::string expected;  // Content typed by hand
};

inline void run_encode_cases(const std::vector<EncodeCase>& cases) {
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
}

inline bool all_zero(const void* p, size_t n) {
  const auto* b = static_cast<const unsigned char*>(p);
  return std::all_of(b, b + n, [](unsigned char c) { return c == 0; });
}

inline std::string repeat(char c, size_t n) { return std::string(n, c); }

// Random bytes in a network interface, with texts in its address fields.
inline void fill_nic(Rng& rng, NET_DEV_NIC_CFG_T& n) {
  rng.bytes(&n, sizeof n);
  rng.ip(n.IPAddr);
  rng.ip(n.Netmask);
  rng.ip(n.Gateway);
  rng.text(n.MACAddr);
  rng.ip(n.DNS1);
  rng.ip(n.DNS2);
}

}  // namespace sys_codec
