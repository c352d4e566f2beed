// The "Sections" page of the Properties dialog and the rebuild of the
// section planes that the Isosurfaces page shares.
#pragma once

#include "gui/style/PropPage.h"

// "Sections": colour scheme, absolute values, recursive colours, the two
// saturation levels (data values and percent), opacity and the cutoff of
// lattice planes.
class DlgSectionPage : public PropPage {
 public:
  DlgSectionPage(wxWindow *parent, nxGLCanvas *view, Scene *scene, wxWindowID id = wxID_ANY,
                 const wxPoint &pos = wxDefaultPosition, const wxSize &size = wxDefaultSize,
                 long style = wxTAB_TRAVERSAL | wxCLIP_CHILDREN, const wxString &name = "Sections");
  void SyncLevels(int id);
  void ApplyChange(int id);
  // The percent of a level over the data range (or of the largest absolute
  // value with absolute values); 0 for an empty range.
  float PercentOf(float value) const;
  float ValueOf(float percent) const;

  void OnScheme(wxCommandEvent &event);
  void OnAbsolute(wxCommandEvent &event);
  void OnRecursive(wxCommandEvent &event);
  void OnKillFocus(wxFocusEvent &event);
  void OnSpin(wxSpinEvent &event);

  wxChoice *schemeChoice_ = nullptr;
  wxCheckBox *absoluteBox_ = nullptr, *recursiveBox_ = nullptr;
  nxTextCtrl *cutoffField_ = nullptr;
  nxTextCtrl *maxValueField_ = nullptr, *minValueField_ = nullptr;
  nxTextCtrl *minPercentField_ = nullptr, *maxPercentField_ = nullptr;
  nxSpinCtrl *opacitySpin_ = nullptr;

  signed char inversion_ = 1;
  short flags_ = 0;
  float maxValue_ = 0, minValue_ = 0, maxPercent_ = 0, minPercent_ = 0, cutoff_ = 0;
  int opacity_ = 0;

 private:
  void SetField(nxTextCtrl *field, float *value, float v);
  wxDECLARE_EVENT_TABLE();
};

// A copy of a section plane with the geometry built on it, so that it is
// drawn as before until the next build.
Slice *CopyWithGeometry(const Slice &plane);
// The section planes of every phase (the six faces of the drawing range
// and the boundary planes) replaced by copies, then the sections built
// again: the planes an undo entry shares keep what they held.
void RebuildSections(Scene &scene);
