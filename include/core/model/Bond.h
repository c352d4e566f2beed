// One bond found by the bond search.
#pragma once

#include <cstddef>

#include "base/Object.h"

class Bond : public CloneableObj {
 public:
  Bond() : spec_(-1), flags_(0), atom1_(0), atom2_(0), length_(0.0), angle_(0.0) {}
  Bond(const Bond &src) = default;
  ~Bond() override {}
  CloneableObj *Clone(unsigned flags) override;
  // Bonds are many: they come from blocks of a pool (base/BlockPool.h).
  static void *operator new(std::size_t size);
  static void operator delete(void *p, std::size_t size);

  enum {
    SHOWN = 0x1,
    SELECTED = 0x2,
    SPANS_POLY = 0x10,      // its rule shows coordination polyhedra
    HIDDEN_BY_POLY = 0x80,  // the polyhedral model draws a polyhedron instead
  };

  // The most bond rules of a phase that a bond can name.
  enum { kMaxRules = 32767 };

  // First, in the padding after the base's reference count, the rule and
  // the flags: a bond takes 40 bytes.
  short spec_;          // index of the bond rule (BondSpec) that made it; -1 explicit
  unsigned char flags_; // SHOWN, SELECTED, SPANS_POLY, HIDDEN_BY_POLY
  // Indices into the phase's atom list, of the type of the atoms' bonded_
  // lists.
  int atom1_, atom2_;
  double length_;       // angstrom
  double angle_;        // degrees between the bond and +z of the scene frame
};
