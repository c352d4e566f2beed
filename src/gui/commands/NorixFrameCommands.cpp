// The main window's other menu commands: view settings, shown objects and
// drawing styles, undo and redo, saving, the Output page, and the commands
// that open the document's dialogs.
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include "core/document/Document.h"
#include "core/render/DisplayLists.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"
#include "gui/commands/DialogFactory.h"
#include "gui/common/SaveText.h"
#include "gui/tools/DlgSymmetryOP.h"
#include "gui/tools/SiteTools.h"
#include "gui/mainwindow/DlgAbout.h"
#include "gui/style/DlgAllProp.h"
#include "gui/editdata/DlgEdit.h"
#include "gui/powder/DlgPowder.h"
#include "gui/mainwindow/DlgPrefs.h"
#include "gui/mainwindow/NorixFrame.h"
#include "gui/mainwindow/SaveQuestion.h"
#include "gui/slice/nx2DWindow.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/common/stdwrap.h"

namespace {

// The display-flag bit of each show-object menu item and side-panel check
// box (1 to 6 in the same order).
unsigned ShowBit(int id) {
  // Zero, the answer for an id outside both sets, makes OnShowObject return without a change.
  switch (id) {
    case NorixFrame::ID_SHOW_MODELS: case 1: return XStyle::ShowModel;
    case NorixFrame::ID_SHOW_DOT_SURFACE: case 2: return XStyle::DotSurface;
    case NorixFrame::ID_SHOW_SECTIONS: case 3: return XStyle::ShowSections;
    case NorixFrame::ID_SHOW_ISOSURFACES: case 4: return XStyle::ShowIsosurfaces;
    case NorixFrame::ID_SURFACE_COLOURING: case 5: return XStyle::ColourBySecondGrid;
    case NorixFrame::ID_SHOW_SHAPES: case 6: return XStyle::ShowShape;
    default: return 0;
  }
}

}  // namespace

// ---------------------------------------------------------------- view settings

void NorixFrame::OnAntialiasing(wxCommandEvent &event) {
  // Smoothing is kept in the canvas and not in a scene, so this command does not ask for a valid
  // document.
  nxGLCanvas *canvas = GetCanvas();
  canvas->MakeContextCurrent();
  if (event.IsChecked()) canvas->smoothing_ |= DefaultParam::LINE_SMOOTHING;
  else canvas->smoothing_ &= ~DefaultParam::LINE_SMOOTHING;
  canvas->Refresh(false);
}

void NorixFrame::OnProjection(wxCommandEvent &event) {
  if (!HasValidDocument()) return;
  nxGLCanvas *canvas = GetCanvas();
  XStyle &style = canvas->GetCurrentScene()->style_;
  // Any id other than ID_PERSPECTIVE clears the flag and so chooses the parallel projection.
  if (event.GetId() == ID_PERSPECTIVE) style.flags_ |= XStyle::Perspective;
  else style.flags_ &= ~XStyle::Perspective;
  canvas->SetupView();
  canvas->Refresh(false);
}

void NorixFrame::OnZoom(wxCommandEvent &event) {
  if (!HasValidDocument()) return;
  nxGLCanvas *canvas = GetCanvas();
  canvas->SetFocus();
  Scene *scene = canvas->GetCurrentScene();
  // The step is a percentage: 100 gives f = 2, which doubles the zoom on the way in and halves it
  // on the way out. A step of -100 or less gives no positive factor; it would collapse or mirror
  // the view, or divide by zero, and is ignored.
  const float f = (100 + canvas->magnificationStep_) / 100;
  if (f <= 0) return;
  if (event.GetId() == wxID_ZOOM_IN) {
    scene->zoom_ *= f;
    // The shift in the view plane is scaled with the zoom, so the same point of the structure
    // stays in the middle of the view.
    scene->translation_[0] *= f;
    scene->translation_[1] *= f;
  } else {
    scene->zoom_ /= f;
    scene->translation_[0] /= f;
    scene->translation_[1] /= f;
  }
  canvas->Refresh(false);
}

void NorixFrame::OnFitToScreen(wxCommandEvent &) {
  if (!HasValidDocument()) return;
  GetCanvas()->FitToView();
}

void NorixFrame::OnClearTextArea(wxCommandEvent &) { output_->Clear(); }

// ---------------------------------------------------------------- objects and styles

void NorixFrame::OnShowObject(wxCommandEvent &event) {
  if (!HasValidDocument()) return;
  const int id = event.GetId();
  const unsigned bit = ShowBit(id);
  if (!bit) return;
  // The menu item and the side panel's check box of the same flag.
  static const int kMenuIds[] = {ID_SHOW_MODELS,      ID_SHOW_DOT_SURFACE,  ID_SHOW_SECTIONS,
                                 ID_SHOW_ISOSURFACES, ID_SURFACE_COLOURING, ID_SHOW_SHAPES};
  // Check box 3, for example, gives the ShowSections bit, found at k = 2; the pair is then
  // ID_SHOW_SECTIONS and ID_SIDE_SHOW_FIRST + 2. A flag added to ShowBit needs its menu id in
  // kMenuIds too, in check box order, or k would reach 6 and the array would be read past its end.
  int k = 0;
  while (k < 6 && ShowBit(kMenuIds[k]) != bit) k++;
  const int menuId = kMenuIds[k], boxId = ID_SIDE_SHOW_FIRST + k;
  // The control that fired says what is wanted: a second event from the
  // other control cannot undo the first.
  const bool on = event.IsChecked();
  nxGLCanvas *canvas = GetCanvas();
  Scene *scene = canvas->GetCurrentScene();
  if (on) scene->style_.flags_ |= bit;
  else scene->style_.flags_ &= ~bit;
  wxMenuBar *bar = GetMenuBar();
  // Neither Check nor SetValue sends an event, so bringing both controls in line does not call
  // this handler again.
  bar->Check(menuId, on);
  wxCheckBox *box = dynamic_cast<wxCheckBox *>(sidePanelWindow_->FindWindow(static_cast<long>(boxId)));
  if (box) box->SetValue(on);
  if (menuId == ID_SHOW_ISOSURFACES) {
    // Colouring by the second grid can be chosen only while isosurfaces are shown and the scene
    // has such a grid. Hiding the isosurfaces disables its two controls but leaves the flag as it
    // was, so the choice is back when they are shown again.
    const bool colouring = on && (scene->dataFlags_ & Crystal::HAS_TEXTURE);
    bar->Enable(ID_SURFACE_COLOURING, colouring);
    if (wxWindow *w = sidePanelWindow_->FindWindow(static_cast<long>(ID_SIDE_SHOW_FIRST + 4)))
      w->Enable(colouring);
    if (wxWindow *w = sidePanelWindow_->FindWindow(static_cast<long>(ID_SIDE_VOLUMETRIC_STYLE)))
      w->Enable(on);
  }
  // Models and the dot surface need the display lists made again, and shapes the label list; the
  // other flags need only the redraw. The context must be current before OpenGL lists are made.
  if (menuId == ID_SHOW_MODELS || menuId == ID_SHOW_DOT_SURFACE) {
    canvas->MakeContextCurrent();
    SetDisplayList(*scene, *canvas);
  } else if (menuId == ID_SHOW_SHAPES) {
    canvas->MakeContextCurrent();
    CreateLabelList(*scene, *canvas);
  }
  canvas->Refresh(false);
}

void NorixFrame::OnStyleRadio(wxCommandEvent &event) {
  if (!HasValidDocument()) return;
  const int id = event.GetId();
  nxGLCanvas *canvas = GetCanvas();
  Scene *scene = canvas->GetCurrentScene();
  // Each group of ids is a run in the order of its style values, and the offset in the run is what
  // is stored: the third item of a group stores 2. Reordering the ids would change the meaning of
  // the items.
  if (id >= ID_MODEL_FIRST && id <= ID_MODEL_LAST) scene->style_.modelKind_ = id - ID_MODEL_FIRST;
  else if (id >= ID_SURFACE_FIRST && id <= ID_SURFACE_LAST)
    scene->style_.surfaceFlags_ = static_cast<short>(id - ID_SURFACE_FIRST);
  else if (id >= ID_SHAPE_FIRST && id <= ID_SHAPE_LAST)
    scene->style_.shapeMode_ = static_cast<short>(id - ID_SHAPE_FIRST);
  else return;
  canvas->MakeContextCurrent();
  SetDisplayList(*scene, *canvas);
  // The same style can be shown by more than one control, so they are set again from the scene.
  SyncStyleControls();
  canvas->Refresh(false);
}

// ---------------------------------------------------------------- history

namespace {

// Shows the scene that undo or redo made current.
void ShowRestoredScene(NorixFrame *frame) {
  nxGLCanvas *canvas = frame->GetCanvas();
  // The scene is fetched after undo or redo has run, since a pointer taken earlier may name a
  // scene that is no longer current.
  Scene *scene = canvas->GetCurrentScene();
  if (!scene) return;
  canvas->MakeContextCurrent();
  scene->Build(canvas, 1);
  canvas->SetupView();
  // The panel is told only after the build, so that it reads a finished scene. A frame may have no
  // side panel link.
  if (SidePanelLink *panel = frame->GetParts()->sidePanel) panel->SceneReplaced();
  frame->SyncStyleControls();
  canvas->Refresh(false);
}

}  // namespace

void NorixFrame::OnUndo(wxCommandEvent &) {
  if (!HasValidDocument()) return;
  // When undo reports that no step was taken, the view is left alone and the costly build is
  // spared.
  if (GetCanvas()->GetDocument()->undo(1)) ShowRestoredScene(this);
}

void NorixFrame::OnRedo(wxCommandEvent &) {
  if (!HasValidDocument()) return;
  if (GetCanvas()->GetDocument()->redo(1)) ShowRestoredScene(this);
}

// ---------------------------------------------------------------- saving

void NorixFrame::OnSave(wxCommandEvent &) {
  if (!HasValidDocument()) return;
  Scene *scene = GetCanvas()->GetCurrentScene();
  CommitCommentPage(comment_, scene);
  const std::string &path = scene->filePath_;
  const size_t dot = path.find_last_of('.');
  // Only the exact, lower-case ending counts. A path such as "a.norix" is saved under its own
  // name, while "a.cif", "a.NORIX" or an empty path goes the way of Save As. A dot in a folder
  // name does no harm, because the text after it then holds a slash and does not match.
  const bool native = dot != std::string::npos && path.substr(dot + 1) == "norix";
  SaveScene(scene, !native);
}

void NorixFrame::OnSaveAs(wxCommandEvent &) {
  if (!HasValidDocument()) return;
  // The text being edited on the Comment page is part of what is saved.
  Scene *scene = GetCanvas()->GetCurrentScene();
  CommitCommentPage(comment_, scene);
  SaveScene(scene, true);
}

void NorixFrame::OnSaveOutputText(wxCommandEvent &) {
  // The text comes from the Output page and not from a scene, so it can be saved with no document
  // open.
  wxFileDialog dialog(this, "Save Output Text", wxEmptyString, "output.txt",
                      "Text file (*.txt)|*.txt|All files|*", wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  if (dialog.ShowModal() != wxID_OK) return;
  SaveTextFile(dialog.GetPath(), output_->GetValue());
}

// ---------------------------------------------------------------- program dialogs

void NorixFrame::OnPreferences(wxCommandEvent &) {
  DlgPrefs dialog(this, wxID_ANY, "Preferences");
  dialog.ShowModal();
}

void NorixFrame::OnAbout(wxCommandEvent &) {
  DlgAbout dialog(this, wxID_ANY, "About NORIX");
  dialog.ShowModal();
}

// ---------------------------------------------------------------- dialogs

void NorixFrame::OnEditData(wxCommandEvent &event) {
  OpenDialog(DlgEdit::kKind, GetParts(), "Edit Data");
  // ID_EDIT_PHASE itself gives 0 and leaves the dialog on the page it shows; the ids after it
  // choose pages 1 and up.
  const int page = event.GetId() - ID_EDIT_PHASE;
  Document *doc = GetCanvas()->GetDocument();
  if (page <= 0 || !doc) return;
  // OpenDialog may have opened nothing. The record is then null, the cast gives null and no page
  // is selected.
  if (DlgEdit *dialog = dynamic_cast<DlgEdit *>(doc->dialogs_[DlgEdit::kKind]))
    dialog->SelectPage(page);
}

// The menu items choose a page of the dialog; the side panel's button
// leaves the page shown.
void NorixFrame::OnProperties(wxCommandEvent &event) {
  OpenDialog(DlgAllProp::kKind, GetParts(), "Properties");
  const int page = event.GetId() - ID_PROPERTIES_GENERAL;
  Document *doc = GetCanvas()->GetDocument();
  // Unlike in OnEditData, page 0 is selected here, so the General item brings an open dialog back
  // to its first page. The upper bound keeps an id beyond the run of page items from reaching
  // SelectPage.
  if (event.GetId() == wxID_PROPERTIES || page < 0 || page >= DlgAllProp::PAGE_COUNT || !doc)
    return;
  if (DlgAllProp *dialog = dynamic_cast<DlgAllProp *>(doc->dialogs_[DlgAllProp::kKind]))
    dialog->SelectPage(page);
}

// The tool dialogs that menu items and side-panel buttons open through the
// dialog factory, with the titles their openers give them.
void NorixFrame::OnDialogCommand(wxCommandEvent &event) {
  // The numbers must equal the kKind values of the dialog classes, because OpenDialog compares
  // against those; a number without a case there opens nothing. Two ids with the same kind, such
  // as the two for Boundary, share one dialog, and the second use raises it.
  static const struct {
    int id, kind;
    const char *title;
  } kOpeners[] = {
      {ID_BONDS, 2, "Bonds"},
      {ID_VECTORS, 3, "Vectors"},
      {ID_LATTICE_PLANES, 5, "Lattice Planes"},
      {ID_APPEARANCE, 6, "Overall Appearance"},
      {ID_BOUNDARY, 7, "Boundary"},
      {ID_SIDE_BOUNDARY, 7, "Boundary"},
      {ID_ORIENTATION, 8, "Orientation"},
      {ID_SIDE_ORIENTATION, 8, "Orientation"},
      {ID_EQUIVALENT_POSITIONS, 10, "Equivalent Positions"},
      {ID_GEOMETRY, 11, "Geometrical Parameters"},
      {ID_FOURIER, 13, "Fourier Synthesis"},
      {ID_STRUCTURE_FACTORS, 14, "Structure Factors"},
  };
  for (const auto &opener : kOpeners)
    if (opener.id == event.GetId()) {
      OpenDialog(opener.kind, GetParts(), opener.title);
      return;
    }
}

void NorixFrame::OnSitePotentials(wxCommandEvent &) { RunSitePotentials(*this); }
// The id is passed on because it tells RunModelDensity which command was chosen.
void NorixFrame::OnModelDensity(wxCommandEvent &event) { RunModelDensity(*this, event.GetId()); }
// OpenDialog does not make the powder window or the 2D slice window, so these two commands call
// the windows' own openers.
void NorixFrame::OnPowderPattern(wxCommandEvent &) {
  OpenPowderPattern(GetCanvas()->GetDocument(), this);
}
void NorixFrame::On2DDataDisplay(wxCommandEvent &) {
  Open2DDataDisplay(GetCanvas()->GetDocument(), this);
}
