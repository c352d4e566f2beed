// The table of phases on the "Phase" page of the Edit Data dialog: one row
// per phase of the working scene (number and title, the title editable),
// "New", "Delete", "Clear", "Copy" and "Import..." beside it, and under it
// where the selected phase lies ("Positioning") and how it is turned
// ("Orientation") relative to the global coordinate system or to an earlier
// phase.
//
// A phase is called a layer here. Its placement record lives in its unit
// cell: a point of this layer placed on a point of the reference (fractional
// coordinates of each phase; Cartesian ones for the global system), and two
// pairs of directions aligned with each other, each a lattice direction
// [u v w] or a plane normal (h k l) by the orientation kind bits (bit 0 this
// layer, bit 1 the reference). The scene rebuild places every phase from it.
//
// The editor writes into the working scene only; Apply carries it into the
// document. Every change of the phase list refills the dialog's phase
// selector and adds the phase-list bit (4) to the working change flags.
#pragma once

#include <functional>
#include <string>

#include <wx/string.h>

#include "base/Vector.h"
#include "gui/tables/nxDataViewEditList.h"

class Crystal;
class PhaseListOwner;
class Scene;
class UnitCell;
class nxTextCtrl;
class wxChoice;
class wxSpinCtrl;
class wxSpinEvent;
class wxStaticText;

// The 18 numbers of a phase's placement record in the order the page shows
// them: point of this layer, point of the reference, first direction of this
// layer and of the reference, second direction of this layer and of the
// reference (three each).
enum { kLayerPlacementValues = 18 };
void GetLayerPlacement(const UnitCell &cell, float values[kLayerPlacementValues]);
void SetLayerPlacement(UnitCell &cell, const float values[kLayerPlacementValues]);

class nxDataViewLayerEditor : public nxDataViewEditList {
 public:
  // Control ids inside the editor.
  enum {
    ID_COPY = 0,
    ID_IMPORT = 1,
    ID_KIND_THIS = 2,      // "[u v w]" / "(h k l)" of this layer's first direction
    ID_KIND_REFERENCE = 3, // the same for the reference
    ID_RELATION_FIRST = 4, // "||" / "⊥" between the first directions (never enabled)
    ID_RELATION_SECOND = 5,
  };
  // The refresh that only shows the selected row's details again (beside the
  // base's REFRESH_SELECTION, which also makes the row the dialog's current
  // phase, and REFRESH_ROWS, after which the phase list has changed).
  enum { REFRESH_DETAILS = 0 };

  // Asks for the file that "Import..." reads, starting in `folder` (may be
  // empty); an empty answer cancels. Tests replace it; by default it runs
  // the toolkit's file dialog.
  using FileChooser = std::function<wxString(const wxString &folder)>;
  static FileChooser &ImportFileChooser();

  // `phases` is the working scene's phase list, `prototype` what "New"
  // copies (whose placement values the fields start with), `page` the
  // dialog page whose phase selector follows the table. The model's user
  // data is the editor itself, so that a title edited in the table reaches
  // the selector at once.
  nxDataViewLayerEditor(wxWindow *parent, wxWindowID id, Crystal *prototype,
                        ObjVector<Crystal> *phases, Scene *scene, PhaseListOwner *page);

  // Selects `row` when it exists (without the user's selection refresh),
  // scrolls it into view and shows its details.
  void SelectRow(int row);

  void EnableDetails(bool enable) override;
  void RefreshDetails(int mode) override;

  // "Copy": appends a full copy of the selected phase (its own sites, forms
  // and vectors; unknown to the powder data sets) and selects it.
  void CopySelected();
  // Reads the file at `path` and appends its phases, as "Import..." does
  // after the file dialog. Returns the reader's result; on any failure the
  // working scene and the table stay exactly as they were.
  int ImportFile(const wxString &path);

  // Switches the table to another working scene (the dialog loaded a new
  // copy of the document).
  void UseScene(Scene *scene);
  // Brings the table up to the working scene's phase list after the list
  // was changed from outside the table (row count, references).
  void FollowPhaseList();

  PhaseListOwner *GetOwnerPage() const;
  // The editor's copy of the placement values, which the fields are bound to.
  const float *GetValues() const { return values_; }
  nxTextCtrl *GetField(int k) const { return fields_[k]; }
  wxButton *GetCopyButton() const { return copyButton_; }
  wxButton *GetImportButton() const { return importButton_; }
  wxSpinCtrl *GetPlacementSpin() const { return placementSpin_; }
  wxSpinCtrl *GetOrientationSpin() const { return orientationSpin_; }
  wxStaticText *GetPlacementLabel() const { return placementLabel_; }
  wxStaticText *GetOrientationLabel() const { return orientationLabel_; }
  // side 0: this layer, 1: the reference.
  wxChoice *GetKindChoice(int side) const { return kindChoice_[side]; }
  wxStaticText *GetSecondKindLabel(int side) const { return secondKindLabel_[side]; }
  wxChoice *GetRelationChoice(int k) const { return relationChoice_[k]; }

 private:
  void OnCopy(wxCommandEvent &event);
  void OnImport(wxCommandEvent &event);
  void OnSpin(wxSpinEvent &event);
  void OnChoice(wxCommandEvent &event);
  void OnValueChanged(wxCommandEvent &event);

  Crystal *SelectedPhase(int *row = nullptr) const;
  // Side 0 or 1 of the selected phase's orientation kinds becomes `k`
  // (1 a plane normal, 0 a direction); the label under it names the other.
  void ApplyKind(Crystal &phase, int side, int k);
  // Appends `phase` as a new last row without the selection refresh.
  void AppendRow(Crystal *phase);
  // Renumbers the references of the phases after rows were removed or
  // moved, so each still names the same phase (the global system when that
  // phase is gone), and remembers the list for the next time.
  void RemapReferences();

  PhaseListOwner *page_;
  Scene *scene_;
  ObjVector<Crystal> *phases_;
  // The phases as the table last saw them, to follow removals.
  ObjVector<Crystal> seen_;

  wxButton *copyButton_ = nullptr;
  wxButton *importButton_ = nullptr;
  wxSpinCtrl *placementSpin_ = nullptr;
  wxSpinCtrl *orientationSpin_ = nullptr;
  wxStaticText *placementLabel_ = nullptr;
  wxStaticText *orientationLabel_ = nullptr;
  wxChoice *kindChoice_[2] = {};
  wxChoice *relationChoice_[2] = {};
  wxStaticText *secondKindLabel_[2] = {};
  nxTextCtrl *fields_[kLayerPlacementValues] = {};
  float values_[kLayerPlacementValues];

  // Set while the editor selects a row itself: the control reports that as
  // a selection too, but only the user's selection makes a phase current.
  bool selecting_ = false;

  wxDECLARE_EVENT_TABLE();
};
