// The crystal shape page of the Edit Data dialog.
#include "gui/DlgEdit.h"

void DlgEditPage::BuildShapePage(wxWindow *page) { (void)page; }

void DlgEditPage::UpdateShapePage() {}
