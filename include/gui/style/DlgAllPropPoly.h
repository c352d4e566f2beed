// The "Polyhedra" page of the Properties dialog and its strip of style
// pictures.
#pragma once

#include <vector>

#include <wx/bitmap.h>

#include "gui/controls/nxColourTool.h"
#include "gui/controls/nxMaterialTool.h"
#include "gui/style/PropPage.h"

// The six pictures of the polyhedron styles, "img/poly_style_0.png" to
// "img/poly_style_5.png" of the program folder; one that cannot be read
// stays empty. Loaded at start-up.
extern wxBitmap PolyStyleBitmaps[6];
void LoadPolyStyleBitmaps();

// The strip of the six polyhedron-style pictures; a click picks a style.
class PolyModePanel : public wxWindow {
 public:
  PolyModePanel(wxWindow *parent, int *mode, wxWindowID id, const wxPoint &pos = wxDefaultPosition,
                const wxSize &size = wxDefaultSize, long style = wxCLIP_CHILDREN,
                const wxString &name = "Polyhedral style");
  // The style a release at x picks: x / 64, kept within 0..5.
  static int ModeAt(int x);

  void OnPaint(wxPaintEvent &event);
  void OnLeftUp(wxMouseEvent &event);

  int *mode_;
  int markX_ = 0, markY_ = 0;

 private:
  wxDECLARE_EVENT_TABLE();
};

// "Polyhedra": material and opacity, the style strip, the colour of the
// polyhedra around each central atom type, and the edges.
class DlgPolyPage : public PropPage {
 public:
  DlgPolyPage(wxWindow *parent, nxGLCanvas *view, Scene *scene, wxWindowID id = wxID_ANY,
              const wxPoint &pos = wxDefaultPosition, const wxSize &size = wxDefaultSize,
              long style = wxTAB_TRAVERSAL | wxCLIP_CHILDREN, const wxString &name = "Polyhedra");
  void ApplyChange(int id);
  // The index of the chosen central atom type in the scene's atom types,
  // -1 when none is chosen.
  int SelectedType() const;

  void OnEdges(wxCommandEvent &event);
  void OnCentralAtom(wxCommandEvent &event);
  void OnButton(wxCommandEvent &event);
  void OnSpin(wxSpinEvent &event);
  void OnKillFocus(wxFocusEvent &event);

  nxColourTool planeColourRow_;
  nxColourTool edgeColourRow_;
  nxMaterialTool material_;
  nxSpinCtrl *opacitySpin_ = nullptr;
  PolyModePanel *modePanel_ = nullptr;
  wxChoice *centralChoice_ = nullptr;
  wxCheckBox *edgesBox_ = nullptr;
  nxTextCtrl *edgeWidthField_ = nullptr;

  int selected_ = 0;
  int mode_ = 0, edgeMode_ = 0, opacity_ = 0;
  unsigned char planeColour_[4] = {0, 0, 0, 0};
  unsigned char edgeColour_[4] = {0, 0, 0, 0};
  float edgeWidth_ = 0;
  unsigned char specular_[4] = {0, 0, 0, 0};
  float shininess_ = 0;
  // Indexes into the scene's atom types of the types that are the central
  // atom of some polyhedron, in atom-type order.
  std::vector<int> centralTypes_;

 private:
  void LoadCopies();
  wxDECLARE_EVENT_TABLE();
};
