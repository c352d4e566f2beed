// Utilities > Line Profile, Peak Search and Voronoi Integration of Densities:
// the dialogs that ask for their settings. The commands themselves are
// NorixFrame::OnLineProfile and NorixFrame::OnPeakSearch (VolumeUtilities.cpp);
// both work on the grid of the current scene's first phase.
#pragma once

#include <wx/dialog.h>

class nxTextCtrl;
class wxCheckBox;

// "Export Line Profile": the two end points in fractional coordinates and
// the number of samples, bound to the caller's variables (which must outlive
// the dialog); a field commits on Enter, on focus loss or through
// CommitFields. `fieldWidth` is the width of every field in pixels.
class LineProfileDialog : public wxDialog {
 public:
  LineProfileDialog(wxWindow *parent, float *ends, int *points, int fieldWidth);
  // End point p (0 or 1), coordinate k (0 to 2).
  nxTextCtrl *GetEndField(int p, int k) const { return ends_[p][k]; }
  nxTextCtrl *GetPointsField() const { return points_; }
  // Reads every field into its variable, also text typed but not committed.
  void CommitFields();

 private:
  nxTextCtrl *ends_[2][3] = {};
  nxTextCtrl *points_ = nullptr;
};

// "Max. Number of Peaks": the most peaks to list (0 for all) and whether
// negative peaks are searched too.
class PeakSearchDialog : public wxDialog {
 public:
  explicit PeakSearchDialog(wxWindow *parent, int *maxPeaks);
  nxTextCtrl *GetMaxPeaksField() const { return maxPeaks_; }
  wxCheckBox *GetNegativeBox() const { return negative_; }

 private:
  nxTextCtrl *maxPeaks_ = nullptr;
  wxCheckBox *negative_ = nullptr;
};

