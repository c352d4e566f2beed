// The steps of the graphical program's start-up and shut-down that do not
// need a window: the OpenGL attribute list and its adaptation to the
// display, the numeric-locale check, starting and stopping the library
// around the command line, and the batch road ("-nogui"), which runs these
// steps without the toolkit so that it works without a display.
#pragma once

#include <functional>
#include <string>
#include <vector>

// The program's OpenGL attribute list in the toolkit's codes (a 0 in a code
// position ends it): RGBA, double buffer, depth 1, red/green/blue don't
// care, accumulation red/green/blue 1, sample buffers 1, samples 4.
// GLContext::gl_attrib points at it, so the settings file loads and keeps
// it; every 3D view is created with it.
constexpr int kGLAttribCount = 25;
extern int GuiGLAttribs[kGLAttribCount];
// Puts the built-in contents back (for tests).
void ResetGuiGLAttribs();

// The attribute codes used below (the toolkit's legacy list).
enum {
  kGLDepthSize = 11,
  kGLMinAccumRed = 13,
  kGLSampleBuffers = 17,
};

// Position of `code` among the code positions of `list` (values skipped),
// or of the list's end (a 0) when that comes first; -1 when neither lies
// within the first `limit` entries.
int FindGLAttribute(const int *list, int code, int limit = kGLAttribCount);

// Adapts `list` in place to the first form `supported` accepts: as it is;
// when it asks for multisampling and an accumulation buffer, without the
// accumulation requests alone; without multisampling; without the
// accumulation buffer; then with a depth buffer of 32, 24, 16 and 1 bits;
// else the empty list, which lets the toolkit choose. Each step after the
// second drops the named request and everything after it.
void ChooseGLAttributes(int *list, const std::function<bool(const int *)> &supported);
// Ends the list at its multisampling request.
void DropSampleBuffers(int *list);
// The sample buffers (GL_SAMPLE_BUFFERS) of the first main window's 3D view,
// -1 before it is known. The settings keep the user's request whatever the
// display gave; the preferences tell when it gave none.
extern int DisplaySampleBuffers;
// Whether the display offers the 3D view a multisampled form at all: 1 or
// 0 once asked (DisplayOffersMultisampling), -1 before.
extern int DisplayMultisampling;
// The list a new OpenGL view is made with: a copy of `stored` (at most
// kGLAttribCount entries; null reads as the empty list) adapted as
// ChooseGLAttributes adapts the program's list at start-up. `stored` itself,
// which the settings keep for the next start, does not change: a request
// the display cannot meet (multisampling asked for in the preferences) must
// not leave a new window without a view.
std::vector<int> ViewGLAttributes(const int *stored,
                                  const std::function<bool(const int *)> &supported);

// True when "1.9" scans as a number of at least 1.5 under the current
// numeric locale; otherwise switches the numeric category alone to
// "en_US.UTF-8" and tests again.
bool EnsureDecimalPoint();
extern const char *const kLocaleCaption;
extern const char *const kLocaleMessage;

// How the library start-up ended.
enum class CoreStart {
  Running,    // started; the command line is left to the program
  BatchOver,  // a "-nogui" run was carried out and the settings were saved
  Failed,     // the library could not start (it said why); nothing saved
};
// Starts the library (IO::Init with argv[0], Document::InitializeLibrary)
// and lets its command interpreter see the command line. After a batch run
// the library is finalised here.
CoreStart StartCore(int argc, char **argv);

// True when one of the words after the program path is exactly "-nogui".
bool IsBatchCommandLine(int argc, char **argv);
// True when one of the words after the program path is "-h", "-help" or
// "--help".
bool AsksForHelp(int argc, char **argv);
// The usage, as a batch run with a help word prints it, through the
// library's output hook; needs neither the toolkit nor a display. Returns
// the exit status, 0.
int PrintUsage();
// The name the program's messages on standard error go under: the
// launcher's, when it started the program and told its name in the
// environment variable NORIX_LAUNCHER_NAME (a plain file name: letters,
// digits, ".", "_", "-", "+", at most 64), else "NORIX-gui". The variable
// is taken out of the environment at the first call.
const std::string &ProgramName();
// The batch road, without the toolkit: the attribute list, the locale, the
// library, the commands and the settings, with the library's errors written
// to standard error. Returns the exit status: 0 when every command
// succeeded; 1 when the library could not start or a command failed (the
// failed commands are then named on standard error).
int RunBatch(int argc, char **argv);

// The name of the window program's module, which lies beside the program
// file, and of its entry, int NorixWindowMain(int argc, char **argv).
extern const char *const kWindowModuleName;
extern const char *const kWindowEntryName;
// The folder of the running program file (absolute, ending with "/"), from
// the process's own link to it; empty when that cannot be read.
std::string RunningProgramFolder();
// Loads the window program from the program file's folder (by its absolute
// path, never through a library search path) and runs it with the command
// line. Returns its exit status, or 1 after a message on standard error when
// the module or its entry cannot be loaded.
int RunWindowProgram(int argc, char **argv);

// Sets flush-to-zero and denormals-are-zero for the whole run.
void SetDenormalsToZero();

// A write past the file-size limit of the process (ulimit -f) fails with
// "File too large", as any failed write does, instead of ending the process
// by signal: the writer reports it, keeps the old file and removes its
// temporary one.
void FailWritesPastTheFileSizeLimit();

// Narrow copies of wide command-line words, and the char* vector over them
// (null-terminated) that the library's interfaces take.
struct NarrowArgs {
  std::vector<std::string> words;
  std::vector<char *> argv;
  void Set(const std::vector<std::string> &w);
  int argc() const { return static_cast<int>(words.size()); }
};
