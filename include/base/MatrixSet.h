// Look-up of equal matrices in a growing collection.
//
// Two matrices are equal (MatrixD::IsEqualTo) when they have the same shape
// and every pair of elements differs by less than 2^-23. Operator lists of
// supercells run to thousands of entries, and comparing each new operator
// with every earlier one is quadratic; this index answers "is an equal matrix
// already here?" from a handful of candidates.
//
// Each matrix is reduced to one number, a weighted sum of its elements with
// fixed, mutually irrational weights. Two equal matrices have sums closer
// than 2^-23 times the sum of the weights, so only the entries inside that
// window of the sorted sums can be equal to the query; those are then
// compared element by element with IsEqualTo. The answer is therefore exactly
// that of a comparison with every element, only faster.
#pragma once

#include <map>
#include <tuple>

#include "base/MatrixD.h"

class MatrixSet {
 public:
  MatrixSet() : maxMagnitude_(0.0L), count_(0) {}

  // Indexes m, which is not copied and must outlive its use here. A matrix
  // holding a NaN or an infinity equals nothing and is not indexed.
  void add(const MatrixD *m);
  // The earliest added matrix equal to m, or null when none is.
  const MatrixD *find(const MatrixD &m) const;
  bool contains(const MatrixD &m) const { return find(m) != nullptr; }
  void clear();

 private:
  // (rows, columns, weighted sum): only matrices of one shape can be equal.
  typedef std::tuple<int, int, long double> Key;
  struct Entry {
    unsigned long order;  // position in the order of add()
    const MatrixD *m;
  };

  // False when m holds a non-finite element; else its sum and the sum of the
  // weighted magnitudes of its elements (for the rounding allowance).
  static bool Project(const MatrixD &m, long double &sum, long double &magnitude);

  std::multimap<Key, Entry> index_;
  long double maxMagnitude_;
  unsigned long count_;
};
