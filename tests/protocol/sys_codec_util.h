// Helpers of the system parameter codec tests: every case goes through the
// registry, pt_pack_message and pt_unpack_message.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "protocol/device/dev_common.h"
#include "protocol/protocol.h"

namespace sys_codec {

inline const char kHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Message\n";

class SysCodec : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { pt_register_all_messages(); }
};

inline std::string wire_name(int id, int gset) {
  const RegistryEntry* e = pt_registry_find_id(id, gset);
  return e ? e->name : "";
}

// Packs a record of kind (id, gset); `body` null leaves it without content.
inline std::string pack(int id, int gset, int is_response, const void* body, size_t size, int err = 0) {
  MessageRecord r{};
  r.id = id;
  r.gset = gset;
  r.is_response = is_response;
  r.err = err;
  r.channel = -1;
  r.content = const_cast<void*>(body);
  r.content_size = static_cast<uint32_t>(size);
  std::string buf(1 << 16, '\0');
  int n = pt_pack_message(&r, buf.data(), static_cast<int>(buf.size()));
  EXPECT_GE(n, 0) << "pack of id " << id << " set " << gset;
  buf.resize(n >= 0 ? static_cast<size_t>(n) : 0);
  return buf;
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

// What stands between <Content> and </Content>.
inline std::string content_of(const std::string& text) {
  size_t b = text.find("<Content>");
  size_t e = text.rfind("</Content>");
  if (b == std::string::npos || e == std::string::npos || e < b) return "<no Content>";
  return text.substr(b + 9, e - b - 9);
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
  EXPECT_EQ(0, std::memcmp(&answer, &request, sizeof(T))) << "GET answer and SET request differ";
  return answer;
}

// Both directions that carry T give back the same bytes.
template <class T>
void expect_round_trip(int id, const T& in) {
  T a = unpack_text<T>(pack_answer(id, in), id, PT_GSET_GET);
  EXPECT_EQ(0, std::memcmp(&in, &a, sizeof(T))) << "GET answer of id " << id;
  T r = unpack_text<T>(pack_request(id, in), id, PT_GSET_SET);
  EXPECT_EQ(0, std::memcmp(&in, &r, sizeof(T))) << "SET request of id " << id;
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

// Random contents that survive the wire: texts of printable characters
// (markup characters included) up to their width, any bytes elsewhere.
class Rng {
 public:
  explicit Rng(uint32_t seed) : g_(seed) {}
  uint32_t next() { return g_(); }
  void bytes(void* p, size_t n) {
    auto* b = static_cast<unsigned char*>(p);
    for (size_t i = 0; i < n; i++) b[i] = static_cast<unsigned char>(g_());
  }
  template <size_t N>
  void text(char (&t)[N]) {
    static const char kChars[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.:-_/@&<>\"'#=";
    std::memset(t, 0, N);
    size_t len = g_() % N;
    for (size_t i = 0; i < len; i++) t[i] = kChars[g_() % (sizeof kChars - 1)];
  }
  void ip(NET_DEV_IPADDR_T& a) {
    text(a.IpV4);
    text(a.IpV6);
  }

 private:
  std::mt19937 g_;
};

inline std::string repeat(char c, size_t n) { return std::string(n, c); }

}  // namespace sys_codec
