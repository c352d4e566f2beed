// The tokens of a CIF text, versions 1.1 and 2.0, over a buffer that stays
// alive while the tokens are used (tokens point into it).
//
// A token is a tag ("_cell_length_a"), a value (bare, quoted with ' or ", a
// triple-quoted string in a CIF 2.0 text, or a text field between lines
// that begin with ";"), or one of the reserved words data_, loop_, save_, global_ and
// stop_. Comments ("#" where a token would start) are skipped. The lexer is
// tolerant: a quote that is never closed ends at the end of its line (the
// token is marked, so that a reader that needs the value can refuse it), a
// text field that is never closed at the end of the text, and bytes of any
// value are taken as they are.
//
// A text is CIF 2.0 when it begins with the magic comment "#\#CIF_2.0"
// (after a byte-order mark); any other is read by the CIF 1.1 rules, in
// which three quotes open no triple-quoted string: '''x' is the value ''x.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

struct CifToken {
  enum Kind : unsigned char { End, Tag, Value, Loop, Data, Save, Global, Stop };
  // The token's text: quotes and text-field markers removed; for data_ and
  // save_ the name after the underscore.
  std::string_view text() const { return std::string_view(ptr, len); }
  void SetText(std::string_view t) {
    ptr = t.data();
    // A value of 4 GB or more is cut; no real file holds one.
    len = t.size() > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(t.size());
  }
  // Large loops hold hundreds of thousands of tokens: a token takes 16
  // bytes.
  const char *ptr = nullptr;
  uint32_t len = 0;
  Kind kind = End;
  bool quoted : 1;     // a quoted string or a text field
  bool textField : 1;  // a text field
  bool newLine : 1;    // the token starts on a later line than the one before
  // A quoted string whose closing quote is missing: it was ended at the end
  // of its line, and the words after its opening quote are not the values
  // they were meant to be.
  bool unclosed : 1;
  // Fills the token to 16 bytes without padding, so that it is copied as
  // two whole words (a copy of 14 bytes is two overlapping ones, which
  // stall on a token just made).
  uint16_t unused = 0;
  CifToken() : quoted(false), textField(false), newLine(false), unclosed(false) {}
};

class CifLexer {
 public:
  CifLexer(const char *begin, const char *end);
  CifToken Next();
  // The same, written into `t` (a large loop lexes its values straight into
  // their list).
  void NextInto(CifToken &t);
  // The text from `from` to the end of its line.
  std::string_view RestOfLine(const char *from) const;
  // Once a text field ran to the end of the text without its closing ";"
  // line (the text was cut short), its opening ";"; null otherwise.
  const char *UnclosedTextField() const { return unclosedTextField_; }
  const char *End() const { return end_; }

 private:
  // The next token, for Next and NextInto.
  CifToken Scan();
  bool AtLineStart(const char *p) const { return p == begin_ || p[-1] == '\n' || p[-1] == '\r'; }
  const char *p_;
  const char *begin_;
  const char *end_;
  const char *unclosedTextField_ = nullptr;
  bool cif2_ = false;  // the text declares CIF 2.0
};

// A bare value that stands for "unknown" (?) or "not applicable" (.).
inline bool IsCifNull(const CifToken &t) {
  return !t.quoted && t.len == 1 && (t.ptr[0] == '?' || t.ptr[0] == '.');
}
