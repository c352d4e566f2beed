// WIEN2k structure files (".struct"): a column-fixed list of every
// non-equivalent atom with all of its equivalent positions. The phase gets
// every position as a site and the space group of the lattice centring
// alone ("P 1", "F 1", "I 1", "C 1", "A 1", "B 1", "R 1").
#pragma once

#include <cstdio>
#include <string>

class Scene;

// Reads the file into the scene's first phase: title, centring, lattice
// (Bohr converted to angstrom), sites with element symbols from the atomic
// numbers and running labels. Positions of an R lattice are converted from
// rhombohedral to hexagonal axes.
//
// Returns 0; -1 when the symbol names no space group, when the file gives
// no lattice, or when an atom count is larger than the file or the limit of
// a phase; -3/-4 when it cannot be read / does not exist.
[[nodiscard]] int readWIEN2Kfile(const std::string &path, Scene &scene);
// The same over an open stream, read from where it stands on (the caller
// keeps and closes it): the file entry opens the path and parses here.
[[nodiscard]] int readWIEN2Kstream(FILE *file, Scene &scene);
