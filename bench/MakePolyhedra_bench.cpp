// Coordination polyhedra by brute force over ligand triples: the cost grows
// with the fourth power of the coordination number.
#include <benchmark/benchmark.h>

#include <cmath>

#include "core/scene/Polyhedra.h"

// One centre with `cn` ligands spread evenly over a sphere of 2.5 angstrom
// (a golden-angle spiral: no four of them coplanar), repeated `centres`
// times along x.
static void Shells(ObjVector<XSite> &sites, ObjVector<XAtom> &atoms, int cn, int centres) {
  XSite *m = new XSite, *o = new XSite;
  m->maxCoordination_ = cn;
  sites.add(m);
  sites.add(o);
  const double golden = M_PI * (3.0 - std::sqrt(5.0));
  for (int k = 0; k < centres; k++) {
    int centre = (int)atoms.size();
    XAtom *c = new XAtom(0);
    c->p_[0] = 10.0f * k;
    c->p_[1] = c->p_[2] = 0.0f;
    c->flags_ = 0x805;
    c->arrowIds_.push_back(0);
    atoms.add(c);
    for (int v = 0; v < cn; v++) {
      double z = 1.0 - (2.0 * v + 1.0) / cn, r = std::sqrt(1.0 - z * z);
      XAtom *a = new XAtom(1);
      a->p_[0] = (float)(10.0 * k + 2.5 * r * std::cos(golden * v));
      a->p_[1] = (float)(2.5 * r * std::sin(golden * v));
      a->p_[2] = (float)(2.5 * z);
      a->flags_ = 0x825;
      a->arrowIds_.push_back(0);
      a->bonded_.push_back(centre);
      c->bonded_.push_back((int)atoms.size());
      atoms.add(a);
    }
  }
}

static void BM_MakePolyhedra(benchmark::State &state) {
  ObjVector<XSite> sites;
  ObjVector<XAtom> atoms;
  ObjVector<BondSpec> specs;
  ObjVector<Polyhedron> polyhedra;
  Shells(sites, atoms, (int)state.range(0), 20);
  for (auto _ : state) {
    MakePolyhedra(0, sites, atoms, specs, polyhedra);
    benchmark::DoNotOptimize(polyhedra.size());
  }
  state.SetItemsProcessed(state.iterations() * 20);
}
BENCHMARK(BM_MakePolyhedra)->Arg(4)->Arg(6)->Arg(8)->Arg(12)->Arg(24)->Arg(48);
