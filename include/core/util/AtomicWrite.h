// Writing a file so that it is replaced whole or not at all: the text goes to
// a temporary file beside the target, which is renamed over the target only
// when everything was written. A reader never sees half a file, and a failed
// write leaves the old file as it was.
#pragma once

#include <cstdio>
#include <string>

class AtomicWrite {
 public:
  // Opens the temporary file; file() is null when that fails. A target that
  // is a symbolic link is replaced where the link points, so the link stays.
  // The new file gets the permissions of the file it replaces, or those of
  // a newly created file (0666 less the umask) when there is none.
  explicit AtomicWrite(const std::string &path);
  // Removes the temporary file unless Commit succeeded.
  ~AtomicWrite();
  AtomicWrite(const AtomicWrite &) = delete;
  AtomicWrite &operator=(const AtomicWrite &) = delete;

  FILE *file() const { return file_; }
  // The temporary file's own name, for writers that open a path themselves:
  // they replace its (empty) content, and Commit then moves it into place.
  const std::string &temp_path() const { return temp_; }
  // Closes the temporary file and renames it over the target. False (the
  // target unchanged) when a write failed, or closing or renaming did.
  bool Commit();

 private:
  std::string target_;
  std::string temp_;
  FILE *file_;
};
