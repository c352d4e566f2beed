#include "base/MatrixSet.h"

#include <cmath>
#include <vector>

#include "base/Vector.h"

namespace {

// Square roots of the first primes: linearly independent over the
// rationals, so no two operators whose elements differ by fractions can have
// the same weighted sum. Larger matrices reuse them cyclically (still correct,
// since every candidate is compared in full).
const int kWeights = 16;
const long double kWeight[kWeights] = {
    1.41421356237309504880L, 1.73205080756887729353L, 2.23606797749978969641L,
    2.64575131106459059050L, 3.31662479035539984911L, 3.60555127546398929312L,
    4.12310562561766054982L, 4.35889894354067355224L, 4.79583152331271954159L,
    5.38516480713450403125L, 5.56776436283002192211L, 6.08276253029821968899L,
    6.40312423743284868649L, 6.55743852430200065234L, 6.85565460040104412493L,
    7.28010988928051827109L};

long double WeightSum(int n) {
  long double s = 0.0L;
  for (int k = 0; k < n; k++) s += kWeight[k % kWeights];
  return s;
}

}  // namespace

bool MatrixSet::Project(const MatrixD &m, long double &sum, long double &magnitude) {
  sum = 0.0L;
  magnitude = 0.0L;
  int k = 0;
  for (int j = 0; j < m.Dim(1); j++)
    for (int i = 0; i < m.Dim(0); i++, k++) {
      const double x = m(i, j);
      if (!std::isfinite(x)) return false;
      const long double w = kWeight[k % kWeights];
      sum += w * x;
      magnitude += w * std::fabs(x);
    }
  return true;
}

void MatrixSet::add(const MatrixD *m) {
  long double sum, magnitude;
  const unsigned long order = count_++;
  if (!Project(*m, sum, magnitude)) return;
  if (magnitude > maxMagnitude_) maxMagnitude_ = magnitude;
  index_.emplace(Key(m->Dim(0), m->Dim(1), sum), Entry{order, m});
}

const MatrixD *MatrixSet::find(const MatrixD &m) const {
  long double sum, magnitude;
  if (!Project(m, sum, magnitude)) return nullptr;
  const int rows = m.Dim(0), cols = m.Dim(1);
  // Equal matrices have sums closer than 2^-23 times the sum of the weights;
  // the second term covers the rounding of both sums (64-bit mantissas, a
  // few ulps per element) with a wide margin.
  const int n = rows * cols;
  const long double window = kEqualTolerance * WeightSum(n) * (1.0L + 1e-9L) +
                             1e-15L * (n + 1) * (magnitude + maxMagnitude_ + 1.0L);
  const MatrixD *best = nullptr;
  unsigned long bestOrder = 0;
  for (auto it = index_.lower_bound(Key(rows, cols, sum - window));
       it != index_.end() && std::get<0>(it->first) == rows &&
       std::get<1>(it->first) == cols && std::get<2>(it->first) <= sum + window;
       ++it) {
    if ((!best || it->second.order < bestOrder) && m.IsEqualTo(*it->second.m)) {
      best = it->second.m;
      bestOrder = it->second.order;
    }
  }
  return best;
}

void MatrixSet::clear() {
  index_.clear();
  maxMagnitude_ = 0.0L;
  count_ = 0;
}

void MatrixD::RemoveDuplicates(ObjVector<MatrixD> &list) {
  // An element goes when any element before it in the list as given is
  // equal to it, whether or not that earlier element stays itself; the first
  // of each group of equal elements is kept and the survivors keep their
  // order. Each element is looked up among all earlier ones, then indexed.
  MatrixSet earlier;
  std::vector<Object *> kept;
  std::vector<Object *> dropped;
  kept.reserve(list.size());
  for (unsigned long i = 0; i < list.size(); i++) {
    MatrixD *m = list[i];
    if (earlier.contains(*m))
      dropped.push_back(m);
    else
      kept.push_back(m);
    earlier.add(m);
  }
  if (dropped.empty()) return;
  earlier.clear();
  list.v.swap(kept);
  for (Object *m : dropped) Object::Release(m);
}
