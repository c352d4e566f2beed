#include "core/scene/LatticeIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

// A triclinic cell (columns: the cell vectors, angstrom) and its inverse.
const double kCell[3][3] = {{4.0, 1.0, 0.5}, {0.0, 5.0, 0.7}, {0.0, 0.0, 6.0}};

void Invert(double inv[3][3]) {
  const double(&m)[3][3] = kCell;
  const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                     m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) {
      const int r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
      inv[r][c] = (m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1]) / det;
    }
}

struct Lattice {
  int grid[6];
  float outer[6];
  int k = 1;
  double spacing[3];
  std::vector<float> frac;
  std::vector<long> cellBins;
  ObjVector<XAtom> cells, list, outside;
  std::vector<LatticeIndex::Translation> trans, shell;
  std::vector<size_t> listCell, listTrans;
};

long Flat(const Lattice &L, const long *e) {
  return (e[2] * L.grid[4] + e[1]) * L.grid[3] + e[0];
}

LatticeIndex::Translation Translate(int tx, int ty, int tz) {
  LatticeIndex::Translation tr;
  tr.t[0] = tx;
  tr.t[1] = ty;
  tr.t[2] = tz;
  for (int r = 0; r < 3; r++)
    tr.offset[r] = static_cast<float>(kCell[r][0] * tx + kCell[r][1] * ty + kCell[r][2] * tz);
  return tr;
}

// Cell atoms at random positions, on bin faces and on the cell's far faces, the placed cells
// -1..1 on each axis and one layer of further cells around them.
void Make(Lattice &L, unsigned seed) {
  const int n[3] = {3, 4, 2};
  for (int a = 0; a < 3; a++) {
    L.outer[2 * a] = -2.0f;
    L.outer[2 * a + 1] = 3.0f;
    L.grid[a] = n[a];
    L.grid[3 + a] = n[a] * 5 + 2 * L.k;
  }
  double inv[3][3];
  Invert(inv);
  for (int a = 0; a < 3; a++) {
    const double len = std::sqrt(inv[a][0] * inv[a][0] + inv[a][1] * inv[a][1] +
                                 inv[a][2] * inv[a][2]);
    L.spacing[a] = 1.0 / len / n[a];
  }
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  const float faces[] = {0.0f, 0.25f, 0.5f, 1.0f / 3.0f, 0.75f};
  for (int c = 0; c < 24; c++) {
    XAtom *a = new XAtom(c);
    a->op_ = c % 3;
    a->trans_[0] = c % 2;
    a->flags_ = static_cast<unsigned short>(0x100 * (c % 2));
    float f[3];
    for (int t = 0; t < 3; t++) f[t] = (rng() % 3 == 0) ? faces[rng() % 5] : u(rng);
    // A few on the far face of the cell: their bins come from their positions.
    if (c % 7 == 3) f[c % 3] = 1.0f;
    long e[3];
    for (int t = 0; t < 3; t++) {
      L.frac.push_back(f[t]);
      e[t] = static_cast<long>(std::floor(n[t] * (static_cast<double>(f[t]) - L.outer[2 * t]))) +
             L.k;
    }
    for (int r = 0; r < 3; r++)
      a->p_[r] = static_cast<float>(kCell[r][0] * f[0] + kCell[r][1] * f[1] + kCell[r][2] * f[2]);
    L.cellBins.push_back(Flat(L, e));
    L.cells.add(a);
  }
  for (int tx = -1; tx < 2; tx++)
    for (int ty = -1; ty < 2; ty++)
      for (int tz = -1; tz < 2; tz++) L.trans.push_back(Translate(tx, ty, tz));
  for (int tx = -2; tx < 3; tx++)
    for (int ty = -2; ty < 3; ty++)
      for (int tz = -2; tz < 3; tz++)
        if (std::max({std::abs(tx), std::abs(ty), std::abs(tz)}) == 2)
          L.shell.push_back(Translate(tx, ty, tz));
}

// Every atom a scan may meet, by brute force: bin, sequence number, and
// whether it is entry `list` of the atom list.
struct Atom {
  long b[3];
  long seq;
  long list;
  float p[3];
  int site, trans[3];
};

std::vector<Atom> AllAtoms(const Lattice &L) {
  std::vector<Atom> all;
  const long C = static_cast<long>(L.cells.size());
  for (long c = 0; c < C; c++)
    for (size_t j = 0; j < L.trans.size(); j++) {
      Atom a;
      bool inside = true;
      for (int t = 0; t < 3; t++) {
        const double g = static_cast<double>(L.frac[3 * c + t]) + L.trans[j].t[t];
        a.b[t] = static_cast<long>(std::floor(L.grid[t] * (g - L.outer[2 * t]))) + L.k;
        a.p[t] = L.cells[c]->p_[t] + L.trans[j].offset[t];
        a.trans[t] = L.cells[c]->trans_[t] + L.trans[j].t[t];
        inside = inside && a.b[t] >= 0 && a.b[t] < L.grid[3 + t];
      }
      if (!inside) continue;
      a.seq = c * static_cast<long>(L.trans.size()) + static_cast<long>(j);
      a.site = L.cells[c]->site_;
      a.list = -1;
      for (size_t q = 0; q < L.listCell.size(); q++)
        if (L.listCell[q] == static_cast<size_t>(c) && L.listTrans[q] == j)
          a.list = static_cast<long>(q);
      all.push_back(a);
    }
  const long base = C * static_cast<long>(L.trans.size());
  for (long c = 0; c < C; c++)
    for (size_t j = 0; j < L.shell.size(); j++) {
      Atom a;
      long e[3];
      e[0] = L.cellBins[c] % L.grid[3];
      e[1] = (L.cellBins[c] / L.grid[3]) % L.grid[4];
      e[2] = L.cellBins[c] / L.grid[3] / L.grid[4];
      for (int t = 0; t < 3; t++) {
        a.b[t] = e[t] + L.shell[j].t[t] * L.grid[t];
        a.p[t] = L.cells[c]->p_[t] + L.shell[j].offset[t];
        a.trans[t] = L.cells[c]->trans_[t] + L.shell[j].t[t];
      }
      a.seq = base + c * static_cast<long>(L.shell.size()) + static_cast<long>(j);
      a.site = L.cells[c]->site_;
      a.list = -1;
      all.push_back(a);
    }
  return all;
}

}  // namespace

// A scan of the lattice index must meet exactly the atoms that one list per
// grid bin holding every placed copy would give, in the same order (grid
// order, then generation order), whether in one step or collected with the
// atoms of other scans and visited later; outside copies become objects as
// they are met, and the outside list comes back in generation order.
TEST(LatticeIndex, ScanMatchesEveryCopyListedPerBin) {
  for (unsigned seed = 1; seed <= 6; seed++)
    for (bool prune : {false, true}) {
      Lattice L;
      Make(L, seed);
      double inv[3][3];
      Invert(inv);
      LatticeIndex index(L.grid, L.outer, L.k, L.spacing, L.cells, L.frac, L.cellBins,
                         L.outside);
      const int box[6] = {-1, 2, -1, 2, -1, 2};
      index.Place(box, L.trans);
      if (prune) {
        double rows[12];
        for (int r = 0; r < 3; r++) {
          for (int q = 0; q < 3; q++) rows[4 * r + q] = inv[r][q];
          rows[4 * r + 3] = 0.0;
        }
        index.SetFractionalMap(rows);
      }
      // The atom list: the copies inside [0, 1] on each axis.
      for (size_t c = 0; c < L.cells.size(); c++)
        for (size_t j = 0; j < L.trans.size(); j++) {
          bool inside = true;
          for (int t = 0; t < 3; t++) {
            const double g = static_cast<double>(L.frac[3 * c + t]) + L.trans[j].t[t];
            inside = inside && g >= 0.0 && g <= 1.0;
          }
          if (!inside) continue;
          L.listCell.push_back(c);
          L.listTrans.push_back(j);
          index.AddListAtom(c, j);
        }
      const int newRange[6] = {-2, 3, -2, 3, -2, 3};
      index.AddCells(L.shell, newRange);
      const std::vector<Atom> all = AllAtoms(L);

      std::mt19937 rng(seed * 7 + prune);
      LatticeIndex::Found collected;
      for (int scan = 0; scan < 150; scan++) {
        const Atom &from = all[rng() % all.size()];
        const long t = (from.b[2] * L.grid[4] + from.b[1]) * L.grid[3] + from.b[0];
        const long r = 1 + static_cast<long>(rng() % 3);
        const float R = 1.0f + 4.0f * static_cast<float>(rng() % 1000) / 1000.0f;
        // Expected: the atoms within R in the bins within min(r, reach).
        std::vector<const Atom *> want;
        const double R2 = static_cast<double>(R) * R * (1.0 + 1e-5) + 1e-12;
        for (const Atom &a : all) {
          bool in = true;
          for (int q = 0; q < 3; q++) {
            const long reach =
                static_cast<long>(std::ceil((R * 1.0001 + 0.01) / L.spacing[q]));
            const long w = std::min(r, reach);
            in = in && a.b[q] >= from.b[q] - w && a.b[q] <= from.b[q] + w;
          }
          const float dx = from.p[0] - a.p[0], dy = from.p[1] - a.p[1], dz = from.p[2] - a.p[2];
          if (in && static_cast<double>(dx * dx + dy * dy + dz * dz) <= R2) want.push_back(&a);
        }
        std::sort(want.begin(), want.end(), [](const Atom *x, const Atom *y) {
          for (int q = 0; q < 3; q++)  // bins x outer, z inner
            if (x->b[q] != y->b[q]) return x->b[q] < y->b[q];
          return x->seq < y->seq;
        });
        // Every other scan in two steps, its atoms collected after those of
        // the scans before it (as a block of scans collects them).
        std::vector<long> got;
        auto take = [&](long &code) {
          got.push_back(code);
          return true;
        };
        if (scan % 2 == 0) {
          index.Scan(t, r, R, from.p, take);
        } else {
          index.Prepare();
          // Another scan's atoms first, never visited.
          const Atom &other = all[(scan * 31) % all.size()];
          index.Collect((other.b[2] * L.grid[4] + other.b[1]) * L.grid[3] + other.b[0], 2, 3.0f,
                        other.p, collected);
          const size_t begin = collected.list.size();
          index.Collect(t, r, R, from.p, collected);
          index.VisitFound(collected, begin, collected.list.size(), take);
        }
        const std::string what = "seed " + std::to_string(seed) + " scan " +
                                 std::to_string(scan) + (prune ? " pruned" : "");
        ASSERT_EQ(got.size(), want.size()) << what;
        for (size_t q = 0; q < got.size(); q++) {
          if (want[q]->list >= 0) {
            EXPECT_EQ(got[q], want[q]->list) << what;
            continue;
          }
          ASSERT_LT(got[q], 0) << what;
          const XAtom *o = L.outside[static_cast<unsigned long>(-got[q] - 1)];
          EXPECT_EQ(o->site_, want[q]->site) << what;
          for (int c = 0; c < 3; c++) {
            EXPECT_EQ(o->p_[c], want[q]->p[c]) << what;
            EXPECT_EQ(o->trans_[c], want[q]->trans[c]) << what;
          }
        }
      }
      // Generation order of the outside objects: placed cells (cell atom
      // outer, translation inner), then the further cells.
      const std::vector<unsigned long> order = index.OutsideOrder();
      ASSERT_EQ(order.size(), L.outside.size());
      long last = -1;
      for (unsigned long p : order) {
        const XAtom *o = L.outside[p];
        long seq = -1;
        for (const Atom &a : all)
          if (a.list < 0 && a.site == o->site_ && a.trans[0] == o->trans_[0] &&
              a.trans[1] == o->trans_[1] && a.trans[2] == o->trans_[2])
            seq = a.seq;
        EXPECT_GT(seq, last);
        last = seq;
      }
    }
}
