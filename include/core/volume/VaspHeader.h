// The structure head that every VASP file begins with (POSCAR, CONTCAR and
// the CHGCAR-type volumetric files): title, scale line, lattice vectors,
// optional element names, species counts and the coordinate mode. The grid
// reader and the structure reader both read it here.
#pragma once

#include <string>
#include <vector>

class TextScanner;

struct VaspHeader {
  enum { kMaxSpecies = 30 };
  std::string title;
  int scaleCount = 0;          // numbers on the scale line, 1 to 3
  double scale[3] = {1, 1, 1};
  double lattice[3][3] = {};   // columns: the vectors a, b, c as written, unscaled
  bool hasNames = false;       // a names line was present
  std::vector<std::string> names;  // its words, at most kMaxSpecies
  std::vector<long> counts;        // atoms per species, at most kMaxSpecies
  long long atomCount = 0;         // their sum
  bool selective = false;
  bool cartesian = false;
  long long latticeOffset = 0;     // the byte of the file where the lattice lines begin
  long long namesOffset = 0;       // the byte where the names (or counts) lines begin
};

enum {
  kVaspHeaderOk = 0,
  kVaspHeaderNoLattice = 1,  // the text ends before the lattice is complete
  kVaspHeaderPartial = 2,    // the lattice is there, the text ends after it
  kVaspHeaderBad = -1,       // a line that is not what the format puts there
};

// Reads the head from the scanner's position up to and including the mode
// line. The title line is kept whole; the scale line needs one number at
// least (a third number makes three); every lattice line needs three. The
// names and the counts may each run over several lines. The counts must be
// whole numbers of at least 1, together at most what the rest of the text
// can hold (six characters an atom line at the very least).
[[nodiscard]] int ReadVaspHeader(TextScanner &s, VaspHeader &h);

// The factor of each Cartesian axis (x, y, z of every vector and of
// Cartesian positions): the three numbers of the scale line, or its one
// number for all, a negative one being the cell volume instead. False when
// the lattice spans no volume or a factor is not finite or not positive.
bool VaspAxisScales(const VaspHeader &h, double f[3]);

// True when every scaled lattice vector (the columns) has a length a cell
// edge can have; otherwise the first one that has not is noted, with its
// line, as the read's problem.
bool VaspLatticeUsable(const TextScanner &s, const VaspHeader &h, const double scaled[3][3]);
