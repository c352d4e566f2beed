// Elk structure files (GEOMETRY.OUT): the lattice vectors after "avec" and
// the atoms of each species after its "spfname" line.
#pragma once

#include <cstdio>
#include <string>

class Scene;

// Reads the file into the scene's first phase: lattice vectors in Bohr
// (stored in angstrom), one site per atom with fractional coordinates,
// labelled and named by its species ('Fe.in' gives Fe).
//
// Returns 0; -1 when the file gives neither lattice nor atom, or a count
// larger than the file; -3/-4 when it cannot be read / does not exist.
[[nodiscard]] int readGEOMETRYOUTfile(const std::string &path, Scene &scene);
// The same over an open stream, read from where it stands on (the caller
// keeps and closes it): the file entry opens the path and parses here.
[[nodiscard]] int readGEOMETRYOUTstream(FILE *file, Scene &scene);
