// Reports of vectors (magnetic moments) and anisotropic displacement
// parameters that break the site symmetry of their site.
//
// A site's site-symmetry operators are listed in its siteOps_ (indices into
// the cell's ops_, written by the scene build); an empty list leaves the
// site unconstrained. Vector components are fractional (along a, b, c); the
// displacement values are in the order 11, 22, 33, 12, 13, 23, U or beta.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/MatrixD.h"
#include "base/SymOpText.h"
#include "base/VectorD.h"
#include "core/math/Matrix3D.h"
#include "core/model/Crystal.h"
#include "core/util/IO.h"

namespace {

// The site-symmetry operator at `index`, or null for an index that does not
// name an operator of the list (a list left over from an older build).
MatrixD *SiteOperator(const ObjVector<MatrixD> &ops, int index) {
  if (index < 0 || static_cast<unsigned long>(index) >= ops.size()) return nullptr;
  return ops[static_cast<unsigned long>(index)];
}

}  // namespace

void Crystal::Check_Wyckoff_Constraint_Vector() {
  ObjVector<MatrixD> &ops = cell_.ops_;
  if (arrows_.empty() || ops.size() < 2) return;
  MatrixDD A(*ops[0], 'N');
  const int n = A.Dim(0);
  if (n < 4 || A.Dim(1) != n) return;

  for (unsigned long s = 0; s < sites_.size(); s++) {
    XSite *site = sites_[s];
    if (site->arrowIds_.empty()) continue;
    A.Initialize();
    for (int index : site->siteOps_) {
      MatrixD *op = SiteOperator(ops, index);
      if (op && op->Dim(0) == n && op->Dim(1) == n) A.CheckConstraint(*op);
    }
    // Row k of the transposed matrix: the allowed component k in terms of
    // mx, my, mz. Its leading block leaves every allowed vector unchanged.
    A.Transpose();
    const MatrixD block(A.p_, 3, 3, A.ld_);

    for (int t : site->arrowIds_) {
      if (t < 1 || static_cast<unsigned long>(t) > arrows_.size()) continue;
      const AtomArrow *arrow = arrows_[static_cast<unsigned long>(t - 1)];
      const double v[3] = {arrow->comp_[0], arrow->comp_[1], arrow->comp_[2]};
      double w[3];
      block.GEMV(v, w);
      bool differs = false;
      for (int k = 0; k < 3; k++)
        if (std::fabs(v[k] - w[k]) >= kEqualTolerance) differs = true;
      if (!differs) continue;
      // The last column holds no part of a moment (it collects the
      // operators' translations), so the names leave it out.
      std::string text;
      for (int k = 0; k < 3; k++) {
        if (k) text += ", ";
        A.Row2String(k, text, SymOpText::kMxMyMz, 1.0);
      }
      IO::Printf("Arrow[%2d] [%g, %g, %g] should be [%s].\n", t, v[0], v[1], v[2],
                 text.c_str());
    }
  }
}

void Crystal::Check_Wyckoff_Constraint_ADP() {
  ObjVector<MatrixD> &ops = cell_.ops_;
  if (anisoPresent_ == 0 || ops.size() == 1) return;

  // Positions in the row-major 3 x 3 tensor of the six stored components,
  // their printed labels, and for each tensor position the position of the
  // stored component that it equals (the tensor is symmetric).
  static const int kPos[6] = {0, 4, 8, 1, 2, 5};
  static const int kLabel[6] = {11, 22, 33, 12, 13, 23};
  static const int kIndependent[9] = {0, 1, 2, 1, 4, 5, 2, 5, 8};

  std::vector<double> store(81);
  std::vector<VectorD> V;
  V.reserve(9);
  for (int k = 0; k < 9; k++) V.emplace_back(&store[static_cast<size_t>(9 * k)], 9);

  int violations = 0;
  for (unsigned long s = 0; s < sites_.size(); s++) {
    XSite *site = sites_[s];
    bool allZero = true;
    for (float u : site->aniso_)
      if (!(u == 0.0f)) allZero = false;  // a NaN counts as a value
    if (allZero) continue;

    std::fill(store.begin(), store.end(), 0.0);
    for (int k = 0; k < 9; k++) V[k][kIndependent[k]] = 1.0;
    for (int index : site->siteOps_) {
      MatrixD *op = SiteOperator(ops, index);
      if (!op || op->Dim(0) < 3 || op->Dim(1) < 3) continue;
      Matrix3D R(*op, 'N'), Rt(*op, 'T');
      MatrixD::CheckConstraint(V.data(), R, Rt);
    }

    for (int k = 0; k < 6; k++) {
      float *row = site->adpConstraint_[k];
      float dot = 0.0f, norm2 = 0.0f;
      for (int l = 0; l < 6; l++) {
        row[l] = static_cast<float>(V[kPos[k]][kPos[l]]);
        dot += row[l] * site->aniso_[l];
        norm2 += row[l] * row[l];
      }
      if (!(std::fabs(site->aniso_[k] - dot) >= 1e-5f)) continue;
      violations++;
      IO::Printf("%s: U_%d =", site->label_, kLabel[k]);
      if (std::sqrt(norm2) < 1e-5f) {
        IO::Printf(" 0\n");
        continue;
      }
      bool printed = false;
      for (int l = 0; l < 6; l++) {
        const float c = row[l];
        if (!(std::fabs(c) >= 1e-6f)) continue;
        IO::Printf(" ");
        if (c > 0.0f) {
          if (printed) IO::Printf("+ ");
        } else {
          IO::Printf(printed ? "- " : "-");
        }
        const float mag = std::fabs(c);
        if (std::fabs(mag - 1.0f) >= 1e-6f) IO::Printf("%g", static_cast<double>(mag));
        IO::Printf("U_%d", kLabel[l]);
        printed = true;
      }
      IO::Printf("\n");
    }
  }
  if (violations > 0)
    IO::Printf("The given data do not satisfy the above symmetry constrains on Uij.\n\n");
}

void Crystal::Check_Wyckoff_Constraint() {
  Check_Wyckoff_Constraint_ADP();
  Check_Wyckoff_Constraint_Vector();
}
