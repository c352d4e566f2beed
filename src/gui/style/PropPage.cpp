// The base of the pages of the Properties dialog.
#include "gui/style/PropPage.h"

#include "gui/view/nxGLCanvas.h"

// The page keeps both pointers as given and does not delete them here; view may be null, which the
// methods below check for.
PropPage::PropPage(wxWindow *parent, nxGLCanvas *view, Scene *scene, wxWindowID id,
                   const wxPoint &pos, const wxSize &size, long style, const wxString &name)
    : wxPanel(parent, id, pos, size, style, name), view_(view), scene_(scene) {}

void PropPage::SetScene(int preview, Scene *scene) {
  preview_ = preview;
  scene_ = scene;
}

// Without a view the factor is 1, which leaves widths multiplied by it unchanged.
int PropPage::LineFactor() const { return view_ ? view_->LineWidthFactor() : 1; }

bool PropPage::MakeCurrent() { return view_ && view_->MakeContextCurrent(); }

// The false argument leaves the background unerased before the repaint.
void PropPage::Redraw() {
  if (view_) view_->Refresh(false);
}
