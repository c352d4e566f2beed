// The "Properties" dialog of a document: a notebook of six pages (General,
// Atoms, Bonds, Polyhedra, Isosurfaces, Sections) that set how the current
// scene is drawn, a "Preview" check box and the buttons "&Cancel", "&OK"
// and "&Save as Default".
//
// The pages write into the edited scene. While "Preview" is checked that is
// the document's current scene itself, so every change is drawn at once;
// unchecked, it is a private clone and the current scene shows the state of
// the latest undo entry again. OK carries the edits into the current scene
// and records one undo entry; Cancel (also the close box and Escape)
// returns the current scene to the latest undo entry. The pages never
// change an object that an undo entry may share: they write plain style
// values or go through the scene's update operations, which replace the
// objects by copies first.
#pragma once

#include "gui/controls/nxDialog.h"
#include "gui/style/DlgAllPropAtoms.h"
#include "gui/style/DlgAllPropBonds.h"
#include "gui/style/DlgAllPropGeneral.h"
#include "gui/style/DlgAllPropIsosurf.h"
#include "gui/style/DlgAllPropPoly.h"
#include "gui/style/DlgAllPropSection.h"

class wxActivateEvent;
class wxNotebook;
struct FrameParts;

class DlgAllProp : public nxDialog {
 public:
  // The document's tool-window kind of this dialog.
  enum { kKind = 9 };
  enum { PAGE_GENERAL, PAGE_ATOMS, PAGE_BONDS, PAGE_POLYHEDRA, PAGE_ISOSURFACES, PAGE_SECTIONS,
         PAGE_COUNT };
  enum { ID_PREVIEW = 0 };

  // A child of the main window's 3D view, for the document it shows,
  // entered into the document's open-dialog slot of kind 9.
  DlgAllProp(FrameParts *parts, wxWindowID id, const wxString &title, const wxPoint &pos,
             const wxSize &size,
             long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxCLIP_CHILDREN,
             const wxString &name = "dialogBox");
  ~DlgAllProp() override;

  // Shows page `index` (PAGE_*); other values do nothing.
  void SelectPage(int index);
  int GetSelectedPage() const;

  // Copies what the pages edit from `from` to `to`: the property part of
  // the style and, between two scenes, the level list, the atom types and
  // each phase's sites, bond specifications and section lists (shared).
  static void CopyProperties(Scene &from, Scene &to);
  void SetPreview(bool on);
  bool IsPreview() const { return working_.get() == shown_.get(); }

  // Changes elsewhere do not reach the dialog: it keeps its scenes.
  void OnDocumentChange(unsigned flags) override { (void)flags; }

  void OnPreview(wxCommandEvent &event);
  void OnOK(wxCommandEvent &event);
  void OnCancel(wxCommandEvent &event);
  void OnSaveAsDefault(wxCommandEvent &event);
  void OnActivate(wxActivateEvent &event);

  Scene *GetCommitted() const { return committed_.get(); }
  Scene *GetWorking() const { return working_.get(); }
  Scene *GetShown() const { return shown_.get(); }

  FrameParts *parts_;
  wxNotebook *notebook_ = nullptr;
  DlgGeneralPage *general_ = nullptr;
  DlgAtomsPage *atoms_ = nullptr;
  DlgBondsPage *bonds_ = nullptr;
  DlgPolyPage *poly_ = nullptr;
  DlgIsosurfPage *isosurf_ = nullptr;
  DlgSectionPage *sections_ = nullptr;
  wxCheckBox *previewBox_ = nullptr;

 private:
  // Isosurfaces of the shown scene again, the display lists of the
  // document's current scene, and a repaint.
  void RefreshView();
  void HandPages();

  ObjContainer<Scene> committed_;
  ObjContainer<Scene> working_;
  ObjContainer<Scene> shown_;

  wxDECLARE_EVENT_TABLE();
};
