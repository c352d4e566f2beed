// The phase page of the Edit Data dialog: the table of the working phases
// with their placement and orientation (nxDataViewLayerEditor), which keeps
// the dialog's phase selector in step.
#include <wx/sizer.h>

#include "gui/editdata/DlgEdit.h"
#include "gui/editdata/nxDataViewLayerEditor.h"

void DlgEditPage::BuildPhasePage(wxWindow *page) {
  layerEditor_ = new nxDataViewLayerEditor(page, wxID_ANY, templatePhase_.get(),
                                           &working_->phases_, working_.get(), this);
  wxBoxSizer *box = new wxBoxSizer(wxVERTICAL);
  box->Add(layerEditor_, 1, wxEXPAND);
  page->SetSizerAndFit(box);
}

// The current phase's row is selected and its details shown; a phase list
// changed by another page is taken over first.
void DlgEditPage::UpdatePhasePage() {
  if (!layerEditor_) return;
  if (layerEditor_->GetObjects() != &working_->phases_) layerEditor_->UseScene(working_.get());
  layerEditor_->FollowPhaseList();
  layerEditor_->SelectRow(phaseIndex_);
}
