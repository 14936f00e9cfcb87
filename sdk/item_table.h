// Dispatch of the kinds of item a byte stream carries, by table. Each kind
// is one row: how many head bytes must be there before the head can be read,
// the magic the head starts with, the size of the whole item as the head
// gives it, and who takes the item once it is complete. The reader of the
// stream looks the kind up, sizes the item from its first bytes, gathers it
// and hands it on; what a kind means lives only in its row.
#pragma once

#include <cstddef>
#include <cstdint>

// The magic an item's head starts with.
struct item_magic {
  uint32_t (*read)(const uint8_t* head);  // null: the kind has no magic
  uint32_t value;
  // Reports a head whose magic differs (got, number of the packet); may be
  // null.
  void (*mismatch)(uint32_t got, uint32_t packet_no);
};

// One row of a dispatch table over items delivered to a `Ctx`.
template <class Ctx>
struct item_handler {
  int kind;
  size_t min_head;  // bytes of head needed to read the magic and the size
  item_magic magic;
  size_t (*size)(const uint8_t* head);  // the whole item, head included
  void (*deliver)(Ctx* ctx, const uint8_t* item, size_t size);
};

// The row of `kind`, or null when the table has none.
template <class Ctx, size_t N>
const item_handler<Ctx>* item_handler_for(const item_handler<Ctx> (&table)[N], int kind) {
  for (const auto& row : table)
    if (row.kind == kind) return &row;
  return nullptr;
}

// Size of the item whose head is the `have` bytes at `head`: 0 when the
// head is too short to be read or its magic differs, and never less than
// the head itself for an item that is taken.
template <class Ctx>
size_t item_handler_size(const item_handler<Ctx>& row, const uint8_t* head, size_t have, uint32_t packet_no) {
  if (have < row.min_head) return 0;
  if (row.magic.read) {
    uint32_t got = row.magic.read(head);
    if (got != row.magic.value) {
      if (row.magic.mismatch) row.magic.mismatch(got, packet_no);
      return 0;
    }
  }
  size_t size = row.size(head);
  return size < row.min_head ? 0 : size;
}
