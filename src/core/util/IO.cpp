#include "core/util/IO.h"

#include <sys/resource.h>

#include <cstdio>

#include "core/util/TextFile.h"

std::string progvar;

namespace IO {

// The console versions from the start, so that a program that reports
// before IO::Init (or never calls it) still reaches the console. A hook is
// never null: callers call it without looking.
PrintFunc Printf = std::printf;
PrintFunc PrintError = std::printf;
PrintFunc PrintStatus = NoPrint;
DialogFunc PrintDialog = PrintMessageDialog;
ScanFunc scanf = ConsoleScanf;
FlushFunc Flush = doNothing;

int Init(const char *argv0) {
  Printf = std::printf;
  PrintError = std::printf;
  PrintStatus = NoPrint;
  PrintDialog = PrintMessageDialog;
  scanf = ConsoleScanf;
  Flush = doNothing;
  progvar = FindProgramFolder(argv0);
  return 1;
}

namespace {
thread_local std::string readProblem;
// The problem kept is that memory ran out.
thread_local bool memoryProblem = false;
}

void SetReadProblem(const char *format, ...) {
  if (!readProblem.empty()) return;
  va_list args;
  va_start(args, format);
  SprintfV(readProblem, format, args);
  va_end(args);
}

namespace {
void SetProblemWithPrefix(const std::string &prefix, const char *format, va_list args) {
  if (!readProblem.empty()) return;
  std::string text;
  SprintfV(text, format, args);
  // Without the prefix the message starts a sentence of its own.
  if (prefix.empty() && !text.empty() && text[0] >= 'a' && text[0] <= 'z')
    text[0] = static_cast<char>(text[0] - 'a' + 'A');
  readProblem = prefix + text;
}
}  // namespace

std::string LinePrefix(long line, int firstColumn, int lastColumn) {
  std::string prefix;
  if (line < 1) return prefix;
  if (firstColumn < 1)
    Sprintf(prefix, "Line %ld: ", line);
  else if (lastColumn > firstColumn)
    Sprintf(prefix, "Line %ld, columns %d-%d: ", line, firstColumn, lastColumn);
  else
    Sprintf(prefix, "Line %ld, column %d: ", line, firstColumn);
  return prefix;
}

void SetLineProblem(long line, const char *format, ...) {
  va_list args;
  va_start(args, format);
  SetProblemWithPrefix(LinePrefix(line), format, args);
  va_end(args);
}

void SetColumnsProblem(long line, int firstColumn, int lastColumn, const char *format, ...) {
  va_list args;
  va_start(args, format);
  SetProblemWithPrefix(LinePrefix(line, firstColumn, lastColumn), format, args);
  va_end(args);
}

void ClearReadProblem() {
  readProblem.clear();
  memoryProblem = false;
}

void SetMemoryProblem(const std::string &what) {
  readProblem = what;
  memoryProblem = true;
}

std::string MemoryLimitText() {
  rlimit r;
  if (getrlimit(RLIMIT_AS, &r) != 0 || r.rlim_cur == RLIM_INFINITY) return std::string();
  return " (the program may use " + std::to_string(r.rlim_cur >> 20) + " MB of address space)";
}

const std::string &ReadProblem() { return readProblem; }

void PrintIoError(const std::string &path, int code) {
  const char *format = nullptr;
  switch (code) {
    case -1: format = "Invalid data!\n\n Check the format of the input file.\n %s\n"; break;
    case -2: format = "Invalid data!\n\n This file type is not supported.\n %s\n"; break;
    case -3: format = "The input file could not be opened.\n %s\n\nPermission denied.\n"; break;
    case -4: format = "The input file was not found.\n %s\n"; break;
    default: ClearReadProblem(); return;
  }
  if (code == -1 && memoryProblem) {
    const std::string problem = readProblem;
    PrintError("Not enough memory to read the file.\n %s\n %s\n", path.c_str(), problem.c_str());
  } else if (code == -1 && !readProblem.empty()) {
    const std::string problem = readProblem;
    PrintError("Invalid data!\n\n Check the format of the input file.\n %s\n %s\n", path.c_str(),
               problem.c_str());
  } else {
    PrintError(format, path.c_str());
  }
  ClearReadProblem();
}

}  // namespace IO

int NoPrint(const char *, ...) { return 0; }

void doNothing() {}

// The console dialog shows the message and reads the number of the answer
// (2 yes, 4 OK, 8 no, 16 cancel). Anything that is not a number is skipped;
// at the end of the input it answers -1 instead of waiting.
int PrintMessageDialog(int, const char *, const char *format, ...) {
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  std::fflush(stdout);
  for (;;) {
    int v;
    int r = std::scanf("%d", &v);
    if (r == EOF) return -1;
    if (r == 1) {
      if (v != -1) return v;
    } else if (std::getchar() == EOF) {
      return -1;
    }
  }
}

// The console input hook: shows the prompt, reads one line and converts it.
int ConsoleScanf(const char *prompt, const char *format, ...) {
  std::fputs(prompt, stdout);
  std::fflush(stdout);
  if (!more_lines(stdin)) return 0;
  std::string line;
  get_line(line, stdin);
  va_list args;
  va_start(args, format);
  int n = std::vsscanf(line.c_str(), format, args);
  va_end(args);
  return n < 0 ? 0 : n;
}
