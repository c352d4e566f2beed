// Every number a window shows is shown whole: each tool dialog opened at
// its default size over a garnet with a model density (so that the pages
// for volumetric data have their levels and percentages), each page of its
// notebooks in turn, the 2D window's panel, and the main window's tool bar
// at 1024 pixels. The widths are the toolkit's own text extents (TextFits).
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include <wx/bookctrl.h>
#include <wx/choice.h>
#include <wx/statbox.h>
#include <wx/toolbar.h>

#include "CrystalToolTest.h"
#include "GuiTest.h"
#include "TextFits.h"
#include "core/document/Document.h"
#include "core/model/Crystal.h"
#include "core/model/VolData.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"
#include "gui/tools/DlgStrucFac.h"
#include "gui/mainwindow/NorixFrame.h"
#include "gui/slice/nx2DCanvas.h"
#include "gui/slice/nx2DPanel.h"
#include "gui/slice/nx2DWindow.h"
#include "gui/controls/nxTextCtrl.h"

namespace {

// One line for each shown control under `w` that its parents cut: every
// control must lie whole inside the visible part of each window it sits in,
// up to the top-level window.
std::string ClassOf(wxWindow *w) {
  return std::string(wxString(w->GetClassInfo()->GetClassName()).utf8_str());
}

std::string Rect(const wxRect &r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
         std::to_string(r.height);
}

void Clipped(wxWindow *w, std::vector<std::string> &out) {
  for (wxWindow *c : w->GetChildren()) {
    if (c->IsTopLevel() || !c->IsShown()) continue;
    // A static box is only the frame around controls, which are checked
    // themselves (and the toolkit reports its screen position at its
    // label, lower than its frame).
    if (dynamic_cast<wxStaticBox *>(c)) {
      Clipped(c, out);
      continue;
    }
    const wxRect at(c->GetScreenPosition(), c->GetSize());
    for (wxWindow *p = c->GetParent(); p; p = p->GetParent()) {
      const wxRect area(p->ClientToScreen(wxPoint(0, 0)), p->GetClientSize());
      if (!area.Contains(at)) {
        out.push_back(ClassOf(c) + " \"" + std::string(c->GetLabel().utf8_str()) + "\" id " +
                      std::to_string(c->GetId()) + " is cut by " + ClassOf(p) + " \"" +
                      std::string(p->GetName().utf8_str()) + "\" (" + Rect(at) + " in " +
                      Rect(area) + ")");
        break;
      }
      if (p->IsTopLevel()) break;
    }
    Clipped(c, out);
  }
}

void Books(wxWindow *w, std::vector<wxBookCtrlBase *> &out) {
  if (auto *book = dynamic_cast<wxBookCtrlBase *>(w)) out.push_back(book);
  for (wxWindow *c : w->GetChildren())
    if (!c->IsTopLevel()) Books(c, out);
}

class DialogTexts : public GarnetWithDensityTest {
 protected:
  // No text of `window` is cut, on every page of each of its notebooks.
  void ExpectWhole(wxWindow *window, const std::string &name) {
    SCOPED_TRACE(name);
    Pump(30);
    std::vector<wxBookCtrlBase *> books;
    Books(window, books);
    auto check = [&](const std::string &shot) {
      Pump(30);
      for (const std::string &cut : CutTexts(window)) ADD_FAILURE() << shot << ": " << cut;
      for (const std::string &uneven : UnevenFields(window)) ADD_FAILURE() << shot << ": " << uneven;
      SaveScreenshot(window, "texts_" + shot);
    };
    check(name);
    for (wxBookCtrlBase *book : books) {
      const int shown = book->GetSelection();
      for (size_t p = 0; p < book->GetPageCount(); p++) {
        if (static_cast<int>(p) == shown) continue;
        book->SetSelection(p);
        check(name + "_" + std::string(book->GetPageText(p).utf8_str()));
      }
      if (shown >= 0) book->SetSelection(static_cast<size_t>(shown));
    }
  }
};

TEST_F(DialogTexts, EveryToolDialogShowsItsNumbersWhole) {
  const struct {
    int command;
    const char *name;
  } commands[] = {
      {NorixFrame::ID_EDIT_STRUCTURE, "edit_data"},
      {NorixFrame::ID_BONDS, "bonds"},
      {NorixFrame::ID_VECTORS, "vectors"},
      {NorixFrame::ID_LATTICE_PLANES, "lattice_planes"},
      {NorixFrame::ID_APPEARANCE, "appearance"},
      {NorixFrame::ID_PROPERTIES_GENERAL, "properties"},
      {NorixFrame::ID_BOUNDARY, "boundary"},
      {NorixFrame::ID_ORIENTATION, "orientation"},
      {NorixFrame::ID_GEOMETRY, "geometry"},
      {NorixFrame::ID_STRUCTURE_FACTORS, "structure_factors"},
      {NorixFrame::ID_FOURIER, "fourier"},
  };
  for (const auto &c : commands) {
    Command(c.command);
    Pump(50);
    const std::vector<wxWindow *> tools = Tools();
    EXPECT_FALSE(tools.empty()) << c.name;
    for (wxWindow *w : tools) ExpectWhole(w, c.name);
    CloseTools();
  }
}

// The 2D window at its default size: every control of its panel whole and
// in reach, on both pages of the panel's notebook.
TEST_F(DialogTexts, The2DWindowShowsItsPanelWhole) {
  Command(NorixFrame::ID_2D_DISPLAY);
  auto *window = dynamic_cast<nx2DWindow *>(Doc()->dialogs_[nx2DWindow::kKind]);
  ASSERT_NE(window, nullptr);
  PumpUntil([window] { return window->GetCanvas()->IsShownOnScreen(); });
  ExpectWhole(window, "2d_window");
  // Numbers as a real density gives them, typed into every field and
  // committed as leaving it does: each field makes room for its number.
  const struct {
    int id;
    const char *text;
  } typed[] = {{nx2DPanel::ID_CONTOUR_MAX, "0.0081"},    {nx2DPanel::ID_CONTOUR_MIN, "-0.00125"},
               {nx2DPanel::ID_CONTOUR_INTERVAL, "0.00025"}, {nx2DPanel::ID_LOG_A, "0.0125"},
               {nx2DPanel::ID_LOG_B, "2.71828"},        {nx2DPanel::ID_LOG_NMIN, "-12"},
               {nx2DPanel::ID_LOG_NMAX, "12"},          {nx2DPanel::ID_LOG_STEP, "25"},
               {nx2DPanel::ID_Z_SCALE, "0.125"},        {nx2DPanel::ID_GRID_WIDTH, "1.25"},
               {nx2DPanel::ID_L1_WIDTH, "2.5"},         {nx2DPanel::ID_L2_WIDTH, "0.75"},
               {nx2DPanel::ID_SAT_MAX, "0.0081"},       {nx2DPanel::ID_SAT_MIN, "-0.0081"}};
  nx2DPanel *panel = window->GetPanel();
  for (const auto &t : typed) {
    nxTextCtrl *field = panel->Field(t.id);
    ASSERT_NE(field, nullptr) << t.id;
    field->ChangeValue(t.text);
    field->ParseNumber();
    panel->CommitField(t.id);
  }
  ExpectWhole(window, "2d_window_typed");
  // The notebook, and on its Contours page the book whose pages hold the
  // fields of linear and of logarithmic levels: each page of each, with the
  // pages around it shown.
  std::vector<wxBookCtrlBase *> books;
  Books(window, books);
  ASSERT_EQ(books.size(), 2u);
  for (size_t b = 0; b < books.size(); b++)
    for (size_t p = 0; p < books[b]->GetPageCount(); p++) {
      for (wxWindow *w = books[b]; w->GetParent() && !w->IsTopLevel(); w = w->GetParent())
        if (auto *outer = dynamic_cast<wxBookCtrlBase *>(w->GetParent()))
          outer->SetSelection(static_cast<size_t>(outer->FindPage(w)));
      books[b]->SetSelection(p);
      Pump(30);
      std::vector<std::string> cut;
      Clipped(window->GetPanel(), cut);
      for (const std::string &c : cut) ADD_FAILURE() << "book " << b << ", page " << p << ": " << c;
    }
  CloseTools();
}

// The wavelength of a preset, and the table of a computed list at the
// dialog's default size: every column in reach and every number whole.
TEST_F(DialogTexts, StructureFactorsShowTheWavelengthAndEveryColumn) {
  Command(NorixFrame::ID_STRUCTURE_FACTORS);
  DlgStrucFac *dialog = dynamic_cast<DlgStrucFac *>(Doc()->dialogs_[DlgStrucFac::kKind]);
  ASSERT_NE(dialog, nullptr);
  dialog->GetPreset()->SetSelection(4);  // Mo K-alpha1
  wxCommandEvent event(wxEVT_CHOICE, DlgStrucFac::ID_PRESET);
  event.SetInt(4);
  event.SetEventObject(dialog->GetPreset());
  dialog->GetPreset()->ProcessWindowEvent(event);
  EXPECT_EQ(dialog->GetWavelengthField()->GetValue(), "0.709317");
  dialog->Calculate();
  Pump(50);
  ASSERT_FALSE(dialog->GetList().empty());
  ExpectWhole(dialog, "structure_factors_mo");
}

// The main window's tool bar keeps its step fields on screen at 1024
// pixels, the narrowest width the window is made for.
TEST_F(DialogTexts, ToolBarFieldsStayReachableAt1024Pixels) {
  frame->SetSize(wxSize(1024, 700));
  Pump(80);
  wxToolBar *bar = frame->GetToolBar();
  ASSERT_NE(bar, nullptr);
  // On a busy machine the tool bar shows its items some time after the
  // resize: wait a few seconds at most for its fields to be shown (one it
  // has no room for never is, and the check below reports it).
  const auto fieldsShown = [bar] {
    for (wxWindow *c : bar->GetChildren()) {
      if (!dynamic_cast<wxTextCtrl *>(c)) continue;
      for (GtkWidget *g = c->GetHandle(); g && g != bar->GetHandle(); g = gtk_widget_get_parent(g))
        if (!gtk_widget_get_child_visible(g) || !gtk_widget_get_mapped(g)) return false;
    }
    return true;
  };
  for (int i = 0; i < 100 && !fieldsShown(); i++) Pump(50);
  int fields = 0;
  for (wxWindow *c : bar->GetChildren()) fields += dynamic_cast<wxTextCtrl *>(c) != nullptr;
  EXPECT_EQ(fields, 3);
  for (const std::string &cut : CutTexts(bar)) ADD_FAILURE() << cut;
  SaveScreenshot(frame, "texts_main_window_1024");
}

}  // namespace
