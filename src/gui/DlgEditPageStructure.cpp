// The structure parameters page of the Edit Data dialog.
#include "gui/DlgEdit.h"

void DlgEditPage::BuildStructurePage(wxWindow *page) { (void)page; }

void DlgEditPage::UpdateStructurePage() {}
