// The volumetric data page of the Edit Data dialog.
#include "gui/DlgEdit.h"

void DlgEditPage::BuildVolumetricPage(wxWindow *page) { (void)page; }

void DlgEditPage::UpdateVolumetricPage() {}
