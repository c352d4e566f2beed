// Output hooks, the program folder and the path and formatting utilities.
//
// The core never writes to a terminal or a window itself: every message,
// question and status line goes through the hooks below. They start as the
// console versions (and IO::Init installs those again); the graphical
// program replaces them with its own. A hook is never null.
#pragma once

#include <cstdarg>
#include <string>

// The program folder: absolute, ending with "/", set by IO::Init. Data files
// are opened as progvar followed by their name.
extern std::string progvar;

namespace IO {

typedef int (*PrintFunc)(const char *format, ...);
typedef int (*DialogFunc)(int style, const char *caption, const char *format, ...);
typedef int (*ScanFunc)(const char *prompt, const char *format, ...);
typedef void (*FlushFunc)();

extern PrintFunc Printf;       // normal output (reports, tables)
extern PrintFunc PrintError;   // error messages
extern PrintFunc PrintStatus;  // one-line progress and status text
extern DialogFunc PrintDialog; // questions; returns the button pressed
extern ScanFunc scanf;         // asks the user for values: the count read,
                               // EOF when the user declined to answer
extern FlushFunc Flush;        // shows pending output at once

// Dialog styles and answers (bit sets).
enum {
  DLG_YES = 0x2,
  DLG_OK = 0x4,
  DLG_NO = 0x8,
  DLG_CANCEL = 0x10,
  DLG_ICON_WARNING = 0x100,
  DLG_ICON_ERROR = 0x200,
  DLG_ICON_QUESTION = 0x400,
  DLG_ICON_INFORMATION = 0x800,
};

// Installs the console hooks and sets progvar from argv[0]. Always returns 1.
int Init(const char *argv0);

// Works out the program folder from argv[0], as IO::Init does, without
// touching the hooks: the launcher uses it on its own.
std::string FindProgramFolder(const char *argv0);

// Reports a reader's error code (-1 .. -4) through PrintError, with the
// problem the reader named, if any (and then forgets it).
void PrintIoError(const std::string &path, int code);

// What a reader found wrong with a file it refuses ("the cell length a is
// 1e+39, not a positive number"), kept for PrintIoError. The first problem
// named during a read is kept; the read dispatcher forgets any old one
// before each read. One per thread.
void SetReadProblem(const char *format, ...) __attribute__((format(printf, 1, 2)));
// The same for a problem found on a line of a text file (counted from 1):
// the message starts "Line 12: ". SetColumnsProblem is for records of fixed
// columns and names the columns that were read as well: "Line 12, columns
// 31-38: " (one column: "column 31"). A line number below 1 (not known)
// leaves the prefix out (and the message then starts with a capital).
void SetLineProblem(long line, const char *format, ...) __attribute__((format(printf, 2, 3)));
void SetColumnsProblem(long line, int firstColumn, int lastColumn, const char *format, ...)
    __attribute__((format(printf, 4, 5)));
// The prefix itself, for readers that put a message together first ("" for
// a line below 1; no columns when firstColumn is below 1).
std::string LinePrefix(long line, int firstColumn = 0, int lastColumn = 0);
void ClearReadProblem();
const std::string &ReadProblem();
// A read that ran out of memory: `what` (what did not fit) replaces any
// problem named before, and PrintIoError then says that memory ran out
// rather than that the data are invalid.
void SetMemoryProblem(const std::string &what);
// " (the program may use N MB of address space)" when the process runs
// under such a limit, else empty: for messages about memory that ran out.
std::string MemoryLimitText();

// printf into a string with no length limit; returns the length.
int Sprintf(std::string &out, const char *format, ...)
    __attribute__((format(printf, 2, 3)));
int SprintfV(std::string &out, const char *format, va_list args);

// Paths use "/"; a path is absolute when it starts with "/" or "~" (the tilde
// is never expanded).
bool IsAbsolutePath(const std::string &path);
bool FileExists(const char *path);
bool DirExists(const char *path);
void getDir(std::string &path, bool trailingSlash);
void getFileName(const std::string &path, std::string &name);
const char *getFileName(const char *path);
// Used by the tests only: the extension of a path.
const char *getFileExt(const char *path);
void toAbsolutePath(std::string &path, const std::string &base);
void toRelativePath(std::string &path, const std::string &base);
int copyFile(const char *from, const char *to);
// Copies `in` to `out` without surrounding quotes and blanks. `outSize` is
// the size of `out`; when nothing remains, `out` is left as it was.
void omitQuotation(const char *in, char *out, unsigned long outSize);
std::string omitQuotation(const std::string &in);

}  // namespace IO

// The console versions of the hooks.
int PrintMessageDialog(int style, const char *caption, const char *format, ...);
int ConsoleScanf(const char *prompt, const char *format, ...);
int NoPrint(const char *format, ...);
void doNothing();
