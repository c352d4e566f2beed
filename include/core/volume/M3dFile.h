// The compressed volumetric file ".m3d": one phase's grid as integer codes
// (see EncodeXyz.h), codes below 65536 as a packed 16-bit image (Mar3xx.h),
// larger ones in a list of (index, code) pairs.
//
// Layout, little-endian, 32-bit integers and single-precision floats:
//   0    int 1234 (byte-order mark, not checked)
//   4    int nbits (20, 24, 28, 31 or 32)     8  int isscl (1 rescaled)
//   12   six floats a, b, c, alpha, beta, gamma
//   36   three ints: points per axis (intervals + 1)
//   48   float dmin   52 float dmax   56 int nhigh
//   60   text copy of the header (964 bytes, not read back)
//   1024 nhigh entries: int index into the grid, unsigned code
//   then the packed image: (n0+1)(n1+1) pixels per row, n2+1 rows.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

class Crystal;
class UnitCell;

// Writes the phase's main grid. The mode picks the code width: 1 -> 31
// bits, 2 -> 28, 3 -> 24, 4 -> 20, each rescaled into the width's range;
// anything else -> 32 bits by direct conversion (steps of one unit). Where
// steps of one unit would lose the values' resolution (a range of fewer than
// 65535 units whose values are not all whole units from the minimum, such
// as a density of 0.003 to 2.8), the grid is written rescaled to 31 bits
// instead, with a message. Returns 0, or
// -1 when the phase has no grid or the file could not be written whole.
[[nodiscard]] int exportM3Dfile(const std::string &path, Crystal &phase, int mode);

// Reads a file: values (n[0]+1)(n[1]+1)(n[2]+1) floats, x fastest; n the
// interval counts; the cell's six lattice parameters the stored ones (its
// title and space group are left alone). Returns 0, -3 when the file cannot
// be opened, -1 for bad content (unknown width, counts out of range, a short
// file, a spill index outside the grid); nothing is changed on failure.
[[nodiscard]] int readM3Dfile(const std::string &path, std::vector<float> &values, int *n, UnitCell &cell);
// The same over an open stream, read from its first byte (the layout's
// offsets count from there); the caller keeps and closes it. `name` is what
// the progress lines call the file (none when empty).
[[nodiscard]] int readM3Dstream(FILE *file, std::vector<float> &values, int *n, UnitCell &cell,
                                const std::string &name = "");
