// Writing a file so that it is replaced whole or not at all: the text goes to
// a temporary file beside the target, which is renamed over the target only
// when everything was written. A reader never sees half a file, and a failed
// write leaves the old file as it was. A target that exists but is no plain
// file (a device such as /dev/null, a named pipe) is written in place.
#pragma once

#include <cstdio>
#include <string>

class AtomicWrite {
 public:
  // Opens the temporary file; file() is null when that fails. A target that
  // is a symbolic link is replaced where the link points, so the link stays.
  // The new file gets the permissions of the file it replaces, or those of
  // a newly created file (0666 less the umask) when there is none. A file
  // that may not be written is not replaced: file() is null.
  explicit AtomicWrite(const std::string &path);
  // Removes the temporary file unless Commit succeeded.
  ~AtomicWrite();
  AtomicWrite(const AtomicWrite &) = delete;
  AtomicWrite &operator=(const AtomicWrite &) = delete;

  FILE *file() const { return file_; }
  // The temporary file's own name, for writers that open a path themselves:
  // they replace its (empty) content, and Commit then moves it into place.
  // The target itself when it is written in place.
  const std::string &temp_path() const { return temp_; }
  // Closes the temporary file and renames it over the target. False (the
  // target unchanged) when a write failed, or closing or renaming did.
  bool Commit();

  // Why opening or committing failed: the system's error number (errno) of
  // the first step that failed, 0 while nothing has; Reason() is its text
  // ("No space left on device"), empty while nothing has failed.
  int error() const { return error_; }
  std::string Reason() const;

 private:
  void Fail(int err);

  std::string target_;
  std::string temp_;
  FILE *file_;
  bool direct_;  // written in place, without a temporary file
  int error_;
};
