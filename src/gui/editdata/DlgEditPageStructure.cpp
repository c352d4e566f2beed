// The structure parameters page of the Edit Data dialog: the site editor
// over the current phase of the working copy.
#include <wx/notebook.h>
#include <wx/sizer.h>

#include "gui/editdata/DlgEdit.h"
#include "gui/tables/nxDataViewStrucEditor.h"

// Creates the site table on the first phase, or on null when there is none, and later points it at
// whichever phase is current. While the table pointer is null, updating and importing do nothing.
// An import runs inside the table, then refreshes the pages.
void DlgEditPage::BuildStructurePage(wxWindow *page) {
  Scene *work = GetWorkingScene();
  Crystal *first = work && !work->phases_.empty() ? work->phases_[0] : nullptr;
  structureEditor_ = new nxDataViewStrucEditor(
      page, wxID_ANY, &nxDataViewStrucEditor::kCallbacks, GetEditSite(),
      first ? &first->sites_ : nullptr, first, work);
  wxBoxSizer *box = new wxBoxSizer(wxVERTICAL);
  box->Add(structureEditor_, 1, wxEXPAND);
  page->SetSizerAndFit(box);
  Bind(wxEVT_BUTTON, &DlgEditPage::OnImportSites, this, nxDataViewStrucEditor::ID_IMPORT);
}

void DlgEditPage::UpdateStructurePage() {
  if (!structureEditor_) return;
  Scene *work = GetWorkingScene();
  const int i = GetCurrentPhase();
  // The sign is tested before the cast, because -1 would turn into a huge unsigned index; without
  // a valid phase the table gets null for both arguments.
  Crystal *phase = work && i >= 0 && static_cast<unsigned long>(i) < work->phases_.size()
                       ? work->phases_[static_cast<unsigned long>(i)]
                       : nullptr;
  structureEditor_->SetData(phase ? &phase->sites_ : nullptr, phase);
}

void DlgEditPage::OnImportSites(wxCommandEvent &) {
  if (!structureEditor_) return;
  structureEditor_->ImportSites();
  // Runs whatever the import did, since its outcome is not looked at here.
  UpdatePages();
}
