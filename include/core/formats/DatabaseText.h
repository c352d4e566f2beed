// Line-oriented pieces shared by the readers of database and program
// formats whose records sit in fixed columns or start with a keyword
// (CrystalMaker text, CSSR, CRY, GSAS experiment, MDL molfile, MOLDA,
// MINCRYST).
#pragma once

#include <cstdio>
#include <cstddef>
#include <string>

#include "core/util/FileHandle.h"

class Crystal;
class XSite;

namespace dbtext {

// Reads the next line into buf, keeping at most size - 1 characters (the
// rest of a longer line is dropped). False at the end of the file, with buf
// empty.
bool NextLine(FILE *file, char *buf, int size);
// The same, counting the lines read in lineNumber (for messages that name
// the line: it holds the number of the line in buf afterwards).
bool NextLine(FILE *file, char *buf, int size, long &lineNumber);
// A line that holds an ASCII letter or digit.
bool HasLetterOrDigit(const char *line);
// A line that holds an ASCII letter or digit and does not begin with '#'.
bool IsDataLine(const char *line);
// The line from column col (counted from 1) on; "" when it is shorter.
const char *FromColumn(const char *line, int col);
// The number from column col on (leading blanks skipped), a whole word: a
// blank, a tab or the line's end follows it. False, with v unchanged, when
// there is none, more is glued to it ("1.5x", "0,5") or it is not finite.
bool NumberAt(const char *line, int col, float &v);
// The same for a decimal integer ("%d").
bool IntegerAt(const char *line, int col, long &v);
// The first word from column col on, at most maxLen characters of it.
std::string WordAt(const char *line, int col, size_t maxLen);
// True when every value is finite.
bool AllFinite(const float *v, int n);
// Appends a site with the defaults of a new site to the phase.
XSite &AppendSite(Crystal &phase);

// Reads the fields of a line from its start in turn, as a record's layout
// gives them (the counterpart of a scanf format): integers, numbers, words
// and literal characters, with blanks between. Numbers and integers are
// decimal (core/util/NumberWords.h); a field that is not there or not of
// its kind fails, and the fields after it are not read.
class Fields {
 public:
  explicit Fields(const char *line) : p_(line) {}
  // An integer (a sign and digits).
  bool Integer(long *v = nullptr);
  // A decimal number, as a float.
  bool Number(float *v = nullptr);
  // Up to `max` characters of a word (into out, of max + 1 characters).
  bool Word(size_t max, char *out = nullptr);
  // The character c, after blanks when `blanks` is set.
  bool Literal(char c, bool blanks = true);
  // Passes over n characters, whatever they are (false at the end).
  bool Skip(size_t n);

 private:
  void Blanks();
  const char *p_;
};

}  // namespace dbtext
