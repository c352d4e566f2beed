// The main window's view, tool and help commands, the menu refresh, the
// switching of document tabs, the Output page's trimming, activation and
// the layout of the three panes.
#include <cmath>
#include <cstdio>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/laywin.h>
#include <wx/menu.h>
#include <wx/radiobox.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "base/Vec3.h"
#include "core/document/Document.h"
#include "core/model/Crystal.h"
#include "core/render/DisplayLists.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"
#include "gui/commands/DialogFactory.h"
#include "gui/tools/DlgFourier.h"
#include "gui/tools/DlgStrucFac.h"
#include "gui/mainwindow/NorixFrame.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/view/nxNotebook.h"
#include "gui/common/stdwrap.h"

namespace {

// Where the manual and the program's pages live on the web.
const char *const kManualUrl = "https://norix.org/manual/";
const char *const kHomeUrl = "https://norix.org/";


// Column k of the 3 x 3 block of `a` (a lattice vector of the fractional-to-
// Cartesian matrix) or row k (a reciprocal direction of its inverse).
void Column(const MatrixD &a, int k, double *v) {
  // Entry (i, k) for i = 0 to 2 gives column k; only the upper left 3 x 3 part of the matrix is
  // read. `v` must have room for three values.
  for (int i = 0; i < 3; i++) v[i] = a(i, k);
}
void Row(const MatrixD &a, int k, double *v) {
  for (int j = 0; j < 3; j++) v[j] = a(k, j);
}

}  // namespace

// ---------------------------------------------------------------- view tools

void NorixFrame::OnViewAlong(wxCommandEvent &event) {
  // Builds a view matrix whose rows are the right, up and towards-the-viewer directions in
  // Cartesian space, then stores it as the scene's view. The event id alone picks the directions,
  // so the result does not depend on how the model was turned before.
  if (!HasValidDocument()) return;
  nxGLCanvas *canvas = GetCanvas();
  Scene *scene = canvas->GetCurrentScene();
  // The axes are those of the first phase, even when the scene holds several.
  Crystal *phase = scene->phases_[0];
  const MatrixD &C = phase->GetMatrixC2O();
  const MatrixD &O = phase->GetMatrixO2C();
  const int id = event.GetId();
  // The view axis and the upward direction: a direct axis viewed with a
  // reciprocal one up, or the other way round.
  int axis = 0, up = 2;
  bool reciprocalView = false;
  switch (id) {
    case ID_VIEW_A: axis = 0; up = 2; break;
    case ID_VIEW_B: axis = 1; up = 0; break;
    case ID_VIEW_C: axis = 2; up = 1; break;
    case ID_VIEW_A_STAR: axis = 0; up = 2; reciprocalView = true; break;
    case ID_VIEW_B_STAR: axis = 1; up = 0; reciprocalView = true; break;
    case ID_VIEW_C_STAR: axis = 2; up = 1; reciprocalView = true; break;
    // The standard view starts from the same pair as ID_VIEW_A_STAR and is tilted further down.
    case ID_VIEW_STANDARD: axis = 0; up = 2; reciprocalView = true; break;
    // An unknown id leaves the view as it was, without a repaint.
    default: return;
  }
  double v[3], u[3], r[3];
  // One direction comes from a matrix and the other from its inverse. Row i of an inverse is
  // perpendicular to column k of the matrix whenever i and k differ, and each case above pairs
  // different indices. So `v` and `u` are at right angles even in an oblique cell; for ID_VIEW_A,
  // column 0 of C times row 2 of O gives 0. Two direct axes would not ensure this.
  if (reciprocalView) {
    Row(O, axis, v);
    Column(C, up, u);
  } else {
    Column(C, axis, v);
    Row(O, up, u);
  }
  // Both are scaled to length 1 before the cross product, so that `r` also comes out with length 1
  // and M is a pure rotation without any scaling.
  Normalise3(v);
  Normalise3(u);
  // The right-hand direction is up x view, in that order: with u = (0, 1, 0) and v = (0, 0, 1) it
  // gives r = (1, 0, 0). The reverse order would mirror the model.
  r[0] = u[1] * v[2] - u[2] * v[1];
  r[1] = u[2] * v[0] - u[0] * v[2];
  r[2] = u[0] * v[1] - u[1] * v[0];
  Matrix4D M;
  // With the directions as rows, M carries `r` to the screen's x axis, `u` to y and `v` to z,
  // towards the viewer.
  for (int j = 0; j < 3; j++) {
    M(0, j) = r[j];
    M(1, j) = u[j];
    M(2, j) = v[j];
  }
  if (id == ID_VIEW_STANDARD) {
    // The two turns, about -18.4 degrees around y and 9.5 degrees around x, show the cell slightly
    // from the side instead of exactly along the axis.
    M.RotateY(-0.3217505543966422);   // -atan(1/3)
    M.RotateX(0.16514867741462683);   // atan(1/6)
  }
  // Read by the BLAS gemm convention, this is view = M times the transpose of layerMatrix_, with
  // nothing kept of the old view. For a rotation the transpose is the inverse, so the phase's own
  // orientation in the scene is cancelled and the axes chosen above end up where M puts them.
  scene->view_.GeMM(M, phase->layerMatrix_, 'N', 'T', 1, 0);
  canvas->Refresh(false);
}

// Turns the current view by one step of the canvas's rotation setting. Unlike OnViewAlong, it
// changes the existing matrix, so repeated commands add up.
void NorixFrame::OnRotate(wxCommandEvent &event) {
  if (!HasValidDocument()) return;
  nxGLCanvas *canvas = GetCanvas();
  // Takes the keyboard focus back from whatever control issued the command, so the next keys reach
  // the 3D view.
  canvas->SetFocus();
  Scene *scene = canvas->GetCurrentScene();
  // The step is kept in degrees while the Rotate methods take radians: a step of 15 becomes about
  // 0.2618.
  const double theta = static_cast<double>(canvas->rotationStep_) * kDegToRad;
  switch (event.GetId()) {
    case ID_ROTATE_X_MINUS: scene->view_.RotateX(-theta); break;
    case ID_ROTATE_X_PLUS: scene->view_.RotateX(theta); break;
    case ID_ROTATE_Y_MINUS: scene->view_.RotateY(-theta); break;
    case ID_ROTATE_Y_PLUS: scene->view_.RotateY(theta); break;
    case ID_ROTATE_Z_MINUS: scene->view_.RotateZ(-theta); break;
    case ID_ROTATE_Z_PLUS: scene->view_.RotateZ(theta); break;
    default: return;
  }
  canvas->Refresh(false);
}

void NorixFrame::OnTranslate(wxCommandEvent &event) {
  if (!HasValidDocument()) return;
  nxGLCanvas *canvas = GetCanvas();
  canvas->SetFocus();
  Scene *scene = canvas->GetCurrentScene();
  // The step in pixels as a share of the viewport's half width; a view not
  // laid out yet (no width) moves nothing.
  if (canvas->width_ <= 0) return;
  // With a step of 10 pixels and a width of 800 this is 10 * 2 / 800 = 0.025, that is 10 pixels
  // out of a half width of 400. The vertical moves use the same value, so they too are measured
  // against the width, not the height.
  const float d = canvas->translationStep_ * 2.0f / static_cast<float>(canvas->width_);
  switch (event.GetId()) {
    case ID_TRANSLATE_UP: scene->translation_[1] += d; break;
    case ID_TRANSLATE_DOWN: scene->translation_[1] -= d; break;
    case ID_TRANSLATE_LEFT: scene->translation_[0] -= d; break;
    case ID_TRANSLATE_RIGHT: scene->translation_[0] += d; break;
    default: return;
  }
  canvas->Refresh(false);
}

// ---------------------------------------------------------------- side panel styles

void NorixFrame::OnSideModelStyle(wxCommandEvent &event) {
  // Carries a choice made in the side panel to the menu and the scene. SyncStyleControls does the
  // reverse, from the scene to both.
  if (!HasValidDocument()) return;
  const int s = event.GetInt();
  // The selection counts from 0 and is an offset into the block of menu ids, so the limit is the
  // last id of the block. A negative value, such as the toolkit's "nothing selected", is refused
  // before it can reach the scene.
  if (s < 0 || ID_MODEL_FIRST + s > ID_MODEL_LAST) return;
  if (wxMenuItem *item = modelsMenu_->FindItem(ID_MODEL_FIRST + s)) item->Check(true);
  nxGLCanvas *canvas = GetCanvas();
  Scene *scene = canvas->GetCurrentScene();
  scene->style_.modelKind_ = s;
  // OpenGL calls act on the current context, so the canvas's own must be made current before the
  // lists are built; with several windows open another one might be.
  canvas->MakeContextCurrent();
  // The model style changes what the display lists contain, so they are rebuilt before the
  // repaint. The volumetric and shape handlers below only store their value and repaint.
  SetDisplayList(*scene, *canvas);
  canvas->Refresh(false);
}

void NorixFrame::OnSideVolumetricStyle(wxCommandEvent &event) {
  if (!HasValidDocument()) return;
  const int s = event.GetInt();
  if (s < 0 || ID_SURFACE_FIRST + s > ID_SURFACE_LAST) return;
  if (wxMenuItem *item = volumetricMenu_->FindItem(ID_SURFACE_FIRST + s)) item->Check(true);
  nxGLCanvas *canvas = GetCanvas();
  // The field holds the plain index of the choice, not a set of bits; SyncStyleControls adds it to
  // ID_SURFACE_FIRST to find the menu item again.
  canvas->GetCurrentScene()->style_.surfaceFlags_ = static_cast<short>(s);
  canvas->Refresh(false);
}

void NorixFrame::OnSideShapeStyle(wxCommandEvent &event) {
  if (!HasValidDocument()) return;
  const int s = event.GetInt();
  if (s < 0 || ID_SHAPE_FIRST + s > ID_SHAPE_LAST) return;
  if (wxMenuItem *item = shapesMenu_->FindItem(ID_SHAPE_FIRST + s)) item->Check(true);
  nxGLCanvas *canvas = GetCanvas();
  canvas->GetCurrentScene()->style_.shapeMode_ = static_cast<short>(s);
  canvas->Refresh(false);
}

// ---------------------------------------------------------------- menus

void NorixFrame::OnMenuOpen(wxMenuEvent &) { RefreshMenus(); }

// Sets ticks and enabled states from the current document each time a menu opens, so commands that
// change the data need not update the menus themselves.
void NorixFrame::RefreshMenus() {
  // The New Tab item follows the preference "Open a new file in".
  const bool currentTab = (defParam.windowFlags_ & DefaultParam::OPEN_IN_CURRENT_TAB) != 0;
  // tabCommand_ records whether the item is in the menu now. Acting only when it differs from the
  // preference keeps the item from being inserted twice or deleted when absent.
  if (tabCommand_ && !currentTab) {
    fileMenu_->Delete(ID_NEW_TAB);
    tabCommand_ = false;
  } else if (!tabCommand_ && currentTab) {
    fileMenu_->Insert(2, ID_NEW_TAB, wxGetTranslation("New tab\tCtrl+T"), wxEmptyString,
                      wxITEM_NORMAL);
    tabCommand_ = true;
  }

  const bool D = HasValidDocument();
  Scene *scene = D ? GetCanvas()->GetCurrentScene() : nullptr;
  // D is tested first because `scene` is null without a document; in that case the perspective
  // item gets the tick.
  if (D && !(scene->style_.flags_ & XStyle::Perspective))
    viewMenu_->Check(ID_PARALLEL, true);
  else
    viewMenu_->Check(ID_PERSPECTIVE, true);

  // These stay false without a document, which also disables each rule built on them.
  bool S = false, V = false, F = false, Cell = false, U = false, R = false;
  if (D) {
    S = (scene->dataFlags_ & Crystal::HAS_SITES) != 0;
    V = (scene->dataFlags_ & Crystal::HAS_GRID) != 0;
    F = (scene->dataFlags_ & Crystal::HAS_FORMS) != 0;
    // One phase with a lattice id of 0 or more is enough.
    for (unsigned long i = 0; i < scene->phases_.size(); i++)
      if (scene->phases_[i]->cell_.latticeId_ >= 0) Cell = true;
    // An empty history has the position -1: only a step that exists can
    // be undone.
    Document *doc = GetCanvas()->GetDocument();
    U = doc->MaxUndoLevel() > 0;
    R = doc->MaxRedoLevel() > 0;
  }
  struct Rule {
    wxMenu *menu;
    int id;
    bool enabled;
  };
  // The table is filled anew on each call, since it stores the values of the conditions, not the
  // conditions. A scene with a grid but no sites has V true and S false: ID_2D_DISPLAY is enabled
  // while ID_VORONOI, which needs both, is greyed.
  const Rule rules[] = {
      {fileMenu_, wxID_SAVE, D},
      {fileMenu_, wxID_SAVEAS, D},
      {fileMenu_, ID_EXPORT_DATA, D},
      {fileMenu_, ID_EXPORT_RASTER, D},
      {fileMenu_, ID_EXPORT_VECTOR, D},
      {editMenu_, wxID_UNDO, U},
      {editMenu_, wxID_REDO, R},
      {editMenu_, ID_EDIT_DATA_MENU, D},
      {editMenu_, ID_VECTORS, D},
      {editMenu_, ID_LATTICE_PLANES, D},
      {editMenu_, ID_BONDS, S},
      {viewMenu_, wxID_ZOOM_IN, D},
      {viewMenu_, wxID_ZOOM_OUT, D},
      {viewMenu_, ID_APPEARANCE, D},
      {objectsMenu_, ID_MODELS_MENU, S},
      {objectsMenu_, ID_VOLUMETRIC_MENU, V},
      {objectsMenu_, ID_SHAPES_MENU, F},
      {objectsMenu_, ID_PROPERTIES_MENU, D},
      {objectsMenu_, ID_BOUNDARY, D},
      {objectsMenu_, ID_ORIENTATION, D},
      {utilitiesMenu_, ID_EQUIVALENT_POSITIONS, D},
      {utilitiesMenu_, ID_PATTERSON_MENU, D},
      {utilitiesMenu_, ID_FOURIER, D},
      {utilitiesMenu_, ID_GEOMETRY, S},
      {utilitiesMenu_, ID_STANDARDIZE, S},
      {utilitiesMenu_, ID_NIGGLI, S},
      {utilitiesMenu_, 167, S},
      {utilitiesMenu_, 168, S},
      {utilitiesMenu_, ID_POWDER, S && Cell},
      {utilitiesMenu_, ID_SITE_POTENTIALS, S && Cell},
      {utilitiesMenu_, 165, S && Cell},
      {utilitiesMenu_, 166, S && Cell},
      {utilitiesMenu_, ID_PATTERSON_FROM_DATA, V},
      {utilitiesMenu_, ID_2D_DISPLAY, V},
      {utilitiesMenu_, ID_LINE_PROFILE, V},
      {utilitiesMenu_, ID_PEAK_SEARCH, V},
      {utilitiesMenu_, ID_DENSITY_CONVERSION, V},
      {utilitiesMenu_, ID_VORONOI, S && V},
      {utilitiesMenu_, ID_VOXEL_INTEGRATION, S && V},
      {utilitiesMenu_, ID_STRUCTURE_FACTORS, D && Cell},
  };
  // FindItem also searches submenus, and an id that is not found is passed over.
  for (const Rule &rule : rules)
    if (wxMenuItem *item = rule.menu->FindItem(rule.id)) item->Enable(rule.enabled);
}

void NorixFrame::OnRecentFile(wxCommandEvent &event) {
  const std::vector<std::string> &recent = *Document::GetRecentFiles();
  const int i = event.GetId() - ID_RECENT_FIRST;
  // The sign is tested before the cast, because a negative index would turn into a huge unsigned
  // one. An entry beyond the end of the list opens nothing.
  if (i >= 0 && static_cast<size_t>(i) < recent.size())
    OpenFile(wxString(recent[i].c_str(), wxConvLibc), 0);
}

// ---------------------------------------------------------------- utilities and help

void NorixFrame::OnStructureFactors(wxCommandEvent &) {
  OpenDialog(DlgStrucFac::kKind, GetParts(), "Structure Factors");
}

void NorixFrame::OnFourierSynthesis(wxCommandEvent &) {
  OpenDialog(DlgFourier::kKind, GetParts(), "Fourier Synthesis");
}

void NorixFrame::OnReservedTool(wxCommandEvent &) {}

wxString ManualLocation() {
  // The file name is appended directly, so progvar has to end with a path separator already.
  const std::string path = progvar + "NORIX_Manual.pdf";
  // Opening the file is only a test that it exists and can be read; otherwise the web address is
  // returned.
  if (FILE *f = std::fopen(path.c_str(), "rb")) {
    std::fclose(f);
    return wxString::FromUTF8(path);
  }
  return kManualUrl;
}

void NorixFrame::OnHelpPage(wxCommandEvent &event) {
  switch (event.GetId()) {
    case ID_MANUAL: {
      const wxString manual = ManualLocation();
      // The returned text itself tells the two cases apart: the web address goes to the browser, a
      // local file to the application registered for its type.
      if (manual == kManualUrl)
        wxLaunchDefaultBrowser(manual, 0);
      else
        wxLaunchDefaultApplication(manual, 0);
      break;
    }
    case ID_CHECK_UPDATES: wxLaunchDefaultBrowser(kHomeUrl, 0); break;
    default: break;
  }
}

// ---------------------------------------------------------------- tabs

void NorixFrame::OnTabChanging(wxBookCtrlEvent &) {
  // This runs before the page changes, so the canvas still holds the scene being left, and an
  // edited comment is stored there. An untouched comment does not mark the scene as modified.
  if (!HasValidDocument() || !comment_->IsModified()) return;
  Scene *scene = GetCanvas()->GetCurrentScene();
  scene->comment_ = std::string(comment_->GetValue().utf8_str());
  scene->modified_ = 1;
  comment_->Clear();
  // Resets the edited state after the clearing, so the emptied field is not taken for a user's
  // edit and stored as a comment at a later switch.
  comment_->DiscardEdits();
}

void NorixFrame::OnTabChanged(wxBookCtrlEvent &event) {
  nxNotebook *tabs = GetNotebook();
  nxGLCanvas *canvas = GetCanvas();
  const int k = event.GetSelection();
  // documents_ runs parallel to the pages, so the page index selects the document. Without a
  // matching entry the canvas keeps the document it has.
  if (k >= 0 && static_cast<unsigned long>(k) < tabs->documents_.size()) {
    canvas->SetDocument(tabs->documents_[k]);
    canvas->SetupView();
  }
  const wxString text = k >= 0 ? tabs->GetPageText(k) : wxString("NORIX");
  if (HasValidDocument()) {
    Scene *scene = canvas->GetCurrentScene();
    SetTitle(wxString::Format("%s%s", text, " - NORIX"));
    // ChangeValue sends no text event and leaves the field unmodified, which OnTabChanging relies
    // on to recognise real edits.
    comment_->ChangeValue(wxString::FromUTF8(scene->comment_));
    // The lists must be rebuilt for the scene just shown, in this canvas's context, and only after
    // SetDocument has switched the canvas.
    canvas->MakeContextCurrent();
    SetDisplayList(*scene, *canvas);
    SyncStyleControls();
  } else {
    SetTitle(text);
  }
  canvas->Raise();
  canvas->Refresh(false);
  event.Skip();
}

// ---------------------------------------------------------------- output page

void TrimCurrentTextArea() {
  wxTextCtrl *text = CurrentTextArea;
  if (!text) return;
  // Drops the first ten lines (0 to 9) to make room.
  text->Remove(0, text->XYToPosition(0, 10));
  // Taken after the first removal, which shifts all positions. The last line is then cut from its
  // first column and the last message appended in its place.
  const long last = text->GetLastPosition();
  long x = 0, y = 0;
  if (text->PositionToXY(last, &x, &y)) text->Remove(text->XYToPosition(0, y), last);
  text->AppendText(LastMessage());
}

void NorixFrame::OnOutputFull(wxCommandEvent &) { TrimCurrentTextArea(); }

// ---------------------------------------------------------------- window

void NorixFrame::OnActivate(wxActivateEvent &event) {
  // Several frames can be open at once (see OnNewWindow); the one gaining activation makes itself
  // current, and losing activation changes nothing.
  if (event.GetActive()) MakeCurrent();
  event.Skip();
}

void NorixFrame::LayoutPanes() {
  // Size events can arrive while the frame is still being built, before the panes exist.
  if (!centrePane_) return;
  // The sash panes take their edges first and the centre pane gets the remaining area.
  wxLayoutAlgorithm().LayoutFrame(this, centrePane_);
  leftPane_->Layout();
  centrePane_->Layout();
}

void NorixFrame::OnSashDragged(wxSashEvent &event) {
  // A drag outside the permitted range keeps the old size.
  if (event.GetDragStatus() == wxSASH_STATUS_OUT_OF_RANGE) return;
  const wxRect r = event.GetDragRect();
  switch (event.GetId()) {
    // Only the dragged dimension counts; the layout algorithm stretches the pane along its edge
    // and replaces the 1000.
    case ID_BOTTOM_PANE: bottomPane_->SetDefaultSize(wxSize(1000, r.height)); break;
    case ID_LEFT_PANE: leftPane_->SetDefaultSize(wxSize(r.width, 1000)); break;
    default: break;
  }
  LayoutPanes();
}

void NorixFrame::OnSize(wxSizeEvent &event) {
  LayoutPanes();
  event.Skip();
}

void NorixFrame::OnNewWindow(wxCommandEvent &) {
  NorixFrame *frame;
  // A maximised window's own position and size are those of the full screen, so the stored
  // rectangle (x, y, width, height) is used: one at (100, 80) puts the new window at (150, 130).
  // Maximising comes last, so restoring the window returns it to that rectangle.
  if (IsMaximized()) {
    const int *r = defParam.mainWindowRect_;
    frame = new NorixFrame(nullptr, "NORIX", wxPoint(r[0] + 50, r[1] + 50), wxSize(r[2], r[3]),
                           wxDEFAULT_FRAME_STYLE);
    frame->Show(true);
    frame->Maximize(true);
  } else {
    frame = new NorixFrame(nullptr, "NORIX", GetPosition() + wxPoint(50, 50), GetSize(),
                           wxDEFAULT_FRAME_STYLE);
    frame->Show(true);
  }
}

// ---------------------------------------------------------------- style controls

void NorixFrame::SyncStyleControls() {
  Scene *scene = HasValidDocument() ? GetCanvas()->GetCurrentScene() : nullptr;
  if (scene) {
    const XStyle &s = scene->style_;
    SidePanelLink *panel = GetParts()->sidePanel;
    if (panel) panel->SetModelStyle(s.modelKind_);
    const struct {
      int id;
      unsigned bit;
    } shows[] = {{ID_SHOW_MODELS, XStyle::ShowModel},
                 {ID_SHOW_DOT_SURFACE, XStyle::DotSurface},
                 {ID_SHOW_SECTIONS, XStyle::ShowSections},
                 {ID_SHOW_ISOSURFACES, XStyle::ShowIsosurfaces},
                 {ID_SURFACE_COLOURING, XStyle::ColourBySecondGrid},
                 {ID_SHOW_SHAPES, XStyle::ShowShape}};
    wxMenuBar *bar = GetMenuBar();
    for (const auto &show : shows) bar->Check(show.id, (s.flags_ & show.bit) != 0);
    // Colouring by a second grid needs isosurfaces and a second grid.
    bar->Enable(ID_SURFACE_COLOURING,
                (s.flags_ & XStyle::ShowIsosurfaces) && (scene->dataFlags_ & Crystal::HAS_TEXTURE));
    const struct {
      int first, last, value, control;
    } radios[] = {{ID_MODEL_FIRST, ID_MODEL_LAST, s.modelKind_, ID_SIDE_MODEL_STYLE},
                  {ID_SURFACE_FIRST, ID_SURFACE_LAST, s.surfaceFlags_, ID_SIDE_VOLUMETRIC_STYLE},
                  {ID_SHAPE_FIRST, ID_SHAPE_LAST, s.shapeMode_, ID_SIDE_SHAPE_STYLE}};
    for (const auto &r : radios) {
      // A value outside its menu block leaves that group's menu and panel choice unchanged.
      if (r.value < 0 || r.first + r.value > r.last) continue;
      bar->Check(r.first + r.value, true);
      // The control may be a radio box or a drop-down list. A missing one gives null, both casts
      // then fail and nothing is set. SetSelection sends no event, so the side panel handlers are
      // not triggered in return.
      wxWindow *control = sidePanelWindow_->FindWindow(static_cast<long>(r.control));
      if (wxRadioBox *box = dynamic_cast<wxRadioBox *>(control)) box->SetSelection(r.value);
      else if (wxChoice *choice = dynamic_cast<wxChoice *>(control)) choice->SetSelection(r.value);
    }
    // The side panel's checks follow what the scene holds as well as what
    // it shows.
    if (panel) panel->UpdateObjectChecks(scene->dataFlags_, s.flags_);
  }
  // Called even without a scene, so that the summary of a closed document is cleared.
  UpdateSummary();
}

void NorixFrame::UpdateSummary() {
  if (!HasValidDocument()) {
    summary_->Clear();
    return;
  }
  std::string text;
  GetCanvas()->GetCurrentScene()->GetTxtSummary(text);
  summary_->ChangeValue(wxString::FromUTF8(text));
}
