// The molecule files whose first line begins with the number of atoms that
// follow (Chem3D, XYZ), read line by line from an open stream.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

class TextScanner;

class CountedMoleculeFile {
 public:
  // Reads the atom count from the start of the first line of `file`, read
  // from where it stands on (the caller keeps and closes it); every line is
  // cut to lineSize - 1 characters (the rest of a longer line is not read).
  CountedMoleculeFile(FILE *file, size_t lineSize);
  ~CountedMoleculeFile();
  CountedMoleculeFile(const CountedMoleculeFile &) = delete;
  CountedMoleculeFile &operator=(const CountedMoleculeFile &) = delete;

  // 0 when the count was read; -1 when the stream has no first line or that
  // line does not start with a decimal number.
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
  std::unique_ptr<TextScanner> scanner_;
  size_t lineSize_;
  long count_ = 0;
  int error_ = 0;
};
