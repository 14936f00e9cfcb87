#include "compat/filemutex.h"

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
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Bump(m, counter, 300);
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

std::string g_crash_file;
void WriteCrash(const compat::CrashInfo& ci) {
  if (FILE* f = std::fopen(g_crash_file.c_str(), "w")) {
    std::fprintf(f, "%u %p", ci.code, ci.address);
    std::fclose(f);
  }
}

TEST(CrashHandler, RunsOnFatalSignalThenProcessEnds) {
  TempDir d;
  g_crash_file = d.path + "/crash";
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    compat::set_crash_handler(&WriteCrash);
    volatile int* p = reinterpret_cast<int*>(16);
    *p = 1;
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);
  std::ifstream in(g_crash_file);
  unsigned code = 0;
  std::string addr;
  in >> code >> addr;
  EXPECT_EQ(code, static_cast<unsigned>(SIGSEGV));
  EXPECT_EQ(addr, "0x10");
}

}  // namespace
