// Several numbers of one line, each a whole word by the rule of
// NumberWords.h: the line-at-a-time counterpart of "%lf %lf %lf" and
// "%d %d %d" that refuses "1.2.3" or "4x" instead of taking their prefix.
// Words are separated by blanks, tabs and line ends.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/util/NumberWords.h"

// The word after `p` (blanks, tabs and line ends passed over): its start and
// length in `word` and `n`; returns the text after it. n is 0 at the end.
const char *NextLineWord(const char *p, const char *&word, size_t &n);
// How many words the text holds, split as NextLineWord splits them.
size_t CountLineWords(const char *p);
// The words of the text, split so.
std::vector<std::string> LineWords(const char *p);

// Reads up to `count` words from `p` on, each a whole decimal number, into
// v[0..]; returns how many were read before the first word that is missing
// or no number (that word, cut to 40 characters, goes to `bad`, which stays
// empty when the line ended first). `rest`, when given, gets the text after
// the last word read.
size_t ReadLineNumbers(const char *p, double *v, size_t count, std::string *bad = nullptr,
                       NumberForm form = NumberForm::kDecimal, const char **rest = nullptr);
// The same into floats; a value beyond the range of a float counts as no
// number.
size_t ReadLineNumbers(const char *p, float *v, size_t count, std::string *bad = nullptr,
                       NumberForm form = NumberForm::kDecimal, const char **rest = nullptr);
// The same for whole integer words (ReadIntegerWord); a value beyond the
// range of an int counts as no integer for the int form.
size_t ReadLineIntegers(const char *p, long *v, size_t count, std::string *bad = nullptr,
                        const char **rest = nullptr);
size_t ReadLineIntegers(const char *p, int *v, size_t count, std::string *bad = nullptr,
                        const char **rest = nullptr);
