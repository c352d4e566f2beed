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
#include "core/util/LineNumbers.h"
#include "core/util/TextSource.h"
#include "core/util/Units.h"
#include "core/util/TextScanner.h"

namespace {

// Lines are read whole: a line of long numbers is not cut.
const size_t kLineSize = std::string::npos;

bool SameWord(const std::string &word, const char *key) {
  if (word.size() != std::strlen(key)) return false;
  for (size_t k = 0; k < word.size(); k++)
    if (std::tolower(static_cast<unsigned char>(word[k])) != key[k]) return false;
  return true;
}

// The index of the first word that is the keyword (given in lower case),
// written in any case ("alat", "ALAT", "Alat"): a keyword is a whole word,
// never part of a longer one ("prototype", "weekend"). -1 when none is.
long Find(const std::vector<std::string> &words, const char *key) {
  for (size_t k = 0; k < words.size(); k++)
    if (SameWord(words[k], key)) return static_cast<long>(k);
  return -1;
}
bool Has(const std::vector<std::string> &words, const char *key) { return Find(words, key) >= 0; }

// Up to three numbers after the keyword (word `at`) into v: the values are
// read up to the first word that is no number, and those not given keep
// their values ("alat 12" changes a alone). False, with the problem named,
// when no number follows the keyword, or a word only starts a number
// ("0x1p2", "10.2abc", "1.2.3").
bool ReadThree(const std::vector<std::string> &words, long at, float *v, long lineNumber) {
  float x[3];
  size_t n = 0;
  for (size_t k = static_cast<size_t>(at) + 1; k < words.size() && n < 3; k++) {
    const std::string &w = words[k];
    double d = 0.0;
    if (ReadNumberWord(w.data(), w.size(), d)) {
      if (!std::isfinite(static_cast<float>(d))) {
        IO::SetLineProblem(lineNumber, "the lattice value \"%.40s\" is beyond the range of a float.", w.c_str());
        return false;
      }
      x[n++] = static_cast<float>(d);
      continue;
    }
    if (IsDamagedNumber(w.data(), w.size()) || n == 0) {
      IO::SetLineProblem(lineNumber, "the %s value \"%.40s\" is no plain decimal number.",
                         words[static_cast<size_t>(at)].c_str(), w.c_str());
      return false;
    }
    break;
  }
  if (n == 0) {
    IO::SetLineProblem(lineNumber, "the %s line gives no value.", words[static_cast<size_t>(at)].c_str());
    return false;
  }
  for (size_t k = 0; k < n; k++) v[k] = x[k];
  return true;
}

// The centring letter of a lattice type, the word after the keyword
// ("FCC", "BCC", "CXY", "HEX", in either case): its first character and the
// two after it.
void ReadType(const std::vector<std::string> &words, long at, char *symbol) {
  if (static_cast<size_t>(at) + 1 >= words.size()) return;
  std::string type = words[static_cast<size_t>(at) + 1];
  for (char &ch : type) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  const char c = type[0];
  const std::string next = type.substr(1, 2);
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
    // Keywords are whole words anywhere in the line, in any case.
    const std::vector<std::string> words = LineWords(line.c_str());
    if (block == OUTSIDE) {
      if (Has(words, "atoms"))
        block = ATOMS;
      else if (Has(words, "lattice"))
        block = LATTICE;
      continue;
    }
    if (block == LATTICE) {
      // The keywords are tested in this order and the last one found is
      // the one that counts ("alat 10 10 10 end" only ends the block).
      enum { NONE, TYPE, ALAT, ANGLE, END } key = NONE;
      long at = -1, k;
      if ((k = Find(words, "type")) >= 0) key = TYPE, at = k;
      if ((k = Find(words, "alat")) >= 0) key = ALAT, at = k;
      if ((k = Find(words, "angle")) >= 0) key = ANGLE, at = k;
      if (Has(words, "end")) key = END;
      if (key == TYPE) ReadType(words, at, cell.spgName_);
      if (key == ALAT && !ReadThree(words, at, cell.cellParam_, s.LastLineNumber())) return -1;
      if (key == ANGLE && !ReadThree(words, at, cell.cellParam_ + 3, s.LastLineNumber())) return -1;
      if (key == END) block = OUTSIDE;
      continue;
    }
    // The atoms block.
    if (Has(words, "end")) {
      block = OUTSIDE;
      continue;
    }
    if (!HasLetterOrDigit(line) || words[0][0] == '#') continue;
    // An atom line: a name, a coordinate kind and three numbers.
    AtomLine atom{std::string(), false, {0, 0, 0}};
    const int n = words.size() < 5 ? static_cast<int>(words.size()) : 5;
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
