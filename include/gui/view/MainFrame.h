// What every main window of the graphical program has, whatever builds its
// menus and tool bar: the record through which its document notebook, 3D
// view and side panel reach each other, its Output page, the list of open
// main windows, and the settings a main window leaves behind when it closes.
//
// The 3D view (nxGLCanvas) and the document notebook (nxNotebook) know the
// main window only through this interface.
#pragma once

#include <vector>

#include <wx/gdicmn.h>
#include <wx/string.h>

#include "gui/common/nxFrame.h"

class Document;
class MainFrame;
class nxGLCanvas;
class nxNotebook;
class wxTextCtrl;

// What the 3D view asks of the side panel of its window.
class SidePanelLink {
 public:
  virtual ~SidePanelLink() = default;
  // The 3D view shows `doc` now (null: nothing).
  virtual void SetDocument(Document *doc) = 0;
  // Shows structural-model style `style` in the panel's style selector.
  virtual void SetModelStyle(int style) { (void)style; }
  // Shows tool `mode` (0 to 7) as the chosen tool button; nothing else.
  virtual void ShowTool(int mode) { (void)mode; }
  // Shows axis choice `choice` (0 free, 1 x, 2 y, 3 z) in the orientation
  // selector; nothing else.
  virtual void ShowAxisChoice(int choice) { (void)choice; }
  // The document on display has another current scene (undo, redo): what
  // the panel lists of it is read again.
  virtual void SceneReplaced() {}
  // Brings the panel's visibility checks in line with a scene's content
  // flags (Crystal::HAS_*) and display flags (XStyle bits).
  virtual void UpdateObjectChecks(unsigned content, unsigned display) {
    (void)content;
    (void)display;
  }
};

// A main window's parts. The main window creates the record and hands its
// address to each part it builds; each part enters itself into its slot.
// None of the pointers owns.
struct FrameParts {
  MainFrame *frame = nullptr;
  nxNotebook *notebook = nullptr;
  nxGLCanvas *canvas = nullptr;
  SidePanelLink *sidePanel = nullptr;
};

class MainFrame : public nxFrame {
 public:
  MainFrame(wxWindow *parent, const wxString &title, const wxPoint &pos, const wxSize &size,
            long style);
  // Leaves the window's state in the program settings (the last main window
  // closed wins): the maximised bit of the window flags and, unless the
  // window is maximised or minimised, its rectangle; the side-panel width
  // and the output-pane height; the 3D view's rotation, translation and
  // zoom steps and its option byte. Hands CurrentFrame and CurrentTextArea
  // to the first main window left open (none: output goes to standard
  // output again).
  ~MainFrame() override;

  // Makes this window the one that output and dialogs refer to.
  void MakeCurrent() override;
  // Showing a window the first time adds it to OpenFrames and makes its 3D
  // view's OpenGL context current, set up for drawing.
  bool Show(bool show = true) override;

  // Brings the window's style controls (menu checks, tool-bar choices) in
  // line with the style of the document on display. A window without such
  // controls does nothing.
  virtual void SyncStyleControls() {}
  // Puts the summary of the scene on display into the "Summary" page, or
  // clears that page when nothing is on display. A window without such a
  // page does nothing.
  virtual void UpdateSummary() {}

  FrameParts *GetParts() { return &parts_; }
  nxGLCanvas *GetCanvas() const { return parts_.canvas; }
  nxNotebook *GetNotebook() const { return parts_.notebook; }
  // The text control of the "Output" page.
  wxTextCtrl *GetOutputText() const { return output_; }

 protected:
  FrameParts parts_;
  // Set by the concrete window when it builds them: the pane that holds the
  // side panel (its width is remembered), the pane that holds the output
  // pages (its height is remembered) and the Output page's text control.
  wxWindow *sidePane_ = nullptr;
  wxWindow *outputPane_ = nullptr;
  wxTextCtrl *output_ = nullptr;
};

// The open main windows in the order they were first shown.
extern std::vector<MainFrame *> OpenFrames;

// Creates the program's first main window (not yet shown) with the title
// "NORIX", at the given place and size.
MainFrame *CreateMainFrame(const wxPoint &pos, const wxSize &size);
