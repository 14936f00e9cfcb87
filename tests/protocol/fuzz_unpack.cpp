// Fuzz entry point of the message unpacker. A libFuzzer build links this file
// alone (KESTRUNE_FUZZ); the ordinary test run replays the corpus in
// corpus/ through it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "protocol/protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Most inputs draw a diagnostic; run the fuzzer with -close_fd_mask=2.
  pt_register_all_messages();
  std::string text(reinterpret_cast<const char*>(data), size);
  int rc = 0;
  MessageRecord* rec = pt_unpack_message(text.c_str(), &rc);
  if (rec) {
    // Whatever was read must pack again.
    std::vector<char> out(2 * 1024 * 1024);
    int n = pt_pack_message(rec, out.data(), static_cast<int>(out.size()));
    if (n < 0) __builtin_trap();
    pt_free_message(rec);
  }
  return 0;
}
