/*
 * Provides before-or-equal tests for the sortable columns of plane and site lists, and sorts a
 * list of object pointers with the test picked by index. Each key has an ascending test and, right
 * behind it, the descending one. SortListWith copies the pointers out, lets MergeSort order them
 * and writes them back, so objects change place in the list but are not copied.
 */
#include "gui/tables/nxSortComparators.h"

#include <cstring>
#include <vector>

#include "core/model/HKLPlane.h"
#include "core/model/XSite.h"

namespace {

// The list holds Object pointers; each comparator sees them as void *.
template <class T>
const T &As(void *p) {
  // The way back leads through Object first, because the void pointer was made from an Object
  // pointer; the second cast can then adjust the address to T.
  return *static_cast<const T *>(static_cast<Object *>(p));
}

template <class T, class K, K (*key)(const T &)>
bool Ascending(void *a, void *b) {
  return key(As<T>(a)) <= key(As<T>(b));
}
template <class T, class K, K (*key)(const T &)>
bool Descending(void *a, void *b) {
  // The operands are swapped instead of the result being negated, so equal keys give true in this
  // direction too.
  return key(As<T>(b)) <= key(As<T>(a));
}

double PlaneH(const HKLPlane &p) { return p.hkl_[0]; }
double PlaneK(const HKLPlane &p) { return p.hkl_[1]; }
double PlaneL(const HKLPlane &p) { return p.hkl_[2]; }
double PlaneDist(const HKLPlane &p) { return p.dist_; }

float SiteX(const XSite &s) { return s.xyz_[0]; }
float SiteY(const XSite &s) { return s.xyz_[1]; }
float SiteZ(const XSite &s) { return s.xyz_[2]; }
float SiteOcc(const XSite &s) { return s.occupancy_; }
float SiteIso(const XSite &s) { return s.isoDisp_; }

int CompareSymbols(void *a, void *b) {
  return std::strcmp(As<XSite>(a).symbol_, As<XSite>(b).symbol_);
}
int CompareLabels(void *a, void *b) {
  return std::strcmp(As<XSite>(a).label_, As<XSite>(b).label_);
}
// Equal texts pass both the Up and the Down test, as equal numbers do in the templates above.
bool SymbolUp(void *a, void *b) { return CompareSymbols(a, b) <= 0; }
bool SymbolDown(void *a, void *b) { return CompareSymbols(a, b) >= 0; }
bool LabelUp(void *a, void *b) { return CompareLabels(a, b) <= 0; }
bool LabelDown(void *a, void *b) { return CompareLabels(a, b) >= 0; }

// Yields two neighbouring table entries, so key n, counted from 0, sits at 2n ascending and 2n + 1
// descending: PlaneDist is key 3 and has 6 and 7.
#define NX_BOTH(T, K, key) Ascending<T, K, key>, Descending<T, K, key>

}  // namespace

// std::strcmp compares as unsigned char, so the order is byte-wise: every
// upper-case initial stands before every lower-case one.
const SortBefore kSortComparators[kSortComparatorCount] = {
    NX_BOTH(HKLPlane, double, PlaneH), NX_BOTH(HKLPlane, double, PlaneK),
    NX_BOTH(HKLPlane, double, PlaneL), NX_BOTH(HKLPlane, double, PlaneDist),
    SymbolUp, SymbolDown, LabelUp, LabelDown,
    NX_BOTH(XSite, float, SiteX), NX_BOTH(XSite, float, SiteY), NX_BOTH(XSite, float, SiteZ),
    NX_BOTH(XSite, float, SiteOcc), NX_BOTH(XSite, float, SiteIso)};

#undef NX_BOTH

void SortListWith(VectorBase &list, int index) {
  // An index outside the table leaves the order as it is.
  if (index < 0 || index >= kSortComparatorCount || list.size() < 2) return;
  const long n = static_cast<long>(list.size());
  std::vector<void *> scratch(static_cast<size_t>(n));
  // The pointers are sorted as void pointers and stored back as Object
  // pointers, the type the list holds.
  std::vector<void *> order(list.v.begin(), list.v.end());
  MergeSort(order.data(), scratch.data(), 0, n - 1, kSortComparators[index], 1);
  for (long i = 0; i < n; i++) list.v[static_cast<size_t>(i)] = static_cast<Object *>(order[i]);
}
