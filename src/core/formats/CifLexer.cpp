#include "core/formats/CifLexer.h"


namespace {

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }
inline bool IsEol(char c) { return c == '\n' || c == '\r'; }
inline bool IsSpace(char c) { return IsBlank(c) || IsEol(c) || c == '\v' || c == '\f'; }

inline char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// True when [p, p + n) spells `word` (lower case) in any case.
bool StartsNoCase(const char *p, const char *end, const char *word) {
  for (; *word; word++, p++)
    if (p >= end || Lower(*p) != *word) return false;
  return true;
}

}  // namespace

CifLexer::CifLexer(const char *begin, const char *end) : p_(begin), begin_(begin), end_(end) {
  const char *p = begin;
  if (end - p >= 3 && std::string_view(p, 3) == "\xEF\xBB\xBF") p += 3;
  static const std::string_view kMagic = "#\\#CIF_2.0";
  cif2_ = static_cast<size_t>(end - p) >= kMagic.size() && std::string_view(p, kMagic.size()) == kMagic;
}

std::string_view CifLexer::RestOfLine(const char *from) const {
  const char *e = from;
  while (e < end_ && !IsEol(*e)) e++;
  return std::string_view(from, static_cast<size_t>(e - from));
}

inline __attribute__((always_inline)) CifToken CifLexer::Scan() {
  CifToken t;
  const char *p = p_;
  // White space and comments; note whether a line ended on the way.
  for (;;) {
    while (p < end_ && IsSpace(*p)) {
      if (IsEol(*p)) t.newLine = true;
      p++;
    }
    if (p < end_ && *p == '#') {
      while (p < end_ && !IsEol(*p)) p++;
      continue;
    }
    break;
  }
  if (p >= end_) {
    p_ = end_;
    return t;
  }

  const char c = *p;
  // A text field: ";" in the first column, up to the next line that begins
  // with ";". The text keeps the rest of the opening line.
  if (c == ';' && AtLineStart(p)) {
    const char *s = p + 1;
    const char *q = s;
    const char *close = nullptr;
    while (q < end_) {
      if (!IsEol(*q)) {
        q++;
        continue;
      }
      const char eol = *q++;
      if (eol == '\r' && q < end_ && *q == '\n') q++;
      if (q < end_ && *q == ';') {
        close = q;
        break;
      }
    }
    t.kind = CifToken::Value;
    t.quoted = t.textField = true;
    if (close) {
      // The text ends before the line end that precedes the closing ";".
      const char *e = close;
      if (e > s && e[-1] == '\n') e--;
      if (e > s && e[-1] == '\r') e--;
      t.SetText(std::string_view(s, static_cast<size_t>(e - s)));
      p_ = close + 1;
    } else {
      t.SetText(std::string_view(s, static_cast<size_t>(end_ - s)));
      p_ = end_;
      unclosedTextField_ = p;
    }
    return t;
  }

  if (c == '\'' || c == '"') {
    t.kind = CifToken::Value;
    t.quoted = true;
    // CIF 2.0 triple-quoted string: may span lines.
    if (cif2_ && end_ - p >= 3 && p[1] == c && p[2] == c) {
      const char *s = p + 3;
      const char *q = s;
      while (q + 2 < end_ && !(q[0] == c && q[1] == c && q[2] == c)) q++;
      if (q + 2 < end_) {
        t.SetText(std::string_view(s, static_cast<size_t>(q - s)));
        p_ = q + 3;
      } else {
        t.SetText(std::string_view(s, static_cast<size_t>(end_ - s)));
        t.unclosed = true;
        p_ = end_;
      }
      return t;
    }
    // CIF 1.1: the string ends at a matching quote followed by white space
    // (so O'Neil stays whole); an unclosed one at the end of its line.
    const char *s = p + 1;
    const char *q = s;
    while (q < end_ && !IsEol(*q)) {
      if (*q == c && (q + 1 >= end_ || IsSpace(q[1]))) break;
      q++;
    }
    t.SetText(std::string_view(s, static_cast<size_t>(q - s)));
    t.unclosed = !(q < end_ && *q == c);
    p_ = t.unclosed ? q : q + 1;
    return t;
  }

  const char *s = p;
  while (p < end_ && !IsSpace(*p)) p++;
  p_ = p;
  t.SetText(std::string_view(s, static_cast<size_t>(p - s)));
  if (c == '_') {
    t.kind = CifToken::Tag;
  } else if ((c == 'd' || c == 'D') && StartsNoCase(s, p, "data_")) {
    t.kind = CifToken::Data;
    t.SetText(t.text().substr(5));
  } else if ((c == 'l' || c == 'L') && p - s == 5 && StartsNoCase(s, p, "loop_")) {
    t.kind = CifToken::Loop;
  } else if ((c == 's' || c == 'S') && StartsNoCase(s, p, "save_")) {
    t.kind = CifToken::Save;
    t.SetText(t.text().substr(5));
  } else if ((c == 'g' || c == 'G') && p - s == 7 && StartsNoCase(s, p, "global_")) {
    t.kind = CifToken::Global;
  } else if ((c == 's' || c == 'S') && p - s == 5 && StartsNoCase(s, p, "stop_")) {
    t.kind = CifToken::Stop;
  } else {
    t.kind = CifToken::Value;
  }
  return t;
}

CifToken CifLexer::Next() { return Scan(); }

// The token is made in registers and stored whole: a list of values takes
// it in one store.
void CifLexer::NextInto(CifToken &t) { t = Scan(); }
