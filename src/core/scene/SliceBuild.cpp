/*
 * Builds the filled sections of each phase's volume grid and colours them. Create_Slices takes the
 * thresholds from the style once, then for each phase expands the lattice planes, works out the
 * grid range and the line ranges, and cuts caps and lattice planes with them. The line ranges have
 * to exist before the first section of a phase is cut. SetSliceColor runs last, because it turns
 * the section values left by the cutting into texture coordinates.
 */
#include <cmath>
#include <vector>

#include "core/math/LatticeVectors.h"
#include "core/model/Slice.h"
#include "core/model/SliceProp.h"
#include "core/model/VolData.h"
#include "core/scene/Scene.h"
#include "core/scene/VolumeBuild.h"
#include "core/volume/IsoLevel.h"
#include "core/volume/MarchingCubes.h"
#include "core/volume/Sections.h"

namespace {

// Unit normal of the plane (h k l) in Cartesian space, o2c^T h normalised;
// returns the length before normalising.
double CartesianNormal(const Crystal &phase, const double *h, double *normal) {
  const double len = ReciprocalVector(phase.cell_.o2c_, h, normal);
  // For h = (0 0 0) the normal is left undivided, and the returned 0 tells the caller not to
  // divide by it either.
  if (len > 0.0)
    for (int c = 0; c < 3; c++) normal[c] /= len;
  return len;
}

// The size test matters because Section passes the raw data pointer and n_ separately, so the two
// must agree.
bool HasGrid(const Crystal &phase) {
  const VolData *vd = phase.volData_.get();
  return vd && vd->HasData() && vd->data_.size() == vd->ExpectedSize() && vd->n_[0] > 0 &&
         vd->n_[1] > 0 && vd->n_[2] > 0;
}

// Lower and upper limits per axis, filled once per phase and shared by its sections.
struct LineRanges {
  std::vector<double> mn[3], mx[3];
};

// Dereferences volData_, so HasGrid must have passed first.
void ComputeLineRanges(Crystal &phase, const int *lo, const int *hi, LineRanges &lr) {
  calc_boundary_line_ranges(phase.cutPlanesExpanded_, lr.mn[0], lr.mx[0], lr.mn[1], lr.mx[1],
                            lr.mn[2], lr.mx[2], phase.volData_->n_, lo[0], hi[0], lo[1], hi[1],
                            lo[2], hi[2]);
}

void Section(Crystal &phase, Slice &plane, const int *lo, const int *hi, LineRanges &lr,
             const SectionThreshold &pos, const SectionThreshold &neg, int mode) {
  VolData &vd = *phase.volData_;
  create_section_polygons(plane, vd.data_.data(), vd.n_, lo, hi, phase.cutPlanesExpanded_, lr.mn,
                          lr.mx, phase.c2xyz_, pos, neg, mode);
}

void ExpandSectionPlanes(Crystal &phase) {
  RebuildEquivSlice(phase, phase.planes_, phase.planesExpanded_, false);
  for (unsigned long i = 0; i < phase.planesExpanded_.size(); i++)
    CreateLatticePlane(*phase.planesExpanded_[i], phase.range_, phase.c2xyz_, 1);
}

}  // namespace

// A negative phase means all phases. Caps are rebuilt only when phase and slice are both negative;
// lattice planes are rebuilt in either case.
void Create_Slices(Scene &scene, int phase, int slice) {
  XStyle &style = scene.style_;
  // Caps close the surfaces that the range faces and boundary planes cut
  // open: they cover the region beyond the smallest level of each side.
  SectionThreshold capPos = {0.0f, 0.0f}, capNeg = {0.0f, 0.0f};
  bool anyPos = false, anyNeg = false, both = false;
  for (unsigned long i = 0; i < style.isoLevels_.size(); i++) {
    const IsoLevel &lv = *style.isoLevels_[i];
    const float a = std::fabs(lv.level_);
    if (lv.sides_ == IsoLevel::BOTH_SIDES || lv.sides_ == IsoLevel::POSITIVE_SIDE) {
      // The any flags mark the first level found, since the starting level 0 would otherwise beat
      // them all. Two-sided levels 0.5 and -0.2 give capPos {1, 0.2} and capNeg {-1, 0.2}.
      if (!anyPos || a < capPos.level) capPos = {1.0f, a};
      anyPos = true;
    }
    if (lv.sides_ == IsoLevel::BOTH_SIDES || lv.sides_ == IsoLevel::NEGATIVE_SIDE) {
      if (!anyNeg || a < capNeg.level) capNeg = {-1.0f, a};
      anyNeg = true;
    }
    if (lv.sides_ == IsoLevel::BOTH_SIDES) both = true;
  }
  // Mode 0 caps both signs, 1 the positive, 2 the negative, and 3 stands for no level at all.
  const int capMode = (both || (anyPos && anyNeg)) ? 0 : anyPos ? 1 : anyNeg ? 2 : 3;
  // Sections of the lattice planes: the whole plane once, or the regions
  // where |value| reaches the style's cutoff level.
  const float cutoff = std::fabs(style.sectionLevels_[0]);
  SectionThreshold secPos = {0.0f, 0.0f}, secNeg = {0.0f, 0.0f};
  int secMode = 1;
  if (cutoff > 0.0f) {
    secPos = {1.0f, cutoff};
    secNeg = {-1.0f, cutoff};
    secMode = scene.isoSignMode_;
  }

  for (unsigned long i = 0; i < scene.phases_.size(); i++) {
    if (phase >= 0 && static_cast<unsigned long>(phase) != i) continue;
    Crystal &p = *scene.phases_[i];
    ExpandSectionPlanes(p);
    const bool shown = (p.displayMask_ & Crystal::SHOW_PHASE) != 0;
    // Hidden phases are skipped only when all are built; one asked for by index is built even if
    // hidden.
    if (!HasGrid(p) || (phase < 0 && !shown)) {
      // Old caps are emptied here, or they would outlive the grid or the display state they were
      // made for.
      if (phase < 0)
        for (unsigned long f = 0; f < p.boundarySections_.size(); f++) p.boundarySections_[f]->Clear();
      continue;
    }
    const int *n = p.volData_->n_;
    int lo[3], hi[3];
    GridRange(p.range_, n, lo, hi);
    LineRanges lr;
    ComputeLineRanges(p, lo, hi, lr);
    if (phase < 0 && slice < 0) {
      // Faces come in pairs per axis, the lower one first: j = 3 is the upper face of axis 1.
      for (unsigned long j = 0; j < p.boundarySections_.size() && j < 6; j++) {
        Slice &face = *p.boundarySections_[j];
        const int m = static_cast<int>(j / 2);
        const double bound = (j % 2) ? hi[m] : lo[m];
        const double len = CartesianNormal(p, face.hkl_, face.normal_);
        // Grid index to cell fraction: bound 20 on 40 points gives 0.5. The lower face stores the
        // negated offset, so -10 on 40 points becomes 0.25.
        face.w_ = bound / n[m];
        face.dist_ = len > 0.0 ? bound / (len * n[m]) : 0.0;
        if (j % 2 == 0) {
          face.w_ = -face.w_;
          face.dist_ = -face.dist_;
        }
        Section(p, face, lo, hi, lr, capPos, capNeg, capMode);
      }
      for (unsigned long c = 0; c < p.cutPlanesExpanded_.size(); c++)
        Section(p, *p.cutPlanesExpanded_[c], lo, hi, lr, capPos, capNeg, capMode);
    }
    for (unsigned long s = 0; s < p.planesExpanded_.size(); s++) {
      Slice &plane = *p.planesExpanded_[s];
      CartesianNormal(p, plane.hkl_, plane.normal_);
      Section(p, plane, lo, hi, lr, secPos, secNeg, secMode);
    }
  }
  // Recolours the sections of all phases, even after a build of just one.
  SetSliceColor(scene);
}

void SetSliceColor(Scene &scene) {
  const XStyle &style = scene.style_;
  const float lo = style.sectionLevels_[1], hi = style.sectionLevels_[2];
  const float span = hi - lo;
  const bool clamp = !(style.sectionFlags_ & SliceProp::REPEAT_COLOURS);
  auto colour = [&](Slice &s) {
    s.texCoords_.resize(s.sectionValues_.size(), 0.0f);
    for (size_t v = 0; v < s.sectionValues_.size(); v++) {
      // A colour range of no width puts every value in the middle.
      float t = span != 0.0f ? (s.sectionValues_[v] - lo) / span - 1e-6f : 0.5f;
      if (clamp) {
        // The small offset above keeps a value at the upper limit just under 1, so repeating
        // colours do not wrap there. With limits 0 and 10, value 10 gives about 0.999999, clamped
        // to 0.999. The negated test below also catches NaN, which ends up at 1e-4.
        if (t > 0.999f)
          t = 0.999f;
        else if (!(t >= 1e-4f))
          t = 1e-4f;
      }
      s.texCoords_[v] = t;
    }
  };
  for (unsigned long i = 0; i < scene.phases_.size(); i++) {
    Crystal &p = *scene.phases_[i];
    for (unsigned long f = 0; f < p.boundarySections_.size(); f++) colour(*p.boundarySections_[f]);
    for (unsigned long f = 0; f < p.cutPlanesExpanded_.size(); f++) colour(*p.cutPlanesExpanded_[f]);
    for (unsigned long f = 0; f < p.planesExpanded_.size(); f++) colour(*p.planesExpanded_[f]);
  }
}
