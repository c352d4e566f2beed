// The main of the GUI test programs: GoogleTest inside a running toolkit.
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <thread>

#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/sizer.h>

#include "GtkCriticalCheck.h"
#include "GuiTest.h"
#include "UnansweredDialogs.h"
#include "core/document/LibraryHooks.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// A failed toolkit assertion (including an unmet wxTEST_DIALOG expectation)
// fails the running test instead of opening a dialog that nobody answers.
void failOnAssert(const wxString &file, int line, const wxString &func, const wxString &cond,
                  const wxString &msg) {
  ADD_FAILURE_AT(file.utf8_str(), line)
      << "toolkit assertion in " << func.utf8_str() << ": " << cond.utf8_str() << " "
      << msg.utf8_str();
}

class TestApp : public wxApp {
 public:
  bool OnInit() override {
    wxSetAssertHandler(failOnAssert);
    wxImage::AddHandler(new wxPNGHandler);
    return true;
  }
};

}  // namespace

void Pump(int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  do {
    while (wxTheApp->Pending()) wxTheApp->Dispatch();
    wxTheApp->ProcessIdle();
    wxYield();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  } while (std::chrono::steady_clock::now() < end);
  while (wxTheApp->Pending()) wxTheApp->Dispatch();
  wxTheApp->ProcessPendingEvents();
}

bool PumpUntil(const std::function<bool()> &done, int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done() && std::chrono::steady_clock::now() < end) Pump(10);
  return done();
}

wxImage ScreenImage(wxWindow *window) {
  if (!window) return wxImage();
  return ScreenImage(window->GetScreenRect());
}

wxImage ScreenImage(const wxRect &r) {
  if (r.width <= 0 || r.height <= 0) return wxImage();
  // The X server's picture of that part of the screen: what a user sees,
  // child windows included (the toolkit's screen DC leaves them out).
  Display *display = XOpenDisplay(nullptr);
  if (!display) return wxImage();
  XImage *x = XGetImage(display, DefaultRootWindow(display), r.x, r.y, r.width, r.height,
                        AllPlanes, ZPixmap);
  wxImage image;
  if (x) {
    image.Create(r.width, r.height);
    for (int j = 0; j < r.height; j++)
      for (int i = 0; i < r.width; i++) {
        unsigned long p = XGetPixel(x, i, j);
        image.SetRGB(i, j, (p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff);
      }
    XDestroyImage(x);
  }
  XCloseDisplay(display);
  return image;
}

std::string SaveScreenshot(wxWindow *window, const std::string &name) {
  if (!window) return "";
  Pump(100);
  return SaveScreenshot(window->GetScreenRect(), name);
}

std::string SaveScreenshot(const wxRect &rect, const std::string &name) {
  const char *folder = std::getenv("NORIX_GUI_TEST_SHOTS");
  if (!folder || !*folder) return "";
  const wxImage image = ScreenImage(rect);
  if (!image.IsOk()) return "";
  const std::string path = std::string(folder) + "/" + name + ".png";
  return image.SaveFile(path, wxBITMAP_TYPE_PNG) ? path : "";
}

void GuiTest::SetUp() {
  frame = new wxFrame(nullptr, wxID_ANY, "NORIX GUI test", wxPoint(20, 20), wxSize(480, 360));
  panel = new wxPanel(frame, wxID_ANY);
  frame->Show();
  frame->Raise();
  Pump();
}

// The frame and its controls are gone before the fixture is: their
// handlers and bound variables may belong to it.
void GuiTest::TearDown() {
  wxFrame *closing = frame;
  closing->Destroy();
  PumpUntil([closing] { return !wxTopLevelWindows.Find(closing); });
  frame = nullptr;
  panel = nullptr;
}

int main(int argc, char **argv) {
  ::testing::InitGoogleTest(&argc, argv);
  InstallLibraryHooks();
  // Listing the tests needs no display.
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  wxApp::SetInstance(new TestApp);
  if (!wxEntryStart(argc, argv)) return 1;
  if (!wxTheApp->CallOnInit()) {
    wxEntryCleanup();
    return 1;
  }
  FailTestsOnGtkCriticals();
  FailOnUnansweredDialogs();
  int result = RUN_ALL_TESTS();
  wxTheApp->OnExit();
  wxEntryCleanup();
  return result;
}
