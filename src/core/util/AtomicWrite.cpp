#include "core/util/AtomicWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

AtomicWrite::AtomicWrite(const std::string &path)
    : target_(path), file_(nullptr), direct_(false), error_(0) {
  struct stat st;
  if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved)) target_ = resolved;
  }
  const bool exists = stat(target_.c_str(), &st) == 0;
  // A file that may not be written keeps its content, although its folder
  // would allow replacing it.
  if (exists && access(target_.c_str(), W_OK) != 0) {
    error_ = errno;
    return;
  }
  // A device or a pipe is written in place: there is nothing beside it to
  // rename over it, and replacing it would put a plain file where it was.
  // A pipe that nobody reads is refused at once rather than waited for.
  if (exists && !S_ISREG(st.st_mode)) {
    const int fd = open(target_.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd < 0) {
      error_ = errno;
      return;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    file_ = fdopen(fd, "w");
    if (!file_) {
      error_ = errno;
      close(fd);
      return;
    }
    direct_ = true;
    temp_ = target_;
    return;
  }
  std::string tmpl = target_ + ".XXXXXX";
  int fd = mkstemp(&tmpl[0]);
  if (fd < 0) {
    error_ = errno;
    return;
  }
  // mkstemp makes the file readable by its owner alone; the result should
  // look like any other file written here.
  mode_t mode;
  if (exists) {
    mode = st.st_mode & 07777;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  fchmod(fd, mode);
  file_ = fdopen(fd, "w");
  if (!file_) {
    error_ = errno;
    close(fd);
    unlink(tmpl.c_str());
    return;
  }
  temp_ = tmpl;
}

AtomicWrite::~AtomicWrite() {
  if (file_) std::fclose(file_);
  if (!temp_.empty() && !direct_) unlink(temp_.c_str());
}

bool AtomicWrite::Commit() {
  if (!file_) return false;
  // A write that failed left its text in the stream's buffer: flushing
  // again fails the same way and tells why. A large write bypasses the
  // buffer and leaves only the stream's error flag; its reason is still in
  // errno as the failed write left it (an input/output error when errno
  // holds none).
  const int lastError = errno;
  bool ok = std::fflush(file_) == 0;
  if (!ok) Fail(errno);
  if (ok && std::ferror(file_)) {
    ok = false;
    Fail(lastError ? lastError : EIO);
  }
  if (std::fclose(file_) != 0) {
    Fail(errno);
    ok = false;
  }
  file_ = nullptr;
  if (ok && !direct_ && std::rename(temp_.c_str(), target_.c_str()) != 0) {
    Fail(errno);
    ok = false;
  }
  if (ok) temp_.clear();
  return ok;
}

void AtomicWrite::Fail(int err) {
  if (!error_) error_ = err ? err : EIO;
}

std::string AtomicWrite::Reason() const { return error_ ? std::strerror(error_) : std::string(); }
