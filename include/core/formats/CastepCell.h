// CASTEP cell files (".cell"): the lattice of a LATTICE_CART or LATTICE_ABC
// block and the atoms of a POSITIONS_FRAC or POSITIONS_ABS block, into the
// scene's first phase.
#pragma once

#include <cstdio>
#include <string>

class Scene;

// Reads the cell file at path. With the scene's format code 35 the path is
// a formatted charge density (".charg_frm"): its grid is loaded first and
// the structure comes from the ".cell" file of the same base name.
//
// Comment lines ("!", "#" or ";" first) and blank lines are passed over;
// block names are not case-sensitive. A units line at the head of a block
// (ang, bohr, nm) sets the length unit of that block. Element symbols and
// charges come from the labels ("Fe:1", "O2-").
//
// Returns 0; -1 when the file gives neither a lattice nor an atom; -3/-4
// when the cell file cannot be read / does not exist; for code 35 the
// grid's own negative result.
[[nodiscard]] int readCASTEPcellfile(const std::string &path, Scene &scene);
// The cell file over an open stream, read from where it stands on (the
// caller keeps and closes it).
[[nodiscard]] int readCASTEPcellStream(FILE *file, Scene &scene);
// A formatted charge density over an open stream, read the same way; the
// structure comes from the ".cell" file of the base name of `path`, which
// stands for the density file (and is what its phase records of the grid's
// import).
[[nodiscard]] int readCASTEPdensityStream(FILE *file, const std::string &path, Scene &scene);
