// The application object of the graphical program: start-up in its fixed
// order (OpenGL attribute list, locale, library and command line, vector
// text, single instance, image handlers, pictures, OpenGL form, output
// hooks, first main window, OpenGL report, command-line paths) and
// shut-down (settings saved, instance lock released).
#pragma once

#include <memory>

#include <wx/app.h>
#include <wx/bitmap.h>

#include "gui/app/InstanceLink.h"

class MainFrame;

class NORIX : public wxApp {
 public:
  NORIX();
  ~NORIX() override;

  // False ends the program at once (a failed start, a finished batch run,
  // or a second instance); the toolkit then runs neither the main loop nor
  // OnExit.
  bool OnInit() override;
  int OnRun() override;
  // Saves the settings and lets go of the instance link. Returns 0.
  int OnExit() override;
  // When the main loop starts: handles the paths of the command line at
  // once, before the toolkit paints the new window.
  void OnEventLoopEnter(wxEventLoopBase *loop) override;

  // Queues one OpenPathEvent per path (unchanged, number 0) to the current
  // main window; nothing without one.
  virtual void OpenFiles(const wxArrayString &paths);

  // An exception that left the start or the main loop: running out of
  // memory ends the program with status 1 and a message; any other ends it
  // as the toolkit does.
  void OnUnhandledException() override;

  // Whether the start was refused (the library could not be started, or
  // the decimal point could not be had), each with its message: the
  // program then ends with status 1.
  static bool StartWasRefused() { return startRefused_; }

 private:
  std::unique_ptr<InstanceLink> instance_;
  // Start-up queued paths of the command line that the main loop has not
  // handled yet.
  bool pathsQueued_ = false;
  static bool startRefused_;
};

// Prints the OpenGL version, renderer, largest viewport and depth-buffer
// bits of the current context through IO::Printf.
void PrintOpenGLInfo();
