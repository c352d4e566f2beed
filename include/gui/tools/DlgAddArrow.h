// The vector editor: one vector (AtomArrow) of a phase in four equivalent
// forms, kept consistent through the phase's cell: lattice components
// [u v w], moduli along the axes (u a, v b, w c), reciprocal components
// [h k l]* (the vector's scalar products with a, b, c) and Cartesian
// components (x, y, z), with its modulus; its kind (axial or polar), radius,
// colour and the two drawing options.
//
// A modal dialog. It writes the radius and colour into the vector while the
// user edits, the components and flags on OK; the caller owns the vector
// and decides whether it replaces anything. On destruction the editor's
// position is stored in the document's layout of kind 4, where the next
// editor opens.
#pragma once

#include <wx/dialog.h>

#include "gui/controls/nxColourTool.h"

class AtomArrow;
class Crystal;
class Document;
class nxTextCtrl;
class wxCheckBox;
class wxChoice;

// The editor's fields, by their window ids: three for each form (the
// first of them named here, the next two follow) and the modulus.
enum ArrowField {
  kLatticeFields = 1,      // L, [u v w]: 1 to 3
  kAxisFields = 4,         // A, u a, v b, w c: 4 to 6
  kCartesianFields = 7,    // C, (x, y, z): 7 to 9
  kReciprocalFields = 10,  // R, [h k l]*: 10 to 12
  kModulusField = 13,
  kArrowFieldCount = 13,
};

// The four forms of a vector in a cell with lattice parameters abc, G the
// fractional-to-Cartesian and H the Cartesian-to-fractional 3 x 3 blocks
// (row-major). `changed` names the field that was typed into (ArrowField);
// the others are recomputed from it and the modulus is |C|. A new modulus
// rescales all four forms; a zero vector has no direction and keeps its
// components. Any other id changes nothing.
struct ArrowForms {
  double L[3] = {0, 0, 0}, A[3] = {0, 0, 0}, C[3] = {0, 0, 0}, R[3] = {0, 0, 0};
  double modulus = 0.0;
};
void UpdateArrowForms(int changed, const double *G, const double *H, const float *abc,
                      ArrowForms &f);

class DlgAddArrow : public wxDialog {
 public:
  enum { ID_TYPE = 19, ID_MODULUS = kModulusField, ID_COLOUR_SPIN = 17, ID_COLOUR_BUTTON = 18 };
  enum { kLayoutKind = 4 };

  // `phase` gives the cell, `doc` the remembered position (either may be
  // null: a unit cube, nothing remembered).
  DlgAddArrow(wxWindow *parent, Crystal *phase, Document *doc, AtomArrow *vector,
              const wxPoint &pos, wxWindowID id, const wxString &title,
              const wxSize &size = wxDefaultSize,
              long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxTAB_TRAVERSAL,
              const wxString &name = "Add new arrow");
  ~DlgAddArrow() override;

  // A committed field: recompute the other forms and show all of them
  // (values within 2^-23 of 0 as exactly 0).
  void ValueChanged(int id);
  // OK: nothing for a negative radius or modulus; otherwise the components
  // and flags go into the vector and the modal run ends with wxID_OK.
  void Accept();

  const ArrowForms &Forms() const { return forms_; }
  nxTextCtrl *GetField(int id) const;  // an ArrowField, else null
  nxTextCtrl *GetRadiusField() const { return radiusField_; }
  wxChoice *GetTypeChoice() const { return type_; }
  wxCheckBox *GetPenetrate() const { return penetrate_; }
  wxCheckBox *GetAddRadius() const { return addRadius_; }

 private:
  void OnValueChanged(wxCommandEvent &event);
  void OnOK(wxCommandEvent &) { Accept(); }

  Document *document_;
  AtomArrow *vector_;
  double G_[9], H_[9];
  float abc_[3];
  ArrowForms forms_;
  wxChoice *type_ = nullptr;
  nxTextCtrl *fields_[kArrowFieldCount] = {};  // by id - 1
  nxTextCtrl *radiusField_ = nullptr;
  wxCheckBox *penetrate_ = nullptr;
  wxCheckBox *addRadius_ = nullptr;
  nxColourTool colourRow_;
};
