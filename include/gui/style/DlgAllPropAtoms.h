// The "Atoms" page of the Properties dialog.
#pragma once

#include "gui/controls/nxColourTool.h"
#include "gui/controls/nxMaterialTool.h"
#include "gui/style/PropPage.h"

// "Atoms": material, sphere resolution, balls or displacement ellipsoids,
// radii, the radius and colour of each atom type, labels.
class DlgAtomsPage : public PropPage {
 public:
  DlgAtomsPage(wxWindow *parent, nxGLCanvas *view, Scene *scene, wxWindowID id = wxID_ANY,
               const wxPoint &pos = wxDefaultPosition, const wxSize &size = wxDefaultSize,
               long style = wxTAB_TRAVERSAL, const wxString &name = "Atoms");
  void ApplyChange(int id);
  // Shows the ball or the ellipsoid controls enabled.
  void EnableStyleControls();

  void OnPrincipalEllipses(wxCommandEvent &event);
  void OnHideNonBonding(wxCommandEvent &event);
  void OnEnantiomorph(wxCommandEvent &event);
  void OnAtomStyle(wxCommandEvent &event);
  void OnRadiiType(wxCommandEvent &event);
  void OnIsotropicRadii(wxCommandEvent &event);
  void OnAtomType(wxCommandEvent &event);
  void OnLabelType(wxCommandEvent &event);
  void OnButton(wxCommandEvent &event);
  void OnSpin(wxSpinEvent &event);
  void OnKillFocus(wxFocusEvent &event);

  nxSpinCtrl *stacksSpin_ = nullptr, *slicesSpin_ = nullptr, *probabilitySpin_ = nullptr;
  wxRadioButton *ballsButton_ = nullptr, *ellipsoidsButton_ = nullptr;
  wxChoice *radiiTypeChoice_ = nullptr, *isotropicChoice_ = nullptr;
  wxCheckBox *principalBox_ = nullptr, *hideNonBondingBox_ = nullptr;
  nxTextCtrl *outlineField_ = nullptr;
  wxChoice *atomTypeChoice_ = nullptr;
  nxTextCtrl *radiusField_ = nullptr;
  wxCheckBox *enantiomorphBox_ = nullptr;
  wxStaticText *radiiTypeLabel_ = nullptr, *probabilityLabel_ = nullptr, *outlineLabel_ = nullptr;
  wxChoice *labelTypeChoice_ = nullptr;
  nxTextCtrl *labelOffsetField_ = nullptr;
  nxMaterialTool material_;
  nxColourTool typeColourRow_;

  int selected_ = 0;  // the atom type of the "Radius and color" box
  int radiiType_ = 0, stacks_ = 0, slices_ = 0, probability_ = 0, ellipsoids_ = 0,
      principal_ = 0;
  unsigned char typeColour_[4] = {0, 0, 0, 255};
  float outlineWidth_ = 0, typeRadius_ = 0, labelOffset_ = 0;
  bool anisotropic_ = false;
  unsigned char specular_[4] = {0, 0, 0, 0};
  float shininess_ = 0;

 private:
  void LoadCopies();
  wxDECLARE_EVENT_TABLE();
};
