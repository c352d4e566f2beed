// The cell texts of the reflection tables (the structure-factor lists of the
// structure-factor and Fourier dialogs and the powder window's reflection
// list): one get-value function for the table framework.
#pragma once

#include "gui/tables/nxVirtualListModel.h"

// What a reflection table's owner keeps for its texts: the intensity scale
// s that multiplies the intensities of column 9 (the powder window sets it
// from the largest intensity of its last simulation).
struct ReflectionTableOwner {
  double intensityScale_ = 1.0;
};

// Text of cell (row, column) of the reflection `record` (a StructureFactor,
// Reflection or ReflectionPowder); `owner` is a ReflectionTableOwner (or
// null: scale 1). Columns: 0 row + 1; 1-3 h, k, l ("%g"); 4 d ("%.5f");
// 5, 6 real and imaginary part of F ("%g", " 0" below 1e-12 in magnitude);
// 7 |F|; 8 2-theta ("-" when not finite); 9 the intensity
// |F|^2 (the record's) x correction x weight x M x s ("%8.4f", "-" when the correction is
// not finite); 10 the multiplicity M; 11 the wavelength number; 12 the
// phase number. Columns 8, 9, 11 and 12 need a Reflection: for a plain
// structure factor they are empty, as are 1-3 for a record without
// indices. Columns above 12 leave `value` as it was. Nothing is changed.
void ReflectionTableGetValue(Object *record, void *owner, wxVariant &value, unsigned row,
                             unsigned column);
