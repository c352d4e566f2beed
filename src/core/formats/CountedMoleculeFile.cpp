/*
 * Reads the atom count that opens a text file, then hands out the lines after it. The constructor
 * consumes the first line, so later reads start at the second. A missing or unusable count sets
 * error_ to -1.
 */
#include "core/formats/CountedMoleculeFile.h"

#include <cstdlib>
#include <string>

#include "core/util/IO.h"
#include "core/util/NumberWords.h"
#include "core/util/TextScanner.h"

CountedMoleculeFile::CountedMoleculeFile(FILE *file, size_t lineSize)
    : scanner_(new TextScanner(file)), lineSize_(lineSize) {
  std::string line;
  if (!Line(line)) {
    error_ = -1;
    return;
  }
  // The count is the first word, a whole number: "2.5" or "1.2.3" counts
  // no atoms (not 2 or 1).
  const char *p = line.c_str();
  while (*p == ' ' || *p == '\t') p++;
  const char *e = p;
  while (*e && *e != ' ' && *e != '\t') e++;
  const size_t n = static_cast<size_t>(e - p);
  if (ReadIntegerWord(p, n, count_)) return;
  error_ = -1;
  // Other words, such as a plain title, set error_ without reporting a line problem.
  if (IsNumberWord(p, n) || IsDamagedNumber(p, n))
    IO::SetLineProblem(1, "the atom count %.40s is no whole number.", std::string(p, n).c_str());
}

CountedMoleculeFile::~CountedMoleculeFile() = default;

bool CountedMoleculeFile::Line(std::string &line) {
  return scanner_ && scanner_->Line(line, lineSize_);
}

// The constructor checks no lower bound, so a count of 0 is refused only here.
bool CountedMoleculeFile::CountNamesAtoms() const {
  if (count_ >= 1) return true;
  IO::SetLineProblem(1, "the atom count %ld names no atoms.", count_);
  return false;
}

long CountedMoleculeFile::LastLineNumber() const { return scanner_ ? scanner_->LastLineNumber() : 0; }

// i is the number of atom lines already read: failing at i = 3 with count_ 5 reports "only 3".
bool CountedMoleculeFile::AtomLine(std::string &line, long i) {
  if (Line(line)) return true;
  IO::SetReadProblem("Its first line counts %ld atoms, but it holds only %ld.", count_, i);
  return false;
}
