// FHI-aims structure files (geometry.in): lattice_vector, atom and
// atom_frac lines.
#pragma once

#include <cstdio>
#include <string>

class Scene;

// Reads the file into the scene's first phase. Species names become labels
// (an ion name such as O2- also gives the formal charge) and element
// symbols. Cartesian atoms are converted with the lattice of the file,
// wherever in the file it is given; a file without lattice vectors (a
// cluster) gives a molecule with Cartesian coordinates.
//
// Returns 0; -1 when the file gives neither lattice nor atom; -3/-4 when it
// cannot be read / does not exist.
[[nodiscard]] int readGEOMETRYINfile(const std::string &path, Scene &scene);
// The same over an open stream, read from where it stands on (the caller
// keeps and closes it): the file entry opens the path and parses here.
[[nodiscard]] int readGEOMETRYINstream(FILE *file, Scene &scene);
