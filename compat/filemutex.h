// A mutex shared by every thread and every process that names the same lock
// file: an flock on "<dir>/<name>.lock" together with an in-process mutex.
#pragma once

#include <sys/types.h>

#include <mutex>
#include <string>

namespace compat {

class FileMutex {
 public:
  // dir without or with a trailing "/"; the lock file is made on first use.
  FileMutex(const std::string& name, const std::string& dir);
  ~FileMutex();
  FileMutex(const FileMutex&) = delete;
  FileMutex& operator=(const FileMutex&) = delete;

  // Waits without a time limit. Returns false only when the lock file
  // cannot be opened (then only the threads of this process are serialised).
  bool lock();
  void unlock();
  const std::string& path() const { return path_; }

 private:
  std::mutex mu_;
  std::string path_;
  int fd_ = -1;
  pid_t pid_ = 0;  // the process that opened fd_ (a forked child opens its own)
  bool flocked_ = false;
};

}  // namespace compat
