// The base of the pages of the Properties dialog; every page's header
// includes it for the scene, the panel and the controls the pages share.
#pragma once

#include <wx/panel.h>

#include "base/Object.h"
#include "core/scene/Scene.h"

class nxGLCanvas;
// The controls and events the pages declare; each page's source includes
// the headers of those it builds.
class nxSpinCtrl;
class nxTextCtrl;
class wxCheckBox;
class wxChoice;
class wxFocusEvent;
class wxRadioBox;
class wxRadioButton;
class wxSpinEvent;
class wxStaticText;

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
