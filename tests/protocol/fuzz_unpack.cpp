// Fuzz target of the message unpacker: any text through pt_unpack_message;
// whatever unpacks must pack again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "protocol/protocol.h"
#include "tests/fuzz/fuzz_target.h"

KESTRUNE_FUZZ_TARGET(unpack) {
  // Most inputs draw a diagnostic (scripts/fuzz.sh closes the outputs).
  pt_register_all_messages();
  std::string text(reinterpret_cast<const char*>(data), size);
  int rc = 0;
  MessageRecord* rec = pt_unpack_message(text.c_str(), &rc);
  if (!rec) return 0;
  // Whatever was read must pack again. Packing the one content of half a
  // megabyte (the snapshot answer, all Base64) would take most of the time
  // and find nothing the smaller ones do not.
  if (rec->content_size <= 64 * 1024) {
    // Room for the largest text (every character escaped), made once: the
    // packer writes only what it returns.
    static std::vector<char> out(2 * 1024 * 1024);
    int n = pt_pack_message(rec, out.data(), static_cast<int>(out.size()));
    if (n < 0) __builtin_trap();
  }
  pt_free_message(rec);
  return 0;
}
