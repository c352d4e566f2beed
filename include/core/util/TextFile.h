// Line readers and small text utilities shared by every reader of the core.
//
// A line ends at LF, at CR or at CR LF (one ending); the ending is consumed
// and not stored. End of file ends the last line. A UTF-8 byte-order mark
// at the very start of a file is no part of its first line.
#pragma once

#include <cstdio>
#include <string>

// Reads one line into buf, keeping at most size-1 characters (the rest of a
// longer line is dropped) and always terminating it. Returns buf.
char *get_line(char *buf, int size, FILE *file);
// The same without a length limit; returns the length of the line.
unsigned long get_line(std::string &line, FILE *file);
unsigned long get_line_mb(std::string &line, FILE *file);
unsigned long fgets(std::string &line, FILE *file);
// True when a further get_line would read anything: not at end of file.
bool more_lines(FILE *file);
void skipLines(FILE *file, int n);
// Passes over a UTF-8 byte-order mark when the stream stands at the start
// of the file and one is there; true when it did. For readers that do not
// begin with a line reader (which passes over the mark by itself).
bool SkipByteOrderMark(FILE *file);
// For messages: the number (from 1) of the line that ends at byte `offset`
// of the file, or that holds it; LastLineNumber: of the line a line reader
// has just read. The file is read again from its start up to there and the
// position kept; 0 when the stream cannot be repositioned.
long LineNumberAt(FILE *file, long long offset);
long LastLineNumber(FILE *file);

// Used by the tests only, as is strcspns: text helpers, which no reader calls.
void Up2Lo(char *s);
void Up2Lo(char *s, const char *stops);
unsigned long strcspns(const char *s, const char *set);
float minf(float a, float b, float c);
float maxf(float a, float b, float c);
// 1 when the "major.minor.patch" text is newer than the given version, 0 when
// equal, -1 when older. Missing parts count as 0.
int CheckVersion(const char *text, int major, int minor, int patch);
// Reads count items of size bytes stored little-endian; returns items read.
unsigned long fread_LE(void *buf, unsigned long size, unsigned long count,
                       FILE *file);
// A number with its standard uncertainty, "1.234(5)", or a fraction "1/3".
// The digits in parentheses count in units of the last decimal of the
// mantissa and follow its exponent: "1.5e3(2)" is 1500 +- 200. Numbers are
// decimal (core/util/NumberWords.h): "0x1p2", "inf" and "nan(5)" begin no
// number. A decimal number beyond the range comes back as strtod gives it:
// "1e400" is infinite ("1e39" in the float form), and so is the uncertainty
// of "1e99999(1)"; an exponent of any length is read without overflow,
// saturated far beyond the range ("1e-<hundreds of digits>(2)" is 0 +- 0).
// Callers that store the result check it with std::isfinite. Returns the
// number of fields read (0 when the text does not begin with a number; the
// value is then 0).
int getValueAndEsd(const char *text, double &value, double &esd);
int getValueAndEsd(const char *text, float &value, float &esd);

// Reads four bytes as an unsigned 32-bit value in a chosen byte order:
// 0 little-endian, 1 big-endian, anything else reads as 0.
class byte2value {
 public:
  explicit byte2value(int binv = 0) : binv_(binv) {}
  void setBinv(int binv) { binv_ = binv; }
  unsigned int getInt(const char *data, int offset) const;
  // The integer converted to a float (a numeric conversion).
  // Used by the tests only: the readers of binary grids take getInt.
  float getFloat(const char *data, int offset) const;
  int binv_;
};
typedef byte2value bytes2value;
