/*
 * Reads the whole file into lines on every call and scans them in order, so reads never change the
 * file. A write edits that line list in memory, then replaces the file with a temporary copy
 * through rename.
 */
#include "compat/profile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

namespace compat {
namespace {

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n')) --e;
  return s.substr(b, e - b);
}

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

bool ReadLines(const std::string& path, std::vector<std::string>& lines) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    // Drops the carriage return of CRLF files; written files always use plain newlines.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return true;
}

// "[name]" -> name
bool SectionHeader(const std::string& line, std::string& name) {
  std::string t = Trim(line);
  if (t.size() < 2 || t.front() != '[') return false;
  size_t close = t.find(']');
  if (close == std::string::npos) return false;
  // Text after ']' is ignored, so "[Net] ; note" names Net, and "[]" names the empty section.
  name = Trim(t.substr(1, close - 1));
  return true;
}

bool KeyLine(const std::string& line, std::string& key, std::string& value) {
  std::string t = Trim(line);
  if (t.empty() || t[0] == ';' || t[0] == '#' || t[0] == '[') return false;
  size_t eq = t.find('=');
  if (eq == std::string::npos) return false;
  key = Trim(t.substr(0, eq));
  value = Trim(t.substr(eq + 1));
  return true;
}

bool Find(const std::vector<std::string>& lines, const std::string& section, const std::string& key,
          std::string& value) {
  bool in = false;
  for (const auto& line : lines) {
    std::string name, k, v;
    if (SectionHeader(line, name)) {
      in = SameName(name, section);
      continue;
    }
    if (in && KeyLine(line, k, v) && SameName(k, key)) {
      // Only a matching pair is stripped: 'a' reads a, while "a' stays as it is.
      if (v.size() >= 2 && ((v.front() == '"' && v.back() == '"') || (v.front() == '\'' && v.back() == '\'')))
        v = v.substr(1, v.size() - 2);
      value = v;
      return true;
    }
  }
  return false;
}

}  // namespace

std::string profile_get_string(const std::string& section, const std::string& key, const std::string& def,
                               const std::string& path) {
  std::vector<std::string> lines;
  std::string v;
  if (!ReadLines(path, lines) || !Find(lines, section, key, v)) return def;
  return v;
}

int profile_get_int(const std::string& section, const std::string& key, int def, const std::string& path) {
  std::vector<std::string> lines;
  std::string v;
  if (!ReadLines(path, lines) || !Find(lines, section, key, v)) return def;
  size_t i = 0;
  bool neg = false;
  // Text with no digits after the optional sign yields 0, not def.
  if (i < v.size() && (v[i] == '-' || v[i] == '+')) neg = v[i++] == '-';
  long long n = 0;
  while (i < v.size() && v[i] >= '0' && v[i] <= '9') {
    n = n * 10 + (v[i++] - '0');
    // The cap stops long digit strings from overflowing. It sits one above INT_MAX so that
    // "-2147483648" reaches INT_MIN, while "99999999999" ends as INT_MAX.
    if (n > static_cast<long long>(INT_MAX) + 1) n = static_cast<long long>(INT_MAX) + 1;
  }
  if (neg) n = -n;
  if (n > INT_MAX) n = INT_MAX;
  if (n < INT_MIN) n = INT_MIN;
  return static_cast<int>(n);
}

bool profile_write_string(const std::string& section, const std::string& key, const std::string& value,
                          const std::string& path) {
  // Read, change and replace run as one step for the threads of this
  // process: two writers would otherwise share the temporary file and lose
  // each other's keys.
  static std::mutex write_mu;
  std::lock_guard<std::mutex> lock(write_mu);
  std::vector<std::string> lines;
  // A missing or unreadable file is treated as empty, so the write creates it.
  ReadLines(path, lines);
  const std::string entry = key + "=" + value;
  // Locate the section and the key inside it.
  long sec = -1, last_in_sec = -1, key_at = -1;
  bool in = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string name, k, v;
    if (SectionHeader(lines[i], name)) {
      in = SameName(name, section);
      if (in && sec < 0) {
        sec = static_cast<long>(i);
        last_in_sec = sec;
      } else if (in) {
        in = false;  // a repeated section: the first one counts
      }
      continue;
    }
    if (!in) continue;
    // last_in_sec follows the last non-blank line of the section. A new key therefore goes after
    // the section's entries and before the blank lines that part it from the next header: "[A]",
    // "x=1", "", "[B]" gains "y=2" right after "x=1".
    if (!Trim(lines[i]).empty()) last_in_sec = static_cast<long>(i);
    if (key_at < 0 && KeyLine(lines[i], k, v) && SameName(k, key)) key_at = static_cast<long>(i);
  }
  if (key_at >= 0) {
    // The whole line is rewritten with the caller's spelling of the key; the original spacing is
    // lost.
    lines[key_at] = entry;
  } else if (sec >= 0) {
    lines.insert(lines.begin() + last_in_sec + 1, entry);
  } else {
    // A blank line parts the new section from any non-blank text before it.
    if (!lines.empty() && !Trim(lines.back()).empty()) lines.emplace_back();
    lines.push_back("[" + section + "]");
    lines.push_back(entry);
  }
  std::string text;
  for (const auto& l : lines) text += l + "\n";
  // The process id in the name keeps processes apart; the mutex above covers the threads of this
  // process.
  std::string tmp = path + ".tmp" + std::to_string(getpid());
  // The file that rename puts in place has this mode, so the result is owner-only whatever mode
  // the old file had.
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  size_t off = 0;
  while (off < text.size()) {
    ssize_t n = ::write(fd, text.data() + off, text.size() - off);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      ::unlink(tmp.c_str());
      return false;
    }
    off += static_cast<size_t>(n);
  }
  // fsync comes before rename, so the data is on disk before the name is switched to it. On any
  // failure the temporary file is removed and the old file stays as it was.
  bool written = ::fsync(fd) == 0;
  written = ::close(fd) == 0 && written;  // closed also when fsync failed
  if (!written || ::rename(tmp.c_str(), path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace compat
