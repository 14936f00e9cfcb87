// Packing a record into message text and unpacking text into a record.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "protocol/core/codec.h"
#include "protocol/core/envelope.h"

static const char kDeclaration[] = "?xml version=\"1.0\" encoding=\"UTF-8\"?";
// How a packed text begins; the blank after `<Message` becomes a line feed.
static const char kPackedHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Message ";

// The parser's complaints would echo parts of a message text: keep them out
// of the logs.
static void quiet_xml_errors(const char*) {}

// Parses a text into a tree whose top node is the text's first node; when
// that is the declaration, the nodes after it hang below it. The parser
// works below a node of ours, so that whatever it builds before it refuses
// a text is freed with that node; the node's name is one that no end tag
// can match, so no stray end tag climbs above it.
static mxml_node_t* load_text(const char* text) {
  mxmlSetErrorCallback(quiet_xml_errors);
  mxml_node_t* holder = mxmlNewElement(MXML_NO_PARENT, " ");
  if (!holder) return nullptr;
  mxml_node_t* top = nullptr;
  if (mxmlLoadString(holder, text, MXML_OPAQUE_CALLBACK)) top = mxmlGetFirstChild(holder);
  if (top) {
    mxmlRemove(top);
    if (mxmlGetType(top) == MXML_ELEMENT && mxmlGetElement(top)[0] == '?') {
      while (mxml_node_t* next = mxmlGetFirstChild(holder)) {
        mxmlRemove(next);
        mxmlAdd(top, MXML_ADD_AFTER, MXML_ADD_TO_PARENT, next);
      }
    }
  }
  mxmlDelete(holder);
  return top;
}

// The layout of a packed text: one line feed right after `<Message` and one
// at the very end.
static size_t finish_layout(char* text, size_t len) {
  const size_t head = sizeof kPackedHead - 1;
  if (len >= head && std::memcmp(text, kPackedHead, head) == 0) text[head - 1] = '\n';
  if (len > 0 && text[len - 1] != '\n') {
    text[len++] = '\n';
    text[len] = '\0';
  }
  return len;
}

char* pt_save_xml_alloc(mxml_node_t* tree, int* out_len) {
  *out_len = -1;
  // The wrap setting belongs to the calling thread: no wrapping at all, the
  // one line break of the layout is put in by finish_layout.
  mxmlSetWrapMargin(0);
  char stack[4096];
  int count = mxmlSaveString(tree, stack, sizeof stack, MXML_NO_CALLBACK);
  if (count < 0) return nullptr;
  size_t need = static_cast<size_t>(count);
  char* out = nullptr;
  if (need < sizeof stack) {
    out = static_cast<char*>(std::malloc(need + 2));
    if (out) std::memcpy(out, stack, need + 1);
    explicit_bzero(stack, need < sizeof stack ? need : sizeof stack);  // may hold a password
    if (!out) return nullptr;
  } else {
    explicit_bzero(stack, sizeof stack);
    out = static_cast<char*>(std::malloc(need + 2));
    if (!out) return nullptr;
    int again = mxmlSaveString(tree, out, static_cast<int>(need + 1), MXML_NO_CALLBACK);
    if (again < 0 || static_cast<size_t>(again) != need) {
      explicit_bzero(out, need + 1);
      std::free(out);
      return nullptr;
    }
    out[need] = '\0';
  }
  need = finish_layout(out, need);
  *out_len = static_cast<int>(need);
  return out;
}

int pt_pack_message(const MessageRecord* rec, char* out, int cap) {
  const RegistryEntry* e = pt_registry_find_id(rec->id, rec->gset);
  if (!e) {
    std::fprintf(stderr, "<TarnPtLib> no 'id-%d, gset-%d' handler.\n", rec->id, rec->gset);
    return PT_ERR_NO_HANDLER;
  }
  mxml_node_t* tree = mxmlNewElement(MXML_NO_PARENT, kDeclaration);
  if (!tree) return -1;
  int rc = e->encode(e, rec, tree);
  if (rc != 0) {
    mxmlDelete(tree);
    return rc;
  }
  // Texts up to 32 KiB are saved once, on the stack; longer ones a second
  // time into a buffer of their size.
  mxmlSetWrapMargin(0);
  char stack[32768];
  char* text = stack;
  int len = mxmlSaveString(tree, stack, sizeof stack - 1, MXML_NO_CALLBACK);
  if (len >= 0 && static_cast<size_t>(len) < sizeof stack - 2) {
    len = static_cast<int>(finish_layout(stack, static_cast<size_t>(len)));
  } else {
    explicit_bzero(stack, sizeof stack);
    text = pt_save_xml_alloc(tree, &len);
  }
  mxmlDelete(tree);
  if (!text) return -1;
  int result = PT_ERR_NO_SPACE;
  if (cap > 0 && len < cap) {
    std::memcpy(out, text, static_cast<size_t>(len));
    result = len;
  }
  explicit_bzero(text, static_cast<size_t>(len));  // the working copy may hold a password
  if (text != stack) std::free(text);
  return result;
}

// Refuses texts the parser should not see: longer than the cap, nested
// deeper than the cap (the parser and the tree walk recurse per level), or
// holding the bytes 0xfe or 0xff, which are never UTF-8 and make the parser
// switch to UTF-16 and read past the end of the text. The depth count is
// conservative: every start tag that is not closed at once counts,
// declarations and processing instructions included.
static bool text_within_limits(const char* text) {
  size_t len = strnlen(text, PT_MAX_TEXT_LEN + 1);
  if (len > PT_MAX_TEXT_LEN) return false;
  if (std::memchr(text, 0xfe, len) || std::memchr(text, 0xff, len)) return false;
  int depth = 0;
  const char* p = text;
  const char* end = text + len;
  while (p < end) {
    p = static_cast<const char*>(std::memchr(p, '<', static_cast<size_t>(end - p)));
    if (!p) break;
    if (end - p >= 4 && std::memcmp(p, "<!--", 4) == 0) {
      const char* q = static_cast<const char*>(memmem(p + 4, static_cast<size_t>(end - p - 4), "-->", 3));
      if (!q) return true;  // unterminated: the parser refuses it
      p = q + 3;
      continue;
    }
    if (end - p >= 9 && std::memcmp(p, "<![CDATA[", 9) == 0) {
      const char* q = static_cast<const char*>(memmem(p + 9, static_cast<size_t>(end - p - 9), "]]>", 3));
      if (!q) return true;
      p = q + 3;
      continue;
    }
    bool closing = p + 1 < end && p[1] == '/';
    // Find the end of the tag, passing over quoted attribute values; a tag
    // without quotes ends at its first '>'.
    const char* q = p + 1;
    const char* gt = static_cast<const char*>(std::memchr(q, '>', static_cast<size_t>(end - q)));
    const char* stop = gt ? gt : end;
    const size_t span = static_cast<size_t>(stop - q);
    if (!std::memchr(q, '"', span) && !std::memchr(q, '\'', span)) q = stop;
    char quote = 0;
    for (; q < end; q++) {
      if (quote) {
        if (*q == quote) quote = 0;
      } else if (*q == '"' || *q == '\'') {
        quote = *q;
      } else if (*q == '>') {
        break;
      }
    }
    bool self_closed = !closing && q < end && q[-1] == '/';
    if (closing) {
      if (depth > 0) depth--;
    } else if (!self_closed) {
      if (++depth > PT_MAX_XML_DEPTH) return false;
    }
    p = q < end ? q + 1 : end;
  }
  return true;
}

// Name and answer flag of a parsed text.
static int preparse_tree(mxml_node_t* tree, char name[32], int* is_response) {
  std::memset(name, 0, 32);
  char type[32] = "";
  mxml_node_t* m = pt_message_element(tree);
  if (m && std::strcmp(mxmlGetElement(m), "Message") == 0) {
    if (const char* v = mxmlElementGetAttr(m, "Name")) pt_copy_text(name, 32, v);
    if (const char* v = mxmlElementGetAttr(m, "Type")) pt_copy_text(type, sizeof type, v);
  }
  if (!name[0] || !type[0]) return PT_ERR_NOT_MESSAGE;
  *is_response = std::strcmp(type, "RES") == 0 ? 1 : 0;
  return 0;
}

static mxml_node_t* load_message_text(const char* text) {
  return text && text_within_limits(text) ? load_text(text) : nullptr;
}

int pt_preparse(const char* text, char name[32], int* is_response) {
  mxml_node_t* tree = load_message_text(text);
  int rc = preparse_tree(tree, name, is_response);
  if (tree) mxmlDelete(tree);
  return rc;
}

// The text is parsed once: the kind is known from the tree before any
// record is allocated.
MessageRecord* pt_unpack_message(const char* text, int* result) {
  char name[32];
  int is_response = 0;
  mxml_node_t* tree = load_message_text(text);
  if (preparse_tree(tree, name, &is_response) != 0) {
    if (tree) mxmlDelete(tree);
    std::fprintf(stderr, "<TarnPtLib> preparse failed.\n");
    if (result) *result = PT_ERR_NOT_MESSAGE;
    return nullptr;
  }
  const RegistryEntry* e = pt_registry_find_name(name);
  if (!e) {
    mxmlDelete(tree);
    std::fprintf(stderr, "<TarnPtLib> no message '%s' handler found.\n", name);
    if (result) *result = 0;
    return nullptr;
  }
  MessageRecord* rec = pt_new_message();
  if (!rec) {
    mxmlDelete(tree);
    if (result) *result = -1;
    return nullptr;
  }
  rec->is_response = is_response;
  int rc = e->decode(e, rec, tree);
  if (rc != 0) {
    pt_free_message(rec);
    rec = nullptr;
  }
  mxmlDelete(tree);
  if (result) *result = rc;
  return rec;
}
