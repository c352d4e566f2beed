// The powder-pattern window on rock salt: the calculation fills the
// reflection list, the window follows the document's undo, the view keys
// and the pointer read-out, and the hand-off to the outside Rietveld
// program through a stand-in script.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <wx/aui/auibook.h>
#include <wx/button.h>
#include <wx/dataview.h>
#include <wx/statusbr.h>
#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/scrolbar.h>
#include <wx/spinctrl.h>
#include <wx/testing.h>
#include <wx/uiaction.h>

#include "GuiTest.h"
#include "MainFrameTest.h"
#include "core/diffraction/DataSet.h"
#include "core/diffraction/ExpCond.h"
#include "core/diffraction/ObsDataPowder.h"
#include "core/diffraction/PhaseData.h"
#include "core/diffraction/ReflectionPowder.h"
#include "core/document/DefaultParam.h"
#include "core/document/Document.h"
#include "core/document/NativeFile.h"
#include "core/commands/ExportData.h"
#include "core/formats/CifRead.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"
#include "gui/controls/DlgLayerSelect.h"
#include "gui/mainwindow/NorixFrame.h"
#include "gui/powder/DlgPowder.h"
#include "gui/powder/PowderExport.h"
#include "gui/tables/nxDataViewSFEditor.h"
#include "gui/controls/nxFileDropTarget.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/view/nxNotebook.h"
#include "gui/controls/nxSpinCtrl.h"
#include "gui/controls/nxTextCtrl.h"
#include "support/FileText.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "support/WriteLimits.h"

namespace fs = std::filesystem;

namespace {

const std::string kTwoPhases = NORIX_TEST_DATA_DIR "gui/LaCl3_ReS2_two_phases.cif";

// The text of a whole file.
std::string Slurp(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A stand-in "KELMOR.sh" in a folder whose name holds blanks, made the
// program folder, with the KELMOR and viewer paths set; it writes its
// arguments, one a line, to `args`. Everything is restored on leaving.
class KelmorStandIn {
 public:
  KelmorStandIn(const char *name, const char *kelmor, const char *viewer)
      : progvar_(progvar), kelmor_(defParam.kelmorPath_), viewer_(defParam.viewerPath_),
        template_(defParam.templatePath_) {
    defParam.templatePath_ = progvar + "template.ins";
    dir = fs::temp_directory_path() / (std::string(name) + " " + std::to_string(::getpid()));
    fs::create_directories(dir);
    args = dir / "args";
    {
      std::ofstream script(dir / "KELMOR.sh");
      script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << args.string() << ".part'\nmv '"
             << args.string() << ".part' '" << args.string() << "'\n";
    }
    fs::permissions(dir / "KELMOR.sh", fs::perms::owner_all);
    progvar = dir.string() + "/";
    defParam.kelmorPath_ = kelmor;
    defParam.viewerPath_ = viewer;
  }
  ~KelmorStandIn() {
    progvar = progvar_;
    defParam.kelmorPath_ = kelmor_;
    defParam.viewerPath_ = viewer_;
    defParam.templatePath_ = template_;
    fs::remove_all(dir);
  }
  bool Ran() { return PumpUntil([this] { return fs::exists(args); }, 5000); }

  fs::path dir, args;

 private:
  std::string progvar_, kelmor_, viewer_, template_;
};

// A mouse event of `type` at (x, y) on `canvas`.
void Mouse(CairoCanvas *canvas, wxEventType type, int x, int y, bool left, bool shift = false) {
  wxMouseEvent event(type);
  event.m_x = x;
  event.m_y = y;
  event.m_leftDown = left;
  event.SetShiftDown(shift);
  event.SetEventObject(canvas);
  canvas->ProcessWindowEvent(event);
}

class PowderWindow : public MainFrameTest {
 protected:
  // A document that goes hands its window rectangles on to the next one
  // through the defaults: every test starts from the same ones and leaves
  // them as it found them.
  void SetUp() override {
    std::memcpy(savedLayouts_, defParam.dialogLayouts_, sizeof savedLayouts_);
    int *powder = defParam.dialogLayouts_[DlgPowder::kKind];
    powder[0] = 40, powder[1] = 40, powder[2] = 800, powder[3] = 600;
    MainFrameTest::SetUp();
  }
  void TearDown() override {
    MainFrameTest::TearDown();
    std::memcpy(defParam.dialogLayouts_, savedLayouts_, sizeof savedLayouts_);
  }
  decltype(defParam.dialogLayouts_) savedLayouts_;

  DlgPowder *Open(Document *doc) {
    OpenPowderPattern(doc, frame);
    DlgPowder *window = dynamic_cast<DlgPowder *>(doc->dialogs_[DlgPowder::kKind]);
    if (window) PumpUntil([window] { return window->IsShownOnScreen(); });
    Pump(50);
    return window;
  }
  void Close(DlgPowder *window) {
    wxCommandEvent close(wxEVT_MENU, DlgPowder::ID_CLOSE);
    window->ProcessWindowEvent(close);
    PumpUntil([window] { return !wxTopLevelWindows.Find(window); });
  }
  void Press(DlgPowder *window) {
    wxCommandEvent press(wxEVT_BUTTON, PanelPowder::ID_CALCULATE);
    press.SetEventObject(window->GetPowderPanel()->calculateButton_);
    window->GetPowderPanel()->calculateButton_->ProcessWindowEvent(press);
  }
  // A new document with the two phases of a real file (a hexagonal and a
  // triclinic one), shown like the rock salt of ShowRockSalt.
  Document *ShowTwoPhases() {
    Document *doc = new Document(1);
    Scene *scene = doc->GetCurrent();
    EXPECT_EQ(readCIFfile(kTwoPhases, *scene), 0);
    EXPECT_EQ(scene->phases_.size(), 2u);
    scene->fileName_ = "LaCl3_ReS2_two_phases.cif";
    scene->filePath_ = kTwoPhases;
    scene->update_atom_type(false);
    scene->CheckElementNo();
    EXPECT_TRUE(canvas->MakeContextCurrent());
    scene->Build(canvas, 0);
    doc->PushHistory(0);
    tabs->documents_.add(doc);
    tabs->AddPage(nullptr, "LaCl3_ReS2_two_phases.cif", true);
    canvas->SetDocument(doc);
    canvas->SetupView();
    return doc;
  }
  // Shows the plot page and waits for a paint, which gives the plot
  // rectangle the canvas's size.
  void ShowPlot(DlgPowder *window) {
    window->GetNotebook()->SetSelection(2);
    CairoCanvas *canvas = window->GetCanvas();
    canvas->Refresh(false);
    PumpUntil([canvas] { return canvas->PlotRect().width > 200 && canvas->PlotRect().height > 200; });
  }
  void Menu(DlgPowder *window, int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    window->ProcessWindowEvent(event);
  }
  void Key(CairoCanvas *canvas, int code, bool shift = false, bool control = false) {
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = code;
    key.SetShiftDown(shift);
    key.SetControlDown(control);
    key.SetEventObject(canvas);
    canvas->ProcessWindowEvent(key);
  }
};

// "Calculate" fills the list with every reflection of the phase, by
// increasing 2theta, the strongest shown as 100; before it the list is
// empty. Closing keeps the data set and stores the window's rectangle.
TEST_F(PowderWindow, CalculateFillsTheReflectionsByTwoThetaStrongestAt100) {
  Document *doc = ShowRockSalt(0);
  ASSERT_TRUE(doc->GetCurrent()->dataSets_.empty());
  DlgPowder *window = Open(doc);
  ASSERT_NE(window, nullptr);
  Scene *scene = doc->GetCurrent();
  ASSERT_EQ(scene->dataSets_.size(), 1u);
  EXPECT_NE(scene->dataSets_[0]->expCond_.get(), nullptr);
  EXPECT_NE(scene->dataSets_[0]->obsData_.get(), nullptr);
  PanelReflection *list = window->GetReflectionPanel();
  EXPECT_EQ(list->Reflections().size(), 0u);

  Press(window);
  ObjVector<ReflectionPowder> &rows = list->Reflections();
  ASSERT_GT(rows.size(), 5u);
  ASSERT_NE(list->editor_->GetModel(), nullptr);
  EXPECT_EQ((unsigned long)list->editor_->GetModel()->GetCount(), rows.size());
  double top = 0.0;
  unsigned strongest = 0;
  for (unsigned i = 0; i < rows.size(); i++) {
    if (i > 0) {
      EXPECT_LE(rows[i - 1]->twoTheta_, rows[i]->twoTheta_) << i;
    }
    double v = 0.0;
    ASSERT_TRUE(list->CellText(i, 9).ToCDouble(&v)) << list->CellText(i, 9);
    if (v > top) {
      top = v;
      strongest = i;
    }
  }
  EXPECT_EQ(list->CellText(strongest, 9).Trim(false), "100.0000");
  // Rock salt with copper radiation: the strongest line is (2 0 0), near 31.7 degrees.
  EXPECT_EQ(list->CellText(strongest, 1) + list->CellText(strongest, 2) +
                list->CellText(strongest, 3),
            "200");
  EXPECT_NEAR(rows[strongest]->twoTheta_, 31.7, 0.1);

  window->GetNotebook()->SetSelection(2);
  Pump(100);
  SaveScreenshot(window, "powder-plot");
  window->GetNotebook()->SetSelection(1);
  Pump(100);
  SaveScreenshot(window, "powder-reflections");
  window->GetNotebook()->SetSelection(0);
  Pump(100);
  SaveScreenshot(window, "powder-conditions");

  const wxRect rect = window->GetRect();
  Close(window);
  EXPECT_EQ(doc->dialogs_[DlgPowder::kKind], nullptr);
  EXPECT_EQ(doc->dialogLayouts_[DlgPowder::kKind][2], rect.width);
  EXPECT_EQ(doc->dialogLayouts_[DlgPowder::kKind][3], rect.height);
  ASSERT_EQ(doc->GetCurrent()->dataSets_.size(), 1u);
  EXPECT_FALSE(doc->GetCurrent()->dataSets_[0]->phaseData_[0]->reflections_.empty());
}

// A second request raises the open window; a small saved size is widened
// to 800 x 600 where it falls below 100 pixels.
TEST_F(PowderWindow, OneWindowPerDocumentAndSmallSavedSizesGrow) {
  Document *doc = ShowRockSalt(0);
  int *layout = doc->dialogLayouts_[DlgPowder::kKind];
  layout[0] = 40, layout[1] = 40, layout[2] = 50, layout[3] = 400;
  DlgPowder *window = Open(doc);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GetSize().x, 800);
  OpenPowderPattern(doc, frame);
  EXPECT_EQ(doc->dialogs_[DlgPowder::kKind], window);
  int windows = 0;
  for (wxWindow *w : wxTopLevelWindows) windows += dynamic_cast<DlgPowder *>(w) != nullptr;
  EXPECT_EQ(windows, 1);
  Close(window);
}

// A window placed where no display is comes to (10, 20) when shown; a
// height below 100 becomes 600, the width kept. Releasing the document's
// last reference closes the window.
TEST_F(PowderWindow, OffScreenWindowsMoveInAndCloseWithTheirDocument) {
  Document *doc = ShowRockSalt(0);
  DlgPowder *window =
      new DlgPowder(doc, "Powder Diffraction Pattern - (NaCl.cif)", wxPoint(-5000, -5000),
                    wxSize(300, 20));
  EXPECT_EQ(doc->dialogs_[DlgPowder::kKind], window);
  EXPECT_EQ(window->GetSize(), wxSize(300, 600));
  window->Show(true);
  PumpUntil([window] { return window->IsShownOnScreen(); });
  EXPECT_EQ(window->GetPosition(), wxPoint(10, 20));
  canvas->SetDocument(nullptr);
  tabs->documents_.clear();  // the last reference: the document goes
  EXPECT_TRUE(PumpUntil([window] { return !wxTopLevelWindows.Find(window); }));
}

// An undo back to a scene without the window's data set: painting, keys,
// the read-out and "Calculate" look the data set up again instead of
// using the one that went with the old scene.
TEST_F(PowderWindow, UndoThatDropsTheDataSetLeavesTheWindowWorking) {
  Document *doc = ShowRockSalt(0);
  doc->PushHistory(0);  // an entry without a data set
  DlgPowder *window = Open(doc);
  ASSERT_NE(window, nullptr);
  Press(window);
  ASSERT_FALSE(window->GetReflectionPanel()->Reflections().empty());
  doc->PushHistory(0);
  ASSERT_TRUE(doc->undo(1));
  ASSERT_TRUE(doc->GetCurrent()->dataSets_.empty());
  CairoCanvas *canvas = window->GetCanvas();
  canvas->Refresh(false);
  Pump(80);
  EXPECT_FALSE(canvas->HasData());
  Key(canvas, WXK_UP);
  wxMouseEvent move(wxEVT_MOTION);
  move.m_x = 200, move.m_y = 150;
  canvas->ProcessWindowEvent(move);
  Press(window);
  ASSERT_EQ(doc->GetCurrent()->dataSets_.size(), 1u);
  EXPECT_FALSE(window->GetReflectionPanel()->Reflections().empty());
  Close(window);
}

// After "Calculate" the view is the whole pattern; Up four times and Down
// four times come back to it, Shift+Up lowers the top by 80 pixels' worth,
// Ctrl+Up changes nothing; the pointer read-out reaches the status line.
TEST_F(PowderWindow, KeysPanAndZoomAndThePointerReadoutShows) {
  Document *doc = ShowRockSalt(0);
  DlgPowder *window = Open(doc);
  ASSERT_NE(window, nullptr);
  Press(window);
  CairoCanvas *canvas = window->GetCanvas();
  canvas->Refresh(false);
  Pump(80);
  ASSERT_TRUE(canvas->HasData());
  const CanvasRect start = canvas->PlotRect();
  EXPECT_EQ(start.ymin, 0.0);
  EXPECT_GT(start.ymax, 0.0);
  EXPECT_LT(start.xmin, start.xmax);
  for (int i = 0; i < 4; i++) Key(canvas, WXK_UP);
  EXPECT_GT(canvas->PlotRect().ymin, 0.0);
  for (int i = 0; i < 4; i++) Key(canvas, WXK_DOWN);
  EXPECT_NEAR(canvas->PlotRect().ymin, start.ymin, 1e-9 * start.ymax);
  EXPECT_NEAR(canvas->PlotRect().ymax, start.ymax, 1e-9 * start.ymax);
  const CanvasRect &r = canvas->PlotRect();
  const double py = (r.ymax - r.ymin) / (r.height - r.top - r.bottom);
  Key(canvas, WXK_UP, false, true);
  EXPECT_EQ(canvas->PlotRect().ymax, start.ymax);
  // Each press lowers the top by 20 pixels' worth of the range it finds.
  double top = start.ymax;
  for (int i = 0; i < 4; i++) {
    Key(canvas, WXK_UP, true);
    top -= 20 * (top - start.ymin) / (r.height - r.top - r.bottom);
  }
  EXPECT_LT(top, start.ymax - 60 * py);
  EXPECT_NEAR(canvas->PlotRect().ymax, top, 1e-9 * start.ymax);
  wxMouseEvent click(wxEVT_LEFT_DCLICK);
  canvas->ProcessWindowEvent(click);
  EXPECT_EQ(canvas->PlotRect().ymax, start.ymax);

  wxMouseEvent move(wxEVT_MOTION);
  move.m_x = r.width / 2, move.m_y = r.height / 3;
  canvas->ProcessWindowEvent(move);
  PumpUntil([window] { return !window->GetStatusBar()->GetStatusText(0).empty(); }, 1000);
  EXPECT_FALSE(window->GetStatusBar()->GetStatusText(0).empty());
  Close(window);
}

TEST(KelmorInputName, SceneFileNames) {
  const struct { const char *in, *out; } cases[] = {
      {"Fe3O4.cif", "Fe3O4"}, {"a.b.cif", "a.b"}, {"what?.cif", "powder"},
      {"", "powder"},         {".cif", ".cif"},   {"my file.cif", "my file"},
  };
  for (const auto &c : cases) EXPECT_EQ(KelmorInputName(c.in), c.out) << c.in;
}

// With a KELMOR program set, the command writes the input into the
// settings folder's "tmp/" and starts the script with three arguments,
// each kept whole though the paths hold blanks; no powder window opens.
TEST_F(PowderWindow, KelmorHandOffPassesThreeWholeArguments) {
  Document *doc = ShowRockSalt(0);
  KelmorStandIn script("norix powder", "/opt/rietveld tools/kelmor", "/opt/my viewer;rm -rf x");
  OpenPowderPattern(doc, frame);
  EXPECT_TRUE(script.Ran());
  EXPECT_EQ(Slurp(script.args), "3\n" + prefdir + "tmp/NaCl.ins\n/opt/rietveld tools/kelmor\n"
                                 "/opt/my viewer;rm -rf x\n");
  EXPECT_TRUE(fs::exists(prefdir + "tmp/NaCl.ins"));
  EXPECT_EQ(doc->dialogs_[DlgPowder::kKind], nullptr);
  fs::remove(prefdir + "tmp/NaCl.ins");
}

TEST(PowderExportNames, FiltersExtensionsAndTickSteps) {
  const std::string filters = "(*.int)|*.int|(*.xy)|*.xy";
  EXPECT_EQ(FilterExtension(filters, 0), "int");
  EXPECT_EQ(FilterExtension(filters, 1), "xy");
  EXPECT_EQ(FilterExtension(filters, 2), "");
  const struct { const char *path, *ext, *out; } cases[] = {
      {"data", "xy", "data.xy"},          {"data.int", "xy", "data.int.xy"},
      {"data.xy", "xy", "data.xy"},       {"data.XY", "xy", "data.XY"},
      {"graph", "pdf", "graph.pdf"},      {"graph.PDF", "pdf", "graph.PDF"},
      {"graph.ps", "pdf", "graph.ps.pdf"}, {"/a.b/graph", "pdf", "/a.b/graph.pdf"},
  };
  for (const auto &c : cases) EXPECT_EQ(WithExtension(c.path, c.ext), c.out) << c.path;
  EXPECT_EQ(OfferedName("my:phase.cif"), "my:phase");
  EXPECT_EQ(OfferedName("a?b.cif"), "");
  EXPECT_EQ(OfferedName("a|b.cif"), "");
  EXPECT_EQ(TickStep(115.0, -5, 2, 15), 10.0);
  EXPECT_EQ(TickStep(1500.0, -3, 7, 11), 200.0);
  EXPECT_EQ(TickStep(1.0, -3, 7, 11), 0.1);
}

// The graph's reflection ticks stay inside the visible 2theta range: a 1 to
// 120 degree pattern whose list runs on to 123 and 124 degrees has no tick
// right of 120, where the clip still lets the right margin through; zoomed
// to 1 to 100 degrees, none right of 100. The ticks inside stay.
TEST(PowderGraph, ReflectionTicksOnlyInsideTheVisibleRange) {
  for (double xmax : {120.0, 100.0}) {
    DataSet set;
    set.CreateExpCond(0);
    set.CreateObsData(0);
    set.expCond_->wavelengths_ = {1.54056};
    set.expCond_->intensities_ = {1.0};
    set.phaseData_.add(new PhaseData(0, 1.0));
    ObsDataPowder &obs = *static_cast<ObsDataPowder *>(set.obsData_.get());
    obs.ResetData(1.0, 120.0, 0.1);
    for (size_t i = 0; i < obs.x_.size(); i++) obs.calc_[i] = 10.0;
    for (double x : {30.0, 90.0, 105.0, 110.0, 123.0, 124.0}) {
      ReflectionPowder *r = new ReflectionPowder;
      r->twoTheta_ = x;
      r->wavelengthIndex_ = 0;
      set.phaseData_[0]->reflections_.add(r);
    }
    CanvasRect page;
    page.x = 25, page.y = 20, page.width = 792, page.height = 555;
    page.top = 20, page.bottom = 60, page.right = 20, page.left = 80;
    page.band = CanvasRect::MarkerBand(1, 1);
    page.xmin = 1.0, page.xmax = xmax, page.ymin = 0.0, page.ymax = 100.0;
    cairo_surface_t *image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 842, 595);
    cairo_t *cr = cairo_create(image);
    DrawPowderGraph(set, cr, page, 100.0);
    cairo_surface_flush(image);
    const unsigned char *px = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    // The columns holding green, left to right.
    std::vector<int> columns;
    for (int x = 0; x < 842; x++)
      for (int y = 0; y < 595; y++) {
        const unsigned char *p = px + y * stride + 4 * x;  // B, G, R
        if (p[1] > 150 && p[1] - p[2] > 60 && p[1] - p[0] > 60) {
          columns.push_back(x);
          break;
        }
      }
    const double L = page.left;  // the drawing's own left margin
    auto X = [&](double v) {
      return page.x + L + (v - page.xmin) * (page.width - L - page.right) / (xmax - page.xmin);
    };
    ASSERT_FALSE(columns.empty()) << xmax;
    EXPECT_NEAR(columns.front(), X(30.0), 2.0) << xmax;
    EXPECT_LE(columns.back(), X(xmax) + 1.0) << xmax;
    EXPECT_TRUE(std::any_of(columns.begin(), columns.end(),
                            [&](int c) { return std::fabs(c - X(90.0)) <= 2.0; }))
        << xmax;
    cairo_destroy(cr);
    cairo_surface_destroy(image);
  }
}

// Notes the title of a file dialog and cancels it.
class NoteFileDialog : public wxExpectModalBase<wxFileDialog, NoteFileDialog> {
 public:
  explicit NoteFileDialog(std::string *title) : title_(title) {}

 protected:
  int OnInvoked(wxFileDialog *dialog) const override {
    LetFileChooserSettle(*dialog);
    *title_ = std::string(dialog->GetMessage().utf8_str());
    return wxID_CANCEL;
  }

 private:
  std::string *title_;
};

// Each export of the "File" menu asks for its file under its own title:
// the pattern's as its menu item, not as the graph's.
TEST_F(PowderWindow, EachExportDialogIsTitledAsItsMenuItem) {
  Document *doc = ShowRockSalt(0);
  DlgPowder *window = Open(doc);
  ASSERT_NE(window, nullptr);
  Press(window);
  const struct {
    int id;
    const char *title;
  } cases[] = {
      {DlgPowder::ID_EXPORT_DATA, "Export Data"},
      {DlgPowder::ID_EXPORT_REFLECTIONS, "Export Reflection Table"},
      {DlgPowder::ID_EXPORT_GRAPH, "Export Graph"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.title);
    std::string title;
    wxCommandEvent event(wxEVT_MENU, c.id);
    wxTEST_DIALOG(window->ProcessWindowEvent(event), NoteFileDialog(&title));
    EXPECT_EQ(title, c.title);
  }
}

// The three exports of the "File" menu after a calculation: the pattern as
// columns that numpy reads back, the reflection table, and the PDF graph
// (Ctrl+E's command), whose drawing shows the red calculated curve.
TEST_F(PowderWindow, ExportsWriteThePatternTheTableAndTheGraph) {
  Document *doc = ShowRockSalt(0);
  DlgPowder *window = Open(doc);
  ASSERT_NE(window, nullptr);
  Press(window);
  const fs::path dir = fs::temp_directory_path() /
                       ("norix-powder-export-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  auto run = [window](int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    window->ProcessWindowEvent(event);
  };
  const std::string data = (dir / "pattern").string();
  wxTEST_DIALOG(run(DlgPowder::ID_EXPORT_DATA),
                wxExpectModal<wxFileDialog>(wxString(), wxID_CANCEL));
  EXPECT_TRUE(fs::is_empty(dir));  // a cancelled dialog writes nothing
  ASSERT_TRUE(window->ExportDataTo(data, 0));
  std::string listing;
  for (const auto &e : fs::directory_iterator(dir)) listing += e.path().string() + " ";
  ASSERT_TRUE(fs::exists(data + ".int")) << listing;
  const ProgramRun py = RunProgram(
      {"/usr/bin/python3", "-c",
       "import numpy,sys; a=numpy.loadtxt(sys.argv[1], skiprows=2); "
       "print(a.shape[0], int(a[:,1].argmax()))",
       data + ".int"});
  ASSERT_EQ(py.status, 0) << py.err;
  std::istringstream np(py.out);
  unsigned long rows = 0;
  np >> rows;
  DataSet *set = doc->GetCurrent()->dataSets_[0];
  ObsDataPowder *obs = dynamic_cast<ObsDataPowder *>(set->obsData_.get());
  ASSERT_NE(obs, nullptr);
  EXPECT_EQ(rows, obs->x_.size());

  const std::string table = (dir / "table.txt").string();
  ASSERT_TRUE(window->ExportReflectionTableTo(table));
  std::ifstream in(table);
  std::string line;
  int lines = 0;
  while (std::getline(in, line)) lines++;
  EXPECT_EQ(lines, 1 + (int)window->GetReflectionPanel()->Reflections().size());

  const std::string graph = (dir / "graph").string();
  ASSERT_TRUE(window->ExportGraphTo(graph));
  std::ifstream pdf(graph + ".pdf", std::ios::binary);
  std::stringstream bytes;
  bytes << pdf.rdbuf();
  EXPECT_EQ(bytes.str().substr(0, 5), "%PDF-");
  EXPECT_NE(bytes.str().find("MediaBox [ 0 0 842 595 ]"), std::string::npos);

  // The same drawing on a picture: white page, red curve, green ticks.
  cairo_surface_t *image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 842, 595);
  cairo_t *cr = cairo_create(image);
  CanvasRect page = window->GetCanvas()->PlotRect();
  page.x = 25, page.y = 20, page.width = 792, page.height = 555;
  DrawPowderGraph(*set, cr, page, window->GetCanvas()->yMaxAll_);
  cairo_surface_flush(image);
  const unsigned char *px = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  int red = 0, green = 0;
  for (int yy = 0; yy < 595; yy++)
    for (int xx = 0; xx < 842; xx++) {
      const unsigned char *p = px + yy * stride + 4 * xx;  // B, G, R
      red += p[2] > 200 && p[1] < 80 && p[0] < 80;
      green += p[1] > 200 && p[2] < 80 && p[0] < 80;
    }
  EXPECT_EQ(px[0], 255);
  EXPECT_GT(red, 200);
  EXPECT_GT(green, 20);
  if (const char *shots = std::getenv("NORIX_GUI_TEST_SHOTS"))
    cairo_surface_write_to_png(image, (std::string(shots) + "/powder-graph.png").c_str());
  cairo_destroy(cr);
  cairo_surface_destroy(image);
  fs::remove_all(dir);
  Close(window);
}

// The PDF graph labels every major tick of the 2theta axis, its ends
// included: over the default range, up to 120 degrees, the labels run 10,
// 20, ..., 120, the last one centred under the axis's right end. pdftotext
// reads the words and their places back from the file.
TEST_F(PowderWindow, GraphLabelsEveryMajorTickUpToTheEndOfTheAxis) {
  Document *doc = ShowRockSalt(0);
  DlgPowder *window = Open(doc);
  ASSERT_NE(window, nullptr);
  Press(window);
  const CanvasRect screen = window->GetCanvas()->PlotRect();
  // The calculated pattern ends one sampling step short of 120.
  ASSERT_LT(screen.xmin, 10.0);
  ASSERT_NEAR(screen.xmax, 120.0, 0.05);
  const fs::path dir = fs::temp_directory_path() /
                       ("norix-powder-ticks-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  ASSERT_TRUE(window->ExportGraphTo((dir / "graph").string()));
  const ProgramRun text = RunProgram(
      {"pdftotext", "-bbox", (dir / "graph.pdf").string(), (dir / "words.html").string()});
  ASSERT_EQ(text.status, 0) << "pdftotext (poppler-utils) is needed";
  std::ifstream in(dir / "words.html");
  std::stringstream html;
  html << in.rdbuf();
  // The words below the axis line (at 20 + 555 - 60 points) and above the
  // axis title: the tick labels, with the middle of each.
  std::vector<std::pair<double, double>> labels;  // value, middle x
  const std::string page = html.str();
  for (size_t at = page.find("<word"); at != std::string::npos; at = page.find("<word", at + 1)) {
    double x0, y0, x1, y1;
    char word[64] = {0};
    if (std::sscanf(page.c_str() + at,
                    "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\">%63[^<]", &x0,
                    &y0, &x1, &y1, word) != 5)
      continue;
    char *end = nullptr;
    const double v = std::strtod(word, &end);
    if (end == word || *end) continue;
    if (y0 > 515 && y1 < 545) labels.push_back({v, 0.5 * (x0 + x1)});
  }
  ASSERT_FALSE(labels.empty()) << page;
  std::vector<double> values;
  for (const auto &l : labels) values.push_back(l.first);
  EXPECT_EQ(values, (std::vector<double>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120}));
  // The last label sits where 120 lies on the axis, next to the end of the
  // plot area (25 + 792 - 20 points).
  EXPECT_NEAR(labels.back().second, 25 + 792 - screen.right, 2.0);
  fs::remove_all(dir);
  Close(window);
}

// Two phases and the two copper wavelengths: one list with the reflections
// of both phases by 2theta, the strongest at 100; the PDF graph, rendered
// by pdftoppm, has the band of reflection ticks in four rows, phase 1 with
// its two wavelengths, a gap of 4 points, then phase 2.
TEST_F(PowderWindow, TwoPhasesAndTwoWavelengthsShareOneListAndFourTickRows) {
  Document *doc = ShowTwoPhases();
  DlgPowder *window = Open(doc);
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(window->GetParametersPanel()->GetCount(), 2);
  Press(window);
  DataSet *set = doc->GetCurrent()->dataSets_[0];
  ASSERT_EQ(set->phaseData_.size(), 2u);
  unsigned long total = 0;
  for (unsigned long p = 0; p < set->phaseData_.size(); p++)
    total += set->phaseData_[p]->reflections_.size();
  PanelReflection *list = window->GetReflectionPanel();
  ObjVector<ReflectionPowder> &rows = list->Reflections();
  ASSERT_EQ(rows.size(), total);
  std::set<std::string> phases, wavelengths;
  int hundreds = 0;
  for (unsigned i = 0; i < rows.size(); i++) {
    if (i > 0 && std::isfinite(rows[i]->twoTheta_)) {
      EXPECT_LE(rows[i - 1]->twoTheta_, rows[i]->twoTheta_) << i;
    }
    phases.insert(std::string(list->CellText(i, 12).Trim(false).utf8_str()));
    wavelengths.insert(std::string(list->CellText(i, 11).Trim(false).utf8_str()));
    hundreds += list->CellText(i, 9).Trim(false) == "100.0000";
  }
  EXPECT_EQ(phases, (std::set<std::string>{"1", "2"}));
  EXPECT_EQ(wavelengths, (std::set<std::string>{"1", "2"}));
  EXPECT_GE(hundreds, 1);
  EXPECT_EQ(window->GetCanvas()->PlotRect().band, (14 * 2 + 4) * 2 + 8);
  ShowPlot(window);
  SaveScreenshot(window, "powder-two-phases");

  const fs::path dir = fs::temp_directory_path() /
                       ("norix-powder-pdf-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  ASSERT_TRUE(window->ExportGraphTo((dir / "graph").string()));
  const ProgramRun render = RunProgram({"pdftoppm", "-r", "72", "-png", "-singlefile",
                                        (dir / "graph.pdf").string(), (dir / "page").string()});
  ASSERT_EQ(render.status, 0) << "pdftoppm (poppler-utils) is needed";
  wxImage page;
  ASSERT_TRUE(page.LoadFile(wxString((dir / "page.png").string()), wxBITMAP_TYPE_PNG));
  ASSERT_EQ(page.GetWidth(), 842);
  ASSERT_EQ(page.GetHeight(), 595);
  EXPECT_EQ(page.GetRed(2, 2) + page.GetGreen(2, 2) + page.GetBlue(2, 2), 3 * 255);
  std::vector<int> greenRows;
  int red = 0;
  for (int y = 0; y < 595; y++) {
    bool green = false;
    for (int x = 0; x < 842; x++) {
      const int r = page.GetRed(x, y), g = page.GetGreen(x, y), b = page.GetBlue(x, y);
      green = green || (g > 150 && g - r > 60 && g - b > 60);
      red += r > 150 && r - g > 60 && r - b > 60;
    }
    if (green) greenRows.push_back(y);
  }
  EXPECT_GT(red, 100);
  // Runs of rows holding green: phase 1 (14 points per wavelength), a gap
  // of 4 points, phase 2; starting 4 points below the plot area, which
  // ends at 20 + 555 - 60 - 72.
  std::vector<std::pair<int, int>> runs;
  for (int y : greenRows) {
    if (runs.empty() || y > runs.back().second + 1) runs.push_back({y, y});
    else runs.back().second = y;
  }
  ASSERT_EQ(runs.size(), 2u);
  const int bandTop = 20 + 555 - 60 - 72;
  EXPECT_NEAR(runs[0].first, bandTop + 4, 1);
  EXPECT_NEAR(runs[0].second - runs[0].first + 1, 28, 1);
  EXPECT_NEAR(runs[1].first, bandTop + 36, 1);
  EXPECT_NEAR(runs[1].second - runs[1].first + 1, 28, 1);
  fs::remove_all(dir);
  Close(window);
}

// "No. of lambda" from 1 to 3 keeps the first pair and adds pairs of 0;
// back to 1 drops them from the page and the experiment. A typed
// wavelength reaches the experiment when the field is left, but the list
// changes only with "Calculate".
// The wavelengths typed in the window are kept with the document: saved and
// opened again, the window shows them, not the default source.
TEST_F(PowderWindow, TypedWavelengthsComeBackWithTheSavedDocument) {
  Document *doc = ShowRockSalt(0);
  DlgPowder *window = Open(doc);
  ASSERT_NE(window, nullptr);
  nxTextCtrl *field = window->GetParametersPanel()->GetField(PanelParameters::ID_WAVELENGTH, 0);
  ASSERT_NE(field, nullptr);
  field->ChangeValue("0.709317");
  wxFocusEvent leave(wxEVT_KILL_FOCUS, field->GetId());
  leave.SetEventObject(field);
  field->ProcessWindowEvent(leave);
  const std::vector<double> typed = doc->GetCurrent()->dataSets_[0]->expCond_->wavelengths_;
  ASSERT_EQ(typed[0], 0.709317);
  Close(window);

  char folder[] = "/tmp/norix-powder-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/powder.norix";
  ASSERT_EQ(save_data(path, *doc->GetCurrent()), 1);
  ASSERT_TRUE(frame->OpenFile(wxString::FromUTF8(path), 0));
  Document *back = canvas->GetDocument();
  ASSERT_NE(back, doc);
  window = Open(back);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(back->GetCurrent()->dataSets_[0]->expCond_->wavelengths_, typed);
  PanelParameters *page = window->GetParametersPanel();
  EXPECT_EQ(page->Wavelengths(), typed);
  EXPECT_EQ(page->GetField(PanelParameters::ID_WAVELENGTH, 0)->GetValue(), "0.709317");
  window->GetNotebook()->SetSelection(0);
  Pump(50);
  SaveScreenshot(window, "powder-wavelengths-reopened");
  Close(window);
  std::filesystem::remove_all(folder);
}

TEST_F(PowderWindow, TheWavelengthRowsFollowTheCountAndTypedValuesWaitForCalculate) {
  Document *doc = ShowRockSalt(0);
  DlgPowder *window = Open(doc);
  ASSERT_NE(window, nullptr);
  PanelParameters *page = window->GetParametersPanel();
  ExpCond *experiment = doc->GetCurrent()->dataSets_[0]->expCond_.get();
  ASSERT_NE(experiment, nullptr);
  auto count = [page](int n) {
    nxSpinCtrl *spin = page->GetCountSpin();
    spin->wxSpinCtrl::SetValue(n);
    wxSpinEvent event(wxEVT_SPINCTRL, PanelParameters::ID_COUNT);
    event.SetEventObject(spin);
    event.SetPosition(n);
    spin->ProcessWindowEvent(event);
  };
  auto type = [page](int id, int i, const char *text) {
    nxTextCtrl *field = page->GetField(id, i);
    ASSERT_NE(field, nullptr);
    field->ChangeValue(text);
    wxFocusEvent leave(wxEVT_KILL_FOCUS, field->GetId());
    leave.SetEventObject(field);
    field->ProcessWindowEvent(leave);
  };
  const double first = page->Wavelengths()[0], weight = page->Intensities()[0];
  count(1);
  ASSERT_EQ(experiment->wavelengths_.size(), 1u);
  count(3);
  EXPECT_EQ(experiment->wavelengths_, (std::vector<double>{first, 0.0, 0.0}));
  EXPECT_EQ(experiment->intensities_, (std::vector<double>{weight, 0.0, 0.0}));
  ASSERT_NE(page->GetField(PanelParameters::ID_WAVELENGTH, 2), nullptr);
  EXPECT_EQ(page->GetField(PanelParameters::ID_WAVELENGTH, 2)->GetValue(), "0");
  EXPECT_EQ(page->GetField(PanelParameters::ID_INTENSITY, 2)->GetValue(), "0");
  window->GetNotebook()->SetSelection(0);
  Pump(50);
  SaveScreenshot(window, "powder-three-wavelengths");
  count(1);
  EXPECT_EQ(experiment->wavelengths_, (std::vector<double>{first}));
  EXPECT_EQ(page->GetField(PanelParameters::ID_WAVELENGTH, 1), nullptr);

  Press(window);
  PanelReflection *list = window->GetReflectionPanel();
  ASSERT_FALSE(list->Reflections().empty());
  for (unsigned i = 0; i < list->Reflections().size(); i++)
    ASSERT_EQ(list->CellText(i, 11).Trim(false), "1") << i;
  EXPECT_EQ(window->GetCanvas()->PlotRect().band, 14 + 4 + 8);
  const double before = list->Reflections()[0]->twoTheta_;
  type(PanelParameters::ID_WAVELENGTH, 0, "1.2");
  EXPECT_EQ(experiment->wavelengths_, (std::vector<double>{1.2}));
  EXPECT_EQ(list->Reflections()[0]->twoTheta_, before);
  type(PanelParameters::ID_INTENSITY, 0, "2*3");
  EXPECT_EQ(experiment->intensities_, (std::vector<double>{6.0}));
  Press(window);
  // A shorter wavelength moves the first line to a smaller angle.
  EXPECT_LT(list->Reflections()[0]->twoTheta_, before - 1.0);
  Close(window);
}

// A band dragged over the plot zooms to it; Shift held while dragging
// keeps the band as it was; a click zooms nothing. The wheel pans, the
// scroll bars show the view and move it.
TEST_F(PowderWindow, RubberBandWheelAndScrollBarsMoveTheView) {
  Document *doc = ShowRockSalt(0);
  DlgPowder *window = Open(doc);
  ASSERT_NE(window, nullptr);
  Press(window);
  ShowPlot(window);
  CairoCanvas *canvas = window->GetCanvas();
  const CanvasRect whole = canvas->PlotRect();
  ASSERT_GT(whole.width, 200);
  const double plotW = whole.width - whole.left - whole.right;
  const double plotH = whole.height - whole.bottom - whole.band - whole.top;

  Mouse(canvas, wxEVT_LEFT_DOWN, 150, 60, true);
  Mouse(canvas, wxEVT_MOTION, 250, 140, true);
  Pump(30);
  SaveScreenshot(window, "powder-rubber-band");
  Mouse(canvas, wxEVT_MOTION, 400, 200, true, true);  // Shift: the band stays
  Mouse(canvas, wxEVT_LEFT_UP, 400, 200, false, true);
  const CanvasRect &r = canvas->PlotRect();
  const double dx = (whole.xmax - whole.xmin) / plotW, dy = (whole.ymax - whole.ymin) / plotH;
  EXPECT_NEAR(r.xmin, whole.xmin + (150 - whole.left) * dx, 1e-9);
  EXPECT_NEAR(r.xmax, whole.xmin + (250 - whole.left) * dx, 1e-9);
  EXPECT_NEAR(r.ymin, whole.ymax - (140 - whole.top) * dy, 1e-9 * whole.ymax);
  EXPECT_NEAR(r.ymax, whole.ymax - (60 - whole.top) * dy, 1e-9 * whole.ymax);
  wxScrollBar *vertical = dynamic_cast<wxScrollBar *>(window->FindWindow(DlgPowder::ID_VSCROLL));
  wxScrollBar *horizontal =
      dynamic_cast<wxScrollBar *>(window->FindWindow(DlgPowder::ID_HSCROLL));
  ASSERT_TRUE(vertical && horizontal);
  EXPECT_EQ(horizontal->GetRange(), (int)((whole.xmax - whole.xmin) * 1000));
  EXPECT_EQ(horizontal->GetThumbSize(), (int)((r.xmax - r.xmin) * 1000));
  EXPECT_EQ(horizontal->GetThumbPosition(), (int)((r.xmin - whole.xmin) * 1000));
  EXPECT_EQ(vertical->GetThumbPosition(), (int)((whole.ymax - r.ymax) * 1000));

  // A click is no band.
  const CanvasRect zoomed = r;
  Mouse(canvas, wxEVT_LEFT_DOWN, 300, 100, true);
  Mouse(canvas, wxEVT_LEFT_UP, 301, 101, false);
  EXPECT_EQ(r.xmin, zoomed.xmin);
  EXPECT_EQ(r.ymax, zoomed.ymax);

  // One notch of the wheel moves the view by 10 pixels' worth.
  wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
  wheel.m_wheelRotation = 120;
  wheel.m_wheelDelta = 120;
  wheel.m_wheelAxis = wxMOUSE_WHEEL_VERTICAL;
  canvas->ProcessWindowEvent(wheel);
  const double py = (zoomed.ymax - zoomed.ymin) / (r.height - r.top - r.bottom);
  EXPECT_NEAR(r.ymin, zoomed.ymin + 10 * py, 1e-9 * whole.ymax);
  EXPECT_NEAR(r.ymax, zoomed.ymax + 10 * py, 1e-9 * whole.ymax);
  wheel.m_wheelRotation = -240;
  wheel.m_wheelAxis = wxMOUSE_WHEEL_HORIZONTAL;
  canvas->ProcessWindowEvent(wheel);
  const double px = (zoomed.xmax - zoomed.xmin) / (r.width - r.left - r.right);
  EXPECT_NEAR(r.xmin, zoomed.xmin - 20 * px, 1e-9);
  EXPECT_NEAR(r.xmax, zoomed.xmax - 20 * px, 1e-9);

  // The vertical thumb at the top shows up to the largest intensity, the
  // visible height unchanged; the horizontal one moves the 2theta range.
  const double height = r.ymax - r.ymin, width = r.xmax - r.xmin;
  wxScrollEvent top(wxEVT_SCROLL_THUMBTRACK, DlgPowder::ID_VSCROLL, 0, wxVERTICAL);
  top.SetEventObject(vertical);
  vertical->ProcessWindowEvent(top);
  EXPECT_DOUBLE_EQ(r.ymax, whole.ymax);
  EXPECT_NEAR(r.ymax - r.ymin, height, 1e-9 * whole.ymax);
  wxScrollEvent across(wxEVT_SCROLL_THUMBTRACK, DlgPowder::ID_HSCROLL, 5000, wxHORIZONTAL);
  across.SetEventObject(horizontal);
  horizontal->ProcessWindowEvent(across);
  EXPECT_DOUBLE_EQ(r.xmin, whole.xmin + 5.0);
  EXPECT_NEAR(r.xmax - r.xmin, width, 1e-9);

  // A double click shows the whole pattern again; the thumbs fill the bars.
  Mouse(canvas, wxEVT_LEFT_DCLICK, 300, 100, true);
  EXPECT_EQ(r.xmin, whole.xmin);
  EXPECT_EQ(r.ymax, whole.ymax);
  EXPECT_EQ(horizontal->GetThumbSize(), horizontal->GetRange());
  EXPECT_EQ(vertical->GetThumbSize(), vertical->GetRange());
  Close(window);
}

// Files dropped on the plot are imported one after the other; the view
// ends on the last. A file that cannot be read changes nothing.
TEST_F(PowderWindow, DroppedPatternsImportInOrderAndABadOneChangesNothing) {
  Document *doc = ShowRockSalt(0);
  DlgPowder *window = Open(doc);
  ASSERT_NE(window, nullptr);
  const fs::path dir = fs::temp_directory_path() /
                       ("norix-powder-drop-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  auto write = [&dir](const char *name, double from, double to, double top) {
    std::ofstream out(dir / name);
    for (int i = 0; i <= 10; i++)
      out << from + (to - from) * i / 10 << " " << (i == 5 ? top : 1.0) << "\n";
    return wxString((dir / name).string());
  };
  wxArrayString names;
  names.Add(write("a.xy", 10, 20, 50));
  names.Add(write("b.xy", 20, 40, 70));
  names.Add(write("c.xy", 30, 60, 90));
  nxFileDropTarget *target = dynamic_cast<nxFileDropTarget *>(window->GetCanvas()->GetDropTarget());
  ASSERT_NE(target, nullptr);
  ObsDataPowder *obs =
      dynamic_cast<ObsDataPowder *>(doc->GetCurrent()->dataSets_[0]->obsData_.get());
  ASSERT_NE(obs, nullptr);
  ASSERT_TRUE(target->OnDropFiles(10, 10, names));
  EXPECT_TRUE(PumpUntil([&] { return obs->path_ == names[2].ToStdString(); }));
  Pump(50);
  const CanvasRect &r = window->GetCanvas()->PlotRect();
  EXPECT_EQ(r.xmin, 30.0);
  EXPECT_EQ(r.xmax, 60.0);
  EXPECT_EQ(r.ymax, 90.0);

  {
    std::ofstream bad(dir / "broken.xy");
    bad << "# no point at all\n";
  }
  wxArrayString one;
  one.Add(wxString((dir / "broken.xy").string()));
  ASSERT_TRUE(target->OnDropFiles(10, 10, one));
  Pump(150);
  EXPECT_EQ(obs->path_, names[2].ToStdString());
  EXPECT_EQ(obs->x_.size(), 11u);
  EXPECT_EQ(r.xmin, 30.0);
  EXPECT_EQ(r.ymax, 90.0);
  fs::remove_all(dir);
  Close(window);
}

// A save dialog confirmed with its name field emptied.
class OkWithoutName : public wxExpectModalBase<wxFileDialog, OkWithoutName> {
 protected:
  int OnInvoked(wxFileDialog *dialog) const override {
    dialog->SetFilename(wxString());
    return wxID_OK;
  }
};

// A file dialog may answer OK with no file name: no export writes anything
// then, and none writes a file named only by an extension into the working
// folder.
TEST_F(PowderWindow, AnEmptyChosenPathWritesNothing) {
  Document *doc = ShowRockSalt(0);
  DlgPowder *window = Open(doc);
  ASSERT_NE(window, nullptr);
  Press(window);
  const fs::path dir = fs::temp_directory_path() /
                       ("norix-powder-empty-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path saved = fs::current_path();
  fs::current_path(dir);
  for (int id : {DlgPowder::ID_EXPORT_DATA, DlgPowder::ID_EXPORT_REFLECTIONS,
                 DlgPowder::ID_EXPORT_GRAPH})
    wxTEST_DIALOG(Menu(window, id), OkWithoutName());
  EXPECT_FALSE(window->ExportDataTo(wxString(), 0));
  EXPECT_FALSE(window->ExportReflectionTableTo(wxString()));
  EXPECT_FALSE(window->ExportGraphTo(wxString()));
  // A folder is no file either.
  EXPECT_FALSE(window->ExportGraphTo(wxString(dir.string())));
  EXPECT_FALSE(window->ExportDataTo(wxString(dir.string() + "/"), 0));
  fs::current_path(saved);
  std::string listing;
  for (const auto &e : fs::directory_iterator(dir)) listing += e.path().filename().string() + " ";
  EXPECT_EQ(listing, "");
  fs::remove_all(dir);
  Close(window);
}

// Keeps the errors reported meanwhile, away from the toolkit's error box.
class KeptErrors : public wxLog {
 public:
  KeptErrors() : old_(wxLog::SetActiveTarget(this)) {}
  ~KeptErrors() override { wxLog::SetActiveTarget(old_); }
  std::vector<std::string> errors;

 protected:
  void DoLogRecord(wxLogLevel level, const wxString &msg, const wxLogRecordInfo &) override {
    if (level <= wxLOG_Error) errors.push_back(std::string(msg.utf8_str()));
  }

 private:
  wxLog *old_;
};

// The graph is written whole or not at all: on a full disk and past the
// file-size limit the export fails with the reason told, and an earlier
// file of that name stays as it was.
TEST_F(PowderWindow, TheGraphIsWrittenWholeOrNotAtAll) {
  Document *doc = ShowRockSalt(0);
  DlgPowder *window = Open(doc);
  ASSERT_NE(window, nullptr);
  Press(window);
  TempDir dir;
  const std::string full = dir / "full.pdf", earlier = dir.Write("earlier.pdf", "earlier graph");
  ASSERT_TRUE(MakeFullDisk(full));
  {
    KeptErrors log;
    EXPECT_FALSE(window->ExportGraphTo(wxString(full)));
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(log.errors[0], "Failed to write " + full + "\nNo space left on device.");
  }
  {
    KeptErrors log;
    bool written = true;
    {
      FileSizeLimit limit(1024);
      ASSERT_TRUE(limit.ok());
      written = window->ExportGraphTo(wxString(earlier));
    }
    EXPECT_FALSE(written);
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(log.errors[0], "Failed to write " + earlier + "\nFile too large.");
  }
  EXPECT_EQ(ReadText(earlier), "earlier graph");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
  Close(window);
}

// Clicking a column header sorts the list by that column (a real click on
// the "h" header, then the I column's header, which lies beyond the
// visible part); the exported reflection table keeps the order on the
// screen.
TEST_F(PowderWindow, ColumnHeadersSortTheListAndTheTableFileFollows) {
  Document *doc = ShowRockSalt(0);
  DlgPowder *window = Open(doc);
  ASSERT_NE(window, nullptr);
  Press(window);
  window->GetNotebook()->SetSelection(1);
  Pump(50);
  PanelReflection *list = window->GetReflectionPanel();
  wxDataViewCtrl *ctrl = list->editor_->GetCtrl();
  auto number = [list](unsigned row, unsigned column) {
    double v = NAN;
    list->CellText(row, column).Trim(false).ToCDouble(&v);
    return v;
  };
  // True when column c runs one way from the first row to the last.
  auto monotonic = [&](unsigned c, unsigned n) {
    const int direction = number(n - 1, c) >= number(0, c) ? 1 : -1;
    for (unsigned i = 1; i < n; i++)
      if (direction * (number(i, c) - number(i - 1, c)) < 0) return false;
    return true;
  };
  const unsigned n = list->Reflections().size();
  ASSERT_GT(n, 5u);
  ASSERT_FALSE(monotonic(nxDataViewSFEditor::COL_H, n));

  wxUIActionSimulator mouse;
  mouse.MouseMove(ctrl->ClientToScreen(wxPoint(ctrl->GetColumn(0)->GetWidth() + 20, 12)));
  Pump(50);
  mouse.MouseClick();
  EXPECT_TRUE(PumpUntil([&] { return monotonic(nxDataViewSFEditor::COL_H, n); }, 2000));
  SaveScreenshot(window, "powder-sorted-by-h");

  wxDataViewEvent byIntensity(wxEVT_DATAVIEW_COLUMN_HEADER_CLICK, ctrl,
                              ctrl->GetColumn(nxDataViewSFEditor::COL_INTENSITY));
  ctrl->ProcessWindowEvent(byIntensity);
  EXPECT_TRUE(monotonic(nxDataViewSFEditor::COL_INTENSITY, n));
  EXPECT_EQ(std::max(number(0, 9), number(n - 1, 9)), 100.0);

  const fs::path dir = fs::temp_directory_path() /
                       ("norix-powder-sort-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  ASSERT_TRUE(window->ExportReflectionTableTo((dir / "table.txt").string()));
  std::ifstream in(dir / "table.txt");
  std::string header, line;
  std::getline(in, header);
  for (unsigned i = 0; i < n && std::getline(in, line); i++) {
    std::istringstream fields(line);
    int h, k, l;
    double d, re, im, amplitude, twoTheta, intensity;
    fields >> h >> k >> l >> d >> re >> im >> amplitude >> twoTheta >> intensity;
    EXPECT_NEAR(intensity, number(i, 9), 1e-4) << i;
    EXPECT_NEAR(twoTheta, list->Reflections()[i]->twoTheta_, 1e-5) << i;
  }
  fs::remove_all(dir);

  wxDataViewEvent byAngle(wxEVT_DATAVIEW_COLUMN_HEADER_CLICK, ctrl,
                          ctrl->GetColumn(nxDataViewSFEditor::COL_TWO_THETA));
  ctrl->ProcessWindowEvent(byAngle);
  EXPECT_TRUE(monotonic(nxDataViewSFEditor::COL_TWO_THETA, n));
  Close(window);
}

// True when both pictures have the same size and pixels.
bool SamePixels(const wxImage &a, const wxImage &b) {
  if (!a.IsOk() || !b.IsOk() || a.GetSize() != b.GetSize()) return false;
  return std::memcmp(a.GetData(), b.GetData(),
                     static_cast<size_t>(a.GetWidth()) * a.GetHeight() * 3) == 0;
}

// After a header click the table on the screen shows the rows in their new
// order, the same picture as the table drawn afresh from the sorted list.
TEST_F(PowderWindow, HeaderClickShowsTheSortedRows) {
  Document *doc = ShowRockSalt(0);
  DlgPowder *window = Open(doc);
  ASSERT_NE(window, nullptr);
  Press(window);
  window->GetNotebook()->SetSelection(1);
  Pump(50);
  PanelReflection *list = window->GetReflectionPanel();
  wxDataViewCtrl *ctrl = list->editor_->GetCtrl();
  ASSERT_GT(list->Reflections().size(), 5u);
  ASSERT_TRUE(ScreenImage(ctrl).IsOk());

  for (int column : {nxDataViewSFEditor::COL_INTENSITY, nxDataViewSFEditor::COL_H}) {
    SCOPED_TRACE(column);
    // No row highlighted: a fresh table has no selection.
    ctrl->UnselectAll();
    Pump(50);
    const wxImage old = ScreenImage(ctrl);
    wxDataViewEvent click(wxEVT_DATAVIEW_COLUMN_HEADER_CLICK, ctrl, ctrl->GetColumn(column));
    ctrl->ProcessWindowEvent(click);
    // The list itself is sorted at once; the screen follows.
    EXPECT_TRUE(PumpUntil([&] { return !SamePixels(ScreenImage(ctrl), old); }, 2000));
    Pump(50);
    const wxImage shown = ScreenImage(ctrl);
    // Drawn afresh: the model told that every row is new.
    list->editor_->SetData(&list->Reflections(), nullptr);
    Pump(100);
    EXPECT_TRUE(SamePixels(shown, ScreenImage(ctrl)));
  }
  Close(window);
}

// Chooses phase `phase` in the phase question and answers `answer`.
class AnswerPhase : public wxExpectModalBase<DlgLayerSelect, AnswerPhase> {
 public:
  AnswerPhase(int phase, int answer) : phase_(phase), answer_(answer) {}

 protected:
  int OnInvoked(DlgLayerSelect *dialog) const override {
    wxWindow *button = dialog->FindWindow(DlgLayerSelect::kFirstButtonId + phase_);
    wxCommandEvent click(wxEVT_RADIOBUTTON, button->GetId());
    button->GetEventHandler()->ProcessEvent(click);
    return answer_;
  }

 private:
  int phase_, answer_;
};

// With the KELMOR road and two phases, the phase question comes first:
// Cancel writes and starts nothing; the second phase goes to the script.
TEST_F(PowderWindow, KelmorAsksForThePhaseOfATwoPhaseScene) {
  Document *doc = ShowTwoPhases();
  KelmorStandIn script("norix kelmor phases", "/opt/kelmor", "/opt/viewer");
  const std::string input = prefdir + "tmp/LaCl3_ReS2_two_phases.ins";
  fs::remove(input);
  wxTEST_DIALOG(OpenPowderPattern(doc, frame), AnswerPhase(1, wxID_CANCEL));
  EXPECT_FALSE(fs::exists(input));
  wxTEST_DIALOG(OpenPowderPattern(doc, frame), AnswerPhase(1, wxID_OK));
  ASSERT_TRUE(script.Ran());
  EXPECT_EQ(Slurp(script.args), "3\n" + input + "\n/opt/kelmor\n/opt/viewer\n");
  // The input is the second phase's, as the writer makes it.
  const fs::path second = script.dir / "second.ins", first = script.dir / "first.ins";
  ASSERT_TRUE(export_data(EXPORT_KELMOR, 1, second.string(), *doc->GetCurrent(), 1));
  ASSERT_TRUE(export_data(EXPORT_KELMOR, 1, first.string(), *doc->GetCurrent(), 0));
  EXPECT_EQ(Slurp(input), Slurp(second));
  EXPECT_NE(Slurp(input), Slurp(first));
  EXPECT_EQ(doc->dialogs_[DlgPowder::kKind], nullptr);
  fs::remove(input);
}

}  // namespace

// The count of wavelengths changed by hand through the X server, as a user
// does it: the "+" button to two, then "1" typed into the field and Enter,
// then a click on "Calculate". The rows of fields are rebuilt each time
// while the focus moves between the count and the fields, so no field may be
// used by the toolkit after the rebuild took it away (a critical message of
// the toolkit fails the test).
TEST_F(PowderWindow, CountTypedWithEnterThenCalculateOnARealFile) {
  MainFrameTest::Open(NORIX_TEST_DATA_DIR "gui/BaTiO3_tetragonal.cif", "BaTiO3.cif");
  Document *doc = Doc();
  ASSERT_NE(doc, nullptr);
  DlgPowder *window = Open(doc);
  ASSERT_NE(window, nullptr);
  window->GetNotebook()->SetSelection(0);
  window->Raise();
  Pump(200);
  PanelParameters *page = window->GetParametersPanel();
  ExpCond *experiment = doc->GetCurrent()->dataSets_[0]->expCond_.get();
  ASSERT_NE(experiment, nullptr);
  const int before = page->GetCount();
  ASSERT_GE(before, 1);
  std::vector<double> raised = page->Wavelengths();
  raised.push_back(0.0);
  const double first = raised[0];
  nxSpinCtrl *spin = page->GetCountSpin();
  wxUIActionSimulator sim;

  // GTK draws the "+" button at the right end of the control.
  const wxRect r = spin->GetScreenRect();
  sim.MouseMove(r.GetRight() - 8, r.y + r.height / 2);
  sim.MouseClick();
  ASSERT_TRUE(PumpUntil([&] { return page->GetField(PanelParameters::ID_WAVELENGTH, before); }));
  Pump(100);
  EXPECT_EQ(experiment->wavelengths_, raised);
  // The fields kept and the new ones in one tab order: the wavelengths,
  // then the intensities.
  std::vector<wxWindow *> order;
  for (int id : {PanelParameters::ID_WAVELENGTH, PanelParameters::ID_INTENSITY})
    for (int i = 0; i <= before; i++) order.push_back(page->GetField(id, i));
  std::vector<wxWindow *> tabbing;
  for (wxWindow *w : spin->GetParent()->GetChildren())
    if (dynamic_cast<nxTextCtrl *>(w) && w->IsShown()) tabbing.push_back(w);
  EXPECT_EQ(tabbing, order);
  SaveScreenshot(window, "powder-count-raised-by-the-button");

  if (!PumpUntil([&] { return wxWindow::FindFocus() == spin; }, 500)) spin->SetFocus();
  ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == spin; }));
  spin->SetSelection(-1, -1);
  sim.Text("1");
  sim.Char(WXK_RETURN);
  EXPECT_TRUE(PumpUntil([&] { return page->GetField(PanelParameters::ID_WAVELENGTH, 1) == nullptr; }));
  Pump(200);
  EXPECT_EQ(page->GetCount(), 1);
  EXPECT_EQ(experiment->wavelengths_, (std::vector<double>{first}));
  nxTextCtrl *kept = page->GetField(PanelParameters::ID_WAVELENGTH, 0);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->GetValue(), wxString::Format("%g", first));
  SaveScreenshot(window, "powder-count-typed-back-to-one");

  // Once more to two, then "1" typed and the focus given to the second
  // field (as Tab or a click gives it), which goes as it takes the focus:
  // the focus ends on a field that is still there.
  sim.MouseMove(r.GetRight() - 8, r.y + r.height / 2);
  sim.MouseClick();
  ASSERT_TRUE(PumpUntil([&] { return page->GetField(PanelParameters::ID_WAVELENGTH, 1); }));
  Pump(100);
  nxTextCtrl *second = page->GetField(PanelParameters::ID_WAVELENGTH, 1);
  if (!PumpUntil([&] { return wxWindow::FindFocus() == spin; }, 500)) spin->SetFocus();
  ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == spin; }));
  spin->SetSelection(-1, -1);
  sim.Text("1");
  Pump(50);
  second->SetFocus();
  EXPECT_TRUE(PumpUntil([&] { return page->GetField(PanelParameters::ID_WAVELENGTH, 1) == nullptr; }));
  Pump(200);
  // (The first field has shown its value with six digits and took them
  // when the focus left it.)
  EXPECT_EQ(experiment->wavelengths_, page->Wavelengths());
  EXPECT_EQ(experiment->wavelengths_.size(), 1u);
  EXPECT_EQ(wxWindow::FindFocus(), spin);

  wxButton *calculate = window->GetPowderPanel()->calculateButton_;
  sim.MouseMove(calculate->GetScreenRect().GetPosition() + wxPoint(10, 8));
  sim.MouseClick();
  PanelReflection *list = window->GetReflectionPanel();
  ASSERT_TRUE(PumpUntil([&] { return !list->Reflections().empty(); }));
  Pump(200);
  // One wavelength: every reflection of the list comes from it.
  for (unsigned i = 0; i < list->Reflections().size(); i++)
    ASSERT_EQ(list->CellText(i, 11).Trim(false), "1") << i;
  window->GetNotebook()->SetSelection(2);
  Pump(100);
  SaveScreenshot(window, "powder-batio3-calculated");
  Close(window);
}
