// The values of a row of the native file, read word by word as sscanf
// reads its fields, but each word whole by the number-word rule: "1.2.3",
// "5.0abc", "0x1p3" or "nan" is no value, and a whole number stands where
// the row has one ("1.5" is none).
#pragma once

#include <cstddef>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>

#include "core/util/LineNumbers.h"
#include "core/util/NumberWords.h"

namespace native {

// A name field of `size` bytes (the terminating nul among them): its word
// is read whole, and as much of it as fits is kept.
struct NameField {
  char *text;
  size_t size;
};

// Any word, passed over (the keyword of a keyword line).
inline NameField AnyWord() { return NameField{nullptr, 0}; }

inline bool RowWord(const char *w, size_t n, double &v) { return ReadNumberWord(w, n, v); }

inline bool RowWord(const char *w, size_t n, float &v) { return ReadNumberWord(w, n, v); }

// An int takes a whole number of its range; the narrower fields (bytes of
// colours and flags, short counts) keep its low bits, as the fields of
// the writers' layouts always did.
template <typename T>
typename std::enable_if<std::is_integral<T>::value, bool>::type RowWord(const char *w, size_t n,
                                                                       T &v) {
  long l;
  if (!ReadIntegerWord(w, n, l)) return false;
  if (sizeof(T) >= sizeof(int) &&
      (l > static_cast<long>(std::numeric_limits<T>::max()) ||
       l < static_cast<long>(std::numeric_limits<T>::min())))
    return false;
  v = static_cast<T>(l);
  return true;
}

inline bool RowWord(const char *w, size_t n, NameField f) {
  if (f.size == 0) return true;
  const size_t kept = n < f.size - 1 ? n : f.size - 1;
  std::memcpy(f.text, w, kept);
  f.text[kept] = '\0';
  return true;
}

// Whether the field `v` takes whole numbers only (for the message of a
// word that is no value of it).
template <typename T>
bool WholeField(const T &) {
  return std::is_integral<T>::value;
}

inline int ReadRowFrom(const char *, std::string *, bool *, int read) { return read; }

template <typename T, typename... Rest>
int ReadRowFrom(const char *p, std::string *bad, bool *whole, int read, T &&to, Rest &&...rest) {
  const char *word;
  size_t n;
  const char *after = NextLineWord(p, word, n);
  if (n == 0) return read;
  if (!RowWord(word, n, to)) {
    if (bad) bad->assign(word, n < 40 ? n : 40);
    if (whole) *whole = WholeField(to) && IsNumberWord(word, n);
    return read;
  }
  return ReadRowFrom(after, bad, whole, read + 1, std::forward<Rest>(rest)...);
}

// Reads the words of `line` from its start into `to...` in turn: the
// count read before the first word that is missing or no value of its
// field. That word (cut to 40 characters) goes to `bad`, which stays
// empty when the line ended first; `whole` says it is a number where a
// whole number belongs.
template <typename... T>
int ReadRow(const char *line, std::string *bad, bool *whole, T &&...to) {
  if (bad) bad->clear();
  if (whole) *whole = false;
  return ReadRowFrom(line, bad, whole, 0, std::forward<T>(to)...);
}

}  // namespace native
