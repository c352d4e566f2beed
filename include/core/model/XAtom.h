// One atom generated from a site inside the drawing range.
#pragma once

#include <cstddef>
#include <vector>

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

  enum { SHOWN = 0x1, SELECTED = 0x2, LABEL_SHOWN = 0x100 };

  int site_;       // index of the generating site in the phase's sites
  // Determinant sum while the atoms are generated, then the number of bonded
  // neighbours.
  int count_;
  int op_;         // index of the generating operator in the cell's list
  int trans_[3];   // whole-cell translation
  unsigned short flags_;
  std::vector<int> bonded_;    // bonded atoms
  // During a build the atom's search bins; afterwards the 1-based numbers of
  // the vectors attached to this very atom.
  std::vector<int> arrowIds_;
};
