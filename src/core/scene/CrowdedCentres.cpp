// The message about the centres left without a polyhedron.
#include "CrowdedCentres.h"

#include "core/scene/Polyhedra.h"
#include "core/util/IO.h"

namespace polyhedra {

// The wording depends on how many atoms and distinct sites Add counted. The indices Add stored are
// looked up in sites, so it must be the same list they were taken from.
void CrowdedCentres::Report(unsigned long phaseIndex, ObjVector<XSite> &sites) const {
  if (atoms_ == 0) return;
  // Add stores a site before it raises atoms_, so past the return above sites_ has at least one
  // entry.
  const XSite &first = *sites[static_cast<unsigned long>(sites_[0])];
  const char *label = first.label_;
  // One atom also means one site, so this case has to be tested before the single-site one. Adding
  // sites 5, 5 and 2 gives three atoms of two sites and reaches the last branch.
  if (atoms_ == 1) {
    IO::PrintError("No coordination polyhedron was made around the atom of site %s of phase "
                   "%lu: it has %d ligands, and a polyhedron has at most %lu. The cell is far "
                   "too small for its atoms, or the bond rules reach far too many of them.\n",
                   label, phaseIndex + 1, first.maxCoordination_, kMostPolyhedronLigands);
  } else if (sites_.size() == 1) {
    IO::PrintError("No coordination polyhedra were made around the %zu atoms of site %s of phase "
                   "%lu: each has %d ligands, and a polyhedron has at most %lu. The cell is far "
                   "too small for its atoms, or the bond rules reach far too many of them.\n",
                   atoms_, label, phaseIndex + 1, first.maxCoordination_,
                   kMostPolyhedronLigands);
  } else {
    // Ligand counts may differ between sites, so the number is tied to the first site only.
    IO::PrintError("No coordination polyhedra were made around %zu atoms of %zu sites of phase "
                   "%lu (those of site %s have %d ligands each): a polyhedron has at most "
                   "%lu ligands. The cell is far too small for its atoms, or the bond rules "
                   "reach far too many of them.\n",
                   atoms_, sites_.size(), phaseIndex + 1, label, first.maxCoordination_,
                   kMostPolyhedronLigands);
  }
}

}  // namespace polyhedra
