// The outline of a 2D section in a bounding box lies around the map it
// frames, for the grids of every format: a cube file's grid has an origin
// and axes of its own (in Bohr), an XSF grid an origin and its spanning
// vectors, a CHGCAR neither. The files are read and built as the window
// program does, so that the phase is placed (oriented and shifted) in the
// drawing frame as it is on the screen; the 2D section is then made as the
// slice dialog makes it, for the plane (0 0 1) in the box of one cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/document/DefaultParam.h"
#include "core/document/Document.h"
#include "core/model/Crystal.h"
#include "core/model/Slice.h"
#include "core/model/SpaceGroupTestUtil.h"
#include "core/model/VolData.h"
#include "core/scene/Scene.h"
#include "core/volume/Slice2D.h"
#include "SceneTestUtil.h"
#include "support/OutputCapture.h"
#include "support/ShippedElements.h"

namespace {

class SliceOutline : public scenetest::SceneTestWithShippedStyle {};

struct Extent {
  double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
  void Add(const float *p) {
    for (int k = 0; k < 2; k++) {
      lo[k] = std::min(lo[k], static_cast<double>(p[k]));
      hi[k] = std::max(hi[k], static_cast<double>(p[k]));
    }
  }
};

}  // namespace

TEST_F(SliceOutline, OutlineFramesTheMapOfEveryGridFormat) {
  struct Case {
    const char *file;
    double distance;  // of the plane from the origin, in angstrom
  } cases[] = {
      {"volume/grids/field.cube", 0.0},
      {"volume/grids/field.cube", 0.41},
      {"volume/slice_outline/bader_elec.cube", 1.5},
      {"volume/grids/grid.xsf", 2.0},
      {"volume/grids/CHGCAR", 2.0},
      {"volume/integration/Li_CHGCAR", 0.7},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.file) + " at " + std::to_string(c.distance));
    OutputCapture quiet;
    Scene *scene = new Scene(1);
    scene->AddRef();
    scene->filePath_ = std::string(NORIX_TEST_DATA_DIR) + c.file;
    ASSERT_EQ(ReadFile(*scene), 0);
    scene->Build(nullptr, 1);
    Crystal *grid = nullptr;
    for (unsigned long i = 0; i < scene->phases_.size() && !grid; i++)
      if (scene->phases_[i]->volData_.get() && scene->phases_[i]->volData_->HasData()) grid = scene->phases_[i];
    ASSERT_NE(grid, nullptr);

    Slice slice;
    SliceProp *p = new SliceProp;
    slice.props_.set(p);
    slice.hkl_[0] = 0, slice.hkl_[1] = 0, slice.hkl_[2] = 1;
    slice.dist_ = c.distance;
    const float box[6] = {0, 1, 0, 1, 0, 1};
    std::copy(box, box + 6, p->boxOrVectors_);
    double base[16];
    ASSERT_EQ(Set_Base_Matrix(slice.hkl_, p->boxOrVectors_, base, *grid, 0), 1);
    p->base_matrix_.Initialize(base);
    Create_slice2d(*grid, slice, 0, 0.0f, 1.0f, 0.0f, 1.0f);
    ASSERT_FALSE(slice.triangles_.empty());
    ASSERT_EQ(slice.outline_.rows(), 4u);

    // The map: the corners of the section are the vertices farthest out.
    Extent map, outline;
    for (unsigned long v = 0; v < slice.sectionVertices_.rows(); v++) map.Add(slice.sectionVertices_.row(v));
    for (unsigned long v = 0; v < slice.outline_.rows(); v++) outline.Add(slice.outline_.row(v));
    const double size = std::max(map.hi[0] - map.lo[0], map.hi[1] - map.lo[1]);
    for (int k = 0; k < 2; k++) {
      EXPECT_NEAR(outline.lo[k], map.lo[k], 1e-4 * size) << "axis " << k;
      EXPECT_NEAR(outline.hi[k], map.hi[k], 1e-4 * size) << "axis " << k;
    }
    // Each corner of the outline is a corner of the map.
    for (unsigned long v = 0; v < slice.outline_.rows(); v++) {
      const float *o = slice.outline_.row(v);
      double nearest = 1e300;
      for (unsigned long w = 0; w < slice.sectionVertices_.rows(); w++) {
        const float *m = slice.sectionVertices_.row(w);
        nearest = std::min(nearest, std::hypot(static_cast<double>(o[0] - m[0]), static_cast<double>(o[1] - m[1])));
      }
      EXPECT_LT(nearest, 1e-4 * size) << "corner " << v << " at " << o[0] << ", " << o[1];
    }
    Object::Release(scene);
  }
}
