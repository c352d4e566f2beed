// AMC files of a mineral crystal-structure database (".amc"): a title line,
// free text, a cell line ending in a compact space-group symbol ("Fd-3m",
// "P4_2/mnm"), an optional origin-shift line, a column header and the atom
// lines.
#pragma once

#include <cstdio>
#include <string>

class Crystal;
class Scene;
class XSite;

// The columns an AMC header may name, in the order atom lines give them.
enum {
  AMC_ATOM, AMC_X, AMC_Y, AMC_Z, AMC_OCC, AMC_BISO, AMC_UISO,
  AMC_B11, AMC_B22, AMC_B33, AMC_B12, AMC_B13, AMC_B23,
  AMC_U11, AMC_U22, AMC_U33, AMC_U12, AMC_U13, AMC_U23,
  AMC_COLUMNS
};

// For each column: whether the header names it, and the position (from 0)
// in the header line of the last character of its name.
struct AMCColumns {
  short present[AMC_COLUMNS];
  short position[AMC_COLUMNS];
};

// Reads the file into the scene's first phase (the lines between the title
// and the cell line go to the scene's comment). Returns 0, -1 when the
// file has no cell line or the space group is not recognised, -3/-4 when
// the file cannot be read / does not exist.
[[nodiscard]] int readAMCfile(const std::string &path, Scene &scene);
// The same over an open stream, read from where it stands on (the caller
// keeps and closes it): the file entry opens the path and parses here.
[[nodiscard]] int readAMCstream(FILE *file, Scene &scene);

// Fills the column table from a header line and sets the phase's isotropic
// kind (B when the header names Biso, U when it names only Uiso). False
// when a word of the header names none of the columns.
bool parseAMCcolumns(Crystal &phase, const std::string &header, AMCColumns &columns);

// Fills one site from an atom line. Its words go to the columns in the
// order the header names them. A line of fewer words leaves columns blank:
// its label and coordinates come first, and each later value stands under
// the name of its column in the header. False when the line gives no word
// for the label or for x, y or z, or a word it gives is no finite number;
// and, with `why` saying so, for a line of more words than the header
// names columns, or a value of a line with blank columns that stands under
// no column name or under two.
bool parseAMCatomLine(const std::string &line, const AMCColumns &columns, XSite &site,
                      std::string *why = nullptr);
