/*
 * Works out which atoms and bonds a polyhedral model hides: the style chooses among centres,
 * ligands and bonds, and one pass over the bonds sets a mark per atom and bond, leaving the
 * crystal itself unchanged.
 */
#include "core/scene/PolyhedralHiding.h"

#include "core/model/Crystal.h"
#include "core/scene/XStyle.h"

PolyhedralHiding PolyhedralModelHiding(const Crystal &phase, const XStyle &style) {
  PolyhedralHiding hiding;
  const long nAtoms = static_cast<long>(phase.atoms_.size());
  hiding.atoms.assign(phase.atoms_.size(), 0);
  hiding.bonds.assign(phase.bonds_.size(), 0);
  if (style.modelKind_ != 2) return hiding;
  bool centre = false, ligand = false, bond = false;
  switch (style.polyhedronStyle_) {
    case 2: bond = true; break;
    case 3: ligand = bond = true; break;
    case 4: centre = ligand = bond = true; break;
    case 5: centre = ligand = true; break;
    default: break;
  }
  for (unsigned long k = 0; k < phase.bonds_.size(); k++) {
    const Bond &b = *phase.bonds_[k];
    if (b.atom1_ < 0 || b.atom1_ >= nAtoms || b.atom2_ < 0 || b.atom2_ >= nAtoms) continue;
    const XAtom &first = *phase.atoms_[b.atom1_];
    // A bond counts only when its first atom is on a polyhedron-forming site; atom1_ is then the
    // centre and atom2_ the ligand.
    if (first.site_ < 0 || static_cast<unsigned long>(first.site_) >= phase.sites_.size() ||
        !(phase.sites_[first.site_]->flags_ & XSite::FORMS_POLY))
      continue;
    if (centre) hiding.atoms[b.atom1_] = 1;
    if (ligand) hiding.atoms[b.atom2_] = 1;
    if (bond) hiding.bonds[k] = 1;
  }
  return hiding;
}
