// The two ways a write fails after its file was opened, for tests of
// writers that must then leave no file behind and say why: a full disk and
// the process's file-size limit.
#pragma once

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <csignal>
#include <filesystem>
#include <string>

// While one lives, writes past `bytes` into any regular file of this
// process fail with EFBIG ("File too large") instead of killing it. The
// limit and the signal's handling are put back afterwards.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);
    set_ = getrlimit(RLIMIT_FSIZE, &old_) == 0;
    if (set_) {
      rlimit lower = old_;
      lower.rlim_cur = bytes;
      set_ = setrlimit(RLIMIT_FSIZE, &lower) == 0;
    }
  }
  ~FileSizeLimit() {
    if (set_) setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldSignal_);
  }
  FileSizeLimit(const FileSizeLimit &) = delete;
  FileSizeLimit &operator=(const FileSizeLimit &) = delete;
  bool ok() const { return set_; }

 private:
  rlimit old_{};
  bool set_ = false;
  void (*oldSignal_)(int) = SIG_DFL;
};

// Makes `path` a full disk: a device like /dev/full (of the test's own
// where the system allows it, else a link to /dev/full). Writes to it fail
// with ENOSPC ("No space left on device").
inline bool MakeFullDisk(const std::string &path) {
  if (mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0) return true;
  std::error_code ec;
  std::filesystem::create_symlink("/dev/full", path, ec);
  return !ec;
}
