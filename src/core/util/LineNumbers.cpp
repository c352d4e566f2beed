/*
 * Splits a line of text at blanks and converts its words to numbers in order. NextLineWord finds
 * each word for counting, copying and reading alike, and a length of 0 marks the end of the text.
 * The numeric readers differ only in the converter they give ReadWords, which returns how many
 * leading words were converted.
 */
#include "core/util/LineNumbers.h"


namespace {

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

void Bad(const char *word, size_t n, std::string *bad) {
  if (bad) bad->assign(word, n < 40 ? n : 40);
}

// Reads words from p by `one` (which converts one word into v[k]).
template <typename T, typename One>
size_t ReadWords(const char *p, T *v, size_t count, std::string *bad, const char **rest, One one) {
  // Cleared first, so that after a short count an empty string means the text ran out, not that a
  // word was refused.
  if (bad) bad->clear();
  size_t k = 0;
  for (; k < count; k++) {
    const char *word;
    size_t n;
    const char *after = NextLineWord(p, word, n);
    if (n == 0) break;
    if (!one(word, n, v[k])) {
      Bad(word, n, bad);
      break;
    }
    // Moved only after a success: "1 2 x" with count 3 returns 2, sets bad to "x" and leaves rest
    // at the blank before it.
    p = after;
  }
  if (rest) *rest = p;
  return k;
}

}  // namespace

// The word points into the caller's text and has no null byte of its own, so n must go with it.
const char *NextLineWord(const char *p, const char *&word, size_t &n) {
  while (*p && Blank(*p)) p++;
  word = p;
  while (*p && !Blank(*p)) p++;
  n = static_cast<size_t>(p - word);
  return p;
}

size_t CountLineWords(const char *p) {
  size_t words = 0;
  for (;;) {
    const char *word;
    size_t n;
    p = NextLineWord(p, word, n);
    if (n == 0) return words;
    words++;
  }
}

std::vector<std::string> LineWords(const char *p) {
  std::vector<std::string> words;
  for (;;) {
    const char *word;
    size_t n;
    p = NextLineWord(p, word, n);
    if (n == 0) return words;
    words.emplace_back(word, n);
  }
}

size_t ReadLineNumbers(const char *p, double *v, size_t count, std::string *bad, NumberForm form,
                       const char **rest) {
  return ReadWords(p, v, count, bad, rest,
                   [form](const char *w, size_t n, double &x) { return ReadNumberWord(w, n, x, form); });
}

size_t ReadLineNumbers(const char *p, float *v, size_t count, std::string *bad, NumberForm form,
                       const char **rest) {
  // A finite number too large for a float, such as 1e39, is refused and ends the reading.
  return ReadWords(p, v, count, bad, rest,
                   [form](const char *w, size_t n, float &x) { return ReadNumberWord(w, n, x, form); });
}

size_t ReadLineIntegers(const char *p, long *v, size_t count, std::string *bad, const char **rest) {
  return ReadWords(p, v, count, bad, rest, [](const char *w, size_t n, long &x) { return ReadIntegerWord(w, n, x); });
}

size_t ReadLineIntegers(const char *p, int *v, size_t count, std::string *bad, const char **rest) {
  return ReadWords(p, v, count, bad, rest, [](const char *w, size_t n, int &x) { return ReadIntegerWord(w, n, x); });
}
