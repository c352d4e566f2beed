/*
 * Builds and runs the panel beside the canvas: a strip of tools and a notebook with tool, style
 * and object pages. Events from its controls become changes of the canvas or its current scene,
 * both reached through the shared parts record. The arrow buttons and the typed number end in
 * SelectPhase, which shows one phase, rebuilds the scene and brings both trees up to date;
 * currentPhase_ is the zero-based index they share. The Style page has to be built before the
 * Objects page, whose layer view takes its width from the button grid there.
 */
#include "gui/mainwindow/SidePanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>

#include <wx/bitmap.h>
#include <wx/settings.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dataview.h>
#include <wx/filefn.h>
#include <wx/gbsizer.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/notebook.h>
#include <wx/radiobox.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/toolbar.h>

#include "core/document/Document.h"
#include "core/render/DisplayLists.h"
#include "core/util/IO.h"
#include "gui/common/ToolkitSize.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/view/nxNotebook.h"
#include "gui/controls/nxSelectionCtrl.h"
#include "gui/controls/nxTextCtrl.h"

// A selector can be a radio box or a choice list, and these send different events, so both kinds
// lead to the same handler. The check boxes, style selectors and buttons of the Style page have no
// entry here; their command events travel on to the parent windows.
wxBEGIN_EVENT_TABLE(SidePanel, wxPanel)
  EVT_TOOL_RANGE(SidePanel::ID_TOOL_FIRST, SidePanel::ID_TOOL_LAST, SidePanel::OnTool)
  EVT_RADIOBOX(SidePanel::ID_DRAG_ANIMATION, SidePanel::OnDragOrAnimation)
  EVT_CHOICE(SidePanel::ID_DRAG_ANIMATION, SidePanel::OnDragOrAnimation)
  EVT_CHOICE(SidePanel::ID_ROTATION_KIND, SidePanel::OnRotationKind)
  EVT_RADIOBOX(SidePanel::ID_AXIS_CHOICE, SidePanel::OnAxisChoice)
  EVT_CHOICE(SidePanel::ID_AXIS_CHOICE, SidePanel::OnAxisChoice)
  EVT_BUTTON(SidePanel::ID_PREVIOUS_PHASE, SidePanel::OnPreviousOrNextPhase)
  EVT_BUTTON(SidePanel::ID_NEXT_PHASE, SidePanel::OnPreviousOrNextPhase)
  EVT_TEXT_ENTER(SidePanel::ID_PHASE_FIELD, SidePanel::OnPhaseEntered)
wxEND_EVENT_TABLE()

namespace {

const int kToolSize = 26;

// Tool pictures in tool-mode order, and the short help of each tool.
const char *const kToolPictures[8] = {
    "btn_rotate.png",   "btn_select.png", "btn_trans.png",    "btn_magnify.png",
    "btn_distance.png", "btn_angle.png",  "btn_dihedral.png", "btn_pl_angle.png"};
// Index m means the same tool here and in kToolPictures, and its button has the id ID_TOOL_FIRST +
// m, so the two arrays must be reordered together.
const char *const kToolHelp[8] = {"Rotate (r)",   "Select (s)", "Translate (t)",
                                  "Magnify (m)",  "Distance (d)", "Angle (a)",
                                  "Dihedral angle", "Interfacial angle"};

// Scene content flags (Crystal::HAS_*) as the checks read them.

wxBitmap ToolPicture(const char *name) {
  // PNG files load only once a handler is registered. The test keeps repeated calls from adding
  // another one; wxImage owns the handler it is given.
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  const wxString path = wxString::FromUTF8((progvar + "img/" + name).c_str());
  wxImage image;
  {
    wxLogNull quiet;  // a missing picture leaves a blank button, not a message box
    if (wxFileExists(path)) image.LoadFile(path, wxBITMAP_TYPE_PNG);
  }
  if (!image.IsOk()) {
    // A newly created image is black, and black is then made its mask colour, so the whole button
    // picture is transparent yet keeps the normal tool size.
    image.Create(kToolSize, kToolSize);
    image.SetMaskColour(0, 0, 0);
  }
  return wxBitmap(image);
}

// The lookup gives back the source text itself when no catalogue has a translation.
wxString Tr(const char *text) { return wxGetTranslation(wxString::FromUTF8(text)); }

// The texts of a selector, translated.
wxArrayString Texts(std::initializer_list<const char *> texts) {
  wxArrayString out;
  for (const char *t : texts) out.Add(Tr(t));
  return out;
}

// At least one text is required, because the address of the first item is passed on. A null or
// empty label gives an empty title. The final arguments ask for a single column, so the texts
// stand below each other.
nxSelectionCtrl *Selector(wxWindow *parent, int id, const char *label, int usesChoice,
                          std::initializer_list<const char *> texts) {
  const wxArrayString items = Texts(texts);
  return new nxSelectionCtrl(parent, id, label && *label ? Tr(label) : wxString(), usesChoice,
                             wxDefaultPosition, wxDefaultSize, static_cast<int>(items.size()),
                             &items[0], 1, wxRA_SPECIFY_COLS);
}

}  // namespace

SidePanel::SidePanel(wxWindow *parent, FrameParts *parts, wxWindowID id, const wxPoint &pos,
                     const wxSize &size, long style, const wxString &name)
    : wxPanel(parent, id, pos, size, style, name), parts_(parts) {
  // The panel enters itself in the shared record, which it does not own; the destructor takes the
  // entry out again.
  if (parts_) parts_->sidePanel = this;

  BuildToolBar();
  notebook_ = new wxNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "notebook");
  notebook_->AddPage(BuildToolsPage(), Tr("Tools"));
  notebook_->AddPage(BuildStylePage(), Tr("Style"));
  // The layer view is as wide as the Style page's button grid, plus a margin.
  notebook_->AddPage(BuildObjectsPage(buttonGrid_->CalcMin().GetWidth()), Tr("Objects"));
  // Each page is laid out once now, at its own size. When the window is
  // first shown the toolkit sizes a page's controls at the sizes they have
  // and only then tells the page its size; a page never laid out would give
  // its trees the few pixels they were made with, too few for their scroll
  // bars once a structure fills them.
  for (size_t p = 0; p < notebook_->GetPageCount(); p++) {
    wxWindow *page = notebook_->GetPage(p);
    page->SetSize(page->GetBestSize());
    page->Layout();
  }

  wxBoxSizer *row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(toolBar_, 0, wxEXPAND);
  row->Add(notebook_, 1, wxEXPAND);
  SetSizer(row);
  // A stored width is used only when positive, and the -1 leaves the present height as it is.
  if (defParam.mainWindowPanes_[0] > 0) SetSize(wxSize(defParam.mainWindowPanes_[0], -1));
  Layout();
}

SidePanel::~SidePanel() {
  // The entry is cleared only while it still names this panel, so one made later and registered in
  // its place stays reachable.
  if (parts_ && parts_->sidePanel == this) parts_->sidePanel = nullptr;
  // The views go after the panel and still hold their models: nothing they
  // report while they go may reach the other tree or a document.
  if (layerModel_) {
    layerModel_->objectsModel_ = nullptr;
    layerModel_->document_ = nullptr;
  }
  if (objectsModel_) objectsModel_->document_ = nullptr;
  objectsModel_.reset(nullptr);
  layerModel_.reset(nullptr);
}

void SidePanel::BuildToolBar() {
  toolBar_ = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                           wxTB_VERTICAL | wxTB_FLAT, "toolbar");
  // The bitmap size has to be known before the tools are realized, and it matches the blank
  // picture that ToolPicture makes.
  toolBar_->SetToolBitmapSize(wxSize(kToolSize, kToolSize));
  for (int m = 0; m < 8; m++)
    toolBar_->AddRadioTool(ID_TOOL_FIRST + m, wxEmptyString, ToolPicture(kToolPictures[m]),
                           wxNullBitmap, Tr(kToolHelp[m]));
  // Radio tools in a row form one group, so pressing the first button, Rotate, leaves the others
  // released.
  toolBar_->ToggleTool(ID_TOOL_FIRST, true);
  // Tools added to a toolbar take effect only after this call, so it must follow the last
  // AddRadioTool.
  toolBar_->Realize();
}

wxWindow *SidePanel::BuildToolsPage() {
  toolsPage_ = new wxPanel(notebook_, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                           wxTAB_TRAVERSAL, "panel");
  rotationBox_ = new wxStaticBoxSizer(wxVERTICAL, toolsPage_, Tr("Rotation modes"));
  // Controls placed in a static box sizer are made children of the box itself, not of the page.
  wxWindow *box = rotationBox_->GetStaticBox();
  dragSelector_ = Selector(box, ID_DRAG_ANIMATION, "", 0, {"Drag", "Animation"});
  rotationKindChoice_ = new wxChoice(box, ID_ROTATION_KIND, wxDefaultPosition, wxDefaultSize,
                                     Texts({"Click", "Push", "Random"}), 0, wxDefaultValidator,
                                     "choice");
  // Entry 0, Click, is preselected so that the first switch to Animation finds a valid kind.
  rotationKindChoice_->SetSelection(0);
  axisSelector_ = Selector(box, ID_AXIS_CHOICE, "Orientation", 0,
                           {"Free rotation", "Around X axis", "Around Y axis", "Around Z axis"});
  rotationBox_->Add(dragSelector_, 0, wxEXPAND | wxALL, 2);
  rotationBox_->Add(rotationKindChoice_, 0, wxEXPAND | wxALL, 2);
  rotationBox_->Add(axisSelector_, 0, wxEXPAND | wxALL, 2);
  // Drag is the starting mode: the kind of animation is not asked for.
  rotationBox_->Hide(rotationKindChoice_);
  wxBoxSizer *page = new wxBoxSizer(wxVERTICAL);
  page->Add(rotationBox_, 0, wxEXPAND | wxALL, 4);
  toolsPage_->SetSizer(page);
  return toolsPage_;
}

wxWindow *SidePanel::BuildStylePage() {
  stylePage_ = new wxScrolledWindow(notebook_, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                    wxHSCROLL | wxVSCROLL, "panel");
  // Without a scroll rate a scrolled window does not scroll, however small the panel gets.
  stylePage_->SetScrollRate(20, 20);
  // Bits of this setting choose the form of the style selectors: one for the models, and a second
  // shared by the volumetric and shape selectors.
  const int form = defParam.sidePanelValue_;
  static const char *const kCheckLabels[6] = {"Show models",     "Show dot surface",
                                              "Show sections",   "Show isosurfaces",
                                              "Surface coloring", "Show shapes"};

  wxStaticBoxSizer *models = new wxStaticBoxSizer(wxVERTICAL, stylePage_, Tr("Structural models"));
  wxStaticBoxSizer *volumetric = new wxStaticBoxSizer(wxVERTICAL, stylePage_, Tr("Volumetric data"));
  wxStaticBoxSizer *shapes = new wxStaticBoxSizer(wxVERTICAL, stylePage_, Tr("Crystal shapes"));
  // Entry k is the box that receives check k: two for models, three for volumetric data and one
  // for shapes.
  wxStaticBoxSizer *boxOf[6] = {models, models, volumetric, volumetric, volumetric, shapes};
  for (int k = 0; k < 6; k++) {
    // A check's id minus ID_SHOW_MODELS is its index in checks_; UpdateObjectChecks finds the
    // boxes by that difference, so labels, boxes and ids must keep one order.
    checks_[k] = new wxCheckBox(boxOf[k]->GetStaticBox(), ID_SHOW_MODELS + k, Tr(kCheckLabels[k]));
    boxOf[k]->Add(checks_[k], 0, wxALL, 2);
  }
  modelSelector_ = Selector(models->GetStaticBox(), ID_MODEL_STYLE, "Style",
                            form & DefaultParam::MODEL_STYLE_CHOICE,
                            {"Ball-and-stick", "Space-filling", "Polyhedral", "Wireframe", "Stick"});
  models->Add(modelSelector_, 0, wxEXPAND | wxALL, 2);
  volumetricSelector_ = Selector(volumetric->GetStaticBox(), ID_VOLUMETRIC_STYLE, "Style",
                                 form & DefaultParam::SURFACE_STYLE_CHOICE,
                                 {"Smooth shading", "Wireframe", "Dot surface"});
  volumetric->Add(volumetricSelector_, 0, wxEXPAND | wxALL, 2);
  shapeSelector_ = Selector(shapes->GetStaticBox(), ID_SHAPE_STYLE, "Style",
                            form & DefaultParam::SURFACE_STYLE_CHOICE,
                            {"Unicolor", "Custom color", "Wireframe"});
  shapes->Add(shapeSelector_, 0, wxEXPAND | wxALL, 2);

  propertiesButton_ = new wxButton(stylePage_, ID_PROPERTIES, Tr("Properties..."));
  boundaryButton_ = new wxButton(stylePage_, ID_BOUNDARY, Tr("Boundary..."));
  orientationButton_ = new wxButton(stylePage_, ID_ORIENTATION, Tr("Orientation..."));
  // "Properties..." across both columns, the other two side by side below.
  buttonGrid_ = new wxGridBagSizer(2, 2);
  buttonGrid_->Add(propertiesButton_, wxGBPosition(0, 0), wxGBSpan(1, 2), wxEXPAND);
  buttonGrid_->Add(boundaryButton_, wxGBPosition(1, 0), wxGBSpan(1, 1), wxEXPAND);
  buttonGrid_->Add(orientationButton_, wxGBPosition(1, 1), wxGBSpan(1, 1), wxEXPAND);
  // Both columns may grow, so extra width is shared by the two lower buttons instead of being left
  // empty beside them.
  buttonGrid_->AddGrowableCol(0);
  buttonGrid_->AddGrowableCol(1);

  wxBoxSizer *page = new wxBoxSizer(wxVERTICAL);
  page->Add(models, 0, wxEXPAND | wxALL, 4);
  page->Add(volumetric, 0, wxEXPAND | wxALL, 4);
  page->Add(shapes, 0, wxEXPAND | wxALL, 4);
  page->Add(buttonGrid_, 0, wxEXPAND | wxALL, 4);
  stylePage_->SetSizer(page);
  // Takes the scrollable area from the sizer's contents without changing the size of the window
  // itself.
  stylePage_->FitInside();
  return stylePage_;
}

wxWindow *SidePanel::BuildObjectsPage(int buttonGridWidth) {
  objectsPage_ = new wxPanel(notebook_, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                             wxTAB_TRAVERSAL, "panel");
  layerView_ = new wxDataViewCtrl(objectsPage_, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                  wxDV_ROW_LINES, wxDefaultValidator, "dataviewCtrl");
  layerView_->SetMinSize(wxSize(buttonGridWidth + 10, 200));
  objectsView_ = new wxDataViewCtrl(objectsPage_, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                    wxDV_ROW_LINES | wxDV_VERT_RULES, wxDefaultValidator,
                                    "dataviewCtrl");

  // The widths of the phase counter follow the font. A character height of 16 gives 12.32, rounded
  // to 12, so each arrow button is 30 wide and the field 48.
  const int u = static_cast<int>(std::floor(GetCharHeight() * 0.77 + 0.5));
  previousPhaseButton_ = new wxButton(objectsPage_, ID_PREVIOUS_PHASE, "<", wxDefaultPosition,
                                      wxSize(static_cast<int>(2.5 * u), -1), wxBU_EXACTFIT);
  // Without wxTE_PROCESS_ENTER the field would send no enter event and OnPhaseEntered would not
  // run.
  phaseField_ = new nxTextCtrlT(objectsPage_, ID_PHASE_FIELD, "0/0", wxDefaultPosition,
                                wxSize(4 * u, -1), wxTE_PROCESS_ENTER);
  nextPhaseButton_ = new wxButton(objectsPage_, ID_NEXT_PHASE, ">", wxDefaultPosition,
                                  wxSize(static_cast<int>(2.5 * u), -1), wxBU_EXACTFIT);
  wxBoxSizer *counter = new wxBoxSizer(wxHORIZONTAL);
  counter->Add(new wxStaticText(objectsPage_, wxID_ANY, Tr("Toggle data: ")), 0,
               wxALIGN_CENTER_VERTICAL);
  counter->Add(previousPhaseButton_, 0, wxALIGN_CENTER_VERTICAL);
  counter->Add(phaseField_, 0, wxALIGN_CENTER_VERTICAL);
  counter->Add(nextPhaseButton_, 0, wxALIGN_CENTER_VERTICAL);

  wxBoxSizer *page = new wxBoxSizer(wxVERTICAL);
  page->Add(layerView_, 0, wxEXPAND | wxALL, 2);
  page->Add(counter, 0, wxALL, 2);
  // Only this view has a proportion, so it takes the height left over by the layer view and the
  // counter.
  page->Add(objectsView_, 1, wxEXPAND | wxALL, 2);
  objectsPage_->SetSizer(page);

  // Each model is made after the view it is given, and this one comes first because the layer
  // model is linked to it below.
  objectsModel_ = new nxObjTreeModel(objectsView_, parts_);
  // Wide enough for every column of each kind of tree (the last ones are
  // the check boxes that show and hide) beside a vertical scroll bar and
  // inside the tree's frame; no wider, so that the output pane keeps its
  // room for the lines of the phase report.
  const int bar = std::max(0, wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, objectsView_));
  // An unknown scroll bar metric is reported as -1 and counts as 0. With columns 200 wide and a
  // bar of 17, the minimum is 200 + 17 + 12 = 229.
  objectsView_->SetMinSize(wxSize(objectsModel_->WidestColumns() + bar + 12, -1));
  // At least as high as its two scroll bars and frame need.
  KeepToolkitMinSize(objectsView_);
  layerModel_ = new nxLayerTreeModel(layerView_, parts_);
  // This is a plain pointer, which the destructor sets to null before it gives up the objects
  // model.
  layerModel_->objectsModel_ = objectsModel_.get();
  return objectsPage_;
}

// Null without a parts record or while that record has no canvas, so callers test the result
// before using it.
nxGLCanvas *SidePanel::Canvas() const { return parts_ ? parts_->canvas : nullptr; }

// ---------------------------------------------------------------- tools

void SidePanel::SelectTool(int mode) {
  // Modes 0 to 7 match the eight buttons; any other number changes neither the button nor the
  // canvas.
  if (mode < 0 || mode > 7) return;
  ShowTool(mode);
  if (nxGLCanvas *canvas = Canvas()) canvas->SelectTool(mode);
}

// Moves the pressed button and leaves the canvas alone. ToggleTool sends no event, so OnTool is
// not entered again through it.
void SidePanel::ShowTool(int mode) {
  if (mode >= 0 && mode <= 7) toolBar_->ToggleTool(ID_TOOL_FIRST + mode, true);
}

void SidePanel::ShowAxisChoice(int choice) {
  axisSelector_->SetSelection(choice);
}

// The mode is the distance from the first id: the third button, ID_TOOL_FIRST + 2, gives mode 2,
// Translate.
void SidePanel::OnTool(wxCommandEvent &event) {
  // Consumed here: the same ids are commands of the main window.
  SelectTool(event.GetId() - ID_TOOL_FIRST);
}

// Kind 0 is dragging; the others are the list index plus one: Click 1, Push 2, Random 3. Kinds 0
// and 2 stop a running timer, 1 and 3 need it running. A timer that already runs is not restarted
// and so keeps its interval.
void SidePanel::ApplyRotationKind(int kind) {
  nxGLCanvas *canvas = Canvas();
  if (canvas) {
    canvas->rotationKind_ = kind;
    wxTimer &timer = canvas->timer_;
    if (kind == 0 || kind == 2) {
      if (timer.IsRunning()) timer.Stop();
    } else if (!timer.IsRunning()) {
      // A non-positive interval in the settings would make a busy loop.
      timer.Start(defParam.animationInterval_ > 0 ? defParam.animationInterval_ : 1);
    }
  }
  // Random rotation leaves no axis to choose. This is set even when there is no canvas, so the
  // controls stay consistent.
  axisSelector_->Enable(kind != 3);
}

// The hidden list keeps its selection, so going back to Animation applies the kind picked last.
// With Push selected, index 1, the kind applied is 2; Drag gives 0.
void SidePanel::OnDragOrAnimation(wxCommandEvent &) {
  const bool animation = dragSelector_->GetSelection() == 1;
  rotationBox_->Show(rotationKindChoice_, animation);
  // Drag never starts the timer; an animation kind starts or stops it.
  ApplyRotationKind(animation ? rotationKindChoice_->GetSelection() + 1 : 0);
  // Showing or hiding an item in a sizer does not move its neighbours until the page is laid out
  // again.
  toolsPage_->Layout();
  rotationKindChoice_->Refresh();
}

// Indexes 0 to 2 become kinds 1 to 3. No selection is reported as -1 and would give 0, the
// dragging kind.
void SidePanel::OnRotationKind(wxCommandEvent &) {
  ApplyRotationKind(rotationKindChoice_->GetSelection() + 1);
}

void SidePanel::OnAxisChoice(wxCommandEvent &) {
  nxGLCanvas *canvas = Canvas();
  if (!canvas) return;
  canvas->axisChoice_ = axisSelector_->GetSelection();
  // The axis vector starts again from x for every entry; the entry itself is passed on in
  // axisChoice_.
  canvas->rotationAxis_[0] = 1.0f;
  canvas->rotationAxis_[1] = 0.0f;
  canvas->rotationAxis_[2] = 0.0f;
}

// ---------------------------------------------------------------- phases

void SidePanel::ShowPhaseCounter(int current, int count) {
  // The number shown counts from one, unlike currentPhase_. ChangeValue, in contrast to SetValue,
  // sends no text event.
  phaseField_->ChangeValue(count > 0 ? wxString::Format("%d/%d", current, count)
                                     : wxString("0/0"));
}

// The tree takes the given document, but the counter reads the canvas's current scene. The canvas
// must therefore already hold that document's scene for the two to agree.
void SidePanel::SetDocument(Document *doc) {
  layerModel_->SetDocument(doc);
  nxGLCanvas *canvas = Canvas();
  SetCounterFromScene(canvas ? canvas->GetCurrentScene() : nullptr);
}

// Reads the current phase back from the display masks: the first phase with SHOW_PHASE set wins.
// When none is shown, the earlier index stays if it fits. An index of 4 carried into a scene of
// two hidden phases becomes 0, and the counter reads 1/2.
void SidePanel::SetCounterFromScene(Scene *scene) {
  if (!scene) {
    ShowPhaseCounter(0, 0);
    return;
  }
  const int n = static_cast<int>(scene->phases_.size());
  for (int k = 0; k < n; k++)
    if (scene->phases_[k]->displayMask_ & Crystal::SHOW_PHASE) {
      currentPhase_ = k;
      break;
    }
  // The counter left from a document with more phases must not point past
  // this one's list.
  if (currentPhase_ >= n) currentPhase_ = 0;
  // With no phases the index is 0 and the count 0, which ShowPhaseCounter writes as 0/0.
  ShowPhaseCounter(currentPhase_ + 1, n);
}

// Makes phase i, counted from zero, the only one shown. An index outside the list is ignored, and
// without a scene nothing happens.
void SidePanel::SelectPhase(int i) {
  nxGLCanvas *canvas = Canvas();
  Scene *scene = canvas ? canvas->GetCurrentScene() : nullptr;
  if (!scene) return;
  const int n = static_cast<int>(scene->phases_.size());
  if (i < 0 || i >= n) return;
  // The counter is written before the test for the same phase, so a rejected entry in the field is
  // replaced even when the phase does not change.
  ShowPhaseCounter(i + 1, n);
  // Choosing the current phase again saves a rebuild and leaves the masks untouched, so other
  // phases that were also shown stay shown.
  if (i == currentPhase_) return;
  currentPhase_ = i;
  for (int k = 0; k < n; k++) {
    unsigned &mask = scene->phases_[k]->displayMask_;
    // Only the SHOW_PHASE bit changes; the remaining display bits of each phase are kept for when
    // it is shown again.
    mask = k == i ? (mask | Crystal::SHOW_PHASE) : (mask & ~static_cast<unsigned>(Crystal::SHOW_PHASE));
  }
  // OpenGL calls act on the current context, so this canvas's context is selected before the scene
  // is rebuilt for it.
  canvas->MakeContextCurrent();
  scene->Build(canvas, 0);
  canvas->Refresh(true);
  // The check boxes of every phase row changed; the objects tree shows the
  // atoms of the phase now shown.
  wxDataViewItemArray phaseRows;
  // An invalid item stands for the invisible root of the tree, so its children are the top-level
  // rows.
  layerModel_->GetChildren(wxDataViewItem(), phaseRows);
  layerModel_->ItemsChanged(phaseRows);
  // If the model has no row for this phase the item is invalid, and the view keeps its scroll
  // position and selection.
  const wxDataViewItem row = layerModel_->PhaseItem(i);
  if (row.IsOk()) {
    layerView_->EnsureVisible(row);
    layerView_->Select(row);
  }
  // The index and the masks are already updated here, so the objects tree is rebuilt for the new
  // phase.
  objectsModel_->BuildItems(2, i);
  if (parts_ && parts_->frame) parts_->frame->UpdateSummary();
}

// Rereads the tree and then the counter from the current scene; drawing the scene again is not
// started here.
void SidePanel::SceneReplaced() {
  layerModel_->Reload();
  nxGLCanvas *canvas = Canvas();
  SetCounterFromScene(canvas ? canvas->GetCurrentScene() : nullptr);
}

// Steps wrap round at both ends: with three phases, previous from index 0 gives 2 and next from 2
// gives 0. An empty list returns first, since previous would otherwise give -1.
void SidePanel::OnPreviousOrNextPhase(wxCommandEvent &event) {
  nxGLCanvas *canvas = Canvas();
  Scene *scene = canvas ? canvas->GetCurrentScene() : nullptr;
  if (!scene) return;
  const int n = static_cast<int>(scene->phases_.size());
  if (n <= 0) return;
  int i = currentPhase_;
  if (event.GetId() == ID_PREVIOUS_PHASE)
    i = i - 1 < 0 ? n - 1 : i - 1;
  else
    i = i + 1 < n ? i + 1 : 0;
  SelectPhase(i);
}

void SidePanel::OnPhaseEntered(wxCommandEvent &) {
  nxGLCanvas *canvas = Canvas();
  Scene *scene = canvas ? canvas->GetCurrentScene() : nullptr;
  if (!scene) {
    ShowPhaseCounter(0, 0);
    return;
  }
  const int n = static_cast<int>(scene->phases_.size());
  // The characters are copied into a string because the converted buffer is a temporary that ends
  // with this statement.
  const std::string text(phaseField_->GetValue().utf8_str());
  int number = 0;
  // Reading stops at the first character that is no digit, so the counter's own form works: 2/5
  // gives 2, which selects index 1. Text without a leading number, 0, or a number above the count
  // falls to the other branch.
  if (std::sscanf(text.c_str(), "%d", &number) == 1 && number >= 1 && number <= n)
    SelectPhase(number - 1);
  else
    SelectPhase(currentPhase_);  // only rewrites the counter
}

// ---------------------------------------------------------------- style controls

void SidePanel::SetModelStyle(int style) {
  // The selector follows the style even without a canvas or scene; only the hint below needs one.
  modelSelector_->SetSelection(style);
  nxGLCanvas *canvas = Canvas();
  Scene *scene = canvas ? canvas->GetCurrentScene() : nullptr;
  // Style 2 is the third entry, Polyhedral. The message only informs, and the selection stays.
  if (scene && scene->bondCount_ == 0 && style == 2)
    IO::PrintStatus("Bonds have to be defined to display as polyhedral model.");
}

// Here c tells what the scene contains and d which display styles are on. A check is set only when
// both agree, and enabled by content alone: with ShowModel on but no sites, the box is cleared and
// disabled.
void SidePanel::UpdateObjectChecks(unsigned c, unsigned d) {
  // SetValue on a check box sends no event, so updating the display does not act as a click by the
  // user.
  auto set = [&](int id, bool on, bool enabled) {
    wxCheckBox *box = checks_[id - ID_SHOW_MODELS];
    box->SetValue(on);
    box->Enable(enabled);
  };
  const bool sites = (c & Crystal::HAS_SITES) != 0;
  set(ID_SHOW_MODELS, sites && (d & XStyle::ShowModel), sites);
  set(ID_SHOW_DOT_SURFACE, sites && (d & XStyle::DotSurface), sites);
  modelSelector_->Enable(sites);

  // A second data set counts only together with a grid: HAS_TEXTURE without HAS_GRID leaves the
  // colouring check cleared and disabled.
  const bool grid = (c & Crystal::HAS_GRID) != 0, second = grid && (c & Crystal::HAS_TEXTURE);
  set(ID_SHOW_SECTIONS, grid && (d & XStyle::ShowSections), grid);
  set(ID_SHOW_ISOSURFACES, grid && (d & XStyle::ShowIsosurfaces), grid);
  // Without a second data set the check keeps its value but stays disabled.
  wxCheckBox *colouring = checks_[ID_SURFACE_COLOURING - ID_SHOW_MODELS];
  if (!grid) colouring->SetValue(false);
  else if (second) colouring->SetValue((d & XStyle::ColourBySecondGrid) != 0);
  colouring->Enable(second);
  // The surface style matters only while isosurfaces are shown, so a grid alone does not enable
  // this selector.
  volumetricSelector_->Enable(grid && (d & XStyle::ShowIsosurfaces));

  const bool forms = (c & Crystal::HAS_FORMS) != 0;
  set(ID_SHOW_SHAPES, forms && (d & XStyle::ShowShape), forms);
  shapeSelector_->Enable(forms);
}

// The constructor registers the panel in parts, and the pane, as its parent window, destroys it;
// the caller need not delete the result.
wxWindow *CreateSidePanel(wxWindow *pane, FrameParts *parts) {
  return new SidePanel(pane, parts, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                       wxTAB_TRAVERSAL | wxSTATIC_BORDER, "layoutWindow");
}
