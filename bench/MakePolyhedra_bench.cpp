// Coordination polyhedra by brute force over ligand triples: the cost grows
// with the third to fourth power of the coordination number, up to the most
// ligands a polyhedron may have (kMostPolyhedronLigands); a site with more
// forms none.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "base/Vec3.h"
#include "core/scene/Polyhedra.h"
#include "core/util/IO.h"

// A centre atom (site 0) at x, y, z with no ligands yet; its index.
static int AddCentre(ObjVector<XAtom> &atoms, float x, float y, float z) {
  XAtom *c = new XAtom(0);
  c->p_[0] = x;
  c->p_[1] = y;
  c->p_[2] = z;
  c->flags_ = 0x805;
  c->arrowIds_.push_back(0);
  atoms.add(c);
  return static_cast<int>(atoms.size()) - 1;
}

// A ligand (site 1) at x, y, z, bonded to the atom `centre`.
static void AddLigand(ObjVector<XAtom> &atoms, int centre, double x, double y, double z) {
  XAtom *a = new XAtom(1);
  a->p_[0] = (float)x;
  a->p_[1] = (float)y;
  a->p_[2] = (float)z;
  a->flags_ = 0x825;
  a->arrowIds_.push_back(0);
  a->bonded_.push_back(centre);
  atoms[centre]->bonded_.push_back((int)atoms.size());
  atoms.add(a);
}

// The polyhedra of the 20 centres that `sites` and `atoms` hold, made again
// in every iteration.
static void TimeMakePolyhedra(benchmark::State &state, ObjVector<XSite> &sites,
                              ObjVector<XAtom> &atoms) {
  ObjVector<BondSpec> specs;
  ObjVector<Polyhedron> polyhedra;
  for (auto _ : state) {
    MakePolyhedra(0, sites, atoms, specs, polyhedra);
    benchmark::DoNotOptimize(polyhedra.size());
  }
  state.SetItemsProcessed(state.iterations() * 20);
}

// One centre with `cn` ligands spread evenly over a sphere of 2.5 angstrom
// (a golden-angle spiral: no four of them coplanar), repeated `centres`
// times along x.
static void Shells(ObjVector<XSite> &sites, ObjVector<XAtom> &atoms, int cn, int centres) {
  XSite *m = new XSite, *o = new XSite;
  m->maxCoordination_ = cn;
  sites.add(m);
  sites.add(o);
  const double golden = kPi * (3.0 - std::sqrt(5.0));
  for (int k = 0; k < centres; k++) {
    const int centre = AddCentre(atoms, 10.0f * k, 0.0f, 0.0f);
    for (int v = 0; v < cn; v++) {
      double z = 1.0 - (2.0 * v + 1.0) / cn, r = std::sqrt(1.0 - z * z);
      AddLigand(atoms, centre, 10.0 * k + 2.5 * r * std::cos(golden * v),
                2.5 * r * std::sin(golden * v), 2.5 * z);
    }
  }
}

static void BM_MakePolyhedra(benchmark::State &state) {
  ObjVector<XSite> sites;
  ObjVector<XAtom> atoms;
  Shells(sites, atoms, (int)state.range(0), 20);
  TimeMakePolyhedra(state, sites, atoms);
}
BENCHMARK(BM_MakePolyhedra)->Arg(4)->Arg(6)->Arg(8)->Arg(12)->Arg(24)->Arg(48);

// Shells whose ligands lie in common planes, as real coordinations do: the
// octahedron (three squares through the centre), the cube (six square
// faces) and the cuboctahedron (six square faces, eight triangles), 2.5 A
// from their centres, repeated along x from 40 A off the origin.
static void CoplanarShells(ObjVector<XSite> &sites, ObjVector<XAtom> &atoms, int shape,
                           int centres) {
  std::vector<std::array<double, 3>> dirs;
  if (shape == 6) {
    dirs = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  } else if (shape == 8) {
    for (int k = 0; k < 8; k++) dirs.push_back({k & 1 ? 1.0 : -1.0, k & 2 ? 1.0 : -1.0, k & 4 ? 1.0 : -1.0});
  } else {
    for (int a = 0; a < 3; a++)
      for (int s = 0; s < 4; s++) {
        std::array<double, 3> d = {0, 0, 0};
        d[(a + 1) % 3] = s & 1 ? 1.0 : -1.0;
        d[(a + 2) % 3] = s & 2 ? 1.0 : -1.0;
        dirs.push_back(d);
      }
  }
  XSite *m = new XSite, *o = new XSite;
  m->maxCoordination_ = static_cast<long>(dirs.size());
  sites.add(m);
  sites.add(o);
  for (int k = 0; k < centres; k++) {
    const int centre = AddCentre(atoms, 40.0f + 10.0f * k, 25.0f, -30.0f);
    const float *c = atoms[centre]->p_;
    for (const auto &d : dirs) {
      const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
      AddLigand(atoms, centre, c[0] + 2.5 * d[0] / len, c[1] + 2.5 * d[1] / len,
                c[2] + 2.5 * d[2] / len);
    }
  }
}

static void BM_MakePolyhedraCoplanar(benchmark::State &state) {
  ObjVector<XSite> sites;
  ObjVector<XAtom> atoms;
  CoplanarShells(sites, atoms, (int)state.range(0), 20);
  TimeMakePolyhedra(state, sites, atoms);
}
// 6: octahedron, 8: cube, 12: cuboctahedron.
BENCHMARK(BM_MakePolyhedraCoplanar)->Arg(6)->Arg(8)->Arg(12);

// A centre among the points of a crystal lattice far too fine for its bond
// rules: its `cn` nearest lattice points (a triclinic cell of about 1.2 A
// with three atoms) are its ligands, and they lie by the dozen in common
// lattice planes. This is what a tiny cell makes of a molecule's atoms.
// Beyond the limit (49 and 256 ligands) the centres are only counted and
// reported; 256 ligands once took a third of a second a centre.
static void LatticeBalls(ObjVector<XSite> &sites, ObjVector<XAtom> &atoms, int cn, int centres) {
  const double cell[3][3] = {{1.21, 0.0, 0.0}, {0.23, 1.17, 0.0}, {-0.31, 0.19, 1.26}};
  const double basis[3][3] = {{0.0, 0.0, 0.0}, {0.37, 0.52, 0.18}, {0.71, 0.13, 0.64}};
  std::vector<std::array<double, 4>> points;  // squared distance, x, y, z
  for (int a = -6; a <= 6; a++)
    for (int b = -6; b <= 6; b++)
      for (int c = -6; c <= 6; c++)
        for (const auto &f : basis) {
          const double u = a + f[0] + 0.011, v = b + f[1] + 0.007, w = c + f[2] + 0.003;
          std::array<double, 4> p{0.0, 0.0, 0.0, 0.0};
          for (int t = 0; t < 3; t++) p[1 + t] = u * cell[0][t] + v * cell[1][t] + w * cell[2][t];
          p[0] = p[1] * p[1] + p[2] * p[2] + p[3] * p[3];
          points.push_back(p);
        }
  std::sort(points.begin(), points.end());
  XSite *m = new XSite, *o = new XSite;
  m->maxCoordination_ = cn;
  sites.add(m);
  sites.add(o);
  for (int k = 0; k < centres; k++) {
    const int centre = AddCentre(atoms, 40.0f * k, 0.0f, 0.0f);
    for (int v = 0; v < cn; v++)
      AddLigand(atoms, centre, 40.0 * k + points[v][1], points[v][2], points[v][3]);
  }
}

static int Quiet(const char *, ...) { return 0; }

static void BM_MakePolyhedraLatticeBall(benchmark::State &state) {
  ObjVector<XSite> sites;
  ObjVector<XAtom> atoms;
  LatticeBalls(sites, atoms, (int)state.range(0), 20);
  IO::PrintFunc error = IO::PrintError;
  IO::PrintError = Quiet;  // the report of the centres left out, once an iteration
  TimeMakePolyhedra(state, sites, atoms);
  IO::PrintError = error;
}
BENCHMARK(BM_MakePolyhedraLatticeBall)->Arg(16)->Arg(32)->Arg(48)->Arg(49)->Arg(256);
