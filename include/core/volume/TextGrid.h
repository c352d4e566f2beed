// Plain-text grid files: ".3ed" (a general grid listing n + 1 points per
// axis) and ".grd" (a periodic grid listing n points per axis). Line 1 is
// the title, line 2 the lattice parameters, line 3 the point counts
// (".3ed") or interval counts (".grd"); then the values with x outermost and
// z innermost, one column of z values per (x, y), six values a line.
// Readers take the values as a free stream of numbers.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

class Crystal;
class UnitCell;

// Writes the phase's main grid in the ".3ed" form (withRepeat true) or the
// ".grd" form. False when the phase has no grid or writing failed.
[[nodiscard]] bool WriteGridText(FILE *f, Crystal &phase, bool withRepeat);

// Writes the ".3ed" form of the phase. Returns the result of closing the
// file (0 on success); 1 with a message when the file cannot be created or
// the phase has no grid.
// Used by the tests only: the export command writes through WriteGridText.
[[nodiscard]] int exportGridTextFile(const std::string &path, Crystal &phase);

// Readers of the two forms: 0 on success; -3 when the file cannot be
// opened; -1 for a missing header line, counts out of range (a ".3ed"
// count below 2, a ".grd" count below 1, or a grid too large for the file),
// values that end before the grid is full, or a word after its last value
// (each named with its line).
[[nodiscard]] int read3EDgrid(const std::string &path, std::string &title, std::vector<float> &values, int *n,
                UnitCell &cell);
// The same over an open stream, read from where it stands on (the caller
// keeps and closes it): the file entry opens the path and parses here.
[[nodiscard]] int read3EDstream(FILE *file, std::string &title, std::vector<float> &values, int *n,
                                UnitCell &cell);
[[nodiscard]] int readGRDgrid(const std::string &path, std::string &title, std::vector<float> &values, int *n,
                UnitCell &cell);
// The same over an open stream, read from where it stands on (the caller
// keeps and closes it): the file entry opens the path and parses here.
[[nodiscard]] int readGRDstream(FILE *file, std::string &title, std::vector<float> &values, int *n,
                                UnitCell &cell);
