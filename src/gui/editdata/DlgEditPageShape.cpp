// The crystal shape page of the Edit Data dialog: the crystal forms of the
// current phase in a plane table.
#include <wx/sizer.h>

#include "gui/editdata/DlgEdit.h"
#include "gui/tables/HKLPlaneTable.h"
#include "gui/tables/nxDataViewHKLEditor.h"

namespace {

// The table's window id.
const int kShapeTableId = 31;

}  // namespace

void DlgEditPage::BuildShapePage(wxWindow *page) {
  // A form has a colour of its own (drawn in the custom-colour shape style)
  // and stands for all its symmetry-equivalent planes when its flag says so;
  // fitting a form to selected atoms is not offered.
  const nxListCallbacks callbacks = HKLPlaneTableCallbacks();
  shapeEditor_ = new nxDataViewHKLEditor(
      page, kShapeTableId, &callbacks, templateForm_.get(), &templatePhase_->forms_,
      templatePhase_.get(), nxDataViewHKLEditor::SHOW_COLOUR | nxDataViewHKLEditor::SHOW_SYMMETRY);
  wxBoxSizer *sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(shapeEditor_, 1, wxEXPAND);
  page->SetSizerAndFit(sizer);
}

void DlgEditPage::UpdateShapePage() {
  if (!shapeEditor_) return;
  const bool havePhase =
      phaseIndex_ >= 0 && static_cast<unsigned long>(phaseIndex_) < working_->phases_.size();
  Crystal *phase = havePhase ? working_->phases_[phaseIndex_] : templatePhase_.get();
  shapeEditor_->SetData(&phase->forms_, phase);
}
