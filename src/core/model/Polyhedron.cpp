/*
 * Represents a coordination polyhedron by the indices of its phase and central atom rather than by
 * pointers, with its memory drawn from a block pool.
 */
#include "core/model/Polyhedron.h"

#include "base/BlockPool.h"

#include "core/model/Crystal.h"

Polyhedron::Polyhedron(int phase, int centre, int index)
    : phase_(phase), centre_(centre), index_(index), depth_(0.0f), flags_(SHOWN) {}

void *Polyhedron::operator new(std::size_t size) {
  return KindPool<Polyhedron>::Allocate(size);
}
void Polyhedron::operator delete(void *p, std::size_t size) {
  KindPool<Polyhedron>::Free(p, size);
}

CloneableObj *Polyhedron::Clone(unsigned) { return new Polyhedron(*this); }

// The indices are looked up afresh on each call; one that is negative or beyond its list gives
// null instead of an atom.
XAtom *Polyhedron::GetAtom(ObjVector<Crystal> &phases) const {
  if (phase_ < 0 || (unsigned long)phase_ >= phases.size()) return nullptr;
  Crystal *c = phases[(unsigned long)phase_];
  if (centre_ < 0 || (unsigned long)centre_ >= c->atoms_.size()) return nullptr;
  return c->atoms_[(unsigned long)centre_];
}
