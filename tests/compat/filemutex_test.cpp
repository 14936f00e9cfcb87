/*
 * Checks two compat pieces that must work across processes: FileMutex, a lock file named after the
 * mutex in a given folder that must exclude other threads and a forked child alike, and the crash
 * handler, which must run on a fatal signal and write its line with CrashLine, a fixed-size
 * formatter that matches printf output. Each test works in its own mkdtemp folder, which TempDir
 * removes. The forked children do only plain steps and leave with _exit, so they never return into
 * the test framework.
 */
#include "compat/filemutex.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include "compat/crash.h"

namespace {

// Creates a fresh folder under /tmp; the destructor removes it together with its contents.
struct TempDir {
  std::string path;
  TempDir() {
    char tmpl[] = "/tmp/kestrune-mutex-XXXXXX";
    path = mkdtemp(tmpl);
  }
  ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
};

// A counter file read, incremented and written back under the mutex by
// threads of two processes: no increment may be lost.
void Bump(compat::FileMutex& m, const std::string& file, int times) {
  for (int i = 0; i < times; ++i) {
    m.lock();
    int v = 0;
    if (FILE* f = std::fopen(file.c_str(), "r")) {
      // A missing or unreadable counter counts as 0, so the first increment writes 1.
      if (std::fscanf(f, "%d", &v) != 1) v = 0;
      std::fclose(f);
    }
    if (FILE* f = std::fopen(file.c_str(), "w")) {
      std::fprintf(f, "%d", v + 1);
      std::fclose(f);
    }
    m.unlock();
  }
}

TEST(FileMutex, SerialisesThreadsAndProcesses) {
  TempDir d;
  std::string counter = d.path + "/counter";
  compat::FileMutex m("LogFileMutex", d.path);
  EXPECT_EQ(m.path(), d.path + "/LogFileMutex.lock");
  m.lock();  // the parent opens its descriptor before forking
  m.unlock();
  // The child, a thread of the parent and the parent itself each bump 300 times; only a total of
  // 900 shows that no read-modify-write interleaved with another.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Bump(m, counter, 300);
    // _exit leaves at once, without running the child's copies of the static destructors and test
    // framework state.
    _exit(0);
  }
  std::thread t([&] { Bump(m, counter, 300); });
  Bump(m, counter, 300);
  t.join();
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  int v = 0;
  std::ifstream(counter) >> v;
  EXPECT_EQ(v, 900);
}

int g_crash_fd = -1;
void WriteCrash(const compat::CrashInfo& ci) {
  // One line with the signal number, a space and the fault address, so the write at address 16
  // below reads back as the signal number and 0x10.
  compat::CrashLine().dec(ci.code).text(" ").ptr(ci.address).write_to(g_crash_fd);
}

TEST(CrashHandler, RunsOnFatalSignalThenProcessEnds) {
  TempDir d;
  std::string crash_file = d.path + "/crash";
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    g_crash_fd = open(crash_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    compat::set_crash_handler(&WriteCrash);
    int* volatile p = reinterpret_cast<int*>(16);  // opaque to the compiler
    *p = 1;
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // The handler must still let the process die of the signal rather than exit normally.
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);
  std::ifstream in(crash_file);
  unsigned code = 0;
  std::string addr;
  in >> code >> addr;
  EXPECT_EQ(code, static_cast<unsigned>(SIGSEGV));
  EXPECT_EQ(addr, "0x10");
}

// The handler's text comes out as printf would write it.
TEST(CrashHandler, LineFormatsAsPrintfDoes) {
  struct Case {
    compat::CrashLine line;
    const char* printf_text;
  } cases[] = {
      {compat::CrashLine().dec(7, 2).text("-").dec(2026, 2).text(":").dec(5, 3), "07-2026:005"},
      {compat::CrashLine().dec(0).text(" ").dec(-42).text(" ").dec(-3, 2), "0 -42 -03"},
      {compat::CrashLine().text("0x").hex(0xb).text(" 0x").hex(0).text(" 0x").hex(0xdeadbeefUL), "0xb 0x0 0xdeadbeef"},
      {compat::CrashLine().ptr(nullptr).text(" ").ptr(reinterpret_cast<void*>(0x20)), "(nil) 0x20"},
  };
  // Each chain must equal the text printf gives for it; dec's second argument pads with zeros to
  // that width, so 7 with 2 gives 07 and -3 with 2 gives -03.
  for (const auto& c : cases) EXPECT_EQ(std::string(c.line.data(), c.line.size()), c.printf_text);
  char buf[64];
  // The reference text comes from this C library's own %p, including its form for a null pointer.
  std::snprintf(buf, sizeof buf, "%p %p", static_cast<void*>(nullptr), reinterpret_cast<void*>(0x7f12ab));
  compat::CrashLine pointers;
  pointers.ptr(nullptr).text(" ").ptr(reinterpret_cast<void*>(0x7f12ab));
  EXPECT_EQ(std::string(pointers.data(), pointers.size()), buf);
  // A line longer than its buffer is cut, not overrun.
  compat::CrashLine long_line;
  for (int i = 0; i < 100; ++i) long_line.text("0123456789");
  // 100 pieces of 10 characters would make 1000; the size stops at 512.
  EXPECT_EQ(long_line.size(), 512u);
}

}  // namespace
