// DL_POLY configuration files (CONFIG, REVCON). Cartesian positions in them
// are measured from the centre of the cell; fractional coordinates from its
// corner.
#pragma once

#include <string>

class Scene;

// Reads the file into the scene's first phase: title, cell, and one site per
// atom record (label from the name, element and formal charge from the
// label). Velocity and force lines of record levels 1 and 2 are passed
// over. A file with boundary key 0 has no cell lines: its atoms make a
// molecule with Cartesian coordinates.
//
// Returns 0; -1 when the file gives neither cell nor atom; -3/-4 when it
// cannot be read / does not exist.
int readCONFIGfile(const std::string &path, Scene &scene);
