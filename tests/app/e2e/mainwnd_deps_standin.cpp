// Provisional: texts, log and model table for the main-window suites until
// the program's start-up pieces are in the tree.
#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <string>

#include "app/MainDeps.h"
#include "compat/sys.h"
#include "tests/app/e2e/mainwnd_program.h"

namespace {
// Guards g_texts, which ProgramSetup rewrites and MainText reads.
std::mutex g_mu;
std::map<std::string, std::string> g_texts;
}  // namespace

int log_write(int level, const char* file, int line, const char* format, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  (void)level;
  (void)file;
  (void)line;
  return 0;
}

// Looks a text up under "section/key" and falls back to the key itself: after ProgramSetup(dir,
// 1), ("MainWnd", "Caption") gives "Device Batch Tool", while an unknown ("MainWnd", "Upgrade")
// gives "Upgrade".
std::string MainText(const char* section, const char* key) {
  std::lock_guard<std::mutex> g(g_mu);
  auto it = g_texts.find(std::string(section) + "/" + key);
  return it != g_texts.end() ? it->second : std::string(key);
}
void MainLogSetDefault() {}
void MainLogStart() {}
void MainLogStop() {}
// Only checks that the file opens in the program directory: 0 if it does, -1 if not, whatever it
// holds.
int MainLoadModelTable() {
  std::ifstream f(compat::program_path("depends.dll"));
  return f ? 0 : -1;
}
std::string MainDefaultDevicePassword() { return "60817"; }

namespace mainwnd_test {
void ProgramSetup(const std::string& dir, int language) {
  // Writes the model table first, so that MainLoadModelTable succeeds for the window that follows.
  std::ofstream(dir + "/depends.dll") << "name type name2 a d s max mix net feat\nKS-IPC 3001 KS 0 1 0 1080P D1 1 3\n";
  std::lock_guard<std::mutex> g(g_mu);
  // Cleared so that no text of an earlier language stays behind; language 0 takes the first text
  // of each pair, and any other value takes the second.
  g_texts.clear();
  const bool zh = language == 0;
  auto put = [&](const char* k, const char* chs, const char* enu) { g_texts[k] = zh ? chs : enu; };
  put("MainWnd/Caption", "设备批量工具", "Device Batch Tool");
  put("MainWnd/BeginSearch", "开始搜索", "Search");
  put("MainWnd/StopSearch", "停止搜索", "Stop");
  put("MainWnd/Searching", "正在搜索...", "Searching...");
  put("MainWnd/SearchResult", "共搜索到 X 台设备", "X devices found");
  put("MainWnd/Day", "天", "d");
  put("MainWnd/Hour", "时", "h");
  put("MainWnd/Minute", "分", "m");
  put("MainWnd/Second", "秒", "s");
}
}  // namespace mainwnd_test
