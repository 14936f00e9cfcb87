// Replay driver of a library's fuzz targets: fuzz_replay_<lib> TARGET DIR
// runs every file of DIR (the committed corpus), in name order, through the
// target TARGET in a process of its own, as the fuzzer runs it: nothing but
// the target itself starts a library, and the empty input goes first. The
// program fails when the target returns anything but 0 for an input, when
// the sanitizers end it, or when DIR holds no file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "tests/fuzz/fuzz_target.h"

namespace {

using target_fn = int (*)(const uint8_t* data, size_t size);

std::map<std::string, target_fn>& targets() {
  static std::map<std::string, target_fn> all;
  return all;
}

}  // namespace

bool fuzztest::register_target(const char* name, target_fn fn) {
  targets()[name] = fn;
  return true;
}

int main(int argc, char** argv) {
  auto found = argc == 3 ? targets().find(argv[1]) : targets().end();
  if (found == targets().end()) {
    fprintf(stderr, "usage: %s TARGET CORPUS_DIR; targets:", argv[0]);
    for (const auto& [name, fn] : targets()) fprintf(stderr, " %s", name.c_str());
    fprintf(stderr, "\n");
    return 2;
  }
  const target_fn fn = found->second;
  const std::filesystem::path dir = argv[2];
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
    if (entry.is_regular_file()) files.push_back(entry.path());
  if (ec || files.empty()) {
    fprintf(stderr, "fuzz_replay: no corpus in %s%s%s\n", dir.c_str(), ec ? ": " : "", ec ? ec.message().c_str() : "");
    return 1;
  }
  std::sort(files.begin(), files.end());

  int failures = 0;
  const uint8_t none = 0;  // the fuzzer's empty input is not a null pointer either
  fprintf(stderr, "fuzz_replay: the empty input\n");
  if (fn(&none, 0) != 0) {
    fprintf(stderr, "fuzz_replay: %s returned non-zero for the empty input\n", argv[1]);
    ++failures;
  }
  for (const auto& path : files) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      fprintf(stderr, "fuzz_replay: cannot read %s\n", path.c_str());
      ++failures;
      continue;
    }
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Named first, so that a sanitizer's report that ends the process
    // follows the name of its input.
    fprintf(stderr, "fuzz_replay: %s\n", path.filename().c_str());
    if (fn(reinterpret_cast<const uint8_t*>(data.data()), data.size()) != 0) {
      fprintf(stderr, "fuzz_replay: %s returned non-zero for %s\n", argv[1], path.c_str());
      ++failures;
    }
  }
  printf("fuzz_replay: %zu inputs of %s through %s, %d failed\n", files.size(), dir.c_str(), argv[1], failures);
  return failures == 0 ? 0 : 1;
}
