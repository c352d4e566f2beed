#include "core/scene/Cluster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <utility>

#include "base/MatrixF.h"
#include "core/model/Crystal.h"
#include "core/model/UnitCell.h"
#include "core/scene/AtomGeneration.h"
#include "core/scene/BondSearch.h"

namespace {

// The range box is widened by this much (angstrom) for the search grid, so a
// flat or linear molecule still has a non-zero extent along every axis.
constexpr float kBoxSlack = 0.1f;

// Every specification made or widened from the connection table gets this
// margin (angstrom), so that the search finds the listed bonds again.
constexpr float kLengthMargin = 0.001f;

// Bounds on the bins of the search grid. All atoms lie in the inner
// na x nb x nc bins; the margin of k bins around them only holds empty bins
// here (a molecule never grows further cells), so when a long bond beside a
// fine grid would ask for a margin far larger than the atoms' own bins, the
// margin is narrowed. The search clips its scans to the grid and finds the
// same bonds; only memory and the time spent scanning empty bins are saved.
// Ordinary molecules (bonds of a few bin widths) keep the full margin.
constexpr double kMaxBins = 4194304.0;
constexpr double kMarginFactor = 64.0;
constexpr double kMarginAllowance = 32768.0;

double GridSize(const int *n, long k) {
  return (n[0] + 2.0 * k) * (n[1] + 2.0 * k) * (n[2] + 2.0 * k);
}

// floor(v) as a bin number clamped into [0, n - 1]; -1 for a value that is
// not a number (such an atom gets no bin and no bonds from the search).
long AxisBin(double v, int n) {
  if (std::isnan(v)) return -1;
  if (!(v >= 0.0)) return 0;
  if (!(v < static_cast<double>(n))) return n - 1;
  return static_cast<long>(std::floor(v));
}

// The name as a bond rule stores it (cut to its length), so a long
// symbol still finds the rule made for it.
void SpecName(char *dst, const char *symbol) { BondSpec::SetName(dst, symbol); }

}  // namespace

void BuildCluster(unsigned long phaseIndex, Crystal &phase, ObjVector<XSite> &sites,
                  ObjVector<XAtom> &atoms, ArrVector<int> &connections,
                  ObjVector<BondSpec> &specs, ObjVector<Bond> &bonds, UnitCell &cell,
                  ObjVector<Polyhedron> &polyhedra, float *boxes) {
  // 1. Unit lattice: fractional coordinates are Cartesian.
  for (int i = 0; i < 3; i++) {
    cell.cellParam_[i] = 1.0f;
    cell.cellParam_[3 + i] = 90.0f;
  }

  // 2. Box of the site positions.
  float siteBox[6] = {1e16f, -1e16f, 1e16f, -1e16f, 1e16f, -1e16f};
  bool anySite = false;
  for (unsigned long i = 0; i < sites.size(); i++) {
    const float *x = sites[i]->xyz_;
    if (!(std::isfinite(x[0]) && std::isfinite(x[1]) && std::isfinite(x[2]))) continue;
    anySite = true;
    for (int a = 0; a < 3; a++) {
      siteBox[2 * a] = std::min(siteBox[2 * a], x[a]);
      siteBox[2 * a + 1] = std::max(siteBox[2 * a + 1], x[a]);
    }
  }

  // 3. Without a placed site the box would be the sentinel values, which
  // would blow the scene's box up to 1e16 angstrom.
  if (anySite) ExtendBoxByRange(boxes, siteBox, phase.c2xyz_);

  // 4-6.
  atoms.clear();
  bonds.clear();
  polyhedra.clear();
  if (!(phase.displayMask_ & Crystal::SHOW_PHASE)) return;
  if (anySite) ExtendBoxByRange(boxes + 6, siteBox, phase.c2xyz_);

  // 7. One atom per site.
  const MatrixD &c2xyz = phase.c2xyz_;
  const bool placed = c2xyz.Dim(0) == 4 && c2xyz.Dim(1) == 4;
  for (unsigned long i = 0; i < sites.size(); i++) {
    XSite *site = sites[i];
    site->multiplicity_ = 1;
    site->nextShared_ = -1;
    site->maxCoordination_ = 0;
    site->flags_ = static_cast<unsigned short>(site->flags_ & ~XSite::BOND_BITS);
    XAtom *a = new XAtom(static_cast<int>(i));
    for (int r = 0; r < 3; r++) {
      double v = site->xyz_[r];
      if (placed) {
        v = c2xyz(r, 3);
        for (int q = 0; q < 3; q++) v += c2xyz(r, q) * static_cast<double>(site->xyz_[q]);
      }
      a->p_[r] = static_cast<float>(v);
    }
    a->op_ = 0;
    a->count_ = 0;
    a->trans_[0] = a->trans_[1] = a->trans_[2] = 0;
    a->flags_ = static_cast<unsigned short>((site->flags_ & XSite::ATOM_BITS) | XAtom::IN_LIST);
    atoms.add(a);
  }

  // 8.
  float L = 0.0f;
  for (unsigned long i = 0; i < specs.size(); i++) L = std::max(L, specs[i]->maxLength_);

  // 9. Bond search over a grid of about one atom per bin.
  if (L > 0.0f) {
    float *box = boxes;
    for (int a = 0; a < 3; a++) {
      box[2 * a] -= kBoxSlack;
      box[2 * a + 1] += kBoxSlack;
    }
    double ext[3];
    for (int a = 0; a < 3; a++)
      ext[a] = static_cast<double>(box[2 * a + 1]) - static_cast<double>(box[2 * a]);
    int n[3] = {1, 1, 1};
    const double target = static_cast<double>(sites.size());
    while (static_cast<double>(n[0]) * n[1] * n[2] < target) {
      int axis = (ext[1] / n[1] >= ext[0] / n[0]) ? 1 : 0;
      if (!(ext[axis] / n[axis] > ext[2] / n[2])) axis = 2;
      n[axis]++;
    }
    double wd = -1.0;
    for (int a = 0; a < 3; a++)
      if (n[a] >= 2 && (wd < 0.0 || ext[a] / n[a] < wd)) wd = ext[a] / n[a];
    const float w = wd < 0.0 ? L : static_cast<float>(wd);
    // k bins of margin; a width that is zero or not a number gives no
    // margin rather than an endless grid.
    const double kd = std::ceil(static_cast<double>(L / w));
    long k = (kd >= 0.0 && kd < 1e6) ? static_cast<long>(kd) : 0;
    const double limit =
        std::min(kMaxBins, kMarginFactor * GridSize(n, 0) + kMarginAllowance);
    while (k > 0 && GridSize(n, k) > limit) k /= 2;
    int grid[6] = {n[0], n[1], n[2], static_cast<int>(n[0] + 2 * k),
                   static_cast<int>(n[1] + 2 * k), static_cast<int>(n[2] + 2 * k)};
    const long ma = grid[3], mb = grid[4];
    AtomBins bins(static_cast<size_t>(grid[3]) * grid[4] * grid[5]);
    for (unsigned long j = 0; j < atoms.size(); j++) {
      XAtom *a = atoms[j];
      long e[3];
      bool ok = true;
      for (int q = 0; q < 3; q++) {
        const double v =
            n[q] * (static_cast<double>(a->p_[q]) - box[2 * q]) / ext[q];
        e[q] = AxisBin(v, n[q]);
        ok = ok && e[q] >= 0;
      }
      if (!ok) continue;
      const long bin = ((e[2] + k) * mb + (e[1] + k)) * ma + (e[0] + k);
      bins[bin].push_back(static_cast<long>(j));
      a->arrowIds_.push_back(static_cast<int>(bin));
    }
    // Bin and translation bounds cover the whole grid, so the search never
    // generates further cells (it has no cell atoms to copy anyway).
    int binBounds[6] = {0, grid[3], 0, grid[4], 0, grid[5]};
    int trange[6] = {0, grid[3], 0, grid[4], 0, grid[5]};
    ObjVector<XAtom> outside, cellAtoms;
    MatrixDF none;
    SearchBonds2(phaseIndex, sites, atoms, outside, cellAtoms, specs, bonds, polyhedra, bins,
                 none, grid, binBounds, trange, w);
    bins.clear();
    for (int a = 0; a < 3; a++) {
      box[2 * a] += kBoxSlack;
      box[2 * a + 1] -= kBoxSlack;
    }
  }

  // 10.
  BondsFromConnectivity(specs, bonds, sites, atoms, connections);
}

void BondsFromConnectivity(ObjVector<BondSpec> &specs, ObjVector<Bond> &bonds,
                           ObjVector<XSite> &sites, ObjVector<XAtom> &atoms,
                           ArrVector<int> &connections) {
  // A table of another row width is no connection table: left alone.
  if (connections.width_ != 2 || connections.rows() == 0) return;
  std::set<std::pair<unsigned long, unsigned long>> seen;
  const unsigned long nAtoms = atoms.size();
  for (unsigned long r = 0; r < connections.rows(); r++) {
    const unsigned long p = static_cast<unsigned int>(connections.row(r)[0]);
    const unsigned long q = static_cast<unsigned int>(connections.row(r)[1]);
    if (p >= nAtoms || q >= nAtoms || p == q) continue;
    if (!seen.insert(std::make_pair(std::min(p, q), std::max(p, q))).second) continue;
    XAtom &a = *atoms[p];
    XAtom &b = *atoms[q];
    if (a.site_ < 0 || static_cast<unsigned long>(a.site_) >= sites.size() || b.site_ < 0 ||
        static_cast<unsigned long>(b.site_) >= sites.size())
      continue;
    XSite &sa = *sites[a.site_];
    XSite &sb = *sites[b.site_];
    const float dx = a.p_[0] - b.p_[0], dy = a.p_[1] - b.p_[1], dz = a.p_[2] - b.p_[2];
    const double e = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy +
                               static_cast<double>(dz) * dz);
    AddBond(bonds, static_cast<long>(p), static_cast<long>(q), sa, sb, a, b, kMatchAnyPair, 0,
            -1, e);
    char nameA[BondSpec::NAME_LEN + 1], nameB[BondSpec::NAME_LEN + 1];
    SpecName(nameA, sa.symbol_);
    SpecName(nameB, sb.symbol_);
    BondSpec *match = nullptr;
    for (unsigned long s = 0; s < specs.size() && !match; s++) {
      BondSpec *spec = specs[s];
      if ((!std::strcmp(spec->a1_, nameA) && !std::strcmp(spec->a2_, nameB)) ||
          (!std::strcmp(spec->a2_, nameA) && !std::strcmp(spec->a1_, nameB)))
        match = spec;
    }
    if (match) {
      match->maxLength_ = std::max(match->maxLength_, static_cast<float>(e));
    } else {
      BondSpec *spec = new BondSpec;
      spec->searchMode_ = 0;
      spec->boundaryMode_ = 1;
      spec->minLength_ = 0.0f;
      spec->maxLength_ = static_cast<float>(e);
      std::memcpy(spec->a1_, nameA, sizeof nameA);
      std::memcpy(spec->a2_, nameB, sizeof nameB);
      spec->flags_ = BondSpec::ALWAYS;
      specs.add(spec);
    }
  }
  for (unsigned long s = 0; s < specs.size(); s++) specs[s]->maxLength_ += kLengthMargin;
  connections.clear();
}
