// The rows of the legal-variation table: for each text reader of the
// file-type table, which of its shared small files (ReaderTemplates.h) is
// varied, and which variants the format allows. A reader added later joins
// the table by one row here.
#pragma once

#include <string>
#include <vector>

namespace readertemplates {

// The variants of a file. The legal ones must read as the file does; the
// damaged ones must be refused naming their line.
enum Variant : unsigned {
  kCrlf = 1u << 0,            // CR LF line ends
  kNoLastBreak = 1u << 1,     // no line break after the last line
  kByteOrderMark = 1u << 2,   // a UTF-8 byte-order mark before the text
  kTabs = 1u << 3,            // each run of blanks between words a tab
  kBlankRuns = 1u << 4,       // each run of blanks between words longer
  kTrailingBlanks = 1u << 5,  // blanks at the end of every line
  kBlankLines = 1u << 6,      // a blank line after every line
  kBlankEnd = 1u << 7,        // blank lines after the last line
  kOtherCase = 1u << 8,       // the keywords of the row in the other case
  kExponent = 1u << 9,        // "0.3048" as "3.048e-1"
  kLeadingPlus = 1u << 10,    // "+0.3048"
  kNoLeadingZero = 1u << 11,  // ".3048", "-.3048"
  kIntegerFloat = 1u << 12,   // "90.000" as "90"
  kManyDigits = 1u << 13,     // "0.3048000000000000000"
  // Damaged.
  kDecimalComma = 1u << 16,   // "0,3048" in the marked field
  kFieldMissing = 1u << 17,   // the marked line cut where its field begins
  kValueTooMany = 1u << 18,   // one value more after the last line of a grid
  kFirstRowDamaged = 1u << 19,  // a number of the first data row no number
};

constexpr unsigned kLineForms = kCrlf | kNoLastBreak | kByteOrderMark | kTrailingBlanks | kBlankEnd;
constexpr unsigned kNumberForms = kExponent | kLeadingPlus | kNoLeadingZero | kIntegerFloat | kManyDigits;
constexpr unsigned kDamage = kDecimalComma | kFieldMissing | kFirstRowDamaged;
// Words apart by any blanks: every number of the file may take its other
// forms. Fixed columns: only the marked field does, where the form fits.
constexpr unsigned kFree = kLineForms | kTabs | kBlankRuns | kNumberForms | kDamage;
constexpr unsigned kFixed = kLineForms | kNumberForms | kDamage;

struct VariationRow {
  const char *name;  // the template's file name (it tells the format)
  int nth;           // which of the templates of that name
  bool freeFormat;   // words apart by blanks; else fixed columns
  unsigned variants;
  // The keywords of a format whose keywords have no fixed case, apart by
  // blanks (the kOtherCase variant swaps their case).
  const char *keywords = nullptr;
  // Text up to and with a number of the first data row: that number is
  // damaged. None: the variant does not apply.
  const char *firstRow = nullptr;
};

inline std::vector<VariationRow> VariationRows() {
  // G: a grid whose values run on over its lines up to the end of the file.
  const unsigned F = kFree, X = kFixed, G = (kFree | kValueTooMany) & ~kFieldMissing;
  return {
      {"a.amc", 0, true, F, nullptr, "Mg .12500"},
      {"a.cell", 0, true, F | kBlankLines | kOtherCase, "%BLOCK %ENDBLOCK LATTICE_CART POSITIONS_FRAC", "Na 0"},
      {"a.cc1", 0, true, F, nullptr, "O 1 0.0"},
      {"a.cif", 0, true, F | kBlankLines | kOtherCase,
       "data_x loop_ _cell_length_a _cell_angle_beta _atom_site_label _atom_site_fract_x", "Na1 Na 0"},
      {"a.mcif", 0, true, F | kBlankLines | kOtherCase, "loop_ _cell_length_c _atom_site_type_symbol", "Na1 Na 0"},
      {"POSCARS", 0, true, F | kBlankLines, nullptr, "Na1 Na 0"},
      // The keywords of these files are capitals: one in other letters is
      // refused naming its line, as the reader's own tests show.
      {"a.cmtx", 0, true, F | kBlankLines, nullptr, "Na Na1 0.0"},
      {"a.cry", 0, false, X, nullptr, "Ti   1  4.0  Ti4+      0.00000"},
      {"a.cssr", 0, false, X, nullptr, "   1Na1      0.00000"},
      {"a.exp", 0, false, X, nullptr, "1ATI          0.000000"},
      // Records read as Fortran reads them: a field cut off the end of a
      // line is a field of blanks.
      {"a.fdt", 0, false, X & ~kFieldMissing, nullptr, "Ow1    10000"},
      // The $DATA group carries the basis lines of its atoms between them,
      // which a cut or damaged atom line reads as.
      {"a.inp", 0, true, (F | kOtherCase) & ~(kFieldMissing | kFirstRowDamaged), "$CONTRL $BASIS $DATA $END"},
      {"feff.inp", 0, true, F | kOtherCase, "TITLE ATOMS END", "       0"},
      // (In the grids the values run on over the lines: a value missing
      // from a row shows only where they end.)
      {"a.cube", 1, true, (F | kValueTooMany) & ~kFieldMissing, nullptr, "    8    8.000000"},
      {"a.ics", 0, true, F, nullptr, "Mg  1   2.000"},
      {"a.mol", 0, false, X, nullptr, "    0.0000"},
      // Database cards and result listings of one program each, whose
      // headings are found by their text and whose columns are fixed.
      {"a.min", 0, false, X, nullptr, "  1  0.00000"},
      {"a.mld", 0, true, F, nullptr, "0 0 0 8"},
      {"a.pdb", 0, false, X, nullptr, "ATOM      1  N   ALA A   1      11.104"},
      {"a.ins", 0, true, F | kBlankLines | kOtherCase, "TITL CELL ZERR LATT SFAC UNIT END", "NA1 1 0.0"},
      // (The marked field, U, may be left off an atom line.)
      {"a.res", 0, true, (F | kBlankLines | kOtherCase) & ~kFieldMissing, "TITL CELL ZERR LATT SFAC UNIT END",
       "NA1 1 0.0"},
      {"b.ins", 0, true, F, nullptr, "Si1/Si  1.000"},
      {"geometry.in", 0, true, F | kBlankLines, nullptr, "lattice_vector 4"},
      {"f01", 0, false, X, nullptr, "  8  1   1.0"},
      {"POSCAR", 0, true, F | kOtherCase, "Direct", "Direct\n0"},
      {"a.vasp", 0, true, F | kOtherCase, "Direct", "Direct\n0"},
      {"a.struct", 0, false, X, nullptr, "X=0.10000000"},
      {"a.xsf", 0, true, F | kBlankLines, nullptr, "Na 0"},
      {"a.xyz", 0, true, F, nullptr, "O 0"},
      {"a.ass", 0, true, F | kOtherCase, "LATTICE ALAT END", "fe1 frac 0"},
      {"a.xtl", 0, true, F | kOtherCase, "TITLE CELL SYMMETRY LABEL ATOMS NAME EOF", "Na 0.0"},
      {"a.lst", 0, false, X, nullptr, " Si1        8a   -43m  Si   1   8.0"},
      {"CONFIG", 0, true, F, nullptr, " 0.1"},
      {"GEOMETRY.OUT", 0, true, F, nullptr, "\n    0.00000000"},
      {"a06.dat", 0, true, F, nullptr, "Si1  0.1000"},
      {"a07.dat", 0, false, X, nullptr, "   0.10000"},
      {"a.sto", 0, false, X, nullptr, "Na(1)  0.0"},
      {"a.sto", 1, false, X, nullptr, nullptr},  // the cell line
      // A native file without its last line break is taken for one cut
      // short.
      {"a.norix", 1, true, F & ~kNoLastBreak, nullptr, "Mg1  1.0000   0.000000"},
      // The grids.
      {"a.charg_frm", 0, true, F | kValueTooMany, nullptr, "     1"},
      {"a.fou", 0, true, F | kValueTooMany, nullptr, "labels\n 1.0E+00"},
      {"a.rho", 0, true, G, nullptr, "\n1"},
      {"a.eb", 0, true, G, nullptr, "\n1"},
      {"a.sca", 0, true, G, nullptr, "\n1"},
      {"a.3ed", 0, true, G, nullptr, "\n1"},
      {"a.lned", 0, true, G, nullptr, "\n1"},
      {"a.grd", 0, true, G, nullptr, "\n1"},
      {"a.den", 0, true, F, nullptr, "\n1"},
      // (A VASP grid's rows are as wide as its first: a first row cut short
      // shows in the second.)
      {"CHGCAR", 0, true, F & ~kFieldMissing, nullptr, "\n  1.8004582397E+02"},
      {"a.xplor", 0, true, F & ~kFieldMissing, nullptr, "\n-6.45360E-01"},
  };
}

// The file names of the rows, which tell the file types covered.
inline std::vector<std::string> VariationRowNames() {
  std::vector<std::string> names;
  for (const VariationRow &row : VariationRows()) names.push_back(row.name);
  return names;
}

}  // namespace readertemplates
