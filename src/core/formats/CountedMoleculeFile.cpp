#include "core/formats/CountedMoleculeFile.h"

#include <cstdlib>
#include <string>

#include "core/util/IO.h"
#include "core/util/TextScanner.h"

CountedMoleculeFile::CountedMoleculeFile(FILE *file, size_t lineSize)
    : scanner_(new TextScanner(file)), lineSize_(lineSize) {
  std::string line;
  if (!Line(line)) {
    error_ = -1;
    return;
  }
  char *end;
  count_ = std::strtol(line.c_str(), &end, 10);
  if (end == line.c_str()) error_ = -1;
}

CountedMoleculeFile::~CountedMoleculeFile() = default;

bool CountedMoleculeFile::Line(std::string &line) {
  return scanner_ && scanner_->Line(line, lineSize_);
}

bool CountedMoleculeFile::CountNamesAtoms() const {
  if (count_ >= 1) return true;
  IO::SetLineProblem(1, "the atom count %ld names no atoms.", count_);
  return false;
}

long CountedMoleculeFile::LastLineNumber() const { return scanner_ ? scanner_->LastLineNumber() : 0; }

bool CountedMoleculeFile::AtomLine(std::string &line, long i) {
  if (Line(line)) return true;
  IO::SetReadProblem("Its first line counts %ld atoms, but it holds only %ld.", count_, i);
  return false;
}
