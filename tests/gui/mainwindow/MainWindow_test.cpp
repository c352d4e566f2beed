// The main window built as a whole: its panes and pages, every menu item and
// tool, the command table's routing, the menu refresh, the view-direction,
// rotation and translation tools, tab switching with the Comment page, the
// Output page's trimming, the panes' sash drags and New Window.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>
#include <wx/stockitem.h>
#include <wx/toolbar.h>
// The layout windows need the toolkit's settings, which the headers above
// bring in.
#include <wx/sashwin.h>
#include <wx/laywin.h>

#include "AxisTurn.h"
#include "GuiTest.h"
#include "MainFrameTest.h"
#include "base/Vec3.h"
#include "core/document/Document.h"
#include "core/model/Crystal.h"
#include "core/util/IO.h"
#include "gui/mainwindow/NorixFrame.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/view/nxNotebook.h"
#include "gui/common/stdwrap.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

// The library with the window's output hooks in place.
void StartLibrary() {
  static bool started = false;
  if (started) return;
  StartLibraryOnce();
  if (::testing::Test::HasFatalFailure()) return;
  InstallIoHooks();
  started = true;
}

// One menu entry as the tables of the window give it; submenu entries are
// flattened after their submenu item, with their depth.
struct Entry {
  std::string label;
  int id;
  wxItemKind kind;
  std::string help;
  int depth;
  bool operator==(const Entry &o) const {
    return label == o.label && id == o.id && kind == o.kind && help == o.help && depth == o.depth;
  }
};

std::ostream &operator<<(std::ostream &os, const Entry &e) {
  return os << "{\"" << e.label << "\", " << e.id << ", kind " << e.kind << ", \"" << e.help
            << "\", depth " << e.depth << "}";
}

void Flatten(wxMenu *menu, int depth, std::vector<Entry> &out) {
  for (wxMenuItem *item : menu->GetMenuItems()) {
    if (item->IsSeparator()) {
      out.push_back({"-", 0, wxITEM_SEPARATOR, "", depth});
      continue;
    }
    const int id = item->GetId();
    // Submenus without an identifier of their own get a toolkit-made one.
    const int shown = item->IsSubMenu() && id < 0 ? -1 : id;
    // The toolkit gives the standard commands its own help when none is
    // given; that counts as none.
    wxString help = item->GetHelp();
    if (wxIsStockID(id) && help == wxGetStockHelpString(id)) help.clear();
    out.push_back({std::string(item->GetItemLabel().utf8_str()), shown,
                   item->IsSubMenu() ? wxITEM_NORMAL : item->GetKind(),
                   std::string(help.utf8_str()), depth});
    if (item->IsSubMenu()) Flatten(item->GetSubMenu(), depth + 1, out);
  }
}

std::vector<Entry> MenuEntries(NorixFrame *frame, int menu) {
  std::vector<Entry> out;
  Flatten(frame->GetMenuBar()->GetMenu(menu), 0, out);
  return out;
}

const wxItemKind N = wxITEM_NORMAL, C = wxITEM_CHECK, R = wxITEM_RADIO, S = wxITEM_SEPARATOR;
const Entry kSep{"-", 0, S, "", 0};

class MainWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    StartLibrary();
    savedFlags_ = defParam.windowFlags_;
    frame = Make(wxPoint(20, 20));
    canvas = frame->GetCanvas();
    tabs = frame->GetNotebook();
  }
  void TearDown() override {
    for (NorixFrame *f : frames_) {
      if (!wxTopLevelWindows.Find(f)) continue;
      f->GetCanvas()->SetDocument(nullptr);
      f->GetNotebook()->documents_.clear();
      f->Destroy();
    }
    Pump(20);
    defParam.windowFlags_ = savedFlags_;
  }

  NorixFrame *Make(const wxPoint &pos) {
    NorixFrame *f = new NorixFrame(nullptr, "NORIX", pos, wxSize(900, 700), wxDEFAULT_FRAME_STYLE);
    f->Show(true);
    Pump(80);
    frames_.push_back(f);
    return f;
  }

  // A document holding `scene`, put on display in a new tab as opening does.
  Document *Show(Document *doc, const char *title) {
    Scene *scene = doc->GetCurrent();
    scene->fileName_ = title;
    canvas->MakeContextCurrent();
    scene->Build(canvas, 2);
    canvas->SetDocument(nullptr);
    if (tabs->documents_.size() == 0) {
      tabs->SetPageText(0, title);
    } else {
      tabs->AddPage(nullptr, title, true);
    }
    tabs->documents_.add(doc);
    canvas->SetDocument(doc);
    canvas->SetupView();
    return doc;
  }

  Document *ShowFile(const std::string &path) {
    Document *doc = new Document(1);
    doc->GetCurrent()->filePath_ = path;
    EXPECT_EQ(ReadFile(*doc->GetCurrent()), 0) << path;
    Show(doc, doc->GetCurrent()->fileName_.c_str());
    doc->PushHistory(2);
    return doc;
  }

  // A document whose one phase has the identity as its lattice matrix: a
  // cubic cell of edge 1 with one site.
  Document *ShowUnitCube() {
    Document *doc = new Document(1);
    Scene *scene = doc->GetCurrent();
    // A fresh cell is a cube of edge 1; the build makes its matrices.
    scene->phases_[0]->cell_.Initialize(3);
    return Show(doc, "cube");
  }

  void Command(int id, int value = 0, wxEventType type = wxEVT_MENU) {
    wxCommandEvent event(type, id);
    event.SetInt(value);
    event.SetEventObject(frame);
    frame->ProcessWindowEvent(event);
  }

  bool Enabled(int id) {
    wxMenuItem *item = frame->GetMenuBar()->FindItem(id);
    EXPECT_NE(item, nullptr) << id;
    return item && item->IsEnabled();
  }
  bool Checked(int id) { return frame->GetMenuBar()->FindItem(id)->IsChecked(); }

  NorixFrame *frame = nullptr;
  nxGLCanvas *canvas = nullptr;
  nxNotebook *tabs = nullptr;

 private:
  std::vector<NorixFrame *> frames_;
  int savedFlags_ = 0;
};

}  // namespace

TEST_F(MainWindow, FreshWindowHasOneEmptyTabAndThreeOutputPages) {
  EXPECT_EQ(frame->GetTitle(), "NORIX");
  ASSERT_EQ(tabs->GetPageCount(), 1u);
  EXPECT_EQ(tabs->GetPageText(0), "NORIX");
  EXPECT_EQ(tabs->documents_.size(), 0u);
  EXPECT_EQ(canvas->GetDocument(), nullptr);
  EXPECT_EQ(tabs->GetId(), NorixFrame::ID_NOTEBOOK);

  wxNotebook *pages = dynamic_cast<wxNotebook *>(frame->FindWindow(NorixFrame::ID_OUTPUT_NOTEBOOK));
  ASSERT_NE(pages, nullptr);
  ASSERT_EQ(pages->GetPageCount(), 3u);
  EXPECT_EQ(pages->GetPageText(0), "Output");
  EXPECT_EQ(pages->GetPageText(1), "Summary");
  EXPECT_EQ(pages->GetPageText(2), "Comment");
  EXPECT_EQ(pages->GetPage(0), frame->GetOutputText());
  EXPECT_EQ(pages->GetPage(1), frame->GetSummaryText());
  EXPECT_EQ(pages->GetPage(2), frame->GetCommentText());
  // Only the Comment page takes typing.
  EXPECT_FALSE(frame->GetOutputText()->IsEditable());
  EXPECT_FALSE(frame->GetSummaryText()->IsEditable());
  EXPECT_TRUE(frame->GetCommentText()->IsEditable());
  EXPECT_EQ(CurrentFrame.get(), frame);
  EXPECT_EQ(CurrentTextArea.get(), frame->GetOutputText());

  for (int id : {NorixFrame::ID_LEFT_PANE, NorixFrame::ID_CENTRE_PANE,
                 NorixFrame::ID_BOTTOM_PANE}) {
    ASSERT_NE(frame->GetPane(id), nullptr);
    EXPECT_EQ(frame->GetPane(id)->GetId(), id);
  }
  EXPECT_EQ(frame->GetSidePanelWindow()->GetParent(), frame->GetPane(NorixFrame::ID_LEFT_PANE));
  EXPECT_EQ(canvas->GetParent(), frame->GetPane(NorixFrame::ID_CENTRE_PANE));
  // The panes share the window: side panel left of the view, output below.
  const wxRect left = frame->GetPane(NorixFrame::ID_LEFT_PANE)->GetRect();
  const wxRect centre = frame->GetPane(NorixFrame::ID_CENTRE_PANE)->GetRect();
  const wxRect bottom = frame->GetPane(NorixFrame::ID_BOTTOM_PANE)->GetRect();
  EXPECT_LE(left.GetRight(), centre.GetLeft());
  EXPECT_LE(centre.GetBottom(), bottom.GetTop());
  EXPECT_GT(centre.width, 300);
  EXPECT_GT(centre.height, 200);
  SaveScreenshot(frame, "MainWindow_fresh");
}

TEST_F(MainWindow, FileAndEditMenusFollowTheTables) {
  EXPECT_EQ(frame->GetMenuBar()->GetMenuCount(), 6u);
  const char *titles[] = {"&File", "&Edit", "&View", "&Objects", "&Utilities", "&Help"};
  for (int i = 0; i < 6; i++) EXPECT_EQ(frame->GetMenuBar()->GetMenuLabel(i), titles[i]);

  const std::vector<Entry> file = {
      {"&New Structure...\tCtrl+N", wxID_NEW, N, "Create new structure.", 0},
      {"New &Window", 101, N, "", 0},
      kSep,
      {"&Open...\tCtrl+O", wxID_OPEN, N, "", 0},
      {"Open Recent", -1, N, "", 0},
      kSep,
      {"&Save\tCtrl+S", wxID_SAVE, N, "", 0},
      {"Save &As...\tCtrl+Shift+S", wxID_SAVEAS, N, "", 0},
      {"&Export Data...", 103, N, "", 0},
      kSep,
      {"Export &Raster Image...", 104, N, "", 0},
      {"Export &Vector Image...", 106, N, "", 0},
      {"Save Output &Text...", 107, N, "", 0},
      kSep,
      {"&Close\tCtrl+W", wxID_CLOSE, N, "", 0},
      {"E&Xit\tCtrl+Q", wxID_EXIT, N, "", 0},
  };
  std::vector<Entry> got = MenuEntries(frame, 0);
  // The recent files under "Open Recent" change from run to run.
  got.erase(std::remove_if(got.begin(), got.end(), [](const Entry &e) { return e.depth > 0; }),
            got.end());
  EXPECT_EQ(got, file);

  const std::vector<Entry> edit = {
      {"Undo\tCtrl+Z", wxID_UNDO, N, "", 0},
      {"Redo\tCtrl+Shift+Z", wxID_REDO, N, "", 0},
      kSep,
      {"&Edit Data", 114, N, "", 0},
      {"&Phase...\tCtrl+E", 115, N, "", 1},
      {"&Unit Cell...", 116, N, "", 1},
      {"&Structure Parameters...", 117, N, "", 1},
      {"&Volumetric Data...", 118, N, "", 1},
      {"&Crystal Shape...", 119, N, "", 1},
      {"&Bonds...\tCtrl+B", 120, N, "", 0},
      {"&Vectors...", 121, N, "", 0},
      {"&Lattice Planes...", 122, N, "", 0},
      kSep,
      {"Preferences...", wxID_PREFERENCES, N, "", 0},
  };
  EXPECT_EQ(MenuEntries(frame, 1), edit);
}

TEST_F(MainWindow, ViewObjectsUtilitiesAndHelpMenusFollowTheTables) {
  const std::vector<Entry> view = {
      {"Antialiasing", 132, C, "Enable or disable line smoothing.", 0},
      {"Para&llel", 134, R, "", 0},
      {"&Perspective", 133, R, "", 0},
      kSep,
      {"Zoom In\tCtrl++", wxID_ZOOM_IN, N, "", 0},
      {"Zoom Out\tCtrl+-", wxID_ZOOM_OUT, N, "", 0},
      {"&Fit to Screen", 207, N, "", 0},
      kSep,
      {"Overall &Appearance...\tCtrl+Shift+A", 124, N,
       "Light, Depth-Cueing, Background, and Projection type", 0},
      kSep,
      {"&Clear Text Area", 131, N, "", 0},
  };
  EXPECT_EQ(MenuEntries(frame, 2), view);

  const Entry sub{"-", 0, S, "", 1};
  const std::vector<Entry> objects = {
      {"Structural &Models", 135, N, "", 0},
      {"Show Models", 136, C, "", 1},
      {"Show Dot Surface", 137, C, "", 1},
      sub,
      {"Ball-and-Stick", 138, R, "", 1},
      {"Space-Filling", 139, R, "", 1},
      {"Polyhedral", 140, R, "", 1},
      {"Wireframe", 141, R, "", 1},
      {"Stick", 142, R, "", 1},
      {"&Volumetric Data", 149, N, "", 0},
      {"Show Sections", 143, C, "", 1},
      {"Show Isosurfaces", 144, C, "", 1},
      {"Surface Coloring", 145, C, "", 1},
      sub,
      {"Smooth Shading", 146, R, "", 1},
      {"Wireframe", 147, R, "", 1},
      {"Dot Surface", 148, R, "", 1},
      {"&Crystal Shapes", 154, N, "", 0},
      {"Show Shapes", 150, C, "", 1},
      sub,
      {"Unicolor", 151, R, "", 1},
      {"Custom Color", 152, R, "", 1},
      {"Wireframe", 153, R, "", 1},
      kSep,
      {"&Properties", 123, N, "", 0},
      {"&General...\tCtrl+Shift+P", 125, N, "Axis, Unit cell", 1},
      {"&Atoms...", 126, N, "", 1},
      {"&Bonds...", 127, N, "", 1},
      {"&Polyhedra...", 128, N, "", 1},
      {"&Isosurfaces...", 129, N, "", 1},
      {"&Sections...", 130, N, "", 1},
      {"&Boundary...\tCtrl+Shift+B", 155, N, "", 0},
      {"&Orientation...\tCtrl+Shift+O", 156, N, "", 0},
  };
  EXPECT_EQ(MenuEntries(frame, 3), objects);

  const std::vector<Entry> utilities = {
      {"&Equivalent Positions...", 157, N, "", 0},
      {"&Geometrical Parameters...", 158, N, "", 0},
      kSep,
      {"&Standardization of Crystal Data", 160, N, "", 0},
      {"&Niggli-Reduced Cell", 159, N, "", 0},
      {"Site Potentials and &Madelung Energy...", 163, N, "", 0},
      kSep,
      {"&Powder Diffraction Pattern...", 162, N, "", 0},
      {"Structure Factors...", 161, N, "", 0},
      {"Fourier Synthesis...", 180, N, "", 0},
      kSep,
      {"Model Electron Densities...", 165, N, "", 0},
      {"Model Nuclear Densities...", 166, N, "", 0},
      {"Patterson Densities", 164, N, "", 0},
      {"From Model Electron Densities...", 167, N, "", 1},
      {"From Model Nuclear Densities...", 168, N, "", 1},
      {"From Volumetric Data", 173, N, "", 1},
      kSep,
      {"&2D Data Display...", 175, N, "", 0},
      {"&Line Profile...", 176, N, "", 0},
      {"Peak Search...", 177, N, "", 0},
      {"Voronoi Integration of Densities...", 178, N, "", 0},
      {"Integrate Voxel Data in Each Polyhedron", 184, N, "", 0},
      {"&Conversion of Electron Densities...", 179, N, "", 0},
  };
  EXPECT_EQ(MenuEntries(frame, 4), utilities);

  const std::vector<Entry> help = {
      {"&Manual\tF1", 187, N, "", 0},
      {"&Check for Updates...", 188, N, "", 0},
      kSep,
      {"&About NORIX...", wxID_ABOUT, N, "", 0},
  };
  EXPECT_EQ(MenuEntries(frame, 5), help);

  // The first projection item starts checked; Antialiasing follows bit 0
  // of the line-smoothing setting.
  EXPECT_TRUE(Checked(NorixFrame::ID_PARALLEL));
  EXPECT_EQ(Checked(NorixFrame::ID_ANTIALIASING), (defParam.viewOptions_ & 1) != 0);
}

TEST_F(MainWindow, ToolBarHoldsTheToolsAndStepFieldsInOrder) {
  wxToolBar *bar = frame->GetToolBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetName(), "toolbar");
  struct Tool {
    int id;
    const char *help;  // empty: a control
  };
  const Tool expected[] = {
      {NorixFrame::ID_VIEW_A, "View along the a axis"},
      {NorixFrame::ID_VIEW_B, "View along the b axis"},
      {NorixFrame::ID_VIEW_C, "View along the c axis"},
      {NorixFrame::ID_VIEW_A_STAR, "View along the a* axis"},
      {NorixFrame::ID_VIEW_B_STAR, "View along the b* axis"},
      {NorixFrame::ID_VIEW_C_STAR, "View along the c* axis"},
      {NorixFrame::ID_VIEW_STANDARD, "Standard orientation of crystal shape"},
      {NorixFrame::ID_ROTATE_X_MINUS, "Rotate around the x axis"},
      {NorixFrame::ID_ROTATE_X_PLUS, "Rotate around the x axis"},
      {NorixFrame::ID_ROTATE_Y_MINUS, "Rotate around the y axis"},
      {NorixFrame::ID_ROTATE_Y_PLUS, "Rotate around the y axis"},
      {NorixFrame::ID_ROTATE_Z_MINUS, "Rotate around the z axis"},
      {NorixFrame::ID_ROTATE_Z_PLUS, "Rotate around the z axis"},
      {-1, " Step (\xC2\xB0): "}, {-1, ""},
      {NorixFrame::ID_TRANSLATE_UP, "Translate upward"},
      {NorixFrame::ID_TRANSLATE_DOWN, "Translate downward"},
      {NorixFrame::ID_TRANSLATE_LEFT, "Translate leftward"},
      {NorixFrame::ID_TRANSLATE_RIGHT, "Translate rightward"},
      {-1, " Step (px): "}, {-1, ""},
      {wxID_ZOOM_IN, "Zoom in"}, {wxID_ZOOM_OUT, "Zoom out"},
      {NorixFrame::ID_FIT, "Fit to the screen"},
      {-1, " Step (%): "}, {-1, ""},
  };
  ASSERT_EQ(bar->GetToolsCount(), sizeof(expected) / sizeof(expected[0]));
  for (size_t i = 0; i < bar->GetToolsCount(); i++) {
    const wxToolBarToolBase *tool = bar->GetToolByPos(static_cast<int>(i));
    SCOPED_TRACE(i);
    if (expected[i].id == -1) {
      ASSERT_TRUE(tool->IsControl());
      wxControl *control = tool->GetControl();
      if (*expected[i].help) {
        EXPECT_EQ(control->GetName(), "staticText");
        EXPECT_EQ(std::string(control->GetLabel().utf8_str()), expected[i].help);
      } else {
        EXPECT_EQ(control->GetName(), "text");
      }
    } else {
      EXPECT_EQ(tool->GetId(), expected[i].id);
      EXPECT_EQ(tool->GetShortHelp(), expected[i].help);
      EXPECT_TRUE(tool->GetNormalBitmap().IsOk());
    }
  }
  // The step fields show the view's steps: degrees with one decimal, the
  // others in the shortest form.
  canvas->rotationStep_ = 15;
  wxTextCtrl *rotation = dynamic_cast<wxTextCtrl *>(bar->GetToolByPos(14)->GetControl());
  ASSERT_NE(rotation, nullptr);
  // A field typed into writes straight into the view's step.
  rotation->SetValue("22.5");
  wxCommandEvent enter(wxEVT_TEXT_ENTER, rotation->GetId());
  enter.SetEventObject(rotation);
  rotation->ProcessWindowEvent(enter);
  EXPECT_FLOAT_EQ(canvas->rotationStep_, 22.5f);
}

TEST(ToolPictures, ThemeChoosesTheFolderAndEveryPictureExists) {
  StartLibrary();
  const wxString light = ToolPictureFolder(false), dark = ToolPictureFolder(true);
  EXPECT_TRUE(light.EndsWith("img/light/"));
  EXPECT_TRUE(dark.EndsWith("img/dark/"));
  EXPECT_TRUE(light.StartsWith(wxString::FromUTF8(progvar)));
  const char *names[] = {"a", "b", "c", "as", "bs", "cs", "btn_sh", "up", "down", "left",
                         "right", "btn_rc", "btn_cc", "arrow_u", "arrow_d", "arrow_l",
                         "arrow_r", "zoom_in", "zoom_out", "btn_fit"};
  for (const wxString &folder : {light, dark})
    for (const char *name : names) {
      wxBitmap bitmap;
      EXPECT_TRUE(LoadPngBitmap(folder + name + ".png", bitmap)) << folder << name;
      EXPECT_EQ(bitmap.GetWidth(), 24) << name;
    }
  wxBitmap missing;
  EXPECT_FALSE(LoadPngBitmap(light + "no-such-picture.png", missing));
  EXPECT_FALSE(missing.IsOk());
  wxBitmap logo;
  EXPECT_TRUE(LoadPngBitmap(wxString::FromUTF8(progvar) + "img/logo.png", logo));
}

// Help > Manual opens the manual shipped beside the program, a PDF whose
// text (read by poppler's pdftotext) begins with its title.
TEST(Manual, TheShippedManualIsOpenedFromTheProgramFolder) {
  StartLibrary();
  const wxString manual = ManualLocation();
  ASSERT_EQ(manual, wxString::FromUTF8(progvar) + "NORIX_Manual.pdf");
  TempDir dir;
  const std::string text = dir / "manual.txt";
  ASSERT_EQ(RunProgram({"pdftotext", "-l", "1", std::string(manual.utf8_str()), text}).status, 0)
      << "pdftotext (poppler-utils) is needed";
  std::ifstream in(text);
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first, "NORIX manual");
}

// The New Tab item is in the File menu exactly while the preference "Open a
// new file in" says "Current tab"; the menu refresh follows a change.
TEST_F(MainWindow, NewTabItemFollowsThePreference) {
  auto labels = [&] {
    std::vector<std::string> out;
    for (wxMenuItem *item : frame->GetMenuBar()->GetMenu(0)->GetMenuItems())
      out.push_back(item->IsSeparator() ? "-" : std::string(item->GetItemLabel().utf8_str()));
    return out;
  };
  defParam.windowFlags_ &= ~4;
  frame->RefreshMenus();
  EXPECT_FALSE(frame->HasNewTabItem());
  EXPECT_EQ(labels()[2], "-");
  defParam.windowFlags_ |= 4;
  frame->RefreshMenus();
  EXPECT_TRUE(frame->HasNewTabItem());
  EXPECT_EQ(labels()[2], "New tab\tCtrl+T");
  EXPECT_EQ(frame->GetMenuBar()->GetMenu(0)->FindItemByPosition(2)->GetId(),
            NorixFrame::ID_NEW_TAB);
  defParam.windowFlags_ &= ~4;
  frame->RefreshMenus();
  EXPECT_FALSE(frame->HasNewTabItem());
  EXPECT_EQ(frame->GetMenuBar()->FindItem(NorixFrame::ID_NEW_TAB), nullptr);

  // A window built with the preference set carries the item from the start.
  defParam.windowFlags_ |= 4;
  NorixFrame *other = Make(wxPoint(60, 60));
  EXPECT_TRUE(other->HasNewTabItem());
  EXPECT_EQ(std::string(other->GetMenuBar()->GetMenu(0)->FindItemByPosition(2)->GetItemLabel()
                            .utf8_str()),
            "New Tab\tCtrl+T");
}

// Items enabled by the document on display: nothing without one; sites
// without a cell (a molecule) enable the site commands but not those that
// need a lattice.
TEST_F(MainWindow, MenuRefreshEnablesByTheDocumentOnDisplay) {
  const int byDocument[] = {wxID_SAVE, wxID_SAVEAS, 103, 104, 106, 114, 121, 122, wxID_ZOOM_IN,
                            wxID_ZOOM_OUT, 124, 123, 155, 156, 157, 164, 180};
  const int bySites[] = {120, 135, 158, 160, 159, 167, 168};
  const int byLattice[] = {162, 163, 165, 166, 161};
  const int byGrid[] = {149, 173, 175, 176, 177, 179, 178, 184};

  frame->RefreshMenus();
  EXPECT_TRUE(Checked(NorixFrame::ID_PERSPECTIVE));
  for (int id : byDocument) EXPECT_FALSE(Enabled(id)) << id;
  for (int id : bySites) EXPECT_FALSE(Enabled(id)) << id;
  for (int id : byLattice) EXPECT_FALSE(Enabled(id)) << id;
  EXPECT_FALSE(Enabled(wxID_UNDO));
  EXPECT_FALSE(Enabled(wxID_REDO));
  // Commands that need no document stay as they are.
  for (int id : {int(wxID_NEW), int(wxID_OPEN), int(wxID_CLOSE), int(wxID_EXIT), 207, 131, 187})
    EXPECT_TRUE(Enabled(id)) << id;

  Document *doc = ShowFile(NORIX_DATA_DIR "examples/NaCl.cif");
  frame->RefreshMenus();
  EXPECT_TRUE(Checked(NorixFrame::ID_PARALLEL));
  for (int id : byDocument) EXPECT_TRUE(Enabled(id)) << id;
  for (int id : bySites) EXPECT_TRUE(Enabled(id)) << id;
  for (int id : byLattice) EXPECT_TRUE(Enabled(id)) << id;
  for (int id : byGrid) EXPECT_FALSE(Enabled(id)) << id;
  EXPECT_FALSE(Enabled(154));  // no crystal shape
  // One history entry: nothing to undo or redo yet.
  EXPECT_FALSE(Enabled(wxID_UNDO));
  EXPECT_FALSE(Enabled(wxID_REDO));
  doc->PushHistory(2);
  frame->RefreshMenus();
  EXPECT_TRUE(Enabled(wxID_UNDO));
  ASSERT_TRUE(doc->undo(1));
  frame->RefreshMenus();
  EXPECT_FALSE(Enabled(wxID_UNDO));
  EXPECT_TRUE(Enabled(wxID_REDO));

  // Perspective in the scene's style checks the perspective item.
  doc->GetCurrent()->style_.flags_ |= XStyle::Perspective;
  frame->RefreshMenus();
  EXPECT_TRUE(Checked(NorixFrame::ID_PERSPECTIVE));

  // The same sites without a lattice.
  Scene *scene = doc->GetCurrent();
  scene->phases_[0]->cell_.latticeId_ = -1;
  frame->RefreshMenus();
  for (int id : bySites) EXPECT_TRUE(Enabled(id)) << id;
  for (int id : byLattice) EXPECT_FALSE(Enabled(id)) << id;
}

// A valid document whose history is still empty: the history position is
// -1, which must not count as a step to undo.
TEST_F(MainWindow, UndoIsDisabledForAnEmptyHistory) {
  Document *doc = ShowUnitCube();
  ASSERT_TRUE(doc->IsOK());
  ASSERT_EQ(doc->MaxUndoLevel(), -1);
  frame->RefreshMenus();
  EXPECT_FALSE(Enabled(wxID_UNDO));
  EXPECT_FALSE(Enabled(wxID_REDO));
  Command(wxID_UNDO);  // and running it anyway changes nothing
  EXPECT_EQ(canvas->GetCurrentScene(), doc->GetCurrent());
}

// Rows of the view rotation's 3 x 3 block.
static std::vector<double> ViewRows(Scene *scene) {
  std::vector<double> v;
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) v.push_back(scene->view_(i, j));
  return v;
}

TEST_F(MainWindow, ViewAlongAnAxisSetsTheViewRotation) {
  ShowUnitCube();
  Scene *scene = canvas->GetCurrentScene();
  ASSERT_NE(scene, nullptr);
  const struct {
    int id;
    std::vector<double> rows;
  } cases[] = {
      {NorixFrame::ID_VIEW_A, {0, 1, 0, 0, 0, 1, 1, 0, 0}},
      {NorixFrame::ID_VIEW_B, {0, 0, 1, 1, 0, 0, 0, 1, 0}},
      {NorixFrame::ID_VIEW_C, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
      {NorixFrame::ID_VIEW_A_STAR, {0, 1, 0, 0, 0, 1, 1, 0, 0}},
  };
  for (const auto &c : cases) {
    Command(c.id);
    const std::vector<double> got = ViewRows(scene);
    for (int k = 0; k < 9; k++) EXPECT_NEAR(got[k], c.rows[k], 1e-12) << c.id << " " << k;
  }
  // The standard orientation is the a* view turned by -atan(1/3) about y,
  // then atan(1/6) about x.
  Command(NorixFrame::ID_VIEW_A_STAR);
  Matrix4D expected = scene->view_;
  expected.RotateY(-std::atan(1.0 / 3));
  expected.RotateX(std::atan(1.0 / 6));
  Command(NorixFrame::ID_VIEW_STANDARD);
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) EXPECT_NEAR(scene->view_(i, j), expected(i, j), 1e-12);
}

// A monoclinic cell: looking along a puts a on the view axis (the third
// row) and the up direction c* in the second row.
TEST_F(MainWindow, ViewAlongFollowsAnObliqueCell) {
  Document *doc = new Document(1);
  Crystal *phase = doc->GetCurrent()->phases_[0];
  phase->cell_.Initialize(3);
  float *p = phase->GetCellParam();
  p[0] = 5;
  p[1] = 6;
  p[2] = 7;
  p[3] = 90;
  p[4] = 110;
  p[5] = 90;
  Show(doc, "mono");
  Scene *scene = canvas->GetCurrentScene();
  Command(NorixFrame::ID_VIEW_A);
  const MatrixD &c2o = phase->GetMatrixC2O();
  const MatrixD &o2c = phase->GetMatrixO2C();
  double a[3], cs[3];
  for (int i = 0; i < 3; i++) {
    a[i] = c2o(i, 0);
    cs[i] = o2c(2, i);
  }
  const double la = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
  const double lc = std::sqrt(cs[0] * cs[0] + cs[1] * cs[1] + cs[2] * cs[2]);
  for (int j = 0; j < 3; j++) {
    EXPECT_NEAR(scene->view_(2, j), a[j] / la, 1e-12);
    EXPECT_NEAR(scene->view_(1, j), cs[j] / lc, 1e-12);
  }
  // The rows stay orthonormal (a is perpendicular to c*).
  for (int i = 0; i < 3; i++)
    for (int k = 0; k < 3; k++) {
      double dot = 0;
      for (int j = 0; j < 3; j++) dot += scene->view_(i, j) * scene->view_(k, j);
      EXPECT_NEAR(dot, i == k ? 1 : 0, 1e-12);
    }
}

TEST_F(MainWindow, RotationAndTranslationToolsMoveTheView) {
  ShowUnitCube();
  Scene *scene = canvas->GetCurrentScene();
  Command(NorixFrame::ID_VIEW_B);
  const std::vector<double> start = ViewRows(scene);
  canvas->rotationStep_ = 90;
  for (int id = NorixFrame::ID_ROTATE_FIRST; id <= NorixFrame::ID_ROTATE_LAST; id++) {
    Command(id);
    EXPECT_GT(std::fabs(ViewRows(scene)[0] - start[0]) + std::fabs(ViewRows(scene)[4] - start[4]) +
                  std::fabs(ViewRows(scene)[8] - start[8]),
              0.5)
        << id << ": one quarter turn moves the view";
    for (int k = 0; k < 3; k++) Command(id);
    const std::vector<double> back = ViewRows(scene);
    for (int k = 0; k < 9; k++) EXPECT_NEAR(back[k], start[k], 1e-9) << id;
  }
  // Ten pixels in a view 500 device pixels wide: 0.04 of the view.
  canvas->translationStep_ = 10;
  canvas->width_ = 500;
  scene->translation_[0] = scene->translation_[1] = 0;
  Command(NorixFrame::ID_TRANSLATE_RIGHT);
  EXPECT_FLOAT_EQ(scene->translation_[0], 0.04f);
  Command(NorixFrame::ID_TRANSLATE_LEFT);
  Command(NorixFrame::ID_TRANSLATE_LEFT);
  EXPECT_FLOAT_EQ(scene->translation_[0], -0.04f);
  Command(NorixFrame::ID_TRANSLATE_UP);
  EXPECT_FLOAT_EQ(scene->translation_[1], 0.04f);
  Command(NorixFrame::ID_TRANSLATE_DOWN);
  EXPECT_FLOAT_EQ(scene->translation_[1], 0.0f);
}

// Each rotate button turns the view by the step about its own axis of the
// screen, in its own sense: the view after the press is the written-out
// rotation times the view before, from an oblique start where every entry
// of the view counts, and the tool that does it carries the label it shows.
TEST_F(MainWindow, EachRotateButtonTurnsAboutItsAxisInItsSense) {
  ShowUnitCube();
  Scene *scene = canvas->GetCurrentScene();
  Command(NorixFrame::ID_VIEW_STANDARD);
  const Matrix4D start = scene->view_;
  canvas->rotationStep_ = 30;
  const double step = 30 * kDegToRad;
  const struct {
    const char *label;
    int axis;
    double angle;
  } buttons[] = {{"-x", 0, -step}, {"+x", 0, step}, {"-y", 1, -step},
                 {"+y", 1, step},  {"-z", 2, -step}, {"+z", 2, step}};
  wxToolBar *bar = frame->GetToolBar();
  for (int k = 0; k < 6; k++) {
    const int id = NorixFrame::ID_ROTATE_FIRST + k;
    ASSERT_NE(bar->FindById(id), nullptr) << id;
    EXPECT_EQ(bar->FindById(id)->GetLabel(), buttons[k].label) << id;
    scene->view_ = start;
    Command(id);
    const Matrix4D want = AxisTurned(start, buttons[k].axis, buttons[k].angle);
    for (int i = 0; i < 4; i++)
      for (int j = 0; j < 4; j++)
        EXPECT_NEAR(scene->view_(i, j), want(i, j), 1e-12)
            << buttons[k].label << " at " << i << "," << j;
  }
}

TEST_F(MainWindow, DocumentCommandsDoNothingWithoutADocument) {
  using F = NorixFrame;
  for (int id : {int(F::ID_VIEW_A), int(F::ID_VIEW_B), int(F::ID_VIEW_STANDARD),
                 int(F::ID_ROTATE_X_MINUS), int(F::ID_ROTATE_Z_PLUS), int(F::ID_TRANSLATE_UP),
                 int(F::ID_TRANSLATE_RIGHT), int(wxID_ZOOM_IN), int(wxID_ZOOM_OUT), int(F::ID_FIT),
                 133, 134, 136, 138, 146, 151, int(wxID_UNDO), int(wxID_REDO), int(wxID_SAVE),
                 184, 189, 190})
    Command(id);
  for (int id : {7, 8, 9}) {
    Command(id, 1, wxEVT_RADIOBOX);
    Command(id, 1, wxEVT_CHOICE);
  }
  EXPECT_EQ(canvas->GetDocument(), nullptr);
  EXPECT_EQ(tabs->GetPageCount(), 1u);
  EXPECT_EQ(frame->GetTitle(), "NORIX");
}

// The side panel's style controls set the scene's style and check the
// matching menu item; both event kinds of each control are routed.
TEST_F(MainWindow, SidePanelStyleControlsSetTheStyleAndTheMenu) {
  ShowFile(NORIX_DATA_DIR "examples/NaCl.cif");
  Scene *scene = canvas->GetCurrentScene();
  Command(NorixFrame::ID_SIDE_MODEL_STYLE, 2, wxEVT_RADIOBOX);
  EXPECT_EQ(scene->style_.modelKind_, 2);
  EXPECT_TRUE(Checked(140));
  Command(NorixFrame::ID_SIDE_MODEL_STYLE, 4, wxEVT_CHOICE);
  EXPECT_EQ(scene->style_.modelKind_, 4);
  EXPECT_TRUE(Checked(142));
  Command(NorixFrame::ID_SIDE_VOLUMETRIC_STYLE, 1, wxEVT_CHOICE);
  EXPECT_EQ(scene->style_.surfaceFlags_, 1);
  EXPECT_TRUE(Checked(147));
  Command(NorixFrame::ID_SIDE_SHAPE_STYLE, 2, wxEVT_RADIOBOX);
  EXPECT_EQ(scene->style_.shapeMode_, 2);
  EXPECT_TRUE(Checked(153));
  // A selection beyond the items changes nothing.
  Command(NorixFrame::ID_SIDE_MODEL_STYLE, 9, wxEVT_RADIOBOX);
  EXPECT_EQ(scene->style_.modelKind_, 4);
  // The menu's own radio items and the show-object items act on the scene.
  Command(138);
  EXPECT_EQ(scene->style_.modelKind_, 0);
  const unsigned before = scene->style_.flags_;
  Command(NorixFrame::ID_SHOW_MODELS);
  EXPECT_EQ(scene->style_.flags_ ^ before, static_cast<unsigned>(XStyle::ShowModel));
  EXPECT_EQ(Checked(NorixFrame::ID_SHOW_MODELS), (scene->style_.flags_ & XStyle::ShowModel) != 0);
}

// Switching tabs shows the new tab's document, titles the window after it,
// and moves an edit of the Comment page into the scene that was on display.
TEST_F(MainWindow, SwitchingTabsKeepsTheCommentAndShowsTheDocument) {
  Document *first = ShowFile(NORIX_DATA_DIR "examples/NaCl.cif");
  Document *second = ShowUnitCube();
  second->GetCurrent()->comment_ = "second's own";
  first->GetCurrent()->modified_ = 0;
  ASSERT_EQ(tabs->GetSelection(), 1);
  ASSERT_EQ(canvas->GetDocument(), second);

  tabs->SetSelection(0);
  Pump(20);
  EXPECT_EQ(canvas->GetDocument(), first);
  EXPECT_EQ(frame->GetTitle(), "NaCl.cif - NORIX");
  EXPECT_NE(frame->GetSummaryText()->GetValue(), "");

  wxTextCtrl *comment = frame->GetCommentText();
  comment->SetValue("typed by the user");
  comment->MarkDirty();
  tabs->SetSelection(1);
  Pump(20);
  EXPECT_EQ(first->GetCurrent()->comment_, "typed by the user");
  EXPECT_EQ(first->GetCurrent()->modified_, 1);
  EXPECT_EQ(canvas->GetDocument(), second);
  EXPECT_EQ(comment->GetValue(), "second's own");
  EXPECT_FALSE(comment->IsModified());
  EXPECT_EQ(frame->GetTitle(), "cube - NORIX");

  // Without an edit nothing is marked.
  first->GetCurrent()->modified_ = 0;
  tabs->SetSelection(0);
  Pump(20);
  EXPECT_EQ(first->GetCurrent()->modified_, 0);
  EXPECT_EQ(comment->GetValue(), "typed by the user");
}

TEST_F(MainWindow, TrimmingDropsTheFirstTenLinesAndTheLastOne) {
  wxTextCtrl *out = frame->GetOutputText();
  frame->MakeCurrent();
  out->Clear();
  for (int i = 0; i < 30; i++) out->AppendText(wxString::Format("line %d\n", i));
  out->AppendText("partial");
  GuiPrintf("%s", "the message");
  out->Remove(out->GetLastPosition() - 11, out->GetLastPosition());  // as if it was refused
  TrimCurrentTextArea();
  const wxString text = out->GetValue();
  EXPECT_TRUE(text.StartsWith("line 10\n")) << text;
  EXPECT_EQ(text.Find("partial"), wxNOT_FOUND);
  EXPECT_TRUE(text.EndsWith("line 29\nthe message")) << text;
}

TEST_F(MainWindow, SashDragsSetThePaneSizes) {
  wxSashLayoutWindow *left = frame->GetPane(NorixFrame::ID_LEFT_PANE);
  wxSashLayoutWindow *bottom = frame->GetPane(NorixFrame::ID_BOTTOM_PANE);
  wxSashEvent drag(NorixFrame::ID_LEFT_PANE, wxSASH_RIGHT);
  drag.SetEventObject(left);
  drag.SetDragRect(wxRect(0, 0, 300, 400));
  drag.SetDragStatus(wxSASH_STATUS_OK);
  frame->ProcessWindowEvent(drag);
  EXPECT_EQ(left->GetSize().GetWidth(), 300);

  wxSashEvent up(NorixFrame::ID_BOTTOM_PANE, wxSASH_TOP);
  up.SetEventObject(bottom);
  up.SetDragRect(wxRect(0, 0, 800, 210));
  up.SetDragStatus(wxSASH_STATUS_OK);
  frame->ProcessWindowEvent(up);
  EXPECT_EQ(bottom->GetSize().GetHeight(), 210);

  // A drag out of range changes nothing.
  wxSashEvent far(NorixFrame::ID_LEFT_PANE, wxSASH_RIGHT);
  far.SetEventObject(left);
  far.SetDragRect(wxRect(0, 0, 5000, 400));
  far.SetDragStatus(wxSASH_STATUS_OUT_OF_RANGE);
  frame->ProcessWindowEvent(far);
  EXPECT_EQ(left->GetSize().GetWidth(), 300);
}

TEST_F(MainWindow, NewWindowOpensShiftedWithTheSameSizeAndBecomesCurrent) {
  const size_t before = wxTopLevelWindows.size();
  frame->SetSize(wxRect(100, 80, 820, 640));
  Pump(50);
  const wxPoint pos = frame->GetPosition();
  Command(NorixFrame::ID_NEW_WINDOW);
  Pump(80);
  ASSERT_EQ(wxTopLevelWindows.size(), before + 1);
  NorixFrame *other = dynamic_cast<NorixFrame *>(wxTopLevelWindows.GetLast()->GetData());
  ASSERT_NE(other, nullptr);
  EXPECT_TRUE(other->IsShown());
  EXPECT_EQ(other->GetTitle(), "NORIX");
  EXPECT_EQ(other->GetSize(), frame->GetSize());
  EXPECT_EQ(other->GetPosition(), pos + wxPoint(50, 50));
  EXPECT_EQ(CurrentFrame.get(), other);
  EXPECT_EQ(OpenFrames.back(), other);

  // Activation makes a window current again.
  wxActivateEvent active(wxEVT_ACTIVATE, true);
  frame->ProcessWindowEvent(active);
  EXPECT_EQ(CurrentFrame.get(), frame);
  EXPECT_EQ(CurrentTextArea.get(), frame->GetOutputText());
  wxActivateEvent inactive(wxEVT_ACTIVATE, false);
  other->ProcessWindowEvent(inactive);
  EXPECT_EQ(CurrentFrame.get(), frame);

  other->Destroy();
  Pump(20);
}

// Opening a structure through the window's own entry: the tab and the
// title take its name, the Output page reports the built objects, the view
// is drawn.
TEST_F(MainWindow, OpeningAStructureShowsItInTheFirstTab) {
  frame->MakeCurrent();
  frame->GetOutputText()->Clear();
  ASSERT_TRUE(frame->OpenFile(NORIX_DATA_DIR "examples/NaCl.cif", 0));
  Pump(50);
  ASSERT_EQ(tabs->documents_.size(), 1u);
  EXPECT_EQ(tabs->GetPageText(0), "NaCl.cif");
  EXPECT_EQ(frame->GetTitle(), "NaCl.cif - NORIX");
  const wxString out = frame->GetOutputText()->GetValue();
  EXPECT_NE(out.Find(" atoms, "), wxNOT_FOUND) << out;
  EXPECT_NE(out.Find(" bonds, "), wxNOT_FOUND) << out;
  EXPECT_NE(out.Find(" polyhedra"), wxNOT_FOUND) << out;
  EXPECT_NE(frame->GetSummaryText()->GetValue(), "");
  canvas->Refresh();
  canvas->Update();
  Pump(200);
  SaveScreenshot(frame, "MainWindow_rock_salt");
}

// The Output page stays bounded however much is printed: a print that
// would take it past the limit first drops its oldest lines.
TEST_F(MainWindow, OutputPageStaysBoundedAndKeepsTheNewestText) {
  const long saved = OutputAreaLimit;
  OutputAreaLimit = 2000;
  frame->MakeCurrent();
  wxTextCtrl *out = frame->GetOutputText();
  out->Clear();
  for (int i = 0; i < 2000; i++) GuiPrintf("printed line number %d\n", i);
  OutputAreaLimit = saved;
  const wxString text = out->GetValue();
  EXPECT_LE(out->GetLastPosition(), 2000 + 40);
  EXPECT_TRUE(text.EndsWith("printed line number 1999\n")) << text.Right(200);
  EXPECT_EQ(text.Find("printed line number 0\n"), wxNOT_FOUND);
}
