// Stand-in for the application log in the table tests: lines are kept in
// memory so that a test can look at them.
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

std::mutex g_test_log_mu;
std::vector<std::string> g_test_log_lines;

int log_write(int level, const char* /*file*/, int /*line*/, const char* format, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  std::lock_guard<std::mutex> g(g_test_log_mu);
  g_test_log_lines.push_back(std::to_string(level) + " " + buf);
  return 0;
}
