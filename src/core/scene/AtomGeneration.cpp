#include "core/scene/AtomGeneration.h"

#include "core/util/IO.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <functional>
#include <utility>

#include "AtomGenerationSteps.h"
#include "core/model/Crystal.h"
#include "core/scene/LatticeIndex.h"
#include "core/scene/BondSearch.h"

using namespace atomgen;

namespace {

// The range is widened by this much (fractional) so that atoms on its faces
// survive float rounding of the coordinates.
constexpr float kRangeSlack = 2e-5f;

// A lattice translation: Cartesian offset and whole-cell translation.
using Translation = LatticeIndex::Translation;

// Appends to `outside` a copy of a cell atom moved by one translation; code
// is the atom's entry in the search (negative: a list of atoms outside).
XAtom *AddTranslatedAtom(ObjVector<XAtom> &outside, const XAtom &cell, const Translation &tr,
                         long &code) {
  XAtom *a = new XAtom(cell);
  for (int r = 0; r < 3; r++) {
    a->p_[r] += tr.offset[r];
    a->trans_[r] += tr.t[r];
  }
  code = -static_cast<long>(outside.size()) - 1;
  outside.add(a);
  return a;
}

// Placing more atoms than this (cell atoms times translations) is refused:
// such a range cannot be drawn and would exhaust memory.
constexpr double kMaxPlacedAtoms = 268435456.0;  // 2^28

// A drawing range that holds more copies of the cell atoms than this is not
// built (some 2 GB of atoms, and a build of minutes with their bonds): a
// range far wider than the structure needs, or a cell far too small for
// its atoms.
constexpr double kMaxRangeCopies = 8388608.0;  // 2^23

// The translations of newRange (half-open per axis) that oldRange does not
// hold, x outer, z inner, with their Cartesian offsets.
std::vector<Translation> NewTranslations(MatrixDF &c2xyz, const int *oldRange,
                                         const int *newRange) {
  std::vector<Translation> trans;
  for (int tx = newRange[0]; tx < newRange[1]; tx++)
    for (int ty = newRange[2]; ty < newRange[3]; ty++)
      for (int tz = newRange[4]; tz < newRange[5]; tz++) {
        if (oldRange[0] <= tx && tx < oldRange[1] && oldRange[2] <= ty && ty < oldRange[3] &&
            oldRange[4] <= tz && tz < oldRange[5])
          continue;
        Translation tr;
        tr.t[0] = tx;
        tr.t[1] = ty;
        tr.t[2] = tz;
        for (int r = 0; r < 3; r++)
          tr.offset[r] = c2xyz(r, 0) * tx + c2xyz(r, 1) * ty + c2xyz(r, 2) * tz;
        trans.push_back(tr);
      }
  return trans;
}

}  // namespace

void ExtendBoxByRange(float box[6], const float range[6], const MatrixD &c2xyz) {
  const int n = c2xyz.Dim(0);
  if (n > 4) return;
  // Only a homogeneous 4 x 4 map carries three coordinates; anything smaller
  // has no corner to transform.
  if (n != 4 || c2xyz.Dim(1) != 4) return;
  for (int ix = 0; ix < 2; ix++)
    for (int iy = 0; iy < 2; iy++)
      for (int iz = 0; iz < 2; iz++) {
        const double c[3] = {range[ix], range[2 + iy], range[4 + iz]};
        for (int r = 0; r < 3; r++) {
          double v = c2xyz(r, 3);
          for (int q = 0; q < 3; q++) v += c2xyz(r, q) * c[q];
          const float f = static_cast<float>(v);
          if (f < box[2 * r]) box[2 * r] = f;
          if (f > box[2 * r + 1]) box[2 * r + 1] = f;
        }
      }
}

bool InsideRange(Vector3D &p, float *range) {
  for (int i = 0; i < 3; i++) {
    const double v = p.xyz_[i];
    if (!(static_cast<double>(range[2 * i]) <= v && v <= static_cast<double>(range[2 * i + 1])))
      return false;
  }
  return true;
}

bool is_inside_boundary(Vector3D &p, ObjVector<Slice> *planes) {
  if (!planes) return true;
  for (unsigned long i = 0; i < planes->size(); i++) {
    const Slice *s = (*planes)[i];
    const double v =
        s->hkl_[0] * p.xyz_[0] + s->hkl_[1] * p.xyz_[1] + s->hkl_[2] * p.xyz_[2] - s->w_;
    if (!(v <= 0.0)) return false;
  }
  return true;
}

void GenOutAtomsAt(ObjVector<XAtom> &outside, ObjVector<XAtom> &cellAtoms, MatrixDF &c2xyz,
                   AtomBins &bins, int *grid, int *oldRange, int *newRange) {
  const std::vector<Translation> trans = NewTranslations(c2xyz, oldRange, newRange);
  const long na = grid[0], nb = grid[1], nc = grid[2], ma = grid[3], mb = grid[4];
  const long nBins = static_cast<long>(bins.size());
  for (unsigned long c = 0; c < cellAtoms.size(); c++) {
    XAtom *cell = cellAtoms[c];
    if (cell->arrowIds_.empty()) continue;
    const long base = cell->arrowIds_[0];
    for (const Translation &tr : trans) {
      long code;
      XAtom *a = AddTranslatedAtom(outside, *cell, tr, code);
      const long bin = base + tr.t[0] * na + (tr.t[1] * nb + tr.t[2] * nc * mb) * ma;
      if (bin >= 0 && bin < nBins) {
        bins[bin].push_back(code);
        a->arrowIds_[0] = static_cast<int>(bin);
      }
    }
  }
  for (int i = 0; i < 6; i++) oldRange[i] = newRange[i];
}

namespace {

// The range widened so that atoms on its faces survive float rounding, and
// put back (the same float steps the other way).
void WidenRange(float *range) {
  for (int i = 0; i < 3; i++) {
    range[2 * i] -= kRangeSlack;
    range[2 * i + 1] += kRangeSlack;
  }
}

void RestoreRange(float *range) {
  for (int i = 0; i < 3; i++) {
    range[2 * i] += kRangeSlack;
    range[2 * i + 1] -= kRangeSlack;
  }
}

// The whole-cell translations that reach into the range, half-open per
// axis: [floor(minimum), ceil(maximum)).
void TranslationRange(const float *range, int *trange) {
  for (int i = 0; i < 3; i++) {
    const double lo = std::floor(range[2 * i]), hi = std::ceil(range[2 * i + 1]);
    // A range beyond int (or NaN) yields no translations at all.
    if (!(lo > INT_MIN / 2 && hi < INT_MAX / 2)) {
      trange[2 * i] = 0;
      trange[2 * i + 1] = 0;
    } else {
      trange[2 * i] = static_cast<int>(lo);
      trange[2 * i + 1] = static_cast<int>(hi);
    }
  }
}

// The copies of the cell atoms that the (widened) range holds, about: the
// atoms of one cell times the cells the range spans.
double CopiesInRange(const float *range, size_t cellAtomCount) {
  double cellsSpanned = 1.0;
  for (int i = 0; i < 3; i++)
    cellsSpanned *= std::fmax(0.0, static_cast<double>(range[2 * i + 1]) - static_cast<double>(range[2 * i]));
  return cellsSpanned * static_cast<double>(cellAtomCount);
}

// False, with the reason printed, when the range holds too many copies of
// the cell atoms to be built.
bool RangeCanBeBuilt(unsigned long phaseIndex, const Crystal &phase, const float *range,
                     size_t cellAtomCount) {
  const double copies = CopiesInRange(range, cellAtomCount);
  if (!(copies > kMaxRangeCopies)) return true;
  const float *c = phase.cell_.cellParam_;
  IO::PrintError("The atoms of phase %lu were not generated: its drawing range would hold about %.3g "
                 "copies of the %zu atoms of one cell (%.3g x %.3g x %.3g A), more than the %.0f "
                 "million a build makes. The range may be far too wide, or the cell far too small "
                 "for its atoms.\n",
                 phaseIndex + 1, copies, cellAtomCount, static_cast<double>(c[0]),
                 static_cast<double>(c[1]), static_cast<double>(c[2]), kMaxRangeCopies / 1048576.0);
  return false;
}

// The translations of trange, x outer, z inner, with their Cartesian
// offsets; none (and an empty trange) when placing the cell atoms at all of
// them would exhaust memory.
std::vector<Translation> LatticeTranslations(MatrixDF &c2xyz, int *trange,
                                             unsigned long cellAtomCount) {
  std::vector<Translation> trans;
  const double nTrans = (static_cast<double>(trange[1]) - trange[0]) *
                        (static_cast<double>(trange[3]) - trange[2]) *
                        (static_cast<double>(trange[5]) - trange[4]);
  // The translation records themselves count too, also without cell atoms.
  if (nTrans * std::fmax(1.0, static_cast<double>(cellAtomCount)) > kMaxPlacedAtoms)
    for (int i = 0; i < 6; i++) trange[i] = 0;
  for (int tx = trange[0]; tx < trange[1]; tx++)
    for (int ty = trange[2]; ty < trange[3]; ty++)
      for (int tz = trange[4]; tz < trange[5]; tz++) {
        Translation tr;
        tr.t[0] = tx;
        tr.t[1] = ty;
        tr.t[2] = tz;
        for (int r = 0; r < 3; r++)
          tr.offset[r] = static_cast<float>(static_cast<double>(c2xyz(r, 0)) * tx +
                                            static_cast<double>(c2xyz(r, 1)) * ty +
                                            static_cast<double>(c2xyz(r, 2)) * tz);
        trans.push_back(tr);
      }
  return trans;
}

// The cell atoms move into the scene frame; their fractional positions are
// returned (three floats each).
std::vector<float> MoveCellAtomsToSceneFrame(CellAtoms &cellAtoms, MatrixDF &c2xyz) {
  std::vector<float> cellFrac = cellAtoms.p;
  for (size_t c = 0; c < cellAtoms.size(); c++) c2xyz.GEMV1(&cellFrac[3 * c], &cellAtoms.p[3 * c]);
  return cellFrac;
}

// The whole-cell translations t of [trange[0], trange[1]) along one axis
// that keep the coordinate f inside [lo, hi] (the range test per axis).
int TranslationsInside(double f, const int *trange, float lo, float hi, int *out) {
  int count = 0;
  for (int t = trange[0]; t < trange[1]; t++) {
    const double g = f + static_cast<double>(t);
    if (static_cast<double>(lo) <= g && g <= static_cast<double>(hi)) out[count++] = t;
  }
  return count;
}

// The copies of the cell atoms inside the range and the boundary planes
// become the phase's atoms (cell atom outer, translation inner) and are
// filed in the index. The copies outside are made by the index when the
// bond search meets them (the others are never needed). `trans` holds the
// translations of trange, x outer, z inner.
void PlaceAtomsInRange(Crystal &phase, const std::vector<Translation> &trans, const int *trange,
                       float *range, ObjVector<XAtom> &atoms, LatticeIndex &index, bool indexed) {
  if (trans.empty()) return;
  const long ny = trange[3] - trange[2], nz = trange[5] - trange[4];
  // Along each axis at most this many translations can keep a coordinate
  // inside the range; more are looked at one by one.
  const int span[3] = {trange[1] - trange[0], trange[3] - trange[2], trange[5] - trange[4]};
  std::vector<int> inside[3];
  for (int a = 0; a < 3; a++) inside[a].resize(static_cast<size_t>(std::max(span[a], 0)));
  for (unsigned long c = 0; c < index.CellCount(); c++) {
    const LatticeIndex::CellAtom &cell = index.Cell(c);
    const float *frac = index.Fraction(c), *pos = index.Position(c);
    const double f[3] = {frac[0], frac[1], frac[2]};
    int count[3];
    for (int a = 0; a < 3; a++)
      count[a] = TranslationsInside(f[a], trange + 2 * a, range[2 * a], range[2 * a + 1],
                                    inside[a].data());
    for (int ix = 0; ix < count[0]; ix++)
      for (int iy = 0; iy < count[1]; iy++)
        for (int iz = 0; iz < count[2]; iz++) {
          const int t[3] = {inside[0][ix], inside[1][iy], inside[2][iz]};
          const size_t j = static_cast<size_t>(
              ((t[0] - trange[0]) * ny + (t[1] - trange[2])) * nz + (t[2] - trange[4]));
          const Translation &tr = trans[j];
          Vector3D g(f[0] + static_cast<double>(tr.t[0]), f[1] + static_cast<double>(tr.t[1]),
                     f[2] + static_cast<double>(tr.t[2]));
          if (!is_inside_boundary(g, &phase.cutPlanesExpanded_)) continue;
          XAtom *a = new XAtom(cell.site);
          a->op_ = cell.op;
          a->count_ = cell.count;
          a->flags_ = static_cast<unsigned short>(cell.flags | XAtom::IN_LIST);
          for (int r = 0; r < 3; r++) {
            a->p_[r] = pos[r] + tr.offset[r];
            a->trans_[r] = cell.trans[r] + tr.t[r];
          }
          atoms.add(a);
          if (indexed) index.AddListAtom(c, j);
        }
  }
}

// The bond search over the index, from the drawing range in grid bins;
// further cells are added as the search reaches them.
void SearchBondsOfPhase(unsigned long phaseIndex, ObjVector<XSite> &sites,
                        ObjVector<XAtom> &atoms, ObjVector<XAtom> &outside,
                        ObjVector<BondSpec> &specs, ObjVector<Bond> &bonds,
                        ObjVector<Polyhedron> &polyhedra, LatticeIndex &index, MatrixDF &c2xyz,
                        const CellGrid &cells, SearchGrid &search, int *trange,
                        const SearchMemory &memory) {
  int binBounds[6];
  for (int i = 0; i < 3; i++) {
    binBounds[2 * i] =
        static_cast<int>(std::floor((trange[2 * i] - search.outer[2 * i]) * cells.n[i])) +
        search.k;
    binBounds[2 * i + 1] =
        static_cast<int>(std::floor((trange[2 * i + 1] - search.outer[2 * i]) * cells.n[i])) - 1 +
        search.k;
  }
  const std::function<void(int *, int *)> generate = [&](int *oldRange, int *newRange) {
    index.AddCells(NewTranslations(c2xyz, oldRange, newRange), newRange);
    for (int i = 0; i < 6; i++) oldRange[i] = newRange[i];
  };
  SearchBonds2(phaseIndex, sites, atoms, outside, specs, bonds, polyhedra, index, generate,
               search.grid, binBounds, trange, cells.w, memory);
}

}  // namespace

void BuildCrystal2(unsigned long phaseIndex, Crystal &phase, ObjVector<XSite> &sites,
                   ObjVector<XAtom> &atoms, ObjVector<BondSpec> &specs, ObjVector<Bond> &bonds,
                   float *range, ObjVector<Slice> &boundary, ObjVector<MatrixD> &symops,
                   ObjVector<Polyhedron> &polyhedra, float *boxes) {
  MatrixDF c2xyz(phase.c2xyz_);
  ExtendBoxByRange(boxes, range, phase.c2xyz_);
  atoms.clear();
  bonds.clear();
  polyhedra.clear();
  // The planes always come from the phase's own cutPlanes_ and are expanded
  // into its cutPlanesExpanded_, whichever of the two lists the caller hands
  // over as `boundary` (expanding a list into itself would empty it).
  (void)boundary;
  RebuildEquivSlice(phase, phase.cutPlanes_, phase.cutPlanesExpanded_, true);
  if (!(phase.displayMask_ & Crystal::SHOW_PHASE)) return;
  ExtendBoxByRange(boxes + 6, range, phase.c2xyz_);

  const SearchReach reach = ReachOfRules(specs);
  const CellGrid cells = SizeCellGrid(
      phase.xyz2c_, static_cast<double>(symops.size()) * static_cast<double>(sites.size()));
  WidenRange(range);
  SearchGrid search = ChooseSearchGrid(reach, cells, range);
  int trange[6];
  TranslationRange(range, trange);

  std::vector<MatrixDF> ops;
  std::vector<long long> det;
  FloatOperators(symops, ops, det);
  CellAtoms cellAtoms;
  std::vector<long> cellBins;
  MakeCellAtoms(sites, ops, det, cells, search, cellAtoms, cellBins);
  MarkDeterminantSigns(cellAtoms);
  if (!RangeCanBeBuilt(phaseIndex, phase, range, cellAtoms.size())) {
    RestoreRange(range);
    return;
  }

  const std::vector<Translation> trans = LatticeTranslations(c2xyz, trange, cellAtoms.size());
  SearchMemory memory;
  const double bondsPerAtom =
      FitSearchIntoMemory(phase, specs, reach, cells, range, cellAtoms, cellBins, search, memory);

  // The lattice index keeps the cell atoms' fractional positions and bins
  // and makes the translated copies.
  std::vector<float> cellFrac = MoveCellAtomsToSceneFrame(cellAtoms, c2xyz);
  double spacing[3];
  for (int i = 0; i < 3; i++) spacing[i] = cells.d[i] / cells.n[i];
  ObjVector<XAtom> outside;
  LatticeIndex index(search.grid, search.outer, search.k, spacing, std::move(cellAtoms.rec),
                     std::move(cellAtoms.p), std::move(cellFrac), std::move(cellBins), outside);
  if (search.have) index.Place(trange, trans);
  const MatrixD &xyz2c = phase.xyz2c_;
  if (xyz2c.Dim(0) == 4 && xyz2c.Dim(1) == 4) {
    double rows[12];
    for (int r = 0; r < 3; r++)
      for (int q = 0; q < 4; q++) rows[4 * r + q] = xyz2c(r, q);
    index.SetFractionalMap(rows);
  }
  PlaceAtomsInRange(phase, trans, trange, range, atoms, index, search.have);

  // The bond list gets room for the bonds of all shown atoms at the density
  // of the cell (at most a few per atom): no copying as it grows.
  if (search.have && bondsPerAtom > 0.0)
    bonds.v.reserve(static_cast<size_t>(static_cast<double>(atoms.size()) *
                                        std::fmin(bondsPerAtom, 8.0)));
  if (!atoms.empty() && !specs.empty() && search.have)
    SearchBondsOfPhase(phaseIndex, sites, atoms, outside, specs, bonds, polyhedra, index, c2xyz,
                       cells, search, trange, memory);
  RestoreRange(range);
}
