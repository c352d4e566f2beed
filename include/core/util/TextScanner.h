// Fast reading of large numeric text files: a buffered scanner over an open
// stdio stream that reads numbers the way the C conversions "%f", "%d" and
// "%g" do (leading white space skipped, a number ends where its text ends,
// so "-1.0E+00-2.0E+00" is two numbers), and whole lines with LF, CR or CR LF
// endings. Grids of tens of millions of values are read at disk speed
// instead of one library conversion per value. A UTF-8 byte-order mark at
// the start of the file is passed over.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

class TextScanner {
 public:
  // Reads fp from its current position on; the caller keeps and closes it.
  explicit TextScanner(FILE *fp);

  // Skips blanks, tabs and line ends (a white-space directive of scanf).
  void SkipSpace();
  // Reads the rest of the current line into out (at most maxLen - 1
  // characters are kept, the rest of the line is skipped). False at the end
  // of the file with nothing read.
  bool Line(std::string &out, size_t maxLen = 4096);
  bool SkipLine();
  // A number after optional white space. On failure nothing is consumed
  // beyond the white space and false is returned. A number that runs into a
  // letter, a second point or a comma ("1.5e", "2.5x", "0,5": a comma
  // separates no numbers of the files read so) is no number; the float form
  // also refuses values that are not finite in single precision.
  bool Number(double &v);
  bool Number(float &v);
  // Skips blanks and tabs; true when the current line ends there (a line
  // end or the end of the file follows). Nothing else is consumed.
  bool AtLineEnd();
  // A run of non-space characters after optional white space (scanf "%s"),
  // of which at most maxLen - 1 are kept. False at the end of the file.
  bool Word(std::string &out, size_t maxLen = 4096);
  // A decimal integer after optional white space; one that runs into a
  // letter, a point or a comma ("2.5", "4x", "2,5") is none.
  bool Integer(long &v);
  bool Integer(int &v);
  // Bytes left between the read position and the end of the file (an upper
  // bound of what can still be read; -1 when the size is unknown).
  long long Remaining() const;
  // The byte of the file the scanner stands at.
  long long Offset() const;
  // For messages: the number (from 1) of the line that ends at `offset` (or
  // holds it); LastLineNumber: of the line Line or SkipLine has just read.
  // The file is read again up to there (0 when it cannot be).
  long LineNumberAt(long long offset) const;
  long LastLineNumber() const;
  bool AtEnd();

 private:
  bool Fill(size_t want);  // makes at least `want` bytes available if the file has them

  FILE *fp_;
  std::vector<char> buf_;
  size_t pos_ = 0, end_ = 0;
  bool eof_ = false;
  long long fileSize_ = -1;
  long long consumed_ = 0;  // bytes of the file before buf_[0]
  long long start_ = 0;
};
