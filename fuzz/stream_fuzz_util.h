// The bytes of an input as an open read stream, for readers that take one.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

// Calls read(f) with the input open as f; false when no stream could be
// opened.
template <class Read>
bool WithInputStream(const uint8_t *data, size_t size, Read read) {
  // fmemopen refuses an empty buffer; one byte of padding keeps it open.
  std::vector<char> buf(data, data + size);
  buf.push_back('\0');
  FILE *f = fmemopen(buf.data(), size ? size : 1, "r");
  if (!f) return false;
  read(f);
  std::fclose(f);
  return true;
}
