// Tokenizer that cuts a writable text in place.
//
// Each token is terminated in the text itself; the character it replaced is
// put back when the next token is taken (unless the cuts are made permanent),
// so the text is unchanged once the tokenizer moves on or closes.
#pragma once

#include <cstdio>
#include <string>

class StrToken {
 public:
  StrToken(char *text, const char *delims);
  ~StrToken() { close(); }
  StrToken(const StrToken &) = delete;
  StrToken &operator=(const StrToken &) = delete;

  // The next token, terminated in place, or null when there is none.
  char *nextToken();
  // Restarts on another text (delims null keeps the old delimiters).
  char *newToken(char *text, const char *delims);
  // The next token of the current text, or else the first token of the next
  // line of `file` that is neither blank nor a comment (its first non-blank
  // character is one of `comments`) and holds a token. Lines are read into
  // buf of `size` bytes. Null at the end of the file.
  // Used by the tests only: part of the token interface, which no reader calls.
  char *findNextWord(FILE *file, char *buf, unsigned long size,
                     const char *comments);
  void splitParmanently(bool permanent) { permanent_ = permanent; }
  void close();

  char *str_;
  std::string delim_;
  char saved_;
  char *token_;
  char *next_;
  bool permanent_;
};
