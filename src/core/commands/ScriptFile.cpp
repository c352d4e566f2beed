#include "core/commands/ScriptFile.h"

#include "core/document/ReadFile.h"
#include "core/util/IO.h"

namespace {

bool IsBlank(int c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v'; }

}  // namespace

bool IsCommandScript(const std::string &path) {
  return check_format(IO::getFileName(path.c_str())) == kFormatScript;
}

ScriptLineReader::Result ScriptLineReader::Next(std::string &line) {
  if (!file_) return kEnd;
  for (;;) {
    line.clear();
    int c = std::getc(file_);
    if (c == EOF) return kEnd;
    lineNumber_++;
    // The whole line is consumed however long it is; only the part that
    // fits the buffer (and one character more, to tell it did not fit) is
    // kept.
    long length = 0;
    bool hasNul = false;
    int first = 0;  // the first character that is not white space
    while (c != EOF && c != '\n' && c != '\r') {
      if (c == '\0') hasNul = true;
      if (!first && !IsBlank(c)) first = c ? c : -1;
      if (length < kLineBuffer) line.push_back(static_cast<char>(c));
      length++;
      c = std::getc(file_);
    }
    if (c == '\r') {
      int next = std::getc(file_);
      if (next != '\n' && next != EOF) std::ungetc(next, file_);
    }
    if (!first || first == '#') continue;  // blank or comment
    if (length > kLongestLine) {
      line.resize(kLongestLine);
      return kTooLong;
    }
    if (hasNul) return kNotText;
    return kLine;
  }
}

int ReadCommandScript(FILE *file, const std::string &name,
                      const std::function<void(const std::string &)> &post) {
  ScriptLineReader reader(file);
  std::string line;
  int refused = 0;
  for (;;) {
    const ScriptLineReader::Result r = reader.Next(line);
    if (r == ScriptLineReader::kEnd) break;
    if (r == ScriptLineReader::kLine) {
      post(line);
      continue;
    }
    refused++;
    if (r == ScriptLineReader::kTooLong)
      IO::PrintError("%s, line %d: the line is longer than %d characters; it was not run.\n",
                     name.c_str(), reader.LineNumber(), ScriptLineReader::kLongestLine);
    else
      IO::PrintError("%s, line %d: the line holds a NUL character; it was not run.\n",
                     name.c_str(), reader.LineNumber());
  }
  return refused;
}
