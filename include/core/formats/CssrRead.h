// CSSR files (".css", ".cssr"): a cell, a space group given by number or
// symbol, and a numbered list of sites.
#pragma once

#include <cstdio>
#include <string>

class Scene;

// Reads the file into the scene's first phase, titled "CSSR File". A cell
// of 1 x 1 x 1 makes the phase a molecule (no lattice, coordinates kept as
// written). Otherwise the space group comes from the number in columns 56 to
// 58 of line 2 (with the setting from column 77), or else from the symbol
// from column 60. Coordinates are fractional unless the flag after the atom
// count on line 3 is 1, which marks Cartesian coordinates in angstrom; these
// are turned into fractional ones of the cell. The element of a site is the
// part of its label before the first digit (a label without a digit is read
// as an element name). Lines 1 and 2 whose numbers do not stand in the
// columns of the layout give the first three numbers of the line.
//
// Returns 0 (an unknown space group does not fail the read); -1 when the
// atom count is out of range or the file gives neither a cell nor a site;
// -3 when the file cannot be opened.
[[nodiscard]] int readCSSRfile(const std::string &path, Scene &scene);
// The same over an open stream, read from where it stands on (the caller
// keeps and closes it): the file entry opens the path and parses here.
[[nodiscard]] int readCSSRstream(FILE *file, Scene &scene);
