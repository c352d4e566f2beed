// Runs a program of the build as a child process with a chosen environment,
// its standard output and error kept in files, and finds its top-level
// windows on the test's X server.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <X11/Xlib.h>

struct ChildResult {
  bool exited = false;  // ended by itself within the time allowed
  int status = -1;      // exit status when it exited
  std::string out, err;
};

class ChildProcess {
 public:
  // Starts `argv` in `workdir` with the test's environment changed by `env`
  // (an empty value removes the variable).
  ChildProcess(const std::vector<std::string> &argv, const std::map<std::string, std::string> &env,
               const std::string &workdir);
  ~ChildProcess();  // kills the child if it still runs
  bool started() const { return pid_ > 0; }
  // Waits up to `ms` milliseconds; a child still running then is killed. A
  // toolkit critical message in its standard error fails the running test.
  ChildResult Wait(int ms);
  // What the child wrote to its standard error so far.
  std::string ErrorSoFar() const;
  // Waits up to `ms` milliseconds for `text` to appear in the standard error
  // after its first `from` bytes; the position just past it, or npos.
  size_t WaitForError(const std::string &text, int ms, size_t from = 0) const;

 private:
  int pid_ = -1;
  std::string program_;
  std::string outPath_, errPath_;
};

// Runs to the end (at most `ms` milliseconds).
ChildResult RunChild(const std::vector<std::string> &argv,
                     const std::map<std::string, std::string> &env, const std::string &workdir,
                     int ms = 60000);

// A top-level window named `title` on the display, 0 when there is none.
Window FindTopLevel(Display *display, const std::string &title);
// Asks a window to close as a window manager does (WM_DELETE_WINDOW).
void RequestClose(Display *display, Window w);
// Saves the window's picture as <name>.png in `folder`; false on failure.
bool SaveWindowPicture(Display *display, Window w, const std::string &folder,
                       const std::string &name);
