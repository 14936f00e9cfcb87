/*
 * Tests three logging facilities: the application log (log_init and log_write into ZK.log), the
 * LogTool trace log, and the crash logger. The application log is process-wide state, so
 * AppLogTest stops it and reconfigures it before and after every test. TraceLogTest points
 * LogTool::Settings at a temporary directory and restores the saved settings afterwards. The crash
 * tests fork a child, install the crash logger there, crash it on purpose, and then check the wait
 * status and the lines left in ZK.log.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <optional>
#include <regex>
#include <thread>

#include "app/AppLog.h"
#include "app/LogTool.h"
#include "helpers.h"

namespace {

// Each test starts with the log stopped, default settings and ZK.log in a fresh temporary
// directory. log_uninit has to come first, because log_set_default returns -1 once the log has
// started.
class AppLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log_uninit();
    ASSERT_EQ(log_set_default(), 0);
    ASSERT_EQ(log_set_path(dir / "ZK.log"), 0);
  }
  void TearDown() override { log_uninit(); }
  std::string File() { return Slurp(dir / "ZK.log"); }
  TempDir dir;
};

// Levels 0 to 7 map to eight-character padded names. Level 5 and out-of-range values such as -3
// both print as unknow. Each line is a millisecond timestamp, the name, then file(line) => text.
TEST_F(AppLogTest, LineLayoutAndLevelNames) {
  ASSERT_EQ(log_init(), 0);
  EXPECT_EQ(log_set_default(), -1);  // already started
  struct {
    int level;
    const char* name;
  } cases[] = {{0, "emerg   "}, {1, "alert   "}, {2, "crit    "}, {3, "err     "}, {4, "warn    "},
               {5, "unknow  "}, {6, "info    "}, {7, "debug   "}, {-3, "unknow  "}};
  for (auto& c : cases) EXPECT_EQ(log_write(c.level, "x.cpp", 12, "level %d\n", c.level), 0);
  auto lines = Lines(File());
  // Each call's text ends in a newline and the log adds one: a blank line follows.
  ASSERT_EQ(lines.size(), 2 * (sizeof cases / sizeof cases[0]));
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    std::regex re(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d:\d{3} )" + std::string(cases[i].name) +
                  R"(x\.cpp\(12\) => level -?\d+$)");
    EXPECT_TRUE(std::regex_match(lines[2 * i], re)) << lines[2 * i];
    EXPECT_EQ(lines[2 * i + 1], "");
  }
  // A null format is refused and nothing is written.
  EXPECT_EQ(log_write(7, "x.cpp", 1, nullptr), -1);
}

// With threshold 3, levels above it go only to standard output as file(line) => text with a
// newline added. Levels at or below it reach the file with the full prefix.
TEST_F(AppLogTest, LevelsAboveThresholdGoToStandardOutput) {
  log_set_threshold(3);
  ASSERT_EQ(log_init(), 0);
  testing::internal::CaptureStdout();
  for (int level : {3, 4, 6, 7}) log_write(level, "f.cpp", 7, "L%d", level);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "f.cpp(7) => L4\nf.cpp(7) => L6\nf.cpp(7) => L7\n");
  auto lines = Lines(File());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("err     f.cpp(7) => L3"), std::string::npos);
}

TEST_F(AppLogTest, LongMessageIsCutTo479Bytes) {
  ASSERT_EQ(log_init(), 0);
  std::string big(2000, 'a');
  log_write(6, "file.cpp", 99, "%s", big.c_str());
  auto lines = Lines(File());
  ASSERT_EQ(lines.size(), 1u);
  // The line is the 23-character timestamp, a space, the eight-character level name, then at most
  // 479 bytes of file(line) => message: 23 + 1 + 8 + 479 = 511.
  EXPECT_EQ(lines[0].size(), 23u + 1 + 8 + 479);
  // A cut never splits a UTF-8 character.
  std::string wide;
  for (int i = 0; i < 300; ++i) wide += "字";
  log_write(6, "file.cpp", 99, "%s", wide.c_str());
  lines = Lines(File());
  ASSERT_EQ(lines.size(), 2u);
  // 32 bytes of timestamp, space and level name come before the file(line) => prefix. Each 字 is
  // three UTF-8 bytes, so a length divisible by 3 shows no character was split.
  std::string msg = lines[1].substr(32 + std::string("file.cpp(99) => ").size());
  EXPECT_EQ(msg.size() % 3, 0u);
  EXPECT_LE(lines[1].size(), 23u + 1 + 8 + 479);
}

// With a 1-byte limit the first write of a run is appended to the old content. Every later write
// finds the file over the limit and starts it afresh, holding only its own line.
TEST_F(AppLogTest, OneByteLimitKeepsOnlyTheLastLine) {
  Spit(dir / "ZK.log", "old content\n");
  log_set_size_limit(1);
  ASSERT_EQ(log_init(), 0);
  log_write(6, "a.cpp", 1, "first");
  EXPECT_EQ(Lines(File()).size(), 2u);  // the first line of a run is appended
  log_write(6, "a.cpp", 2, "second");
  auto lines = Lines(File());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("second"), std::string::npos);
  log_write(6, "a.cpp", 3, "third");
  lines = Lines(File());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("third"), std::string::npos);
}

// The limit is 0xFFFFFFFF and the file is one byte over 0x6400000, which is 100 MiB. The first
// write still appends, and the second finds the file over the capped limit and replaces it.
TEST_F(AppLogTest, LimitAbove100MiBActsAs100MiB) {
  // A sparse file just over 100 MiB.
  {
    std::ofstream(dir / "ZK.log");
  }
  // truncate lengthens the empty file without writing data, so the file is sparse and costs no
  // disk space.
  ASSERT_EQ(truncate((dir / "ZK.log").c_str(), 0x6400000 + 1), 0);
  log_set_size_limit(0xFFFFFFFFu);
  ASSERT_EQ(log_init(), 0);
  log_write(6, "a.cpp", 1, "appended");
  struct stat st;
  ASSERT_EQ(stat((dir / "ZK.log").c_str(), &st), 0);
  EXPECT_GT(st.st_size, 0x6400000);
  log_write(6, "a.cpp", 2, "fresh");
  auto lines = Lines(File());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("fresh"), std::string::npos);
}

// log_init reports the zero limit on standard output. Two short writes are then both kept, so zero
// does not truncate.
TEST_F(AppLogTest, ZeroLimitMeans100MiB) {
  log_set_size_limit(0);
  testing::internal::CaptureStdout();
  ASSERT_EQ(log_init(), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "u32LimitSize = 0\n");
  log_write(6, "a.cpp", 1, "one");
  log_write(6, "a.cpp", 2, "two");
  EXPECT_EQ(Lines(File()).size(), 2u);
}

// After log_uninit, log_write and log_write_file both return -1, and log_write_file prints its
// init state. The file keeps only the line written earlier.
TEST_F(AppLogTest, AfterShutDownNothingIsWritten) {
  ASSERT_EQ(log_init(), 0);
  log_write(6, "a.cpp", 1, "before");
  log_uninit();
  EXPECT_EQ(log_write(6, "a.cpp", 2, "after"), -1);
  testing::internal::CaptureStdout();
  EXPECT_EQ(log_write_file("raw"), -1);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("log_write_file: init 0"), std::string::npos);
  auto lines = Lines(File());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("before"), std::string::npos);
}

// Four threads make 100 writes each. The result must be exactly 400 lines, each matching the full
// layout, so no two writes interleave within a line. A format without a newline gives no blank
// lines.
TEST_F(AppLogTest, ThreadsWriteWholeLines) {
  ASSERT_EQ(log_init(), 0);
  std::vector<std::thread> ts;
  for (int t = 0; t < 4; ++t)
    ts.emplace_back([t] {
      for (int i = 0; i < 100; ++i) log_write(6, "t.cpp", t, "thread %d line %d", t, i);
    });
  for (auto& th : ts) th.join();
  auto lines = Lines(File());
  ASSERT_EQ(lines.size(), 400u);
  std::regex re(R"(^\S+ \S+ info    t\.cpp\(\d\) => thread \d line \d+$)");
  for (auto& l : lines) ASSERT_TRUE(std::regex_match(l, re)) << l;
}

// ---- trace log ----

class TraceLogTest : public ::testing::Test {
 protected:
  // Points the trace log's directory (with a trailing slash) and its file at the temporary
  // directory. TearDown puts back the saved settings so later tests see the originals.
  void SetUp() override {
    saved_ = LogTool::Settings();
    auto& s = LogTool::Settings();
    s.dir = dir.path + "/";
    s.path = dir / "debug.log";
  }
  void TearDown() override { LogTool::Settings() = saved_; }
  TempDir dir;
  LogTool::LogToolSettings saved_;
};

TEST_F(TraceLogTest, LineFormatAndFilters) {
  auto& s = LogTool::Settings();
  // The arguments are category, level, a number, a function name, then a printf format. The line
  // reads [time.ms][category][level][two numbers][number|function|text] and ends in \r.
  LogTool::Trace(0, 0, 77, "Func", "msg %d", 5);
  // With these settings a trace is kept only when its level reaches the threshold that applies: 3
  // for category 9, 1 for category 2. Level 2 falls short of 3.
  s.global_threshold = 3;
  s.category_threshold[2] = 1;
  LogTool::Trace(9, 2, 1, "F", "cat9-level2");   // above 5: the global threshold, dropped
  LogTool::Trace(9, 3, 1, "F", "cat9-level3");   // written
  LogTool::Trace(2, 1, 1, "F", "cat2-level1");   // its own threshold 1: written
  LogTool::Trace(3, 2, 1, "F", "cat3-level2");   // threshold 8: global applies, dropped
  std::string text = Slurp(dir / "debug.log");
  auto lines = Lines(text);
  ASSERT_EQ(lines.size(), 3u) << text;
  std::regex first(R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\]\[0\]\[0\]\[\d+\]\[\d+\]\[77\|Func\|msg 5\]\r$)");
  EXPECT_TRUE(std::regex_match(lines[0], first)) << lines[0];
  EXPECT_NE(lines[1].find("cat9-level3"), std::string::npos);
  EXPECT_NE(lines[2].find("cat2-level1"), std::string::npos);
}

// Each write appends first; the file is renamed only once its size passes size_limit. 50 + 50 =
// 100 stays, one more byte moves the whole file to debug.log.<digits>, and the next write starts a
// new file.
TEST_F(TraceLogTest, RotatesOnlyPastTheLimit) {
  auto& s = LogTool::Settings();
  std::string line(50, 'x');
  s.size_limit = 100;
  LogTool::WriteToFile(line.c_str());
  LogTool::WriteToFile(line.c_str());  // exactly 100: keeps its name
  struct stat st;
  ASSERT_EQ(stat((dir / "debug.log").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 100);
  LogTool::WriteToFile("y");  // 101: moved aside
  EXPECT_NE(stat((dir / "debug.log").c_str(), &st), 0);
  // Counts the rotated files, whose names are debug.log followed by a dot and digits.
  auto aside = [&] {
    int n = 0;
    for (auto& name : ListDir(dir.path))
      if (std::regex_match(name, std::regex(R"(debug\.log\.\d+)"))) ++n;
    return n;
  };
  EXPECT_EQ(aside(), 1);
  LogTool::WriteToFile("z");  // a new file
  EXPECT_EQ(Slurp(dir / "debug.log"), "z");
}

TEST_F(TraceLogTest, TakenRotationNameIsNeverOverwritten) {
  auto& s = LogTool::Settings();
  s.size_limit = 1;
  // Every name the next rotations could pick is taken already.
  const unsigned now = static_cast<unsigned>(time(nullptr));
  std::vector<std::string> taken;
  for (unsigned t = now - 2; t <= now + 30; ++t) {
    taken.push_back(dir / ("debug.log." + std::to_string(t)));
    Spit(taken.back(), "old " + std::to_string(t));
  }
  LogTool::WriteToFile("ab");
  LogTool::WriteToFile("cd");  // the rename fails: the file keeps growing
  EXPECT_EQ(Slurp(dir / "debug.log"), "abcd");
  for (unsigned t = now - 2; t <= now + 30; ++t)
    EXPECT_EQ(Slurp(dir / ("debug.log." + std::to_string(t))), "old " + std::to_string(t));
  EXPECT_EQ(ListDir(dir.path).size(), taken.size() + 2);  // plus the lock file
  // Once a name is free the next write moves the whole file aside.
  for (auto& p : taken) unlink(p.c_str());
  LogTool::WriteToFile("ef");
  struct stat st;
  EXPECT_NE(stat((dir / "debug.log").c_str(), &st), 0);
  auto names = ListDir(dir.path);
  std::string moved;
  for (auto& n : names)
    if (n.rfind("debug.log.", 0) == 0) moved = Slurp(dir / n);
  // The moved file holds everything written since the last rotation, including the write that
  // triggered the move.
  EXPECT_EQ(moved, "abcdef");
}

TEST_F(TraceLogTest, TwoProcessesWriteWholeLines) {
  auto& s = LogTool::Settings();
  // A forked child and the parent each write 400 lines of over 100 bytes. Gathering debug.log and
  // every rotated file must give 800 whole lines.
  s.size_limit = 64 * 1024;  // rotations happen while both write
  const int kLines = 400;
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    for (int i = 0; i < kLines; ++i) LogTool::Trace(1, 0, 1, "child", "%s %d", std::string(100, 'c').c_str(), i);
    _exit(0);
  }
  for (int i = 0; i < kLines; ++i) LogTool::Trace(1, 0, 1, "parent", "%s %d", std::string(100, 'p').c_str(), i);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  std::string all;
  for (auto& name : ListDir(dir.path))
    if (name.rfind("debug.log", 0) == 0) all += Slurp(dir / name);
  std::regex re(R"(^\[[^\]]+\]\[1\]\[0\]\[\d+\]\[\d+\]\[1\|(child|parent)\|(c{100}|p{100}) \d+\]\r$)");
  int lines = 0;
  for (auto& l : Lines(all)) {
    ASSERT_TRUE(std::regex_match(l, re)) << l;
    ++lines;
  }
  EXPECT_EQ(lines, 2 * kLines);
}

TEST(TraceLog, DefaultPathAndSinkRecord) {
  char dir[260] = "/var/tmp";
  char path[260];
  // GetDefaultPath appends a slash to the directory buffer in place and returns the directory
  // joined with debug.log.
  EXPECT_STREQ(LogTool::GetDefaultPath(dir, path), "/var/tmp/debug.log");
  EXPECT_STREQ(dir, "/var/tmp/");
  EXPECT_EQ(LogTool::FormatTime(nullptr), nullptr);
  // MakeRecord fills a fixed record whose text is cut to 1023 characters from the 2000 given.
  auto r = LogTool::CLogTracer::MakeRecord(std::string(2000, 'a').c_str());
  EXPECT_EQ(r.tag, 0x54524143u);
  EXPECT_EQ(r.kind, 1000u);
  EXPECT_EQ(strlen(r.text), 1023u);
  EXPECT_EQ(LogTool::CLogTracer().Trace("x"), 0);
}

}  // namespace

#include "app/CrashLog.h"

namespace {

// Crashes in a child process with the crash filter installed; the child's
// wait status, or nothing when it hung (30 s: a hang, not a slow machine;
// the child is then killed).
std::optional<int> CrashInChild(const std::function<void()>& crash) {
  // Stops the parent's log before forking, so the child inherits no started log state.
  log_uninit();
  pid_t child = fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    InstallCrashLogger();
    crash();
    _exit(0);
  }
  int status = 0;
  // 3000 polls of 10 ms give the 30-second limit before the child counts as hung.
  for (int i = 0; i < 3000; ++i) {
    if (waitpid(child, &status, WNOHANG) == child) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return std::nullopt;
}

// Writing through the invalid address 32 raises SIGSEGV, signal number 0xb. The child must die by
// the signal and leave two crit lines: one with the crash time, one with the code and fault
// address 0x20.
TEST(CrashLog, FatalSignalWritesTwoCritLinesAndEnds) {
  ProgramDir pd;
  auto status = CrashInChild([] {
    int* volatile p = reinterpret_cast<int*>(32);  // opaque to the compiler
    *p = 1;
  });
  // now is taken after the child has ended. The timestamp parsed from the crash line must lie
  // within 60 seconds of it.
  time_t now = time(nullptr);
  ASSERT_TRUE(status) << "the crash handler hung";
  ASSERT_TRUE(WIFSIGNALED(*status));
  auto lines = Lines(Slurp(pd.dir / "ZK.log"));
  ASSERT_EQ(lines.size(), 4u);  // each text ends in a newline: blank lines follow
  std::regex first(R"(^\S+ \S+ crit    CrashLog\.cpp\(\d+\) => \d{4}-\d\d-\d\d-\d\d:\d\d:\d\d ==> \(line \d+\)Exception Happen!!$)");
  EXPECT_TRUE(std::regex_match(lines[0], first)) << lines[0];
  // The handler's own clock gives the local time of the crash.
  tm at{};
  // Parses the leading timestamp. tm counts years from 1900 and months from 0, and tm_isdst -1
  // lets mktime decide daylight time.
  ASSERT_EQ(std::sscanf(lines[0].c_str(), "%d-%d-%d %d:%d:%d", &at.tm_year, &at.tm_mon, &at.tm_mday, &at.tm_hour,
                        &at.tm_min, &at.tm_sec),
            6);
  at.tm_year -= 1900;
  at.tm_mon -= 1;
  at.tm_isdst = -1;
  EXPECT_LE(std::llabs(static_cast<long long>(std::difftime(mktime(&at), now))), 60) << lines[0];
  EXPECT_NE(lines[2].find("crit    "), std::string::npos);
  EXPECT_NE(lines[2].find("ExceptionCode 0xb, ExceptionFlag 0x1, Address 0x20"), std::string::npos) << lines[2];
}

// The sanitizer runtimes let a test watch every allocation of the process.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*)) __attribute__((weak));
std::atomic<int> g_alloc_watch{0};  // 1: crash at the next allocation; 2: crashed
// The allocation hook swaps the state from 1 to 2 on the first armed allocation and raises SIGSEGV
// inside malloc. Any allocation after that exits with code 3.
void CrashInsideMalloc(const volatile void*, size_t) {
  int armed = 1;
  if (g_alloc_watch.compare_exchange_strong(armed, 2)) {
    raise(SIGSEGV);  // a crash inside malloc; the process ends when the handler returns
    return;
  }
  if (armed == 2) _exit(3);  // the handler allocated
}
// The free hook exits with code 4 if anything is freed once the crash has happened.
void NoFreeInTheHandler(const volatile void*) {
  if (g_alloc_watch.load() == 2) _exit(4);
}

// A crash inside malloc: the handler neither allocates (which could wait
// forever on the allocator's lock) nor hangs; the two lines are written and
// the process ends with the signal.
TEST(CrashLog, CrashInsideMallocEndsTheProcessWithTheTwoLines) {
  // The hook symbol is weak, so it is null without a sanitizer runtime and the test is skipped.
  if (!__sanitizer_install_malloc_and_free_hooks) GTEST_SKIP() << "no sanitizer runtime to watch allocations";
  ProgramDir pd;
  auto status = CrashInChild([] {
    // The hooks are installed before arming, so only the malloc below triggers the crash.
    __sanitizer_install_malloc_and_free_hooks(CrashInsideMalloc, NoFreeInTheHandler);
    g_alloc_watch = 1;
    void* volatile p = std::malloc(32);
    std::free(p);
  });
  ASSERT_TRUE(status) << "the crash handler hung";
  ASSERT_TRUE(WIFSIGNALED(*status)) << "exit code " << WEXITSTATUS(*status) << " (3 or 4: the handler allocated)";
  EXPECT_EQ(WTERMSIG(*status), SIGSEGV);
  auto lines = Lines(Slurp(pd.dir / "ZK.log"));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_NE(lines[0].find("Exception Happen!!"), std::string::npos) << lines[0];
  EXPECT_NE(lines[2].find("ExceptionCode 0xb, ExceptionFlag 0x"), std::string::npos) << lines[2];
}

}  // namespace
