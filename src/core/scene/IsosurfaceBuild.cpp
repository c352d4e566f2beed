#include "core/scene/VolumeBuild.h"

#include "core/scene/Scene.h"
#include "core/volume/Isosurf.h"

// The marching-cubes surfaces are not built yet: the store is renewed empty,
// so a scene without surfaces reports 0 polygons and 0 vertices, and the
// stale ranges of an earlier build cannot index into it.
void create_isosurface(Scene &scene) { scene.isosurface_.set(new Isosurf); }
