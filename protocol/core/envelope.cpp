// The envelope of every message and the envelope-only codecs.
#include "protocol/core/envelope.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "protocol/core/codec.h"

// Skips leading white space and an optional sign, then reads digits and stops at the first
// non-digit. The value is clamped to 2147483648 so that a negative text still reaches INT32_MIN:
// "-99999999999" gives -2147483648, "+99999999999" gives INT32_MAX, "12ab" gives 12, and null or
// empty gives 0.
int32_t pt_atoi(const char* s) {
  if (!s) return 0;
  while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r' || *s == '\v' || *s == '\f') s++;
  bool neg = false;
  if (*s == '+' || *s == '-') neg = *s++ == '-';
  int64_t v = 0;
  for (; *s >= '0' && *s <= '9'; s++) {
    v = v * 10 + (*s - '0');
    if (v > 2147483648LL) v = 2147483648LL;  // saturate, keep reading digits
  }
  if (neg) v = -v;
  // Only the positive side can exceed the range here: a clamped 2147483648 becomes INT32_MAX,
  // while -2147483648 is left as it is.
  if (v > INT32_MAX) v = INT32_MAX;
  return static_cast<int32_t>(v);
}

// Returns the first element child, passing over text and other non-element nodes (white space
// between tags); a null node gives null.
mxml_node_t* pt_first_element(mxml_node_t* node) {
  mxml_node_t* c = node ? mxmlGetFirstChild(node) : nullptr;
  while (c && mxmlGetType(c) != MXML_ELEMENT) c = mxmlGetNextSibling(c);
  return c;
}

// Expects a non-null node and, like pt_first_element, passes over non-element siblings.
mxml_node_t* pt_next_element(mxml_node_t* node) {
  mxml_node_t* c = mxmlGetNextSibling(node);
  while (c && mxmlGetType(c) != MXML_ELEMENT) c = mxmlGetNextSibling(c);
  return c;
}

// Looks only at the first child: opaque text (how pack.cpp loads trees) or a text node. An element
// with no child, or whose first child is an element, gives null.
const char* pt_node_text(mxml_node_t* element) {
  mxml_node_t* c = mxmlGetFirstChild(element);
  if (!c) return nullptr;
  switch (mxmlGetType(c)) {
    case MXML_OPAQUE: return mxmlGetOpaque(c);
    case MXML_TEXT: return mxmlGetText(c, nullptr);
    default: return nullptr;
  }
}

// Always terminates dst and zero-fills the rest of it. With n = 32 and a 40-byte src, 31 bytes are
// copied and dst[31..31] is 0. When n is 0, nothing is written.
void pt_copy_text(char* dst, size_t n, const char* src) {
  if (n == 0) return;
  size_t len = strnlen(src, n - 1);
  std::memcpy(dst, src, len);
  std::memset(dst + len, 0, n - len);
}

// The seam of the fault tests: the n-th creation on this thread fails.
static thread_local int fault_countdown = 0;

// With n = 3, the third pt_fault_now call on this thread returns true and the countdown then stays
// disarmed; n <= 0 disarms it at once.
void pt_fault_after(int n) { fault_countdown = n; }

bool pt_fault_now() {
  if (fault_countdown <= 0) return false;
  return --fault_countdown == 0;
}

mxml_node_t* pt_new_element(mxml_node_t* parent, const char* name) {
  if (pt_fault_now()) return nullptr;
  return mxmlNewElement(parent, name);
}

bool pt_new_text(mxml_node_t* element, const char* text) {
  if (pt_fault_now()) return false;
  return mxmlNewText(element, 0, text) != nullptr;
}

// len is the size of the source field. A text that ends before len is passed on directly.
// Otherwise its n bytes are copied into a terminated buffer: the stack when n < 256, the heap when
// longer.
bool pt_add_text(mxml_node_t* element, const char* text, size_t len) {
  size_t n = strnlen(text, len);
  if (n < len) return pt_new_text(element, text);
  // A text that fills its field without a terminator is written up to the
  // field's end and no further.
  char small[256];
  char* copy = n < sizeof small ? small : static_cast<char*>(std::malloc(n + 1));
  if (!copy) return false;
  std::memcpy(copy, text, n);
  copy[n] = '\0';
  bool ok = pt_new_text(element, copy);
  explicit_bzero(copy, n);  // the text may be a password
  if (copy != small) std::free(copy);
  return ok;
}

// When the text cannot be added, the result is null even though the element is already appended to
// parent.
mxml_node_t* pt_new_text_element(mxml_node_t* parent, const char* name, const char* text, size_t len) {
  mxml_node_t* e = pt_new_element(parent, name);
  if (e && !pt_add_text(e, text, len)) return nullptr;
  return e;
}

mxml_node_t* pt_envelope_write(const EnvelopeHeader* hdr, mxml_node_t* parent) {
  mxml_node_t* m = pt_new_element(parent, "Message");
  if (!m) return nullptr;
  char text[32];
  // The name is cut to 31 bytes by the 32-byte buffer.
  pt_copy_text(text, sizeof text, hdr->name);
  mxmlElementSetAttr(m, "Name", text);
  mxmlElementSetAttr(m, "Type", hdr->is_response ? "RES" : "REQ");
  if (hdr->is_response) {
    std::snprintf(text, sizeof text, "%d", hdr->err);
    mxmlElementSetAttr(m, "Err", text);
  }
  // An empty session or device is left out, and at most 31 bytes of each are written.
  if (hdr->session[0] && !pt_new_text_element(m, "Session", hdr->session, 31)) return nullptr;
  if (hdr->dev[0] && !pt_new_text_element(m, "Dev", hdr->dev, 31)) return nullptr;
  // A negative channel writes no Channel child, matching the -1 that pt_envelope_read puts in when
  // none is read.
  if (hdr->channel >= 0) {
    std::snprintf(text, sizeof text, "%d", hdr->channel);
    if (!pt_new_text_element(m, "Channel", text, sizeof text)) return nullptr;
  }
  return m;
}

mxml_node_t* pt_empty_content(mxml_node_t* message) {
  mxml_node_t* c = pt_new_element(message, "Content");
  if (c && !pt_new_text(c, "")) return nullptr;
  return c;
}

// *content is cleared first, so it is null on every path except a successfully created Content
// element.
int pt_envelope_write_content(const EnvelopeHeader* rec, mxml_node_t* parent, mxml_node_t** content) {
  *content = nullptr;
  mxml_node_t* m = pt_envelope_write(rec, parent);
  if (!m) return -1;
  // Any nonzero error, as well as no_content, ends the message with an empty Content.
  if (rec->no_content || rec->err) return pt_empty_content(m) ? 0 : -1;
  *content = pt_new_element(m, "Content");
  return *content ? 0 : -1;
}

mxml_node_t* pt_message_element(mxml_node_t* tree) { return tree ? pt_first_element(tree) : nullptr; }

void pt_envelope_read(EnvelopeHeader* rec, size_t rec_size, mxml_node_t* tree, pt_content_reader on_content,
                      void* ctx) {
  // The whole record is zeroed, including any content struct behind the header, so fields absent
  // from the text read as zero.
  std::memset(rec, 0, rec_size);
  rec->channel = -1;
  char type[32] = "";
  mxml_node_t* m = pt_message_element(tree);
  if (m && std::strcmp(mxmlGetElement(m), "Message") == 0) {
    if (const char* v = mxmlElementGetAttr(m, "Name")) pt_copy_text(rec->name, sizeof rec->name, v);
    if (const char* v = mxmlElementGetAttr(m, "Type")) pt_copy_text(type, sizeof type, v);
    if (const char* v = mxmlElementGetAttr(m, "Err")) rec->err = pt_atoi(v);
    for (mxml_node_t* c = pt_first_element(m); c; c = pt_next_element(c)) {
      const char* name = mxmlGetElement(c);
      if (std::strcmp(name, "Content") == 0) {
        if (on_content) on_content(c, ctx);
        continue;
      }
      const char* text = pt_node_text(c);
      // Children without text are ignored. A repeated Session, Dev or Channel overwrites the
      // earlier one.
      if (!text) continue;
      if (std::strcmp(name, "Session") == 0)
        pt_copy_text(rec->session, sizeof rec->session, text);
      else if (std::strcmp(name, "Dev") == 0)
        pt_copy_text(rec->dev, sizeof rec->dev, text);
      else if (std::strcmp(name, "Channel") == 0)
        rec->channel = pt_atoi(text);
    }
  }
  // Only the exact text "RES" marks an answer: "res", a missing Type or a non-Message top all give
  // 0.
  rec->is_response = std::strcmp(type, "RES") == 0 ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Envelope-only codecs

int pt_envelope_encode(EnvelopeHeader* rec, mxml_node_t* parent) {
  // The empty Content is written whatever no_content says.
  mxml_node_t* m = pt_envelope_write(rec, parent);
  return m && pt_empty_content(m) ? 0 : -1;
}

int pt_envelope_decode(EnvelopeHeader* rec, mxml_node_t* tree) {
  pt_envelope_read(rec, sizeof(EnvelopeHeader), tree, nullptr, nullptr);
  return 0;
}

// With no_content or an error, only the envelope is written and the result is 0.
int pt_encode_null(EnvelopeHeader* rec, mxml_node_t* parent) {
  mxml_node_t* content = nullptr;
  if (pt_envelope_write_content(rec, parent, &content) != 0) return -1;
  if (!content) return 0;
  const auto* area = reinterpret_cast<const EnvelopeRecord*>(rec)->content;
  char* text = nullptr;
  // The first byte of the content area is base64-encoded, and the fault countdown can make this
  // step fail in tests.
  int owned = pt_fault_now() ? -1 : pt_base64_encode(area, 1, &text, nullptr);
  bool ok = owned > 0 && text && pt_new_text_element(content, "null", text, static_cast<size_t>(owned));
  pt_free_if(text, owned);
  return ok ? 0 : -1;
}

// Every "null" child is decoded, and only a result of 0 or 1 bytes is copied into the area, so the
// last valid one wins.
static void read_null_content(mxml_node_t* content, void* ctx) {
  auto* area = static_cast<unsigned char*>(ctx);
  for (mxml_node_t* c = pt_first_element(content); c; c = pt_next_element(c)) {
    if (std::strcmp(mxmlGetElement(c), "null") != 0) continue;
    const char* text = pt_node_text(c);
    if (!text) continue;
    unsigned char* bytes = nullptr;
    int n = 0;
    size_t len = strnlen(text, PT_MAX_TEXT_LEN);
    int owned = pt_base64_decode(static_cast<int>(len), text, &bytes, &n);
    if (owned > 0 && bytes && n >= 0 && n <= 1) std::memcpy(area, bytes, static_cast<size_t>(n));
    pt_free_if(bytes, owned);
  }
}

int pt_decode_null(EnvelopeHeader* rec, mxml_node_t* tree) {
  auto* r = reinterpret_cast<EnvelopeRecord*>(rec);
  // sizeof(EnvelopeRecord) makes the zeroing cover the content area before read_null_content fills
  // it.
  pt_envelope_read(rec, sizeof(EnvelopeRecord), tree, read_null_content, r->content);
  return 0;
}
