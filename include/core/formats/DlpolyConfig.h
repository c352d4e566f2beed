// DL_POLY configuration files (CONFIG, REVCON). Cartesian positions in them
// are measured from the centre of the cell; fractional coordinates from its
// corner.
#pragma once

#include <cstdio>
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
[[nodiscard]] int readCONFIGfile(const std::string &path, Scene &scene);
// The same over an open stream, read from where it stands on (the caller
// keeps and closes it): the file entry opens the path and parses here.
[[nodiscard]] int readCONFIGstream(FILE *file, Scene &scene);

// Writes the atoms of one cell of phase `phase` of the built scene (the
// atoms of every phase that fall in that phase's cell window) to path:
// title, record level 0 and boundary key 3, the lattice vectors, and per
// atom its symbol with a running number and its position from the cell
// centre. A non-zero variant leaves out the atoms the scene does not draw
// (hidden, or of sites of occupancy 0). Returns 0, or -3 when the file
// cannot be written.
[[nodiscard]] int exportCONFIGfile(const std::string &path, Scene &scene, int variant, int phase);
