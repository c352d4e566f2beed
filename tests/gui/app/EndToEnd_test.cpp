// The graphical program run as a user runs it, as a child process on the
// test's X server: files named on the command line open into tabs, the
// window is titled after the document, and the 3D view shows the structure.
// Pictures of the windows are kept as test artefacts.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <wx/image.h>

#include "ChildProcess.h"
#include "GuiTest.h"
#include "support/TempDir.h"

namespace {

const std::string kProgram = std::string(NORIX_BIN_DIR) + "NORIX-gui";

Window WaitForTitle(Display *d, const std::string &title, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  Window w = 0;
  while (!(w = FindTopLevel(d, title)) && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return w;
}

std::string ArtefactFolder() {
  const char *shots = std::getenv("NORIX_GUI_TEST_SHOTS");
  return shots && *shots ? shots : NORIX_ARTEFACT_DIR;
}

// Pixels of a strong colour (channels far apart): the atoms of a structure.
// The empty view, the menus, the tool bar and the pages are grey or black on
// white, with at most a thin coloured line where the theme marks a tab.
long ColouredPixels(const std::string &png) {
  wxImage image;
  if (!image.LoadFile(png, wxBITMAP_TYPE_PNG)) return -1;
  long n = 0;
  const unsigned char *p = image.GetData();
  for (long i = 0; i < static_cast<long>(image.GetWidth()) * image.GetHeight(); i++, p += 3) {
    const int hi = std::max({p[0], p[1], p[2]}), lo = std::min({p[0], p[1], p[2]});
    if (hi - lo > 60) n++;
  }
  return n;
}

struct ProgramRun {
  long coloured = -1;
  bool found = false;
  bool painted = false;
  ChildResult result;
};

// Takes the window's picture until it is steady (two pictures in a row
// with the same number of coloured pixels) and shows at least `minColoured`
// of them, or 20 s have passed; the last count, -1 without a picture.
long ShootWhenSteady(Display *d, Window w, const std::string &shot, long minColoured) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  long last = -2, coloured = -1;
  while (SaveWindowPicture(d, w, ArtefactFolder(), shot)) {
    coloured = ColouredPixels(ArtefactFolder() + "/" + shot + ".png");
    if ((coloured == last && coloured >= minColoured) ||
        std::chrono::steady_clock::now() > until)
      break;
    last = coloured;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return coloured;
}

// Starts the program with `args` in `dir` with its start-up trace on, waits
// for a main window titled `title` and for the 3D view's paint `paint` in
// the trace ("paint: full quality" once a structure is drawn in full,
// "paint: empty view" without one), keeps the window's picture as `shot`
// once it is steady with at least `minColoured` strongly coloured pixels
// (20 s at most), and closes the window.
ProgramRun RunAndShoot(const TempDir &dir, const std::vector<std::string> &args,
                       const std::string &title, const std::string &paint,
                       const std::string &shot, long minColoured = 0) {
  ProgramRun run;
  std::vector<std::string> argv = {kProgram};
  argv.insert(argv.end(), args.begin(), args.end());
  std::filesystem::create_directories(dir / "pref");
  ChildProcess child(argv,
                     {{"NORIX_PREF", dir / "pref/"}, {"HOME", dir.path()},
                      {"NORIX_TRACE_STARTUP", "1"}},
                     dir.path());
  if (!child.started()) return run;
  Display *d = XOpenDisplay(nullptr);
  if (!d) return run;
  const Window w = WaitForTitle(d, title, 60000);
  if (w) {
    run.found = true;
    run.painted = child.WaitForError(paint, 30000) != std::string::npos;
    run.coloured = ShootWhenSteady(d, w, shot, minColoured);
    RequestClose(d, w);
  }
  run.result = child.Wait(30000);
  XCloseDisplay(d);
  return run;
}

}  // namespace

TEST(EndToEnd, AStructureNamedOnTheCommandLineOpensInATitledTab) {
  TempDir dir;
  const std::string cif = dir / "x.cif";
  std::filesystem::copy_file(std::string(NORIX_DATA_DIR) + "examples/NaCl.cif", cif);
  const ProgramRun opened = RunAndShoot(dir, {"x.cif"}, "x.cif - NORIX", "paint: full quality",
                                        "EndToEnd_x_cif", 8000);
  ASSERT_TRUE(opened.found) << "no window titled \"x.cif - NORIX\"\n" << opened.result.err;
  EXPECT_TRUE(opened.painted) << "the structure was not drawn in full\n" << opened.result.err;
  EXPECT_TRUE(opened.result.exited);
  EXPECT_EQ(opened.result.status, 0) << opened.result.err;

  // The same window without a file, for contrast: the structure's atoms
  // are what colours the picture.
  TempDir empty;
  const ProgramRun bare = RunAndShoot(empty, {}, "NORIX", "paint: empty view", "EndToEnd_empty");
  ASSERT_TRUE(bare.found);
  ASSERT_TRUE(bare.painted) << bare.result.err;
  ASSERT_GE(bare.coloured, 0);
  EXPECT_GT(opened.coloured, bare.coloured + 5000)
      << "the view shows no structure (coloured pixels " << opened.coloured << " against "
      << bare.coloured << " without a file)";
}

// A command script named on the command line runs line by line in the
// window: its first line opens a structure (relative to the script's
// folder), the comment runs nothing, and the last line closes the tab, so
// the window is titled "NORIX" again and shows no structure. The opened
// file is left among the recent files of the settings written at exit.
TEST(EndToEnd, AThreeLineScriptOpensAndClosesAFile) {
  TempDir dir;
  std::filesystem::create_directories(dir / "data");
  const std::string cif = dir / "data/x.cif";
  std::filesystem::copy_file(std::string(NORIX_DATA_DIR) + "examples/NaCl.cif", cif);
  dir.Write("data/run.nrxt", "-open x.cif\n# the structure is shown, then closed\n-close\n");
  std::filesystem::create_directories(dir / "pref");
  ChildProcess child({kProgram, "data/run.nrxt"},
                     {{"NORIX_PREF", dir / "pref/"}, {"HOME", dir.path()},
                      {"NORIX_TRACE_STARTUP", "1"}},
                     dir.path());
  ASSERT_TRUE(child.started());
  Display *d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  Window w = WaitForTitle(d, "NORIX", 60000);
  ASSERT_NE(w, 0u);
  // The script's commands run once the window is up: the structure opens,
  // then the tab closes and the view is painted empty again.
  const size_t opened = child.WaitForError("open: done", 30000);
  EXPECT_NE(opened, std::string::npos) << "the script opened nothing\n" << child.ErrorSoFar();
  if (opened != std::string::npos) {
    EXPECT_NE(child.WaitForError("paint: empty view", 30000, opened), std::string::npos)
        << "the view was not painted empty after the script\n" << child.ErrorSoFar();
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while ((!FindTopLevel(d, "NORIX") || FindTopLevel(d, "x.cif - NORIX")) &&
         std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  w = FindTopLevel(d, "NORIX");
  EXPECT_NE(w, 0u) << "the window is not titled \"NORIX\" after the script";
  EXPECT_EQ(FindTopLevel(d, "x.cif - NORIX"), 0u);
  const long coloured = w ? ShootWhenSteady(d, w, "EndToEnd_script_closed", 0) : -1;
  if (w) RequestClose(d, w);
  const ChildResult r = child.Wait(30000);
  XCloseDisplay(d);
  ASSERT_TRUE(r.exited) << r.err;
  EXPECT_EQ(r.status, 0) << r.err;
  if (w) {
    // The empty window for contrast, run once the script's window is gone
    // (both are titled "NORIX").
    TempDir empty;
    const ProgramRun bare =
        RunAndShoot(empty, {}, "NORIX", "paint: empty view", "EndToEnd_empty_for_script");
    ASSERT_TRUE(bare.painted) << bare.result.err;
    ASSERT_GE(coloured, 0);
    EXPECT_LT(coloured, bare.coloured + 5000) << "a structure is still shown";
  }
  std::ifstream settings(dir / "pref/NORIX.ini");
  std::stringstream text;
  text << settings.rdbuf();
  EXPECT_NE(text.str().find("\n" + cif + "\n"), std::string::npos)
      << "the opened file is not among the recent files:\n" << text.str();
}

namespace {

// The start-up marks the program wrote to standard error with the trace
// switched on, in order, without their times.
std::vector<std::string> StartupMarks(const std::string &err) {
  std::vector<std::string> marks;
  std::istringstream in(err);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string tag, clock, thread, process, what;
    if (!(words >> tag >> clock >> thread >> process) || tag != "startup") continue;
    std::getline(words >> std::ws, what);
    marks.push_back(what);
  }
  return marks;
}

}  // namespace

// A file named on the command line is opened as the main loop starts,
// before the toolkit's first paint of the new window: the first picture of
// the 3D view is the structure, not the empty view. The start-up trace
// (NORIX_TRACE_STARTUP) shows the order of the steps.
TEST(EndToEnd, TheFirstPaintOfACommandLineStartShowsTheStructure) {
  TempDir dir;
  const std::string cif = dir / "x.cif";
  std::filesystem::copy_file(std::string(NORIX_DATA_DIR) + "examples/NaCl.cif", cif);
  std::filesystem::create_directories(dir / "pref");
  ChildProcess child({kProgram, "x.cif"},
                     {{"NORIX_PREF", dir / "pref/"}, {"HOME", dir.path()},
                      {"NORIX_TRACE_STARTUP", "1"}},
                     dir.path());
  ASSERT_TRUE(child.started());
  Display *d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  const Window w = WaitForTitle(d, "x.cif - NORIX", 60000);
  if (w) {
    // Closed once the view has painted the structure.
    child.WaitForError("paint: scene", 30000);
    RequestClose(d, w);
  }
  const ChildResult r = child.Wait(30000);
  XCloseDisplay(d);
  ASSERT_NE(w, 0u) << r.err;
  const std::vector<std::string> marks = StartupMarks(r.err);
  const auto at = [&](const std::string &what) {
    return std::find(marks.begin(), marks.end(), what) - marks.begin();
  };
  const long n = static_cast<long>(marks.size());
  ASSERT_LT(at("start-up done"), n) << r.err;
  ASSERT_LT(at("open: done"), n) << r.err;
  ASSERT_LT(at("paint: scene"), n) << r.err;
  EXPECT_LT(at("start-up done"), at("open: done"));
  EXPECT_LT(at("open: done"), at("paint: scene"));
  EXPECT_EQ(at("paint: empty view"), n) << "the empty view was painted first:\n" << r.err;
}
