// The "Bonds" page of the Properties dialog.
#pragma once

#include "gui/controls/nxColourTool.h"
#include "gui/controls/nxMaterialTool.h"
#include "gui/style/PropPage.h"

// "Bonds": material, cylinder resolution, bond style, radius, line width
// and colour, shared by every bond specification of every phase.
class DlgBondsPage : public PropPage {
 public:
  DlgBondsPage(wxWindow *parent, nxGLCanvas *view, Scene *scene, wxWindowID id = wxID_ANY,
               const wxPoint &pos = wxDefaultPosition, const wxSize &size = wxDefaultSize,
               long style = wxTAB_TRAVERSAL | wxCLIP_CHILDREN, const wxString &name = "Bonds");
  void ApplyChange(int id);

  void OnBondStyle(wxCommandEvent &event);
  void OnButton(wxCommandEvent &event);
  void OnSpin(wxSpinEvent &event);
  void OnValueChanged(wxCommandEvent &event);

  wxRadioBox *styleBox_ = nullptr;
  nxSpinCtrl *stacksSpin_ = nullptr, *slicesSpin_ = nullptr;
  nxMaterialTool material_;
  nxColourTool colourRow_;
  nxTextCtrl *radiusField_ = nullptr, *widthField_ = nullptr;

  int stacks_ = 0, slices_ = 0, bondStyle_ = 0;
  unsigned char specular_[4] = {0, 0, 0, 0};
  float shininess_ = 0, lineWidth_ = 0, radius_ = 0;
  unsigned char colour_[4] = {0, 0, 0, 0};

 private:
  void LoadCopies();
  wxDECLARE_EVENT_TABLE();
};
