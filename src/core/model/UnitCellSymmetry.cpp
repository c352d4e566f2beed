// The operator lists of a phase: built from its table setting, closed from
// generators, and the other way round, the table setting identified from the
// operators that a structure file lists.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "base/MatrixSet.h"
#include "core/math/Matrix4D.h"
#include "core/model/SpaceGroup.h"
#include "core/model/UnitCell.h"

namespace {

// A new compact copy of the square matrix m.
MatrixDD *Copy(const MatrixD &m) { return new MatrixDD(m, 'N'); }

// out := A * B for square matrices of one size, summed in a fixed order
// (the small products of the lattice search need no BLAS call each).
void Product(const MatrixD &A, const MatrixD &B, MatrixD &out) {
  const int n = A.Dim(0);
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) {
      double s = 0.0;
      for (int k = 0; k < n; k++) s += A(i, k) * B(k, j);
      out(i, j) = s;
    }
}

// The inverse of a change of basis; false when it is singular.
bool Invert(const MatrixD &F, MatrixDD &Finv) {
  Finv = F;
  int info = 0;
  Finv.Inverse(&info);
  return info == 0;
}

// True when the rotation parts of the first m operators are integer
// matrices: the cell is mapped onto itself by every rotation.
bool IntegerRotations(const ObjVector<MatrixD> &ops, unsigned long m) {
  for (unsigned long k = 0; k < m; k++) {
    const MatrixD &w = *ops[k];
    for (int j = 0; j < 3; j++)
      for (int i = 0; i < 3; i++)
        if (!(std::fabs(w(i, j) - std::nearbyint(w(i, j))) < kEqualTolerance)) return false;
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------- from the table

void UnitCell::createSymmetryOP() {
  const _SpaceGroup *sg = nullptr;
  if (latticeId_ == 0) {
    // Custom symmetry: the operators were given as they stand.
    latticePoints_ = 1;
    centro_ = 0;
    createPtgOP();
    return;
  }
  if (latticeId_ < 0)
    sg = tableSetting(1, 1);  // a molecule: the identity alone
  else
    sg = tableSetting(spgNumber_, setting_);

  const int n = c2o_.Dim(0);
  MatrixDD F(fromStd_, 'N'), Q;
  bool basisOk = F.Dim(0) == n + 1 && F.Dim(1) == n + 1 && Invert(F, Q);
  ops_.clear();
  if (!sg || !basisOk) {
    // A number and setting outside the table, or a change of basis that
    // cannot be inverted, describe no symmetry that could be built; the
    // phase is drawn with the identity alone rather than with nothing.
    MatrixDD *e = new MatrixDD(n + 1, n + 1);
    e->Initialize();
    ops_.add(e);
    latticePoints_ = 1;
    centro_ = 0;
    createPtgOP();
    return;
  }
  latticePoints_ = sg->latticePoints_;
  centro_ = sg->centro_;
  flags_ = sg->flags_;

  // W' = F^-1 W F, the time-reversal corner carried over unchanged.
  for (unsigned long i = 0; i < sg->ops_.size(); i++) {
    Matrix4D *w = new Matrix4D;
    w->MgTiWT(Q, *sg->ops_[i], F);
    ReduceTranslation(*w);
    ops_.add(w);
  }
  // Copies of the operators for every lattice translation of the table's
  // lattice that the phase's (larger) cell does not have.
  const unsigned long m = ops_.size();
  for (unsigned long e = 0; e < extraTrans_.size(); e++)
    for (unsigned long i = 0; i < m; i++) {
      Matrix4D *w = new Matrix4D;
      w->MgMM(*ops_[i], *extraTrans_[e]);
      ReduceTranslation(*w);
      ops_.add(w);
    }
  // W' E applies the rotation to the extra translation. When the phase's
  // cell is not mapped onto itself by every rotation (an orthohexagonal or
  // a 2 x 1 x 1 cell of a hexagonal or tetragonal group: some rotation parts
  // are not integers in that basis), two of those products can fall on the
  // same operator and an image of every atom would be lost. The copies E W'
  // (translation after the operator) cover every translation; where the cell
  // is mapped onto itself they are all repeats of the products above and go
  // again below, so the list is the same as without them.
  if (!extraTrans_.empty() && !IntegerRotations(ops_, m))
    for (unsigned long e = 0; e < extraTrans_.size(); e++)
      for (unsigned long i = 0; i < m; i++) {
        Matrix4D *w = new Matrix4D;
        w->MgMM(*extraTrans_[e], *ops_[i]);
        ReduceTranslation(*w);
        ops_.add(w);
      }
  MatrixD::RemoveDuplicates(ops_);
  createPtgOP();
}

void UnitCell::createPtgOP() {
  const int n = c2o_.Dim(0);
  // Every operator is looked at, not only those before the first centring
  // copy: the copies repeat rotations already seen, so the list is the same
  // where the blocks are complete, but in a primitive cell of a centred
  // lattice the copies fall onto other operators and the list is shorter
  // than lattice points times block length, so counting blocks would stop
  // early and lose rotations.
  ptgOps_.clear();
  MatrixSet seen;
  for (unsigned long i = 0; i < ops_.size(); i++) {
    const MatrixD &op = *ops_[i];
    if (op.Dim(0) < n || op.Dim(1) < n) continue;
    MatrixD rotation(op.p_, n, n, op.ld_);
    if (seen.contains(rotation)) continue;
    MatrixDD *r = Copy(rotation);
    ptgOps_.add(r);
    seen.add(r);
  }
}

// ---------------------------------------------------------------- from generators

bool UnitCell::genSymmetryOP(ObjVector<MatrixD> &generators) {
  const int n = c2o_.Dim(0) + 1;
  // Held here as well: the caller may pass ops_ itself, which is emptied.
  const ObjVector<MatrixD> gens(generators);
  for (unsigned long g = 0; g < gens.size(); g++)
    if (gens[g]->Dim(0) != n || gens[g]->Dim(1) != n) return false;

  ops_.clear();
  MatrixSet known;
  MatrixDD *e = new MatrixDD(n, n);
  e->Initialize();
  ops_.add(e);
  known.add(e);
  // A finite group of operators closes after a few dozen products; generators
  // whose translations never return (a screw axis with unreduced
  // translations) would go on for ever, so the list is bounded.
  // Each generator times every operator found so far, the list growing as
  // it goes. One such pass closes the list only when the generators commute
  // with what came before (2/m); generators that do not (a 3-fold and a
  // 4-fold) need further passes until one adds nothing, after which the
  // list is the whole group.
  MatrixDD p(n, n);
  bool added = true;
  while (added) {
    added = false;
    for (unsigned long g = 0; g < gens.size(); g++) {
      const MatrixD &gen = *gens[g];
      for (unsigned long j = 0; j < ops_.size(); j++) {
        Product(gen, *ops_[j], p);
        if (known.contains(p)) continue;
        if (ops_.size() >= kMaxGeneratedOps) return false;
        MatrixDD *q = Copy(p);
        ops_.add(q);
        known.add(q);
        added = true;
      }
    }
  }
  return true;
}

// ---------------------------------------------------------------- extra lattice translations

bool UnitCell::SearchCentering(MatrixD &M, ObjVector<MatrixD> &toNew, ObjVector<MatrixD> &toOld) {
  toNew.clear();
  toOld.clear();
  MatrixDD Minv;
  if (M.Dim(0) != M.Dim(1) || M.Dim(0) < 4 || !Invert(M, Minv)) return false;
  const bool a = SearchCentering(M, Minv, toNew);
  const bool b = SearchCentering(Minv, M, toOld);
  return a && b;
}

bool UnitCell::SearchCentering(MatrixD &M, MatrixD &Minv, ObjVector<MatrixD> &out) {
  out.clear();
  const int n = M.Dim(0);
  NX_ASSERT_AT(n >= 4 && M.Dim(1) == n && Minv.Dim(0) == n && Minv.Dim(1) == n,
               "include/core/model/UnitCell");
  // The box [lo, hi] of integer vectors that holds M applied to the unit
  // cube: the new cell in old coordinates. Its size bounds the work; a
  // change of basis of real cells spans a few cells per axis at most.
  long lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  long points = 1;
  for (int i = 0; i < 3; i++) {
    const double r0 = M(i, 0), r1 = M(i, 1), r2 = M(i, 2);
    const double sums[7] = {r0, r1, r2, r0 + r1, r1 + r2, r0 + r2, r0 + r1 + r2};
    for (double s : sums) {
      if (!std::isfinite(s) || std::fabs(s) > kMaxCenteringSearch) return false;
      if (s < lo[i]) lo[i] = static_cast<long>(std::floor(s));
      if (s > hi[i]) hi[i] = static_cast<long>(std::ceil(s));
    }
    points *= hi[i] - lo[i] + 1;
    if (points > kMaxCenteringSearch) return false;
  }

  MatrixSet found;
  MatrixDD T(n, n), TM(n, n), X(n, n);
  for (long u = lo[0]; u <= hi[0]; u++)
    for (long v = lo[1]; v <= hi[1]; v++)
      for (long w = lo[2]; w <= hi[2]; w++) {
        if (u == 0 && v == 0 && w == 0) continue;
        T.Initialize();
        T(0, n - 1) = static_cast<double>(u);
        T(1, n - 1) = static_cast<double>(v);
        T(2, n - 1) = static_cast<double>(w);
        // X = Minv T M: the integer translation expressed in the other basis.
        Product(T, M, TM);
        Product(Minv, TM, X);
        X(n - 1, n - 1) = 1.0;
        ReduceTranslation(X);
        const double t[3] = {X(0, n - 1), X(1, n - 1), X(2, n - 1)};
        if (VectorD::Norm2(t, 3) < 1e-6 || found.contains(X)) continue;
        MatrixDD *c = Copy(X);
        out.add(c);
        found.add(c);
      }
  return true;
}

// ---------------------------------------------------------------- identification

int UnitCell::Matched(int number, unsigned long setting, const _SpaceGroup &sg,
                      const ObjVector<MatrixD> &toNew, const ObjVector<MatrixD> &toOld) {
  // As snprintf "%s" would, without the cost of formatting: cut to the
  // field, always ended.
  const size_t n = strnlen(sg.name_, sizeof spgName_ - 1);
  std::memcpy(spgName_, sg.name_, n);
  spgName_[n] = '\0';
  spgNumber_ = number;
  setting_ = static_cast<int>(setting) + 1;
  latticeId_ = getBravaisLatticeID();
  extraTrans_ = toNew;
  extraTransStd_ = toOld;
  return number;
}

namespace {

// MatrixD::RemoveDuplicates for operators (each element equal to one before
// it goes, the first of each group stays, the order is kept), through their
// keys when every operator has one: equal keys are equal operators. Returns
// true when every operator has a key, with the keys of those that stay
// sorted in `keys` (those of OperatorKeys), false with `keys` empty when
// some have none.
bool RemoveDuplicateOperators(ObjVector<MatrixD> &list, std::vector<std::uint64_t> &keys) {
  keys.clear();
  // A key has 34 bits: key and index share one word (sorted by key, then
  // by index) while the list has fewer than 2^30 operators.
  constexpr int kIndexBits = 30;
  const std::uint64_t indexMask = (std::uint64_t{1} << kIndexBits) - 1;
  if (list.size() > indexMask) {
    MatrixD::RemoveDuplicates(list);
    return false;
  }
  std::vector<std::uint64_t> keyed;
  keyed.reserve(list.size());
  for (unsigned long i = 0; i < list.size(); i++) {
    std::uint64_t k;
    if (!OperatorKey(*list[i], k) || (k >> (64 - kIndexBits)) != 0) {
      MatrixD::RemoveDuplicates(list);
      return false;
    }
    keyed.push_back((k << kIndexBits) | i);
  }
  std::sort(keyed.begin(), keyed.end());
  std::vector<char> drop;
  keys.reserve(keyed.size());
  for (size_t j = 0; j < keyed.size(); j++) {
    const std::uint64_t k = keyed[j] >> kIndexBits;
    if (j > 0 && k == (keyed[j - 1] >> kIndexBits)) {
      if (drop.empty()) drop.assign(list.size(), 0);
      drop[keyed[j] & indexMask] = 1;
    } else {
      keys.push_back(k);
    }
  }
  if (drop.empty()) return true;
  std::vector<Object *> kept, dropped;
  for (unsigned long i = 0; i < list.size(); i++) (drop[i] ? dropped : kept).push_back(list[i]);
  list.v.swap(kept);
  for (Object *m : dropped) Object::Release(m);
  return true;
}

}  // namespace

int UnitCell::setSpgFromSymmetryOP(ObjVector<MatrixD> &ops) {
  latticeId_ = 0;
  MatrixDD F(fromStd_, 'N'), Finv;
  // In the table's own basis (the usual case) W_std is W itself, as the
  // product with exact unit matrices gives it, and the cells are one: no
  // lattice translation of one is missing from the other. The inverse is
  // then never needed.
  bool sameBasis = F.Dim(0) == 4 && F.Dim(1) == 4;
  for (int j = 0; j < 4 && sameBasis; j++)
    for (int i = 0; i < 4 && sameBasis; i++) sameBasis = F(i, j) == (i == j ? 1.0 : 0.0);
  const bool basisOk = sameBasis || Invert(F, Finv);

  std::vector<std::uint64_t> opKeys;
  const bool opsKeyed = RemoveDuplicateOperators(ops, opKeys);
  ObjVector<MatrixD> C1, C2;
  if (basisOk && !sameBasis) SearchCentering(F, C1, C2);

  // A setting matches when it has as many operators as L below and each
  // element of L is one of them. Magnetic cells are matched against the
  // magnetic groups only, the others against the ordinary settings only.
  const bool magnetic = isMagnetic();
  auto noSetting = [this, &ops, magnetic]() {
    // No setting: the operators stand for themselves.
    std::snprintf(spgName_, sizeof spgName_, "%s", "Custom");
    if (magnetic && spgNumber_ >= 1 && spgNumber_ <= 230 &&
        setting_ <= nSpgSetting[spgNumber_ - 1])
      setting_ = nSpgSetting[spgNumber_ - 1] + 1;
    if (&ops != &ops_) ops_ = ops;
    return 0;
  };
  // Operators with keys in the table's own basis are L as they stand (the
  // keys are those of the reduced translations), and a setting matches
  // when its sorted keys are theirs: one look-up, before any copy is made.
  if (sameBasis && opsKeyed && !magnetic && spaceGroup.AllOrdinaryKeyed()) {
    int number;
    unsigned long setting;
    if (spaceGroup.FindOrdinaryByKeys(opKeys, number, setting))
      return Matched(number, setting, *spaceGroup.OrdinaryList(number - 1)[setting], C1, C2);
    return noSetting();
  }

  // The operators in the table setting's basis (W_std = F W F^-1), with the
  // copies for each lattice translation of the phase's cell that the
  // setting's cell lacks.
  ObjVector<MatrixD> L;
  bool shapesOk = basisOk;
  for (unsigned long i = 0; i < ops.size() && shapesOk; i++) {
    MatrixD &w = *ops[i];
    if (w.Dim(0) != F.Dim(0) || w.Dim(1) != F.Dim(1)) {
      shapesOk = false;
      break;
    }
    Matrix4D *s = new Matrix4D;
    if (sameBasis)
      for (int j = 0; j < 4; j++)
        for (int r = 0; r < 4; r++) (*s)(r, j) = w(r, j);
    else
      s->MgTiWT(F, w, Finv);
    ReduceTranslation(*s);
    L.add(s);
  }
  // Where every operator has a key (the usual case: integer rotations and
  // translations in twelfths or eighths, and the time reversal of a
  // magnetic one), a setting matches when its sorted keys are those of L;
  // the others are compared operator by operator. The look-up by keys
  // holds the ordinary settings only.
  std::vector<std::uint64_t> keys;
  bool keyed = false, magneticKeyed = false;
  if (shapesOk) {
    const unsigned long m = L.size();
    for (unsigned long e = 0; e < C2.size(); e++)
      for (unsigned long j = 0; j < m; j++) {
        Matrix4D *s = new Matrix4D;
        s->MgMM(*L[j], *C2[e]);
        ReduceTranslation(*s);
        L.add(s);
      }
    keyed = RemoveDuplicateOperators(L, keys);
    magneticKeyed = keyed && magnetic;
    keyed = keyed && !magnetic;
  }
  if (keyed && spaceGroup.AllOrdinaryKeyed()) {
    int number;
    unsigned long setting;
    if (spaceGroup.FindOrdinaryByKeys(keys, number, setting))
      return Matched(number, setting, *spaceGroup.OrdinaryList(number - 1)[setting], C1, C2);
    shapesOk = false;  // no setting has these operators
  }
  for (int number = 1; number <= 230 && shapesOk; number++) {
    // The ordinary settings are there without the magnetic groups.
    const ObjVector<_SpaceGroup> &list =
        magnetic ? spaceGroup[number - 1] : spaceGroup.OrdinaryList(number - 1);
    const unsigned long ordinary = spaceGroup.OrdinaryCount(number - 1);
    const unsigned long first = magnetic ? ordinary : 0;
    const unsigned long last = magnetic ? list.size() : ordinary;
    for (unsigned long s = first; s < last; s++) {
      const _SpaceGroup *sg = list[s];
      if (sg->ops_.size() != L.size()) continue;
      if ((keyed || magneticKeyed) && sg->opKeys_.size() == sg->ops_.size()) {
        if (sg->opKeys_ == keys) return Matched(number, s, *sg, C1, C2);
        continue;
      }
      // Most settings of the right size differ in their first operators:
      // those are looked for directly, and only a setting that holds them
      // is indexed for the rest.
      bool all = true;
      const unsigned long direct = L.size() < 4 ? L.size() : 4;
      for (unsigned long k = 0; k < direct && all; k++) {
        bool found = false;
        for (unsigned long t = 0; t < sg->ops_.size() && !found; t++)
          found = L[k]->IsEqualTo(*sg->ops_[t]);
        all = found;
      }
      if (!all) continue;
      MatrixSet table;
      for (unsigned long k = 0; k < sg->ops_.size(); k++) table.add(sg->ops_[k]);
      for (unsigned long k = direct; k < L.size() && all; k++) all = table.contains(*L[k]);
      if (!all) continue;
      return Matched(number, s, *sg, C1, C2);
    }
  }

  return noSetting();
}
