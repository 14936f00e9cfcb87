// Helpers of the platform codec tests: kinds coded through their registry
// callbacks, with or without the global registry, and hand-written texts.
#pragma once

#include <gtest/gtest.h>

#include <mxml.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "codec_test_util.h"
#include "protocol/protocol.h"

namespace pftest {

using namespace pttest;
using devtest::occurrences;

// A packed message: the head, then `Name`, `Type` (and `Err` in answers),
// the given children of `Message`, and the final line feed.
inline std::string message(const std::string& name, bool answer, const std::string& children, int err = 0) {
  return kHead + "Name=\"" + name + "\" Type=\"" + (answer ? "RES\" Err=\"" + std::to_string(err) + "\"" : "REQ\"") +
         ">" + children + "</Message>\n";
}
inline std::string with_content(const std::string& name, bool answer, const std::string& content) {
  return message(name, answer, "<Content>" + content + "</Content>");
}
inline std::string empty_content(const std::string& name, bool answer, int err = 0) {
  return message(name, answer, "<Content></Content>", err);
}

// Runs an encode callback as the packer does, for an entry of the given wire
// name; the text, and the callback's result in *rc.
inline std::string run_encode(pt_encode_cb enc, const char* wire_name, const MessageRecord& rec, int* rc) {
  RegistryEntry e{};
  std::strncpy(e.name, wire_name, sizeof e.name - 1);
  e.id = 9000;
  e.gset = PT_GSET_POST;
  mxml_node_t* tree = mxmlNewElement(MXML_NO_PARENT, "?xml version=\"1.0\" encoding=\"UTF-8\"?");
  *rc = enc(&e, &rec, tree);
  int len = 0;
  char* text = *rc == 0 ? pt_save_xml_alloc(tree, &len) : nullptr;
  mxmlDelete(tree);
  std::string s = text ? std::string(text, static_cast<size_t>(len)) : std::string();
  std::free(text);
  return s;
}

// Runs a decode callback as the unpacker does, for an entry of id 9000.
inline Record run_decode(pt_decode_cb dec, const std::string& text) {
  char name[32];
  int is_response = 0;
  EXPECT_EQ(pt_preparse(text.c_str(), name, &is_response), 0) << text;
  Record rec(pt_new_message());
  rec->is_response = is_response;
  RegistryEntry e{};
  e.id = 9000;
  e.gset = PT_GSET_POST;
  mxml_node_t* tree = mxmlLoadString(nullptr, text.c_str(), MXML_OPAQUE_CALLBACK);
  EXPECT_NE(tree, nullptr) << text;
  EXPECT_EQ(dec(&e, rec.get(), tree), 0);
  if (tree) mxmlDelete(tree);
  return rec;
}

// The decoded content as T, or null with a failure when it is missing or of
// another size.
template <typename T>
const T* content_as(const Record& r) {
  if (!r || !r->content || r->content_size != sizeof(T)) {
    ADD_FAILURE() << "content missing or of the wrong size";
    return nullptr;
  }
  return static_cast<const T*>(r->content);
}

// Through the global registry.
inline Record unpack(const std::string& text) {
  int rc = -1;
  Record r(pt_unpack_message(text.c_str(), &rc));
  EXPECT_EQ(rc, 0) << text;
  EXPECT_TRUE(r != nullptr) << text;
  return r;
}

inline MessageRecord post(int id, bool answer, const void* content = nullptr, size_t size = 0) {
  return envelope(id, PT_GSET_POST, answer ? 1 : 0, content, size);
}

template <typename T>
std::string pack_body(int id, int gset, bool answer, const T& body) {
  return pack_record(envelope(id, gset, answer ? 1 : 0, &body, sizeof body));
}
template <typename T>
std::string pack_post(int id, bool answer, const T& body) {
  return pack_body(id, PT_GSET_POST, answer, body);
}

// A T on the heap with every byte zero (the list answers are large).
template <typename T>
std::unique_ptr<T> zeroed() {
  auto p = std::make_unique<T>();
  std::memset(static_cast<void*>(p.get()), 0, sizeof(T));
  return p;
}

// The content decoded from `text` through the registry, of the kind
// (id, gset) expected; zero when it is missing.
template <typename T>
std::unique_ptr<T> decode_as(const std::string& text, int id, int gset = PT_GSET_POST) {
  Record r = unpack(text);
  auto out = zeroed<T>();
  if (!r) return out;
  EXPECT_EQ(r->id, id);
  EXPECT_EQ(r->gset, gset);
  if (const T* got = content_as<T>(r)) std::memcpy(static_cast<void*>(out.get()), got, sizeof(T));
  return out;
}
template <typename T>
std::unique_ptr<T> decode_content(const char* name, bool answer, int id, const std::string& content) {
  return decode_as<T>(with_content(name, answer, content), id);
}

inline bool all_zero(const void* p, size_t n) {
  const auto* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; i++)
    if (b[i]) return false;
  return true;
}

}  // namespace pftest
