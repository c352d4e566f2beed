/*
 * Runs a program with its output and error text going to files in the work folder, waits for it
 * within a time limit, and handles X11 windows by title. The constructor starts the child,
 * WaitForError polls the error file meanwhile, and Wait reaps the child, reads both files and
 * deletes them. pid_ links these steps: it is positive while there is a child to reap and -1 once
 * Wait has done so. The window functions work apart from that state, through the caller's Display
 * connection.
 */
#include "ChildProcess.h"
#include "GtkCriticalCheck.h"
#include "support/FileText.h"
#include "support/RunProgram.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <wx/image.h>

namespace {

// Joined with the process id it keeps file names apart: in process 812 the first child gets
// child812_0.out, the next child812_1.out.
int counter = 0;

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string> &argv,
                           const std::map<std::string, std::string> &env,
                           const std::string &workdir)
    : program_(argv.empty() ? std::string() : argv[0]) {
  const std::string base = workdir + "/child" + std::to_string(getpid()) + "_" +
                           std::to_string(counter++);
  outPath_ = base + ".out";
  errPath_ = base + ".err";
  const int out = open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int err = open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (out >= 0 && err >= 0) pid_ = StartProgram(argv, env, workdir, out, err);
  // The parent reads the results back by path, so it needs its own descriptors no longer.
  if (out >= 0) close(out);
  if (err >= 0) close(err);
}

// A child that Wait has not collected is killed and then reaped, so that it neither runs on nor
// stays a zombie.
ChildProcess::~ChildProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

std::string ChildProcess::ErrorSoFar() const { return ReadText(errPath_); }

// Returns the offset just past the match, which can be passed back as `from` to look for a later
// one: "ready" found at 10 gives 15. The text is read before the clock is checked, so even `ms` 0
// looks once; npos means the time ran out.
size_t ChildProcess::WaitForError(const std::string &text, int ms, size_t from) const {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    const std::string err = ErrorSoFar();
    const size_t at = from <= err.size() ? err.find(text, from) : std::string::npos;
    if (at != std::string::npos) return at + text.size();
    if (std::chrono::steady_clock::now() >= end) return std::string::npos;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

ChildResult ChildProcess::Wait(int ms) {
  ChildResult r;
  // Without a running child, as after an earlier Wait, the result keeps its defaults.
  if (pid_ <= 0) return r;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  int status = 0;
  for (;;) {
    const pid_t got = waitpid(pid_, &status, WNOHANG);
    // With WNOHANG waitpid gives 0 while the child still runs. One ended by a signal has no exit
    // code and is reported as -1.
    if (got == pid_) {
      r.exited = WIFEXITED(status);
      r.status = r.exited ? WEXITSTATUS(status) : -1;
      pid_ = -1;
      break;
    }
    if (std::chrono::steady_clock::now() > end) {
      // SIGKILL can't be caught or ignored, so the blocking waitpid that follows needs no time
      // limit.
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  r.out = ReadText(outPath_);
  r.err = ReadText(errPath_);
  // A toolkit critical message of the child is a fault as it is in the
  // test's own process.
  for (const std::string &critical : GtkCriticalsIn(r.err))
    ADD_FAILURE() << program_ << " printed " << critical;
  std::remove(outPath_.c_str());
  std::remove(errPath_.c_str());
  return r;
}

ChildResult RunChild(const std::vector<std::string> &argv,
                     const std::map<std::string, std::string> &env, const std::string &workdir,
                     int ms) {
  ChildProcess child(argv, env, workdir);
  return child.Wait(ms);
}

namespace {

// A viewable window named `title` among `parent`'s children or, `depth`
// levels down, theirs: a window manager puts each top-level window inside
// a frame window of its own.
Window FindNamed(Display *display, Window parent, const std::string &title, int depth) {
  Window root, up, *children = nullptr;
  unsigned n = 0;
  if (!XQueryTree(display, parent, &root, &up, &children, &n)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < n && !found; i++) {
    char *name = nullptr;
    if (XFetchName(display, children[i], &name) && name) {
      if (title == name) {
        XWindowAttributes a;
        if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable)
          found = children[i];
      }
      XFree(name);
    }
  }
  // Goes deeper only when no window at this level matched, so of the siblings' own titles none is
  // passed over for a nested one.
  for (unsigned i = 0; i < n && !found && depth > 0; i++)
    found = FindNamed(display, children[i], title, depth - 1);
  if (children) XFree(children);
  return found;
}

}  // namespace

// Depth 2 searches three levels: the root's children, their children and the children of those.
Window FindTopLevel(Display *display, const std::string &title) {
  return FindNamed(display, DefaultRootWindow(display), title, 2);
}

void RequestClose(Display *display, Window w) {
  XEvent e = {};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  // Format 32 means the data is read as longs, also where a long has 64 bits.
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  // An empty event mask sends the event to the client that created the window. XFlush is needed
  // because no reply is awaited that would push the request out.
  XSendEvent(display, w, False, NoEventMask, &e);
  XFlush(display);
}

bool SaveWindowPicture(Display *display, Window w, const std::string &folder,
                       const std::string &name) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(display, w, &a) || a.width <= 0 || a.height <= 0) return false;
  int x = 0, y = 0;
  Window child;
  // A window's own position is relative to its parent, perhaps a frame, so its corner is converted
  // to root coordinates.
  XTranslateCoordinates(display, w, DefaultRootWindow(display), 0, 0, &x, &y, &child);
  // Copied from the root window, so the picture shows what is on the screen there, including
  // anything that covers the window.
  XImage *img = XGetImage(display, DefaultRootWindow(display), x, y, a.width, a.height, AllPlanes,
                          ZPixmap);
  if (!img) return false;
  wxImage image(a.width, a.height);
  for (int j = 0; j < a.height; j++)
    for (int i = 0; i < a.width; i++) {
      // Takes red from bits 16 to 23, green from 8 to 15 and blue from 0 to 7: 0x336699 gives
      // 0x33, 0x66, 0x99.
      const unsigned long p = XGetPixel(img, i, j);
      image.SetRGB(i, j, (p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff);
    }
  XDestroyImage(img);
  return image.SaveFile(folder + "/" + name + ".png", wxBITMAP_TYPE_PNG);
}
