#include "gui/view/GLWarmUp.h"

#include <cstdlib>
#include <thread>

#include <GL/glx.h>
#include <X11/Xlib.h>

namespace {

std::thread warmer;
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
  warmer = std::thread(LoadDriver);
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
