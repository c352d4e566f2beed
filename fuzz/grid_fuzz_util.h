// Shared body of the grid-file targets: the first byte of an input picks
// the reader or its options, the rest is the file's bytes, and the chosen
// reader fills a fresh grid record.
#pragma once

#include "fuzz_result.h"

#include <cstdint>
#include <string>
#include <vector>

#include "core/model/UnitCell.h"
#include "core/util/TextSource.h"

// What a grid reader fills: the title, the values, the interval counts and
// the cell.
struct FuzzGrid {
  std::string title;
  std::vector<float> values;
  int n[3] = {0, 0, 0};
  UnitCell cell;
};

// Calls read(file, pick, grid) on a stream over the input after its first
// byte, `pick` its first byte; inputs without a byte are passed over. No
// file is written.
template <class Read>
int FuzzGridMemory(const uint8_t *data, size_t size, Read read) {
  if (size < 1) return 0;
  FuzzGrid grid;
  AnyCode(ReadFromMemory(data + 1, size - 1, [&](FILE *file) { return read(file, data[0], grid); }));
  return 0;
}
