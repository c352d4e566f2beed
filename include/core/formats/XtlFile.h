// XTL crystal files: keyword text with a title, the cell, the space-group
// symbol in compact form and the atoms in fractional coordinates.
#pragma once

#include <cstdio>
#include <string>

class Scene;

// Reads the file into the scene's first phase. TITLE keeps the text after
// the keyword (from the blank that follows it); the line after CELL gives
// a, b, c, alpha, beta, gamma; SYMMETRY LABEL gives the compact symbol
// ("P21/C" is read as P 21/c, in full P 1 21/c 1 on the unique axis the
// cell angles point to); after ATOMS and its line of column heads each
// line "name x y z" up to EOF makes a site labelled with the name, its
// symbol the name's first two characters. Lines with fewer than four
// readable fields are skipped. Returns 0, or -1 when the space group is not
// known (the phase keeps what was read); -3/-4 when the file cannot be
// read / does not exist.
[[nodiscard]] int readXTLfile(const std::string &path, Scene &scene);
// The same over an open stream, read from where it stands on (the caller
// keeps and closes it): the file entry opens the path and parses here.
[[nodiscard]] int readXTLstream(FILE *file, Scene &scene);

// Writes the atoms the scene built for its first phase that are shown, in
// P 1: title, cell, and per atom its element symbol and fractional
// coordinates. Returns the result of closing the file (0), or -3 when it
// cannot be created.
[[nodiscard]] int exportXTLfile(const std::string &path, Scene &scene);
