/*
 * Supplies the callbacks through which a list control shows, edits and sorts crystal planes. An
 * edit is checked first, then made on a clone that takes the old plane's place in the list, so the
 * old object itself is not altered. The clone's normal and its w_ are worked out again from the
 * indices and the distance before it goes in. Sorting reorders the pointers in the list and leaves
 * the planes as they are.
 */
#include "gui/tables/HKLPlaneTable.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/model/Crystal.h"
#include "core/model/HKLPlane.h"
#include "core/util/NumberWords.h"
#include "gui/tables/nxColorRenderer.h"
#include "gui/tables/nxDataViewHKLEditor.h"

namespace {

// The order matters: column - COL_H indexes hkl_, and COL_DISTANCE must follow COL_L directly
// because the range COL_H to COL_DISTANCE is taken as the numeric columns.
enum { COL_NUMBER, COL_H, COL_K, COL_L, COL_DISTANCE, COL_COLOUR, COL_SYMMETRY };

// The value a column sorts by; columns without one give 0.
double SortKey(const HKLPlane &p, int column) {
  if (column >= COL_H && column <= COL_L) return p.hkl_[column - COL_H];
  return column == COL_DISTANCE ? p.dist_ : 0.0;
}

// Ascending order with any NaN after every number (a strict order, so the
// sort stays well defined for planes read with a broken distance).
bool Before(double a, double b) {
  if (std::isnan(a)) return false;
  if (std::isnan(b)) return true;
  return a < b;
}

// The cell's text as one finite decimal number, blanks around it aside (no
// hexadecimal, no "inf" or "nan" word).
bool ReadNumber(const wxVariant &value, double &x) {
  const std::string text = value.GetString().Strip(wxString::both).ToStdString();
  double v;
  // The count read must cover the whole text, so "1.5x" is refused: 3 characters of 4. Empty text
  // needs its own test, as a count of 0 would equal its length, and it is tested before v is
  // looked at.
  if (ReadDecimalNumber(text.c_str(), v) != text.size() || text.empty() || !std::isfinite(v))
    return false;
  x = v;
  return true;
}

}  // namespace

void HKLPlaneTableGetValue(Object *rowObject, void *, wxVariant &value, unsigned row,
                           unsigned column) {
  const HKLPlane &p = *static_cast<HKLPlane *>(rowObject);
  switch (column) {
    case COL_NUMBER: value = wxString::Format("%d", static_cast<int>(row) + 1); break;
    case COL_H:
    case COL_K:
    case COL_L: value = wxString::Format("%g", p.hkl_[column - COL_H]); break;
    case COL_DISTANCE: value = wxString::Format("%g", p.dist_); break;
    case COL_COLOUR: value = nxColorRenderer::Pack(p.colour_); break;
    case COL_SYMMETRY: value = (p.flags_ & HKLPlane::EQUIVALENTS) != 0; break;
    default: break;
  }
}

bool HKLPlaneTableSetValue(VectorBase *planes, void *phase, const wxVariant &value, unsigned row,
                           unsigned column) {
  if (!planes || row >= planes->size()) return false;
  const HKLPlane &old = *static_cast<HKLPlane *>((*planes)[row]);
  double x = 0.0;
  // Every refusal comes before the clone is made, so a rejected edit leaves the list untouched and
  // no copy to free.
  if (column >= COL_H && column <= COL_DISTANCE && !ReadNumber(value, x)) return false;
  if (column >= COL_H && column <= COL_L) {
    // The new index is tried together with the other two: changing the 1 of (0 0 1) to 0 is
    // refused, while the same change to (1 0 1) passes.
    double hkl[3] = {old.hkl_[0], old.hkl_[1], old.hkl_[2]};
    hkl[column - COL_H] = x;
    if (hkl[0] == 0.0 && hkl[1] == 0.0 && hkl[2] == 0.0) return false;  // no such plane
  } else if (column != COL_DISTANCE && column != COL_COLOUR && column != COL_SYMMETRY) {
    return false;
  }

  HKLPlane *copy = static_cast<HKLPlane *>(static_cast<HKLPlane &>(*(*planes)[row]).Clone(0));
  if (column >= COL_H && column <= COL_L) copy->hkl_[column - COL_H] = x;
  else if (column == COL_DISTANCE) copy->dist_ = x;
  else if (column == COL_COLOUR) nxColorRenderer::Unpack(value.GetLong(), copy->colour_);
  else if (value.GetBool()) copy->flags_ |= HKLPlane::EQUIVALENTS;
  else copy->flags_ &= ~HKLPlane::EQUIVALENTS;
  // The normal and n follow the indices and the distance.
  const double len =
      nxDataViewHKLEditor::ReciprocalVector(static_cast<Crystal *>(phase), copy->hkl_, copy->normal_);
  // A length of 2 with a distance of 3 gives 6. When no positive length comes back, w_ stays as
  // cloned.
  if (len > 0.0) copy->w_ = copy->dist_ * len;
  planes->replace(row, copy);
  return true;
}

// Descending order swaps the arguments of Before, which puts NaN ahead of the numbers instead of
// behind them. Planes with equal keys keep their present order in both directions.
void HKLPlaneTableSort(VectorBase *planes, int column, bool ascending) {
  if (!planes || column < COL_H || column > COL_DISTANCE) return;
  std::stable_sort(planes->v.begin(), planes->v.end(), [&](Object *a, Object *b) {
    const double ka = SortKey(*static_cast<HKLPlane *>(a), column);
    const double kb = SortKey(*static_cast<HKLPlane *>(b), column);
    return ascending ? Before(ka, kb) : Before(kb, ka);
  });
}

nxListCallbacks HKLPlaneTableCallbacks() {
  return {HKLPlaneTableGetValue, HKLPlaneTableSetValue, HKLPlaneTableSort, nullptr};
}
