#include "core/util/AtomicWrite.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

AtomicWrite::AtomicWrite(const std::string &path) : target_(path), file_(nullptr) {
  struct stat st;
  if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved)) target_ = resolved;
  }
  std::string tmpl = target_ + ".XXXXXX";
  int fd = mkstemp(&tmpl[0]);
  if (fd < 0) return;
  // mkstemp makes the file readable by its owner alone; the result should
  // look like any other file written here.
  mode_t mode;
  if (stat(target_.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  fchmod(fd, mode);
  file_ = fdopen(fd, "w");
  if (!file_) {
    close(fd);
    unlink(tmpl.c_str());
    return;
  }
  temp_ = tmpl;
}

AtomicWrite::~AtomicWrite() {
  if (file_) std::fclose(file_);
  if (!temp_.empty()) unlink(temp_.c_str());
}

bool AtomicWrite::Commit() {
  if (!file_) return false;
  bool ok = !std::ferror(file_);
  ok = (std::fclose(file_) == 0) && ok;
  file_ = nullptr;
  if (ok) ok = std::rename(temp_.c_str(), target_.c_str()) == 0;
  if (ok) temp_.clear();
  return ok;
}
