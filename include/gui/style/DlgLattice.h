// The "Lattice Planes" dialog: adds, edits and removes the lattice planes
// (h k l) drawn in each phase, with their colours, their specular material,
// whether their edges are drawn and the edge line width, and fits a plane
// through the selected atoms.
//
// With "Preview" checked the page edits the document's current scene and
// every change shows at once; unchecked, it edits a private copy and the
// view shows the last recorded planes. OK carries the edits into the
// current scene, makes the plane colour, line width and edge switch the
// defaults and records an undo entry; Cancel gives the current scene the
// recorded planes back.
//
// The document's tool window of kind 5, opened modeless by the main
// window's dialog factory.
#pragma once

#include <wx/panel.h>

#include "base/Object.h"
#include "core/model/Slice.h"
#include "core/scene/Scene.h"
#include "gui/controls/nxToolDialog.h"
#include "gui/controls/nxMaterialTool.h"

class Document;
class nxDataViewHKLEditor;
class nxGLCanvas;
class nxLayerCombo;
class nxTextCtrl;
class wxCheckBox;
class wxSpinEvent;
struct FrameParts;

// Carries the lattice-plane state of scene `from` to scene `to`: the edge
// switch, the edge line width and the planes' material, and for every phase
// index both scenes have (when the phases are different objects) the
// phase's planes and the polygons built from them (the same objects).
void CopyLatticePlanes(Scene &from, Scene &to);

class DlgLatticePage : public wxPanel {
 public:
  // Control ids.
  enum { ID_MATERIAL = 1, ID_MATERIAL_BUTTON = 2, ID_LINE_WIDTH = 4, ID_SHOW_EDGES = 5, ID_TABLE = 6 };

  DlgLatticePage(wxWindow *parent, nxGLCanvas *view, wxWindowID id = wxID_ANY,
                 const wxPoint &pos = wxDefaultPosition, const wxSize &size = wxDefaultSize,
                 long style = wxTAB_TRAVERSAL, const wxString &name = "panel");
  ~DlgLatticePage() override;

  // Takes the document's recorded and current scenes (the edited scene is
  // the current one), the page's copies of the style's plane values, phase
  // 0, and builds the planes' polygons.
  void LoadFromDocument();
  // Writes the page's value of control `id` into the edited scene and
  // redraws the current scene's planes.
  void OnChange(int id);
  // Preview on or off (see the dialog).
  void SetPreview(bool on);
  // OK: the edits reach the current scene; the defaults take the plane
  // colour, line width and edge switch; an undo entry is recorded.
  void Commit();
  // Cancel: with the preview on, the current scene's planes go back to the
  // recorded ones.
  void Revert();
  // Lets go of the three scenes.
  void Release();

  Scene *GetCommitted() const { return committed_.get(); }
  Scene *GetWorking() const { return working_.get(); }
  Scene *GetShown() const { return shown_.get(); }
  bool IsPreviewing() const { return working_.get() && working_.get() == shown_.get(); }
  nxDataViewHKLEditor *GetEditor() const { return editor_; }
  nxLayerCombo *GetPhaseSelector() const { return selector_; }
  wxCheckBox *GetShowEdgesBox() const { return showEdges_; }
  nxTextCtrl *GetLineWidthField() const { return lineWidth_; }
  nxMaterialTool &GetMaterial() { return material_; }
  Slice &GetTemplate() { return template_; }
  int GetPhaseIndex() const { return phaseIndex_; }

  void OnLayerChanged(wxCommandEvent &event);
  void OnShowEdges(wxCommandEvent &event);
  void OnValueChanged(wxCommandEvent &event);
  void OnButton(wxCommandEvent &event);
  void OnSpin(wxSpinEvent &event);

 private:
  // Points the table at the edited scene's shown phase.
  void ShowPhase();
  // The current scene's plane list compiled again, the view redrawn.
  void Redraw(bool planes);

  nxGLCanvas *view_;
  nxLayerCombo *selector_ = nullptr;
  wxCheckBox *showEdges_ = nullptr;
  nxTextCtrl *lineWidth_ = nullptr;
  nxMaterialTool material_;
  nxDataViewHKLEditor *editor_ = nullptr;
  int phaseIndex_ = 0;
  unsigned char specular_[4] = {0, 0, 0, 0};
  float shininess_ = 0.0f;
  float edgeWidth_ = 1.0f;
  ObjContainer<Scene> committed_;
  ObjContainer<Scene> working_;
  ObjContainer<Scene> shown_;
  Slice template_;

  wxDECLARE_EVENT_TABLE();
};

class DlgLattice : public nxToolDialog {
 public:
  enum { kKind = 5 };
  enum { ID_PREVIEW = 7 };

  // A child of the main window's 3D view (parts->canvas) for the document it
  // shows, entered into that document's open-dialog slot of kind 5.
  DlgLattice(FrameParts *parts, wxWindowID id, const wxString &title,
             const wxPoint &pos = wxDefaultPosition, const wxSize &size = wxDefaultSize,
             long style = wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxRESIZE_BORDER,
             const wxString &name = "dialogBox");

  // Changes made elsewhere are not loaded.
  void OnDocumentChange(unsigned flags) override { (void)flags; }

  DlgLatticePage *GetPage() const { return page_; }
  wxCheckBox *GetPreviewBox() const { return preview_; }

  void OnPreview(wxCommandEvent &event);
  void OnOK(wxCommandEvent &event);
  void OnCancel(wxCommandEvent &event);

 private:
  FrameParts *parts_;
  DlgLatticePage *page_ = nullptr;
  wxCheckBox *preview_ = nullptr;

  wxDECLARE_EVENT_TABLE();
};
