#include "gui/mainwindow/Workspace.h"

#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <wx/toplevel.h>

#include "gui/view/MainFrame.h"

namespace {

// The X display of the default GDK screen, or null when there is no such
// screen or it is not on X11.
Display *XDisplayOf(GdkScreen *screen) {
  if (!screen || !GDK_IS_X11_SCREEN(screen)) return nullptr;
  return GDK_SCREEN_XDISPLAY(screen);
}

// Reads the first 32-bit CARDINAL of property `name` of window `w`. False
// when the window has no such property (or no such window exists).
bool ReadCardinal(Display *d, Window w, const char *name, unsigned long *value) {
  // An atom that was never interned names no property anywhere.
  const Atom atom = XInternAtom(d, name, True);
  if (atom == None || w == 0) return false;
  GdkDisplay *gdisplay = gdk_x11_lookup_xdisplay(d);
  if (gdisplay) gdk_x11_display_error_trap_push(gdisplay);
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char *data = nullptr;
  const int status = XGetWindowProperty(d, w, atom, 0, 0x7fffffffL, False, XA_CARDINAL, &type,
                                        &format, &items, &after, &data);
  if (gdisplay) gdk_x11_display_error_trap_pop_ignored(gdisplay);
  const bool ok = status == Success && type == XA_CARDINAL && format == 32 && items >= 1 && data;
  // Items of format 32 come back as longs of the client.
  if (ok) *value = reinterpret_cast<unsigned long *>(data)[0] & 0xffffffffUL;
  if (data) XFree(data);
  return ok;
}

bool CurrentWorkspace(unsigned long *value) {
  GdkScreen *screen = gdk_screen_get_default();
  Display *d = XDisplayOf(screen);
  if (!d) return false;
  return ReadCardinal(d, GDK_WINDOW_XID(gdk_screen_get_root_window(screen)),
                      "_NET_CURRENT_DESKTOP", value);
}

bool WindowWorkspace(unsigned long xid, unsigned long *value) {
  Display *d = XDisplayOf(gdk_screen_get_default());
  return d && ReadCardinal(d, xid, "_NET_WM_DESKTOP", value);
}

const unsigned long kAllWorkspaces = 0xffffffffUL;

}  // namespace

unsigned int norix_utils_get_current_workspace(int *width) {
  GdkScreen *screen = gdk_screen_get_default();
  g_return_val_if_fail(GDK_IS_SCREEN(screen), 0);
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  if (width) *width = gdk_screen_get_width(screen);
  G_GNUC_END_IGNORE_DEPRECATIONS
  unsigned long value = 0;
  return CurrentWorkspace(&value) ? static_cast<unsigned int>(value) : 0u;
}

int norix_utils_get_window_workspace(unsigned long xid) {
  unsigned long value = 0;
  if (!WindowWorkspace(xid, &value) || value == kAllWorkspaces) return -1;
  return static_cast<int>(value);
}

bool WorkspacesArePublished() {
  unsigned long value = 0;
  return CurrentWorkspace(&value);
}

bool WindowIsOnWorkspace(unsigned long xid, unsigned int current) {
  unsigned long value = 0;
  if (!WindowWorkspace(xid, &value)) return false;
  return value == kAllWorkspaces || value == current;
}

unsigned long TopLevelXWindow(wxWindow *window) {
  if (!window) return 0;
  GtkWidget *widget = window->GetHandle();
  if (!widget) return 0;
  GdkWindow *gdkWindow = gtk_widget_get_window(widget);
  if (!gdkWindow || !GDK_IS_X11_WINDOW(gdkWindow)) return 0;
  return GDK_WINDOW_XID(gdkWindow);
}

MainFrame *norix_utils_find_frame_on_current_workspace(MainFrame *const *frames, int n) {
  // Without a screen the width stays 0 and no window qualifies.
  int width = 0;
  const unsigned int current = norix_utils_get_current_workspace(&width);
  const bool published = WorkspacesArePublished();
  for (int i = 0; i < n; i++) {
    MainFrame *frame = frames[i];
    if (!frame || !frame->IsShown()) continue;
    const int x = frame->GetScreenPosition().x;
    if (published) {
      if (!WindowIsOnWorkspace(TopLevelXWindow(frame), current)) continue;
      if (x > 0 && x < width) return frame;
    } else if (x >= 0 && x < width) {
      return frame;
    }
  }
  return nullptr;
}
