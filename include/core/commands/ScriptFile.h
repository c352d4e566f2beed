// Command scripts: text files that the graphical program runs one line at a
// time, each line one command ("-open x.cif", "-rotate_z 30", ...).
//
// A file is a script when the format detection gives it the script code
// (its extension holds "nrxt"). Its lines are read into a buffer of 256
// bytes; blank lines and lines whose first character that is not white
// space is "#" are skipped. A line ends at a line feed, a carriage return or
// a carriage return followed by a line feed.
//
// A line that does not fit the buffer is refused whole, never cut: a cut
// line could name another file than the one written (a path cut short) and
// then open, overwrite or delete that one. A line holding a NUL byte is
// refused for the same reason (everything after the NUL would be lost).
#pragma once

#include <cstdio>
#include <functional>
#include <string>

// True when `path` (a path or a bare file name) names a command script.
bool IsCommandScript(const std::string &path);

class ScriptLineReader {
 public:
  // The size of the line buffer; the longest line taken is one less.
  static constexpr int kLineBuffer = 256;
  static constexpr int kLongestLine = kLineBuffer - 1;

  enum Result {
    kLine,     // a command line, leading white space included
    kTooLong,  // a command line longer than kLongestLine: not to be run
    kNotText,  // a command line holding a NUL byte: not to be run
    kEnd,      // no more lines
  };

  // Reads from `file`, which the caller keeps open while reading.
  explicit ScriptLineReader(FILE *file) : file_(file) {}

  // The next line that is neither blank nor a comment, without its line
  // end. For kTooLong and kNotText `line` holds the line's start.
  Result Next(std::string &line);
  // The number (from 1) of the line Next returned last.
  int LineNumber() const { return lineNumber_; }

 private:
  FILE *file_;
  int lineNumber_ = 0;
};

// Reads the script `file` to its end and hands each command line to
// `post`, in file order. Refused lines are reported through the error hook
// (naming `name` and the line number) and not handed on; the lines before
// and after them still are. Returns the number of refused lines.
int ReadCommandScript(FILE *file, const std::string &name,
                      const std::function<void(const std::string &)> &post);
