#include "core/util/LineNumbers.h"
#include "core/formats/AsseFile.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/formats/SmallFormats.h"
#include "core/formats/StructureText.h"
#include "core/model/Crystal.h"
#include "core/scene/Scene.h"
#include "core/util/FileHandle.h"
#include "core/util/IO.h"
#include "core/util/TextSource.h"
#include "core/util/Units.h"
#include "core/util/TextScanner.h"

namespace {

const size_t kLineSize = 256;  // longer lines are cut

// Where a keyword, written in lower or in upper case, starts in the line.
size_t Find(const std::string &line, const char *lower, const char *upper) {
  size_t at = line.find(lower);
  if (at == std::string::npos) at = line.find(upper);
  return at;
}
bool Has(const std::string &line, const char *lower, const char *upper) {
  return Find(line, lower, upper) != std::string::npos;
}

// Three numbers from `offset` characters after the keyword's start into v;
// numbers that cannot be read keep their values. False, with the problem
// named, for a word that only starts a number ("0x1p2", "10.2abc").
bool ReadThree(const std::string &line, size_t at, size_t offset, float *v, long lineNumber) {
  if (at + offset > line.size()) return true;
  std::string word;
  if (structtext::DamagedNumberWord(line.c_str() + at + offset, 0, 3, word) >= 0) {
    IO::SetLineProblem(lineNumber, "the lattice value \"%s\" is no plain decimal number.", word.c_str());
    return false;
  }
  float x[3];
  const size_t n = ReadLineNumbers(line.c_str() + at + offset, x, 3);
  for (size_t k = 0; k < n; k++) v[k] = x[k];
  return true;
}

// The centring letter of a lattice type ("FCC", "BCC", "CXY", "HEX"):
// the character five places after the keyword's start and the two after it.
void ReadType(const std::string &line, size_t at, char *symbol) {
  if (at + 5 >= line.size()) return;
  const char c = line[at + 5];
  const std::string next = line.substr(at + 6, 2);
  char letter = 0;
  if (c == 'B' || c == 'I')
    letter = 'I';
  else if (c == 'C' && next == "XY")
    letter = 'C';
  else if (c == 'C' && next == "YZ")
    letter = 'A';
  else if (c == 'C' && next == "XZ")
    letter = 'B';
  else if (c == 'F')
    letter = 'F';
  else if (c == 'H' || c == 'P')
    letter = 'P';
  else if (c == 'R')
    letter = 'R';
  if (letter) symbol[0] = letter;
}

struct AtomLine {
  std::string name;
  bool cartesian;
  float x[3];
};

}  // namespace

int readASSEstream(FILE *file, Scene &scene) {
  TextScanner s(file);
  Crystal &phase = structtext::PhaseAt(scene, 0);
  UnitCell &cell = phase.cell_;
  phase.title_ = "ASSE file";
  enum { OUTSIDE, LATTICE, ATOMS } block = OUTSIDE;
  std::vector<AtomLine> atoms;
  std::string line;
  while (s.Line(line, kLineSize)) {
    if (block == OUTSIDE) {
      if (Has(line, "atoms", "ATOMS"))
        block = ATOMS;
      else if (Has(line, "lattice", "LATTICE"))
        block = LATTICE;
      continue;
    }
    if (block == LATTICE) {
      // The keywords are tested in this order and the last one found is
      // the one that counts ("alat 10 10 10 end" only ends the block).
      enum { NONE, TYPE, ALAT, ANGLE, END } key = NONE;
      size_t at = std::string::npos, k;
      if ((k = Find(line, "type", "TYPE")) != std::string::npos) key = TYPE, at = k;
      if ((k = Find(line, "alat", "ALAT")) != std::string::npos) key = ALAT, at = k;
      if ((k = Find(line, "angle", "ANGLE")) != std::string::npos) key = ANGLE, at = k;
      if (Has(line, "end", "END")) key = END;
      if (key == TYPE) ReadType(line, at, cell.spgName_);
      if (key == ALAT && !ReadThree(line, at, 4, cell.cellParam_, s.LastLineNumber())) return -1;
      if (key == ANGLE && !ReadThree(line, at, 5, cell.cellParam_ + 3, s.LastLineNumber())) return -1;
      if (key == END) block = OUTSIDE;
      continue;
    }
    // The atoms block.
    if (Has(line, "end", "END")) {
      block = OUTSIDE;
      continue;
    }
    if (!HasLetterOrDigit(line) || line[0] == '#') continue;
    // An atom line: a name, a coordinate kind and three numbers.
    AtomLine atom{std::string(), false, {0, 0, 0}};
    std::string words[5];
    const int n = structtext::SplitWords(line.c_str(), words, 5);
    for (int k = 2; k < 5; k++) {
      double x = 0.0;
      if (k < n && ReadNumberWord(words[k].data(), words[k].size(), x) && std::isfinite((float)x)) {
        atom.x[k - 2] = (float)x;
        continue;
      }
      if (k < n)
        IO::SetLineProblem(s.LastLineNumber(), "the coordinate \"%.40s\" is no plain decimal number a float holds.",
                           words[k].c_str());
      else
        IO::SetLineProblem(s.LastLineNumber(), "the atom line holds %d words, not a name, a coordinate kind and "
                           "three coordinates.", n);
      return -1;
    }
    atom.name = words[0];
    const std::string &kind = words[1];
    // Cartesian lengths are divided by the edges as read so far.
    atom.cartesian = kind.find("xyz") != std::string::npos;
    for (int k = 0; atom.cartesian && k < 3; k++) atom.x[k] /= cell.cellParam_[k];
    atoms.push_back(atom);
  }
  for (int k = 0; k < 3; k++) cell.cellParam_[k] *= units::kBohrShortSingle;

  const unsigned long first = phase.sites_.size();
  for (const AtomLine &atom : atoms) {
    std::unique_ptr<XSite> site(new XSite);
    for (int k = 0; k < 3; k++) site->xyz_[k] = atom.x[k];
    // The name's first two characters, the first in upper case; a name
    // that does not begin with a letter gives no symbol.
    char symbol[3] = {0, 0, 0};
    if (std::isalpha(static_cast<unsigned char>(atom.name[0]))) {
      symbol[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(atom.name[0])));
      symbol[1] = atom.name.size() > 1 ? atom.name[1] : '\0';
    }
    site->SetSymbol(symbol);
    phase.sites_.add(site.release());
  }
  structtext::NumberLabels(phase.sites_, first, phase.sites_.size() - first);

  // An edge of zero (or one that is not a number) gives no structure.
  for (unsigned long i = first; i < phase.sites_.size(); i++)
    for (int k = 0; k < 3; k++)
      if (!std::isfinite(phase.sites_[i]->xyz_[k]) || !(cell.cellParam_[k] > 0.0f)) {
        phase.sites_.clear();
        return -1;
      }
  return 0;
}

int readASSEfile(const std::string &path, Scene &scene) {
  return ReadFromPath(path, [&](FILE *file) { return readASSEstream(file, scene); });
}
