// One road into every reader of a text file: the reader parses from an
// open stream, and these entries hand it one, opened from a path or made
// over bytes in memory. A path entry of a reader is then a thin wrapper
// that opens, reports the open error and parses; tests and fuzz targets
// feed the same parser from memory.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "core/util/FileHandle.h"

// The file open for reading in binary mode, past a UTF-8 byte-order mark
// at its start; when it cannot be opened the handle is empty and `error` is
// -4 (no such file) or -3 (it exists but cannot be read, or is a folder).
FileHandle OpenSourceFile(const std::string &path, int &error);
// A stream over `size` bytes at `data`, which must outlive it, past a UTF-8
// byte-order mark at its start; empty when no stream can be made. No bytes
// read as an empty file.
FileHandle OpenSourceMemory(const void *data, size_t size);

// parse(FILE *) over the file at path; -4 / -3 as OpenSourceFile says when
// it cannot be opened, else parse's code.
template <class Parse>
int ReadFromPath(const std::string &path, Parse &&parse) {
  int error = 0;
  FileHandle f = OpenSourceFile(path, error);
  if (!f) return error;
  return parse(f.get());
}

// The same for the readers that give one code, `openError`, for every file
// they cannot open.
template <class Parse>
int ReadFromPath(const std::string &path, int openError, Parse &&parse) {
  int error = 0;
  FileHandle f = OpenSourceFile(path, error);
  if (!f) return openError;
  return parse(f.get());
}

// parse(FILE *) over bytes in memory; -3 (as a file that cannot be read)
// when no stream can be made.
template <class Parse>
int ReadFromMemory(const void *data, size_t size, Parse &&parse) {
  FileHandle f = OpenSourceMemory(data, size);
  if (!f) return -3;
  return parse(f.get());
}
