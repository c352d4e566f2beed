// The element of a PDB atom record, from its element columns or its atom
// name.
#include "core/formats/PdbElements.h"

#include <cctype>
#include <cstdlib>
#include <string>

#include "core/formats/ElementFromLabel.h"
#include "core/formats/FixedColumns.h"
#include "core/formats/StructureText.h"
#include "core/model/ElementSymbols.h"
#include "core/model/XSite.h"
#include "core/util/IO.h"

namespace {

using fixedcol::Columns;

bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The element symbol written by one or two letters in any case ("FE", "fe",
// "Fe" give Fe); false when they name no element.
bool ElementOfLetters(char first, char second, char symbol[3]) {
  if (!IsLetter(first) || (second && !IsLetter(second))) return false;
  symbol[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(first)));
  symbol[1] = second ? static_cast<char>(std::tolower(static_cast<unsigned char>(second))) : '\0';
  symbol[2] = '\0';
  return IsElementSymbol(symbol);
}

// The element that an atom name of columns 13 to 16 stands for, as the
// format lays names out: the symbol takes columns 13 and 14, right-aligned,
// so " CA " is a carbon and "CA  " a calcium, " HG " a hydrogen and "HG  "
// mercury. A digit before the symbol ("1HG2") or after a one-letter symbol
// ("C210", "H12 ") marks a one-letter symbol; a name that fills all four
// columns and starts with H or D is hydrogen or deuterium ("HG21", "HE21",
// "H5'1"; the metals He, Hg, Hf, Ho never carry such names). Names that
// follow none of this ("HA  ", "OXT ", " MG ") give the first letter when
// it is an element, else the first two. False when no element follows.
bool ElementOfAtomName(std::string name, char symbol[3]) {
  name.resize(4, ' ');
  const char a = name[0], b = name[1];
  if (a == ' ' || IsDigit(a)) {
    if (ElementOfLetters(b, '\0', symbol)) return true;
  } else if (IsDigit(b)) {
    if (ElementOfLetters(a, '\0', symbol)) return true;
  } else {
    if (name[3] != ' ' && (a == 'H' || a == 'h' || a == 'D' || a == 'd')) return ElementOfLetters(a, '\0', symbol);
    if (ElementOfLetters(a, b, symbol)) return true;
  }
  const size_t i = name.find_first_not_of(" 0123456789");
  if (i == std::string::npos || !IsLetter(name[i])) return false;
  if (ElementOfLetters(name[i], '\0', symbol)) return true;
  return i + 1 < name.size() && ElementOfLetters(name[i], name[i + 1], symbol);
}

}  // namespace

// The element of an ATOM or HETATM record: columns 77 and 78 when they
// hold it, else the atom name. A symbol there ("FE", " C") must name an
// element and end in column 78 (a letter in column 79 belongs to a shifted
// line), but for a two-letter symbol written one column to the right. An
// atomic number there ("26") is that element unless column 79
// continues it: old files number their lines in columns 73 to 80
// ("1GDR 109"). Blank columns leave the element to the name. False, with
// the problem named, when no element follows.
bool SetPdbElement(XSite &site, const std::string &line, long lineNumber) {
  const std::string field = Columns(line, 77, 78);
  const char next = line.size() >= 79 ? line[78] : ' ';
  const char after = line.size() >= 80 ? line[79] : ' ';
  const size_t b = field.find_first_not_of(' ');
  char symbol[3] = {0, 0, 0};
  // Some simulation codes write a two-letter symbol one column to the
  // right (" Si" in columns 77 to 79, the line's end or a blank after it):
  // the field is read from column 77 with its blanks skipped.
  if (b == 1 && IsLetter(field[1]) && IsLetter(next) && (after == ' ' || line.size() < 80) &&
      ElementOfLetters(field[1], next, symbol)) {
    site.SetSymbol(symbol);
    return true;
  }
  if (b != std::string::npos) {
    const std::string word = field.substr(b, field.find_last_not_of(' ') + 1 - b);
    if (IsLetter(word[0])) {
      // X (and the X1, X2, ... of several) names a species of no known
      // element, as this system and others write dummy atoms.
      const char *placeholder = IsLetter(next) ? nullptr : PlaceholderName(word.c_str());
      if (placeholder) {
        site.SetSymbol(placeholder);
        return true;
      }
      if (word.find(' ') != std::string::npos || IsLetter(next) ||
          !ElementOfLetters(word[0], word.size() > 1 ? word[1] : '\0', symbol)) {
        IO::SetColumnsProblem(lineNumber, 77, 78, "the element \"%.3s\" names no element:\n%.80s",
                              Columns(line, 77, 79).c_str(), line.c_str());
        return false;
      }
      site.SetSymbol(symbol);
      return true;
    }
    bool number = true;
    for (char c : word) number = number && IsDigit(c);
    // Digits that run on into column 79 (and are no charge such as "2+")
    // are a line number.
    const bool lineNumberField = IsDigit(next) && after != '+' && after != '-';
    if (number && !lineNumberField) {
      const int z = std::atoi(word.c_str());
      if (z < 1 || z > 118) {
        IO::SetColumnsProblem(lineNumber, 77, 78, "the atomic number %d names no element (1 to 118):\n%.80s", z,
                              line.c_str());
        return false;
      }
      site.SetSymbol(ElementSymbol(z));
      return true;
    }
    if (!number) {
      IO::SetColumnsProblem(lineNumber, 77, 78, "\"%s\" is no element:\n%.80s", word.c_str(), line.c_str());
      return false;
    }
  }
  const std::string name = Columns(line, 13, 16);
  if (!ElementOfAtomName(name, symbol)) {
    IO::SetColumnsProblem(lineNumber, 13, 16,
                          "no element follows from the atom name \"%s\", and columns 77 and 78 give none:\n%.80s",
                          name.c_str(), line.c_str());
    return false;
  }
  site.SetSymbol(symbol);
  return true;
}
