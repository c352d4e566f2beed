// XTL crystal files: keyword text with a title, the cell, the space-group
// symbol in compact form and the atoms in fractional coordinates.
#pragma once

#include <cstdio>
#include <string>

class Scene;

// Reads the file into the scene's first phase. Keywords are the first
// word of their line, in either case ("CELL", "cell"), with any run of
// blanks or tabs after them: TITLE keeps the text after the keyword and
// its blanks; the line after CELL gives a, b, c, alpha, beta, gamma;
// the word after LABEL on a SYMMETRY line ("SYMMETRY LABEL P21/C", or after
// the number: "SYMMETRY NUMBER 14 LABEL P21/C") is the compact symbol
// ("P21/C" is read as P 21/c, in full P 1 21/c 1 on the unique axis the
// cell angles point to); after
// ATOMS and its line of column heads (which a file may leave out) each
// line "name x y z" up to EOF makes a site labelled with the name, its
// symbol the name's first two characters; blank lines are passed over.
// Numbers take every form of the one number rule (core/util/NumberWords.h).
// Returns 0, or -1 when the space group is not known (the phase keeps what
// was read) or when a cell or atom line lacks a value or holds a word that
// is no number where one belongs (the problem names the line); -3/-4 when
// the file cannot be read / does not exist.
[[nodiscard]] int readXTLfile(const std::string &path, Scene &scene);
// The same over an open stream, read from where it stands on (the caller
// keeps and closes it): the file entry opens the path and parses here.
[[nodiscard]] int readXTLstream(FILE *file, Scene &scene);

// Writes the atoms the scene built for its first phase that are shown, in
// P 1: title, cell, and per atom its element symbol and fractional
// coordinates. The file holds positions only: occupancies other than 1 and
// displacement values of the written sites are said through IO::Printf to
// be left out. Returns the result of closing the file (0), or -3 when it
// cannot be created.
[[nodiscard]] int exportXTLfile(const std::string &path, Scene &scene);
