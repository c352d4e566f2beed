#include "core/formats/CountedMoleculeFile.h"

#include <cstdlib>
#include <string>

#include "core/formats/StructureText.h"
#include "core/util/IO.h"
#include "core/volume/TextScanner.h"

CountedMoleculeFile::CountedMoleculeFile(const std::string &path, size_t lineSize)
    : lineSize_(lineSize) {
  file_ = structtext::OpenForReading(path, error_);
  if (!file_) return;
  scanner_.reset(new TextScanner(file_.get()));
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
