#include "core/util/LineNumbers.h"
#include "core/util/NumberWords.h"
#include "core/formats/CssrRead.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/formats/DatabaseText.h"
#include "core/formats/ElementFromLabel.h"
#include "core/formats/SpgSymbol.h"
#include "core/formats/StructureText.h"
#include "core/model/CellEdges.h"
#include "core/model/Crystal.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"
#include "core/util/TextSource.h"

namespace {

const int kLineSize = 90;

bool IsBlankAt(const char *line, size_t len, int col) {
  return static_cast<size_t>(col - 1) >= len || line[col - 1] == ' ';
}

// A symbol as the line writes it: from its first word up to two blanks in a
// row or the line's end ("P 21/c" is one symbol), without blanks around it.
std::string SymbolUpToGap(std::string text) {
  text.erase(0, std::min(text.size(), text.find_first_not_of(" \t")));
  const size_t gap = text.find("  ");
  if (gap != std::string::npos) text.resize(gap);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.pop_back();
  return text;
}

// The space group as the words "SPGR =" introduce it, where the line has
// them: a number, or a symbol, or both ("SPGR =  1 P 1", "SPGR =    P1"),
// the symbol running to two blanks or to "OPT = n", which gives the
// setting. Writers that do not keep the columns of the layout put these
// words where their numbers end. False when the line has no "SPGR".
bool KeywordSpaceGroup(const char *line, bool &haveNumber, long &number, std::string &symbol, long &setting) {
  const char *p = std::strstr(line, "SPGR");
  if (!p) return false;
  p += 4;
  while (*p == ' ' || *p == '\t') p++;
  if (*p == '=') p++;
  while (*p == ' ' || *p == '\t') p++;
  const char *e = p;
  while (*e >= '0' && *e <= '9') e++;
  haveNumber = e > p && (*e == '\0' || *e == ' ' || *e == '\t');
  if (haveNumber) {
    number = 0;  // 0: no group
    if (e - p <= 6) ReadIntegerWord(p, static_cast<size_t>(e - p), number);
    p = e;
  }
  while (*p == ' ' || *p == '\t') p++;
  std::string text(p);
  const size_t opt = text.find("OPT");
  if (opt != std::string::npos) {
    const char *o = text.c_str() + opt + 3;
    while (*o == ' ' || *o == '\t') o++;
    if (*o == '=') o++;
    // The integer after it (a sign and digits).
    while (*o == ' ' || *o == '\t') o++;
    size_t n = (*o == '+' || *o == '-') ? 1 : 0;
    while (o[n] >= '0' && o[n] <= '9') n++;
    long v = 0;
    if (ReadIntegerWord(o, n, v) && v > 0 && v < 1000) setting = v;
    text.resize(opt);
  }
  symbol = SymbolUpToGap(text);
  return true;
}

// The group a symbol names, looked up as the CIF reader does: the symbol
// in the form of the tables ("P21/c" gives "P 21/c"), a short monoclinic
// one tried on each unique axis, the one the cell angles point to first.
// With a setting other than 1 only that setting of the name is taken.
// False when no group of the tables has the name.
bool SymbolGroup(const std::string &symbol, int setting, UnitCell &cell) {
  std::vector<char> text(symbol.begin(), symbol.end());
  text.push_back('\0');
  char converted[kSpgSymbolSize];
  get_space_group_for_CIF(text.data(), converted, sizeof converted);
  for (const std::string &name : SpgSymbolCandidates(converted, cell.cellParam_ + 3))
    if (cell.setStandardName(name.c_str(), setting) >= 1) return true;
  return false;
}

// The space group of line 2, by number or by symbol: after the words
// "SPGR =", else in the columns of the layout. A number or symbol that
// names no group of the tables leaves the structure in P 1, which its
// operators are then, and the user is told.
void SpaceGroup(const char *line, UnitCell &cell) {
  const size_t len = std::strlen(line);
  long number = 0;
  bool haveNumber = false;
  long setting = 1;
  std::string symbol;
  if (!KeywordSpaceGroup(line, haveNumber, number, symbol, setting)) {
    const int tested[3] = {56, 58, 60};
    for (int k = 0; k < 3; k++) {
      if (IsBlankAt(line, len, tested[k])) continue;
      haveNumber = dbtext::IntegerAt(line, 56 + k, number);
      break;
    }
    if (len >= 77) {
      long s;
      if (dbtext::IntegerAt(line, 77, s) && s > 0 && s < 1000) setting = s;
    }
    // A number of 0 (or none) leaves the group to the symbol.
    if (!haveNumber || number == 0) {
      // The symbol runs from column 60 to two blanks or the line's end
      // ("P 21/c" is one symbol, on a short line too).
      symbol = SymbolUpToGap(dbtext::FromColumn(line, 60));
    }
  }
  const bool bySymbol = !haveNumber || (number == 0 && symbol.find_first_not_of(" \t") != std::string::npos);
  if (!bySymbol) {
    const bool known = number > 0 && number <= 230;
    const bool hasSetting = known && UnitCell::tableSetting(static_cast<int>(number), static_cast<int>(setting));
    if (known && (hasSetting || UnitCell::tableSetting(static_cast<int>(number), 1))) {
      // A setting the group does not have gives its first.
      if (!hasSetting)
        IO::Printf("The space group %ld of line 2 has no setting %ld: its first setting is taken.\n", number,
                   setting);
      cell.spgNumber_ = static_cast<int>(number);
      cell.setting_ = hasSetting ? static_cast<int>(setting) : 1;
      cell.setSpgNumber(cell.spgNumber_, cell.setting_);
      return;
    }
    IO::Printf("The space-group number %ld (setting %ld) of line 2 names no group of the tables: the structure is "
               "read in P 1.\n",
               number, setting);
  } else {
    // (A compact symbol such as "P1" or "P121/c1" is read as the CIF
    // reader reads it.)
    if (SymbolGroup(symbol, static_cast<int>(setting), cell)) return;
    // A setting the group does not have (an origin choice 2 of a group
    // with one origin): its first.
    if (setting != 1 && SymbolGroup(symbol, 1, cell)) {
      IO::Printf("The space group %s of line 2 has no setting %ld: its first setting is taken.\n", cell.spgName_,
                 setting);
      return;
    }
    // No symbol at all is P 1.
    if (symbol.find_first_not_of(" \t") != std::string::npos)
      IO::Printf("The space-group symbol \"%s\"%s of line 2 names no group of the tables: the structure is read "
                 "in P 1.\n",
                 symbol.c_str(), setting != 1 ? (" (setting " + std::to_string(setting) + ")").c_str() : "");
  }
  // The written symbol then says what the operators do.
  cell.spgNumber_ = 1;
  cell.setting_ = 1;
  cell.setSpgNumber(1, 1);
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// True when the word [p, p + n) is no plain whole number (a sign and
// digits) but a C conversion would read a number from it ("0x5", "2abc",
// "2.5").
bool IsDamagedInteger(const char *p, size_t n) {
  const size_t sign = n > 0 && (p[0] == '+' || p[0] == '-') ? 1 : 0;
  size_t digits = sign;
  while (digits < n && p[digits] >= '0' && p[digits] <= '9') digits++;
  if (digits == n && n > sign) return false;
  return IsDamagedNumber(p, n) || IsNumberWord(p, n);
}

// Three words from p on that are plain decimal numbers, into x; false when
// one of them is not, with `damaged` then set to the start and length of
// the first that is a damaged number ("0x1p0", "5.6x") and left as it is
// for a word of text.
bool ThreeWords(const char *p, float *x, const char *&damaged, size_t &damagedLength) {
  for (int k = 0; k < 3; k++) {
    while (*p && IsBlank(*p)) p++;
    size_t n = 0;
    while (p[n] && !IsBlank(p[n])) n++;
    if (!IsNumberWord(p, n)) {
      if (!damaged && IsDamagedNumber(p, n)) {
        damaged = p;
        damagedLength = n;
      }
      return false;
    }
    double v = 0.0;
    ReadNumberWord(p, n, v);
    x[k] = static_cast<float>(v);
    p += n;
  }
  return true;
}

// True when column col (from 1) continues a number that starts before it:
// the column before holds a digit or a decimal point.
bool InsideNumber(const char *line, size_t len, int col) {
  if (col <= 1 || static_cast<size_t>(col - 2) >= len) return false;
  const char c = line[col - 2];
  return (c >= '0' && c <= '9') || c == '.';
}

// Three numbers in fields of eight columns from column col on (the layout
// puts the cell lengths in columns 39 to 62 and the angles in 22 to 45):
// each field holds one plain number, whatever its decimals (" 6.92600",
// "120.0000"), and the first does not start inside a longer number.
bool FixedFields(const char *line, int col, float *x) {
  const size_t len = std::strlen(line);
  if (InsideNumber(line, len, col)) return false;
  for (int k = 0; k < 3; k++) {
    const size_t first = static_cast<size_t>(col - 1 + 8 * k);
    if (first >= len) return false;
    const size_t end = std::min(len, first + 8);
    size_t b = first, e = end;
    while (b < e && IsBlank(line[b])) b++;
    while (e > b && IsBlank(line[e - 1])) e--;
    if (b == e || !IsNumberWord(line + b, e - b)) return false;
    double v = 0.0;
    ReadNumberWord(line + b, e - b, v);
    x[k] = static_cast<float>(v);
  }
  return true;
}

// Three numbers of a header line: from their fixed fields from column col
// on; else, for files written without the fixed layout, three words from
// the start of the line (numbers alone), or from column col on where the
// line has text before it. A line that holds a damaged number where they
// belong is refused (false, `refused` set and the problem noted, naming
// `what`).
bool ThreeNumbers(const char *line, long lineNumber, int col, const char *what, float *v, bool &refused) {
  float x[3];
  const char *damaged = nullptr;
  size_t length = 0;
  refused = false;
  const size_t len = std::strlen(line);
  const bool fromColumn = !InsideNumber(line, len, col);
  if ((FixedFields(line, col, x) || ThreeWords(line, x, damaged, length) ||
       (fromColumn && ThreeWords(dbtext::FromColumn(line, col), x, damaged, length))) &&
      dbtext::AllFinite(x, 3)) {
    for (int i = 0; i < 3; i++) v[i] = x[i];
    return true;
  }
  if (damaged) {
    const int first = static_cast<int>(damaged - line) + 1;
    IO::SetColumnsProblem(lineNumber, first, first + static_cast<int>(length) - 1,
                          "the %s hold \"%.20s\", which is no number.", what,
                          std::string(damaged, length).c_str());
    refused = true;
  }
  return false;
}

// The element symbol of a label: its part before the first digit when that
// names an element ("Re1", "Na12"); otherwise, and for a label without a
// digit, the label is read as element labels are ("CL", "Ow", "Hh1" gives H).
void SetSymbolOfLabel(XSite &site, const char *label) {
  const char *d = label;
  while (*d && !std::isdigit(static_cast<unsigned char>(*d))) d++;
  const std::string prefix(label, static_cast<size_t>(d - label));
  std::string symbol = prefix;
  for (size_t i = 0; i < symbol.size(); i++)
    symbol[i] = static_cast<char>(i == 0 ? std::toupper(static_cast<unsigned char>(symbol[i]))
                                         : std::tolower(static_cast<unsigned char>(symbol[i])));
  if (*d && symbol.size() <= 2 && IsElementSymbol(symbol.c_str()))
    site.SetSymbol(symbol.c_str());
  else
    set_element_from_label(site, label, false);
}

}  // namespace

int readCSSRstream(FILE *file, Scene &scene) {
  Crystal &phase = structtext::PhaseAt(scene, 0);
  UnitCell &cell = phase.cell_;
  char line[kLineSize];
  long lineNumber = 0;

  dbtext::NextLine(file, line, kLineSize, lineNumber);
  float p[6] = {0, 0, 0, 0, 0, 0};
  bool refused;
  const bool cellRead = ThreeNumbers(line, 1, 39, "cell lengths", p, refused);
  if (refused) return -1;
  const int edge = cellRead ? UnusableCellEdge(p) : -1;
  if (edge >= 0) {
    IO::SetColumnsProblem(1, 39 + 8 * edge, 46 + 8 * edge, "the cell length %c is %g A, outside %s.", "abc"[edge],
                          static_cast<double>(p[edge]), kCellEdgeRange);
    return -1;
  }
  dbtext::NextLine(file, line, kLineSize, lineNumber);
  if (!ThreeNumbers(line, 2, 22, "cell angles", p + 3, refused)) p[3] = p[4] = p[5] = 0.0f;
  if (refused) return -1;
  for (int i = 0; i < 6; i++) {
    cell.cellParam_[i] = p[i];
    cell.cellEsd_[i] = 0.0f;
  }
  if (p[0] == 1.0f && p[1] == 1.0f && p[2] == 1.0f) structtext::MarkMolecule(phase);
  else if (cell.latticeId_ != -1)
    SpaceGroup(line, cell);

  // Line 3: the number of atoms and the coordinate system (0 fractional,
  // 1 Cartesian).
  dbtext::NextLine(file, line, kLineSize, lineNumber);
  long count = 0, system = 0;
  int got = 0;  // the count and then the system read
  {
    const char *w;
    size_t n;
    const char *rest = NextLineWord(line, w, n);
    if (ReadIntegerWord(w, n, count)) {
      got = 1;
      NextLineWord(rest, w, n);
      if (ReadIntegerWord(w, n, system)) got = 2;
    } else {
      count = 0;
    }
  }
  // The count and the coordinate system are whole numbers: a damaged one
  // ("0x5", "2abc") is refused.
  const char *word = line;
  for (int k = 0; k < 2; k++) {
    while (*word && IsBlank(*word)) word++;
    size_t n = 0;
    while (word[n] && !IsBlank(word[n])) n++;
    // Text where the count stands ("abc", "-") is no count either; the
    // system may be left out with the name after the count, but a word
    // of no letter there ("-", "--1") is a damaged system.
    bool letter = false;
    for (size_t i = 0; i < n; i++) letter = letter || std::isalpha(static_cast<unsigned char>(word[i]));
    if (IsDamagedInteger(word, n) || (n > 0 && !IsIntegerWord(word, n) && (k == 0 || !letter))) {
      const int first = static_cast<int>(word - line) + 1;
      IO::SetColumnsProblem(lineNumber, first, first + static_cast<int>(n) - 1,
                            "the %s is given as \"%.20s\", which is no whole number.",
                            k == 0 ? "atom count" : "coordinate system", std::string(word, n).c_str());
      return -1;
    }
    word += n;
  }
  if (count >= structtext::kMaxAtoms + 1) {
    structtext::ReportTooManyAtoms(count);
    return -1;
  }
  const bool cartesian = got == 2 && system == 1 && cell.latticeId_ != -1;
  double toFrac[3][3];
  bool canConvert = false;
  if (cartesian) {
    UnitCell probe;
    probe.SetCellParameters(cell.cellParam_);
    double m[3][3];
    for (int i = 0; i < 3; i++)
      for (int j = 0; j < 3; j++) m[i][j] = probe.c2o_(i, j);
    canConvert = structtext::Invert3(m, toFrac);
  }

  dbtext::NextLine(file, line, kLineSize, lineNumber);
  const unsigned long firstSite = phase.sites_.size();
  // The count comes from the file, and the file must hold that many atom
  // lines, each with a serial number, a label and three finite
  // coordinates. Lines without a letter or digit are no atoms (some writers
  // leave a second empty line before the list).
  for (long i = 0; i < count;) {
    if (!dbtext::NextLine(file, line, kLineSize, lineNumber)) {
      IO::SetReadProblem("Its third line counts %ld atoms, but it holds only %ld.", count, i);
      return -1;
    }
    if (!dbtext::HasLetterOrDigit(line)) continue;
    i++;
    char label[kLineSize];
    float x[3];
    // The serial number (the digits a line begins with), the label, then
    // the coordinates as words of plain decimal numbers; a damaged one is
    // named.
    const char *damaged = nullptr;
    size_t length = 0;
    const char *p = line;
    while (IsBlank(*p)) p++;
    size_t digits = (*p == '+' || *p == '-') ? 1 : 0;
    while (p[digits] >= '0' && p[digits] <= '9') digits++;
    long serial = 0;
    bool read = ReadIntegerWord(p, digits, serial);
    p += digits;
    while (read && IsBlank(*p)) p++;
    size_t n = 0;
    while (read && n < kLineSize - 1 && p[n] && !IsBlank(p[n])) n++;
    read = read && n > 0;
    if (read) {
      std::memcpy(label, p, n);
      label[n] = '\0';
    }
    read = read && ThreeWords(p + n, x, damaged, length);
    if (damaged) {
      const int first = static_cast<int>(damaged - line) + 1;
      IO::SetColumnsProblem(lineNumber, first, first + static_cast<int>(length) - 1,
                            "atom %ld gives \"%.20s\" where a coordinate belongs, which is no number.", i,
                            std::string(damaged, length).c_str());
      return -1;
    }
    if (!read || !dbtext::AllFinite(x, 3)) {
      // The serial, label and coordinates take columns 1 to 40.
      IO::SetColumnsProblem(lineNumber, 1, 40,
                            "atom %ld does not have a serial number, a label and three finite coordinates.", i);
      return -1;
    }
    // After the coordinates come up to eight connectivity numbers, whole
    // numbers, and after them the charge and more. A number with a
    // fraction among the first eight ("0.00", the charge) means the line
    // lacks a field before it, most likely a coordinate: its numbers would
    // be read one field off.
    {
      const char *q = p + n;
      for (int k = 0; k < 3; k++) {
        while (IsBlank(*q)) q++;
        while (*q && !IsBlank(*q)) q++;
      }
      for (int k = 0; k < 8; k++) {
        while (IsBlank(*q)) q++;
        if (!*q) break;
        size_t m = 0;
        while (q[m] && !IsBlank(q[m])) m++;
        if (IsNumberWord(q, m) && !IsIntegerWord(q, m)) {
          const int col = static_cast<int>(q - line) + 1;
          IO::SetColumnsProblem(lineNumber, col, col + static_cast<int>(m) - 1,
                                "atom %ld gives \"%.20s\" where a connectivity number belongs: the line lacks a "
                                "field (a serial number, a label, three coordinates, then the connectivity).",
                                i, std::string(q, m).c_str());
          return -1;
        }
        q += m;
      }
    }
    XSite &site = dbtext::AppendSite(phase);
    site.SetLabel(label);
    SetSymbolOfLabel(site, label);
    if (canConvert) {
      const double c[3] = {x[0], x[1], x[2]};
      double fr[3];
      structtext::MulVec3(toFrac, c, fr);
      for (int k = 0; k < 3; k++) site.xyz_[k] = static_cast<float>(fr[k]);
    } else {
      for (int k = 0; k < 3; k++) site.xyz_[k] = x[k];
    }
  }
  phase.title_ = "CSSR File";
  return cellRead || phase.sites_.size() > firstSite ? 0 : -1;
}

int readCSSRfile(const std::string &path, Scene &scene) {
  return ReadFromPath(path, -3, [&](FILE *file) { return readCSSRstream(file, scene); });
}
