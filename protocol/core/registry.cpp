// The registry of message kinds: 512 slots, chained by id and by wire name.
// Filled once at start-up, read without a lock afterwards.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "protocol/protocol.h"

// Static storage starts zeroed, so every chain head is empty and used is 0, which
// pt_registry_register relies on.
static MessageRegistry g_registry;

MessageRegistry* pt_global_registry() { return &g_registry; }

// A shift-and-fold hash kept below 28 bits; callers use only its low 8 bits as a chain index.
// Example: "A" gives 65, so it lands in bucket 65.
uint32_t pt_name_hash(const char* name) {
  uint32_t h = 0;
  for (const char* p = name; *p; p++) {
    // Characters count as signed bytes.
    h = (h << 4) + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
    uint32_t g = h & 0xf0000000u;
    if (g) {
      h ^= g >> 24;
      h &= 0x0fffffffu;
    }
  }
  return h;
}

static const char* set_prefix(int gset) {
  switch (gset) {
    case PT_GSET_SET: return "SET_";
    case PT_GSET_GET: return "GET_";
    case PT_GSET_POST: return "POST_";
    default: return nullptr;
  }
}

// Builds the prefix plus the name, cut to 31 characters by snprintf, and returns false for any
// gset other than the three known sets.
bool pt_wire_name(int gset, const char* name, char out[32]) {
  const char* prefix = set_prefix(gset);
  if (!prefix) return false;
  std::snprintf(out, 32, "%s%s", prefix, name);
  return true;
}

// A broken registration is a fault of the built-in table: stop at once.
[[noreturn]] static void registration_fault(const char* what, const char* name, int id, int gset) {
  std::fprintf(stderr, "<TarnPtLib> bad registration (%s): '%s' id %d gset %d\n", what, name ? name : "", id,
               gset);
  std::abort();
}

// Appends at the tail of both chains, so lookups meet entries in registration order. An id may
// appear once per gset and each wire name only once; any repeat aborts the process.
void pt_registry_insert_in(MessageRegistry* reg, RegistryEntry* entry) {
  RegistryEntry** link = &reg->id_heads[entry->id & 0xff];
  for (; *link; link = &(*link)->next_id) {
    if ((*link)->id == entry->id && (*link)->gset == entry->gset)
      registration_fault("duplicate id", entry->name, entry->id, entry->gset);
  }
  entry->next_id = nullptr;
  *link = entry;

  link = &reg->name_heads[pt_name_hash(entry->name) & 0xff];
  for (; *link; link = &(*link)->next_name) {
    if (std::strcmp((*link)->name, entry->name) == 0)
      registration_fault("duplicate name", entry->name, entry->id, entry->gset);
  }
  entry->next_name = nullptr;
  *link = entry;
}

void pt_registry_insert(RegistryEntry* entry) { pt_registry_insert_in(&g_registry, entry); }

// Takes slots in order by incrementing used; once used reaches PT_REGISTRY_SLOTS, the next
// registration aborts. The entry is zeroed before its name and chain links are set.
void pt_registry_register(MessageRegistry* reg, int gset, const char* name, int id, pt_encode_cb enc,
                          pt_decode_cb dec) {
  if (reg->used >= PT_REGISTRY_SLOTS) registration_fault("table full", name, id, gset);
  RegistryEntry* e = &reg->slots[reg->used++];
  std::memset(e, 0, sizeof *e);
  if (!pt_wire_name(gset, name, e->name)) registration_fault("bad set", name, id, gset);
  e->id = id;
  e->gset = gset;
  e->encode = enc;
  e->decode = dec;
  pt_registry_insert_in(reg, e);
}

void pt_register_message(int gset, const char* name, int id, pt_encode_cb enc, pt_decode_cb dec) {
  pt_registry_register(&g_registry, gset, name, id, enc, dec);
}

// Searches the chain for id & 0xff, and a match needs both id and gset, so GET and SET entries
// that share an id stay distinct.
const RegistryEntry* pt_registry_find_id_in(const MessageRegistry* reg, int id, int gset) {
  for (const RegistryEntry* e = reg->id_heads[id & 0xff]; e; e = e->next_id)
    if (e->id == id && e->gset == gset) return e;
  return nullptr;
}

// The name passed must be the full wire name with its prefix, as pt_wire_name builds it.
const RegistryEntry* pt_registry_find_name_in(const MessageRegistry* reg, const char* wire_name) {
  for (const RegistryEntry* e = reg->name_heads[pt_name_hash(wire_name) & 0xff]; e; e = e->next_name)
    if (std::strcmp(e->name, wire_name) == 0) return e;
  return nullptr;
}

const RegistryEntry* pt_registry_find_id(int id, int gset) { return pt_registry_find_id_in(&g_registry, id, gset); }

const RegistryEntry* pt_registry_find_name(const char* wire_name) {
  return pt_registry_find_name_in(&g_registry, wire_name);
}
