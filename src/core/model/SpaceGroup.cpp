#include "core/model/SpaceGroup.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/model/LatticeCentring.h"

// Destroyed in reverse order at process exit, from number 230 down to 1; each
// list releases its settings in order.
SpaceGroupTable spaceGroup;
unsigned char nSpgSetting[230];

const int crystalSystemID[8] = {1, 3, 16, 75, 143, 168, 195, 231};
const int spgr_orig_choice[24] = {48,  50,  59,  68,  70,  85,  86,  88,  125, 126, 129, 130,
                                  133, 134, 137, 138, 141, 142, 201, 203, 222, 224, 227, 228};

const char *const spgro_itI39[6] = {"A b m 2", "B m a 2", "B 2 c m",
                                    "C 2 m b", "C m 2 a", "A c 2 m"};
const char *const spgro_itI41[6] = {"A b a 2", "B b a 2", "B 2 c b",
                                    "C 2 c b", "C c 2 a", "A c 2 a"};
const char *const spgro_itI64[6] = {"C m c a", "C c m b", "A b m a",
                                    "A c a m", "B b c m", "B m a b"};
const char *const spgro_itI67[6] = {"C m m a", "C m m b", "A b m m",
                                    "A c m m", "B m c m", "B m a m"};
const char *const spgro_itI68[12] = {"C c c a", "C c c a", "C c c b", "C c c b",
                                     "A b a a", "A b a a", "A c a a", "A c a a",
                                     "B b c b", "B b c b", "B b a b", "B b a b"};
const char *const *const spgro_itI[5] = {spgro_itI39, spgro_itI41, spgro_itI64, spgro_itI67,
                                         spgro_itI68};

Wyckoff::Wyckoff() : multiplicity_(0), letter_(' ') { siteSymmetry_[0] = '\0'; }

_SpaceGroup::_SpaceGroup()
    : centro_(0), flags_(0), bnsIndex_(0), laueClass_(0), crystalSystem_(0), latticePoints_(0) {
  name_[0] = '\0';
  ogName_[0] = '\0';
}

_SpaceGroup::~_SpaceGroup() {
  wyckoff_.clear();
  ops_.clear();
}

void _SpaceGroup::checkLatticeType(int setting) {
  CheckLatticeType(ops_, latticePoints_, name_[0], setting);
}

bool _SpaceGroup::LoadSpaceGroupStd() {
  if (!ReadSpaceGroupData()) return false;
  return ReadMagneticData();
}

void _SpaceGroup::ClearTables() {
  spaceGroup.Clear();
  for (int n = 0; n < 230; n++) nSpgSetting[n] = 0;
}

void SpaceGroupTable::Clear() {
  std::lock_guard<std::mutex> hold(lock_);
  byKeys_.clear();
  byName_.clear();
  unkeyed_ = 0;
  pending_.store(false, std::memory_order_release);
  for (int n = 0; n < 230; n++) {
    ordinary_[n].clear();
    lists_[n].clear();
  }
}

namespace {

// FNV-1a over the keys and their count.
std::uint64_t HashOfKeys(const std::vector<std::uint64_t> &keys) {
  // A word at a time: equal lists give equal hashes, and the look-up
  // compares the keys themselves, so the hash only has to spread them.
  std::uint64_t h = 14695981039346656037ull;
  auto mix = [&h](std::uint64_t v) {
    h = (h ^ v) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
  };
  mix(keys.size());
  for (std::uint64_t k : keys) mix(k);
  return h;
}

bool BeforeInIndex(std::uint64_t h1, int n1, unsigned long s1, std::uint64_t h2, int n2,
                   unsigned long s2) {
  if (h1 != h2) return h1 < h2;
  if (n1 != n2) return n1 < n2;
  return s1 < s2;
}

}  // namespace

void SpaceGroupTable::KeepOrdinarySettings() {
  byKeys_.clear();
  byName_.clear();
  unkeyed_ = 0;
  for (int n = 0; n < 230; n++) {
    ordinary_[n].clear();
    for (unsigned long s = 0; s < nSpgSetting[n] && s < lists_[n].size(); s++) {
      _SpaceGroup *sg = lists_[n][s];
      ordinary_[n].add(sg);
      byName_.push_back({sg->name_, n + 1, s});
      if (sg->opKeys_.empty() || sg->opKeys_.size() != sg->ops_.size())
        unkeyed_++;
      else
        byKeys_.push_back({HashOfKeys(sg->opKeys_), n + 1, s});
    }
  }
  std::sort(byKeys_.begin(), byKeys_.end(), [](const KeyedSetting &a, const KeyedSetting &b) {
    return BeforeInIndex(a.hash, a.number, a.setting, b.hash, b.number, b.setting);
  });
  // Pushed in the order of numbers and settings: a stable sort by name
  // keeps that order among equal names.
  std::stable_sort(byName_.begin(), byName_.end(),
                   [](const NamedSetting &a, const NamedSetting &b) { return a.name < b.name; });
}

std::vector<std::pair<int, unsigned long>> SpaceGroupTable::OrdinaryNamed(const char *name) const {
  std::vector<std::pair<int, unsigned long>> found;
  auto it = std::lower_bound(byName_.begin(), byName_.end(), name,
                             [](const NamedSetting &e, const char *v) { return e.name < v; });
  for (; it != byName_.end() && it->name == name; ++it) found.emplace_back(it->number, it->setting);
  return found;
}

bool SpaceGroupTable::FindOrdinaryByKeys(const std::vector<std::uint64_t> &keys, int &number,
                                         unsigned long &setting) const {
  const std::uint64_t h = HashOfKeys(keys);
  auto it = std::lower_bound(byKeys_.begin(), byKeys_.end(), h,
                             [](const KeyedSetting &e, std::uint64_t v) { return e.hash < v; });
  // Equal hashes come in the order of numbers and settings, so the first
  // whose keys are equal is the first setting that matches.
  for (; it != byKeys_.end() && it->hash == h; ++it) {
    const _SpaceGroup *sg = ordinary_[it->number - 1][it->setting];
    if (sg->opKeys_ == keys) {
      number = it->number;
      setting = it->setting;
      return true;
    }
  }
  return false;
}

namespace {

// OperatorKey of an operator whose rotation elements are exactly -1, 0 or
// 1, whose bottom row is exactly 0 0 0 and +1 or -1, and whose translations
// are exact multiples of 1/24 in [0, 1) (as a reader writes them): the
// same key, without the tolerances. False for any other operator, which the
// general form below takes.
bool ExactOperatorKey(const MatrixD &op, std::uint64_t &key) {
  // A 4 x 4 matrix (the caller checked): its elements straight from storage.
  const double *a = op.p_;
  const int ld = op.ld_;
  std::uint64_t k = 0;
  for (int j = 0; j < 3; j++) {
    const double *c = a + j * ld;
    for (int i = 0; i < 3; i++) {
      const double x = c[i];
      std::uint64_t d;
      if (x == 0.0)
        d = 1;
      else if (x == 1.0)
        d = 2;
      else if (x == -1.0)
        d = 0;
      else
        return false;
      k = (k << 2) | d;
    }
    if (c[3] != 0.0) return false;
  }
  const double *w = a + 3 * ld;
  for (int i = 0; i < 3; i++) {
    const double t = 24.0 * w[i];
    if (!(t >= 0.0 && t < 24.0)) return false;
    const long m = static_cast<long>(t);
    if (static_cast<double>(m) != t) return false;
    k = (k << 5) | static_cast<std::uint64_t>(m);
  }
  const double s = w[3];
  if (s != 1.0 && s != -1.0) return false;
  key = (k << 1) | (s < 0.0 ? 1u : 0u);
  return true;
}

}  // namespace

bool OperatorKey(const MatrixD &op, std::uint64_t &key) {
  if (op.Dim(0) != 4 || op.Dim(1) != 4) return false;
  if (ExactOperatorKey(op, key)) return true;
  const double half = 0.5 * kEqualTolerance;
  // A whole number near x (|x| < 64): the nearest one whenever x lies
  // within `half` of it, which is all the tests below ask (how a value
  // halfway between two is rounded never matters). Truncation spares the
  // call of lround on the identification of every operator list.
  auto nearest = [](double x) { return static_cast<long>(x < 0.0 ? x - 0.5 : x + 0.5); };
  // The nearest whole number to x when x lies within `half` of it.
  auto whole = [half, nearest](double x, long &n) {
    if (!(std::fabs(x) < 64.0)) return false;  // also refuses NaN
    n = nearest(x);
    return std::fabs(x - static_cast<double>(n)) < half;
  };
  std::uint64_t k = 0;
  long n;
  for (int j = 0; j < 3; j++) {
    for (int i = 0; i < 3; i++) {
      if (!whole(op(i, j), n) || n < -1 || n > 1) return false;
      k = (k << 2) | static_cast<std::uint64_t>(n + 1);
    }
    if (!whole(op(3, j), n) || n != 0) return false;
  }
  for (int i = 0; i < 3; i++) {
    // A translation within `half` of k/24 lies within 24 * half of k in 24ths.
    const double t = op(i, 3);
    if (!(t > -1.0 && t < 1.0)) return false;
    const long m = nearest(24.0 * t);
    if (m < 0 || m > 23 || !(std::fabs(t - m / 24.0) < half)) return false;
    k = (k << 5) | static_cast<std::uint64_t>(m);
  }
  if (!whole(op(3, 3), n) || (n != 1 && n != -1)) return false;
  key = (k << 1) | (n < 0 ? 1u : 0u);
  return true;
}

bool OperatorKeys(const ObjVector<MatrixD> &ops, std::vector<std::uint64_t> &keys) {
  keys.clear();
  keys.reserve(ops.size());
  for (unsigned long i = 0; i < ops.size(); i++) {
    std::uint64_t k;
    if (!OperatorKey(*ops[i], k)) {
      keys.clear();
      return false;
    }
    keys.push_back(k);
  }
  std::sort(keys.begin(), keys.end());
  return true;
}

void ReduceTranslation(MatrixD &op) {
  // 2^-23: two matrix elements closer than this are the same number.
  const double eps = 1.1920928955078125e-07;
  const int col = op.Dim(1) - 1;
  for (int i = 0; i < op.Dim(0) - 1 && i < 3; i++) {
    double t = op(i, col);
    // Already in [0, 1) (most are), t - floor(t) is t itself.
    if (!(t >= 0.0 && t < 1.0)) t -= std::floor(t);
    if (std::fabs(t) < eps || std::fabs(t - 1.0) < eps) t = 0.0;
    op(i, col) = t;
  }
}

void CheckLatticeType(ObjVector<MatrixD> &ops, int &latticePoints, char letter, int setting) {
  // A Hermann-Mauguin symbol's letter; its R is the obverse centring, which
  // belongs to hexagonal axes only.
  const LatticeCentring *lattice = nullptr;
  if (letter && std::strchr("ABCIF", letter))
    lattice = FindLatticeCentring(letter);
  else if (letter == 'R' && (setting == 1 || setting == 7))
    lattice = FindLatticeCentring(letter);
  const double(*vectors)[3] = lattice ? lattice->t : nullptr;
  const int nvec = lattice ? lattice->count : 0;
  latticePoints = nvec + 1;
  const unsigned long d = ops.size();
  for (int k = 0; k < nvec; k++) {
    for (unsigned long i = 0; i < d; i++) {
      const MatrixD &src = *ops[i];
      Matrix4D *copy = new Matrix4D;
      for (int r = 0; r < 4 && r < src.Dim(0); r++)
        for (int c = 0; c < 4 && c < src.Dim(1); c++) (*copy)(r, c) = src(r, c);
      for (int r = 0; r < 3; r++) (*copy)(r, 3) += vectors[k][r];
      ops.add(copy);
    }
  }
  for (unsigned long i = 0; i < ops.size(); i++) ReduceTranslation(*ops[i]);
}
