// The atoms of Gaussian cube files (".cube", ".cub"). The grid of the file
// is loaded first; the atoms go into a molecule phase of their own when the
// first phase holds the grid.
#pragma once

#include <cstdio>
#include <string>

class Scene;

// Reads the file into the scene: the grid into the first phase, the atoms
// (Cartesian, angstrom, relative to the grid origin) into the first phase
// when it holds no grid and into the second otherwise, labelled O1, H1,
// H2, ... Returns 0; -1 when neither grid nor atom was read or the atom
// count is larger than the file; -3/-4 when the file cannot be read / does
// not exist.
[[nodiscard]] int readCUBEfile(const std::string &path, Scene &scene);
// The same over an open stream, read from where it stands on (the caller
// keeps and closes it); `name`, the file's path, is what the grid's phase
// records of its import.
[[nodiscard]] int readCUBEstream(FILE *file, const std::string &name, Scene &scene);
