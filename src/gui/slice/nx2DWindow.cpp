// The 2D slice window: frame, menus, tool bar, view commands, opening and
// closing. The exports are in nx2DExport.cpp.
#include "gui/slice/nx2DWindow.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include <wx/bitmap.h>
#include <wx/bookctrl.h>
#include <wx/display.h>
#include <wx/icon.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/toolbar.h>

#include "base/Vec3.h"
#include "core/document/DefaultParam.h"
#include "core/document/Document.h"
#include "core/model/Slice.h"
#include "core/render/GLContext.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"
#include "gui/mainwindow/DlgAbout.h"
#include "gui/mainwindow/NorixFrame.h"
#include "gui/common/PathText.h"
#include "gui/common/WindowLayout.h"
#include "gui/slice/nx2DCanvas.h"
#include "gui/slice/nx2DPanel.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/controls/nxTextCtrl.h"
#include "gui/common/ToolkitSize.h"

// Builds a top-level frame holding a settings panel beside a GL canvas, both working on the
// document's current scene. Open2DDataDisplay raises the window already registered in the
// document's dialogs_ slot or creates one, whose constructor fills that slot. Show must follow
// construction, because it sets up GL and hands the first slice to the canvas and panel. Menu and
// tool commands then arrive through the event table and act on the canvas, using step sizes stored
// there. Closing ends in SaveLayoutAndDestroy, which stores position and size in the document and
// frees the slot, while the destructor keeps the step sizes in defParam.
wxBEGIN_EVENT_TABLE(nx2DWindow, wxFrame)
  EVT_MENU(nx2DWindow::ID_EXPORT_DATA, nx2DWindow::OnExportData)
  EVT_MENU(nx2DWindow::ID_EXPORT_RASTER, nx2DWindow::OnExportRaster)
  EVT_MENU(nx2DWindow::ID_EXPORT_VECTOR, nx2DWindow::OnExportVector)
  EVT_MENU(wxID_CLOSE, nx2DWindow::OnCloseMenu)
  EVT_MENU(wxID_ZOOM_IN, nx2DWindow::OnZoom)
  EVT_MENU(wxID_ZOOM_OUT, nx2DWindow::OnZoom)
  EVT_MENU(nx2DWindow::ID_FIT, nx2DWindow::OnFit)
  EVT_MENU_OPEN(nx2DWindow::OnMenuOpen)
  EVT_MENU_RANGE(nx2DWindow::ID_ROTATE_FIRST, nx2DWindow::ID_ROTATE_LAST, nx2DWindow::OnRotate)
  EVT_MENU_RANGE(nx2DWindow::ID_TRANSLATE_UP, nx2DWindow::ID_TRANSLATE_RIGHT,
                 nx2DWindow::OnTranslate)
  EVT_CHECKBOX(nx2DPanel::ID_BIRDS_EYE, nx2DWindow::OnBirdsEye)
  EVT_CLOSE(nx2DWindow::OnCloseWindow)
wxEND_EVENT_TABLE()

namespace {


// The tool pictures of the desktop's appearance.
wxBitmap ToolPicture(const char *file) {
  const bool dark = IsDarkAppearance(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT),
                                     wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
  wxBitmap bitmap;
  // The placeholder matches the 24 by 24 tool size set in the constructor, so a failed load still
  // leaves a working button with its help text.
  if (!LoadPngBitmap(ToolPictureFolder(dark) + file, bitmap) || !bitmap.IsOk())
    bitmap = wxBitmap(24, 24, 32);  // an empty place for a picture that is missing
  return bitmap;
}

}  // namespace

// The owner is only stored: wxFrame gets a null parent, so wxWidgets neither destroys this frame
// along with the owner nor keeps it above it.
nx2DWindow::nx2DWindow(wxWindow *owner, Document *document, const wxString &title,
                       const wxPoint &pos, const wxSize &size, long style)
    : wxFrame(nullptr, wxID_ANY, title, pos, size, style, "frame"),
      owner_(owner),
      document_(document) {
  document_->dialogs_[kKind] = this;
  Scene *scene = document_->GetCurrent();
  panel_ = new nx2DPanel(this, wxID_ANY, document_, scene, wxDefaultPosition, wxDefaultSize,
                         wxTAB_TRAVERSAL | wxBORDER_STATIC, "2D_Control");
  // Kept in a local because the canvas constructor takes a raw pointer into the vector.
  const std::vector<int> attributes = DisplayGLAttributes();
  canvas_ = new nx2DCanvas(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS,
                           "2DCanvas", attributes.data());
  // Panel and canvas refer to each other, so they can be linked only once both exist.
  panel_->SetCanvas(canvas_);
  canvas_->SetScene(scene);
  canvas_->SetPanel(panel_);
  Move(pos);
  // With wxSIZE_USE_EXISTING, a coordinate or extent of -1 keeps its present value, so a default
  // size changes nothing here.
  SetSize(wxDefaultCoord, wxDefaultCoord, size.x, size.y, wxSIZE_USE_EXISTING);

  wxBoxSizer *sizer = new wxBoxSizer(wxHORIZONTAL);
  // Proportion 0 keeps the panel at its own width; the canvas, with 1, takes all width gained or
  // lost on resizing.
  sizer->Add(panel_, 0, wxEXPAND, 0);
  sizer->Add(canvas_, 1, wxEXPAND, 0);

  wxMenu *file = new wxMenu;
  file->Append(ID_EXPORT_DATA, "&Export 2D Data...");
  file->Append(ID_EXPORT_RASTER, "Export &Raster Image...");
  file->Append(ID_EXPORT_VECTOR, "Export &Vector Image...");
  file->AppendSeparator();
  file->Append(wxID_CLOSE, "&Close\tCtrl+W");
  wxMenu *view = new wxMenu;
  view->Append(wxID_ZOOM_IN, "Zoom In\tCtrl++");
  view->Append(wxID_ZOOM_OUT, "Zoom Out\tCtrl+-");
  wxMenuBar *bar = new wxMenuBar;
  bar->Append(file, "&File");
  bar->Append(view, "&View");
  AddKeypadZoomKeys(this);

  wxToolBar *tools = CreateToolBar(wxTB_HORIZONTAL, wxID_ANY, "toolbar");
  tools->SetToolBitmapSize(wxSize(24, 24));
  struct Tool {
    int id;
    const char *label, *file, *help;
  };
  // The order of the ids matters: OnRotate derives axis and direction from the offset to
  // ID_ROTATE_FIRST, and EnableRotateTools switches the first four.
  static const Tool kRotate[] = {
      {83, "-x", "up.png", "Rotate around the x axis"},
      {84, "+x", "down.png", "Rotate around the x axis"},
      {85, "-y", "left.png", "Rotate around the y axis"},
      {86, "+y", "right.png", "Rotate around the y axis"},
      {87, "-z", "btn_rc.png", "Rotate around the z axis"},
      {88, "+z", "btn_cc.png", "Rotate around the z axis"}};
  static const Tool kTranslate[] = {{89, "+y", "arrow_u.png", "Translate upward"},
                                    {90, "-y", "arrow_d.png", "Translate downward"},
                                    {91, "-x", "arrow_l.png", "Translate leftward"},
                                    {92, "+x", "arrow_r.png", "Translate rightward"}};
  static const Tool kZoom[] = {{wxID_ZOOM_IN, "Zoom in", "zoom_in.png", "Zoom in"},
                               {wxID_ZOOM_OUT, "Zoom out", "zoom_out.png", "Zoom out"},
                               {93, "Fit", "btn_fit.png", "Fit to the screen"}};
  auto addTools = [&](const Tool *list, int n) {
    for (int i = 0; i < n; i++)
      tools->AddTool(list[i].id, list[i].label, ToolPicture(list[i].file), list[i].help);
  };
  // The field receives the address of a float inside the canvas, so the canvas must be created
  // before the tool bar and must not be replaced while the field lives.
  auto addStep = [&](const char *label, float *value, int digits) {
    tools->AddControl(new wxStaticText(tools, wxID_ANY, label, wxDefaultPosition, wxDefaultSize,
                                       0, "staticText"));
    nxTextCtrl *field = new nxTextCtrl(tools, wxID_ANY, value, digits, wxDefaultPosition,
                                       wxDefaultSize, wxTE_PROCESS_ENTER, wxDefaultValidator,
                                       "text");
    FitFieldToText(field, "0000.0");
    tools->AddControl(field);
  };
  addTools(kRotate, 6);
  addStep(" Step (deg.): ", &canvas_->rotationStep_, 1);
  tools->AddSeparator();
  addTools(kTranslate, 4);
  addStep(" Step (px): ", &canvas_->translationStep_, -1);
  tools->AddSeparator();
  addTools(kZoom, 3);
  addStep(" Step (%): ", &canvas_->zoomStep_, -1);
  CompactToolBar(tools);
  // Tools added to a wxToolBar need Realize to be laid out, so it comes after the last one.
  tools->Realize();

  CreateStatusBar(1, wxSTB_DEFAULT_STYLE);
  SetMenuBar(bar);
  SetSizer(sizer);
  // Applies only when no size was given; a size saved by an earlier close skips both the fitting
  // and the later growth.
  if (size == wxDefaultSize) {
    Fit();
    SetSize(800, GetSize().y);
    // Before the frame is on screen the toolkit underrates the heights of
    // the tool bar and of the panel's notebook (its tabs and borders are
    // measured only once it has its style), and the last rows of a page
    // would be cut: once the frame is shown and laid out, it grows by what
    // its contents and the tallest page lack (a few times at most: each
    // growth is laid out anew).
    auto tries = std::make_shared<int>(5);
    // The counter is shared with the handler because the constructor's local is gone by the time
    // idle events arrive. The handler stays bound, but returns at once when the counter is 0.
    Bind(wxEVT_IDLE, [this, tries](wxIdleEvent &event) {
      event.Skip();
      if (*tries <= 0 || !IsShownOnScreen() || !GetSizer()) return;
      auto *book = dynamic_cast<wxBookCtrlBase *>(panel_->FindWindow("notebook"));
      wxWindow *shown = book ? book->GetCurrentPage() : nullptr;
      // The pages share one room: the one on show has been given it.
      const int room = shown ? shown->GetClientSize().GetHeight() : 0;
      // Without a notebook the room is 0 as well, so book is not null below this line. Returning
      // before the countdown means early idle events use up no try.
      if (room <= 0) return;
      (*tries)--;
      // Sizes measured before the frame was shown are measured again.
      std::function<void(wxWindow *)> remeasure = [&](wxWindow *w) {
        for (wxWindow *c : w->GetChildren()) remeasure(c);
        w->InvalidateBestSize();
      };
      // Drops the cached best sizes of the whole panel tree, children before parents, so the
      // minimum sizes read next are fresh.
      remeasure(panel_);
      // The largest shortage counts, not the sum: if the frame lacks 20 pixels and a page needs
      // 540 in a room of 500, lack becomes 40 and the frame grows by 40. The next idle event
      // measures again, and a result of 0 or less ends the tries.
      int lack = GetSizer()->GetMinSize().GetHeight() - GetClientSize().GetHeight();
      for (size_t p = 0; p < book->GetPageCount(); p++) {
        wxWindow *page = book->GetPage(p);
        if (page && page->GetSizer())
          lack = std::max(lack, page->GetSizer()->GetMinSize().GetHeight() - room);
      }
      if (lack > 0)
        SetSize(GetSize().GetWidth(), GetSize().GetHeight() + lack);
      else
        *tries = 0;
    });
  }
  wxIcon icon;
  wxBitmap logo;
  if (LoadPngBitmap(FromNarrow(progvar + "img/logo.png"), logo) && logo.IsOk()) {
    icon.CopyFromBitmap(logo);
    SetIcon(icon);
  }
}

// The canvas is a child window, deleted by the base class destructor after this body, so its steps
// can still be read. The zoom step loses its fraction: 12.5 is kept as 12.
nx2DWindow::~nx2DWindow() {
  if (canvas_) {
    defParam.sliceWindowFloats_[0] = canvas_->rotationStep_;
    defParam.sliceWindowFloats_[1] = canvas_->translationStep_;
    defParam.sliceWindowValue_ = static_cast<int>(canvas_->zoomStep_);
  }
  // A window destroyed without going through SaveLayoutAndDestroy must not
  // stay registered with its document.
  if (document_ && document_->dialogs_[kKind] == this) document_->dialogs_[kKind] = nullptr;
}

bool nx2DWindow::Show(bool show) {
  if (show) RealizeAtOwnSize(this);
  // wxFrame::Show returns false if the visibility did not change, so the setup below runs only
  // when the window really appears.
  const bool changed = wxFrame::Show(show);
  if (!show || !changed) return changed;
  // A restored position may lie on no connected display, where the user could not reach the
  // window.
  if (wxDisplay::GetFromWindow(this) == wxNOT_FOUND) Move(10, 20);
  if (defParam.windowFlags_ & DefaultParam::SLICE_WINDOW_MAXIMISED) Maximize(true);
  Raise();
  // A wxGLCanvas can be made current only once its window is shown, hence after wxFrame::Show.
  canvas_->InitGL();
  Scene *scene = canvas_->GetScene();
  if (scene && !scene->slices_.empty()) {
    canvas_->SetSlice(scene->slices_[0]);
    panel_->LoadFromSlice();
  }
  // Read after the panel has loaded the slice, so the tools start in step with the check box.
  EnableRotateTools(panel_->CheckBox(nx2DPanel::ID_BIRDS_EYE)->IsChecked());
  canvas_->SetupView();
  return changed;
}

// Does its work once: document_ is cleared on the first call, and later calls return at the top.
void nx2DWindow::SaveLayoutAndDestroy(int kind, int) {
  if (!document_ || kind < 0 || kind >= Document::kDialogKinds) return;
  const wxPoint p = GetPosition();
  const wxSize s = GetSize();
  int *layout = document_->dialogLayouts_[kind];
  layout[0] = p.x;
  layout[1] = p.y;
  layout[2] = s.x;
  layout[3] = s.y;
  if (document_->dialogs_[kind] == this) document_->dialogs_[kind] = nullptr;
  // Destroy delays deletion of a top-level window until pending events are handled, so the
  // destructor must not rely on the document still existing then.
  document_ = nullptr;
  Hide();
  Destroy();
}

// Covers the x and y rotations only; the two z tools stay enabled.
void nx2DWindow::EnableRotateTools(bool on) {
  if (wxToolBar *tools = GetToolBar())
    for (int id = ID_ROTATE_FIRST; id <= ID_ROTATE_FIRST + 3; id++) tools->EnableTool(id, on);
}

// Close sends a wxCloseEvent, so the menu and the frame's close button share OnCloseWindow.
void nx2DWindow::OnCloseMenu(wxCommandEvent &) { Close(false); }

void nx2DWindow::OnCloseWindow(wxCloseEvent &) { SaveLayoutAndDestroy(kKind, wxID_OK); }

void nx2DWindow::OnZoom(wxCommandEvent &event) {
  // A step of 25 gives 1.25 for zooming in and 0.8 for zooming out, so one undoes the other. A
  // step of -100 gives 0, which has no inverse.
  const double f = (canvas_->zoomStep_ + 100.0) / 100.0;
  if (f == 0.0) return;
  canvas_->ZoomBy(event.GetId() == wxID_ZOOM_IN ? f : 1.0 / f);
}

void nx2DWindow::OnFit(wxCommandEvent &) { canvas_->Fit(); }

void nx2DWindow::OnRotate(wxCommandEvent &event) {
  if (!canvas_->GetProp()) return;
  canvas_->SetFocus();
  const double a = canvas_->rotationStep_ * kDegToRad;
  const int k = event.GetId() - ID_ROTATE_FIRST;  // 0 -x, 1 +x, 2 -y, 3 +y, 4 -z, 5 +z
  // For +y, k is 3: 3 / 2 selects axis 1 and the odd remainder makes the angle positive.
  canvas_->RotateView(k / 2, (k % 2) ? a : -a);
}

void nx2DWindow::OnTranslate(wxCommandEvent &event) {
  if (!canvas_->GetProp()) return;
  canvas_->SetFocus();
  // Turns pixels into units in which the view is 2 wide: 10 pixels in a view of 800 give 0.025.
  // Vertical moves use the width too, and a width of 0 counts as 1.
  const double d = 2.0 * canvas_->translationStep_ / std::max(canvas_->ViewWidth(), 1);
  switch (event.GetId()) {
    case ID_TRANSLATE_UP: canvas_->TranslateView(0.0, d); break;
    case ID_TRANSLATE_DOWN: canvas_->TranslateView(0.0, -d); break;
    case ID_TRANSLATE_LEFT: canvas_->TranslateView(-d, 0.0); break;
    default: canvas_->TranslateView(d, 0.0); break;
  }
}

// The export entry is brought up to date whenever a menu opens, so mode changes need not notify
// the window. Without a prop it is disabled.
void nx2DWindow::OnMenuOpen(wxMenuEvent &event) {
  event.Skip();
  const SliceProp *p = canvas_->GetProp();
  if (wxMenuBar *bar = GetMenuBar())
    bar->Enable(ID_EXPORT_DATA, p && (p->mode_ & (SliceProp::SPANNED | SliceProp::PROJECTION)));
}

// Command events propagate to parent windows, which is how the panel's check box reaches the
// frame.
void nx2DWindow::OnBirdsEye(wxCommandEvent &event) { EnableRotateTools(event.GetInt() != 0); }

void Open2DDataDisplay(Document *document, wxWindow *owner) {
  if (!document || !document->IsOK()) return;
  if (DialogBase *open = document->dialogs_[nx2DWindow::kKind]) {
    // dialogs_ holds DialogBase pointers, so a cast across to the window class is needed before
    // raising.
    if (wxWindow *window = dynamic_cast<wxWindow *>(open)) window->Raise();
    return;
  }
  Scene *scene = document->GetCurrent();
  const wxString title = wxString::Format("2D Data Display - (%s)", FromNarrow(scene->fileName_));
  const int *layout = document->dialogLayouts_[nx2DWindow::kKind];
  wxPoint pos(layout[0], layout[1]);
  if (owner) FitPositionToDisplay(pos, owner);
  // No one deletes this pointer: the frame frees itself through Destroy when closed.
  nx2DWindow *window = new nx2DWindow(owner, document, title, pos, wxSize(layout[2], layout[3]),
                                      wxDEFAULT_FRAME_STYLE);
  window->Show(true);
}
