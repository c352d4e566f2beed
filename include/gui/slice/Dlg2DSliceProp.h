// The plane of a 2D slice: Miller indices and distance, as a plane in a
// bounding box, a plane spanned by two vectors, or a projection along [hkl]
// over a range of distances; with a best-plane fit to the selected atoms
// and the plane perpendicular to the 3D view's direction.
//
// Two forms: "Slice Properties" (non-modal, edits the slice on display and
// asks the panel to regenerate it on Apply and OK) and "Create New Slice"
// (modal; OK makes a new slice, which the panel takes over). The dialog
// holds counted references to its scene and slice, so an undo or redo of
// the document while it is open leaves nothing dangling.
#pragma once

#include <wx/dialog.h>

#include "base/Vector.h"

class Scene;
class Slice;
class SliceControls;
class nxTextCtrl;
class wxBoxSizer;
class wxChoice;
class wxStaticBoxSizer;
class wxStaticText;
class wxTextCtrl;

class Dlg2DSliceProp : public wxDialog {
 public:
  enum {
    ID_STYLE = 1,
    ID_D = 3,
    ID_ANGSTROM = 4,
    ID_END_D = 5,
    ID_END_ANGSTROM = 6,
    ID_BEST_PLANE = 7,
    ID_ORIENTATION = 8,
    ID_PHASE = 9,
  };

  // `slice` null makes the "Create New Slice" form. `modeFlags` is the
  // panel's mode byte, which the style choice changes at once.
  Dlg2DSliceProp(wxWindow *parent, wxWindowID id, Scene *scene, Slice *slice,
                 unsigned char *modeFlags, const wxString &title, const wxPoint &pos,
                 const wxSize &size, long style, const wxString &name);
  ~Dlg2DSliceProp() override;

  // Checks the definition with the core and writes it into the slice (a new
  // one in the create form). False when the core refused it (it has said
  // why); nothing is written then.
  bool ApplyToSlice();
  // The slice edited or made; null in the create form before OK.
  Slice *GetSlice() const { return slice_.get(); }

  // The style choice as if the user had chosen item `s`.
  void SetStyle(int s);
  nxTextCtrl *Field(int id) const;
  wxChoice *StyleChoice() const { return styleChoice_; }
  // Fits the plane to the selected atoms of the scene (the best-plane
  // button); returns the fit's result code.
  int BestPlane();
  // Takes the plane perpendicular to the scene's viewing direction.
  void CurrentOrientation();

  void OnPhase(wxCommandEvent &event);
  void OnStyle(wxCommandEvent &event);
  void OnBestPlane(wxCommandEvent &event);
  void OnOrientation(wxCommandEvent &event);
  void OnApply(wxCommandEvent &event);
  void OnOK(wxCommandEvent &event);
  void OnCancel(wxCommandEvent &event);
  void OnClose(wxCloseEvent &event);
  void OnValueChanged(wxCommandEvent &event);

  // The plane block h, k, l, D (units of d), normal (3), distance in
  // angstrom; the six range values; the projection end; the centre.
  double plane_[8];
  float rangeValues_[6];
  double projectionEndD_ = 1.0;
  double projectionEndA_ = 1.0;
  double projectionCenter_[3] = {0.5, 0.5, 0.5};
  int phaseIndex_ = 0;

 private:
  // The reciprocal-lattice vector of the current indices (Cartesian) and
  // its length.
  double Reciprocal(double *g) const;
  // Fills the fields of V1 and V2.
  void ShowVectors(const double *v1, const double *v2);
  void SetField(int id, double value);
  void ApplyModeLayout(int s);
  // When V1 and V2 of the range values do not span the plane of the
  // indices, they become the vectors proposed for it (true); a pair that
  // does, the user's own included, is kept (false).
  bool ProposeVectors();

  ObjContainer<Scene> scene_;
  ObjContainer<Slice> slice_;
  SliceControls *panel_;
  unsigned char *modeFlagsPtr_;
  bool createForm_;
  wxChoice *styleChoice_ = nullptr;
  wxStaticText *distanceLabel_ = nullptr;
  wxTextCtrl *phaseTitle_ = nullptr;
  wxBoxSizer *toRow_ = nullptr;
  wxBoxSizer *planeSizer_ = nullptr;
  wxStaticBoxSizer *vectorsBox_ = nullptr, *rangesBox_ = nullptr;
  wxBoxSizer *top_ = nullptr;
  nxTextCtrl *hklFields_[3] = {}, *vectorFields_[6] = {}, *rangeFields_[6] = {};
 public:
  nxTextCtrl *HklField(int k) const { return hklFields_[k]; }
  nxTextCtrl *VectorField(int k) const { return vectorFields_[k]; }
 private:

  wxDECLARE_EVENT_TABLE();
};
