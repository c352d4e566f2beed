// Shared by the fuzz targets of the grid-file readers: the input written to
// a private temporary file for readers that open a path.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

class TempInputFile {
 public:
  TempInputFile(const uint8_t *data, size_t size) {
    char tmpl[] = "/tmp/norix-fuzz-grid-file-XXXXXX";
    const int fd = mkstemp(tmpl);
    if (fd < 0) return;
    path_ = tmpl;
    if (size > 0 && write(fd, data, size) != (ssize_t)size) ok_ = false;
    close(fd);
  }
  ~TempInputFile() {
    if (!path_.empty()) unlink(path_.c_str());
  }
  TempInputFile(const TempInputFile &) = delete;
  TempInputFile &operator=(const TempInputFile &) = delete;
  bool ok() const { return ok_ && !path_.empty(); }
  const std::string &path() const { return path_; }

 private:
  std::string path_;
  bool ok_ = true;
};
