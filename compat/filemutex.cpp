/*
 * Serialises the threads of this process through mu_ and separate processes through an flock on
 * path_. lock takes them in that order and unlock releases them in reverse. The descriptor is
 * opened on first use and opened again after a fork.
 */
#include "compat/filemutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace compat {

FileMutex::FileMutex(const std::string& name, const std::string& dir) {
  path_ = dir;
  if (!path_.empty() && path_.back() != '/') path_ += '/';
  path_ += name + ".lock";
}

FileMutex::~FileMutex() {
  if (fd_ >= 0 && pid_ == getpid()) ::close(fd_);
}

bool FileMutex::lock() {
  mu_.lock();
  if (fd_ < 0 || pid_ != getpid()) {
    // A descriptor inherited over fork shares its lock with the parent.
    if (fd_ >= 0 && pid_ != getpid()) ::close(fd_);
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    pid_ = getpid();
  }
  flocked_ = false;
  // mu_ stays held on this path, so unlock must follow every lock, whatever lock returned.
  if (fd_ < 0) return false;
  int r;
  do {
    r = ::flock(fd_, LOCK_EX);
  } while (r != 0 && errno == EINTR);
  flocked_ = r == 0;
  return flocked_;
}

void FileMutex::unlock() {
  if (flocked_ && fd_ >= 0) ::flock(fd_, LOCK_UN);
  flocked_ = false;
  mu_.unlock();
}

}  // namespace compat
