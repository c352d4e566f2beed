// Version, codes and bit layouts of the native structure file that its
// writer (NativeWrite.cpp) and its reader (NativeRead.cpp and the block
// files) share.
#pragma once

#include "core/model/AtomArrow.h"
#include "core/model/UnitCell.h"

namespace native {

// The layout the writer writes, "#NORIX_FORMAT_VERSION 3.3.0", and the
// newest the reader knows.
constexpr int kFormatVersion[3] = {3, 3, 0};

// The line that closes the SYMOP list begins with this translation, where an
// operator has one within a cell.
constexpr double kSymopListEnd = -1.0;

// PSPGR gives the parent group's number and a setting, which the parent
// group does not use: the writer writes this and the reader passes it over.
constexpr int kParentSetting = 1;

// THERI's value says which isotropic values follow: 0 for B, 1 for U, the
// reverse of Crystal::isoIsB_. A value the reader does not know stands for B.
inline int IsoKindCode(int isoIsB) { return 1 - isoIsB; }
inline int IsoIsBOfCode(int code) { return (code == 0 || code == 1) ? 1 - code : 1; }

// LORIENT writes these bits of UnitCell::layerOrientFlags_ as four values of
// 0 or 1, in this order; the last two are kept for the file only.
constexpr int kOrientFileBit3 = 0x4, kOrientFileBit4 = 0x8;
constexpr int kLayerOrientBits[4] = {UnitCell::ORIENT_OWN_PLANE_FIRST,
                                     UnitCell::ORIENT_REF_PLANE_FIRST, kOrientFileBit3,
                                     kOrientFileBit4};

// VECTT's last value: the bits of AtomArrow::flags_ that say where an arrow
// stands on its atom.
constexpr unsigned kArrowPlacementBits = AtomArrow::THROUGH_CENTRE | AtomArrow::FROM_SURFACE;

}  // namespace native
