// The control panel of the 2D slice window: the mouse and wheel tools of the
// canvas, the information about the slice on display with "Slice...", and
// the pages "General" (background, bird's-eye view, grid edges, colour
// scheme, saturation levels) and "Contours" (levels and line styles).
//
// The panel keeps its own copy of every display setting and mirrors each
// change into the SliceProp of the canvas's current slice; it regenerates
// the slice through the core and turns the values into colour-ramp
// coordinates. It works on the scene the canvas holds, never on whatever
// the document has made current since.
#pragma once

#include <wx/panel.h>

#include "core/model/SliceProp.h"
#include "gui/slice/SliceControls.h"

class Document;
class Scene;
class Slice;
class nx2DCanvas;
class nxColourButton;
class nxTextCtrl;
class wxBoxSizer;
class wxCheckBox;
class wxChoice;
class wxNotebook;
class wxSimplebook;
class wxStaticBoxSizer;
class wxStaticText;
class wxToolBar;

// A page of the panel's notebook. Its fields' commits reach the panel as
// the value-changed events they send, which travel up through the page.
class nx2DTabPage : public wxPanel {
 public:
  nx2DTabPage(wxWindow *parent, wxWindowID id);
};

class nx2DPanel : public wxPanel, public SliceControls {
 public:
  enum {
    ID_BIRDS_EYE = 10,
    ID_SLICE = 11,
    ID_NEW_SLICE = 12,
    // 20 to 26: the tools (SliceControls)
    ID_FILL = 27,
    ID_GRID = 28,
    ID_SCHEME = 29,
    ID_ABSOLUTE = 30,
    ID_RECURSIVE = 31,
    ID_SAT_MAX = 32,
    ID_SAT_MIN = 33,
    ID_SAT_MIN_PERCENT = 34,
    ID_SAT_MAX_PERCENT = 35,
    ID_CONTOURS = 36,
    ID_CONTOUR_KIND = 37,
    ID_CONTOUR_MAX = 38,
    ID_CONTOUR_MIN = 39,
    ID_CONTOUR_INTERVAL = 40,
    ID_LOG_A = 41,
    ID_LOG_B = 42,
    ID_LOG_NMIN = 43,
    ID_LOG_NMAX = 44,
    ID_LOG_STEP = 45,
    ID_Z_SCALE = 46,
    ID_GRID_WIDTH = 47,
    ID_L1_WIDTH = 48,
    ID_L2_WIDTH = 49,
    ID_BACKGROUND = 51,
    ID_GRID_COLOUR = 52,
    ID_L1_COLOUR = 53,
    ID_L2_COLOUR = 54,
  };

  // Takes its first values from `scene` (the scene the window's canvas
  // holds); builds the controls. Nothing is generated until LoadFromSlice.
  nx2DPanel(wxWindow *parent, wxWindowID id, Document *document, Scene *scene,
            const wxPoint &pos, const wxSize &size, long style, const wxString &name);

  void SetCanvas(nx2DCanvas *canvas) { canvas_ = canvas; }
  // Every control from the canvas's current slice; a slice that was never
  // generated (one read from a file) gets its frame and mesh first.
  void LoadFromSlice();
  // Regenerates the current slice and its texts, then the colour range.
  void UpdateSlice() override;
  // Keeps saturation values and percentages consistent and renormalises
  // the slice's colour coordinates; `trigger` is 0, 1 or the id (32 to 35)
  // of the saturation field that changed.
  void UpdateColorRange(int trigger);
  // "Create New Slice": the modal slice dialog; on OK the new slice takes
  // the panel's settings and becomes the canvas's slice.
  void CreateNewSlice();
  // Selects tool `id` of the tool bar as if it had been clicked.
  void SelectTool(int id) override;

  float SatMaxPercent() const override { return satMaxPercent_; }
  unsigned char DisplayFlags() const { return displayFlags_; }
  unsigned char &ModeFlags() { return modeFlags_; }

  // What a field's focus loss commits (public for the tests, which commit
  // a typed value as leaving the field does).
  void CommitField(int id);
  nxTextCtrl *Field(int id) const;
  wxCheckBox *CheckBox(int id) const;
  wxChoice *SchemeChoice() const { return schemeChoice_; }
  wxChoice *ContourChoice() const { return contourChoice_; }
  wxToolBar *GetToolBar() const { return toolBar_; }
  const wxString InfoText(int line) const;

  void OnTool(wxCommandEvent &event);
  void OnColour(wxCommandEvent &event);
  void OnCheckBox(wxCommandEvent &event);
  void OnChoice(wxCommandEvent &event);
  void OnSliceButton(wxCommandEvent &event);
  void OnNewSlice(wxCommandEvent &event);

  // The panel's record (see the window's description of each).
  float satMaxPercent_ = 100.0f;
  float satMinPercent_ = 0.0f;
  unsigned char displayFlags_ = SliceProp::FILL;
  unsigned char modeFlags_ = 0;
  signed char colorSign_ = 1;
  float satMax_ = 0.0f, satMin_ = 0.0f;
  float contourMin_ = 0.0f, contourMax_ = 1.0f, contourInterval_ = 0.5f;
  int logNMin_ = -1, logNMax_ = 2, logStep_ = 5;
  float logB_ = 10.0f, logA_ = 1.0f;
  float zScale_ = 1.0f;
  float gridWidth_ = 1.0f, line1Width_ = 1.0f, line2Width_ = 1.0f;
  bool paramsChanged_ = false;
  unsigned char colours_[4][3] = {};  // background, grid edges, L1, L2

 private:
  // The steps of the constructor: the saturation levels, widths and
  // colours from the scene's first 2D slice (or the defaults), then the
  // controls; the pages' fields are `fieldUnit` pixels per width unit.
  void TakeStartValues(const Scene *scene);
  void BuildToolBar();
  wxStaticBoxSizer *BuildInfoBox();
  wxWindow *BuildGeneralPage(int fieldUnit);
  wxWindow *BuildContoursPage(int fieldUnit);

  Scene *GetScene() const;
  Slice *CurrentSlice() const;
  void MirrorDisplayFlags();
  void ShowContourGroup(bool logarithmic);
  void SetDistanceText(const Slice &slice);
  void Refresh2D();
  void Set(int id, double value);

  Document *document_;
  nx2DCanvas *canvas_ = nullptr;
  wxToolBar *toolBar_ = nullptr;
  wxStaticText *millerText_ = nullptr, *distanceText_ = nullptr, *zMinText_ = nullptr,
               *zMaxText_ = nullptr;
  wxNotebook *notebook_ = nullptr;
  wxChoice *schemeChoice_ = nullptr, *contourChoice_ = nullptr;
  // The fields of linear levels (page 0) and of logarithmic ones (page 1).
  wxSimplebook *levelBook_ = nullptr;
  nxColourButton *colourButtons_[4] = {};

  wxDECLARE_EVENT_TABLE();
};
