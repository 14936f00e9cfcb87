// System services the libraries were designed against, on Linux: counted
// socket start-up, the monotonic clock, local time and the program directory.
#pragma once

#include <cstdint>
#include <string>

namespace compat {

// Counted socket-layer start-up. Linux needs no start-up, so this only keeps
// the count (and ignores SIGPIPE on the first call, so that a peer that
// resets a connection never ends the process). Returns 0.
int socket_startup();
// Counted clean-up; returns 0, or -1 when called more often than start-up.
int socket_cleanup();
int socket_startup_count();

// Milliseconds and whole seconds on the monotonic clock (time-outs and
// deadlines only).
uint64_t monotonic_ms();
uint64_t monotonic_s();

struct LocalTime {
  int year, month, day;       // 1-based month and day
  int hour, minute, second;
  int millisecond;
  int weekday;                // 0 = Sunday
};
// Local wall time with milliseconds (log lines and what a device is told).
LocalTime local_time();

// Directory of the running program (of /proc/self/exe), without a trailing
// "/". Tests may point it elsewhere.
std::string program_dir();
// Test seam: an empty text removes the override.
void set_program_dir_override(const std::string& dir);
// program_dir() + "/" + name.
std::string program_path(const std::string& name);

// True when a new file can be made in dir: one is created and removed
// again. Unlike a look at the permission bits this also holds for root and
// for read-only mounts.
bool dir_accepts_files(const std::string& dir);
// Creates dir and its missing parents; parts it creates get `mode`. True
// when dir exists afterwards.
bool make_dirs(const std::string& dir, unsigned mode);
// The per-user folders of the running user for a program called `name`:
// $XDG_CONFIG_HOME/name and $XDG_STATE_HOME/name, or ~/.config/name and
// ~/.local/state/name when those are unset or not absolute. Without a
// home directory, the current directory stands in for it.
std::string user_config_dir(const std::string& name);
std::string user_state_dir(const std::string& name);

}  // namespace compat
