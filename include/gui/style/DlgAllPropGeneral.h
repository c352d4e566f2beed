// The "General" page of the Properties dialog.
#pragma once

#include "gui/controls/nxColourTool.h"
#include "gui/controls/nxMaterialTool.h"
#include "gui/style/PropPage.h"

// "General": the unit-cell outline, the compass and the crystal shapes.
class DlgGeneralPage : public PropPage {
 public:
  // `scene` is only the first scene to edit: switching "Preview" changes which scene the pages
  // write into.
  DlgGeneralPage(wxWindow *parent, nxGLCanvas *view, Scene *scene, wxWindowID id = wxID_ANY,
                 const wxPoint &pos = wxDefaultPosition, const wxSize &size = wxDefaultSize,
                 long style = wxTAB_TRAVERSAL, const wxString &name = "General");
  void ApplyChange(int id);

  void OnSpin(wxSpinEvent &event);
  void OnButton(wxCommandEvent &event);
  void OnCompass(wxCommandEvent &event);
  void OnAxisLabels(wxCommandEvent &event);
  void OnEdges(wxCommandEvent &event);
  void OnLineStyle(wxCommandEvent &event);
  void OnCellMode(wxCommandEvent &event);
  // wxWidgets does not pass focus events up from a child to its parent, so losing focus in a width
  // field gets here only when bound or forwarded explicitly.
  void OnKillFocus(wxFocusEvent &event);

  // Held by value, so destroyed before the base window deletes its child controls; the plain
  // control pointers below own nothing and must not be deleted here.
  nxColourTool cellColourRow_;
  wxRadioBox *cellModeBox_ = nullptr;
  wxRadioBox *lineStyleBox_ = nullptr;
  nxTextCtrl *cellWidthField_ = nullptr;
  wxStaticText *cellWidthLabel_ = nullptr;
  wxCheckBox *compassBox_ = nullptr;
  wxCheckBox *axisLabelsBox_ = nullptr;
  nxMaterialTool material_;
  nxColourTool edgeColourRow_;
  wxCheckBox *edgesBox_ = nullptr;
  nxTextCtrl *edgeWidthField_ = nullptr;

  float cellLineWidth_ = 0, edgeLineWidth_ = 0;
  // The axis-label and edge check boxes have no field of their own among these copies.
  int compassMode_ = 0, cellMode_ = 0, cellLineStyle_ = 0;
  unsigned char cellColour_[4] = {0, 0, 0, 0};
  unsigned char edgeColour_[4] = {0, 0, 0, 0};
  unsigned char shapeSpecular_[4] = {0, 0, 0, 0};
  float shapeShininess_ = 0;

 private:
  void LoadCopies();
  // The macro leaves the access level changed, so it stays last.
  wxDECLARE_EVENT_TABLE();
};
