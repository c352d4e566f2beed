// The molecule files whose first line begins with the number of atoms that
// follow (Chem3D, XYZ), open for reading line by line.
#pragma once

#include <memory>
#include <string>

#include "core/util/FileHandle.h"

class TextScanner;

class CountedMoleculeFile {
 public:
  // Opens the file and reads the atom count from the start of its first
  // line; every line is cut to lineSize - 1 characters (the rest of a longer
  // line is not read).
  CountedMoleculeFile(const std::string &path, size_t lineSize);
  ~CountedMoleculeFile();
  CountedMoleculeFile(const CountedMoleculeFile &) = delete;
  CountedMoleculeFile &operator=(const CountedMoleculeFile &) = delete;

  // 0 when the count was read; -4 when the file does not exist, -3 when it
  // cannot be read, -1 when it has no first line or that line does not
  // start with a decimal number.
  int error() const { return error_; }
  // The count as written (it may be negative or far more than the lines
  // the file holds).
  long count() const { return count_; }
  // The next line after those read so far; false at the end of the file.
  bool Line(std::string &line);
  // False, with the problem named, when the count names no atoms.
  bool CountNamesAtoms() const;
  // The line of atom i (0-based) of the count; false, with the problem
  // named, when the file ends before it (a file cut short).
  bool AtomLine(std::string &line, long i);
  // For messages: the number (from 1) of the line read last.
  long LastLineNumber() const;

 private:
  FileHandle file_;
  std::unique_ptr<TextScanner> scanner_;
  size_t lineSize_;
  long count_ = 0;
  int error_ = 0;
};
