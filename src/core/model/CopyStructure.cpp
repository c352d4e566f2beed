// Copying the structure model of one phase (cell, space group, sites, bond
// specifications, vectors) into another phase, which keeps everything else
// it holds: title, volumetric data, display settings, crystal shape and
// drawing range.
#include <cmath>
#include <cstring>

#include "base/Clone.h"
#include "core/model/Crystal.h"
#include "core/util/IO.h"

namespace {

// Lattice parameters read from two files of one structure agree to about
// this much; anything more is a different cell.
const float kLatticeTol = 0.0005f;

const char kCellQuestion[] =
    "The lattice parameters of this structural model do not match those of the current "
    "data.\t\n\nDo you want to overwrite the lattice parameters?\nPress \"Chancel\" to "
    "suppress data import.\n\n";

bool LatticeDiffers(const UnitCell &a, const UnitCell &b) {
  for (int k = 0; k < 6; k++)
    if (std::fabs(a.cellParam_[k] - b.cellParam_[k]) > kLatticeTol) return true;
  return false;
}

// Fresh copies of the entries of `src`, each of its own class.
template <class T>
void CopyList(const ObjVector<T> &src, ObjVector<T> &out) {
  out = src;
  CloneChildList(out, ~0u);
}

}  // namespace

int Crystal::CopyStructure(Crystal &src, bool ask) {
  bool wholeCell = true;
  if (ask && LatticeDiffers(cell_, src.cell_)) {
    const int answer = IO::PrintDialog(IO::DLG_YES | IO::DLG_NO | IO::DLG_CANCEL, "Warning!",
                                       kCellQuestion);
    if (answer == IO::DLG_CANCEL) return 0;
    wholeCell = answer == IO::DLG_YES;
  }

  // The copies are made before anything is replaced, so that a phase can be
  // copied onto itself.
  ObjVector<XSite> sites;
  CopyList(src.sites_, sites);
  ObjVector<BondSpec> specs;
  CopyList(src.bondSpecs_, specs);
  ObjVector<AtomArrow> arrows;
  CopyList(src.arrows_, arrows);

  if (&src != this) {
    if (wholeCell) {
      cell_ = src.cell_;
    } else {
      // This phase's lattice stays; the symmetry is the source's.
      UnitCell &c = cell_;
      const UnitCell &s = src.cell_;
      std::memcpy(c.spgName_, s.spgName_, sizeof c.spgName_);
      c.spgNumber_ = s.spgNumber_;
      c.setting_ = s.setting_;
      c.fromStd_.Initialize(s.fromStd_.p_, s.fromStd_.Dim(0), s.fromStd_.Dim(1), s.fromStd_.ld_,
                            'N');
    }
    layerMatrix_ = src.layerMatrix_;
    anisoKind_ = src.anisoKind_;
    anisoPresent_ = src.anisoPresent_;
    isoIsB_ = src.isoIsB_;
  }

  sites_.v.swap(sites.v);
  if (!specs.empty()) bondSpecs_.v.swap(specs.v);
  if (!arrows.empty()) arrows_.v.swap(arrows.v);
  return 1;
}
