#include "core/util/NumberWords.h"
#include "core/formats/MoleculeTableRead.h"

#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/formats/DatabaseText.h"
#include "core/formats/FixedColumns.h"
#include "core/formats/StructureText.h"
#include "core/model/Crystal.h"
#include "core/model/ElementSymbols.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"
#include "core/util/TextFile.h"
#include "core/util/TextSource.h"

namespace {

const int kLineSize = 90;

// A whole number in columns first .. first + 2 (a fixed field of the
// counts and bond lines); 0 when the field holds none. A field that holds
// a damaged number ("0x1", "2ab", "1.5") is false, with the problem noted
// (`what` names the field).
bool Field3(const char *line, int first, FILE *file, const char *what, long &value) {
  char field[4];
  std::snprintf(field, sizeof field, "%s", dbtext::FromColumn(line, first));
  double v;
  // A count or an atom number is whole: "1.5" counts no atoms, as "2ab"
  // does not.
  if (fixedcol::WholeNumber(field, v) && v == std::floor(v)) {
    value = std::fabs(v) > 1e12 ? 0 : static_cast<long>(v);
    return true;
  }
  // A field a C conversion reads a number from is a damaged number; one
  // of text holds none.
  const char *q = field;
  while (*q == ' ' || *q == '\t') q++;
  if (DecimalNumberLength(q) > 0 || StartsDamagedNumber(field)) {
    IO::SetColumnsProblem(LastLineNumber(file), first, first + 2, "the %s is given as \"%s\", which is no number.", what,
                          field);
    return false;
  }
  value = 0;
  return true;
}

// The atom line of a molfile is a record of fixed columns: x, y and z in
// columns 1-10, 11-20 and 21-30, the symbol in columns 32-34 (the blank
// column 31 before it may hold its first letter). Each coordinate field
// holds one finite number and blanks, the symbol field a word that begins
// with a letter. False for any other line: a line whose values moved out
// of their columns (blanks put in or taken out) would give another
// coordinate than the one written.
bool AtomColumns(const char *line, float xyz[3], std::string &symbol) {
  const std::string text(line);
  for (int k = 0; k < 3; k++) {
    double v;
    const std::string field = fixedcol::Columns(text, 1 + 10 * static_cast<size_t>(k), 10 + 10 * static_cast<size_t>(k));
    if (!fixedcol::WholeNumber(field, v) || !(std::fabs(v) <= FLT_MAX)) return false;
    xyz[k] = static_cast<float>(v);
  }
  const std::string field = fixedcol::Columns(text, 31, 34);
  const size_t b = field.find_first_not_of(' ');
  if (b == std::string::npos || !std::isalpha(static_cast<unsigned char>(field[b]))) return false;
  const size_t e = field.find(' ', b);
  if (e != std::string::npos && field.find_first_not_of(' ', e) != std::string::npos) return false;
  symbol = field.substr(b, e == std::string::npos ? std::string::npos : e - b);
  return symbol.size() <= 3;
}

// Whether `line` reads as a bond line between two of `count` atoms: atom
// numbers in columns 1-3 and 4-6, a bond type in columns 7-9.
bool LooksLikeBond(const char *line, unsigned long count) {
  const std::string text(line);
  double v[3];
  for (int k = 0; k < 3; k++)
    if (!fixedcol::WholeNumber(fixedcol::Columns(text, 1 + 3 * static_cast<size_t>(k), 3 + 3 * static_cast<size_t>(k)), v[k]) ||
        v[k] != std::floor(v[k]))
      return false;
  return v[0] >= 1 && v[1] >= 1 && v[0] <= static_cast<double>(count) && v[1] <= static_cast<double>(count) &&
         v[2] >= 1 && v[2] <= 8;
}

// Appends the connection row of a bond between atoms a and b (numbered from
// 1 within this file's `count` sites, which start at `first`); a bond to an
// atom the file does not hold is dropped.
void AddBond(Crystal &phase, unsigned long first, unsigned long count, long a, long b) {
  if (a < 1 || b < 1 || static_cast<unsigned long>(a) > count || static_cast<unsigned long>(b) > count) return;
  const int row[2] = {static_cast<int>(first + static_cast<unsigned long>(a) - 1),
                      static_cast<int>(first + static_cast<unsigned long>(b) - 1)};
  phase.connections_.add(row);
}

// Splits at blanks, commas and tabs.
int Words(const std::string &line, std::string *words, int max) {
  int n = 0;
  size_t i = 0;
  while (n < max) {
    i = line.find_first_not_of(" ,\t", i);
    if (i == std::string::npos) break;
    const size_t e = line.find_first_of(" ,\t", i);
    words[n++] = line.substr(i, e == std::string::npos ? std::string::npos : e - i);
    if (e == std::string::npos) break;
    i = e;
  }
  return n;
}

// The number of words of a line, split as Words splits.
int WordCount(const std::string &line) {
  int n = 0;
  for (size_t i = 0; (i = line.find_first_not_of(" ,\t\r", i)) != std::string::npos; n++)
    i = line.find_first_of(" ,\t\r", i);
  return n;
}

// A word that is one plain decimal number, as a float; false for any other
// word ("0x1p0", "1.0abc") and a value that is not finite.
bool ToFloat(const std::string &word, float &v) {
  double d = 0.0;
  if (!ReadNumberWord(word.data(), word.size(), d)) return false;
  const float x = static_cast<float>(d);
  if (!std::isfinite(x)) return false;
  v = x;
  return true;
}

// A word that is one plain decimal number, truncated to an integer; 0 when
// the word is text or the value beyond 1e12. `damaged` is set when a C
// conversion would read a number from a word that is no plain decimal
// number ("0x8", "8abc").
long ToLong(const std::string &word, bool &damaged) {
  if (!IsNumberWord(word.data(), word.size())) {
    damaged = damaged || IsDamagedNumber(word.data(), word.size());
    return 0;
  }
  double v = 0.0;
  ReadNumberWord(word.data(), word.size(), v);
  if (!std::isfinite(v) || std::fabs(v) > 1e12) return 0;
  return static_cast<long>(v);
}

}  // namespace

int readMDLstream(FILE *file, Scene &scene) {
  Crystal &phase = structtext::PhaseAt(scene, 0);
  structtext::MarkMolecule(phase);
  phase.title_ = "MDL molfile";
  char line[kLineSize];
  dbtext::NextLine(file, line, kLineSize);
  if (dbtext::IsDataLine(line)) phase.title_ = line;
  dbtext::NextLine(file, line, kLineSize);
  dbtext::NextLine(file, line, kLineSize);
  bool found = false;
  while (dbtext::NextLine(file, line, kLineSize))
    if (dbtext::IsDataLine(line)) {
      found = true;
      break;
    }
  if (!found) return -1;
  // The counts are fixed fields: atoms in columns 1-3, bonds in 4-6. A
  // counts line whose numbers moved out of those columns gives other
  // counts than the file's tables hold, which the tables below show (an
  // atom line where a bond line belongs, or a bond line after the last
  // bond): such a file is refused naming its counts line, not read with
  // the bonds its columns happened to count.
  const long countsLine = LastLineNumber(file);
  long atoms, bonds;
  if (!Field3(line, 1, file, "atom count", atoms) ||
      !Field3(line, 4, file, "bond count", bonds))
    return -1;
  if (atoms > structtext::kMaxAtoms) {
    structtext::ReportTooManyAtoms(atoms);
    return -1;
  }
  const unsigned long first = phase.sites_.size();
  // The counts come from the file, and the atom table must fill its count:
  // each atom a line with three finite coordinates and a symbol in their
  // columns.
  for (long i = 0; i < atoms; i++) {
    float x[3];
    std::string symbol;
    const bool read = dbtext::NextLine(file, line, kLineSize);
    if (!read || !AtomColumns(line, x, symbol)) {
      // x, y and z take columns 1 to 30, the symbol 32 to 34.
      IO::SetColumnsProblem(read ? LastLineNumber(file) : 0, 1, 34,
                            "its counts line names %ld atoms, but atom %ld does not have a line of three "
                            "finite coordinates and a symbol in their columns (1-30 and 32-34).",
                            atoms, i + 1);
      return -1;
    }
    XSite &site = dbtext::AppendSite(phase);
    site.SetSymbol(symbol.c_str());
    for (int k = 0; k < 3; k++) site.xyz_[k] = x[k];
  }
  const unsigned long count = phase.sites_.size() - first;
  structtext::NumberLabels(phase.sites_, first, count);
  // The bond table must fill its count too (a file that ends first was
  // cut); a partner outside the atom table drops its bond, but a bond line
  // must give both atom numbers.
  for (long i = 0; i < bonds; i++) {
    if (!dbtext::NextLine(file, line, kLineSize)) {
      IO::SetReadProblem("Its counts line names %ld bonds, but the file ends after %ld.", bonds, i);
      return -1;
    }
    float x[3];
    std::string symbol;
    if (AtomColumns(line, x, symbol)) {
      IO::SetColumnsProblem(countsLine, 1, 6, "its counts line names %ld atoms, but line %ld after them holds one "
                            "more atom.", atoms, LastLineNumber(file));
      return -1;
    }
    long a, b;
    if (!Field3(line, 1, file, "first atom of the bond", a) ||
        !Field3(line, 4, file, "second atom of the bond", b))
      return -1;
    // (a blank or text there is no bond: the line of a bond that moved out
    // of its columns, or "M  END" where the counts line names one bond
    // more than the table holds)
    const std::string text(line);
    for (int k = 0; k < 2; k++) {
      double v;
      if (!fixedcol::WholeNumber(fixedcol::Columns(text, 1 + 3 * static_cast<size_t>(k), 3 + 3 * static_cast<size_t>(k)),
                                 v)) {
        IO::SetColumnsProblem(LastLineNumber(file), 1 + 3 * k, 3 + 3 * k,
                              "bond %ld of the %ld its counts line names gives no %s atom in columns %d-%d.", i + 1,
                              bonds, k == 0 ? "first" : "second", 1 + 3 * k, 3 + 3 * k);
        return -1;
      }
    }
    AddBond(phase, first, count, a, b);
  }
  // After the bond table come the property lines ("M  END"): a bond line
  // there is a bond the counts line left out.
  if (dbtext::NextLine(file, line, kLineSize) && LooksLikeBond(line, count)) {
    IO::SetColumnsProblem(countsLine, 1, 6, "its counts line names %ld bonds, but line %ld after them holds one "
                          "more bond.", bonds, LastLineNumber(file));
    return -1;
  }
  return count > 0 ? 0 : -1;
}

int readMDLfile(const std::string &path, Scene &scene) {
  return ReadFromPath(path, -3, [&](FILE *file) { return readMDLstream(file, scene); });
}

int readMOLDAstream(FILE *file, Scene &scene) {
  Crystal &phase = structtext::PhaseAt(scene, 0);
  structtext::MarkMolecule(phase);
  std::string line;
  get_line_mb(line, file);
  phase.title_ = line;
  std::string w[4];
  if (!more_lines(file)) return -1;
  get_line_mb(line, file);
  bool damaged = false;
  const long atoms = Words(line, w, 1) == 1 ? ToLong(w[0], damaged) : 0;
  if (damaged) {
    IO::SetLineProblem(LastLineNumber(file), "the atom count \"%.20s\" is no number.", w[0].c_str());
    return -1;
  }
  if (atoms > structtext::kMaxAtoms) {
    structtext::ReportTooManyAtoms(atoms);
    return -1;
  }
  const unsigned long first = phase.sites_.size();
  bool complete = true;
  bool lastRead = true;  // the line of the atom that did not read is in `line`
  for (long i = 0; i < atoms; i++) {
    float x[3];
    if (!more_lines(file)) {
      complete = false;
      lastRead = false;
      break;
    }
    get_line_mb(line, file);
    const int n = Words(line, w, 4);
    bool ok = n >= 3;
    for (int k = 0; ok && k < 3; k++) ok = ToFloat(w[k], x[k]);
    if (!ok) {
      complete = false;
      break;
    }
    // An atom line is x, y, z and the atomic number, nothing less and
    // nothing more: a line without its number is cut (it once became a
    // carbon atom), and one with a fifth word is none of this layout.
    if (n < 4 || WordCount(line) > 4) {
      IO::SetLineProblem(LastLineNumber(file),
                         "atom %lu has %s words; its line is x, y, z and the atomic number.",
                         phase.sites_.size() - first + 1, n < 4 ? "three" : "more than four");
      return -1;
    }
    long z = ToLong(w[3], damaged);
    // Text where the atomic number belongs ("abc", "-") is a damaged one,
    // no carbon.
    if (damaged || !IsNumberWord(w[3].data(), w[3].size())) {
      IO::SetLineProblem(LastLineNumber(file), "atom %lu gives the atomic number \"%.20s\", which is no number.",
                         phase.sites_.size() - first + 1, w[3].c_str());
      return -1;
    }
    // An atomic number 0 stands for carbon.
    if (z == 0) z = 6;
    XSite &site = dbtext::AppendSite(phase);
    site.SetSymbol(ElementSymbol(z > 0 && z < 100000 ? static_cast<int>(z) : -1));
    for (int k = 0; k < 3; k++) site.xyz_[k] = x[k];
  }
  // The atom count must be filled, each atom with three finite coordinates:
  // a file that ends early was cut.
  if (!complete || atoms < 1) {
    IO::SetLineProblem(!complete && lastRead ? LastLineNumber(file) : 0,
                       "its count names %ld atoms, but atom %lu does not have a line of three finite coordinates.",
                       atoms, phase.sites_.size() - first + 1);
    return -1;
  }
  const unsigned long count = phase.sites_.size() - first;
  structtext::NumberLabels(phase.sites_, first, count);
  // The bond table is optional; when it is there it must fill its count
  // with lines of two atom numbers (a file that ends first was cut). A
  // partner outside the atom table drops its bond.
  if (more_lines(file)) {
    get_line_mb(line, file);
    const long bonds = Words(line, w, 1) == 1 ? ToLong(w[0], damaged) : 0;
    if (damaged) {
      IO::SetLineProblem(LastLineNumber(file), "the bond count \"%.20s\" is no number.", w[0].c_str());
      return -1;
    }
    for (long i = 0; i < bonds; i++) {
      const bool read = more_lines(file);
      if (read) get_line_mb(line, file);
      if (!read || Words(line, w, 2) != 2) {
        IO::SetLineProblem(read ? LastLineNumber(file) : 0,
                           "it names %ld bonds, but bond %ld does not have a line of two atom numbers.", bonds,
                           i + 1);
        return -1;
      }
      const long a = ToLong(w[0], damaged), b = ToLong(w[1], damaged);
      if (damaged || !IsNumberWord(w[0].data(), w[0].size()) ||
          !IsNumberWord(w[1].data(), w[1].size())) {
        IO::SetLineProblem(LastLineNumber(file), "bond %ld does not have a line of two atom numbers.", i + 1);
        return -1;
      }
      AddBond(phase, first, count, a, b);
    }
  }
  return 0;
}

int readMOLDAfile(const std::string &path, Scene &scene) {
  return ReadFromPath(path, -3, [&](FILE *file) { return readMOLDAstream(file, scene); });
}
