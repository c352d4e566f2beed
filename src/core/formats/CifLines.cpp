// The line helpers of the CIF reader that other text readers share: lines
// past blanks and comments, and tags normalised in place.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/formats/CifRead.h"
#include "core/util/TextFile.h"

// Lines are read into the caller's buffer until one starts, after white space, with a character
// outside commentChars; the CIF variant then rewrites a leading tag there, leaving its value as
// written.
static bool AcceptLine(const char *line, const char *commentChars) {
  const char *p = line;
  while (*p && std::isspace(static_cast<unsigned char>(*p))) p++;
  if (!*p) return false;
  return !(commentChars && std::strchr(commentChars, *p));
}

char *getLineSkipBlank(char *buffer, int size, FILE *file, const char *commentChars) {
  if (size <= 0) return nullptr;
  // Keeps the buffer a valid string for getLineSkipBlankCIF, which normalises it even when no line
  // was left.
  buffer[0] = '\0';
  while (more_lines(file)) {
    get_line(buffer, size, file);
    if (AcceptLine(buffer, commentChars)) return buffer;
  }
  return nullptr;
}

void getLineSkipBlankCIF(char *buffer, int size, FILE *file, const char *commentChars) {
  getLineSkipBlank(buffer, size, file, commentChars);
  if (size > 0) normalizeCIFtag(buffer);
}

void normalizeCIFtag(char *text) {
  char *p = text;
  while (*p == ' ' || *p == '\t') p++;
  if (*p != '_') return;
  char *hash = std::strchr(p, '#');
  // Cut for the moment so that the tag also stops at a "#": "_Cell.Length_A#X" becomes
  // "_cell_length_a#X".
  if (hash) *hash = '\0';
  char *stop = p + std::strcspn(p, " \t");
  for (char *q = p; q < stop; q++) {
    if (*q == '.') *q = '_';
    *q = static_cast<char>(std::tolower(static_cast<unsigned char>(*q)));
  }
  if (hash) *hash = '#';
}

bool isCommentLine(const char *line) {
  if (line[0] == '#') return true;
  // Without a letter or digit, an empty line or a rule such as "----" counts too.
  for (const char *p = line; *p; p++)
    if (std::isalnum(static_cast<unsigned char>(*p))) return false;
  return true;
}
