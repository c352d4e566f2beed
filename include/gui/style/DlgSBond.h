// The "Bonds" dialog: edits the bond specifications of every phase of a
// document on a private copy of its current scene, one phase at a time.
// Apply and OK carry the specifications into the document, rebuild the
// scene and record an undo entry; Cancel leaves the document as it was at
// the last Apply.
//
// The document's tool window of kind 2, opened modeless by the main
// window's dialog factory.
#pragma once

#include <wx/panel.h>

#include "base/Object.h"
#include "core/model/BondRule.h"
#include "core/scene/Scene.h"
#include "gui/controls/nxToolDialog.h"

class Document;
class nxDataViewBondEditor;
class nxGLCanvas;
class nxLayerCombo;
struct FrameParts;

// The dialog's page: the phase selector and the table of bond rules.
class DlgSBondPage : public wxPanel {
 public:
  DlgSBondPage(wxWindow *parent, Document *doc, wxWindowID id = wxID_ANY,
               const wxPoint &pos = wxDefaultPosition, const wxSize &size = wxDefaultSize,
               long style = wxTAB_TRAVERSAL | wxCLIP_CHILDREN,
               const wxString &name = "panel");
  ~DlgSBondPage() override;

  // Carries the working specifications into the document's current scene:
  // for every phase index both scenes have, the document's phase takes the
  // working phase's specification list (the same objects); then the scene
  // is rebuilt quietly for `view` and recorded in the undo history. The
  // document's sites are left as they are (only fresh copies of its own
  // sites are put in), so site edits made in other windows while this
  // dialog is open stay. Returns true.
  bool Apply(nxGLCanvas *view);

  // Shows phase `index` of the working scene (below 0: phase 0).
  void SelectPhase(int index);
  void OnLayerChanged(wxCommandEvent &event);

  Scene *GetWorkingScene() const { return working_.get(); }
  BondSpec &GetDetail() { return detail_; }
  nxDataViewBondEditor *GetEditor() const { return editor_; }
  nxLayerCombo *GetPhaseSelector() const { return selector_; }
  int GetPhaseIndex() const { return phaseIndex_; }

 private:
  Document *document_;
  nxLayerCombo *selector_ = nullptr;
  nxDataViewBondEditor *editor_ = nullptr;
  int phaseIndex_ = 0;
  ObjContainer<Scene> working_;
  BondSpec detail_;

  wxDECLARE_EVENT_TABLE();
};

class DlgSBond : public nxToolDialog {
 public:
  enum { kKind = 2 };

  // A child of the main window's 3D view (parts->canvas) for the document
  // that view shows, entered into its open-dialog slot of kind 2.
  DlgSBond(FrameParts *parts, wxWindowID id, const wxString &title,
           const wxPoint &pos = wxDefaultPosition, const wxSize &size = wxDefaultSize,
           long style = wxCAPTION | wxCLIP_CHILDREN | wxCLOSE_BOX | wxSYSTEM_MENU |
                        wxRESIZE_BORDER,
           const wxString &name = "dialogBox");
  // Changes made elsewhere are not loaded into the working copy.
  void OnDocumentChange(unsigned flags) override { (void)flags; }

  DlgSBondPage *GetPage() const { return page_; }

  void OnApply(wxCommandEvent &event);
  void OnOK(wxCommandEvent &event);
  void OnCancel(wxCommandEvent &event);

 private:
  // The page's apply, then the view redrawn and the side panel told.
  void Transfer();

  FrameParts *parts_;
  DlgSBondPage *page_ = nullptr;

  wxDECLARE_EVENT_TABLE();
};
