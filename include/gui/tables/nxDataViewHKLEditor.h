// The table editor of a phase's planes given by Miller indices (lattice
// planes, boundary planes, crystal forms): the table of planes, and below it
// the selected plane in detail: its indices, its distance from the origin in
// angstrom and as a multiple n of the interplanar spacing d, optionally its
// colour with opacity and whether the symmetry operations apply to it, and
// a button that asks the dialog for the best plane through the selected
// atoms.
//
// The detail fields are bound to the prototype plane, which always holds
// what they show: selecting a row loads it, and every detail edit is copied
// from it into a fresh copy of the selected row (the list lets go of the old
// object), so planes shared with older undo states never change. "New"
// appends a copy of the prototype. Every change of the list reaches the
// dialog as a ValueChangedEvent with the table's id.
//
// The two are kept by distance = n / |normal|, where normal is the plane's
// reciprocal vector transpose(M) (h, k, l) with M the phase's
// Cartesian-to-fractional matrix (so |normal| = 1/d).
#pragma once

#include <wx/spinctrl.h>

#include "core/model/HKLPlane.h"
#include "gui/controls/nxColourTool.h"
#include "gui/tables/nxDataViewEditList.h"

class Crystal;
class nxTextCtrl;
class wxCheckBox;
class wxStaticText;

class nxDataViewHKLEditor : public nxDataViewEditList {
 public:
  // Option bits of the constructor.
  enum {
    SHOW_COLOUR = 1,    // the colour row and the table's colour column
    SHOW_SYMMETRY = 2,  // the "Apply symmetry operations" box and the "sym." column
  };
  // The best-plane button's id; its click goes on to the dialog.
  enum { ID_BEST_PLANE = 1235 };
  // The table's columns.
  enum { COL_NUMBER, COL_H, COL_K, COL_L, COL_DISTANCE, COL_COLOUR, COL_SYMMETRY, COL_COUNT };

  // `prototype` (owned by the dialog) is what the details edit and "New"
  // copies; `owner` is the phase whose matrix relates n and the distance.
  // The best-plane button exists unless both option bits are set.
  nxDataViewHKLEditor(wxWindow *parent, wxWindowID id, const nxListCallbacks *callbacks,
                      HKLPlane *prototype, VectorBase *planes, Crystal *owner, unsigned flags);

  void EnableDetails(bool enable) override;
  // Loads the selected row into the details (and the prototype); with no
  // selection disables them. After a cell edit or a change of the rows the
  // dialog hears of it.
  void RefreshDetails(int mode) override;

  HKLPlane *GetPlanePrototype() const { return static_cast<HKLPlane *>(prototype_); }
  Crystal *GetPhase() const { return static_cast<Crystal *>(owner_); }
  nxTextCtrl *GetIndexField(int k) const { return hkl_[k]; }
  nxTextCtrl *GetDistanceField() const { return distance_; }
  nxTextCtrl *GetMultipleField() const { return multiple_; }
  wxCheckBox *GetSymmetryBox() const { return symmetry_; }
  wxButton *GetBestPlaneButton() const { return bestPlane_; }
  nxColourTool &GetColourRow() { return colourRow_; }
  bool DetailsEnabled() const { return detailsEnabled_; }

  // Takes a plane a x + b y + c z = d of the drawing frame (a best plane
  // through atoms, `plane` = a, b, c, d) into the phase's indices: (h, k, l)
  // and D (the distance in units of d) of the same plane in fractional
  // coordinates, values below 1e-6 in size made 0, then all four divided by
  // the smallest index whose size is at least 1e-5 (so that index becomes
  // +-1). With a selected row, that row is replaced by a copy taking the
  // plane (indices, D, normal and distance in angstrom), the details show
  // it, the plane is printed to the output and true is returned; with no
  // row selected nothing changes and false is returned. `result` receives
  // h, k, l, D and the distance in angstrom when not null.
  bool SetBestPlane(const double *plane, double *result = nullptr);

  // The fitted drawing-frame plane (a, b, c, d) of `phase` as fractional
  // indices and D in `v`, reduced as SetBestPlane describes. False when
  // every index vanishes (or there is no phase).
  static bool PlaneIndicesFromFit(Crystal *phase, const double *plane, double *v);

  // The plane's reciprocal vector transpose(M) (h, k, l) into `normal`;
  // returns its length (0 for indices that are all zero, or no phase).
  static double ReciprocalVector(Crystal *phase, const double *hkl, double *normal);

 private:
  void OnDetails(wxCommandEvent &event);
  void OnColour(wxCommandEvent &event);
  void OnColourSpin(wxSpinEvent &event) { OnColour(event); }
  void OnColourScroll(wxScrollEvent &event) { OnColour(event); }
  // Replaces the selected row by a copy of itself and returns the copy.
  HKLPlane *CopySelectedRow(int row);
  // Tells the table that the row's object changed.
  void NotifyRowChanged(int row);
  // Sends the event on to the dialog as a change of the table.
  void PassOnAsTableChange(wxCommandEvent &event);
  void ShowPrototype();

  wxStaticText *labels_[6] = {};  // indices, distance, "Å", " (", "x d)", colour
  nxTextCtrl *hkl_[3] = {};
  nxTextCtrl *distance_ = nullptr;
  nxTextCtrl *multiple_ = nullptr;  // n, the distance in units of d
  wxCheckBox *symmetry_ = nullptr;
  wxButton *bestPlane_ = nullptr;
  nxColourTool colourRow_;
  bool detailsEnabled_ = true;
  bool notifyingRow_ = false;  // set while the table is told of an edited row
  // The last indices that were not all zero, restored when an edit makes
  // them so (such a plane has no normal).
  double lastHkl_[3] = {1.0, 0.0, 0.0};

  wxDECLARE_EVENT_TABLE();
};

class Scene;
// The best-plane button of the lattice-plane and boundary dialogs: fits a
// plane through the shown and selected atoms of `scene` (starting from the
// editor's detail plane, FitPlaneThroughSelection in core/scene/
// SelectionPlane.h with its messages) and gives it to the editor's selected
// row. No selected atom: nothing changes; a plane that is not unique is
// still taken. Returns the fit's result (0 without a scene).
int FitPlaneToSelectedAtoms(Scene *scene, nxDataViewHKLEditor &editor);
