// Densities computed from a phase's model or grid, followed by the level
// check and a rebuild so that the new grid is drawn at once.
#include "core/diffraction/PhaseDensity.h"
#include "core/model/Crystal.h"
#include "core/model/Element.h"
#include "core/scene/Scene.h"
#include "core/scene/VolumeLoad.h"
#include "core/util/IO.h"

namespace {

bool ValidPhase(const Scene &scene, int phase) {
  if (phase >= 0 && static_cast<unsigned long>(phase) < scene.phases_.size()) return true;
  IO::PrintError("No phase %d in this document.\n", phase + 1);
  return false;
}

}  // namespace

void Scene::CalcModelDensity(GLContext &ctx, int phase, int mode, float resolution) {
  if (!ValidPhase(*this, phase)) return;
  if (!(resolution > 0.0f)) {
    IO::PrintError("The grid spacing must be above 0 (%g).\n", resolution);
    return;
  }
  // A missing coefficient file is reported there; the types keep the
  // coefficients they already hold.
  Element::GetFormFactor(atomTypes_);
  ::CalcModelDensity(*phases_[phase], atomTypes_, mode, resolution);
  check_isolevel(phases_, *this);
  Build(&ctx, 0);
}

void Scene::CalcPattersonDensity(GLContext &ctx, int phase) {
  if (!ValidPhase(*this, phase)) return;
  ::CalcPattersonDensity(*phases_[phase]);
  check_isolevel(phases_, *this);
  Build(&ctx, 0);
}
