// Fuzz target of the message unpacker: any text through pt_unpack_message;
// whatever unpacks must pack again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "protocol/protocol.h"
#include "tests/fuzz/fuzz_target.h"

KESTRUNE_FUZZ_TARGET(unpack) {
  // Most inputs draw a diagnostic; run the fuzzer with -close_fd_mask=2.
  pt_register_all_messages();
  std::string text(reinterpret_cast<const char*>(data), size);
  int rc = 0;
  MessageRecord* rec = pt_unpack_message(text.c_str(), &rc);
  if (rec) {
    // Room for the largest message (the snapshot answer), made once: the
    // packer writes only what it returns.
    static std::vector<char> out(2 * 1024 * 1024);
    int n = pt_pack_message(rec, out.data(), static_cast<int>(out.size()));
    if (n < 0) __builtin_trap();
    pt_free_message(rec);
  }
  return 0;
}
