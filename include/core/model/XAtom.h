// One atom generated from a site inside the drawing range.
#pragma once

#include <cstddef>

#include "base/InlineIntList.h"
#include "base/IntList.h"
#include "core/math/VectorF.h"

// The three coordinates are fractional while the cell atoms are made and
// Cartesian in the drawing frame once the atom is placed.
class XAtom : public Vector3F {
 public:
  explicit XAtom(int site);
  XAtom(const XAtom &src);
  XAtom &operator=(const XAtom &) = delete;
  ~XAtom() override {}
  XAtom *Clone(unsigned flags) override;
  // Atoms are many: they come from blocks of a pool (base/BlockPool.h).
  static void *operator new(std::size_t size);
  static void operator delete(void *p, std::size_t size);

  // Atom flags. SHOWN, SELECTED and LABEL_SHOWN come from the site
  // (XSite::ATOM_BITS); the build writes the others.
  enum {
    SHOWN = 0x1,
    SELECTED = 0x2,
    HAS_BOND = 0x4,         // the bond search made a bond to it
    FIRST_END = 0x10,       // first end of a bond between two atoms of one name
    SECOND_END = 0x20,      // second end of a bond of a rule (a ligand, never a centre)
    HIDDEN_BY_POLY = 0x40,  // inside a polyhedron of the polyhedral model
    LABEL_SHOWN = 0x100,
    IN_LIST = 0x800,        // in the phase's atom list, not a candidate outside the range
    DET_ZERO = 0x2000,      // proper and improper operators both map its site there
    DET_NEGATIVE = 0x4000,  // only improper operators map its site there
  };

  int site_;       // index of the generating site in the phase's sites
  // Determinant sum while the atoms are generated, then the number of bonded
  // neighbours.
  int count_;
  int op_;         // index of the generating operator in the cell's list
  int trans_[3];   // whole-cell translation
  unsigned short flags_;
  // Bonded atoms; up to seven of them inside the atom, so that an atom
  // takes 104 bytes and no block of its own.
  InlineIntList bonded_;
  // During a build the atom's search bins; afterwards the 1-based numbers of
  // the vectors attached to this very atom.
  IntList arrowIds_;
};
