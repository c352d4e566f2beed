#include "core/util/NumberWords.h"

#include <cctype>
#include <cstdlib>

namespace {

// Characters strtod takes before it reads anything, which sscanf's number
// conversions pass over as well.
bool Blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The length of the number at the start of `text`, 0 when there is none.
size_t NumberLength(const std::string &text) {
  if (text.empty() || Blank(text[0])) return 0;
  char *end = nullptr;
  std::strtod(text.c_str(), &end);
  return static_cast<size_t>(end - text.c_str());
}

}  // namespace

bool IsNumberWord(const std::string &word) {
  return !word.empty() && NumberLength(word) == word.size();
}

bool WordsAreNumbers(const char *line, const char *kinds, std::string *bad) {
  const char *p = line;
  for (const char *k = kinds; *k; k += *k == '*' ? 0 : 1) {
    while (*p && Blank(*p)) p++;
    if (!*p) return true;
    const char *q = p;
    while (*q && !Blank(*q)) q++;
    const std::string word(p, q);
    const bool ok = (*k == 'n' || *k == '*') ? IsNumberWord(word)
                    : *k == 'm'                ? NumberLength(word) > 0
                                               : true;
    if (!ok) {
      if (bad) *bad = word.substr(0, 40);
      return false;
    }
    p = q;
  }
  return true;
}
