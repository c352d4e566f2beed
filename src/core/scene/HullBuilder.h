// The builder of coordination polyhedra: the faces of the convex hull of one
// centre's ligands, found by brute force over vertex triples, with coplanar
// ligands merged into one face. One builder per thread; Polyhedra.cpp hands
// it the centres.
//
// Vertex numbers: 0 is the centre, v = 1..c the atom at position v - 1 of the
// centre's bonded_ list. The edge table is F x F ints (F = c + 1), row-major:
// for a vertex pair a < b, entry (a, b) holds the 1-based number of the first
// face through both vertices and entry (b, a) that of the second.
#pragma once

#include <cstddef>
#include <deque>
#include <vector>

#include "base/Vector.h"
#include "core/model/Polyhedron.h"
#include "core/model/XAtom.h"
#include "CoplanarityTest.h"
#include "FaceVertexSort.h"

namespace polyhedra {

// One polyhedron: the working data of a centre.
class HullBuilder {
 public:
  explicit HullBuilder(ObjVector<XAtom> &atoms) : atoms_(atoms) {}

  // Fills poly's faces for the centre atom `centre`; returns the face count.
  int Build(unsigned long centre, Polyhedron &poly);

  // Gives every polyhedron built so far its faces, in the order they were
  // found; a face made for a polyhedron whose build did not end is freed.
  // The kept faces go as their polyhedra take them, so that the two lists
  // are not held at once.
  void HandOver();

 private:
  int &E(int a, int b) { return table_[static_cast<size_t>(a) * F_ + b]; }

  enum class Coplanar { kNo, kJoins, kRejects };

  // Is ligand m in the plane of vertices i, j, k (smallest singular value of
  // the four rows (x, y, z, -1) below kCoplanarS4), and if so, does it join
  // the face or reject the triple? A plane through the centre and a ligand
  // pair with further ligands in it is no face of the hull; a nearly
  // collinear triple (second smallest singular value below kCollinearS3) is
  // left to a better one.
  Coplanar TestCoplanar(int i, int j, int k, int m);

  // Whether the walk over the other ligands in TryFace is sure to reject the
  // plane of vertices i, j, k whatever the coplanarity tests of the ligands
  // close to it decide, judged from the plane's normal n before it is scaled
  // to unit length (len, at least kNearPlane, so that only those close
  // ligands are tested). Such a test ends in one of three ways: the ligand
  // rejects the plane, joins the face (and takes no part in the side test),
  // or is no coplanar point and takes the side test like a far one. So:
  // - a plane off the centre is rejected by any far ligand beyond it;
  // - for a plane through the centre, a ligand close to it lies less than
  //   kNearPlane + kThroughCentre from the centre's level, below
  //   kSureSide. The first ligand at kSureSide or more becomes the extreme
  //   (none before it is as far), and from then on the extreme keeps its
  //   sign and at least that size; a later one at kSureSide or more on the
  //   other side makes a product below -kSureSide^2 < kBothSides. Ligands
  //   at kSureSide or more on both sides therefore reject the plane.
  // The walk's distances (with the scaled normal) differ from these divided
  // by len by some 1e-15 of the ligand's distance from the centre, far
  // within the margin distanceSlack_; what falls inside the margin is left
  // to the walk.
  bool RejectedByFarLigands(int i, int j, int k, const double *n, double len) const;

  // Tests the plane through vertices i < j < k. On acceptance verts_ holds
  // the face's atoms (coplanar ligands in vertex order, then i, j, k),
  // normal_ its unit normal, and the edge table is marked with `number`.
  bool TryFace(int i, int j, int k, int number);

  ObjVector<XAtom> &atoms_;
  CoplanarityTest svd_;
  int F_ = 0;
  std::vector<int> atomOf_;      // atom index of each vertex number
  std::vector<const float *> P_;  // position of each vertex number
  std::vector<int> number_;      // vertex number of each vertex's atom
  std::vector<double> fromCentre_;  // each vertex minus the centre, three a vertex
  double distanceSlack_ = 0.0;   // per unit of normal length, see RejectedByFarLigands
  std::vector<int> table_;       // edge table
  std::vector<int> verts_;       // vertex atoms of the face being tested
  std::vector<int> slots_;       // their vertices
  double normal_[3] = {0, 0, 0};
  TripleBounds triple_;          // of the triple being tested, once needed
  bool tripleReady_ = false;
  std::vector<Polyface *> faces_;  // the faces found, before they join the polyhedron
  // The faces of the polyhedra built since the last HandOver, polyhedron
  // after polyhedron, and how many belong to each.
  struct Pending {
    Polyhedron *poly;
    size_t count;
  };
  // Lists in small blocks: they grow with few calls to the heap, and shrink
  // as they are handed over.
  std::deque<Polyface *> made_;
  std::deque<Pending> pending_;
  std::vector<int> faceSlots_;     // the vertices of each face found, one after another
  std::vector<size_t> faceStart_;  // where each face's vertices begin in faceSlots_
  SortScratch sort_;
};

}  // namespace polyhedra
