// DORFA binary grid files (".dor", ".dorf"): the points of an asymmetric
// unit of the grid with one or two values each ("data sets"), then the
// cell, the interval counts and the symmetry that expands them.
//
// Layout (little-endian int32 and float32): an 80-byte title, the type (the
// number of data sets minus one), the number of point records, the records
// (x, y, z and one or two values), the six lattice parameters, na, nb, nc,
// the operator count m, the inversion flag, the centring count k, m
// operators of twelve ints (rotation column by column, translation in grid
// points) and k centring translations in grid points.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

class Crystal;
class UnitCell;

// Writes the phase's main grid (one data set). The operators are those of
// the cell without their inversion and centring copies, the centring
// translations come from the lattice letter of the space-group symbol. When
// the grid does not fit the symmetry, the values are not symmetric, or the
// letter and the operators do not describe the cell's group, every grid
// point is written with the identity alone, so nothing is lost. Returns 0;
// 1 with a message when the file cannot be created or the phase has no
// grid.
// Used by the tests only: the export commands write through WriteDORfile.
[[nodiscard]] int exportDORfile(const std::string &path, Crystal &phase);
[[nodiscard]] bool WriteDORfile(FILE *f, Crystal &phase);

// Reads a file of either type; `dataSet` chooses from a two-set file: 0 the
// sum, 2 the second, anything else the first. Returns 0; -3 when the file
// cannot be opened; -1 for a type other than 0 or 1 (with a notice), a file
// that ends early, counts out of range or a record outside the grid.
[[nodiscard]] int readDORfile(const std::string &path, std::string &title, std::vector<float> &values, int *n,
                UnitCell &cell, int dataSet);
// The same over an open stream, read from its first byte (the layout's
// offsets count from there); the caller keeps and closes it.
[[nodiscard]] int readDORstream(FILE *file, std::string &title, std::vector<float> &values, int *n,
                                UnitCell &cell, int dataSet);

// The number of data sets of a DORFA file (its type word plus one); 1 when
// the file cannot be read or its type is not valid.
[[nodiscard]] int ReadDataSetCount(const std::string &path);
// The same over an open stream, read from its first byte; the caller keeps
// and closes it.
[[nodiscard]] int ReadDataSetCountStream(FILE *file);
