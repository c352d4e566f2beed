// Integration of a grid over coordination polyhedra: grid points times
// polyhedra times faces.
#include <benchmark/benchmark.h>

#include <cmath>

#include "core/model/Crystal.h"
#include "core/util/IO.h"

static int Quiet(const char *, ...) { return 0; }

// A cubic cell of edge 4 n with one octahedron per unit of 4 angstrom and a
// grid of g points per axis.
static Crystal *Phase(int n, int g) {
  Crystal *c = new Crystal(3);
  double a = 4.0 * n;
  // The cell matrix is a on the diagonal and zero elsewhere, so the axes are orthogonal and
  // fractions scale by a alone.
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++) c->cell_.c2o_(i, j) = i == j ? a : 0.0;
    c->c2xyz_(i, i) = a;
  }
  XSite *s = new XSite;
  s->multiplicity_ = 1;
  s->flags_ |= XSite::FORMS_POLY;
  c->sites_.add(s);
  static const double kDirs[8][3] = {{1, 1, 1},  {1, 1, -1},  {1, -1, 1},  {1, -1, -1},
                                     {-1, 1, 1}, {-1, 1, -1}, {-1, -1, 1}, {-1, -1, -1}};
  for (int x = 0; x < n; x++)
    for (int y = 0; y < n; y++)
      for (int z = 0; z < n; z++) {
        // Read before the atom is added, so it is the centre's own index: 0, 9, 18 and so on, as
        // eight face points follow each centre.
        int centre = (int)c->atoms_.size();
        XAtom *atom = new XAtom(0);
        atom->xyz_[0] = 4.0f * x + 2;
        atom->xyz_[1] = 4.0f * y + 2;
        atom->xyz_[2] = 4.0f * z + 2;
        c->atoms_.add(atom);
        Polyhedron *p = new Polyhedron(0, centre, (int)c->polyhedra_.size());
        // Each direction is a face normal, and the point 2d/3 from the centre lies on that face:
        // for (1, 1, 1) the offsets 0.667 sum to 2, the plane of an octahedron whose corners are 2
        // from its centre.
        for (const auto &d : kDirs) {
          XAtom *v = new XAtom(0);
          v->xyz_[0] = atom->xyz_[0] + 2.0f * (float)d[0] / 3;
          v->xyz_[1] = atom->xyz_[1] + 2.0f * (float)d[1] / 3;
          v->xyz_[2] = atom->xyz_[2] + 2.0f * (float)d[2] / 3;
          c->atoms_.add(v);
          // One point is enough to place the face's plane, so no corners are listed.
          std::vector<int> verts = {(int)c->atoms_.size() - 1};
          p->faces_.add(new Polyface(verts, d));
        }
        c->polyhedra_.add(p);
      }
  VolData &v = *c->volData_;
  v.n_[0] = v.n_[1] = v.n_[2] = g;
  // The dimensions must be set first, as the expected size follows from them.
  v.data_.assign(v.ExpectedSize(), 1.0f);
  return c;
}

static void BM_CountElectronInPoly(benchmark::State &state) {
  IO::Printf = Quiet;
  IO::PrintError = Quiet;
  ObjContainer<Crystal> c(Phase((int)state.range(0), (int)state.range(1)));
  for (auto _ : state) c->CountElectronInPoly();
  // Items are grid points, g^3 per iteration, not multiplied by the polyhedra.
  state.SetItemsProcessed(state.iterations() * state.range(1) * state.range(1) * state.range(1));
}
// 8 octahedra on 32^3 points, then 64 on 48^3.
BENCHMARK(BM_CountElectronInPoly)->Args({2, 32})->Args({4, 48});
