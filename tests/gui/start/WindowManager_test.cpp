// The program and its windows under a window manager, as on a desktop. The
// manager frames every top-level window, and the toolkit shows a new one
// only once the manager has told the size of its frame; the manager's
// answer to the mapping carries the size the window was made at, and the
// toolkit lays the window out in it. openbox runs on the test's X server
// for these cases: the program started as a child, and the main window with
// its tool windows in this process, must come up without a warning or
// critical message of the toolkit.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "ChildProcess.h"
#include "CrystalToolTest.h"
#include "GtkCriticalCheck.h"
#include "GuiTest.h"
#include "gui/mainwindow/NorixFrame.h"
#include "support/TempDir.h"

namespace {

bool DisplayHasWindowManager() {
  Display *d = XOpenDisplay(nullptr);
  if (!d) return false;
  const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
  bool found = false;
  if (check != None) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type,
                           &format, &count, &after, &data) == Success &&
        count == 1)
      found = true;
    if (data) XFree(data);
  }
  XCloseDisplay(d);
  return found;
}

// openbox on the test's display while it lives, unless a manager runs
// there already (the test script's NORIX_GUI_TEST_WM). openbox runs its
// start-up command once it manages the screen.
class WindowManager {
 public:
  WindowManager() : ready_(dir_ / "ready") {
    if (DisplayHasWindowManager()) return;
    child_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"openbox", "--sm-disable", "--startup", "touch " + ready_},
        std::map<std::string, std::string>{{"HOME", dir_.path()}}, dir_.path());
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!std::filesystem::exists(ready_) && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  bool running() const {
    return (!child_ || std::filesystem::exists(ready_)) && DisplayHasWindowManager();
  }
  std::string log() const { return child_ ? child_->ErrorSoFar() : std::string(); }

 private:
  TempDir dir_;
  std::string ready_;
  std::unique_ptr<ChildProcess> child_;
};

std::unique_ptr<WindowManager> &Manager() {
  static std::unique_ptr<WindowManager> manager;
  return manager;
}

void StartManager() {
  if (!Manager()) Manager() = std::make_unique<WindowManager>();
}

// True when `w` sits in a frame of the manager rather than on the root.
bool Framed(Display *d, Window w) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  if (!XQueryTree(d, w, &root, &parent, &children, &n)) return false;
  if (children) XFree(children);
  return parent != root;
}

Window Frame(Display *d, Window w) {
  for (;;) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &n)) return w;
    if (children) XFree(children);
    if (parent == root || parent == 0) return w;
    w = parent;
  }
}

std::string Lines(const std::vector<std::string> &lines) {
  std::string out;
  for (const std::string &l : lines) out += l + "\n";
  return out;
}

const std::string kProgram = std::string(NORIX_BIN_DIR) + "NORIX-gui";

}  // namespace

class ProgramUnderWindowManager : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartManager(); }
  static void TearDownTestSuite() { Manager().reset(); }
  void SetUp() override {
    ASSERT_TRUE(Manager()->running()) << "openbox did not start: " << Manager()->log();
  }
};

// Each start with fresh settings shows its framed window without a warning
// of the toolkit: the tool bar and its neighbours are never laid out in
// less room than they need. A structure named on the command line opens
// before the window has its size and fills the trees of the side panel's
// Objects page; their scroll bars are never laid out in too little room
// either. The window is laid out in a race with the manager, so a start
// with a file is made more than once.
TEST_F(ProgramUnderWindowManager, StartsWithoutToolkitWarnings) {
  const std::string cif = std::string(NORIX_DATA_DIR) + "examples/NaCl.cif";
  const struct {
    const char *name;
    std::vector<std::string> files;
  } starts[] = {{"fresh", {}},
                {"again", {}},
                {"structure", {cif}},
                {"structure_again", {cif}},
                {"structure_third", {cif}}};
  for (const auto &start : starts) {
    SCOPED_TRACE(start.name);
    TempDir dir;
    std::filesystem::create_directories(dir / "pref");
    std::vector<std::string> argv{kProgram};
    argv.insert(argv.end(), start.files.begin(), start.files.end());
    ChildProcess child(argv, {{"NORIX_PREF", dir / "pref/"}, {"HOME", dir.path()}}, dir.path());
    ASSERT_TRUE(child.started());
    Display *d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    const std::string title = start.files.empty() ? "NORIX" : "NaCl.cif - NORIX";
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    Window w = 0;
    while (!(w = FindTopLevel(d, title)) && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_NE(w, 0u) << "no window \"" << title << "\" appeared\n" << child.ErrorSoFar();
    EXPECT_TRUE(Framed(d, w)) << "the window manager did not frame the window";
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    if (const char *shots = std::getenv("NORIX_GUI_TEST_SHOTS"))
      SaveWindowPicture(d, Frame(d, w), shots, std::string("WindowManager_start_") + start.name);
    RequestClose(d, w);
    const ChildResult r = child.Wait(30000);
    XCloseDisplay(d);
    EXPECT_TRUE(r.exited) << r.err;
    EXPECT_EQ(GtkWarningsIn(r.err), std::vector<std::string>()) << Lines(GtkWarningsIn(r.err));
  }
}

class WindowsUnderWindowManager : public GarnetWithDensityTest {
 protected:
  static void SetUpTestSuite() { StartManager(); }
  static void TearDownTestSuite() { Manager().reset(); }
  void SetUp() override {
    ASSERT_TRUE(Manager()->running()) << "openbox did not start: " << Manager()->log();
    record_ = std::make_unique<GtkWarningRecord>();
    GarnetWithDensityTest::SetUp();
  }
  void TearDown() override {
    GarnetWithDensityTest::TearDown();
    record_.reset();
  }
  std::unique_ptr<GtkWarningRecord> record_;
};

// The main window and the tool windows opened from it (dialogs, the 2D
// window and the powder window, which have tool bars of their own) come up
// framed without a warning of the toolkit.
TEST_F(WindowsUnderWindowManager, MainAndToolWindowsShowWithoutToolkitWarnings) {
  SaveScreenshot(frame, "WindowManager_main_window");
  const struct {
    int command;
    const char *name;
  } commands[] = {
      {NorixFrame::ID_BOUNDARY, "boundary"},       {NorixFrame::ID_ORIENTATION, "orientation"},
      {NorixFrame::ID_PROPERTIES_GENERAL, "properties"}, {NorixFrame::ID_BONDS, "bonds"},
      {NorixFrame::ID_EDIT_STRUCTURE, "edit_data"}, {NorixFrame::ID_2D_DISPLAY, "2d"},
      {NorixFrame::ID_POWDER, "powder"},
  };
  for (const auto &c : commands) {
    SCOPED_TRACE(c.name);
    Command(c.command);
    Pump(300);
    const std::vector<wxWindow *> tools = Tools();
    EXPECT_FALSE(tools.empty());
    for (wxWindow *w : tools) SaveScreenshot(w, std::string("WindowManager_") + c.name);
    CloseTools();
  }
  EXPECT_EQ(record_->messages(), std::vector<std::string>()) << Lines(record_->messages());
}
