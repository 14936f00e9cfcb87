// Helpers of the device message tests: records packed and unpacked through
// the registry, zeroed heap contents, random field values.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "protocol/protocol.h"

namespace devtest {

// The text every packed message starts with.
inline const std::string kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Message\n";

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

struct RecordDeleter {
  void operator()(MessageRecord* r) const { pt_free_message(r); }
};
using Record = std::unique_ptr<MessageRecord, RecordDeleter>;

inline void registered() { pt_register_all_messages(); }

inline MessageRecord record(int id, bool answer, const void* content, size_t size) {
  MessageRecord r{};
  r.id = id;
  r.gset = PT_GSET_POST;
  r.is_response = answer ? 1 : 0;
  r.channel = -1;
  r.content = const_cast<void*>(content);
  r.content_size = static_cast<uint32_t>(size);
  return r;
}

template <typename T>
MessageRecord record(int id, bool answer, Body<T>& body) {
  return record(id, answer, body.get(), sizeof(T));
}

// Packs through the registry; the text, or "" with a failed expectation.
inline std::string pack(const MessageRecord& r) {
  std::vector<char> buf(2 * 1024 * 1024);
  int n = pt_pack_message(&r, buf.data(), static_cast<int>(buf.size()));
  EXPECT_GE(n, 0) << "pack of id " << r.id;
  return n >= 0 ? std::string(buf.data(), static_cast<size_t>(n)) : std::string();
}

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

// The part between <Content> and </Content>.
inline std::string content_part(const std::string& text) {
  size_t a = text.find("<Content>");
  size_t b = text.rfind("</Content>");
  if (a == std::string::npos || b == std::string::npos) return "?";
  return text.substr(a + 9, b - a - 9);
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
  EXPECT_EQ(std::memcmp(got, body.get(), sizeof(T)), 0) << "id " << id << (answer ? " answer" : " request");
}

// Random values for the fields of a content struct. Texts take printable
// characters, the XML specials among them, up to their width less one.
class Rng {
 public:
  explicit Rng(uint32_t seed) : gen_(seed) {}
  int32_t i32() { return static_cast<int32_t>(gen_()); }
  uint8_t u8() { return static_cast<uint8_t>(gen_()); }
  uint16_t u16() { return static_cast<uint16_t>(gen_()); }
  int pick(int n) { return static_cast<int>(gen_() % static_cast<uint32_t>(n)); }
  template <size_t N>
  void text(char (&t)[N]) {
    static const char kChars[] = "abcXYZ019 -_.:/&<>\"'";
    std::memset(t, 0, N);
    size_t len = static_cast<size_t>(pick(static_cast<int>(N)));
    for (size_t i = 0; i < len; i++) t[i] = kChars[pick(static_cast<int>(sizeof kChars - 1))];
  }
  template <size_t N>
  void bytes(uint8_t (&b)[N]) {
    for (auto& x : b) x = u8();
  }

 private:
  std::mt19937 gen_;
};

}  // namespace devtest
