#include "gui/view/GLWarmUp.h"

#include <cstdlib>
#include <system_error>
#include <thread>

#include <GL/glx.h>
#include <X11/Xlib.h>

namespace {

// Made once and never destroyed: a process that ends by exit() while the
// thread runs (a library giving up for want of memory) must not be ended
// by the destructor of a running thread instead.
std::thread &warmer = *new std::thread;
bool threadsReady = false;
Display *warmDisplay = nullptr;

void LoadDriver() {
  Display *display = XOpenDisplay(nullptr);
  if (!display) return;
  // Choosing a frame-buffer form initialises the display's driver: the
  // library of the driver is loaded and its screen created.
  const int attributes[] = {GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_DOUBLEBUFFER, True,
                            GLX_DEPTH_SIZE, 16, None};
  int count = 0;
  GLXFBConfig *configs = glXChooseFBConfig(display, DefaultScreen(display), attributes, &count);
  if (configs) XFree(configs);
  // The connection stays open until the main window has its own: closing
  // it could unload the driver before the window's set-up reaches it.
  warmDisplay = display;
}

}  // namespace

void PrepareOpenGLWarmUp() {
  const char *name = std::getenv("DISPLAY");
  if (!name || !*name) return;
  // The toolkit's connection and the loading one are used from two threads.
  threadsReady = XInitThreads() != 0;
}

void StartOpenGLWarmUp() {
  if (!threadsReady || warmer.joinable() || warmDisplay) return;
  try {
    warmer = std::thread(LoadDriver);
  } catch (const std::system_error &) {
    // No thread to be had (no room for its stack): the main window's own
    // set-up loads the driver.
  }
}

void FinishOpenGLWarmUp() {
  if (warmer.joinable()) warmer.join();
  if (warmDisplay) {
    XCloseDisplay(warmDisplay);
    warmDisplay = nullptr;
  }
}

void EndOpenGLWarmUp() {
  if (warmer.joinable()) warmer.join();
}
