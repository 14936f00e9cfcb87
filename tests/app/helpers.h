// Shared fixtures of the application tests.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "compat/sys.h"
#include "compat/ui/afx.h"

struct TempDir {
  std::string path;
  TempDir() {
    char tmpl[] = "/tmp/kestrune-app-XXXXXX";
    // mkdtemp replaces the six X's in place, so the template has to be a writable array rather
    // than a string literal.
    path = mkdtemp(tmpl);
  }
  // Removes the directory and everything in it through the shell, with the path in single quotes.
  ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
  // Joins with a slash, so dir / "debug.log" gives path + "/debug.log".
  std::string operator/(const std::string& name) const { return path + "/" + name; }
};

inline std::string Slurp(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void Spit(const std::string& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Splits on newlines; a final newline adds no empty last line.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream s(text);
  std::string l;
  while (std::getline(s, l)) out.push_back(l);
  return out;
}

inline std::vector<std::string> ListDir(const std::string& dir) {
  std::vector<std::string> out;
  for (auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename().string());
  return out;
}

// Points the program directory at a temporary directory for one test.
struct ProgramDir {
  TempDir dir;
  ProgramDir() { compat::set_program_dir_override(dir.path); }
  // Runs before the member dir is destroyed, so the override is cleared before the directory goes.
  ~ProgramDir() { compat::set_program_dir_override(""); }
};

// Makes the offscreen GUI of the test process (once).
inline bool InitOffscreenGui() {
  // The last argument 0 keeps any platform already set.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Static, so the arguments stay valid after this call returns.
  static int argc = 1;
  static char arg0[] = "test_app";
  static char* argv[] = {arg0, nullptr};
  return compat::ui::InitGui(argc, argv);
}
