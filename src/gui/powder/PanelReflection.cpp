#include "gui/powder/PanelReflection.h"

#include <cmath>

#include <wx/dataview.h>
#include <wx/sizer.h>

#include "core/diffraction/DataSet.h"
#include "gui/tables/nxDataViewSFEditor.h"
#include "gui/tables/nxVirtualListModel.h"

PanelReflection::PanelReflection(wxWindow *parent, Document *document, wxWindowID id,
                                 const wxPoint &pos, const wxSize &size, long style,
                                 const wxString &name)
    : wxPanel(parent, id, pos, size, style, name), document_(document) {
  editor_ = new nxDataViewSFEditor(this, wxID_ANY, &kSFTableCallbacks, &prototype_,
                                   &reflections_, nullptr, nxDataViewSFEditor::SHOW_POWDER);
  // The table scrolls: it need not be wider than the window it sits in.
  editor_->GetCtrl()->SetMinSize(wxSize(200, 100));
  editor_->SetMinSize(wxSize(200, 100));
  wxBoxSizer *sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(editor_, 1, wxEXPAND | wxALL, 0);
  SetSizer(sizer);
}

PanelReflection::~PanelReflection() {
  // The table outlives this panel's members for a moment: it must see an
  // empty list from now on.
  if (nxVirtualListModel *model = editor_ ? editor_->GetModel() : nullptr)
    model->objects_ = nullptr;
}

double PanelReflection::IntensityScale() const { return editor_->intensityScale_; }

void PanelReflection::Refill(DataSet *set) {
  reflections_.clear();
  editor_->intensityScale_ = 1.0;
  if (set) {
    if (ObsData *obs = set->obsData_.get()) {
      // Without a finite strongest reflection the intensities stay unscaled.
      if (obs->iMaxRefl_ > 0.0 && std::isfinite(100.0 / obs->iMaxRefl_))
        editor_->intensityScale_ = 100.0 / obs->iMaxRefl_;
    }
    for (unsigned long p = 0; p < set->phaseData_.size(); p++) {
      PhaseData *record = set->phaseData_[p];
      for (unsigned long i = 0; i < record->reflections_.size(); i++)
        if (ReflectionPowder *r = dynamic_cast<ReflectionPowder *>(record->reflections_[i]))
          reflections_.add(r);
    }
  }
  // The table's own 2theta order: reflections without a position after
  // the others, by 1/d; equal ones keep the phase order.
  SFSortColumn(&reflections_, nxDataViewSFEditor::COL_TWO_THETA, false);
  editor_->SetData(&reflections_, editor_);
}

wxString PanelReflection::CellText(unsigned row, unsigned column) {
  wxVariant value;
  if (row >= reflections_.size()) return wxString();
  SFCellText(reflections_[row], static_cast<ReflectionTableOwner *>(editor_), value, row,
             column);
  return value.GetString();
}
