// A coordination polyhedron around one atom.
#pragma once

#include <cstddef>

#include "base/Vector.h"
#include "core/model/Polyface.h"

class Crystal;
class Matrix4D;
class XAtom;

class Polyhedron : public CloneableObj {
 public:
  Polyhedron(int phase, int centre, int index);
  Polyhedron(const Polyhedron &src) = default;
  ~Polyhedron() override {}
  // A copy shares the faces.
  CloneableObj *Clone(unsigned flags) override;
  // Polyhedra are many: they come from blocks of a pool (base/BlockPool.h).
  static void *operator new(std::size_t size);
  static void operator delete(void *p, std::size_t size);

  // The central atom: atom centre_ of phase phase_, or null when either
  // index is outside its list (a polyhedron of an older build).
  XAtom *GetAtom(ObjVector<Crystal> &phases) const;

  // Sets each face's depth_ to the view-frame z of its unit normal taken as
  // a point and sorts the faces back to front (for a convex polyhedron the
  // faces turned away from the viewer come first). Defined with the scene's
  // depth sort.
  void sortFaces(Matrix4D &view);

  enum { SHOWN = 0x1, SELECTED = 0x2 };

  // phase_ first: it fills the room after the object's reference count,
  // so that a polyhedron takes 56 bytes rather than 64.
  int phase_;    // index of the phase in the scene
  ObjVector<Polyface> faces_;
  int centre_;   // index of the central atom in the phase's atom list
  int index_;    // position in the phase's polyhedron list
  float depth_;  // depth key of the back-to-front sort
  unsigned char flags_;
};
