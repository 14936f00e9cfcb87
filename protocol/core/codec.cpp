// The codec engine: writes and reads the content of a message by walking the
// field table of its struct.
#include "protocol/core/codec.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "protocol/core/envelope.h"

PT_TABLE(kPtItemI32, int32_t, pt_detail::node(nullptr, PtKindOf::I32, 0));
PT_TABLE(kPtItemU8, uint8_t, pt_detail::node(nullptr, PtKindOf::U8, 0));
PT_TABLE(kPtItemU16, uint16_t, pt_detail::node(nullptr, PtKindOf::U16, 0));

namespace {

uint32_t read_unsigned(const unsigned char* p, unsigned width) {
  switch (width) {
    case 1: return *p;
    case 2: {
      uint16_t v;
      std::memcpy(&v, p, 2);
      return v;
    }
    default: {
      uint32_t v;
      std::memcpy(&v, p, 4);
      return v;
    }
  }
}

bool is_scalar(PtKindOf k) {
  return k == PtKindOf::I32 || k == PtKindOf::U8 || k == PtKindOf::U16 || k == PtKindOf::Text ||
         k == PtKindOf::Bytes;
}

// ---------------------------------------------------------------------------
// Encoding

// Decimal text of a value, as "%d" writes it, into the end of `buf`;
// returns the start of the text.
char* format_decimal(int64_t v, char* buf, size_t size) {
  char* p = buf + size;
  *--p = '\0';
  uint64_t u = v < 0 ? static_cast<uint64_t>(-v) : static_cast<uint64_t>(v);
  do {
    *--p = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u);
  if (v < 0) *--p = '-';
  return p;
}

// Writes one scalar's value as the text of `element`.
bool write_scalar_text(const PtNode& n, const unsigned char* field, mxml_node_t* element) {
  char num[24];
  switch (n.kind) {
    case PtKindOf::I32: {
      int32_t v;
      std::memcpy(&v, field, 4);
      return pt_new_text(element, format_decimal(v, num, sizeof num));
    }
    case PtKindOf::U8:
    case PtKindOf::U16:
      return pt_new_text(element,
                         format_decimal(read_unsigned(field, n.kind == PtKindOf::U8 ? 1 : 2), num, sizeof num));
    default: return true;
  }
}

// What writing a node leads to: go on with the next one, stop the content
// here (a list that ends the content when empty), or fail the message (an
// element or text that could not be created).
enum EncodeStep { kGoOn = 0, kStop = 1, kFail = -1 };

// Writes `n` under `parent` for the struct at `base`.
EncodeStep encode_node(const PtNode& n, const unsigned char* base, mxml_node_t* parent);

EncodeStep encode_table(const PtTable& t, const unsigned char* base, mxml_node_t* parent) {
  for (uint32_t i = 0; i < t.count; i++) {
    EncodeStep step = encode_node(t.nodes[i], base, parent);
    if (step != kGoOn) return step;
  }
  return kGoOn;
}

// The element of a node, or the enclosing element for an unnamed one.
mxml_node_t* element_of(const PtNode& n, mxml_node_t* parent) {
  return n.name ? pt_new_element(parent, n.name) : parent;
}

EncodeStep encode_node(const PtNode& n, const unsigned char* base, mxml_node_t* parent) {
  const unsigned char* field = base + n.offset;
  switch (n.kind) {
    case PtKindOf::I32:
    case PtKindOf::U8:
    case PtKindOf::U16: {
      mxml_node_t* e = element_of(n, parent);
      return e && write_scalar_text(n, field, e) ? kGoOn : kFail;
    }
    case PtKindOf::Text: {
      mxml_node_t* e = element_of(n, parent);
      return e && pt_add_text(e, reinterpret_cast<const char*>(field), n.size) ? kGoOn : kFail;
    }
    case PtKindOf::Bytes: {
      // Short arrays are encoded on the stack, long ones on the heap.
      if (pt_fault_now()) return kFail;
      char small[4 * 96 + 4];
      char* text = small;
      int owned = 0;
      if (n.size <= 3 * 96)
        pt_base64_encode_to(field, n.size, small);
      else if ((owned = pt_base64_encode(field, n.size, &text, nullptr)) <= 0 || !text)
        return kFail;
      mxml_node_t* e = element_of(n, parent);
      bool ok = e && pt_new_text(e, text);
      pt_free_if(owned > 0 ? text : nullptr, owned);
      return ok ? kGoOn : kFail;
    }
    case PtKindOf::Group: {
      mxml_node_t* e = pt_new_element(parent, n.name);
      if (!e) return kFail;
      return encode_table(*n.sub, field, e) == kFail ? kFail : kGoOn;
    }
    case PtKindOf::Wrap: {
      if (!n.name) return encode_table(*n.sub, base, parent);
      mxml_node_t* e = pt_new_element(parent, n.name);
      if (!e) return kFail;
      return encode_table(*n.sub, base, e);
    }
    case PtKindOf::List:
    case PtKindOf::Array: {
      mxml_node_t* e = pt_new_element(parent, n.name);
      if (!e) return kFail;
      uint32_t count = n.cap;
      if (n.kind == PtKindOf::List) {
        count = read_unsigned(base + n.count_offset, n.count_width);
        if (count > n.cap) count = n.cap;
      }
      for (uint32_t i = 0; i < count; i++) {
        mxml_node_t* item = pt_new_element(e, n.item);
        if (!item || encode_table(*n.sub, field + static_cast<size_t>(i) * n.size, item) == kFail) return kFail;
      }
      if (n.kind == PtKindOf::List && count == 0 && (n.flags & PT_LIST_STOP_WHEN_EMPTY)) return kStop;
      return kGoOn;
    }
    case PtKindOf::Union: {
      mxml_node_t* e = pt_new_element(parent, n.name);
      if (!e) return kFail;
      // A 32-bit selector compares as signed, narrow ones as their unsigned value.
      const int32_t sel = static_cast<int32_t>(read_unsigned(base + n.count_offset, n.count_width));
      for (uint32_t a = 0; a < n.cap; a++) {
        const PtArm& arm = n.arms[a];
        for (uint8_t v = 0; v < arm.nvalues; v++)
          if (arm.values[v] == sel) return encode_node(arm.node, field, e) == kFail ? kFail : kGoOn;
      }
      return kGoOn;
    }
  }
  return kGoOn;
}

// ---------------------------------------------------------------------------
// Decoding

void decode_scalar(const PtNode& n, unsigned char* field, const char* text) {
  switch (n.kind) {
    case PtKindOf::I32: {
      int32_t v = pt_atoi(text);
      std::memcpy(field, &v, 4);
      break;
    }
    case PtKindOf::U8:
      *field = static_cast<uint8_t>(pt_atoi(text));
      break;
    case PtKindOf::U16: {
      uint16_t v = static_cast<uint16_t>(pt_atoi(text));
      std::memcpy(field, &v, 2);
      break;
    }
    case PtKindOf::Text:
      pt_copy_text(reinterpret_cast<char*>(field), n.size, text);
      break;
    case PtKindOf::Bytes: {
      // As pt_base64_decode reads it, straight into the field: a text of a
      // length below 4 or not a multiple of 4, or of more bytes than the
      // field holds, leaves the field as it is.
      size_t len = strnlen(text, PT_MAX_TEXT_LEN + 1);
      if (len > PT_MAX_TEXT_LEN || len < 4 || len % 4 != 0) break;
      size_t pad = text[len - 1] == '=' ? (text[len - 2] == '=' ? 2 : 1) : 0;
      size_t groups = len / 4;
      if (3 * groups - pad > n.size) break;
      for (size_t g = 0; g + 1 < groups; g++) pt_base64_decode_quad(text + 4 * g, field + 3 * g);
      unsigned char last[3];
      pt_base64_decode_quad(text + 4 * (groups - 1), last);
      std::memcpy(field + 3 * (groups - 1), last, 3 - pad);
      break;
    }
    default: break;
  }
}

void decode_children(const PtTable& t, unsigned char* base, mxml_node_t* element);

// Reads `element` into `n` when its name matches `n` (or one of the inline
// fields of `n`). Returns true when it matched.
bool decode_match(const PtNode& n, unsigned char* base, mxml_node_t* element, const char* name) {
  if (!n.name) {
    if (n.kind == PtKindOf::Wrap) {
      bool any = false;
      for (uint32_t i = 0; i < n.sub->count; i++) any |= decode_match(n.sub->nodes[i], base, element, name);
      return any;
    }
    return false;  // the value of the enclosing element: read by decode_children
  }
  if (std::strcmp(n.name, name) != 0) return false;
  unsigned char* field = base + n.offset;
  switch (n.kind) {
    case PtKindOf::Group:
      decode_children(*n.sub, field, element);
      break;
    case PtKindOf::Wrap:
      decode_children(*n.sub, base, element);
      break;
    case PtKindOf::List:
    case PtKindOf::Array: {
      uint32_t slot = 0;
      for (mxml_node_t* c = pt_first_element(element); c; c = pt_next_element(c), slot++) {
        uint32_t bound = n.cap;
        if (n.kind == PtKindOf::List) {
          uint32_t count = read_unsigned(base + n.count_offset, n.count_width);
          if (count < bound) bound = count;
        }
        if (slot >= bound) break;
        if (std::strcmp(mxmlGetElement(c), n.item) == 0)
          decode_children(*n.sub, field + static_cast<size_t>(slot) * n.size, c);
      }
      break;
    }
    case PtKindOf::Union:
      // Every arm whose element is present is read, whatever the selector.
      for (mxml_node_t* c = pt_first_element(element); c; c = pt_next_element(c)) {
        const char* cname = mxmlGetElement(c);
        for (uint32_t a = 0; a < n.cap; a++) decode_match(n.arms[a].node, field, c, cname);
      }
      for (uint32_t a = 0; a < n.cap; a++) {
        const PtNode& arm = n.arms[a].node;
        if (!arm.name && is_scalar(arm.kind))
          if (const char* text = pt_node_text(element)) decode_scalar(arm, field + arm.offset, text);
      }
      break;
    default: {
      const char* text = pt_node_text(element);
      if (text) decode_scalar(n, field, text);
      break;
    }
  }
  return true;
}

// Reads the element children of `element` against the rows of one level;
// the unnamed scalars of the level take the element's own text. When the
// rows' names are unique, an element is matched from the row after the last
// match on: a text in table order costs one comparison per element.
void decode_children(const PtTable& t, unsigned char* base, mxml_node_t* element) {
  if (t.unique_names) {
    uint32_t next = 0;
    for (mxml_node_t* c = pt_first_element(element); c; c = pt_next_element(c)) {
      const char* name = mxmlGetElement(c);
      for (uint32_t k = 0; k < t.count; k++) {
        uint32_t i = next + k < t.count ? next + k : next + k - t.count;
        if (decode_match(t.nodes[i], base, c, name)) {
          next = i + 1 < t.count ? i + 1 : 0;
          break;
        }
      }
    }
    return;
  }
  for (uint32_t i = 0; i < t.count; i++) {
    const PtNode& n = t.nodes[i];
    if (!n.name && is_scalar(n.kind))
      if (const char* text = pt_node_text(element)) decode_scalar(n, base + n.offset, text);
  }
  for (mxml_node_t* c = pt_first_element(element); c; c = pt_next_element(c)) {
    const char* name = mxmlGetElement(c);
    for (uint32_t i = 0; i < t.count; i++) decode_match(t.nodes[i], base, c, name);
  }
}

struct ContentCtx {
  const PtTable* table;
  unsigned char* content;
};

void read_content(mxml_node_t* content, void* ctx) {
  auto* c = static_cast<ContentCtx*>(ctx);
  decode_children(*c->table, c->content, content);
}

unsigned char* content_of(EnvelopeHeader* rec) { return reinterpret_cast<unsigned char*>(rec + 1); }

// The intermediate record of a direction: the header and the content struct,
// on the stack up to 8 KiB and on the heap beyond (contents reach half a
// megabyte).
struct Intermediate {
  explicit Intermediate(size_t content_size)
      : size(sizeof(EnvelopeHeader) + (content_size < 4 ? 4 : content_size)),
        mem(size <= sizeof local ? local : static_cast<unsigned char*>(std::calloc(1, size))) {
    if (mem == local) std::memset(local, 0, size);
  }
  // The record may have held a password: wiped before it is released.
  ~Intermediate() {
    if (mem) explicit_bzero(mem, size);
    if (mem != local) std::free(mem);
  }
  Intermediate(const Intermediate&) = delete;
  Intermediate& operator=(const Intermediate&) = delete;
  EnvelopeHeader* hdr() { return reinterpret_cast<EnvelopeHeader*>(mem); }
  alignas(std::max_align_t) unsigned char local[8192];
  size_t size;
  unsigned char* mem;
};

}  // namespace

int pt_table_encode(const PtTable* table, EnvelopeHeader* rec, mxml_node_t* parent) {
  mxml_node_t* content = nullptr;
  if (pt_envelope_write_content(rec, parent, &content) != 0) return -1;
  if (content && encode_table(*table, content_of(rec), content) == kFail) return -1;
  return 0;
}

int pt_table_decode(const PtTable* table, EnvelopeHeader* rec, mxml_node_t* tree) {
  ContentCtx ctx{table, content_of(rec)};
  pt_envelope_read(rec, sizeof(EnvelopeHeader) + table->struct_size, tree, read_content, &ctx);
  return 0;
}

int pt_kind_encode(const PtKind* kind, const RegistryEntry* entry, const MessageRecord* rec, mxml_node_t* parent) {
  const bool answer = rec->is_response != 0;
  const PtTable* table = answer ? kind->answer : kind->request;
  if (table && rec->content && rec->content_size < table->struct_size) return PT_ERR_NOT_MESSAGE;
  Intermediate im(table ? table->struct_size : 0);
  if (!im.mem) return -1;
  EnvelopeHeader* h = im.hdr();
  pt_copy_text(h->name, sizeof h->name, entry->name);
  h->is_response = answer ? 1 : 0;
  h->err = rec->err;
  pt_copy_text(h->session, sizeof h->session, rec->session);
  pt_copy_text(h->dev, sizeof h->dev, rec->dev);
  h->channel = rec->channel;
  if (!table) {
    h->no_content = 1;
    return kind->family == PT_KIND_PLATFORM ? pt_encode_null(h, parent) : pt_envelope_encode(h, parent);
  }
  h->no_content = rec->content ? 0 : 1;
  if (rec->content) std::memcpy(content_of(h), rec->content, table->struct_size);
  return pt_table_encode(table, h, parent);
}

int pt_kind_decode(const PtKind* kind, const RegistryEntry* entry, MessageRecord* rec, mxml_node_t* tree) {
  const bool answer = rec->is_response != 0;
  const PtTable* table = answer ? kind->answer : kind->request;
  Intermediate im(table ? table->struct_size : 0);
  if (!im.mem) return -1;
  EnvelopeHeader* h = im.hdr();
  int rc;
  if (table)
    rc = pt_table_decode(table, h, tree);
  else
    rc = kind->family == PT_KIND_PLATFORM ? pt_decode_null(h, tree) : pt_envelope_decode(h, tree);
  if (rc != 0) return rc;
  if (table && pt_attach_payload(rec, content_of(h), table->struct_size) != 0) return -1;
  rec->id = entry->id;
  rec->gset = entry->gset;
  rec->err = h->err;
  pt_copy_text(rec->session, sizeof rec->session, h->session);
  pt_copy_text(rec->dev, sizeof rec->dev, h->dev);
  rec->channel = h->channel;
  return 0;
}
