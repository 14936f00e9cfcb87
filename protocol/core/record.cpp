// Message records, the allocation hooks and Base64.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "protocol/protocol.h"

// Default hooks: records and payloads both allocate through pt_alloc_hook, so a replacement hook
// changes both. The free hook also receives the block size, which the default ignores.
void* pt_default_malloc(size_t size) { return std::malloc(size); }
void pt_default_free(void* p, size_t) { std::free(p); }

pt_alloc_fn pt_alloc_hook = pt_default_malloc;
pt_free_fn pt_free_hook = pt_default_free;

// Returns nullptr when the hook fails; otherwise all fields are zero except channel, which starts
// at -1.
MessageRecord* pt_new_message() {
  auto* rec = static_cast<MessageRecord*>(pt_alloc_hook(sizeof(MessageRecord)));
  if (!rec) return nullptr;
  std::memset(rec, 0, sizeof *rec);
  rec->channel = -1;
  return rec;
}

void pt_payload_free(void* content, uint32_t size) { pt_free_hook(content, size); }

// Calls the record's free callback with the stored size, then clears content and size even when
// there is no callback, so a second drop does nothing.
static void drop_content(MessageRecord* rec) {
  if (rec->content) {
    if (rec->content_free) rec->content_free(rec->content, rec->content_size);
    rec->content = nullptr;
    rec->content_size = 0;
  }
}

// Drops any earlier payload first. A null src leaves the record empty and returns 0, and a failed
// allocation returns -1 with the record also empty.
int pt_attach_payload(MessageRecord* rec, const void* src, uint32_t size) {
  drop_content(rec);
  if (!src) return 0;
  // The block is freed with `size`, so it is allocated with `size` too.
  void* copy = pt_alloc_hook(size);
  if (!copy) return -1;
  if (size) std::memcpy(copy, src, size);
  rec->content = copy;
  rec->content_size = size;
  rec->content_free = pt_payload_free;
  return 0;
}

void pt_free_message(MessageRecord* rec) {
  if (!rec) return;
  drop_content(rec);
  pt_free_hook(rec, sizeof(MessageRecord));
}

// ---------------------------------------------------------------------------
// Base64

static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Returns the length without the closing zero; text needs 4*ceil(n/3)+1 bytes. Example: one byte
// 0xFF gives v 0xFF0000 and indices 63 and 48, so the text is "/w==" and the return is 4.
size_t pt_base64_encode_to(const void* bytes, size_t n, char* text) {
  const unsigned char* in = static_cast<const unsigned char*>(bytes);
  size_t o = 0;
  for (size_t i = 0; i < n; i += 3) {
    size_t take = n - i < 3 ? n - i : 3;
    unsigned v = static_cast<unsigned>(in[i]) << 16;
    if (take > 1) v |= static_cast<unsigned>(in[i + 1]) << 8;
    if (take > 2) v |= in[i + 2];
    text[o++] = kAlphabet[(v >> 18) & 63];
    text[o++] = kAlphabet[(v >> 12) & 63];
    text[o++] = take > 1 ? kAlphabet[(v >> 6) & 63] : '=';
    text[o++] = take > 2 ? kAlphabet[v & 63] : '=';
  }
  text[o] = '\0';
  return o;
}

// Returns the allocated size, not the text length; the text length goes to out_len when one is
// given.
int pt_base64_encode(const void* bytes, size_t n, char** out_text, int* out_len) {
  if (n > static_cast<size_t>(INT32_MAX / 2)) {
    *out_text = nullptr;
    return -1;
  }
  // Four characters for every started group of three bytes and the zero
  // always fit in this size.
  size_t alloc = 4 * n / 3 + 4;
  char* text = static_cast<char*>(std::malloc(alloc));
  if (!text) {
    *out_text = nullptr;
    return -1;
  }
  size_t o = pt_base64_encode_to(bytes, n, text);
  *out_text = text;
  if (out_len) *out_len = static_cast<int>(o);
  return static_cast<int>(alloc);
}

// Value of a Base64 character; -1 for a character outside the alphabet.
static int b64_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  if (c == '=') return 0;
  return -1;
}

// Takes six bits per accepted character, and '=' counts as 0. Example: values 0,0,0,1 give acc 1
// and bytes 0,0,1.
void pt_base64_decode_quad(const char* quad, unsigned char* out3) {
  // A stray character counts as 0 in the first position and is passed over
  // (no shift) in the others.
  int first = b64_value(quad[0]);
  uint32_t acc = first < 0 ? 0 : static_cast<uint32_t>(first);
  for (int i = 1; i < 4; i++) {
    int v = b64_value(quad[i]);
    if (v < 0) continue;
    acc = (acc << 6) + static_cast<uint32_t>(v);
  }
  out3[0] = static_cast<unsigned char>(acc >> 16);
  out3[1] = static_cast<unsigned char>(acc >> 8);
  out3[2] = static_cast<unsigned char>(acc);
}

// Padding is judged from the last two characters only. Example: len 8 ending "==" gives groups 2,
// pad 2 and m 4. The buffer holds m+4 bytes with a zero after the data, and that size is returned.
int pt_base64_decode(int len, const char* text, unsigned char** out_bytes, int* out_len) {
  if (len < 4 || len % 4 != 0) return -1;
  int pad = 0;
  if (text[len - 1] == '=') pad = text[len - 2] == '=' ? 2 : 1;
  int groups = len / 4;
  int m = 3 * groups - pad;
  if (out_len) *out_len = m;
  unsigned char* out = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(m) + 4));
  *out_bytes = out;
  if (!out) return -1;
  for (int g = 0; g < groups - 1; g++) pt_base64_decode_quad(text + 4 * g, out + 3 * g);
  unsigned char last[3];
  // The last group is decoded aside so that only its 3-pad real bytes land in out.
  pt_base64_decode_quad(text + 4 * (groups - 1), last);
  std::memcpy(out + 3 * (groups - 1), last, static_cast<size_t>(3 - pad));
  out[m] = 0;
  return m + 4;
}

// Frees only when owned is nonzero, using std::free to match the std::malloc of the Base64
// buffers.
void pt_free_if(void* buffer, int owned) {
  if (buffer && owned) std::free(buffer);
}
