#include "gui/tables/ReflectionTableText.h"

#include <cmath>

#include "core/diffraction/Reflection.h"
#include "core/diffraction/StructureFactor.h"

namespace {

// Parts of F this close to zero are rounding left-overs of the sums.
const double kZeroPart = 1e-12;

wxString PartText(double x) { return std::fabs(x) < kZeroPart ? wxString(" 0") : wxString::Format("%g", x); }

}  // namespace

void ReflectionTableGetValue(Object *record, void *owner, wxVariant &value, unsigned row,
                             unsigned column) {
  if (column > 12 || !record) return;
  const StructureFactor &sf = *static_cast<StructureFactor *>(record);
  // The powder values exist only on a Reflection; a list of plain structure
  // factors has none to show.
  const Reflection *refl = dynamic_cast<const Reflection *>(&sf);
  const double scale =
      owner ? static_cast<const ReflectionTableOwner *>(owner)->intensityScale_ : 1.0;
  const long multiplicity = static_cast<long>(sf.equiv_.rows());
  wxString text;
  switch (column) {
    case 0: text = wxString::Format("%d", static_cast<int>(row) + 1); break;
    case 1:
    case 2:
    case 3:
      if (sf.equiv_.rows() > 0 && sf.equiv_.width_ >= 3)
        text = wxString::Format("%g", static_cast<double>(sf.equiv_.row(0)[column - 1]));
      break;
    case 4: text = wxString::Format("%.5f", 1.0 / sf.g_); break;
    case 5: text = PartText(sf.F_[0]); break;
    case 6: text = PartText(sf.F_[1]); break;
    case 7: text = wxString::Format("%g", std::sqrt(sf.F_[0] * sf.F_[0] + sf.F_[1] * sf.F_[1])); break;
    case 8:
      if (refl) text = std::isfinite(refl->twoTheta_) ? wxString::Format("%g", refl->twoTheta_) : wxString("-");
      break;
    case 9:
      if (refl) {
        if (std::isfinite(refl->correction_)) {
          // |F|^2 as the record keeps it, as the exported table has it.
          text = wxString::Format("%8.4f", refl->F2_ * refl->correction_ * refl->weight_ *
                                               static_cast<double>(multiplicity) * scale);
        } else {
          text = "-";
        }
      }
      break;
    case 10: text = wxString::Format("%ld", multiplicity); break;
    case 11: if (refl) text = wxString::Format("%d", refl->wavelengthIndex_ + 1); break;
    case 12: if (refl) text = wxString::Format("%d", refl->phaseIndex_ + 1); break;
  }
  value = text;
}
