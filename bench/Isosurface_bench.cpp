// The isosurface build of a scene with one n^3 grid (periodic cosines of
// two periods per axis; about 950 000 triangles at level 0.5 for n = 256):
// the whole create_isosurface, marching cubes and the finishing pass.
// Reports triangles per second. tools/speed/isosurface_speed.py runs it beside
// scikit-image on the same grid.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

#include "base/Vec3.h"
#include "core/model/VolData.h"
#include "core/scene/Scene.h"
#include "core/scene/VolumeBuild.h"
#include "core/volume/IsoLevel.h"
#include "core/volume/Isosurf.h"

// The field the speed script also builds: cos 4 pi x + cos 4 pi y + cos 4 pi z
// at (i/n, j/n, k/n), evaluated in double and stored as float.
static void FillCosines(VolData &vd, int n) {
  vd.n_[0] = vd.n_[1] = vd.n_[2] = n;
  vd.data_.resize(vd.ExpectedSize());
  const double w = 2.0 * kTwoPi;
  std::vector<double> c(n + 1);
  for (int i = 0; i <= n; i++) c[i] = std::cos(w * i / n);
  for (int k = 0; k <= n; k++)
    for (int j = 0; j <= n; j++)
      for (int i = 0; i <= n; i++) vd.data_[vd.Index(i, j, k)] = static_cast<float>(c[i] + c[j] + c[k]);
}

static void BM_CreateIsosurface(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  Scene *scene = new Scene(1);
  scene->AddRef();
  Crystal &phase = *scene->phases_[0];
  FillCosines(*phase.volData_, n);
  for (int m = 0; m < 3; m++) phase.c2xyz_(m, m) = 10.0;
  IsoLevel *level = new IsoLevel;
  level->level_ = 0.5f;
  level->sides_ = IsoLevel::POSITIVE_SIDE;
  scene->style_.isoLevels_.clear();
  scene->style_.isoLevels_.add(level);
  unsigned long triangles = 0;
  for (auto _ : state) {
    create_isosurface(*scene);
    triangles = scene->isosurface_->triangles_.rows();
    benchmark::DoNotOptimize(scene->isosurface_->vertices_.data());
  }
  state.counters["triangles"] = static_cast<double>(triangles);
  state.counters["triangles_per_second"] =
      benchmark::Counter(static_cast<double>(triangles), benchmark::Counter::kIsIterationInvariantRate);
  Object::Release(scene);
}
// From 16^3 to 256^3: tools/speed/isosurface_speed.py compares one thread with
// several on each size.
BENCHMARK(BM_CreateIsosurface)
    ->Arg(16)
    ->Arg(32)
    ->Arg(64)
    ->Arg(128)
    ->Arg(200)
    ->Arg(256)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
