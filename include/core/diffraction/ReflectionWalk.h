// The walk over an index box that generates a reflection list, in pieces:
// StructureFactor::CreateReflectionList runs it to the end, and the model
// density takes its records a block at a time so that a large grid never
// holds the whole list.
#pragma once

#include <cstdint>
#include <vector>

#include "core/diffraction/StructureFactor.h"

class ReflectionWalk {
 public:
  // The walk of StructureFactor::CreateReflectionList over the box
  // |h_i| <= hmax[i]. A box of more than kMaxBoxPoints points yields
  // nothing (Refused() tells).
  ReflectionWalk(StructureFactor &prototype, const ObjVector<MatrixD> &ops, const MatrixD &o2c,
                 const int *hmax, double dMin, double gMin, bool nonNegativeFirst, int n);

  // Appends the next records of the walk (new objects, reference count 0)
  // to `out` until it has grown by `maxRecords` or the walk is over.
  // Returns false once the walk is over.
  bool Next(std::vector<StructureFactor *> &out, unsigned long maxRecords);

  bool Refused() const { return refused_; }

  // One visited flag per box point: 2^33 points take 1 GiB.
  static constexpr uint64_t kMaxBoxPoints = uint64_t(1) << 33;

 private:
  StructureFactor &prototype_;
  int n_;
  std::vector<int> hmax_;
  std::vector<uint64_t> stride_;
  std::vector<double> ops_;  // each operator's (n+1) x (n+1) block, column-major
  std::vector<double> metric_;  // n x n, column-major
  double dMin_, gMin_;
  int lowestFirst_;
  std::vector<int> cur_;
  bool done_;
  bool refused_;
  std::vector<uint64_t> visited_;
};

// Builds the equivalent rows of index vector h (n indices) under the
// operators of the walk's storage form: each row n indices and the two
// phase sums. Shared by the walk and by ExpandReflectionList.
struct EquivalentRows {
  int n;
  std::vector<double> rows;  // n + 2 values a row: indices, cos sum, sin sum
  unsigned long count() const { return rows.size() / (n + 2); }
  double *row(unsigned long r) { return rows.data() + r * (n + 2); }
  // Adds image y (n indices, then h.t) to the matching row, or appends a row.
  void Add(const double *y);
};
