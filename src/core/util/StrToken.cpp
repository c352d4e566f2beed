#include "core/util/StrToken.h"

#include <cctype>
#include <climits>
#include <cstring>

#include "core/util/TextFile.h"

StrToken::StrToken(char *text, const char *delims)
    : str_(text), delim_(delims ? delims : ""), saved_(text ? text[0] : '\0'),
      token_(text), next_(text), permanent_(false) {}

char *StrToken::nextToken() {
  if (!next_) return nullptr;
  if (!permanent_) *next_ = saved_;
  char *p = next_ == str_ ? next_ : next_ + 1;
  const char *d = delim_.c_str();
  while (*p && std::strchr(d, *p)) p++;
  token_ = p;
  next_ = *p ? std::strpbrk(p, d) : nullptr;
  if (*token_ == '\0') return nullptr;
  if (next_) {
    saved_ = *next_;
    *next_ = '\0';
  }
  return token_;
}

char *StrToken::newToken(char *text, const char *delims) {
  close();
  str_ = next_ = token_ = text;
  saved_ = text ? text[0] : '\0';
  if (delims) delim_ = delims;
  return text ? nextToken() : nullptr;
}

char *StrToken::findNextWord(FILE *file, char *buf, unsigned long size,
                             const char *comments) {
  if (char *t = nextToken()) return t;
  // Undo the last cut before buf is overwritten: it may be the text itself.
  close();
  // A buffer without room for a line reads nothing and would never pass a
  // blank line; one larger than the line reader can count is used up to
  // that count.
  if (size == 0) return nullptr;
  const int room = size > static_cast<unsigned long>(INT_MAX) ? INT_MAX : static_cast<int>(size);
  while (more_lines(file)) {
    get_line(buf, room, file);
    const char *p = buf;
    while (*p && std::isspace(static_cast<unsigned char>(*p))) p++;
    if (!*p || std::strchr(comments, *p)) continue;
    // A line of nothing but delimiters has no word: read on rather than
    // report the end of the file.
    if (char *t = newToken(buf, nullptr)) return t;
    close();
  }
  // At the end of the file there is no further word; returning the last
  // line again would make a reading loop run forever.
  if (size > 0) buf[0] = '\0';
  return nullptr;
}

void StrToken::close() {
  if (next_ && !permanent_) *next_ = saved_;
  next_ = nullptr;
}
