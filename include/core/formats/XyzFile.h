// XYZ molecule files: an atom count, a title line, then one line per atom
// with an element word and the Cartesian position in angstrom.
#pragma once

#include <cstdio>
#include <string>

class Scene;

// Reads the file into the scene's first phase as a molecule (no lattice,
// Cartesian coordinates). The extended form's comment line may give the
// cell (Lattice="ax ay az bx by bz cx cy cz"), which makes a crystal in P 1
// unless pbc="F F F" says that no direction is periodic, and the columns of
// the atom lines (Properties=species:S:1:pos:R:3:..., name:type:count
// triples): the element is then read from the species column (or Z, the
// atomic number) and the position from pos, and every atom line holds all
// the columns listed. The element of each atom is its word: a symbol in
// any case, alone or followed by a part that starts with no letter (C1 gives
// C, CL gives Cl, Fe_pv Fe), or an atomic number from 1 to 118; labels
// continue the numbering of the nearest earlier site whose symbol the new
// one contains (C1, C2, Ca3). An empty title line gives "XYZ file". The
// count must match the atom lines: after them only blank lines or the count
// of a further frame may follow (a trajectory: its first frame is read, with
// a note). The cell may also stand on lines VEC1, VEC2 and VEC3 after the
// atoms; VEC1 and VEC2 alone make a slab, VEC1 alone a chain: periodic
// along the vectors given, boxed across them, with a note. A lone atom, or
// atoms all at one point, get a box
// (BoxPointMolecule). Returns 0; -1 when the first line holds no atom count,
// the count differs from the atom lines, an atom line has no element or no
// three finite coordinates, or the comment line gives a Lattice, pbc or
// Properties that cannot be read (the problem names the line); -3/-4 when the
// file cannot be read / does not exist.
[[nodiscard]] int readXYZfile(const std::string &path, Scene &scene);
// The same over an open stream, read from where it stands on (the caller
// keeps and closes it): the file entry opens the path and parses here.
[[nodiscard]] int readXYZstream(FILE *file, Scene &scene);

// Writes the atoms that the scene built for all its phases, in list order,
// with the first phase's title. Option 0 writes every atom; any other option
// only the atoms that are drawn: shown, of a site with non-zero occupancy,
// and, when the style hides atoms without bonds, not such an atom. Returns
// the result of closing the file (0), or -3 when it cannot be created.
[[nodiscard]] int exportXYZfile(const std::string &path, Scene &scene, int option);
