/*
 * Takes fields out of lines of text in two ways: at a given column of a line, or one after another
 * through a cursor. The column functions go through FromColumn, so a line that is too short gives
 * an empty field. The Fields methods share the cursor p_ and move it past what they accept, so
 * they must be called in the order the fields stand in.
 */
#include "core/formats/DatabaseText.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/model/Crystal.h"
#include "core/util/NumberWords.h"
#include "core/util/TextFile.h"

namespace dbtext {

bool NextLine(FILE *file, char *buf, int size) {
  if (size > 0) buf[0] = '\0';
  if (!more_lines(file)) return false;
  get_line(buf, size, file);
  return true;
}

// The count rises only for a line that was read, so at the end of the file it still names the last
// one.
bool NextLine(FILE *file, char *buf, int size, long &lineNumber) {
  if (!NextLine(file, buf, size)) return false;
  lineNumber++;
  return true;
}

bool HasLetterOrDigit(const char *line) {
  for (const char *p = line; *p; p++)
    if (std::isalnum(static_cast<unsigned char>(*p))) return true;
  return false;
}

bool IsDataLine(const char *line) { return line[0] != '#' && HasLetterOrDigit(line); }

const char *FromColumn(const char *line, int col) {
  const size_t len = std::strlen(line);
  // Columns count from 1, and a col below 1 is taken as 1.
  const size_t at = col > 1 ? static_cast<size_t>(col - 1) : 0;
  return at < len ? line + at : line + len;
}

bool NumberAt(const char *line, int col, float &v) {
  const char *p = FromColumn(line, col);
  // Decimal numbers only: "0x1p2" is none (core/util/NumberWords.h).
  if (StartsDamagedNumber(p)) return false;
  while (*p == ' ' || *p == '\t') p++;
  double d = 0.0;
  const size_t n = ReadDecimalNumber(p, d);
  // The number is a whole word: "1.5x" or "0,5" is none, not 1.5 or 0.
  if (n == 0 || (p[n] && p[n] != ' ' && p[n] != '\t' && p[n] != '\r' && p[n] != '\n')) return false;
  const float x = static_cast<float>(d);
  // Tested after narrowing, since 1e60 is finite as a double but not as a float.
  if (!std::isfinite(x)) return false;
  v = x;
  return true;
}

bool IntegerAt(const char *line, int col, long &v) {
  const char *p = FromColumn(line, col);
  while (*p == ' ' || *p == '\t') p++;
  // The integer the text begins with (a sign and digits).
  size_t n = (*p == '+' || *p == '-') ? 1 : 0;
  while (p[n] >= '0' && p[n] <= '9') n++;
  // What follows the digits is not looked at: "12abc" passes on "12".
  return ReadIntegerWord(p, n, v);
}

std::string WordAt(const char *line, int col, size_t maxLen) {
  const char *p = FromColumn(line, col);
  while (*p && std::isspace(static_cast<unsigned char>(*p))) p++;
  const char *b = p;
  while (*p && !std::isspace(static_cast<unsigned char>(*p)) && static_cast<size_t>(p - b) < maxLen) p++;
  return std::string(b, static_cast<size_t>(p - b));
}

bool AllFinite(const float *v, int n) {
  for (int i = 0; i < n; i++)
    if (!std::isfinite(v[i])) return false;
  return true;
}

XSite &AppendSite(Crystal &phase) {
  XSite *site = new XSite;
  phase.sites_.add(site);
  return *site;
}

bool Fields::Integer(long *v) {
  Blanks();
  size_t n = (*p_ == '+' || *p_ == '-') ? 1 : 0;
  while (p_[n] >= '0' && p_[n] <= '9') n++;
  long x = 0;
  if (!ReadIntegerWord(p_, n, x)) return false;
  if (v) *v = x;
  p_ += n;
  return true;
}

// The number may end at any character: "1.5,2" leaves the cursor on the comma, ready for Literal.
// A null v skips the field.
bool Fields::Number(float *v) {
  Blanks();
  double d = 0.0;
  const size_t n = ReadDecimalNumber(p_, d);
  if (n == 0) return false;
  if (v) *v = static_cast<float>(d);
  p_ += n;
  return true;
}

// out needs room for max + 1 characters. A longer word is split: with max 4, "Quartz" gives "Quar"
// and the next call "tz".
bool Fields::Word(size_t max, char *out) {
  Blanks();
  size_t n = 0;
  while (n < max && p_[n] && p_[n] != ' ' && p_[n] != '\t' && p_[n] != '\r' && p_[n] != '\n') n++;
  if (n == 0) return false;
  if (out) {
    std::memcpy(out, p_, n);
    out[n] = '\0';
  }
  p_ += n;
  return true;
}

bool Fields::Literal(char c, bool blanks) {
  if (blanks) Blanks();
  if (*p_ != c) return false;
  p_++;
  return true;
}

// On a line that is too short the cursor stays at its end.
bool Fields::Skip(size_t n) {
  for (size_t k = 0; k < n; k++, p_++)
    if (!*p_) return false;
  return true;
}

void Fields::Blanks() {
  while (*p_ == ' ' || *p_ == '\t' || *p_ == '\r' || *p_ == '\n') p_++;
}

}  // namespace dbtext
