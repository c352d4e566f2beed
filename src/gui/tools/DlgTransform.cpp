// The cell-transformation dialog: P and p edited in the phase's own change
// of basis, checked, and carried out on the structure on OK.
#include "gui/tools/DlgTransform.h"


#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/gbsizer.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include "core/document/Document.h"
#include "core/math/Matrix4D.h"
#include "core/model/ChangeOfBasis.h"
#include "core/model/Crystal.h"
#include "core/util/IO.h"
#include "gui/tools/DlgSymmetryOP.h"
#include "gui/controls/nxTextCtrl.h"

namespace {

// Asks how to treat the lattice points that the new cell gains. There is no
// cancel: the choice shown when the dialog closes is used. Returns the
// TransformCell mode.
int AskLatticePointMode(wxWindow *parent) {
  // The dialog is a local object and is gone when this function returns, so the selection has to
  // be read before the end, while the radio box still exists.
  wxDialog ask(parent, wxID_ANY, "Additional lattice point(s) are included in the new unit-cell",
               wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "dialog");
  const wxString choices[3] = {"Add new equivalent positions to a list of symmetry operations",
                               "Search atoms in the new unit-cell and add them as new sites",
                               "Do nothing"};
  wxRadioBox *how = new wxRadioBox(&ask, wxID_ANY, "How to convert the structure?",
                                   wxDefaultPosition, wxDefaultSize, 3, choices, 1,
                                   wxRA_SPECIFY_COLS);
  wxBoxSizer *box = new wxBoxSizer(wxVERTICAL);
  box->Add(how, 0, wxALL, 10);
  box->Add(new wxButton(&ask, wxID_OK, "OK"), 0, wxALIGN_CENTER | wxALL, 10);
  ask.SetSizerAndFit(box);
  ask.Centre();
  ask.ShowModal();
  // The choices count up from 0 while the modes count down: adding equivalent positions, selection
  // 0, returns 2, searching for atoms returns 1 and doing nothing, selection 2, returns 0.
  // Reordering the choices changes what each one does.
  return 2 - how->GetSelection();
}

}  // namespace

// The fields edit the matrix inside the phase itself, not a copy. savedMatrix_ therefore takes the
// matrix before any field exists: it is the starting point that changes are measured from and the
// value OnCancel writes back.
DlgTransform::DlgTransform(wxWindow *parent, Document *doc, Crystal *phase, wxWindowID id,
                           bool transformStructure, const wxString &title, const wxPoint &pos,
                           const wxSize &size, long style, const wxString &name)
    : nxDialog(parent, id, title, pos, size, style, name),
      phase_(phase),
      savedMatrix_(phase->cell_.fromStd_, 'N'),
      transformStructure_(transformStructure) {
  // The document keeps a pointer to the open dialog, which the destructor has to clear again.
  if (doc) {
    document = doc;
    doc->dialogs_[kKind] = this;
  }
  MatrixD &M = phase_->cell_.fromStd_;
  const int h = GetCharHeight();

  wxBoxSizer *row = new wxBoxSizer(wxHORIZONTAL);
  wxStaticBoxSizer *matrix = new wxStaticBoxSizer(wxVERTICAL, this, "Transformation matrix");
  // The controls inside the frame are children of the static box rather than of the dialog, as
  // wxWidgets recommends for a static box sizer.
  wxWindow *box = matrix->GetStaticBox();
  wxGridBagSizer *grid = new wxGridBagSizer(3, 0);
  grid->Add(new wxStaticText(box, wxID_ANY, "Rotation matrix P"), wxGBPosition(0, 0),
            wxGBSpan(1, 3), wxALIGN_CENTER);
  grid->Add(new wxStaticText(box, wxID_ANY, "Origin shift p"), wxGBPosition(0, 4),
            wxDefaultSpan, wxALIGN_CENTER);
  grid->Add(new wxStaticLine(box, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_VERTICAL),
            wxGBPosition(0, 3), wxGBSpan(4, 1), wxEXPAND | wxLEFT | wxRIGHT, 3);
  for (int r = 0; r < 3; r++) {
    for (int c = 0; c < 3; c++) {
      // The matrix is stored by columns with a stride of ld_, the field array by columns with a
      // stride of 3. With ld_ = 4, row 1 of column 2 is element 9 of the matrix but field 7.
      nxTextCtrl *f = new nxTextCtrl(box, wxID_ANY, &M.p_[r + c * M.ld_], -1, wxDefaultPosition,
                                     wxSize(3 * h, -1), wxTE_PROCESS_ENTER);
      matrixFields_[r + 3 * c] = f;
      grid->Add(f, wxGBPosition(r + 1, c));
    }
    // The origin shift is the fourth column of the same matrix, so it starts at 3 * ld_, right
    // after the three columns of P.
    shiftFields_[r] = new nxTextCtrl(box, wxID_ANY, &M.p_[r + 3 * M.ld_], 6, wxDefaultPosition,
                                     wxSize(6 * h, -1), wxTE_PROCESS_ENTER);
    grid->Add(shiftFields_[r], wxGBPosition(r + 1, 4));
  }
  matrix->Add(grid, 0, wxALL, 5);
  matrix->Add(new wxButton(box, ID_VIEW_POSITIONS, "View General Positions"), 0,
              wxALIGN_CENTER | wxALL, 3);
  matrix->Add(new wxButton(box, ID_INITIALIZE, "Initialize current matrix"), 0,
              wxALIGN_CENTER | wxALL, 3);
  row->Add(matrix, 0, wxALL, 10);
  row->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_VERTICAL), 0,
           wxEXPAND);
  wxBoxSizer *notes = new wxBoxSizer(wxVERTICAL);
  notes->Add(new wxStaticText(this, wxID_ANY,
                              "The new basis vectors a', b', c' are related to the basis "
                              "vectors a, b, c by"));
  notes->Add(ExplanationPicture(this, "P_matrix.png"), 0, wxALIGN_CENTER | wxALL, 5);
  notes->Add(new wxStaticText(this, wxID_ANY, "A shift of origin is defined by the shift vector"));
  notes->Add(ExplanationPicture(this, "origin_shift.png"), 0, wxALIGN_CENTER | wxALL, 5);
  normalizeCheck_ = new wxCheckBox(this, ID_NORMALIZE, "Normalize the range of fractional coordinates");
  // SetValue sends no checkbox event, so OnNormalizeCheck does not run here. The starting value of
  // normalize_ comes from elsewhere and has to agree with this tick.
  normalizeCheck_->SetValue(true);
  notes->Add(normalizeCheck_, 0);
  row->Add(notes, 0, wxALL, 10);

  wxBoxSizer *outer = new wxBoxSizer(wxVERTICAL);
  outer->Add(row, 1, wxEXPAND);
  outer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxALIGN_CENTER | wxALL, 10);
  SetSizerAndFit(outer);

  Bind(wxEVT_BUTTON, &DlgTransform::OnViewGeneralPositions, this, ID_VIEW_POSITIONS);
  Bind(wxEVT_BUTTON, &DlgTransform::OnInitializeMatrix, this, ID_INITIALIZE);
  Bind(wxEVT_CHECKBOX, &DlgTransform::OnNormalizeCheck, this, ID_NORMALIZE);
  // Neither handler for OK or Cancel skips its event, so the default closing of wxDialog does not
  // take place. The dialog ends only through Finish, which lets OnOK keep it open when the matrix
  // is refused.
  Bind(wxEVT_BUTTON, &DlgTransform::OnOK, this, wxID_OK);
  Bind(wxEVT_BUTTON, &DlgTransform::OnCancel, this, wxID_CANCEL);

  UnitCell &cell = phase_->cell_;
  cell.setSpgNumber(cell.spgNumber_, cell.setting_);
}

DlgTransform::~DlgTransform() {
  // The slot is cleared only while it still points to this dialog; if another one has registered
  // there since, its entry stays.
  if (document && document->dialogs_[kKind] == this) document->dialogs_[kKind] = nullptr;
}

// Sets D to the inverse of the starting matrix times the current one, which is the step made in
// this dialog alone. If the phase came in with P = diag(2,1,1) and the user enters diag(4,1,1), D
// is diag(2,1,1), and an unedited matrix gives the identity.
void DlgTransform::ChangeSinceStart(MatrixD &D) const {
  Matrix4D start, now;
  start.Initialize(savedMatrix_.p_, savedMatrix_.Dim(0), savedMatrix_.Dim(1), savedMatrix_.ld_,
                   'I', 1.0);
  const MatrixD &M = phase_->cell_.fromStd_;
  now.Initialize(M.p_, M.Dim(0), M.Dim(1), M.ld_, 'N', 1.0);
  D.GeMM(start, now);
}

// Judges the change since the start, not the whole matrix. A singular change is refused outright,
// before the questions that the user may answer with yes. The two questions are independent: a' =
// -2a with b and c kept raises both, and both need a yes. On false the callers simply return, so
// the dialog stays open with the entries as typed.
bool DlgTransform::CheckMatrix() {
  Matrix4D D;
  ChangeSinceStart(D);
  const ChangeOfBasisCheck check = CheckChangeOfBasis(D);
  if (check.singular) {
    IO::PrintDialog(IO::DLG_OK | IO::DLG_ICON_INFORMATION, "Warning !",
                    "The determination of the matrix you have given is 0.\n\n"
                    "Change the rotational matrix part.");
    return false;
  }
  if (check.leftHanded &&
      IO::PrintDialog(IO::DLG_YES | IO::DLG_NO | IO::DLG_ICON_INFORMATION, "Warning !",
                      "The matrix you have given changes the coordinate system from right- to "
                      "left-handed one.\n\nAre you sure you want to continue?") != IO::DLG_YES)
    return false;
  if (check.changesVolume)
    return IO::PrintDialog(IO::DLG_YES | IO::DLG_NO | IO::DLG_ICON_INFORMATION, "Warning !",
                           "The matrix you have given changes the unit cell volume.\n\n"
                           "Are you sure you want to continue?") == IO::DLG_YES;
  return true;
}

void DlgTransform::OnOK(wxCommandEvent &) {
  if (!CheckMatrix()) return;
  // In this mode the edited matrix, already in the phase, is the whole result, and the atoms are
  // not touched here.
  if (!transformStructure_) {
    Finish(kKind, wxID_OK);
    return;
  }
  UnitCell &cell = phase_->cell_;
  Matrix4D D;
  ChangeSinceStart(D);
  ObjVector<MatrixD> gained, lost;
  cell.SearchCentering(D, gained, lost);
  // The user is asked only when the new cell gains lattice points; otherwise there is nothing to
  // decide.
  const int mode = gained.empty() ? Crystal::TRANSFORM_ONLY : AskLatticePointMode(this);
  Matrix4D start, target;
  // Both matrices go in as they are, without the inversion used in ChangeSinceStart, because
  // TransformCell is given the start and the target separately.
  start.Initialize(savedMatrix_.p_, savedMatrix_.Dim(0), savedMatrix_.Dim(1), savedMatrix_.ld_,
                   'N', 1.0);
  target.Initialize(cell.fromStd_.p_, cell.fromStd_.Dim(0), cell.fromStd_.Dim(1),
                    cell.fromStd_.ld_, 'N', 1.0);
  // After a failure the dialog stays open and the phase still holds the edited matrix. The user
  // can correct it and press OK again, which repeats the checks and the question about lattice
  // points, or cancel.
  if (!phase_->TransformCell(start, target, normalize_, mode)) {
    IO::PrintDialog(IO::DLG_OK | IO::DLG_ICON_INFORMATION, "Warning !",
                    "The structure could not be carried into the new cell.\n\n"
                    "Change the matrix.");
    return;
  }
  Finish(kKind, wxID_OK);
}

// Edits have gone straight into the phase, so leaving without them means copying the saved matrix
// back before closing.
void DlgTransform::OnCancel(wxCommandEvent &) {
  MatrixD &M = phase_->cell_.fromStd_;
  M.Initialize(savedMatrix_.p_, savedMatrix_.Dim(0), savedMatrix_.Dim(1), savedMatrix_.ld_, 'N',
               1.0);
  Finish(kKind, wxID_CANCEL);
}

void DlgTransform::OnInitializeMatrix(wxCommandEvent &) {
  // The saved matrix is reset together with the fields, so from here on ChangeSinceStart and the
  // transformation on OK measure from the reset matrix, not from the one the dialog opened with.
  savedMatrix_.Initialize();
  for (int r = 0; r < 3; r++) {
    for (int c = 0; c < 3; c++) matrixFields_[r + 3 * c]->SetNumber(r == c ? 1.0 : 0.0);
    shiftFields_[r]->SetNumber(0.0);
  }
}

void DlgTransform::OnNormalizeCheck(wxCommandEvent &event) { normalize_ = event.IsChecked(); }

void DlgTransform::OnViewGeneralPositions(wxCommandEvent &) {
  if (!CheckMatrix()) return;
  // The operations are rebuilt first, so that the list shown belongs to the matrix as it is now.
  phase_->cell_.createSymmetryOP();
  // The viewer takes a list of phases, so this one is wrapped in a list of its own.
  ObjVector<Crystal> one;
  one.add(phase_);
  Document *doc = document;
  DlgSymmetryOP view(this, doc, wxID_ANY, &one, false, "Equivalent Positions", wxDefaultPosition,
                     wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, "dialogBox");
  view.ShowModal();
}
