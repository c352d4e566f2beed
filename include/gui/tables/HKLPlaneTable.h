// The cell functions of the tables of planes (h k l) shown by the plane
// table editor (nxDataViewHKLEditor): the row number, h, k, l, the
// distance from the origin in angstrom, the packed colour and the symmetry
// flag. The owner handed to them is the phase (Crystal) of the planes.
//
// An edit never changes a plane in place: the row's object is replaced by a
// copy that takes the new value, so planes shared with older undo states
// stay as they were.
#pragma once

#include "gui/tables/nxVirtualListModel.h"

// Writes cell (row, column) of the plane `rowObject`: "%d" of row + 1, "%g"
// of h, k, l and the distance, the colour as a long (red | green << 8 |
// blue << 16 | alpha << 24), and the symmetry flag as a bool.
void HKLPlaneTableGetValue(Object *rowObject, void *phase, wxVariant &value, unsigned row,
                           unsigned column);
// Stores an edited cell into a copy of the row's plane. Refused (false):
// text that is not a finite number, an edit that makes h, k and l all zero,
// the row number, and a row or column the table does not have.
bool HKLPlaneTableSetValue(VectorBase *planes, void *phase, const wxVariant &value, unsigned row,
                           unsigned column);
// Sorts the planes by h, k, l or the distance (columns 1 to 4), keeping the
// order of equal keys.
void HKLPlaneTableSort(VectorBase *planes, int column, bool ascending);

// The three functions above as a callback record.
nxListCallbacks HKLPlaneTableCallbacks();
