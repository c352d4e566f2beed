// The base of the document's modeless tool dialogs that belong to a main
// window's 3D view: the dialog is a child of the view, serves the document
// the view shows when it is made, registers itself in that document's
// open-dialog slot of its kind and leaves the slot when it goes. When it
// becomes active while the view shows another document, the view's window
// brings the dialog's document on display.
#pragma once

#include "gui/controls/nxDialog.h"

class nxGLCanvas;
class wxActivateEvent;

class nxToolDialog : public nxDialog {
 public:
  nxToolDialog(nxGLCanvas *view, int kind, wxWindowID id, const wxString &title,
               const wxPoint &pos, const wxSize &size, long style, const wxString &name);
  // Leaves the slot when the window goes without closing first (with its
  // main window).
  ~nxToolDialog() override;

  nxGLCanvas *GetView() const { return view_; }

 protected:
  nxGLCanvas *view_;
  int kind_;

 private:
  void OnActivate(wxActivateEvent &event);
};
