#include "app/DataDirs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <mutex>
#include <sstream>

#include "compat/sys.h"

namespace {

constexpr const char* kProgramName = "kestrune";

struct Decision {
  std::string for_dir;  // the program folder it was made for
  int writable_override = -1;
  DataDirs dirs;
};

std::mutex& DecisionMutex() {
  static std::mutex mu;
  return mu;
}

// Function statics: the trace log asks for its folder from a static
// initialiser.
Decision& TheDecision() {
  static Decision d;
  return d;
}
int& WritableOverride() {
  static int w = -1;
  return w;
}

std::string WithSlash(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

// The shipped settings hold the default device password: the user's copy is
// made readable by its owner only.
void SeedSettings(const std::string& shipped, const std::string& copy) {
  std::ifstream in(shipped, std::ios::binary);
  if (!in) return;
  std::stringstream text;
  text << in.rdbuf();
  const std::string s = text.str();
  int fd = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return;  // already there (or not writable): keep what is there
  size_t off = 0;
  bool ok = true;
  while (off < s.size()) {
    ssize_t n = ::write(fd, s.data() + off, s.size() - off);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    off += static_cast<size_t>(n);
  }
  ::close(fd);
  if (!ok) ::unlink(copy.c_str());
}

}  // namespace

DataDirs CurrentDataDirs() {
  const std::string program = WithSlash(compat::program_dir());
  std::lock_guard<std::mutex> lk(DecisionMutex());
  Decision& d = TheDecision();
  if (d.for_dir == program && d.writable_override == WritableOverride()) return d.dirs;
  d.for_dir = program;
  d.writable_override = WritableOverride();
  const bool writable = d.writable_override >= 0 ? d.writable_override != 0 : compat::dir_accepts_files(program);
  DataDirs dirs;
  dirs.program_dir = program;
  dirs.per_user = !writable;
  if (writable) {
    dirs.settings_dir = dirs.log_dir = program;
  } else {
    const std::string config = compat::user_config_dir(kProgramName);
    const std::string state = compat::user_state_dir(kProgramName);
    compat::make_dirs(config, 0700);
    compat::make_dirs(state, 0700);
    dirs.settings_dir = WithSlash(config);
    dirs.log_dir = WithSlash(state);
    SeedSettings(program + "Options.ini", dirs.settings_dir + "Options.ini");
  }
  d.dirs = dirs;
  return dirs;
}

namespace datadirs_test {
void SetProgramDirWritable(int writable) {
  std::lock_guard<std::mutex> lk(DecisionMutex());
  WritableOverride() = writable < 0 ? -1 : (writable != 0);
}
}  // namespace datadirs_test
