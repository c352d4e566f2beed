// Writing one cell of a built scene as a VASP POSCAR block.
#pragma once

#include <cstdio>

class Scene;

// Writes the atoms of one cell of phase `phase` (the atoms of every phase
// of the built scene that fall in that phase's cell window) as one POSCAR
// block: title, scale 1.0, the lattice vectors, element names and counts
// per atom type, and one line per atom, type by type. Variants -1 and 0
// write fractional coordinates ("Direct"), any other Cartesian ones;
// variant -1 adds each atom's symbol and occupancy ("Si OC_1.00000"),
// longLines its label, occupancy and displacement parameters. Writes
// nothing when the phase does not exist; the stream stays open.
void exportVASPfile(FILE *out, Scene &scene, int variant, int phase, bool longLines);
