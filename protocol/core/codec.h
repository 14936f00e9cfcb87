// The codec engine: one marshaller that walks a field table per content
// struct, and the registry callbacks built on it.
//
// A content struct is described by a PtTable: one PtNode per element, in the
// order the encoder writes them. Tables are written with the PT_* macros
// below inside PT_TABLE, which binds them to the struct type:
//
//   PT_TABLE(kNetDevParamTime, NET_DEV_PARAM_TIME_T,
//            PT_I32(Zone), PT_U16(Year), PT_U8(Month), ...);
//
// A kind's registry callbacks and named marshallers are one-line wrappers
// generated from its row in the family's kinds list (protocol/core/kinds.h).
// See protocol/device/README.md.
#pragma once

#include <mxml.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <utility>

#include "protocol/core/kinds.h"
#include "protocol/protocol.h"

enum class PtKindOf : uint8_t {
  I32,     // signed 32-bit, "%d"
  U8,      // unsigned 8-bit, "%d"; decoding keeps the low 8 bits
  U16,     // unsigned 16-bit, "%d"; decoding keeps the low 16 bits
  Text,    // char[N]: at most N-1 characters
  Bytes,   // bytes[N] as Base64
  Group,   // element holding a nested struct (its own table, base moves)
  Wrap,    // element holding further fields of the same struct (base stays);
           // without a name the fields stand inline at this level
  List,    // counted list of items under the element
  Array,   // fixed array: every entry written
  Union,   // storage shared by arms, the arm chosen by a selector field
};

// List flags.
enum : uint8_t {
  PT_LIST_STOP_WHEN_EMPTY = 1,  // the encoder writes nothing after an empty list
};

struct PtTable;
struct PtArm;

struct PtNode {
  const char* name;       // element name; null: the value of the enclosing
                          // element itself (scalars) or inline fields (Wrap)
  PtKindOf kind;
  uint8_t flags;
  uint8_t count_width;    // List: 1, 2 or 4 bytes; Union: selector width
  uint32_t offset;        // field offset from the base of the level
  uint32_t size;          // Text/Bytes: N; List/Array: item size
  uint32_t cap;           // List: cap; Array: entries; Union: number of arms
  int32_t count_offset;   // List: count field; Union: selector field (from the base)
  const PtTable* sub;     // Group/Wrap: table; List/Array: item table
  const char* item;       // List/Array: item element name
  const PtArm* arms;      // Union
};

struct PtTable {
  const PtNode* nodes;
  uint32_t count;
  uint32_t struct_size;   // size of the struct the table describes
  bool unique_names;      // every row named, no two alike: the decoder stops
                          // at the first row an element matches
};

// One arm of a union: the selector values that choose it (several values may
// share an arm) and the arm's node, whose offsets count from the union.
struct PtArm {
  std::array<int32_t, 8> values;
  uint8_t nvalues;
  PtNode node;
};

constexpr PtArm pt_arm(std::initializer_list<int32_t> values, PtNode node) {
  PtArm a{};
  for (int32_t v : values) {
    if (a.nvalues >= a.values.size()) throw "a union arm takes at most 8 selector values";
    a.values[a.nvalues++] = v;
  }
  a.node = node;
  return a;
}

namespace pt_detail {
template <size_t A, size_t B>
constexpr uint32_t width_is(size_t offset) {
  static_assert(A == B, "field width does not match its node kind");
  return static_cast<uint32_t>(offset);
}
constexpr PtNode node(const char* name, PtKindOf kind, uint32_t offset, uint32_t size = 0) {
  return PtNode{name, kind, 0, 0, offset, size, 0, 0, nullptr, nullptr, nullptr};
}
constexpr bool same_name(const char* a, const char* b) {
  while (*a && *a == *b) a++, b++;
  return *a == *b;
}
// Every row has a name of its own (no inline or value rows, no two alike).
template <size_t N>
constexpr bool unique_names(const PtNode (&nodes)[N]) {
  for (size_t i = 0; i < N; i++) {
    if (!nodes[i].name) return false;
    for (size_t j = 0; j < i; j++)
      if (same_name(nodes[i].name, nodes[j].name)) return false;
  }
  return true;
}
constexpr PtNode list(const char* name, PtKindOf kind, uint32_t offset, uint32_t item_size, uint32_t cap,
                      int32_t count_offset, uint8_t count_width, const PtTable* item_table,
                      const char* item_name, uint8_t flags) {
  return PtNode{name, kind, flags, count_width, offset, item_size, cap, count_offset, item_table, item_name,
                nullptr};
}
}  // namespace pt_detail

// Inside PT_TABLE, `S` is the struct the table describes.
#define PT_OFF(f) offsetof(S, f)
#define PT_SIZEOF(f) sizeof(std::declval<S&>().f)

// Numbers and texts; the element bears the field's name unless given (_AS).
#define PT_I32_AS(elem, f) pt_detail::node(elem, PtKindOf::I32, pt_detail::width_is<PT_SIZEOF(f), 4>(PT_OFF(f)))
#define PT_U8_AS(elem, f) pt_detail::node(elem, PtKindOf::U8, pt_detail::width_is<PT_SIZEOF(f), 1>(PT_OFF(f)))
#define PT_U16_AS(elem, f) pt_detail::node(elem, PtKindOf::U16, pt_detail::width_is<PT_SIZEOF(f), 2>(PT_OFF(f)))
#define PT_TEXT_AS(elem, f) pt_detail::node(elem, PtKindOf::Text, PT_OFF(f), PT_SIZEOF(f))
#define PT_BYTES_AS(elem, f) pt_detail::node(elem, PtKindOf::Bytes, PT_OFF(f), PT_SIZEOF(f))
#define PT_I32(f) PT_I32_AS(#f, f)
#define PT_U8(f) PT_U8_AS(#f, f)
#define PT_U16(f) PT_U16_AS(#f, f)
#define PT_TEXT(f) PT_TEXT_AS(#f, f)
#define PT_BYTES(f) PT_BYTES_AS(#f, f)

// A nested struct under its own element.
#define PT_GROUP_AS(elem, f, table) \
  PtNode{elem, PtKindOf::Group, 0, 0, static_cast<uint32_t>(PT_OFF(f)), PT_SIZEOF(f), 0, 0, &(table), nullptr, nullptr}
#define PT_GROUP(f, table) PT_GROUP_AS(#f, f, table)
// The whole struct of the table under one element (offset 0).
#define PT_WHOLE(elem, table) PtNode{elem, PtKindOf::Group, 0, 0, 0, sizeof(S), 0, 0, &(table), nullptr, nullptr}
// A wrapper element around more fields of the same struct (`table` is a
// PT_TABLE of the same struct type). PT_INLINE puts them at this level.
#define PT_WRAP(elem, table) PtNode{elem, PtKindOf::Wrap, 0, 0, 0, 0, 0, 0, &(table), nullptr, nullptr}
#define PT_INLINE(table) PT_WRAP(nullptr, table)

// Counted list: `f` an array of items described by `item_table`, `count` a
// 8/16/32-bit field of the same struct, compared as unsigned.
#define PT_LIST_FULL(elem, f, item_table, count, item_name, flags)                                        \
  pt_detail::list(elem, PtKindOf::List, PT_OFF(f), PT_SIZEOF(f[0]), PT_SIZEOF(f) / PT_SIZEOF(f[0]),      \
                  static_cast<int32_t>(PT_OFF(count)), PT_SIZEOF(count), &(item_table), item_name, flags)
#define PT_LIST(f, item_table, count) PT_LIST_FULL(#f, f, item_table, count, "Item", 0)
#define PT_LIST_AS(elem, f, item_table, count) PT_LIST_FULL(elem, f, item_table, count, "Item", 0)
// As PT_LIST, and the encoder stops after an empty list.
#define PT_LIST_STOP(f, item_table, count) \
  PT_LIST_FULL(#f, f, item_table, count, "Item", PT_LIST_STOP_WHEN_EMPTY)

// A list counted by a field outside its own struct: `count_offset` is the
// count's offset from the start of this table's struct (negative for a
// field of an enclosing struct), `count_width` its size in bytes.
#define PT_LIST_AT(elem, f, item_table, count_offset, count_width, item_name, flags)                      \
  pt_detail::list(elem, PtKindOf::List, PT_OFF(f), PT_SIZEOF(f[0]), PT_SIZEOF(f) / PT_SIZEOF(f[0]),      \
                  static_cast<int32_t>(count_offset), count_width, &(item_table), item_name, flags)

// Fixed array: every entry is written, each as an item element.
#define PT_ARRAY_FULL(elem, f, item_table, item_name)                                                 \
  pt_detail::list(elem, PtKindOf::Array, PT_OFF(f), PT_SIZEOF(f[0]), PT_SIZEOF(f) / PT_SIZEOF(f[0]), \
                  0, 0, &(item_table), item_name, 0)
#define PT_ARRAY(f, item_table) PT_ARRAY_FULL(#f, f, item_table, "Item")
#define PT_ARRAY_AS(elem, f, item_table) PT_ARRAY_FULL(elem, f, item_table, "Item")

// Union under its element: `selector` a field of the same struct, `arms` an
// array of PtArm (PT_ARMS). The encoder writes the arm the selector names
// (nothing when none does); the decoder reads every arm whose elements it
// finds.
#define PT_UNION_AS(elem, f, selector, arms)                                                    \
  PtNode{elem, PtKindOf::Union, 0, PT_SIZEOF(selector), static_cast<uint32_t>(PT_OFF(f)), PT_SIZEOF(f), \
         static_cast<uint32_t>(std::size(arms)), static_cast<int32_t>(PT_OFF(selector)), nullptr, nullptr, arms}
#define PT_UNION(f, selector, arms) PT_UNION_AS(#f, f, selector, arms)

// Defines `var` (a PtTable) for struct type `T` from the node list.
#define PT_TABLE(var, T, ...)                                                   \
  namespace pt_tbl_##var {                                                      \
  using S = T;                                                                  \
  static constexpr PtNode nodes[] = {__VA_ARGS__};                              \
  }                                                                             \
  const PtTable var = {pt_tbl_##var::nodes, static_cast<uint32_t>(std::size(pt_tbl_##var::nodes)), sizeof(T), \
                       pt_detail::unique_names(pt_tbl_##var::nodes)}

// Defines `var`, the arms of a union of type `U`: PT_ARMS(kArms, U,
// pt_arm({20}, PT_I32(AlarmInNo)), pt_arm({23, 24}, PT_GROUP(Src, kSrc)), ...).
#define PT_ARMS(var, U, ...)                       \
  namespace pt_arms_##var {                        \
  using S = U;                                     \
  static constexpr PtArm arms[] = {__VA_ARGS__};   \
  }                                                \
  static constexpr const auto& var = pt_arms_##var::arms

// One arm inside PT_ARMS (`S` is the union type there):
// PT_ARM({23, 24}, PT_GROUP(AlarmSource, kAlarmSource)).
#define PT_ARM(...) pt_arm(__VA_ARGS__)

// Item tables of lists and arrays whose items are single numbers: the item
// element's own text is the value.
extern const PtTable kPtItemI32;
extern const PtTable kPtItemU8;
extern const PtTable kPtItemU16;
// The same for items that are texts of N bytes (`char Names[K][N]`).
#define PT_TEXT_ITEMS(var, N)                                                               \
  namespace pt_tbl_##var {                                                                  \
  static constexpr PtNode nodes[] = {pt_detail::node(nullptr, PtKindOf::Text, 0, N)};       \
  }                                                                                         \
  const PtTable var = {pt_tbl_##var::nodes, 1, N, false}
// The same, each text in one child element `elem` of its item element
// (`<IP><IfName>eth0</IfName></IP>`).
#define PT_TEXT_ITEMS_IN(var, N, elem)                                                      \
  namespace pt_tbl_##var {                                                                  \
  static constexpr PtNode nodes[] = {pt_detail::node(elem, PtKindOf::Text, 0, N)};          \
  }                                                                                         \
  const PtTable var = {pt_tbl_##var::nodes, 1, N, false}

// ---------------------------------------------------------------------------
// Marshallers over a table: the whole `Message` element of an intermediate
// record (an EnvelopeHeader directly followed by the content struct).

int pt_table_encode(const PtTable* table, EnvelopeHeader* rec, mxml_node_t* parent);
int pt_table_decode(const PtTable* table, EnvelopeHeader* rec, mxml_node_t* tree);

// Content of a kind: the table of each direction, null for envelope only.
enum : uint8_t {
  PT_KIND_DEVICE = 0,    // envelope-only directions: pt_envelope_encode/decode
  PT_KIND_PLATFORM = 1,  // envelope-only directions: pt_encode_null/decode_null
};
struct PtKind {
  const PtTable* request;
  const PtTable* answer;
  uint8_t family;
};

// The steps every encode and decode callback takes.
int pt_kind_encode(const PtKind* kind, const RegistryEntry* entry, const MessageRecord* rec, mxml_node_t* parent);
int pt_kind_decode(const PtKind* kind, const RegistryEntry* entry, MessageRecord* rec, mxml_node_t* tree);

// Named callback pair `<prefix>_enc_cb` / `<prefix>_dec_cb` of a kind whose
// request and answer carry the given tables (nullptr: envelope only). One
// struct for both directions is simply the same table twice. The families
// get theirs from their rows (protocol/core/kinds.h).
#define PT_CALLBACKS_FAMILY(prefix, req, rsp, family)                                                    \
  static const PtKind prefix##_kind = {req, rsp, family};                                                \
  int prefix##_enc_cb(const RegistryEntry* e, const MessageRecord* r, mxml_node_t* p) {                  \
    return pt_kind_encode(&prefix##_kind, e, r, p);                                                      \
  }                                                                                                      \
  int prefix##_dec_cb(const RegistryEntry* e, MessageRecord* r, mxml_node_t* t) {                        \
    return pt_kind_decode(&prefix##_kind, e, r, t);                                                      \
  }                                                                                                      \
  static_assert(true, "")
#define PT_CALLBACKS(prefix, req, rsp) PT_CALLBACKS_FAMILY(prefix, req, rsp, PT_KIND_DEVICE)
#define PT_PLATFORM_CALLBACKS(prefix, req, rsp) PT_CALLBACKS_FAMILY(prefix, req, rsp, PT_KIND_PLATFORM)

// ---------------------------------------------------------------------------
// Helpers shared by the engine and hand-written codecs.

// Decimal conversion of received numbers: leading blanks, an optional sign,
// digits up to the first other character; 0 without digits. Values beyond
// the 32-bit range saturate.
int32_t pt_atoi(const char* s);
// The text of an element's first child, or null when it has none.
const char* pt_node_text(mxml_node_t* element);
// First element child / next element sibling (other nodes are skipped).
mxml_node_t* pt_first_element(mxml_node_t* node);
mxml_node_t* pt_next_element(mxml_node_t* node);
// Copies at most n-1 characters of src into dst[n], zero-filling the rest.
void pt_copy_text(char* dst, size_t n, const char* src);
// Base64 of n bytes into `text` (room for 4 characters per started group of
// three bytes and the terminator); returns the text's length.
size_t pt_base64_encode_to(const void* bytes, size_t n, char* text);
// New element / text child; null / false when it could not be created. An
// encoder that gets either fails the message instead of leaving a part out.
mxml_node_t* pt_new_element(mxml_node_t* parent, const char* name);
bool pt_new_text(mxml_node_t* element, const char* text);
// A text child bounded by `len` characters; false when it could not be made.
bool pt_add_text(mxml_node_t* element, const char* text, size_t len);
// New element with a text child (the text bounded by `len`); null when
// either could not be created.
mxml_node_t* pt_new_text_element(mxml_node_t* parent, const char* name, const char* text, size_t len);

// Test seam: on the calling thread the n-th creation of an element, a text
// node or a Base64 text from now on fails as if memory had run out (0
// disarms). pt_fault_now counts one creation and tells whether it fails.
void pt_fault_after(int n);
bool pt_fault_now();
