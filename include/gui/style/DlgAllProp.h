// The "Properties" dialog of a document: a notebook of six pages (General,
// Atoms, Bonds, Polyhedra, Isosurfaces, Sections) that set how the current
// scene is drawn, a "Preview" check box and the buttons "&Cancel", "&OK"
// and "&Save as Default".
//
// The pages write into the edited scene. While "Preview" is checked that is
// the document's current scene itself, so every change is drawn at once;
// unchecked, it is a private clone and the current scene shows the state of
// the latest undo entry again. OK carries the edits into the current scene
// and records one undo entry; Cancel (also the close box and Escape)
// returns the current scene to the latest undo entry. The pages never
// change an object that an undo entry may share: they write plain style
// values or go through the scene's update operations, which replace the
// objects by copies first.
#pragma once

#include <vector>

#include <wx/bitmap.h>
#include <wx/panel.h>

#include "base/Object.h"
#include "base/Vector.h"
#include "core/scene/Scene.h"
#include "core/volume/IsoLevel.h"
#include "gui/controls/nxColourTool.h"
#include "gui/tables/nxDataViewEditList.h"
#include "gui/controls/nxDialog.h"
#include "gui/controls/nxMaterialTool.h"

class Document;
class nxGLCanvas;
class nxSpinCtrl;
class nxTextCtrl;
class wxActivateEvent;
class wxCheckBox;
class wxChoice;
class wxFocusEvent;
class wxNotebook;
class wxRadioBox;
class wxRadioButton;
class wxSpinEvent;
class wxStaticText;
struct FrameParts;

// What the six pages share: the main window's 3D view, a counted reference
// to the scene they write into and the preview flag.
class PropPage : public wxPanel {
 public:
  PropPage(wxWindow *parent, nxGLCanvas *view, Scene *scene, wxWindowID id, const wxPoint &pos,
           const wxSize &size, long style, const wxString &name);
  // Later writes go to `scene`; the controls keep what they show.
  virtual void SetScene(int preview, Scene *scene);
  Scene *GetScene() const { return scene_.get(); }
  int GetPreview() const { return preview_; }

 protected:
  // The 3D view's line-width multiplier for the display lists.
  int LineFactor() const;
  bool MakeCurrent();
  // The 3D view repaints without erasing.
  void Redraw();

  nxGLCanvas *view_;
  ObjContainer<Scene> scene_;
  int preview_ = 1;
};

// "General": the unit-cell outline, the compass and the crystal shapes.
class DlgGeneralPage : public PropPage {
 public:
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
  void OnKillFocus(wxFocusEvent &event);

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
  int compassMode_ = 0, cellMode_ = 0, cellLineStyle_ = 0;
  unsigned char cellColour_[4] = {0, 0, 0, 0};
  unsigned char edgeColour_[4] = {0, 0, 0, 0};
  unsigned char shapeSpecular_[4] = {0, 0, 0, 0};
  float shapeShininess_ = 0;

 private:
  void LoadCopies();
  wxDECLARE_EVENT_TABLE();
};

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

// The table of isosurface levels with the detail controls of the selected
// level (mode, value, two opacities, colour). Edits replace the level by a
// copy first and then reach the page as a ValueChangedEvent.
class nxDataViewIsoEditor : public nxDataViewEditList {
 public:
  enum { ID_MODE = 1, ID_LEVEL = 11506, ID_OPACITY1 = 11507, ID_OPACITY2 = 11508 };
  nxDataViewIsoEditor(wxWindow *parent, wxWindowID id, IsoLevel *prototype,
                      ObjVector<IsoLevel> *levels, Scene *owner);

  void EnableDetails(bool enable) override;
  void RefreshDetails(int mode) override;
  // The data take both signs, so the mode can be chosen.
  bool ModeChoosable() const;

  void OnColourOrOpacity(wxCommandEvent &event);
  void OnSpin(wxSpinEvent &event);
  void OnLevelOrMode(wxCommandEvent &event);

  wxChoice *modeChoice_ = nullptr;
  wxStaticText *levelLabel_ = nullptr;
  nxTextCtrl *levelField_ = nullptr;
  wxStaticText *opacityLabel1_ = nullptr, *opacityLabel2_ = nullptr;
  nxSpinCtrl *opacity1_ = nullptr, *opacity2_ = nullptr;
  nxColourTool colourRow_;
  int opacity1Value_ = 127, opacity2Value_ = 255;
  unsigned char colourBytes_[4] = {0, 0, 0, 255};

 private:
  IsoLevel &Template() { return *static_cast<IsoLevel *>(prototype_); }
  // Replaces row `row` by a copy of its level and returns the copy.
  IsoLevel *CopyRow(int row);
  void SendToPage(int id);
  wxDECLARE_EVENT_TABLE();
};

// "Isosurfaces": material, drawing order, the level table and the
// colouring of the surfaces by a second grid.
class DlgIsosurfPage : public PropPage {
 public:
  DlgIsosurfPage(wxWindow *parent, nxGLCanvas *view, Scene *scene, Scene *shown,
                 wxWindowID id = wxID_ANY, const wxPoint &pos = wxDefaultPosition,
                 const wxSize &size = wxDefaultSize, long style = wxTAB_TRAVERSAL | wxCLIP_CHILDREN,
                 const wxString &name = "Isosurfaces");
  // New edited and shown scenes; the table shows the edited scene's levels.
  void SetScenes(Scene *edited, Scene *shown);
  void SetScene(int preview, Scene *scene) override;
  void UpdateLevelRange();
  void UpdateLevelValues();
  void ApplyChange(int id);
  bool Previewing() const { return scene_.get() == shown_.get(); }

  void OnAnyChange(wxCommandEvent &event);
  void OnSpin(wxSpinEvent &event);

  nxMaterialTool material_;
  wxStaticText *dataMinLabel_ = nullptr, *dataMaxLabel_ = nullptr;
  wxStaticText *colourMinLabel_ = nullptr, *colourMaxLabel_ = nullptr;
  wxCheckBox *frontToBackBox_ = nullptr, *inverseBox_ = nullptr;
  nxTextCtrl *maxPercentField_ = nullptr, *minPercentField_ = nullptr;
  nxTextCtrl *minValueField_ = nullptr, *maxValueField_ = nullptr;
  nxDataViewIsoEditor *editor_ = nullptr;

  ObjContainer<Scene> shown_;
  IsoLevel template_;
  unsigned char specular_[4] = {0, 0, 0, 0};
  float shininess_ = 0;
  float maxPercent_ = 100, minPercent_ = 0, maxValue_ = 0, minValue_ = 0;

 private:
  wxDECLARE_EVENT_TABLE();
};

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

class DlgAllProp : public nxDialog {
 public:
  // The document's tool-window kind of this dialog.
  enum { kKind = 9 };
  enum { PAGE_GENERAL, PAGE_ATOMS, PAGE_BONDS, PAGE_POLYHEDRA, PAGE_ISOSURFACES, PAGE_SECTIONS,
         PAGE_COUNT };
  enum { ID_PREVIEW = 0 };

  // A child of the main window's 3D view, for the document it shows,
  // entered into the document's open-dialog slot of kind 9.
  DlgAllProp(FrameParts *parts, wxWindowID id, const wxString &title, const wxPoint &pos,
             const wxSize &size,
             long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxCLIP_CHILDREN,
             const wxString &name = "dialogBox");
  ~DlgAllProp() override;

  // Shows page `index` (PAGE_*); other values do nothing.
  void SelectPage(int index);
  int GetSelectedPage() const;

  // Copies what the pages edit from `from` to `to`: the property part of
  // the style and, between two scenes, the level list, the atom types and
  // each phase's sites, bond specifications and section lists (shared).
  static void CopyProperties(Scene &from, Scene &to);
  void SetPreview(bool on);
  bool IsPreview() const { return working_.get() == shown_.get(); }

  // Changes elsewhere do not reach the dialog: it keeps its scenes.
  void OnDocumentChange(unsigned flags) override { (void)flags; }

  void OnPreview(wxCommandEvent &event);
  void OnOK(wxCommandEvent &event);
  void OnCancel(wxCommandEvent &event);
  void OnSaveAsDefault(wxCommandEvent &event);
  void OnActivate(wxActivateEvent &event);

  Scene *GetCommitted() const { return committed_.get(); }
  Scene *GetWorking() const { return working_.get(); }
  Scene *GetShown() const { return shown_.get(); }

  FrameParts *parts_;
  wxNotebook *notebook_ = nullptr;
  DlgGeneralPage *general_ = nullptr;
  DlgAtomsPage *atoms_ = nullptr;
  DlgBondsPage *bonds_ = nullptr;
  DlgPolyPage *poly_ = nullptr;
  DlgIsosurfPage *isosurf_ = nullptr;
  DlgSectionPage *sections_ = nullptr;
  wxCheckBox *previewBox_ = nullptr;

 private:
  // Isosurfaces of the shown scene again, the display lists of the
  // document's current scene, and a repaint.
  void RefreshView();
  void HandPages();

  ObjContainer<Scene> committed_;
  ObjContainer<Scene> working_;
  ObjContainer<Scene> shown_;

  wxDECLARE_EVENT_TABLE();
};

// A copy of a section plane with the geometry built on it, so that it is
// drawn as before until the next build.
Slice *CopyWithGeometry(const Slice &plane);
// The section planes of every phase (the six faces of the drawing range
// and the boundary planes) replaced by copies, then the sections built
// again: the planes an undo entry shares keep what they held.
void RebuildSections(Scene &scene);
