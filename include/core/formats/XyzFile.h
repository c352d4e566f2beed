// XYZ molecule files: an atom count, a title line, then one line per atom
// with an element word and the Cartesian position in angstrom.
#pragma once

#include <string>

class Scene;

// Reads the file into the scene's first phase as a molecule (no lattice,
// Cartesian coordinates). The symbol of each atom is the first two
// characters of its word, the second in lower case or dropped when it is a
// digit (C1 gives C, CL gives Cl); labels continue the numbering of the
// nearest earlier site whose symbol the new one contains (C1, C2, Ca3). An
// empty title line gives "XYZ file". Reading stops at the end of the file
// even when the count promises more atoms. A lone atom, or atoms all at one
// point, get a box (BoxPointMolecule). Returns 0; -1 when the first line
// holds no atom count; -3/-4 when the file cannot be read / does not exist.
int readXYZfile(const std::string &path, Scene &scene);

// Writes the atoms that the scene built for all its phases, in list order,
// with the first phase's title. Option 0 writes every atom; any other option
// only the atoms that are drawn: shown, of a site with non-zero occupancy,
// and, when the style hides atoms without bonds, not such an atom. Returns
// the result of closing the file (0), or -3 when it cannot be created.
int exportXYZfile(const std::string &path, Scene &scene, int option);
