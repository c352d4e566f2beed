// Atom files of the SCAT electronic-structure program ("f01"), read with
// the box file "C04D" of the same folder. Lengths are in bohr.
#pragma once

#include <cstdio>
#include <string>

class Scene;

// Reads the f01 file into the scene's first phase: one site per atom line
// (element by atomic number, labels continuing the numbering of earlier
// sites of the same symbol), coordinates in bohr when the "Unit" line after
// the atoms says so (flag 1; a Unit line that does not begin with a number
// counts as 0, angstrom). With C04D beside the file its box becomes the cell
// (a, b, c from bohr) and the atoms fractional coordinates in that box, its
// centre at (1/2, 1/2, 1/2); without it the phase is a molecule with
// Cartesian coordinates and the scene's format code becomes 19 (a lone atom
// or atoms all at one point get a box, BoxPointMolecule). Returns 0;
// -1 when the file ends before the line that ends the atoms or before the
// Unit line after it, when it holds too many atoms, or when C04D gives a box
// edge that is not a positive length; -3/-4 when the file cannot be read /
// does not exist.
[[nodiscard]] int readSCATfile(const std::string &path, Scene &scene);
// The same over an open stream, read from where it stands on (the caller
// keeps and closes it); `path` stands for the file: C04D is looked for in
// its folder.
[[nodiscard]] int readSCATstream(FILE *file, const std::string &path, Scene &scene);
