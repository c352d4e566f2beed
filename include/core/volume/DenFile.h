// Point-list density files (".den") of maximum-entropy programs: leading
// comment lines, a title, the number of points, the points of an
// asymmetric unit with their values, then the cell, the grid and the
// symmetry that fills the whole grid.
//
// Two layouts exist. One point per line (i, j, k and one to three values):
// with five numbers on the first data line the operators carry their
// translations in grid points, with four or six as fractions. Two points
// per line (eight numbers): four numbers per point anywhere on the lines,
// the absolute value stored, translations in grid points.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

class UnitCell;

// The number of tokens (separated by blanks, commas or tabs) on the first
// data line: after the leading lines that start with "#" or "*", the title
// and the point-count line. -1 when the file cannot be read that far.
int DENTokenCount(const std::string &path);

// One point per line; `tokens` (4, 5 or 6) chooses the layout of the
// symmetry part. A line with five numbers stores the sum of its two values,
// any other the first. Grid indices are taken modulo the grid.
[[nodiscard]] int readDENgrid(int tokens, const std::string &path, std::string &title,
                std::vector<float> &values, int *n, UnitCell &cell);
// The same over an open stream, read from where it stands on; the caller
// keeps and closes it.
[[nodiscard]] int readDENgridStream(int tokens, FILE *file, std::string &title, std::vector<float> &values,
                                    int *n, UnitCell &cell);
// Two points per line.
[[nodiscard]] int readDENgrid2(const std::string &path, std::string &title, std::vector<float> &values, int *n,
                 UnitCell &cell);
// The same over an open stream, read from where it stands on; the caller
// keeps and closes it.
[[nodiscard]] int readDENgrid2Stream(FILE *file, std::string &title, std::vector<float> &values, int *n,
                                     UnitCell &cell);
// Both return 0; -3 when the file cannot be opened; -1 when the file ends
// before its points or its symmetry, or a count is out of range (grid
// size, more than 201 operators or 4 centring translations).

// Chooses the reader by the first data line: eight tokens give the
// two-points-per-line reader, four to six the one-point reader; any other
// count (or a file that ends first) gives -1.
[[nodiscard]] int readDENfile(const std::string &path, std::string &title, std::vector<float> &values, int *n,
                UnitCell &cell);
// The same over an open stream, read from where it stands on (the stream
// must be able to seek: the first data line is read first, then the text
// again from the same place); the caller keeps and closes it.
[[nodiscard]] int readDENstream(FILE *file, std::string &title, std::vector<float> &values, int *n,
                                UnitCell &cell);
