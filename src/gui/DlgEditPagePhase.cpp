// The phase page of the Edit Data dialog.
#include "gui/DlgEdit.h"

void DlgEditPage::BuildPhasePage(wxWindow *page) { (void)page; }

void DlgEditPage::UpdatePhasePage() {}
