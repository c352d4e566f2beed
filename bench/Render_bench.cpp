// Compiling the display lists of a large scene and repainting it under
// Mesa's software renderer (OSMesa) as the 3D view of a main window of the
// default size does (a view of 735 x 480 pixels in a context set up as the
// view sets up its own): rock salt over 0 .. 23 cells, 110,453 atoms and
// 311,472 bonds, ball-and-stick with the sphere and cylinder detail of the
// shipped default style.
#include <GL/gl.h>
#include <GL/osmesa.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/model/Crystal.h"
#include "core/model/Element.h"
#include "core/model/SpaceGroup.h"
#include "core/render/DisplayLists.h"
#include "core/render/GLContext.h"
#include "core/render/MotionPicture.h"
#include "core/render/Repaint.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"

namespace {

// The 3D view of a main window of the default size (1024 x 768).
const int kWidth = 735, kHeight = 480;
// The view's full-quality pass is drawn in steps of this length.
const double kStepSeconds = 0.060;

int Quiet(const char *, ...) { return 0; }
void NoFlush() {}

struct World {
  OSMesaContext context = nullptr;
  std::vector<unsigned char> pixels;
  std::unique_ptr<GLContext> ctx;
  Scene *scene = nullptr;

  World() : pixels(static_cast<size_t>(kWidth) * kHeight * 4) {
    IO::Printf = &Quiet;
    IO::PrintError = &Quiet;
    IO::Flush = &NoFlush;
    progvar = NORIX_DATA_DIR;
    _SpaceGroup::LoadSpaceGroupStd();
    Element::loadDefPar();
    context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 8, 16, nullptr);
    OSMesaMakeCurrent(context, pixels.data(), GL_UNSIGNED_BYTE, kWidth, kHeight);
    ctx.reset(new GLContext);
    ctx->width_ = kWidth;
    ctx->height_ = kHeight;
    ctx->aspect_ = static_cast<float>(kWidth) / kHeight;
    ctx->fitFactor_ = static_cast<float>(kHeight) / kWidth;
    glViewport(0, 0, kWidth, kHeight);
    PrepareViewContext(*ctx);

    scene = new Scene(0);
    scene->AddRef();
    FILE *f = std::fopen((std::string(NORIX_DATA_DIR) + "style.ini").c_str(), "r");
    if (f) {
      scene->style_.read_style(f);
      std::fclose(f);
    }
    scene->style_.flags_ |= XStyle::ShowModel;
    scene->style_.modelKind_ = 0;
    Crystal *phase = new Crystal(3);
    const float cell[6] = {5.64f, 5.64f, 5.64f, 90, 90, 90};
    for (int k = 0; k < 6; k++) phase->cell_.cellParam_[k] = cell[k];
    phase->cell_.SetC2Ortho(phase->cell_.cellParam_);
    phase->cell_.setSpgNumber(225, 1);
    for (int k = 0; k < 6; k++) phase->range_[k] = k % 2 ? 23.0f : 0.0f;
    XSite *na = new XSite, *cl = new XSite;
    na->SetLabel("Na1");
    na->SetSymbol("Na");
    cl->SetLabel("Cl1");
    cl->SetSymbol("Cl");
    cl->xyz_[0] = cl->xyz_[1] = cl->xyz_[2] = 0.5f;
    phase->sites_.add(na);
    phase->sites_.add(cl);
    BondSpec *spec = new BondSpec;
    BondSpec::SetName(spec->a1_, "Na");
    BondSpec::SetName(spec->a2_, "Cl");
    spec->maxLength_ = 3.0f;
    phase->bondSpecs_.add(spec);
    scene->phases_.add(phase);
    scene->update_atom_type(false);
    scene->Build(nullptr, 1);
  }
};

World &TheWorld() {
  static World w;
  return w;
}

void BM_SetDisplayList(benchmark::State &state) {
  World &w = TheWorld();
  for (auto _ : state) {
    SetDisplayList(*w.scene, *w.ctx);
    glFinish();
  }
  state.counters["atoms"] = static_cast<double>(w.scene->atomCount_);
  state.counters["bonds"] = static_cast<double>(w.scene->bondCount_);
}
BENCHMARK(BM_SetDisplayList)->Unit(benchmark::kMillisecond)->Iterations(3);

// The argument is the sphere detail (slices and stacks); 24 is the
// shipped default style's.
void BM_Repaint(benchmark::State &state) {
  World &w = TheWorld();
  XStyle &style = w.scene->style_;
  const int slices = style.sphereSlices_, stacks = style.sphereStacks_;
  style.sphereSlices_ = style.sphereStacks_ = static_cast<int>(state.range(0));
  SetDisplayList(*w.scene, *w.ctx);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-1.0, 1.0, -1.0 / w.ctx->aspect_, 1.0 / w.ctx->aspect_, 1.0, 10.0);
  glMatrixMode(GL_MODELVIEW);
  SetLights(*w.scene);
  glClearColor(1, 1, 1, 1);
  for (auto _ : state) {
    Repaint(*w.scene, *w.ctx, false);
    glFinish();
  }
  state.counters["atoms"] = static_cast<double>(w.scene->atomCount_);
  style.sphereSlices_ = slices;
  style.sphereStacks_ = stacks;
}
BENCHMARK(BM_Repaint)->Unit(benchmark::kMillisecond)->Iterations(3)->Arg(24)->Arg(12);

// The 3D view's two pictures at the shipped style's detail: the one drawn
// while the view moves (spheres and cylinders at QuickShapeDetail) and the
// idle full-quality pass (depth sort, polyhedron list, full detail).
void SetUpView(World &w) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-1.0, 1.0, -1.0 / w.ctx->aspect_, 1.0 / w.ctx->aspect_, 1.0, 10.0);
  glMatrixMode(GL_MODELVIEW);
  SetLights(*w.scene);
  glClearColor(1, 1, 1, 1);
}

void BM_RepaintWhileMoving(benchmark::State &state) {
  World &w = TheWorld();
  SetDisplayList(*w.scene, *w.ctx);
  SetUpView(w);
  const ShapeDetail d = QuickShapeDetail(*w.scene);
  for (auto _ : state) {
    w.scene->view_.RotateY(0.05);
    RepaintQuick(*w.scene, *w.ctx, d);
    glFinish();
  }
  state.counters["atoms"] = static_cast<double>(w.scene->atomCount_);
  state.counters["sphere_slices"] = d.sphereSlices;
  state.counters["cylinder_slices"] = d.cylinderSlices;
}
BENCHMARK(BM_RepaintWhileMoving)->Unit(benchmark::kMillisecond)->Iterations(5);

// The light picture alone (balls as discs, bonds as lines), in the frame
// the repaint sets up.
void BM_MotionPictureOnly(benchmark::State &state) {
  World &w = TheWorld();
  SetDisplayList(*w.scene, *w.ctx);
  SetUpView(w);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(0.0f, 0.0f, -5.0f);
  const float Z = static_cast<float>(w.scene->zoom_ * w.scene->scale_ * w.ctx->fitFactor_);
  glScalef(Z, Z, Z);
  glMultMatrixd(w.scene->view_.m);
  glTranslatef(w.scene->centre_[0], w.scene->centre_[1], w.scene->centre_[2]);
  glEnable(GL_DEPTH_TEST);
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!w.ctx->motion_.Draw(*w.ctx)) state.SkipWithError("too close for the light picture");
    glFinish();
  }
  state.counters["balls"] = static_cast<double>(w.ctx->motion_.BallCount());
  state.counters["sticks"] = static_cast<double>(w.ctx->motion_.StickCount());
}
BENCHMARK(BM_MotionPictureOnly)->Unit(benchmark::kMillisecond)->Iterations(5);

// The 3D view's idle full-quality pass, as the view draws it: depth sort,
// polyhedron list, then the picture in steps of 60 ms (between which the
// view handles input), finished before the buffers are swapped. The
// longest step is how long input waits at most.
void BM_FullQualityPass(benchmark::State &state) {
  World &w = TheWorld();
  SetDisplayList(*w.scene, *w.ctx);
  SetUpView(w);
  double longest = 0.0;
  long steps = 0;
  for (auto _ : state) {
    w.scene->Sort_polygon();
    CreatePolyList(*w.scene, w.ctx->LineWidthFactor());
    SteppedRepaint pass(*w.scene, *w.ctx, false);
    bool done = false;
    while (!done) {
      const auto start = std::chrono::steady_clock::now();
      done = pass.Step(kStepSeconds);
      longest = std::max(
          longest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      steps++;
    }
    glFinish();
  }
  state.counters["atoms"] = static_cast<double>(w.scene->atomCount_);
  state.counters["longest_step_ms"] = longest * 1000.0;
  state.counters["steps"] = static_cast<double>(steps) / state.iterations();
}
BENCHMARK(BM_FullQualityPass)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same pass with every ball and bond drawn through a display-list call
// of its own (the plain ones not from the arrays of the shape batch).
void BM_FullQualityPassOneByOne(benchmark::State &state) {
  World &w = TheWorld();
  SetDisplayList(*w.scene, *w.ctx);
  SetUpView(w);
  w.ctx->batchShapes_ = false;
  for (auto _ : state) {
    w.scene->Sort_polygon();
    CreatePolyList(*w.scene, w.ctx->LineWidthFactor());
    Repaint(*w.scene, *w.ctx, false);
    glFinish();
  }
  w.ctx->batchShapes_ = true;
  state.counters["atoms"] = static_cast<double>(w.scene->atomCount_);
}
BENCHMARK(BM_FullQualityPassOneByOne)->Unit(benchmark::kMillisecond)->Iterations(2);

// The same pass with every ball and bond from the meshes fitted to their
// size on the screen, none as a sprite.
void BM_FullQualityPassNoSprites(benchmark::State &state) {
  World &w = TheWorld();
  SetDisplayList(*w.scene, *w.ctx);
  SetUpView(w);
  w.ctx->batch_.SetSprites(false);
  for (auto _ : state) {
    w.scene->Sort_polygon();
    CreatePolyList(*w.scene, w.ctx->LineWidthFactor());
    Repaint(*w.scene, *w.ctx, false);
    glFinish();
  }
  w.ctx->batch_.SetSprites(true);
  state.counters["atoms"] = static_cast<double>(w.scene->atomCount_);
}
BENCHMARK(BM_FullQualityPassNoSprites)->Unit(benchmark::kMillisecond)->Iterations(2);

// The same pass with every ball and bond at the style's full mesh: no
// sprites, and without the light picture the lists record, the shapes are
// not fitted to their size on the screen.
void BM_FullQualityPassFullMesh(benchmark::State &state) {
  World &w = TheWorld();
  SetDisplayList(*w.scene, *w.ctx);
  SetUpView(w);
  const MotionPicture recorded = w.ctx->motion_;
  w.ctx->motion_.Clear();
  w.ctx->batch_.SetSprites(false);
  for (auto _ : state) {
    w.scene->Sort_polygon();
    CreatePolyList(*w.scene, w.ctx->LineWidthFactor());
    Repaint(*w.scene, *w.ctx, false);
    glFinish();
  }
  w.ctx->batch_.SetSprites(true);
  w.ctx->motion_ = recorded;
  state.counters["atoms"] = static_cast<double>(w.scene->atomCount_);
}
BENCHMARK(BM_FullQualityPassFullMesh)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
