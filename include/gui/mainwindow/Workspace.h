// The desktop workspaces of the X display: which one the user is looking
// at, which one a window is on, and the first main window the user can see.
//
// Window managers publish both numbers as properties (_NET_CURRENT_DESKTOP
// on the root window, _NET_WM_DESKTOP on each managed window). Without a
// window manager that does so (a bare X server, or a display that is not
// X11) the current workspace is 0, no window has one, and every shown main
// window that lies on the screen counts as visible.
#pragma once

class MainFrame;
class wxWindow;

// The number of the workspace now shown on the default screen; stores the
// screen's width in pixels through `width`. Without a default screen a
// GLib precondition warning is issued, 0 is returned and `width` is left
// unchanged.
unsigned int norix_utils_get_current_workspace(int *width);

// The workspace of the X window `xid`, -1 when it has none (and when the
// window is on every workspace: see WindowIsOnWorkspace).
int norix_utils_get_window_workspace(unsigned long xid);

// The first of `frames` (n of them, in order) that is shown, on the current
// workspace and on screen (0 < x < screen width for the left edge; without
// published workspaces 0 <= x < width), or null.
MainFrame *norix_utils_find_frame_on_current_workspace(MainFrame *const *frames, int n);

// True when the window manager publishes the current workspace.
bool WorkspacesArePublished();

// True when the X window `xid` is on workspace `current`: its own number
// equals it, or the window is on every workspace (the number 0xFFFFFFFF).
bool WindowIsOnWorkspace(unsigned long xid, unsigned int current);

// The X window of a top-level window, 0 when it has none (not realised, or
// not on an X11 display).
unsigned long TopLevelXWindow(wxWindow *window);
