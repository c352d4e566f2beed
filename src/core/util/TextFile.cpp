#include "core/util/TextFile.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "core/util/NumberWords.h"

// Reads one character of a line; returns false at the end of the line or of
// the file, consuming a CR, LF or CR LF ending. A stream is read by one thread
// at a time, so the per-character lock of getc is not needed: the tables read
// at every start-up are some 30000 lines.
static inline bool NextLineChar(FILE *file, int &c) {
  c = getc_unlocked(file);
  if (c == EOF || c == '\n') return false;
  if (c == '\r') {
    int d = getc_unlocked(file);
    if (d != '\n' && d != EOF) std::ungetc(d, file);
    return false;
  }
  return true;
}

// At the start of a file, passes over a UTF-8 byte-order mark (EF BB BF),
// which some editors put before the first line; anything else is left to
// be read. Called before each line is read; looks only at the first byte
// of the file.
static inline void SkipMarkAtStart(FILE *file) {
  const int c = getc_unlocked(file);
  if (c == EOF) return;
  if (c != 0xEF || std::ftell(file) != 1) {
    std::ungetc(c, file);
    return;
  }
  const int d = getc_unlocked(file);
  const int e = d == 0xBB ? getc_unlocked(file) : EOF;
  if (d == 0xBB && e == 0xBF) return;
  std::fseek(file, 0, SEEK_SET);
}

bool SkipByteOrderMark(FILE *file) {
  if (!file || std::ftell(file) != 0) return false;
  SkipMarkAtStart(file);
  return std::ftell(file) == 3;
}

char *get_line(char *buf, int size, FILE *file) {
  if (size <= 0) return buf;
  SkipMarkAtStart(file);
  int n = 0, c;
  while (NextLineChar(file, c)) {
    if (n < size - 1) buf[n++] = static_cast<char>(c);
  }
  buf[n] = '\0';
  return buf;
}

unsigned long get_line(std::string &line, FILE *file) {
  line.clear();
  SkipMarkAtStart(file);
  int c;
  while (NextLineChar(file, c)) line += static_cast<char>(c);
  return line.size();
}

unsigned long get_line_mb(std::string &line, FILE *file) { return get_line(line, file); }

unsigned long fgets(std::string &line, FILE *file) { return get_line(line, file); }

bool more_lines(FILE *file) {
  int c = std::getc(file);
  if (c == EOF) return false;
  std::ungetc(c, file);
  return true;
}

long LineNumberAt(FILE *file, long long offset) {
  const long saved = std::ftell(file);
  if (saved < 0 || offset < 0 || std::fseek(file, 0, SEEK_SET) != 0) return 0;
  long ends = 0;
  long long at = 0;
  int c, last = EOF;
  while (at < offset && (c = getc_unlocked(file)) != EOF) {
    at++;
    // CR LF is one line end.
    if (c == '\n' ? last != '\r' : c == '\r') ends++;
    last = c;
  }
  std::fseek(file, saved, SEEK_SET);
  // The line that ends at the offset, or the one it lies in.
  return last == '\n' || last == '\r' ? ends : ends + 1;
}

long LastLineNumber(FILE *file) {
  const long at = std::ftell(file);
  return at < 0 ? 0 : LineNumberAt(file, at);
}

void skipLines(FILE *file, int n) {
  char buf[180];
  for (int i = 0; i < n; i++) get_line(buf, sizeof buf, file);
}

void Up2Lo(char *s) {
  for (; *s; s++) *s = static_cast<char>(std::tolower(static_cast<unsigned char>(*s)));
}

void Up2Lo(char *s, const char *stops) {
  for (; *s && !std::strchr(stops, *s); s++)
    *s = static_cast<char>(std::tolower(static_cast<unsigned char>(*s)));
}

unsigned long strcspns(const char *s, const char *set) {
  if (set[0] != '\0' && set[1] == '\0' && !std::strchr(s, set[0])) return 0;
  return std::strcspn(s, set);
}

float minf(float a, float b, float c) {
  float m = a < b ? a : b;
  return m < c ? m : c;
}

float maxf(float a, float b, float c) {
  float m = a > b ? a : b;
  return m > c ? m : c;
}

int CheckVersion(const char *text, int major, int minor, int patch) {
  int v[3] = {0, 0, 0};
  std::sscanf(text, "%d.%d.%d", &v[0], &v[1], &v[2]);
  const int w[3] = {major, minor, patch};
  for (int i = 0; i < 3; i++) {
    if (v[i] > w[i]) return 1;
    if (v[i] < w[i]) return -1;
  }
  return 0;
}

unsigned long fread_LE(void *buf, unsigned long size, unsigned long count, FILE *file) {
  unsigned long n = std::fread(buf, size, count, file);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  unsigned char *p = static_cast<unsigned char *>(buf);
  for (unsigned long i = 0; i < n; i++, p += size)
    for (unsigned long k = 0; k < size / 2; k++) std::swap(p[k], p[size - 1 - k]);
#endif
  return n;
}

namespace {

// The power of ten of an exponent's digits, from p (after the "e"),
// saturated far beyond every power a double holds: an exponent of hundreds
// of digits gives the bound, not a number that overflows.
long ExponentPower(const char *p, const char *end) {
  const long kBound = 100000;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  long power = 0;
  for (; p < end && *p >= '0' && *p <= '9'; p++)
    if (power < kBound) power = power * 10 + (*p - '0');
  if (power > kBound) power = kBound;
  return negative ? -power : power;
}

}  // namespace

int getValueAndEsd(const char *text, double &value, double &esd) {
  esd = 0.0;
  value = 0.0;
  // The first word, whole: a long one is not cut into another number.
  while (*text && std::isspace(static_cast<unsigned char>(*text))) text++;
  const char *end = text;
  while (*end && !std::isspace(static_cast<unsigned char>(*end))) end++;
  if (end == text) return 0;
  const std::string copy(text, end);
  const char *word = copy.c_str();
  // Numbers are decimal (core/util/NumberWords.h): a word that only the C
  // conversions read, "0x1p2", "inf" or "nan(5)", holds none.
  double number = 0.0;
  if (StartsDamagedNumber(word)) return 0;
  const size_t length = ReadDecimalNumber(word, number);
  if (length == 0) return 0;
  const char *after = word + length;
  if (std::strchr(word, '/')) {
    double den = 0.0;
    const int n = *after == '/' && ReadDecimalNumber(after + 1, den) > 0 ? 2 : 1;
    // A lone numerator, or one over a zero denominator, stands for itself.
    value = n == 2 && den != 0.0 ? number / den : number;
    return n;
  }
  value = number;
  double digits = 0.0;
  if (*after != '(' || ReadDecimalNumber(after + 1, digits) == 0) return 1;
  // The digits in parentheses count in units of the last decimal of the
  // mantissa, scaled by its exponent: 1.5e3(2) is 1500 +- 200 and 1.5e-3(2)
  // 0.0015 +- 0.0002e-3. A value without a decimal point counts whole
  // units.
  const char *exponent = std::strpbrk(word, "eE");
  if (exponent && exponent > after) exponent = nullptr;
  const char *mantissaEnd = exponent ? exponent : after;
  const char *dot = std::strchr(word, '.');
  const long decimals = (dot && dot < mantissaEnd) ? static_cast<long>(mantissaEnd - dot - 1) : 0;
  const long power = exponent ? ExponentPower(exponent + 1, after) : 0;
  esd = digits * std::pow(10.0, static_cast<double>(power) - static_cast<double>(decimals));
  return 2;
}

int getValueAndEsd(const char *text, float &value, float &esd) {
  double v, e;
  const int n = getValueAndEsd(text, v, e);
  value = static_cast<float>(v);
  esd = static_cast<float>(e);
  return n;
}

unsigned int byte2value::getInt(const char *data, int offset) const {
  const unsigned char *b = reinterpret_cast<const unsigned char *>(data + offset);
  if (binv_ == 0)
    return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<unsigned int>(b[3]) << 24);
  if (binv_ == 1)
    return b[3] | (b[2] << 8) | (b[1] << 16) | (static_cast<unsigned int>(b[0]) << 24);
  return 0;
}

float byte2value::getFloat(const char *data, int offset) const {
  return static_cast<float>(getInt(data, offset));
}
