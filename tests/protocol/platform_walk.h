// Sweeps of the platform kinds through the registry, by their field tables:
// each kind under its wire name, and random contents of each direction
// packed and unpacked back (modulo the list items beyond a count, which the
// format does not carry), with every element name of the direction's table
// found in the text.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform_test_util.h"
#include "protocol/core/codec.h"

namespace pfwalk {

using namespace pftest;

// A kind as the wire documentation lists it.
struct Kind {
  int id;
  int gset;
  const char* wire_name;
  const PtTable* request;  // null: envelope only
  const PtTable* answer;
};

// The platform lists count in an int32 of their record.
inline uint32_t read_count(const PtNode& n, const unsigned char* base) {
  EXPECT_EQ(n.count_width, 4);
  uint32_t v;
  std::memcpy(&v, base + n.count_offset, 4);
  return v;
}

inline void write_count(const PtNode& n, unsigned char* base, int32_t count) {
  std::memcpy(base + n.count_offset, &count, 4);
}

// Entries of a list or array the encoder writes.
inline uint32_t used(const PtNode& n, const unsigned char* base) {
  if (n.kind == PtKindOf::Array) return n.cap;
  uint32_t count = read_count(n, base);
  return count < n.cap ? count : n.cap;
}

// Random values throughout; every list gets a count of its own choosing,
// beyond the cap or negative now and then.
inline void fill(const PtTable& t, unsigned char* base, Rng& rng) {
  for (uint32_t i = 0; i < t.count; i++) {
    const PtNode& n = t.nodes[i];
    unsigned char* field = base + n.offset;
    switch (n.kind) {
      case PtKindOf::I32: {
        int32_t v = rng.pick(3) == 0 ? rng.i32() : static_cast<int32_t>(rng.below(1000)) - 100;
        std::memcpy(field, &v, 4);
        break;
      }
      case PtKindOf::U8: *field = rng.u8(); break;
      case PtKindOf::U16: {
        uint16_t v = rng.u16();
        std::memcpy(field, &v, 2);
        break;
      }
      case PtKindOf::Text: {
        std::memset(field, 0, n.size);
        size_t len = rng.below(n.size);
        for (size_t k = 0; k < len; k++) field[k] = static_cast<unsigned char>(0x20 + rng.below(0x5f));
        break;
      }
      case PtKindOf::Bytes: rng.bytes(field, n.size); break;
      case PtKindOf::Group: fill(*n.sub, field, rng); break;
      case PtKindOf::Wrap: fill(*n.sub, base, rng); break;
      case PtKindOf::List:
      case PtKindOf::Array:
        for (uint32_t k = 0; k < n.cap; k++) fill(*n.sub, field + k * n.size, rng);
        break;
      default: ADD_FAILURE() << "node kind not used by the platform tables"; break;
    }
  }
  // Counts last, as the tables may name them anywhere.
  for (uint32_t i = 0; i < t.count; i++) {
    const PtNode& n = t.nodes[i];
    if (n.kind != PtKindOf::List) continue;
    write_count(n, base, rng.pick(8) == 0 ? -1 : static_cast<int32_t>(rng.below(n.cap + 3)));
  }
}

// Zeroes what the format does not carry: items at or beyond the count.
inline void normalise(const PtTable& t, unsigned char* base) {
  for (uint32_t i = 0; i < t.count; i++) {
    const PtNode& n = t.nodes[i];
    unsigned char* field = base + n.offset;
    if (n.kind == PtKindOf::Group) normalise(*n.sub, field);
    if (n.kind == PtKindOf::Wrap) normalise(*n.sub, base);
    if (n.kind != PtKindOf::List && n.kind != PtKindOf::Array) continue;
    uint32_t in_use = used(n, base);
    for (uint32_t k = 0; k < in_use; k++) normalise(*n.sub, field + k * n.size);
    std::memset(field + in_use * n.size, 0, (n.cap - in_use) * n.size);
  }
}

// The element names that the encoder must have written for this content.
inline void names(const PtTable& t, const unsigned char* base, std::set<std::string>& out) {
  for (uint32_t i = 0; i < t.count; i++) {
    const PtNode& n = t.nodes[i];
    if (n.name) out.insert(n.name);
    if (n.kind == PtKindOf::Group) names(*n.sub, base + n.offset, out);
    if (n.kind == PtKindOf::Wrap) names(*n.sub, base, out);
    if ((n.kind == PtKindOf::List || n.kind == PtKindOf::Array) && used(n, base) > 0) {
      out.insert(n.item);
      names(*n.sub, base + n.offset, out);
    }
  }
}

inline bool has_element(const std::string& text, const std::string& name) {
  return text.find("<" + name + ">") != std::string::npos || text.find("<" + name + " />") != std::string::npos;
}

// The kind is registered under its wire name, found by id and set and by name.
inline void expect_registered(const Kind& k) {
  SCOPED_TRACE(k.wire_name);
  const RegistryEntry* by_id = pt_registry_find_id(k.id, k.gset);
  ASSERT_NE(by_id, nullptr);
  EXPECT_STREQ(by_id->name, k.wire_name);
  EXPECT_EQ(pt_registry_find_name(k.wire_name), by_id);
}

// Random contents of both directions come back whole, envelope included.
inline void expect_round_trips(const Kind& k, Rng& rng, int rounds) {
  for (int answer = 0; answer < 2; answer++) {
    const PtTable* t = answer ? k.answer : k.request;
    SCOPED_TRACE(std::string(k.wire_name) + (answer ? " answer" : " request"));
    for (int round = 0; round < rounds; round++) {
      // A content of at least a page, also for envelope-only directions.
      size_t size = t ? t->struct_size : 16;
      std::vector<unsigned char> body(size);
      if (t)
        fill(*t, body.data(), rng);
      else
        rng.bytes(body.data(), size);
      MessageRecord r = envelope(k.id, k.gset, answer, body.data(), size);
      std::strcpy(r.session, "sess");
      r.channel = round;
      std::string text = pack_record(r);
      ASSERT_EQ(text.find(kHead + "Name=\"" + k.wire_name + "\""), 0u) << text.substr(0, 120);
      Record back = unpack(text);
      ASSERT_TRUE(back);
      EXPECT_EQ(back->id, k.id);
      EXPECT_EQ(back->gset, k.gset);
      EXPECT_EQ(back->is_response, answer);
      EXPECT_STREQ(back->session, "sess");
      EXPECT_EQ(back->channel, round);
      if (!t) {
        EXPECT_EQ(content_of(text), "");
        EXPECT_EQ(back->content, nullptr);
        continue;
      }
      std::set<std::string> want;
      names(*t, body.data(), want);
      for (const std::string& name : want) EXPECT_TRUE(has_element(text, name)) << name;
      normalise(*t, body.data());
      ASSERT_EQ(back->content_size, size);
      EXPECT_EQ(std::memcmp(back->content, body.data(), size), 0);
    }
  }
}

// One list of a kind's direction: its container and item element names and
// its cap.
struct ListCase {
  int id;
  bool answer;
  const char* container;
  const char* item;
  int32_t cap;
};

// A list by its cap: a count beyond the cap, or negative, writes the cap's
// number of items and keeps its own value; a count of 0 writes the empty
// container. The kind is looked up in `kinds`.
template <size_t N>
void expect_list_capped(const Kind (&kinds)[N], const ListCase& l, Rng& rng) {
  SCOPED_TRACE(std::string(l.container) + "/" + l.item + " of " + std::to_string(l.id));
  const Kind* kind = nullptr;
  for (const Kind& k : kinds)
    if (k.id == l.id) kind = &k;
  ASSERT_NE(kind, nullptr);
  const PtTable* t = l.answer ? kind->answer : kind->request;
  ASSERT_NE(t, nullptr);
  const PtNode* list = nullptr;
  for (uint32_t i = 0; i < t->count; i++)
    if (t->nodes[i].kind == PtKindOf::List) list = &t->nodes[i];
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->cap, static_cast<uint32_t>(l.cap));
  std::vector<unsigned char> body(t->struct_size);
  fill(*t, body.data(), rng);
  const std::string open = "<" + std::string(l.item) + ">";
  for (int32_t count : {0, 1, l.cap, l.cap + 1, -1}) {
    write_count(*list, body.data(), count);
    std::string text = pack_record(envelope(l.id, kind->gset, l.answer, body.data(), body.size()));
    EXPECT_EQ(occurrences(text, open), static_cast<size_t>(count == 0 ? 0 : count == 1 ? 1 : l.cap)) << count;
    EXPECT_NE(text.find("<Count>" + std::to_string(count) + "</Count>"), std::string::npos) << count;
    if (count == 0) {
      EXPECT_NE(text.find("<" + std::string(l.container) + " />"), std::string::npos);
    }
    Record back = unpack(text);
    ASSERT_TRUE(back && back->content);
    EXPECT_EQ(static_cast<int32_t>(read_count(*list, static_cast<const unsigned char*>(back->content))), count);
  }
}

// A content shorter than a direction's record is refused, the buffer left as
// it was.
inline void expect_short_content_refused(const Kind& k) {
  std::vector<char> out(4096, '#');
  for (int answer = 0; answer < 2; answer++) {
    const PtTable* t = answer ? k.answer : k.request;
    if (!t) continue;
    SCOPED_TRACE(std::string(k.wire_name) + (answer ? " answer" : " request"));
    std::vector<unsigned char> body(t->struct_size);
    MessageRecord r = envelope(k.id, k.gset, answer, body.data(), t->struct_size - 1);
    EXPECT_EQ(pt_pack_message(&r, out.data(), static_cast<int>(out.size())), PT_ERR_NOT_MESSAGE);
    EXPECT_EQ(out[0], '#');
  }
}

}  // namespace pfwalk
