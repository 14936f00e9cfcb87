/*
 * Tests the compat system helpers: a counted socket start-up, monotonic clocks, local time fields,
 * the program folder and its override, the XDG-based user folders, and the folder probe and
 * recursive folder creation. Tests that change process state, the folder override or environment
 * variables, put it back before they end, the latter through EnvVar.
 */
#include "compat/sys.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>

TEST(CompatSys, SocketStartupIsCounted) {
  // Other code may already hold start-ups, so counts are compared with this base.
  int base = compat::socket_startup_count();
  EXPECT_EQ(compat::socket_startup(), 0);
  EXPECT_EQ(compat::socket_startup(), 0);
  EXPECT_EQ(compat::socket_startup_count(), base + 2);
  EXPECT_EQ(compat::socket_cleanup(), 0);
  EXPECT_EQ(compat::socket_cleanup(), 0);
  EXPECT_EQ(compat::socket_startup_count(), base);
  // Only when no start-up is left does one more cleanup fail with -1.
  if (base == 0) {
    EXPECT_EQ(compat::socket_cleanup(), -1);
  }
}

TEST(CompatSys, MonotonicClockAdvances) {
  uint64_t a = compat::monotonic_ms();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  uint64_t b = compat::monotonic_ms();
  EXPECT_GE(b - a, 15u);
  // monotonic_s must truncate rather than round, or its value times 1000 could exceed monotonic_ms
  // read after it.
  EXPECT_LE(compat::monotonic_s() * 1000, compat::monotonic_ms());
}

TEST(CompatSys, LocalTimeFieldsInRange) {
  compat::LocalTime t = compat::local_time();
  EXPECT_GE(t.year, 2020);
  EXPECT_GE(t.month, 1);
  EXPECT_LE(t.month, 12);
  EXPECT_GE(t.millisecond, 0);
  EXPECT_LE(t.millisecond, 999);
}

TEST(CompatSys, ProgramDirIsTheExecutablesDirectoryUnlessOverridden) {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  ASSERT_GT(n, 0);
  std::string exe(buf, size_t(n));
  // The expected folder is the executable's path up to its last slash, as /proc/self/exe gives it.
  EXPECT_EQ(compat::program_dir(), exe.substr(0, exe.rfind('/')));
  compat::set_program_dir_override("/tmp/kestrune-dir");
  EXPECT_EQ(compat::program_dir(), "/tmp/kestrune-dir");
  EXPECT_EQ(compat::program_path("Options.ini"), "/tmp/kestrune-dir/Options.ini");
  // An empty override switches back to the executable's folder.
  compat::set_program_dir_override("");
  EXPECT_EQ(compat::program_dir(), exe.substr(0, exe.rfind('/')));
}

namespace {

// Sets (or, for null, unsets) an environment variable for one scope.
struct EnvVar {
  std::string name, old;
  bool had;
  // Remembers whether the variable existed, so the destructor can unset it instead of leaving it
  // set to an empty value.
  EnvVar(const char* n, const char* value) : name(n) {
    const char* v = std::getenv(n);
    had = v != nullptr;
    if (had) old = v;
    value ? setenv(n, value, 1) : unsetenv(n);
  }
  ~EnvVar() { had ? setenv(name.c_str(), old.c_str(), 1) : unsetenv(name.c_str()); }
};

}  // namespace

TEST(CompatSys, UserFoldersFollowTheXdgVariablesAndTheirFallbacks) {
  EnvVar home("HOME", "/home/op");
  struct {
    const char* config;
    const char* state;
    const char* want_config;
    const char* want_state;
  } cases[] = {
      {"/x/conf", "/x/state/", "/x/conf/kestrune", "/x/state/kestrune"},
      {nullptr, nullptr, "/home/op/.config/kestrune", "/home/op/.local/state/kestrune"},
      {"", "", "/home/op/.config/kestrune", "/home/op/.local/state/kestrune"},
      {"rel/conf", "rel/state", "/home/op/.config/kestrune", "/home/op/.local/state/kestrune"},
  };
  // Per the cases, an absolute XDG path is used with a trailing slash dropped, while an unset,
  // empty or relative value falls back to HOME/.config and HOME/.local/state.
  for (auto& c : cases) {
    EnvVar config("XDG_CONFIG_HOME", c.config);
    EnvVar state("XDG_STATE_HOME", c.state);
    EXPECT_EQ(compat::user_config_dir("kestrune"), c.want_config);
    EXPECT_EQ(compat::user_state_dir("kestrune"), c.want_state);
  }
}

TEST(CompatSys, FolderTakesFilesOnlyWhereOneCanBeMade) {
  char tmpl[] = "/tmp/kestrune-sys-XXXXXX";
  std::string dir = mkdtemp(tmpl);
  EXPECT_TRUE(compat::dir_accepts_files(dir));
  EXPECT_FALSE(compat::dir_accepts_files(dir + "/missing"));
  // Not even root makes files here.
  EXPECT_FALSE(compat::dir_accepts_files("/proc/self"));
  // The probe leaves nothing behind; new folders get the given mode.
  const std::string nested = dir + "/a/b/c";
  // Creates every missing level of a/b/c; a second call on the existing path must still succeed.
  ASSERT_TRUE(compat::make_dirs(nested, 0700));
  EXPECT_TRUE(compat::make_dirs(nested, 0700));  // already there
  struct stat st;
  ASSERT_EQ(::stat((dir + "/a").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // rmdir fails on a folder that is not empty, so success also shows the probe left no file in
  // dir.
  EXPECT_EQ(std::system(("rmdir " + nested + " " + dir + "/a/b " + dir + "/a " + dir).c_str()), 0);
}
