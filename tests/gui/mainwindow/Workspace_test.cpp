// Which main window the user can see: the desktop workspaces as a window
// manager publishes them (simulated here by setting its properties on the
// test's bare X server), the screen bounds, and the script command "open",
// which goes to the first visible main window or makes a new one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "GuiTest.h"
#include "core/document/Document.h"
#include "core/util/IO.h"
#include "gui/common/CommandDispatch.h"
#include "gui/mainwindow/NorixFrame.h"
#include "gui/mainwindow/Workspace.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/view/nxNotebook.h"
#include "gui/common/stdwrap.h"
#include "support/TempDir.h"

namespace {

Display *XDisplay() { return GDK_SCREEN_XDISPLAY(gdk_screen_get_default()); }
Window Root() { return GDK_WINDOW_XID(gdk_screen_get_root_window(gdk_screen_get_default())); }

// Sets (or, with `value` < 0, deletes) a CARDINAL property as a window
// manager does.
void SetCardinal(Window w, const char *name, long value) {
  Display *d = XDisplay();
  const Atom atom = XInternAtom(d, name, False);
  if (value < 0) {
    XDeleteProperty(d, w, atom);
  } else {
    const unsigned long v = static_cast<unsigned long>(value);
    XChangeProperty(d, w, atom, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(&v), 1);
  }
  XSync(d, False);
}

void StartLibraryOnce() {
  static bool started = false;
  if (started) return;
  IO::Init(NORIX_BIN_DIR "NORIX-gui");
  ASSERT_TRUE(Document::InitializeLibrary());
  started = true;
}

class Workspaces : public ::testing::Test {
 protected:
  void SetUp() override { StartLibraryOnce(); }
  void TearDown() override {
    SetCardinal(Root(), "_NET_CURRENT_DESKTOP", -1);
    for (NorixFrame *f : windows_)
      if (wxTopLevelWindows.Find(f)) {
        f->GetNotebook()->documents_.clear();
        f->GetCanvas()->SetDocument(nullptr);
        f->Destroy();
      }
    PumpUntil([this] {
      for (NorixFrame *f : windows_)
        if (wxTopLevelWindows.Find(f)) return false;
      return true;
    });
  }
  NorixFrame *NewWindow(const wxPoint &where) {
    NorixFrame *f =
        new NorixFrame(nullptr, "NORIX", where, wxSize(400, 300), wxDEFAULT_FRAME_STYLE);
    f->Show(true);
    f->Move(where);
    Pump(100);
    windows_.push_back(f);
    return f;
  }
  MainFrame *Found(std::vector<MainFrame *> frames) {
    return norix_utils_find_frame_on_current_workspace(frames.data(),
                                                       static_cast<int>(frames.size()));
  }
  std::vector<NorixFrame *> windows_;
};

}  // namespace

// A bare X server publishes no workspaces: the current one is 0, windows
// have none, and every shown main window on the screen counts.
TEST_F(Workspaces, WithoutAWindowManagerEveryShownWindowOnScreenCounts) {
  NorixFrame *hidden = NewWindow(wxPoint(50, 50));
  hidden->Hide();
  NorixFrame *off = NewWindow(wxPoint(5000, 40));
  NorixFrame *left = NewWindow(wxPoint(0, 40));
  NorixFrame *shown = NewWindow(wxPoint(120, 40));

  int width = -1;
  EXPECT_EQ(norix_utils_get_current_workspace(&width), 0u);
  EXPECT_EQ(width, 1280);
  EXPECT_FALSE(WorkspacesArePublished());
  ASSERT_NE(TopLevelXWindow(shown), 0u);
  EXPECT_EQ(norix_utils_get_window_workspace(TopLevelXWindow(shown)), -1);

  EXPECT_EQ(Found({hidden, off, shown}), shown);
  EXPECT_EQ(Found({left, shown}), left);
  EXPECT_EQ(Found({hidden, off}), nullptr);
  EXPECT_EQ(Found({}), nullptr);
}

// With published workspaces a window qualifies on the current workspace
// (or on all of them) when its left edge lies strictly inside the screen.
TEST_F(Workspaces, PublishedWorkspacesChooseTheWindowTheUserSees) {
  NorixFrame *first = NewWindow(wxPoint(100, 40));
  NorixFrame *second = NewWindow(wxPoint(150, 40));
  NorixFrame *atEdge = NewWindow(wxPoint(0, 40));
  NorixFrame *beyond = NewWindow(wxPoint(1400, 40));
  for (NorixFrame *f : {second, atEdge, beyond})
    SetCardinal(TopLevelXWindow(f), "_NET_WM_DESKTOP", 1);
  SetCardinal(TopLevelXWindow(first), "_NET_WM_DESKTOP", 0);
  SetCardinal(Root(), "_NET_CURRENT_DESKTOP", 1);

  int width = 0;
  EXPECT_EQ(norix_utils_get_current_workspace(&width), 1u);
  EXPECT_TRUE(WorkspacesArePublished());
  EXPECT_EQ(norix_utils_get_window_workspace(TopLevelXWindow(first)), 0);
  EXPECT_EQ(norix_utils_get_window_workspace(TopLevelXWindow(second)), 1);

  EXPECT_EQ(Found({first, second}), second);
  EXPECT_EQ(Found({first, atEdge, beyond}), nullptr);

  // A window without the property is on no workspace; one on every
  // workspace (0xFFFFFFFF) is seen wherever the user is.
  SetCardinal(TopLevelXWindow(first), "_NET_WM_DESKTOP", -1);
  EXPECT_EQ(norix_utils_get_window_workspace(TopLevelXWindow(first)), -1);
  EXPECT_EQ(Found({first}), nullptr);
  SetCardinal(TopLevelXWindow(first), "_NET_WM_DESKTOP", 0xFFFFFFFFL);
  EXPECT_EQ(Found({first, second}), first);
}

// The script command "open" goes to the window on the current workspace;
// with none there it makes a new window and opens the file in that one.
TEST_F(Workspaces, ScriptOpenGoesToTheWindowOnTheCurrentWorkspace) {
  TempDir dir;
  const std::string cif = dir / "x.cif";
  std::filesystem::copy_file(NORIX_DATA_DIR "examples/NaCl.cif", cif);
  NorixFrame *elsewhere = NewWindow(wxPoint(100, 40));
  NorixFrame *here = NewWindow(wxPoint(150, 40));
  SetCardinal(TopLevelXWindow(elsewhere), "_NET_WM_DESKTOP", 0);
  SetCardinal(TopLevelXWindow(here), "_NET_WM_DESKTOP", 2);
  SetCardinal(Root(), "_NET_CURRENT_DESKTOP", 2);
  elsewhere->MakeCurrent();

  Scene *slot = nullptr;
  DispatchCommandString(("-open " + cif).c_str(), slot);
  EXPECT_EQ(here->GetNotebook()->documents_.size(), 1u);
  EXPECT_EQ(elsewhere->GetNotebook()->documents_.size(), 0u);
  EXPECT_EQ(CurrentFrame.get(), here);
  EXPECT_EQ(slot, here->GetCanvas()->GetCurrentScene());

  // On workspace 3 there is no window yet: "open" makes one.
  SetCardinal(Root(), "_NET_CURRENT_DESKTOP", 3);
  const size_t before = OpenFrames.size();
  DispatchCommandString(("-open " + cif).c_str(), slot);
  ASSERT_EQ(OpenFrames.size(), before + 1);
  NorixFrame *made = dynamic_cast<NorixFrame *>(OpenFrames.back());
  ASSERT_NE(made, nullptr);
  windows_.push_back(made);
  EXPECT_EQ(made->GetNotebook()->documents_.size(), 1u);
  EXPECT_EQ(here->GetNotebook()->documents_.size(), 1u);
  SaveScreenshot(made, "Workspace_open_new_window");
}
