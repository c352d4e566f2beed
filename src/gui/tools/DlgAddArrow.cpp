/*
 * Edits one arrow vector in four equivalent notations and by its modulus. The text fields are tied
 * to the numbers in forms_; a change event goes to UpdateArrowForms, which derives the other forms
 * from the edited one, then to CleanForms, and then the fields are rewritten. The radius field
 * works on the vector itself, while components and flags reach it in Accept, so a caller that must
 * be able to cancel has to pass a vector it can discard.
 */
#include "gui/tools/DlgAddArrow.h"

#include <cmath>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/gbsizer.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "core/document/Document.h"
#include "core/model/AtomArrow.h"
#include "core/model/Crystal.h"
#include "gui/common/Events.h"
#include "gui/controls/nxTextCtrl.h"

namespace {

// Computes y = M x for a row-major 3 x 3 matrix, or the product with the transpose of M. y is
// written while x is still being read, so the two must not be the same array.
void Mul(const double *M, const double *x, double *y, bool transposed) {
  for (int i = 0; i < 3; i++) {
    y[i] = 0.0;
    for (int j = 0; j < 3; j++) y[i] += (transposed ? M[j * 3 + i] : M[i * 3 + j]) * x[j];
  }
}

double Norm(const double *x) { return std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]); }

// The upper-left 3 x 3 block of m, row-major; the identity for a matrix
// without one.
void Block(const MatrixD &m, double *out) {
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++)
      out[i * 3 + j] = m.Dim(0) >= 3 && m.Dim(1) >= 3 ? m(i, j) : (i == j ? 1.0 : 0.0);
}

// Shown and stored: a component this close to zero is a rounding left-over.
double Clean(double v) { return std::fabs(v) <= 1.1920928955078125e-7 ? 0.0 : v; }

// The modulus is left as it is; only the components are cleaned.
void CleanForms(ArrowForms &f) {
  for (double *form : {f.L, f.A, f.R, f.C})
    for (int k = 0; k < 3; k++) form[k] = Clean(form[k]);
}

// Whether field `id` is one of the three of the form whose first is `first`.
bool InForm(int id, int first) { return id >= first && id < first + 3; }

// The rows of the editor, top to bottom: each form's label and first field.
const struct {
  const char *label;
  int first;
} kFormRows[4] = {{"Lattice vector notation [u v w]: ", kLatticeFields},
                  {"Modulus along crystallographic axes: ", kAxisFields},
                  {"Reciprocal lattice vector [h k l]*: ", kReciprocalFields},
                  {"Cartesian vector notation (x, y, z): ", kCartesianFields}};

// The form whose three fields begin with `first`.
double *FormOf(ArrowForms &f, int first) {
  if (first == kLatticeFields) return f.L;
  if (first == kAxisFields) return f.A;
  return first == kCartesianFields ? f.C : f.R;
}

}  // namespace

// Takes the form that field `id` belongs to as given and derives the rest. G leads from lattice to
// Cartesian components and H back; the transpose of G leads from Cartesian to reciprocal ones and
// that of H back. With G = 4 times the identity and axis lengths of 4, L = (1, 0, 0) gives A = C =
// (4, 0, 0), R = (16, 0, 0) and a modulus of 4.
void UpdateArrowForms(int id, const double *G, const double *H, const float *abc,
                      ArrowForms &f) {
  // A depends on L alone, so this may run only after L has its new value.
  auto axisLengths = [&] {
    for (int k = 0; k < 3; k++) f.A[k] = abc[k] * f.L[k];
  };
  if (InForm(id, kLatticeFields)) {
    axisLengths();
    Mul(G, f.L, f.C, false);
    // R is computed from C, so C has to be renewed first.
    Mul(G, f.C, f.R, true);
  } else if (InForm(id, kAxisFields)) {
    // A zero lattice parameter has no counterpart: the component stays.
    for (int k = 0; k < 3; k++)
      if (abc[k] != 0.0f) f.L[k] = f.A[k] / abc[k];
    Mul(G, f.L, f.C, false);
    Mul(G, f.C, f.R, true);
  } else if (InForm(id, kCartesianFields)) {
    Mul(H, f.C, f.L, false);
    Mul(G, f.C, f.R, true);
    axisLengths();
  } else if (InForm(id, kReciprocalFields)) {
    // The Cartesian form is the link between the reciprocal and the lattice form, hence this
    // order.
    Mul(H, f.R, f.C, true);
    Mul(H, f.C, f.L, false);
    axisLengths();
  } else if (id == kModulusField) {
    // The modulus field changes f.modulus only, so C still has the old length. Scaling all forms
    // by new over old keeps the direction: from 4 to 6, s is 1.5.
    const double length = Norm(f.C);
    // Without a direction there is nothing to scale.
    if (length > 0.0 && std::isfinite(f.modulus)) {
      const double s = f.modulus / length;
      for (int k = 0; k < 3; k++) {
        f.L[k] *= s;
        f.A[k] *= s;
        f.C[k] *= s;
        f.R[k] *= s;
      }
    }
  } else {
    // An id outside these fields, such as that of the radius field, changes nothing.
    return;
  }
  // Taken from C even after scaling, so a modulus that could not be applied falls back to the
  // vector's real length: 5 entered for a zero vector becomes 0 again.
  f.modulus = Norm(f.C);
}

DlgAddArrow::DlgAddArrow(wxWindow *parent, Crystal *phase, Document *doc, AtomArrow *vector,
                         const wxPoint &pos, wxWindowID id, const wxString &title,
                         const wxSize &size, long style, const wxString &name)
    : wxDialog(parent, id, title, pos, size, style, name), document_(doc), vector_(vector) {
  const int h = GetCharHeight();
  if (phase) {
    Block(phase->GetMatrixC2XYZ(), G_);
    Block(phase->GetMatrixXYZ2C(), H_);
    for (int k = 0; k < 3; k++) abc_[k] = phase->cell_.cellParam_[k];
  } else {
    // i % 4 == 0 holds for 0, 4 and 8, the diagonal. Without a phase the cell is a unit cube, in
    // which all four forms have the same numbers.
    for (int i = 0; i < 9; i++) G_[i] = H_[i] = i % 4 == 0 ? 1.0 : 0.0;
    abc_[0] = abc_[1] = abc_[2] = 1.0f;
  }
  // The vector stores lattice components, so the other forms are derived from these.
  for (int k = 0; k < 3; k++) forms_.L[k] = vector->comp_[k];
  UpdateArrowForms(kLatticeFields, G_, H_, abc_, forms_);
  // The forms are shown as they are after every edit: rounding left-overs
  // of the cell's matrices are zeros from the start too.
  CleanForms(forms_);

  wxBoxSizer *box = new wxBoxSizer(wxVERTICAL);
  wxBoxSizer *top = new wxBoxSizer(wxHORIZONTAL);
  const wxString kinds[2] = {_("Axial vector"), _("Polar vector")};
  type_ = new wxChoice(this, ID_TYPE, wxDefaultPosition, wxDefaultSize, 2, kinds);
  type_->SetSelection(vector->flags_ & AtomArrow::POLAR ? 1 : 0);
  // The field gets the address of the vector's own radius, which therefore can change before OK is
  // pressed.
  radiusField_ = new nxTextCtrl(this, wxID_ANY, &vector->radius_, 2, wxDefaultPosition,
                                wxSize(3 * h, -1), wxTE_PROCESS_ENTER);
  top->Add(new wxStaticText(this, wxID_ANY, _("Type: ")), 0, wxALIGN_CENTER_VERTICAL);
  top->Add(type_, 0, wxALIGN_CENTER_VERTICAL);
  top->Add(new wxStaticText(this, wxID_ANY, _("Radius: ")), 0, wxALIGN_CENTER_VERTICAL | wxLEFT,
           20);
  top->Add(radiusField_, 0, wxALIGN_CENTER_VERTICAL);
  box->Add(top, 0, wxALL, 20);

  wxStaticBoxSizer *components = new wxStaticBoxSizer(wxVERTICAL, this, _("Vector components"));
  wxGridBagSizer *grid = new wxGridBagSizer(2, 0);
  for (int r = 0; r < 4; r++) {
    grid->Add(new wxStaticText(this, wxID_ANY, _(kFormRows[r].label)), wxGBPosition(r, 0),
              wxDefaultSpan, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
    double *form = FormOf(forms_, kFormRows[r].first);
    for (int k = 0; k < 3; k++) {
      const int fid = kFormRows[r].first + k;
      // Field ids start at 1 and fields_ at 0, hence fid - 1. Each field gets the address of its
      // component in forms_.
      fields_[fid - 1] = new nxTextCtrl(this, fid, &form[k], -1, wxDefaultPosition,
                                        wxSize(5 * h, -1), wxTE_PROCESS_ENTER);
      grid->Add(fields_[fid - 1], wxGBPosition(r, 1 + k), wxDefaultSpan, wxALIGN_CENTER_VERTICAL);
    }
  }
  fields_[kModulusField - 1] = new nxTextCtrl(this, kModulusField, &forms_.modulus, 2,
                                              wxDefaultPosition, wxSize(5 * h, -1),
                                              wxTE_PROCESS_ENTER);
  grid->Add(new wxStaticText(this, wxID_ANY, _("Modulus: ")), wxGBPosition(3, 4), wxDefaultSpan,
            wxALIGN_CENTER_VERTICAL | wxLEFT, 25);
  grid->Add(fields_[kModulusField - 1], wxGBPosition(3, 5), wxDefaultSpan,
            wxALIGN_CENTER_VERTICAL);
  components->Add(grid, 0, wxALL, 5);
  box->Add(components, 0, wxLEFT | wxRIGHT, 10);

  penetrate_ = new wxCheckBox(this, wxID_ANY, _("Penetrate atoms"));
  penetrate_->SetValue(vector->flags_ & AtomArrow::THROUGH_CENTRE);
  addRadius_ = new wxCheckBox(this, wxID_ANY, _("Add atom radius to vector modulus"));
  addRadius_->SetValue(vector->flags_ & AtomArrow::FROM_SURFACE);
  box->Add(penetrate_, 0, wxLEFT | wxTOP, 20);
  box->Add(addRadius_, 0, wxLEFT | wxTOP, 20);
  box->Add(CreateColourRow(colourRow_, this, ID_COLOUR_SPIN, ID_COLOUR_BUTTON, _("Color: "),
                           vector->colour_, 3),
           0, wxALIGN_CENTER | wxALL, 10);
  box->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0,
           wxALIGN_CENTER | wxLEFT | wxRIGHT | wxBOTTOM, 10);
  SetSizerAndFit(box);
  // Bound after all fields exist, because ValueChanged writes to each of them.
  Bind(ValueChangedEvent, &DlgAddArrow::OnValueChanged, this);
  Bind(wxEVT_BUTTON, &DlgAddArrow::OnOK, this, wxID_OK);
}

// The position is stored here, however the dialog was closed, so the document has to outlive the
// dialog.
DlgAddArrow::~DlgAddArrow() {
  if (!document_) return;
  const wxPoint p = GetPosition();
  document_->dialogLayouts_[kLayoutKind][0] = p.x;
  document_->dialogLayouts_[kLayoutKind][1] = p.y;
}

nxTextCtrl *DlgAddArrow::GetField(int id) const {
  return id >= 1 && id <= kArrowFieldCount ? fields_[id - 1] : nullptr;
}

void DlgAddArrow::ValueChanged(int id) {
  UpdateArrowForms(id, G_, H_, abc_, forms_);
  CleanForms(forms_);
  // The edited field is written back as well, so it shows the cleaned number.
  for (const auto &row : kFormRows) {
    const double *form = FormOf(forms_, row.first);
    for (int k = 0; k < 3; k++) fields_[row.first + k - 1]->SetNumber(form[k]);
  }
  fields_[kModulusField - 1]->SetNumber(forms_.modulus);
}

void DlgAddArrow::OnValueChanged(wxCommandEvent &event) { ValueChanged(event.GetId()); }

void DlgAddArrow::Accept() {
  // A negative radius or modulus makes this return early: the dialog stays open and the components
  // and flags are not written.
  if (vector_->radius_ < 0.0f || forms_.modulus < 0.0) return;
  for (int k = 0; k < 3; k++) vector_->comp_[k] = static_cast<float>(forms_.L[k]);
  unsigned short flags = vector_->flags_;
  // The three bits shown in the dialog are cleared first, or an unticked box would have no effect;
  // the other bits of flags_ are kept.
  flags &= ~(AtomArrow::POLAR | AtomArrow::THROUGH_CENTRE | AtomArrow::FROM_SURFACE);
  if (type_->GetSelection() == 1) flags |= AtomArrow::POLAR;
  if (penetrate_->GetValue()) flags |= AtomArrow::THROUGH_CENTRE;
  if (addRadius_->GetValue()) flags |= AtomArrow::FROM_SURFACE;
  vector_->flags_ = flags;
  // EndModal may be called only for a dialog shown modally. A modeless one has to hide and destroy
  // itself.
  if (IsModal()) {
    EndModal(wxID_OK);
  } else {
    SetReturnCode(wxID_OK);
    Hide();
    Destroy();
  }
}
