// The unit cell and space group page of the Edit Data dialog.
#include "gui/DlgEdit.h"

void DlgEditPage::BuildCellPage(wxWindow *page) { (void)page; }

void DlgEditPage::UpdateCellPage() {}
