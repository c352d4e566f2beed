// Writer of SHELX instruction files (.ins): one phase with its cell, lattice
// type, symmetry cards, element list and contents, a fixed set of refinement
// instructions and one atom record per site with fixed occupancies and U
// values.
#pragma once

#include <string>

class Scene;

// Writes phase `phase` of the scene. Elements are numbered in the order of
// the scene's atom types. The file is replaced whole or not at all. Returns
// 0, or -1 when the phase index is outside the phase list or the file
// cannot be written.
//
// The LATT and SYMM cards are worked out from the phase's operators: the
// lattice type from the centring translations among them (an R group on
// rhombohedral axes is primitive), a positive LATT only when -x, -y, -z is
// one of them, and one card per remaining coset, so the file read back
// gives the same operators.
[[nodiscard]] int exportSHELXfile(const std::string &path, Scene &scene, int phase);
