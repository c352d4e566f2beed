/*
 * Edits symmetry operations kept as 4 by 4 matrices: a grid of text fields bound to one working
 * matrix sits above a table that shows each operation as text. RefreshDetails copies the selected
 * operation into the fields, and a ValueChangedEvent runs CommitWorking, which puts a clone of the
 * working matrix into the selected row. The top three rows of a matrix hold the rotation and the
 * translation, and element (3, 3) holds the time reversal. With editable_ false, adding, deleting,
 * clearing and committing all return before they touch the list.
 */
#include "gui/tables/nxDataViewSymEditor.h"

#include <string>

#include <wx/button.h>
#include <wx/gbsizer.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include "base/SymOpText.h"
#include "core/util/IO.h"
#include "gui/common/Events.h"
#include "gui/common/PathText.h"
#include "gui/controls/nxTextCtrl.h"

namespace {

// Cells are shown only: typing into them changes nothing.
bool RefuseEdit(VectorBase *, void *, const wxVariant &, unsigned, unsigned) { return false; }
// The rows keep the order of the operations.
void KeepOrder(VectorBase *, int, bool) {}

}  // namespace

// The entries are positional, so their order has to match the members of nxListCallbacks.
const nxListCallbacks kSymOpTableCallbacks = {SymOpCellText, RefuseEdit, KeepOrder, nullptr};

// Column 0 shows the row number counted from 1, columns 1 to 3 show matrix rows 0 to 2 as
// coordinates, column 4 the time reversal, and columns 5 to 7 matrix rows 0 to 2 again as moments.
// Column 6, for example, reads matrix row 6 - 5 = 1.
void SymOpCellText(Object *object, void *, wxVariant &value, unsigned row, unsigned column) {
  const MatrixD *op = dynamic_cast<const MatrixD *>(object);
  // The cast gives null for a null object and for one that is not a MatrixD. The size test is
  // needed because element (3, 3) is read below.
  if (!op || op->Dim(0) < 4 || op->Dim(1) < 4) {
    value = wxString();
    return;
  }
  std::string text;
  if (column == 0) {
    text = std::to_string(row + 1);
  } else if (column <= 3) {
    op->Row2String(static_cast<int>(column) - 1, text, SymOpText::kXYZ, 1.0);
  } else if (column == 4) {
    // The plus flag prints a sign on positive values too, so 1 appears as "+1" beside "-1".
    IO::Sprintf(text, "%+g", (*op)(3, 3));
  } else if (column <= 7) {
    // A moment is an axial vector that time reversal turns over.
    op->Row2String(static_cast<int>(column) - 5, text, SymOpText::kMxMyMz, op->Determinant());
  }
  value = FromNarrow(text);
}

// Each field is given the address of its own element of *working, so that matrix has to stay in
// place for as long as the fields exist.
nxDataViewSymEditor::nxDataViewSymEditor(wxWindow *parent, wxWindowID id,
                                         const nxListCallbacks *callbacks, Matrix4D *working,
                                         ObjVector<MatrixD> *ops, Crystal *phase, bool editable)
    : nxDataViewEditList(parent, id, callbacks, working, ops, phase, 0), editable_(editable) {
  const int u = GetCharWidth();
  // wxTE_PROCESS_ENTER hands the Enter key to the field as an event instead of to the default
  // button of a dialog.
  const long style = wxTE_PROCESS_ENTER | wxTE_CENTRE | (editable ? 0 : wxTE_READONLY);
  wxGridBagSizer *grid = new wxGridBagSizer(2, 0);
  grid->Add(new wxStaticText(this, wxID_ANY, _("Rotation matrix (W)")), wxGBPosition(0, 0),
            wxGBSpan(1, 3), wxALIGN_CENTER);
  grid->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_VERTICAL),
            wxGBPosition(0, 3), wxGBSpan(4, 1), wxEXPAND | wxLEFT | wxRIGHT, 4);
  grid->Add(new wxStaticText(this, wxID_ANY, _("Translation vector (w)")), wxGBPosition(0, 4),
            wxDefaultSpan, wxALIGN_CENTER);
  // Translation fields (j = 3) go to grid column 4, because column 3 holds the vertical line.
  // Matrix row i sits in grid row i + 1, below the headings.
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 4; j++) {
      nxTextCtrl *f = new nxTextCtrl(this, wxID_ANY, &(*working)(i, j), j < 3 ? -1 : 6,
                                     wxDefaultPosition, wxSize((j < 3 ? 6 : 12) * u, -1), style);
      fields_[i][j] = f;
      grid->Add(f, wxGBPosition(i + 1, j < 3 ? j : 4), wxDefaultSpan, wxALIGN_CENTER);
    }
  }
  grid->Add(new wxStaticLine(this, wxID_ANY), wxGBPosition(4, 0), wxGBSpan(1, 5),
            wxEXPAND | wxTOP | wxBOTTOM, 2);
  timeReversalLabel_ = new wxStaticText(this, wxID_ANY, _("Time reversal (t)"));
  timeReversal_ = new nxTextCtrl(this, wxID_ANY, &(*working)(3, 3), 0, wxDefaultPosition,
                                 wxSize(12 * u, -1), style);
  grid->Add(timeReversalLabel_, wxGBPosition(5, 4), wxDefaultSpan, wxALIGN_CENTER);
  grid->Add(timeReversal_, wxGBPosition(6, 4), wxDefaultSpan, wxALIGN_CENTER);

  wxBoxSizer *outer = new wxBoxSizer(wxVERTICAL);
  outer->Add(grid, 0, wxALIGN_CENTER | wxALL, 5);
  outer->AddSpacer(10);
  outer->Add(new wxStaticText(this, wxID_ANY, _("General equivalent positions")), 0, wxLEFT, 5);
  CreateListControls(id, outer);
  CreateModel(callbacks, COL_COUNT);
  const int resizable = wxDATAVIEW_COL_RESIZABLE;
  const int sortable = wxDATAVIEW_COL_RESIZABLE | wxDATAVIEW_COL_SORTABLE;
  const struct {
    const char *title;
    int width;
  } columns[COL_COUNT] = {{"No.", 5}, {"x'", 9},  {"y'", 9},  {"z'", 9},
                          {"t", 4},   {"mx'", 8}, {"my'", 8}, {"mz'", 8}};
  // The widths count characters: with u = 8 pixels, the "No." column gets 5 * 8 = 40 pixels.
  for (int c = 0; c < COL_COUNT; c++)
    ctrl_->AppendTextColumn(columns[c].title, c,
                            c == 0 ? wxDATAVIEW_CELL_INERT : wxDATAVIEW_CELL_EDITABLE,
                            columns[c].width * u, wxALIGN_NOT, c == 0 ? resizable : sortable);
  ctrl_->SetMinSize(wxSize(62 * u, 200));
  if (!editable) {
    // Hiding through the sizer also frees the space of the buttons. The lookup is not recursive,
    // so the three buttons have to sit directly in this one sizer.
    wxSizer *buttons = newButton_->GetContainingSizer();
    for (wxButton *b : {newButton_, deleteButton_, clearButton_}) buttons->Show(b, false);
  }
  Bind(ValueChangedEvent, &nxDataViewSymEditor::OnValueChanged, this);
  // Nothing is selected at first, so the matrix fields start disabled; RefreshDetails enables them
  // for a valid row.
  EnableDetails(false);
  // Sized to what its controls need from the start: a panel still at the
  // default size would lay them out with less than no room when the
  // toolkit first places it, before its page is laid out.
  SetSizerAndFit(outer);
}

void nxDataViewSymEditor::EnableDetails(bool enable) {
  for (auto &row : fields_)
    for (nxTextCtrl *f : row) f->Enable(enable);
  if (deleteButton_) deleteButton_->Enable(enable);
}

// The loop relies on COL_T to COL_MZ being consecutive. Layout is called because hiding or showing
// the field changes the room the grid needs.
void nxDataViewSymEditor::ShowMagnetic(bool show) {
  timeReversal_->Show(show);
  timeReversalLabel_->Show(show);
  for (int c = COL_T; c <= COL_MZ; c++) ctrl_->GetColumn(c)->SetHidden(!show);
  Layout();
}

// The argument is ignored and the control is asked for its selection instead. The sign is tested
// before the cast, since -1 would turn into a huge unsigned number.
void nxDataViewSymEditor::RefreshDetails(int) {
  const int row = GetSelectedRow();
  ObjVector<MatrixD> *ops = Operations();
  if (row < 0 || !ops || static_cast<unsigned long>(row) >= ops->size()) {
    EnableDetails(false);
    return;
  }
  const MatrixD &op = *(*ops)[row];
  if (op.Dim(0) >= 4 && op.Dim(1) >= 4) {
    for (int i = 0; i < 3; i++)
      for (int j = 0; j < 4; j++) fields_[i][j]->SetNumber(op(i, j));
    timeReversal_->SetNumber(op(3, 3));
  }
  EnableDetails(true);
}

void nxDataViewSymEditor::CommitWorking() {
  if (!editable_) return;  // the phase's own operators are only shown
  const int row = GetSelectedRow();
  ObjVector<MatrixD> *ops = Operations();
  if (row < 0 || !ops || static_cast<unsigned long>(row) >= ops->size()) return;
  // An unchanged matrix keeps the stored object and sends no row notice.
  if ((*ops)[row]->IsEqualTo(Working())) return;
  // A copy: the old operation may be shared with the phase it came from.
  ops->replace(static_cast<unsigned long>(row), Working().Clone(0));
  model_->RowChanged(static_cast<unsigned>(row));
}

void nxDataViewSymEditor::OnValueChanged(wxCommandEvent &) { CommitWorking(); }

void nxDataViewSymEditor::AddItem(wxCommandEvent &event) {
  if (!editable_) return;
  nxDataViewEditList::AddItem(event);
}

// Row 0 is refused here, before the base class sees the request, so DeleteKey is covered as well.
void nxDataViewSymEditor::DeleteSelected(wxCommandEvent &event) {
  // The first operation (the identity) stays.
  if (!editable_ || GetSelectedRow() == 0) return;
  nxDataViewEditList::DeleteSelected(event);
}

void nxDataViewSymEditor::DeleteKey() {
  // The key follows the button, so in view mode it leaves the phase's own
  // operators alone.
  wxCommandEvent event;
  DeleteSelected(event);
}

// The working matrix is reset first, then the list is emptied and one item is added, so that row
// 0, which DeleteSelected keeps, is there again.
void nxDataViewSymEditor::ClearAll(wxCommandEvent &event) {
  if (!editable_) return;
  Working().Initialize();
  nxDataViewEditList::ClearAll(event);
  wxCommandEvent add;
  nxDataViewEditList::AddItem(add);
}
