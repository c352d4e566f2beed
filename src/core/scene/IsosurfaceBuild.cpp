/*
 * Builds the scene's isosurface mesh from the phases' volume grids and gives its vertices texture
 * coordinates. Each style level is polygonized for up to two sides, with all drawable phases
 * adding to one shared mesh. The colouring pass runs once after the last level, because its scale
 * needs the lowest and highest value over the whole mesh.
 */
#include <cmath>

#include "core/model/VolData.h"
#include "core/scene/Scene.h"
#include "core/scene/VolumeBuild.h"
#include "core/volume/IsoLevel.h"
#include "core/volume/Isosurf.h"
#include "core/volume/MarchingCubes.h"

namespace {

// A phase draws surfaces when it is shown and holds a complete main grid.
bool HasDrawableGrid(const Crystal &phase) {
  if (!(phase.displayMask_ & Crystal::SHOW_PHASE)) return false;
  const VolData *vd = phase.volData_.get();
  return vd && vd->HasData() && vd->data_.size() == vd->ExpectedSize();
}

}  // namespace

void create_isosurface(Scene &scene) {
  Isosurf *iso = new Isosurf;
  scene.isosurface_.set(iso);
  ObjVector<IsoLevel> &levels = scene.style_.isoLevels_;
  iso->levelRanges_.resize(levels.size());
  for (unsigned long l = 0; l < levels.size(); l++) {
    const IsoLevel &lv = *levels[l];
    Isosurf::LevelRange &range = iso->levelRanges_[l];
    for (int side = 0; side < 2; side++) {
      // The row counts before and after a side bound its half-open range; a skipped side gets
      // first equal to end, an empty range.
      range.firstVertex_[side] = static_cast<int>(iso->vertices_.rows());
      range.firstTriangle_[side] = static_cast<int>(iso->triangles_.rows());
      const bool wanted = lv.sides_ == IsoLevel::BOTH_SIDES ||
                          (lv.sides_ == IsoLevel::POSITIVE_SIDE && side == 0) ||
                          (lv.sides_ == IsoLevel::NEGATIVE_SIDE && side == 1);
      // Level 0 has one surface, however many sides it asks for.
      if (wanted && (lv.level_ != 0.0f || side == 0)) {
        for (unsigned long p = 0; p < scene.phases_.size(); p++) {
          Crystal &phase = *scene.phases_[p];
          if (!HasDrawableGrid(phase)) continue;
          VolData &vd = *phase.volData_;
          // The second grid supplies the colour only when it matches the main grid in size;
          // otherwise the main grid colours its own surface.
          const float *colour =
              vd.texture_.size() == vd.data_.size() ? vd.texture_.data() : vd.data_.data();
          polygonize_isosurface(phase, *iso, vd.data_.data(), colour, phase.c2xyz_, lv.level_,
                                side == 0 ? 1.0f : -1.0f);
        }
      }
      range.endVertex_[side] = static_cast<int>(iso->vertices_.rows());
      range.endTriangle_[side] = static_cast<int>(iso->triangles_.rows());
    }
  }
  SetTextureColor(scene);
}

void SetTextureColor(Scene &scene) {
  Isosurf *iso = scene.isosurface_.get();
  if (!iso) return;
  const unsigned long N = iso->vertices_.rows();
  // An empty mesh leaves textureColourRange_ as it was.
  if (N == 0) return;
  float lo = 3.4028235e38f, hi = -3.4028235e38f;
  iso->colours_.data_.resize(4 * N, 0);
  iso->texCoords_.resize(N, 0.0f);
  float *nrm = iso->normals_.data();
  for (unsigned long v = 0; v < N; v++) {
    float *n = nrm + 3 * v;
    const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // A vertex of degenerate faces only keeps its zero normal.
    if (len > 0.0f) {
      n[0] /= len;
      n[1] /= len;
      n[2] /= len;
    }
    const float value = iso->values_[v];
    if (value > hi) hi = value;
    if (value < lo) lo = value;
  }
  scene.textureColourRange_[0] = lo;
  scene.textureColourRange_[1] = hi;
  const XStyle &style = scene.style_;
  const float sign = static_cast<float>(style.textureMode_);
  // The two fractions pick the ends of the ramp: with values from 0 to 10 and fractions 0.2 and
  // 0.7, w0 is 2 and w1 is 7, so a value of 4.5 maps to about 0.5.
  const float w0 = lo + style.textureLevels_[0] * (hi - lo);
  const float w1 = lo + style.textureLevels_[1] * (hi - lo);
  const float span = w1 - w0;
  for (unsigned long v = 0; v < N; v++) {
    // Flat colouring values (a constant second grid, or equal fractions)
    // take the middle of the ramp instead of dividing by zero.
    float u = span != 0.0f ? (iso->values_[v] - w0) / span - 1e-6f : 0.5f;
    // The clamp keeps u off both ends of the ramp; the negated test also sends a NaN to 0.001.
    if (u > 0.999f)
      u = 0.999f;
    else if (!(u >= 0.001f))
      u = 0.001f;
    iso->texCoords_[v] = sign * u;
  }
}
