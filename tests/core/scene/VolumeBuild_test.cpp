// The scene's volumetric build: isosurfaces for the style's levels with
// their ranges and colour coordinates, and the sections on the range faces,
// boundary planes and lattice planes.
#include <gtest/gtest.h>

#include <cmath>

#include "core/model/VolData.h"
#include "core/scene/Scene.h"
#include "core/scene/VolumeBuild.h"
#include "core/volume/IsoLevel.h"
#include "core/volume/Isosurf.h"

namespace {

const double kTwoPi = 2.0 * std::acos(-1.0);

// A scene whose one phase holds cos 2 pi x + cos 2 pi y + cos 2 pi z on a
// 12^3 grid in a cubic 3 A cell, and a second grid 2 * data + 1.
struct VolumeScene {
  Scene *scene;
  VolumeScene() : scene(new Scene(1)) {
    scene->AddRef();
    Crystal &p = *scene->phases_[0];
    VolData &vd = *p.volData_;
    const int n = 12;
    vd.n_[0] = vd.n_[1] = vd.n_[2] = n;
    vd.data_.resize(vd.ExpectedSize());
    for (int k = 0; k <= n; k++)
      for (int j = 0; j <= n; j++)
        for (int i = 0; i <= n; i++)
          vd.data_[vd.Index(i, j, k)] = static_cast<float>(
              std::cos(kTwoPi * i / n) + std::cos(kTwoPi * j / n) + std::cos(kTwoPi * k / n));
    for (int m = 0; m < 3; m++) {
      p.cell_.c2o_(m, m) = 3.0;
      p.cell_.o2c_(m, m) = 1.0 / 3.0;
      p.c2xyz_(m, m) = 3.0;
      p.xyz2c_(m, m) = 1.0 / 3.0;
    }
    scene->style_.isoLevels_.clear();
    scene->style_.textureMode_ = 1;
    scene->style_.textureLevels_[0] = 0.0f;
    scene->style_.textureLevels_[1] = 1.0f;
  }
  ~VolumeScene() { Object::Release(scene); }
  void AddLevel(float level, int sides) {
    IsoLevel *l = new IsoLevel;
    l->level_ = level;
    l->sides_ = sides;
    scene->style_.isoLevels_.add(l);
  }
  Crystal &Phase() { return *scene->phases_[0]; }
};

}  // namespace

TEST(VolumeBuild, LevelsAndSidesGiveTheirRanges) {
  VolumeScene v;
  v.AddLevel(0.5f, IsoLevel::BOTH_SIDES);
  v.AddLevel(0.0f, IsoLevel::BOTH_SIDES);     // level 0: the positive surface only
  v.AddLevel(9.0f, IsoLevel::POSITIVE_SIDE);  // above the data: nothing
  v.AddLevel(0.5f, 3);                        // no such sides: nothing
  v.AddLevel(1.0f, IsoLevel::NEGATIVE_SIDE);
  create_isosurface(*v.scene);
  const Isosurf &iso = *v.scene->isosurface_;
  ASSERT_EQ(iso.levelRanges_.size(), 5u);
  auto triangles = [&](int level, int side) {
    const Isosurf::LevelRange &r = iso.levelRanges_[level];
    return r.endTriangle_[side] - r.firstTriangle_[side];
  };
  EXPECT_GT(triangles(0, 0), 0);
  EXPECT_GT(triangles(0, 1), 0);
  EXPECT_GT(triangles(1, 0), 0);
  EXPECT_EQ(triangles(1, 1), 0);
  EXPECT_EQ(triangles(2, 0), 0);
  EXPECT_EQ(triangles(3, 0) + triangles(3, 1), 0);
  EXPECT_EQ(triangles(4, 0), 0);
  EXPECT_GT(triangles(4, 1), 0);
  // The ranges follow each other and end at the end of the store.
  EXPECT_EQ(iso.levelRanges_[0].firstVertex_[0], 0);
  EXPECT_EQ(iso.levelRanges_[4].endVertex_[1], static_cast<int>(iso.vertices_.rows()));
  EXPECT_EQ(iso.levelRanges_[4].endTriangle_[1], static_cast<int>(iso.triangles_.rows()));
  // Finished store: unit normals (zero only where every face around a
  // vertex has no area, as where the level passes through a grid point), a
  // colour row and a texture coordinate per vertex.
  ASSERT_EQ(iso.colours_.rows(), iso.vertices_.rows());
  ASSERT_EQ(iso.texCoords_.size(), iso.vertices_.rows());
  unsigned long zero = 0;
  for (unsigned long i = 0; i < iso.normals_.rows(); i++) {
    const float *n = iso.normals_.row(i);
    const float len2 = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
    if (len2 == 0.0f)
      zero++;
    else
      EXPECT_NEAR(len2, 1.0f, 1e-4f);
  }
  EXPECT_LT(zero, iso.normals_.rows() / 100);
  // Without a second grid the coordinates follow the data: the surface at
  // -1 lies at the bottom of the ramp, the one at +0.5 near the top.
  EXPECT_FLOAT_EQ(v.scene->textureColourRange_[0], -1.0f);
  EXPECT_FLOAT_EQ(v.scene->textureColourRange_[1], 0.5f);
  EXPECT_FLOAT_EQ(iso.texCoords_[iso.levelRanges_[4].firstVertex_[1]], 0.001f);
  EXPECT_NEAR(iso.texCoords_[iso.levelRanges_[0].firstVertex_[0]], 0.999f, 1e-6);
  // A hidden phase contributes nothing.
  v.Phase().displayMask_ &= ~Crystal::SHOW_PHASE;
  create_isosurface(*v.scene);
  EXPECT_EQ(v.scene->isosurface_->vertices_.rows(), 0u);
}

// A surface coloured by a second grid takes its values along the edges; a
// constant second grid gives values without spread, and the coordinates
// then take the middle of the ramp instead of dividing by zero.
TEST(VolumeBuild, SecondGridColoursTheSurface) {
  VolumeScene v;
  v.AddLevel(0.5f, IsoLevel::POSITIVE_SIDE);
  VolData &vd = *v.Phase().volData_;
  vd.texture_.resize(vd.data_.size());
  for (size_t i = 0; i < vd.data_.size(); i++) vd.texture_[i] = 2.0f * vd.data_[i] + 1.0f;
  create_isosurface(*v.scene);
  const Isosurf &iso = *v.scene->isosurface_;
  ASSERT_GT(iso.vertices_.rows(), 0u);
  for (size_t i = 0; i < iso.values_.size(); i++) EXPECT_NEAR(iso.values_[i], 2.0f, 1e-5f);
  for (float &t : vd.texture_) t = 3.0f;
  create_isosurface(*v.scene);
  const Isosurf &flat = *v.scene->isosurface_;
  ASSERT_GT(flat.vertices_.rows(), 0u);
  for (size_t i = 0; i < flat.values_.size(); i++) {
    EXPECT_EQ(flat.values_[i], 3.0f);
    EXPECT_EQ(flat.texCoords_[i], 0.5f);
  }
}

// Caps on the range faces cover the region beyond the smallest level; with
// no level there are none. A rebuild of the lattice planes alone leaves the
// caps as they were.
TEST(VolumeBuild, SectionsOnFacesAndLatticePlanes) {
  VolumeScene v;
  Crystal &p = v.Phase();
  Create_Slices(*v.scene, -1, -1);
  for (unsigned long f = 0; f < 6; f++) EXPECT_TRUE(p.boundarySections_[f]->triangles_.empty());

  v.AddLevel(0.5f, IsoLevel::POSITIVE_SIDE);
  Slice *plane = new Slice;  // (0 0 1) at 0.75 A: z = 0.25
  plane->hkl_[0] = plane->hkl_[1] = 0;
  plane->hkl_[2] = 1;
  plane->dist_ = 0.75;
  plane->flags_ = 0;
  p.planes_.add(plane);
  Create_Slices(*v.scene, -1, -1);
  for (unsigned long f = 0; f < 6; f++) {
    const Slice &face = *p.boundarySections_[f];
    ASSERT_FALSE(face.triangles_.empty()) << f;
    for (size_t t = 0; t < face.triangles_.size(); t++)
      EXPECT_GE(face.sectionValues_[face.triangles_[t]], 0.5f - 1e-5f);
    EXPECT_EQ(face.texCoords_.size(), face.sectionValues_.size());
  }
  // The lattice plane: covered once, with its outline.
  ASSERT_EQ(p.planesExpanded_.size(), 1u);
  const Slice &lp = *p.planesExpanded_[0];
  EXPECT_GE(lp.outline_.rows(), 4u);
  double area = 0.0;
  for (size_t t = 0; t + 2 < lp.triangles_.size(); t += 3) {
    const float *a = lp.sectionVertices_.row(lp.triangles_[t]);
    const float *b = lp.sectionVertices_.row(lp.triangles_[t + 1]);
    const float *c = lp.sectionVertices_.row(lp.triangles_[t + 2]);
    area += 0.5 * std::fabs((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]));
    EXPECT_NEAR(a[2], 0.75f, 1e-5f);
  }
  EXPECT_NEAR(area, 9.0, 1e-4);

  const size_t capTriangles = p.boundarySections_[0]->triangles_.size();
  v.scene->style_.isoLevels_.clear();
  Create_Slices(*v.scene, -1, 0);
  EXPECT_EQ(p.boundarySections_[0]->triangles_.size(), capTriangles);
  // With a lattice-plane cutoff the plane shows only |value| >= cutoff.
  v.scene->style_.sectionLevels_[0] = 1.5f;
  v.scene->isoSignMode_ = 0;
  Create_Slices(*v.scene, -1, 0);
  ASSERT_FALSE(p.planesExpanded_[0]->triangles_.empty());
  for (int t : p.planesExpanded_[0]->triangles_)
    EXPECT_GE(std::fabs(p.planesExpanded_[0]->sectionValues_[t]), 1.5f - 1e-5f);
}
