// One Bragg reflection of a phase with its structure factor and its
// symmetry-equivalent indices, and the operations that build, complete and
// prune lists of them.
//
// Indices are Miller indices of the phase's own cell. The operators handed to
// the list operations are (n+1) x (n+1) matrices in fractional coordinates,
// rotation block first, translation in column n; the metric matrix is the
// phase's Cartesian-to-fractional matrix, whose transposed product with an
// index vector is the reciprocal vector in Cartesian coordinates (1/angstrom).
#pragma once

#include "base/MatrixD.h"
#include "base/Object.h"
#include "base/Vector.h"

class StructureFactor : public CloneableObj {
 public:
  StructureFactor();
  StructureFactor(const StructureFactor &src) = default;
  ~StructureFactor() override {}

  // A new record with every field copied and both row tables copied; the
  // flags have no effect on a reflection.
  CloneableObj *Clone(unsigned flags) override;

  // Bits of flags_. FRIEDEL: the Fourier synthesis writes the Friedel
  // mate -h' of every equivalent too, as conj F(h'). ANOMALOUS: F was
  // computed with anomalous scattering (f'' not 0), which breaks Friedel's
  // law: F(-h) is the structure's own, not conj F(h), and the synthesis
  // takes it from the list where the list holds -h.
  enum : unsigned { FRIEDEL = 0x1, ANOMALOUS = 0x2 };

  // Fills `list` (emptied first) with the symmetry-independent reflections
  // of the index box |h_i| <= hmax[i] with d >= dMin and |g| >= gMin, each a
  // Clone(-1) of `prototype`, merged over `ops` and sorted by ascending |g|
  // (descending d). With nonNegativeFirst only representatives whose first
  // index is not negative are taken. Systematically absent reflections and
  // (0 0 0) are never generated. n is the number of indices (3).
  static void CreateReflectionList(ObjVector<StructureFactor> &list, StructureFactor &prototype,
                                   const ObjVector<MatrixD> &ops, const MatrixD &o2c,
                                   const int *hmax, double dMin, double gMin,
                                   bool nonNegativeFirst, int n);
  // Rebuilds the equivalents, phase factors, stabiliser count and |g| of
  // every record from its first index row. Absent records get F = 0, stay in
  // `list` and are also appended to `extinct`; their number is returned.
  // With `friedel` non-zero the Friedel mark is set on every record whose
  // equivalents do not hold -h, and cleared on the others.
  static int ExpandReflectionList(ObjVector<StructureFactor> &list,
                                  ObjVector<StructureFactor> &extinct,
                                  const ObjVector<MatrixD> &ops, const MatrixD &o2c, int n,
                                  int friedel);
  // Removes from `list` (ascending |g|) every record one of whose
  // equivalents is the first index row of a record of `reference` with the
  // same |g| (within 1e-4); returns the number removed. `ops` and `o2c` take
  // no part.
  // Used by the tests only: no reflection list of the library needs it yet.
  static int RemoveDuplicate(ObjVector<StructureFactor> &list, VectorBase &reference,
                             const ObjVector<MatrixD> &ops, const MatrixD &o2c, int n);

  // Mean |cos| between the reflection's equivalents, each taken through `m`
  // (a matrix-vector product over m's own rows and columns) and normalised,
  // and the unit direction `dir`. 0 for a zero direction or no equivalents.
  double CalcCosPhi(const MatrixD &m, const double *dir) const;

  double F_[2];            // structure factor: real, imaginary part
  double g_;               // reciprocal length |g| = 1/d (1/angstrom); sort key
  ArrVector<int> equiv_;   // one row (h, k, l) per distinct equivalent; own indices first
  ArrVector<double> phase_;  // one row (cos phi, sin phi) per equivalent, phi = 2 pi h.t
  int nStab_;              // operators that map the reflection onto itself
  unsigned int flags_;     // FRIEDEL, ANOMALOUS (above)
};

// Ascending reciprocal length: the order of every reflection list.
bool SortByReciprocalLength(void *a, void *b);
