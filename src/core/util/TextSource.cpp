#include "core/util/TextSource.h"

#include <sys/stat.h>

#include "core/util/TextFile.h"

FileHandle OpenSourceFile(const std::string &path, int &error) {
  FileHandle f(std::fopen(path.c_str(), "rb"));
  struct stat st;
  // A folder opens as a stream here, and reads as nothing: it exists but
  // cannot be read.
  if (f && ::fstat(fileno(f.get()), &st) == 0 && S_ISDIR(st.st_mode)) f.reset();
  error = f ? 0 : ::stat(path.c_str(), &st) != 0 ? -4 : -3;
  if (f) SkipByteOrderMark(f.get());
  return f;
}

FileHandle OpenSourceMemory(const void *data, size_t size) {
  // A stream over no bytes cannot be made in memory everywhere: no bytes
  // read as an empty temporary file.
  FileHandle f(size == 0 || data == nullptr ? std::tmpfile()
                                            : fmemopen(const_cast<void *>(data), size, "rb"));
  if (f) SkipByteOrderMark(f.get());
  return f;
}
