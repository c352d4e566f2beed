// The "may stand before" tests that the table editors sort their lists
// with (MergeSort over the list's pointers), gathered in one table:
//  - entries 0 to 7: lattice planes (HKLPlane) by h, k, l and distance,
//    2 (column - 1) + direction for table columns 1 to 4;
//  - entries 8 to 21: sites (XSite) by symbol, label, x, y, z, occupancy and
//    isotropic value, 8 + 2 (column - 1) + direction for columns 1 to 7.
// Direction 0 is ascending, 1 descending. Equal keys stand before each other
// in both directions; a NaN stands before nothing. Symbols and labels
// compare byte by byte.
#pragma once

#include "base/Vector.h"

using SortBefore = bool (*)(void *, void *);

enum { kSortComparatorCount = 22, kSiteComparatorBase = 8 };
extern const SortBefore kSortComparators[kSortComparatorCount];

// Sorts the whole list in place with comparator `index` of the table; an
// index outside it leaves the list as it is.
void SortListWith(VectorBase &list, int index);
