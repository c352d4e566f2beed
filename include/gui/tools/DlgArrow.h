// The "Vectors" dialog: the vectors (arrows such as magnetic moments or
// displacements) of each phase of a document. It lists a phase's vectors,
// creates, edits and deletes them (the editing itself in the modal vector
// editor), attaches them to crystallographic sites (every atom made from the
// site then carries the vector) or to single generated atoms, and sets the
// scene-wide factor that turns a vector's modulus into its drawn length.
//
// With "Preview" checked the dialog works on the document's current scene
// and every change shows at once; cleared, it works on a private copy of the
// vector lists while the view shows the vectors of the last undo entry. OK
// carries the work into the current scene, prints the vectors that break
// their site's symmetry and records an undo entry; Cancel gives the current
// scene the vectors and scale factor of the last undo entry back.
//
// The document's tool window of kind 3, opened modeless by the main window's
// dialog factory. After a pick in the 3D view its atom list selects the rows
// of the atoms selected there.
#pragma once

#include <vector>

#include "base/Object.h"
#include "base/Vector.h"
#include "core/scene/Scene.h"
#include "gui/view/ViewFollowers.h"
#include "gui/controls/nxToolDialog.h"

class AtomArrow;
class Crystal;
class nxGLCanvas;
class nxLayerCombo;
class nxTextCtrl;
class nxVirtualListModel;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxDataViewCtrl;
class wxDataViewEvent;
class wxNotebook;

// One row of the site or atom table: the site's or atom's 1-based number in
// its phase and the 1-based numbers of the vectors attached to it, in the
// order found.
class AtomList : public Object {
 public:
  AtomList(long number) : number_(number) {}
  long number_;
  long width_ = 1;  // list entries per vector
  std::vector<long> vectors_;
};

// The text of cell (row, column) of the three tables, as the dialog shows
// it. `phase` gives labels, coordinates and the cell; the modulus column
// is the Cartesian length of the vector's lattice components.
wxString ArrowSiteCell(const AtomList &row, const Crystal &phase, unsigned column);
wxString ArrowAtomCell(const AtomList &row, const Crystal &phase, unsigned column);
wxString ArrowVectorCell(const AtomArrow &vector, const Crystal &phase, unsigned row,
                         unsigned column);

class DlgArrow : public nxToolDialog, public SelectionFollower {
 public:
  enum { kKind = 3 };
  enum {
    ID_PHASE = 0,
    ID_SITES = 14,
    ID_ATOMS = 15,
    ID_VECTORS = 16,
    ID_FILTER_KIND = 19,
    ID_FILTER_VALUE = 20,
    ID_NEW = 23,
    ID_EDIT = 24,
    ID_DELETE = 25,
    ID_SET = 26,
    ID_REMOVE = 27,
    ID_PREVIEW = 28,
  };
  // Filter kinds of the atom list.
  enum { FILTER_NONE = 0, FILTER_STATE = 1, FILTER_ELEMENT = 2, FILTER_SITE = 3 };

  // A child of `view` (the main window's 3D view) for the document it shows,
  // entered into that document's open-dialog slot of kind 3; the atom list
  // starts with the given filter.
  DlgArrow(nxGLCanvas *view, wxWindowID id, const wxString &title, const wxPoint &pos,
           const wxSize &size, long filterKind = 0, long filterValue = 0,
           long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxTAB_TRAVERSAL,
           const wxString &name = "Arrow");
  ~DlgArrow() override;

  // Changes made elsewhere are not loaded: the dialog goes on with the
  // scenes it took when it opened.
  void OnDocumentChange(unsigned) override {}
  // After a pick in the view: the atom rows whose atoms are selected become
  // the selected rows (without acting on that selection).
  void SelectionChanged(Scene &scene) override;

  // The filter choices for `kind`, with entry `value` chosen.
  void SetFilter(long kind, long value);
  // The site rows and, through the filter, the atom rows of the shown phase.
  void BuildAtomLists();
  // Preview on: the private work goes into the current scene, which becomes
  // the working scene. Off: the work goes on in a private copy, and the
  // current scene gets the vectors of the last undo entry back.
  void UpdatePreview(bool preview);

  // The button commands, callable by tests.
  void New();
  void Edit();
  void Delete();
  void Set();
  void Remove();
  void Ok();
  void Cancel();

  Scene *GetWorking() const { return working_.get(); }
  Scene *GetCurrent() const { return current_.get(); }
  bool IsPreviewing() const { return working_.get() == current_.get(); }
  int GetPhaseIndex() const { return phaseIndex_; }
  float GetScale() const { return scale_; }
  const ObjVector<AtomList> &GetSiteRows() const { return siteRows_; }
  const ObjVector<AtomList> &GetAtomRows() const { return atomRows_; }
  nxLayerCombo *GetPhaseSelector() const { return phaseCombo_; }
  wxChoice *GetFilterKind() const { return filterKind_; }
  wxChoice *GetFilterValue() const { return filterValue_; }
  wxNotebook *GetTargetBook() const { return targetBook_; }
  wxDataViewCtrl *GetSiteList() const { return siteList_; }
  wxDataViewCtrl *GetAtomList() const { return atomList_; }
  wxDataViewCtrl *GetVectorList() const { return vectorList_; }
  wxCheckBox *GetPreviewBox() const { return preview_; }
  nxTextCtrl *GetScaleField() const { return scaleField_; }
  wxButton *GetButton(int id) const;
  // The text a table shows in cell (row, column).
  wxString CellText(int list, unsigned row, unsigned column) const;

  // Handlers.
  void OnPhaseChanged(wxCommandEvent &event);
  void OnScaleChanged(wxCommandEvent &event);
  void OnListSelection(wxDataViewEvent &event);
  void OnFilterKind(wxCommandEvent &event);
  void OnFilterValue(wxCommandEvent &event);
  void OnNew(wxCommandEvent &) { New(); }
  void OnEdit(wxCommandEvent &) { Edit(); }
  void OnDelete(wxCommandEvent &) { Delete(); }
  void OnSet(wxCommandEvent &) { Set(); }
  void OnRemove(wxCommandEvent &) { Remove(); }
  void OnPreview(wxCommandEvent &event);
  void OnOK(wxCommandEvent &) { Ok(); }
  void OnCancel(wxCommandEvent &) { Cancel(); }

  // The list callbacks reach the dialog through this.
  Crystal *ShownPhase() const;

 private:
  // Recompiles the atoms (and their vectors) of the working scene and
  // redraws, while the preview is on.
  void RefreshAtoms();
  // Redraws the document's current scene with its vector links rebuilt.
  void RedrawCurrent();
  // The selected rows of a table, in ascending order.
  std::vector<unsigned> SelectedRows(wxDataViewCtrl *list) const;
  int SelectedVector() const;
  // Vector r of the shown phase replaced by a copy of itself; the copy.
  AtomArrow *RenewVector(Crystal &phase, unsigned long r);
  // Runs the vector editor modally on `vector`; true on OK.
  bool RunEditor(AtomArrow *vector, const wxString &title);
  void ShowVectors();
  void UpdateSetButton();

  ObjContainer<Scene> working_;  // every list and edit goes here
  ObjContainer<Scene> history_;  // the last undo entry when the dialog opened
  ObjContainer<Scene> current_;  // the current scene when the dialog opened
  int phaseIndex_ = 0;
  float scale_ = 1.0f;
  bool syncSelection_ = false;
  ObjVector<AtomList> siteRows_;
  ObjVector<AtomList> atomRows_;

  nxLayerCombo *phaseCombo_ = nullptr;
  wxChoice *filterKind_ = nullptr;
  wxChoice *filterValue_ = nullptr;
  wxButton *new_ = nullptr;
  wxButton *edit_ = nullptr;
  wxButton *delete_ = nullptr;
  wxButton *set_ = nullptr;
  wxButton *remove_ = nullptr;
  wxCheckBox *preview_ = nullptr;
  nxTextCtrl *scaleField_ = nullptr;
  wxNotebook *targetBook_ = nullptr;
  wxNotebook *vectorBook_ = nullptr;
  wxDataViewCtrl *siteList_ = nullptr;
  wxDataViewCtrl *atomList_ = nullptr;
  wxDataViewCtrl *vectorList_ = nullptr;
  nxVirtualListModel *siteModel_ = nullptr;
  nxVirtualListModel *atomModel_ = nullptr;
  nxVirtualListModel *vectorModel_ = nullptr;

  wxDECLARE_EVENT_TABLE();
};
