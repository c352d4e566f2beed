// Utilities > Conversion of Electron Densities: the electron density of the
// current structure turned into up to five derived grids (Laplacian,
// kinetic, potential and total electronic energy densities, ln of the
// density), written beside the structure's file and opened in new tabs.
#pragma once

#include <string>

#include <wx/dialog.h>

class wxCheckBox;
class wxRadioBox;

enum { kDensityOutputCount = 5 };
// The outputs' extensions, in the order the library takes them.
extern const char *const kDensityOutputExtensions[kDensityOutputCount];

// The choice of outputs and of the grid's length unit.
class DensityConversionDialog : public wxDialog {
 public:
  explicit DensityConversionDialog(wxWindow *parent);
  wxCheckBox *GetOutput(int i) const { return outputs_[i]; }
  wxRadioBox *GetUnitChoice() const { return unit_; }
  // 1 for angstrom, the Bohr radius in angstrom for atomic units.
  double GetUnitFactor() const;

 private:
  wxCheckBox *outputs_[kDensityOutputCount] = {};
  wxRadioBox *unit_ = nullptr;
};

// The outputs' base: `path` up to its last "." (anywhere in the path), or
// the whole path when that part is empty.
std::string DensityOutputBase(const std::string &path);
