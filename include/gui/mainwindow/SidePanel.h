// The panel at the side of every main window: a vertical tool bar with the
// eight mouse tools of the 3D view and a notebook with the pages "Tools"
// (how the view rotates), "Style" (what is shown and how, and the buttons of
// the property dialogs) and "Objects" (layer and object views with the
// phase counter).
//
// The panel writes straight into the 3D view's state (tool mode, rotation
// kind, axis choice, animation timer) and into the scene on display (which
// phase is shown). Its visibility checks, the three "Style" selectors and
// the three dialog buttons are the main window's: their events travel up to
// it untouched. The tool, rotation, orientation and phase controls are
// handled here and go no further (the tool ids 200 to 207 are also command
// ids of the main window, which must not see a tool click as its own).
#pragma once

#include <wx/panel.h>

#include "gui/view/MainFrame.h"
#include "gui/tables/nxLayerTreeModel.h"
#include "gui/tables/nxObjTreeModel.h"

class nxGLCanvas;
class nxSelectionCtrl;
class nxTextCtrlT;
class wxBoxSizer;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxCommandEvent;
class wxGridBagSizer;
class wxNotebook;
class wxScrolledWindow;
class wxStaticBoxSizer;
class wxToolBar;

class SidePanel : public wxPanel, public SidePanelLink {
 public:
  // Window ids of the panel's controls.
  enum {
    ID_SHOW_MODELS = 1,       // check boxes, handled by the main window
    ID_SHOW_DOT_SURFACE = 2,
    ID_SHOW_SECTIONS = 3,
    ID_SHOW_ISOSURFACES = 4,
    ID_SURFACE_COLOURING = 5,
    ID_SHOW_SHAPES = 6,
    ID_MODEL_STYLE = 7,       // selectors, handled by the main window
    ID_VOLUMETRIC_STYLE = 8,
    ID_SHAPE_STYLE = 9,
    ID_BOUNDARY = 10,         // dialog buttons, handled by the main window
    ID_ORIENTATION = 11,
    ID_PROPERTIES = 5041,
    ID_DRAG_ANIMATION = 14,   // handled here
    ID_ROTATION_KIND = 15,
    ID_AXIS_CHOICE = 16,
    ID_TOOL_FIRST = 200,      // tool mode = id - ID_TOOL_FIRST
    ID_TOOL_LAST = 207,
    ID_PREVIOUS_PHASE = 208,
    ID_NEXT_PHASE = 209,
    ID_PHASE_FIELD = 210,
  };

  // Builds the tool bar, the three pages and their controls and enters
  // itself into `parts`. The pictures of the tool buttons come from the
  // program folder's "img/"; a missing picture leaves its button blank.
  SidePanel(wxWindow *parent, FrameParts *parts, wxWindowID id, const wxPoint &pos,
            const wxSize &size, long style, const wxString &name);
  ~SidePanel() override;

  // The document the 3D view shows now. With a scene on display the phase
  // counter moves to the first shown phase (it stays where it is when no
  // phase is shown) and reads "current/count"; otherwise it reads "0/0".
  void SetDocument(Document *doc) override;
  // The layer and object trees list the restored scene again; the counter
  // follows its shown phase.
  void SceneReplaced() override;
  // Shows phase `i` alone: the counter reads "i+1/count"; when i is not the
  // current phase, every other phase is hidden, the scene is rebuilt and
  // redrawn, the phase's row of the layer tree is selected and the objects
  // tree shows its atoms, and the main window's summary is brought up to
  // date. Needs a scene on display; an index outside the phase list is
  // ignored.
  void SelectPhase(int i);
  // Sets the model selector to `style` without changing the scene. Choosing
  // the polyhedral model (2) for a scene without bonds says on the status
  // line that bonds are needed first.
  void SetModelStyle(int style) override;
  // Checks, clears, enables and disables the visibility checks and the
  // style selectors for a scene with content flags `content` (bit 0 sites,
  // 1 volumetric data, 2 a second data set, 3 crystal-shape forms) and
  // display flags `display` (XStyle bits).
  void UpdateObjectChecks(unsigned content, unsigned display) override;
  // Makes `mode` (0 rotate .. 7 interfacial angle) the 3D view's mouse
  // tool and toggles its button. The select tool and the measurement tools
  // (1, 4 and above) start from an empty selection: every open document
  // loses its selection (with an undo entry where something was selected)
  // and the view is redrawn.
  void SelectTool(int mode);
  void ShowTool(int mode) override;
  void ShowAxisChoice(int choice) override;

  int GetCurrentPhase() const { return currentPhase_; }
  wxToolBar *GetToolBar() const { return toolBar_; }
  wxNotebook *GetNotebook() const { return notebook_; }
  wxDataViewCtrl *GetLayerView() const { return layerView_; }
  wxDataViewCtrl *GetObjectsView() const { return objectsView_; }
  nxLayerTreeModel *GetLayerModel() const { return layerModel_.get(); }
  nxObjTreeModel *GetObjectsModel() const { return objectsModel_.get(); }

 private:
  void BuildToolBar();
  wxWindow *BuildToolsPage();
  wxWindow *BuildStylePage();
  wxWindow *BuildObjectsPage(int buttonGridWidth);
  // The 3D view of the window, or null.
  nxGLCanvas *Canvas() const;
  // Starts the animation timer for rotation kinds click (1) and random (3),
  // stops it for push (2) and drag (0); the orientation selector is
  // disabled for the random kind only.
  void ApplyRotationKind(int kind);
  void ShowPhaseCounter(int current, int count);
  // The counter moves to the scene's first shown phase (it stays where it
  // is when none is shown); "0/0" without a scene.
  void SetCounterFromScene(Scene *scene);

  void OnTool(wxCommandEvent &event);
  void OnDragOrAnimation(wxCommandEvent &event);
  void OnRotationKind(wxCommandEvent &event);
  void OnAxisChoice(wxCommandEvent &event);
  void OnPreviousOrNextPhase(wxCommandEvent &event);
  void OnPhaseEntered(wxCommandEvent &event);

  FrameParts *parts_;
  wxToolBar *toolBar_ = nullptr;
  wxNotebook *notebook_ = nullptr;
  wxPanel *toolsPage_ = nullptr;
  wxScrolledWindow *stylePage_ = nullptr;
  wxPanel *objectsPage_ = nullptr;
  wxDataViewCtrl *layerView_ = nullptr;
  wxDataViewCtrl *objectsView_ = nullptr;
  wxObjectDataPtr<nxLayerTreeModel> layerModel_;
  wxObjectDataPtr<nxObjTreeModel> objectsModel_;
  wxButton *propertiesButton_ = nullptr;
  wxButton *boundaryButton_ = nullptr;
  wxButton *orientationButton_ = nullptr;
  wxGridBagSizer *buttonGrid_ = nullptr;
  wxButton *nextPhaseButton_ = nullptr;
  wxButton *previousPhaseButton_ = nullptr;
  nxTextCtrlT *phaseField_ = nullptr;
  int currentPhase_ = 0;
  wxChoice *rotationKindChoice_ = nullptr;
  nxSelectionCtrl *axisSelector_ = nullptr;
  wxStaticBoxSizer *rotationBox_ = nullptr;
  nxSelectionCtrl *modelSelector_ = nullptr;
  nxSelectionCtrl *dragSelector_ = nullptr;
  wxCheckBox *checks_[6] = {};
  nxSelectionCtrl *volumetricSelector_ = nullptr;
  nxSelectionCtrl *shapeSelector_ = nullptr;

  wxDECLARE_EVENT_TABLE();
};

// Creates the side panel of a main window inside `pane` (the window's side
// pane) as the toolkit expects it there: id -1, tab traversal and a static
// border, the name "layoutWindow". The panel enters itself into `parts`
// (as its SidePanelLink); the window returned is the SidePanel.
wxWindow *CreateSidePanel(wxWindow *pane, FrameParts *parts);
