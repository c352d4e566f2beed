// The powder-pattern window on rock salt: the calculation fills the
// reflection list, the window follows the document's undo, the view keys
// and the pointer read-out, and the hand-off to the outside Rietveld
// program through a stand-in script.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <wx/notebook.h>
#include <wx/button.h>
#include <wx/dataview.h>
#include <wx/statusbr.h>
#include <wx/filedlg.h>
#include <wx/testing.h>

#include "GuiTest.h"
#include "MainFrameTest.h"
#include "core/diffraction/DataSet.h"
#include "core/diffraction/ObsDataPowder.h"
#include "core/document/DefaultParam.h"
#include "core/document/Document.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"
#include "gui/NorixFrame.h"
#include "gui/DlgPowder.h"
#include "gui/PowderExport.h"

namespace fs = std::filesystem;

namespace {

class PowderWindow : public MainFrameTest {
 protected:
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
  EXPECT_EQ(list->editor_->GetModel() ? (unsigned long)static_cast<wxDataViewVirtualListModel *>(
                                            list->editor_->GetModel())
                                            ->GetCount()
                                      : 0ul,
            rows.size());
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
  const std::string savedProgvar = progvar, savedKelmor = defParam.kelmorPath_,
                    savedViewer = defParam.viewerPath_, savedTemplate = defParam.templatePath_;
  defParam.templatePath_ = progvar + "template.ins";
  const fs::path dir = fs::temp_directory_path() /
                       ("norix powder " + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path args = dir / "args";
  {
    std::ofstream script(dir / "KELMOR.sh");
    script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << args.string() << ".part'\nmv '"
           << args.string() << ".part' '" << args.string() << "'\n";
  }
  fs::permissions(dir / "KELMOR.sh", fs::perms::owner_all);
  progvar = dir.string() + "/";
  defParam.kelmorPath_ = "/opt/rietveld tools/kelmor";
  defParam.viewerPath_ = "/opt/my viewer;rm -rf x";
  OpenPowderPattern(doc, frame);
  const bool ran = PumpUntil([&] { return fs::exists(args); }, 5000);
  progvar = savedProgvar;
  defParam.kelmorPath_ = savedKelmor;
  defParam.viewerPath_ = savedViewer;
  defParam.templatePath_ = savedTemplate;
  EXPECT_TRUE(ran);
  std::ifstream in(args);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "3\n" + prefdir + "tmp/NaCl.ins\n/opt/rietveld tools/kelmor\n"
                        "/opt/my viewer;rm -rf x\n");
  EXPECT_TRUE(fs::exists(prefdir + "tmp/NaCl.ins"));
  EXPECT_EQ(doc->dialogs_[DlgPowder::kKind], nullptr);
  fs::remove(prefdir + "tmp/NaCl.ins");
  fs::remove_all(dir);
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
                wxExpectModal<wxFileDialog>(wxString(data), wxID_CANCEL));
  EXPECT_TRUE(fs::is_empty(dir));  // a cancelled dialog writes nothing
  ASSERT_TRUE(window->ExportDataTo(data, 0));
  std::string listing;
  for (const auto &e : fs::directory_iterator(dir)) listing += e.path().string() + " ";
  ASSERT_TRUE(fs::exists(data + ".int")) << listing;
  const std::string py = "/usr/bin/python3 -c \"import numpy,sys; a=numpy.loadtxt(sys.argv[1], "
                         "skiprows=2); print(a.shape[0], int(a[:,1].argmax()))\" '" +
                         data + ".int' > '" + (dir / "np").string() + "'";
  ASSERT_EQ(std::system(py.c_str()), 0);
  std::ifstream np(dir / "np");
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

}  // namespace
