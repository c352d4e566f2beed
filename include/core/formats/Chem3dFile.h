// Chem3D Cartesian molecule files (".cc1"): an atom count, then one line per
// atom with its symbol, serial number, Cartesian position in angstrom, an
// atom-type code and the serial numbers of the atoms bonded to it.
#pragma once

#include <cstdio>
#include <string>

class Scene;

// Reads the file into the scene's first phase as a molecule (no lattice,
// Cartesian coordinates): one site per atom line, labelled by counting
// (C, C, H give C1, C2, H1), and one connection row per bonded partner.
// Partners outside the atoms of the file are dropped. Atoms all at one
// point get a box (BoxPointMolecule). The title becomes "Chem3D_File".
// Returns 0; -1 when the first line holds no positive atom count, when the
// file ends before the atoms it counts, or when an atom line lacks three
// finite coordinates; -3/-4 when the file cannot be read / does not exist.
[[nodiscard]] int readChem3Dfile(const std::string &path, Scene &scene);
// The same over an open stream, read from where it stands on (the caller
// keeps and closes it): the file entry opens the path and parses here.
[[nodiscard]] int readChem3Dstream(FILE *file, Scene &scene);

// Writes every atom that the scene built for its first phase, in list order:
// symbol, serial from 1, Cartesian x, y, z, the atom-type code 0, and the
// serials of its bonded partners in the order of the phase's bond list. Returns the result of
// closing the file (0), or -3 when it cannot be created.
[[nodiscard]] int exportCHEM3Dfile(const std::string &path, Scene &scene);
