// The sizes of the grids of the atom generation: the grid over one cell,
// the search grid around the drawing range that the bond rules ask for, and
// whether a search over it fits into memory.
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "AtomGenerationSteps.h"
#include "base/Vec3.h"
#include "core/model/Crystal.h"
#include "core/util/IO.h"

namespace {

// Boundary mode 2 grows whole frameworks up to this many cells beyond the
// range; the extended grid is allocated for all of them up front.
constexpr double kFarCells = 3.5;

// Upper bound on the number of bins of the extended grid (each an empty list
// costs some 24 bytes): about 100 MB. A far search that would need more is
// given fewer extra cells (down to the one-bond-length margin of a near
// search, which is always kept).
constexpr double kMaxExtendedBins = 4194304.0;
// A grid axis longer than this many bins, or a grid of more bins than a
// 64-bit bin number holds, belongs to a range or a bond rule no memory
// could search.
constexpr double kMaxAxisBins = 1073741824.0;    // 2^30
constexpr double kMaxGridBins = 4.0e18;

// Memory of one generated atom during the search (the object, its lists,
// the list slot and the search index), and of one bond (the object, its
// slot and the two partner entries), in bytes. The atom's own partner list
// takes no block of its own while it is short.
constexpr double kBytesPerAtom = sizeof(XAtom) + 112.0;
constexpr double kBytesPerBond = sizeof(Bond) + 64.0;

// No crystal has this many atoms within a bond length of one atom (the
// real structures of the test data have at most some 50 within their
// longest rule): a cell that packs them so densely is too small for its
// atoms, and a search over it whose bonds would also pass kMaxSearchBonds
// is not made. The estimate counts every pair within the longest rule among
// the atoms the search can reach; where every such pair is a bond, the
// search makes some half a million bonds a second and needs about 100 bytes
// for each, so at the bound it takes a few seconds.
constexpr double kMaxNeighbours = 300.0;
constexpr double kMaxSearchBonds = 2097152.0;  // 2^21

// floor(v) as a bin number; values far off any grid (or NaN) become a number
// that lies off every grid instead of overflowing.
long BinFloor(double v) {
  if (!(v > -1e12 && v < 1e12)) return -(1L << 40);
  return static_cast<long>(std::floor(v));
}

// The bytes of a "Name:   N kB" line of a file of the kernel's
// (/proc/meminfo, /proc/self/status), -1 without it.
double KilobyteLine(const char *path, const char *name) {
  double kb = -1.0;
  if (FILE *f = std::fopen(path, "r")) {
    char line[256];
    const size_t n = std::strlen(name);
    while (std::fgets(line, sizeof line, f))
      if (std::strncmp(line, name, n) == 0 && line[n] == ':') {
        if (std::sscanf(line + n + 1, "%lf", &kb) != 1) kb = -1.0;
        break;
      }
    std::fclose(f);
  }
  return kb >= 0.0 ? kb * 1024.0 : -1.0;
}

// Bytes the process can still allocate: the kernel's estimate of available
// memory, or the physical memory where that is not known, and no more than
// its own limits on address space and data leave.
double AvailableMemory() {
  double available = KilobyteLine("/proc/meminfo", "MemAvailable");
  if (!(available > 0.0)) {
    const long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGE_SIZE);
    available = (pages > 0 && size > 0) ? static_cast<double>(pages) * size : 1e18;
  }
  const struct {
    int resource;
    const char *used;
  } limits[] = {{RLIMIT_AS, "VmSize"}, {RLIMIT_DATA, "VmData"}};
  for (const auto &l : limits) {
    struct rlimit r;
    if (getrlimit(l.resource, &r) != 0 || r.rlim_cur == RLIM_INFINITY) continue;
    const double used = KilobyteLine("/proc/self/status", l.used);
    if (used < 0.0) continue;
    available = std::fmin(available, std::fmax(0.0, static_cast<double>(r.rlim_cur) - used));
  }
  return available;
}

}  // namespace

namespace atomgen {

// Extended-grid bin of a fractional point; may lie outside the grid when the
// point does (callers check). -1 for a point far off any grid.
long ExtendedBin(double x, double y, double z, const int *n, const float *outer, long k, long ma,
                 long mb) {
  const long ex = BinFloor(n[0] * (x - outer[0]));
  const long ey = BinFloor(n[1] * (y - outer[2]));
  const long ez = BinFloor(n[2] * (z - outer[4]));
  const double bin = ((static_cast<double>(ez) + k) * mb + (ey + k)) * ma + (ex + k);
  if (!(bin > -kMaxGridBins && bin < kMaxGridBins)) return -1;
  return ((ez + k) * mb + (ey + k)) * ma + (ex + k);
}

SearchReach ReachOfRules(const ObjVector<BondSpec> &specs) {
  SearchReach reach;
  for (unsigned long i = 0; i < specs.size(); i++) {
    const BondSpec *s = specs[i];
    if (reach.extent < 1) reach.extent = 1;
    if (s->boundaryMode_ == 2) reach.extent = 2;
    if (s->maxLength_ > reach.longest) reach.longest = s->maxLength_;
  }
  reach.L = reach.longest * 1.1f;
  return reach;
}

CellGrid SizeCellGrid(const MatrixD &xyz2c, double atomsInCell) {
  CellGrid g;
  for (int i = 0; i < 3; i++) {
    double s = 0.0;
    for (int j = 0; j < 3; j++) s += xyz2c(i, j) * xyz2c(i, j);
    g.d[i] = 1.0 / std::sqrt(s);
    if (!(g.d[i] > 0.0) || !std::isfinite(g.d[i])) g.d[i] = 1.0;  // degenerate frame
  }
  const double *d = g.d;
  int *n = g.n;
  while (static_cast<double>(n[0]) * n[1] * n[2] < atomsInCell) {
    int axis = (d[1] / n[1] >= d[0] / n[0]) ? 1 : 0;
    if (!(d[axis] / n[axis] > d[2] / n[2])) axis = 2;
    n[axis]++;
  }
  g.w = static_cast<float>(std::fmin(d[0] / n[0], std::fmin(d[1] / n[1], d[2] / n[2])));
  return g;
}

SearchGrid ChooseSearchGrid(const SearchReach &reach, const CellGrid &cells, const float *range) {
  SearchGrid s;
  const int *n = cells.n;
  for (int i = 0; i < 3; i++) s.grid[i] = n[i];
  s.Drop(range);
  if (reach.extent == 0) return s;
  const float K = reach.L / cells.w;
  // A bond length of more than a million bins cannot be searched; such a
  // grid is refused below through its size.
  const double kkd = std::ceil(static_cast<double>(reach.L / cells.w));
  const int kk = (kkd >= 0.0 && kkd < 1e6) ? static_cast<int>(kkd) : 1000000;
  double sizes[3];
  float *outer = s.outer;
  auto outerFor = [&](int mode, double beyond) {
    for (int i = 0; i < 3; i++) {
      if (mode == 1) {
        outer[2 * i] = std::floor(range[2 * i] - K / n[i]);
        outer[2 * i + 1] = std::ceil(range[2 * i + 1] + K / n[i]);
      } else {
        outer[2 * i] = static_cast<float>(std::floor(static_cast<double>(range[2 * i]) - beyond));
        outer[2 * i + 1] =
            static_cast<float>(std::ceil(static_cast<double>(range[2 * i + 1]) + beyond));
      }
      const double width = static_cast<double>(outer[2 * i + 1] - outer[2 * i]);
      sizes[i] = std::ceil(n[i] * width) + 2.0 * kk;
      if (!(sizes[i] >= 1.0)) sizes[i] = 1.0;
    }
    return sizes[0] * sizes[1] * sizes[2];
  };
  double total = 0.0;
  if (reach.extent == 2) {
    // Fewer whole cells when the grid would grow beyond its memory bound.
    double beyond = kFarCells;
    for (; beyond > 0.0; beyond -= 1.0) {
      total = outerFor(2, beyond);
      if (total <= kMaxExtendedBins) break;
    }
    if (!(beyond > 0.0)) total = outerFor(1, 0.0);
    // Frameworks that grow beyond the range may then end short of where
    // they would: the user is told.
    if (beyond < kFarCells && std::isfinite(total) && total < kMaxGridBins) {
      if (beyond > 0.0)
        IO::Printf("To bound memory, atoms bonded across the drawing range are searched "
                   "only %g cells beyond it instead of %g.\n", beyond, kFarCells);
      else
        IO::Printf("To bound memory, atoms bonded across the drawing range are searched "
                   "only one bond length beyond it instead of %g cells.\n", kFarCells);
    }
  } else {
    total = outerFor(1, 0.0);
  }
  // A grid no bin number can address (or a non-finite range) gets no bond
  // search, and the user is told why the bonds are missing. Whether the
  // search fits into memory is decided once the cell atoms are known.
  const bool addressable = std::isfinite(total) && total < kMaxGridBins &&
                           sizes[0] < kMaxAxisBins && sizes[1] < kMaxAxisBins &&
                           sizes[2] < kMaxAxisBins;
  if (addressable) {
    s.k = kk;
    s.grid[3] = static_cast<int>(sizes[0]);
    s.grid[4] = static_cast<int>(sizes[1]);
    s.grid[5] = static_cast<int>(sizes[2]);
    s.have = true;
  } else {
    for (int i = 0; i < 6; i++) outer[i] = range[i];
    IO::PrintError("The bonds were not searched: the drawing range is too large for the "
                   "search grid of the longest bond rule (%g A).\n",
                   static_cast<double>(reach.longest));
  }
  return s;
}

namespace {

// Back to no search (SearchGrid::Drop); the cell atoms' bins are made
// again for the grid that is left.
void DropSearch(const float *range, const CellGrid &cells, const CellAtoms &cellAtoms,
                std::vector<long> &cellBins, SearchGrid &search) {
  search.Drop(range);
  for (size_t c = 0; c < cellAtoms.size(); c++) {
    const float *p = &cellAtoms.p[3 * c];
    cellBins[c] =
        ExtendedBin(p[0], p[1], p[2], cells.n, search.outer, search.k, search.ma(), search.mb());
  }
}

}  // namespace

namespace {

// The copies of the cell atoms (fractional positions) that the range holds,
// boundary planes left aside: per cell atom and axis the whole-cell
// translations t of [floor(lo), ceil(hi)) with lo <= f + t <= hi.
double CopiesOfCellAtomsInRange(const CellAtoms &cellAtoms, const float *range) {
  double copies = 0.0;
  for (size_t c = 0; c < cellAtoms.size(); c++) {
    double n = 1.0;
    for (int a = 0; a < 3 && n > 0.0; a++) {
      const double f = cellAtoms.p[3 * c + a], lo = range[2 * a], hi = range[2 * a + 1];
      const double first = std::fmax(std::ceil(lo - f), std::floor(lo));
      const double last = std::fmin(std::floor(hi - f), std::ceil(hi) - 1.0);
      n *= std::fmax(0.0, last - first + 1.0);
    }
    copies += n;
  }
  return copies;
}

}  // namespace

// What the search holds depends on how far it reaches. Where it ends one
// layer of atoms beyond the drawing range (rules in boundary mode 0, or in
// mode 1 from one name to another), it holds the atoms of the range, those
// within three rule lengths around it (the atoms shown beyond the range,
// the atoms their scans meet, and those that the count of the outside
// coordinations meets in turn), and the bonds among them. Where it spreads
// (boundary mode 2, rules that bond a shown outside atom on), it holds more,
// up to every atom of the search grid's cells (a framework grown through
// all of them), or as little when its molecules end near the range. So the
// first is what must fit before the search begins: a search of which not
// even that fits is dropped, with the reason, and the cell atoms' bins
// follow. Otherwise `memory` is set, and the search stops, with the same
// reason, when what it has made no longer fits. Returns the bonds per atom
// expected at the cell's density (0 without a search).
double FitSearchIntoMemory(const Crystal &phase, const ObjVector<BondSpec> &specs,
                           const SearchReach &reach, const CellGrid &cells, const float *range,
                           const CellAtoms &cellAtoms, std::vector<long> &cellBins,
                           SearchGrid &search, SearchMemory &memory) {
  memory = SearchMemory();
  if (!search.have || specs.empty()) return 0.0;
  const float *outer = search.outer;
  double cellCount = 1.0;
  for (int i = 0; i < 3; i++)
    cellCount *= std::fmax(1.0, static_cast<double>(outer[2 * i + 1]) - outer[2 * i]);
  const double cellAtomCount = static_cast<double>(cellAtoms.size());
  const double maxAtoms = cellCount * cellAtomCount;
  const MatrixD &m = phase.c2xyz_;
  const double volume = std::fabs(m(0, 0) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) -
                                  m(0, 1) * (m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0)) +
                                  m(0, 2) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0)));
  const double longest = static_cast<double>(reach.L) / 1.1;
  double partners = cellAtomCount / volume * 4.0 / 3.0 * kPi * longest * longest * longest;
  if (!(partners >= 0.0)) partners = 1e30;  // a flat cell: no bound
  const double bondsPerAtom = 0.5 * partners;

  // The atoms of the range and those within three rule lengths of it: the
  // range widened by that much on every side, in fractional widths of the
  // cell (d the spacing of the cell's lattice planes).
  const double inRange = CopiesOfCellAtomsInRange(cellAtoms, range);
  double widened = 1.0, own = 1.0;
  for (int i = 0; i < 3; i++) {
    const double width = std::fmax(0.0, static_cast<double>(range[2 * i + 1]) - range[2 * i]);
    widened *= width + 6.0 * static_cast<double>(reach.L) / cells.d[i];
    own *= width;
  }
  double nearAtoms = inRange + cellAtomCount * std::fmax(0.0, widened - own);
  if (!(nearAtoms <= maxAtoms)) nearAtoms = maxAtoms;

  // The atoms the search can meet: those of every cell of the search grid.
  // Atoms bonded to shown ones are shown in turn and searched from (a rule
  // between atoms of one element in boundary mode 1 grows whole molecules),
  // so in a crowded cell the search spreads through the whole grid, far
  // beyond one bond length around the range. A cell that puts hundreds of
  // atoms within a bond length of each is too small for its atoms: every
  // atom then bonds to a crowd of copies of itself and its neighbours, and
  // such a search would take minutes and gigabytes.
  double reached = cellAtomCount;
  for (int i = 0; i < 3; i++)
    reached *= std::fmax(1.0, static_cast<double>(search.grid[3 + i]) / cells.n[i]);
  if (partners > kMaxNeighbours && reached * bondsPerAtom > kMaxSearchBonds) {
    DropSearch(range, cells, cellAtoms, cellBins, search);
    IO::PrintError("The bonds were not searched: the cell of %.4g A^3 holds %zu atoms, so each atom "
                   "would have about %.0f others within the longest bond rule (%g A), and the search "
                   "would make about %.3g bonds. The cell is far too small for its atoms, or "
                   "the bond rules far too long.\n",
                   volume, cellAtoms.size(), partners, longest, reached * bondsPerAtom);
    return 0.0;
  }
  const double perAtom = kBytesPerAtom + bondsPerAtom * kBytesPerBond;
  const double need = nearAtoms * perAtom;
  const double available = AvailableMemory();
  if (need <= available) {
    // The search counts what it makes as it grows: one that spreads, or
    // one whose estimate falls short, stops before memory runs out.
    memory.available = available;
    memory.fixed = inRange * kBytesPerAtom;
    memory.bytes = std::fmax(1.0, available - memory.fixed);
    memory.perAtom = kBytesPerAtom;
    memory.perBond = kBytesPerBond;
    return bondsPerAtom;
  }
  DropSearch(range, cells, cellAtoms, cellBins, search);
  SayNoRoomForSearch(need, available);
  return bondsPerAtom;
}

}  // namespace atomgen
