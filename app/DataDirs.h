// Where the program writes its settings and logs. Normally that is the
// program folder. When the program cannot create files there (an installed
// copy, a user who is not root), it writes to the user's own folders
// instead: "Options.ini" to $XDG_CONFIG_HOME/kestrune (first copied from the
// one shipped beside the program) and "ZK.log" and "debug.log" to
// $XDG_STATE_HOME/kestrune. The language files and the model table are
// always read from the program folder.
#pragma once

#include <string>

struct DataDirs {
  bool per_user = false;     // the program folder takes no files
  std::string program_dir;   // each of the three ends in "/"
  std::string settings_dir;  // holds "Options.ini"
  std::string log_dir;       // holds "ZK.log" and "debug.log"
};

// Decided once per program folder; the per-user folders are made (owner
// only) and the settings file seeded when they are chosen.
DataDirs CurrentDataDirs();

namespace datadirs_test {
// 1 or 0 overrides the test whether the program folder takes files; -1
// probes it again.
void SetProgramDirWritable(int writable);
}  // namespace datadirs_test
