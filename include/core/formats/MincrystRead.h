// MINCRYST mineral data cards (".min"): a crystal with its cell, compact
// space-group symbol and sites that may hold up to four elements each.
#pragma once

#include <cstdio>
#include <string>

class Scene;

// True when the line names a crystal system: it contains "Triclinic",
// "Monoclinic", "Orthorhombic", "Tetragonal", "Hexagonal", "Rhomohedral"
// (as the cards spell it) or "Cubic".
bool isCrystalSystemLine(const char *line);

// Reads the card into the scene's first phase: the title (line 11, or line
// 12 when line 11 is empty), the space group from the crystal-system line
// seven lines after the title (lattice letter and compact symbol), the cell
// from the three lines after the line after "Lattice parameters", and the
// sites from the fourth line after "Co-ordinates, thermal parameters," up to
// the first empty line. An atom line holds its number, x, y, z, the
// isotropic parameter and one to four "El = occupancy" pairs; each further
// pair whose occupancy is not 0 adds a site at the same position. Sites are
// labelled by element with running numbers.
//
// Returns 0 when the space group is known; -1 when it is not, when the
// crystal-system line is missing, or at the site limit; -3 when the file
// cannot be opened.
[[nodiscard]] int readMINCRYSTfile(const std::string &path, Scene &scene);
// The same over an open stream, read from where it stands on (the caller
// keeps and closes it): the file entry opens the path and parses here.
[[nodiscard]] int readMINCRYSTstream(FILE *file, Scene &scene);
