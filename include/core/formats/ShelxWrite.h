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
int exportSHELXfile(const std::string &path, Scene &scene, int phase);
