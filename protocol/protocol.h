// XML message protocol: message records, the registry of message kinds,
// packing a record into message text and unpacking text into a record.
//
// A message travels as one XML text: a declaration, then a `Message` element
// with the attributes Name, Type (and Err in answers) and the children
// Session, Dev, Channel and Content. The content of each kind is written and
// read by the encode and decode callbacks that the kind registered; the codec
// engine that those callbacks are built on is in protocol/core/codec.h.
#pragma once

#include <cstddef>
#include <cstdint>

typedef struct _mxml_node_s mxml_node_t;

// Result codes of the library.
enum {
  PT_ERR_NO_HANDLER = -2,   // no kind registered for the record's id and set
  PT_ERR_NO_SPACE = -12,    // the output buffer is too small
  PT_ERR_NOT_MESSAGE = -22, // the text is not a message (or a record is unusable)
};

// Message sets; the wire name of a kind is the set's prefix and its name.
enum { PT_GSET_SET = 0, PT_GSET_GET = 1, PT_GSET_POST = 2 };

// Limits of received texts: longer or deeper texts are refused as not being a
// message before the XML parser sees them.
inline constexpr size_t PT_MAX_TEXT_LEN = 1024 * 1024;
inline constexpr int PT_MAX_XML_DEPTH = 32;

// ---------------------------------------------------------------------------
// Message record

typedef void (*pt_content_free_fn)(void* content, uint32_t size);

struct MessageRecord {
  int32_t id;
  int32_t gset;
  int32_t is_response;     // 0 request, non-zero answer
  int32_t err;             // result code of an answer (the Err attribute)
  char session[32];        // zero-terminated, empty = none
  char dev[32];            // zero-terminated, empty = none
  int32_t channel;         // -1 = none
  void* content;           // content struct of the kind and direction, or null
  uint32_t content_size;   // bytes of content, 0 when there is none
  pt_content_free_fn content_free;  // null: the record does not free the content
};

// Allocation hooks through which records and contents are allocated. A block
// allocated with size n is freed with size n.
typedef void* (*pt_alloc_fn)(size_t size);
typedef void (*pt_free_fn)(void* p, size_t size);
extern pt_alloc_fn pt_alloc_hook;
extern pt_free_fn pt_free_hook;
void* pt_default_malloc(size_t size);
void pt_default_free(void* p, size_t size);

// A new record from the allocation hook: zeroed, channel -1. Null when the
// hook fails.
MessageRecord* pt_new_message();

// Replaces the record's content by a copy of `size` bytes of `src` (frees
// the old content first). A null `src` leaves the record without content.
// Returns 0, or -1 when the copy could not be allocated (no content then).
int pt_attach_payload(MessageRecord* rec, const void* src, uint32_t size);
void pt_payload_free(void* content, uint32_t size);
// Frees the content, then the record (null is ignored).
void pt_free_message(MessageRecord* rec);

// ---------------------------------------------------------------------------
// Base64 (standard alphabet, "=" padding). Buffers come from malloc and are
// released with pt_free_if(buffer, returned size).

// Encodes n bytes into a new zero-terminated text; returns the allocated size
// or -1 (out pointer null).
int pt_base64_encode(const void* bytes, size_t n, char** out_text, int* out_len);
// Decodes a text of `len` characters into a new buffer (zero byte after the
// data); returns the allocated size, or -1 for a length that is not a
// positive multiple of 4 or a failed allocation.
int pt_base64_decode(int len, const char* text, unsigned char** out_bytes, int* out_len);
// The number of bytes pt_base64_decode gives for the text, found without
// allocating; -1 where it would refuse the length.
int pt_base64_decoded_size(int len, const char* text);
// One group of four characters into three bytes.
void pt_base64_decode_quad(const char* quad, unsigned char* out3);
void pt_free_if(void* buffer, int owned);

// ---------------------------------------------------------------------------
// Registry of message kinds

struct RegistryEntry;
// Appends the kind's `Message` element under `parent`; 0 = success.
typedef int (*pt_encode_cb)(const RegistryEntry* entry, const MessageRecord* rec, mxml_node_t* parent);
// Fills `rec` (zeroed, is_response set, channel -1) from the parsed tree.
typedef int (*pt_decode_cb)(const RegistryEntry* entry, MessageRecord* rec, mxml_node_t* tree);

struct RegistryEntry {
  char name[32];           // wire name, at most 31 characters
  int32_t id;
  int32_t gset;
  pt_encode_cb encode;
  pt_decode_cb decode;
  RegistryEntry* next_id;
  RegistryEntry* next_name;
};

inline constexpr int PT_REGISTRY_SLOTS = 512;

struct MessageRegistry {
  RegistryEntry slots[PT_REGISTRY_SLOTS];
  int used;
  RegistryEntry* id_heads[256];
  RegistryEntry* name_heads[256];
};

// The process-wide registry that pack and unpack use.
MessageRegistry* pt_global_registry();

// Registers a kind in the global registry. A full table, a set other than
// SET, GET or POST, a second (id, set) or a second wire name ends the process.
void pt_register_message(int gset, const char* name, int id, pt_encode_cb enc, pt_decode_cb dec);
// The same on a given registry.
void pt_registry_register(MessageRegistry* reg, int gset, const char* name, int id, pt_encode_cb enc,
                          pt_decode_cb dec);
// Links a filled slot into both chains of the global registry.
void pt_registry_insert(RegistryEntry* entry);
void pt_registry_insert_in(MessageRegistry* reg, RegistryEntry* entry);

const RegistryEntry* pt_registry_find_id(int id, int gset);
const RegistryEntry* pt_registry_find_name(const char* wire_name);
const RegistryEntry* pt_registry_find_id_in(const MessageRegistry* reg, int id, int gset);
const RegistryEntry* pt_registry_find_name_in(const MessageRegistry* reg, const char* wire_name);

// The wire name of a registered name in a set, cut to 31 characters; the
// text written to `out` (32 bytes). Returns false for an unknown set.
bool pt_wire_name(int gset, const char* name, char out[32]);
uint32_t pt_name_hash(const char* name);

// Registers every message kind the system knows, once per process.
void pt_register_all_messages();

// ---------------------------------------------------------------------------
// Packing and unpacking

// Packs the record into `out` (capacity `cap`): returns the text length
// (no terminating zero is written), -2 when no kind is registered, -12 when
// the text does not fit, -1 when it could not be allocated, or the encode
// callback's non-zero result.
int pt_pack_message(const MessageRecord* rec, char* out, int cap);

// Unpacks a zero-terminated text into a new record (free it with
// pt_free_message). Null on failure; *result is 0, -22 or the decode
// callback's result. An unknown wire name gives null with result 0.
MessageRecord* pt_unpack_message(const char* text, int* result);

// Reads the wire name (cut to 31 characters) and the answer flag of a text.
int pt_preparse(const char* text, char name[32], int* is_response);

// Serialises a tree into a new malloc'd, zero-terminated text; null on
// failure. *out_len is its length, or -1.
char* pt_save_xml_alloc(mxml_node_t* tree, int* out_len);

// ---------------------------------------------------------------------------
// Envelope and envelope-only codecs

struct EnvelopeHeader {
  char name[32];
  int32_t is_response;
  int32_t err;
  int32_t no_content;
  char session[32];
  char dev[32];
  int32_t channel;
};

// The intermediate record of an envelope-only direction: the header and a
// small content area of which only the platform pair uses the first byte.
struct EnvelopeRecord {
  EnvelopeHeader hdr;
  unsigned char content[4];
};

// Device family: `Message` with an empty `Content`.
int pt_envelope_encode(EnvelopeHeader* rec, mxml_node_t* parent);
int pt_envelope_decode(EnvelopeHeader* rec, mxml_node_t* tree);
// Platform family: as above; a content (never written by this system) is a
// `null` element carrying one byte in Base64. `rec` is an EnvelopeRecord.
int pt_encode_null(EnvelopeHeader* rec, mxml_node_t* parent);
int pt_decode_null(EnvelopeHeader* rec, mxml_node_t* tree);
