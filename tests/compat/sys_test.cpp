#include "compat/sys.h"

#include <gtest/gtest.h>

#include <thread>
#include <unistd.h>

TEST(CompatSys, SocketStartupIsCounted) {
  int base = compat::socket_startup_count();
  EXPECT_EQ(compat::socket_startup(), 0);
  EXPECT_EQ(compat::socket_startup(), 0);
  EXPECT_EQ(compat::socket_startup_count(), base + 2);
  EXPECT_EQ(compat::socket_cleanup(), 0);
  EXPECT_EQ(compat::socket_cleanup(), 0);
  EXPECT_EQ(compat::socket_startup_count(), base);
  if (base == 0) {
    EXPECT_EQ(compat::socket_cleanup(), -1);
  }
}

TEST(CompatSys, MonotonicClockAdvances) {
  uint64_t a = compat::monotonic_ms();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  uint64_t b = compat::monotonic_ms();
  EXPECT_GE(b - a, 15u);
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
  EXPECT_EQ(compat::program_dir(), exe.substr(0, exe.rfind('/')));
  compat::set_program_dir_override("/tmp/kestrune-dir");
  EXPECT_EQ(compat::program_dir(), "/tmp/kestrune-dir");
  EXPECT_EQ(compat::program_path("Options.ini"), "/tmp/kestrune-dir/Options.ini");
  compat::set_program_dir_override("");
  EXPECT_EQ(compat::program_dir(), exe.substr(0, exe.rfind('/')));
}
