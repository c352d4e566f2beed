#include "core/scene/VolumeBuild.h"

#include "core/scene/Scene.h"
#include "core/model/Slice.h"

// Only the lattice planes are rebuilt so far; the outlines and the sections
// of the volumetric data are filled in by the section builder.
void Create_Slices(Scene &scene, int phase, int slice) {
  const unsigned long n = scene.phases_.size();
  for (unsigned long i = 0; i < n; i++) {
    if (phase >= 0 && static_cast<unsigned long>(phase) != i) continue;
    Crystal &p = *scene.phases_[i];
    // Equivalent planes are all kept: a lattice plane is drawn at every
    // position its symmetry copies take.
    RebuildEquivSlice(p, p.planes_, p.planesExpanded_, false);
  }
}
