// The "Overall Appearance" dialog: background colour, lighting (on or off,
// the direction and the ambient and diffuse intensity of the first light),
// depth-cueing (on or off, start and end depth), projection (perspective
// with its viewpoint, or parallel) and the width of the visible region.
//
// With "Preview" checked the page edits the document's current scene and
// every change shows at once; unchecked, it edits a private copy and the
// view shows the last recorded appearance. OK carries the edits into the
// current scene and records an undo entry; Cancel gives the current scene
// the recorded appearance back; "Save as Default" makes the edited
// appearance the default style's. The dialog follows undo and redo.
//
// The document's tool window of kind 6, opened modeless by the main
// window's dialog factory.
#pragma once

#include <wx/panel.h>

#include "base/Object.h"
#include "core/scene/Scene.h"
#include "gui/controls/nxColourTool.h"
#include "gui/controls/nxToolDialog.h"

class Document;
class FogSettingWindow;
class GLCanvasLight;
class nxGLCanvas;
class nxSpinCtrl;
class nxTextCtrl;
class wxCheckBox;
class wxFocusEvent;
class wxRadioButton;
class wxScrollEvent;
class wxSlider;
class wxSpinEvent;
class wxStaticText;

// Carries the appearance of one scene to another: the style's appearance
// (background, depth-cueing, projection, lights) with the lighting switch,
// and the zoom that the visible width sets, so that nothing edited on a
// private copy is lost on OK and Cancel restores all of it. When the
// lighting switch changes and `view` is given, the target's display lists
// are compiled again for it.
void CopyAppearance(Scene &from, Scene &to, nxGLCanvas *view);

// The page with every control of the dialog.
class DlgGeneralPage2 : public wxPanel {
 public:
  // Control ids.
  enum {
    ID_LIGHTING = 11000,
    ID_DEPTH_CUEING = 11001,
    ID_AMBIENT = 11002,
    ID_DIFFUSE = 11003,
    ID_BACKGROUND = 11004,   // the colour row's spin fields
    ID_BACKGROUND_BUTTON = 11005,
    ID_LIGHT_CANVAS = 11006,
    ID_PERSPECTIVE = 11007,
    ID_PARALLEL = 11008,
    ID_WIDTH = 11009,
    ID_VIEWPOINT = 11010,
    ID_FOG_START = 11011,
    ID_FOG_END = 11012,
  };

  DlgGeneralPage2(wxWindow *parent, nxGLCanvas *view, wxWindowID id = wxID_ANY,
                  const wxPoint &pos = wxDefaultPosition, const wxSize &size = wxDefaultSize,
                  long style = wxTAB_TRAVERSAL, const wxString &name = "panel");
  ~DlgGeneralPage2() override;

  // The page's values from the edited scene (at construction).
  void LoadFromStyle();
  // Writes the page's value of control `id` into the edited scene (lights
  // and clear colour from the current scene) and redraws the view.
  void ApplyChange(int id);
  // Preview on: the edited scene is the current scene (a private copy's
  // edits are carried into it first). Off: the edited scene is a private
  // copy and the current scene takes the recorded appearance back.
  void SetPreview(bool on);
  // The light preview on the edited scene's first light, the view set up
  // and redrawn.
  void ShowEditedScene();
  // After an undo or redo: the three scenes taken from the document again
  // and the controls showing the edited scene.
  void Reload(Document *doc, bool preview);

  // The slider position of a viewpoint factor, and the factor of a
  // position (the one inverse of the other for positions -100 to 100).
  static float SliderOfViewpoint(float factor);
  static float ViewpointOfSlider(int position);

  Scene *GetCommitted() const { return committed_.get(); }
  Scene *GetWorking() const { return working_.get(); }
  Scene *GetShown() const { return shown_.get(); }
  bool IsPreviewing() const { return working_.get() == shown_.get(); }
  GLCanvasLight *GetLightCanvas() const { return lightCanvas_; }
  FogSettingWindow *GetFogWindow() const { return fogWindow_; }
  wxCheckBox *GetLightingBox() const { return lighting_; }
  wxCheckBox *GetDepthCueingBox() const { return depthCueing_; }
  nxSpinCtrl *GetAmbientSpin() const { return ambientSpin_; }
  nxSpinCtrl *GetDiffuseSpin() const { return diffuseSpin_; }
  wxRadioButton *GetPerspectiveButton() const { return perspectiveButton_; }
  wxRadioButton *GetParallelButton() const { return parallelButton_; }
  wxSlider *GetSlider() const { return slider_; }
  nxTextCtrl *GetWidthField() const { return widthField_; }
  nxTextCtrl *GetStartField() const { return startField_; }
  nxTextCtrl *GetEndField() const { return endField_; }
  nxColourTool &GetColourRow() { return colourRow_; }
  float GetViewpoint() const { return viewpoint_; }
  float GetWidth() const { return width_; }

  void OnSpin(wxSpinEvent &event);
  void OnColourButton(wxCommandEvent &event);
  void OnProjection(wxCommandEvent &event);
  void OnViewpoint(wxScrollEvent &event);
  void OnLighting(wxCommandEvent &event);
  void OnDepthCueing(wxCommandEvent &event);
  void OnFocusLost(wxFocusEvent &event);

 private:
  // Shows the edited scene's values in every control (the reload).
  void ShowValues();
  // The visible width for the edited scene's zoom; 0 when it has none.
  float WidthOfZoom() const;

  nxGLCanvas *view_;
  wxCheckBox *lighting_ = nullptr;
  wxCheckBox *depthCueing_ = nullptr;
  nxTextCtrl *widthField_ = nullptr;
  nxTextCtrl *startField_ = nullptr;
  nxTextCtrl *endField_ = nullptr;
  wxStaticText *startLabel_ = nullptr;
  wxStaticText *endLabel_ = nullptr;
  FogSettingWindow *fogWindow_ = nullptr;
  nxSpinCtrl *ambientSpin_ = nullptr;
  nxSpinCtrl *diffuseSpin_ = nullptr;
  GLCanvasLight *lightCanvas_ = nullptr;
  wxRadioButton *perspectiveButton_ = nullptr;
  wxRadioButton *parallelButton_ = nullptr;
  wxSlider *slider_ = nullptr;
  nxColourTool colourRow_;

  ObjContainer<Scene> committed_;
  ObjContainer<Scene> working_;
  ObjContainer<Scene> shown_;
  int lightIndex_ = 0;
  unsigned flagCopy_ = 0;  // the depth-cueing and lighting-off bits
  unsigned char background_[4] = {0, 0, 0, 255};
  float width_ = 1.0f;
  int ambient_ = 0;
  int diffuse_ = 0;
  int perspective_ = 0;
  float viewpoint_ = 1.0f;

  wxDECLARE_EVENT_TABLE();
};

class DlgSceneProp : public nxToolDialog {
 public:
  enum { kKind = 6 };
  enum { ID_PREVIEW = 11013 };

  // A child of `view` (the main window's 3D view) for the document it
  // shows, entered into that document's open-dialog slot of kind 6.
  DlgSceneProp(nxGLCanvas *view, wxWindowID id, const wxString &title,
               const wxPoint &pos = wxDefaultPosition, const wxSize &size = wxDefaultSize,
               long style = wxCAPTION | wxCLIP_CHILDREN | wxCLOSE_BOX | wxSYSTEM_MENU |
                            wxRESIZE_BORDER,
               const wxString &name = "dialogBox");

  // Undo and redo (flag bit 0) reload the page; other changes are ignored.
  void OnDocumentChange(unsigned flags) override;

  DlgGeneralPage2 *GetPage() const { return page_; }
  wxCheckBox *GetPreviewBox() const { return preview_; }

  void OnPreview(wxCommandEvent &event);
  void OnOK(wxCommandEvent &event);
  void OnCancel(wxCommandEvent &event);
  void OnSaveAsDefault(wxCommandEvent &event);

 private:
  DlgGeneralPage2 *page_ = nullptr;
  wxCheckBox *preview_ = nullptr;

  wxDECLARE_EVENT_TABLE();
};
