/*
 * Asks in a modal dialog which phases of a scene to keep and removes the others from it. The list
 * has one row per phase in the same order, so a row number is also an index into the scene's
 * phases; both the filling and the removal rely on this. The two select buttons reach the list
 * through a pointer object attached to their event bindings.
 */
#include "gui/tables/SelectDataToRead.h"

#include <wx/button.h>
#include <wx/dataview.h>
#include <wx/dialog.h>
#include <wx/sizer.h>

#include "core/scene/Scene.h"
#include "gui/common/PathText.h"
#include "gui/tables/nxDataPointer.h"

namespace {

// Sets the check of every row of the list the button carries, from the last
// row to the first.
void CheckAll(wxCommandEvent &event, bool on) {
  nxDataPointer *data = static_cast<nxDataPointer *>(event.GetEventUserData());
  if (!data) return;
  wxDataViewListCtrl *list = static_cast<wxDataViewListCtrl *>(data->pointer_);
  for (int row = list->GetItemCount() - 1; row >= 0; row--) list->SetToggleValue(on, row, 0);
}

void OnSelectAll(wxCommandEvent &event) { CheckAll(event, true); }
void OnSelectNone(wxCommandEvent &event) { CheckAll(event, false); }

}  // namespace

void SelectDataToRead(Scene &scene) {
  // The dialog lives on the stack and owns its controls, so the list can still be read after
  // ShowModal has returned.
  wxDialog dialog(nullptr, wxID_ANY, "Select data to read", wxDefaultPosition, wxDefaultSize,
                  wxDEFAULT_DIALOG_STYLE, "dialog");
  wxBoxSizer *box = new wxBoxSizer(wxVERTICAL);
  wxDataViewListCtrl *list = new wxDataViewListCtrl(&dialog, wxID_ANY, wxDefaultPosition,
                                                    wxDefaultSize, wxDV_ROW_LINES);
  list->AppendToggleColumn(" ", wxDATAVIEW_CELL_ACTIVATABLE, wxCOL_WIDTH_DEFAULT, wxALIGN_LEFT,
                           wxDATAVIEW_COL_RESIZABLE);
  list->AppendTextColumn("Title of data", wxDATAVIEW_CELL_INERT, wxCOL_WIDTH_DEFAULT,
                         wxALIGN_LEFT, wxDATAVIEW_COL_RESIZABLE);
  for (unsigned long i = 0; i < scene.phases_.size(); i++) {
    wxVector<wxVariant> row;
    // Just the first phase starts ticked; leaving the dialog without a change drops all the
    // others.
    row.push_back(wxVariant(i == 0));
    row.push_back(wxVariant(FromNarrow(scene.phases_[i]->title_)));
    list->AppendItem(row);
  }
  box->Add(list, 1, wxEXPAND | wxALL, 3);

  wxBoxSizer *buttons = new wxBoxSizer(wxHORIZONTAL);
  wxButton *all = new wxButton(&dialog, wxID_ANY, "Select all");
  wxButton *none = new wxButton(&dialog, wxID_ANY, "Select none");
  // Each binding gets its own nxDataPointer, because wxWidgets deletes the user data along with
  // the binding; a shared object would be deleted twice.
  all->Bind(wxEVT_BUTTON, &OnSelectAll, wxID_ANY, wxID_ANY, new nxDataPointer(list));
  none->Bind(wxEVT_BUTTON, &OnSelectNone, wxID_ANY, wxID_ANY, new nxDataPointer(list));
  buttons->Add(all, 0, wxALL, 10);
  buttons->Add(none, 0, wxALL, 10);
  box->Add(buttons);
  box->Add(new wxButton(&dialog, wxID_OK, "OK"), 0, wxALL, 10);
  dialog.SetSizer(box);

  // Not fitted: the list takes the dialog's default size. However the
  // dialog ends, the checks it shows are used.
  dialog.ShowModal();
  // Going from the last row down keeps the lower indices valid after a removal: with ticks on,
  // off, on, phase 1 goes and row 0 still means phase 0. The signed index lets an empty scene
  // start at -1 and skip the loop. A phase without a row counts as unticked.
  for (long row = static_cast<long>(scene.phases_.size()) - 1; row >= 0; row--)
    if (row >= list->GetItemCount() || !list->GetToggleValue(static_cast<unsigned>(row), 0))
      scene.phases_.remove(static_cast<unsigned long>(row));
}
