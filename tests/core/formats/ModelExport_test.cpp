// The drawn model as VRML and as binary STL.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "core/formats/CifTestUtil.h"
#include "core/formats/ModelExport.h"
#include "core/formats/SimTestUtil.h"
#include "core/model/Crystal.h"
#include "core/model/ModelFixtures.h"
#include "core/scene/Scene.h"
#include "support/FileText.h"
#include "support/OutputCapture.h"
#include "support/TempDir.h"

namespace {

const char kRockSalt[] =
    "data_NaCl\n_cell_length_a 5.64\n_cell_length_b 5.64\n_cell_length_c 5.64\n"
    "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
    "_symmetry_space_group_name_H-M 'F m -3 m'\n"
    "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
    "_atom_site_fract_y\n_atom_site_fract_z\n"
    "Na1 Na 0 0 0\nCl1 Cl 0.5 0.5 0.5\n";

// Rock salt, one cell, Na-Cl bonds up to 3 A, built.
class ModelExport : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(simtest::LoadTables());
    read_.reset(new ciftest::Read(kRockSalt));
    ASSERT_EQ(read_->result, 0);
    Scene &scene = *read_->scene;
    scene.update_atom_type(false);
    scene.CheckElementNo();
    read_->phase().bondSpecs_.add(MakeSpec("Na", "Cl", 3.0f));
    Build();
    ASSERT_GE(read_->phase().atoms_.size(), 27u);
  }
  void Build() {
    OutputCapture quiet;
    read_->scene->Build(nullptr, 1);
  }
  Scene &scene() { return *read_->scene; }
  Crystal &phase() { return read_->phase(); }

  std::unique_ptr<ciftest::Read> read_;
  TempDir dir_;
};

size_t Count(const std::string &text, const std::string &what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

TEST_F(ModelExport, VrmlSharesOneSphereAndOneShapePerSite) {
  scene().style_.sphereStacks_ = 2;
  scene().style_.sphereSlices_ = 4;
  scene().style_.modelKind_ = 0;
  scene().style_.radiiType_ = 0;
  ASSERT_TRUE(exportVRMLfile(dir_ / "m.wrl", scene()));
  const std::string text = ReadText(dir_ / "m.wrl");
  ASSERT_EQ(text.rfind("#VRML V2.0 utf8\n\nBackground{skyColor[", 0), 0u);
  // The unit sphere: two poles and one ring of four, eight triangles.
  const size_t sphere = text.find("DEF atomx IndexedFaceSet");
  ASSERT_NE(sphere, std::string::npos);
  const std::string points = text.substr(text.find("point [", sphere) + 7,
                                         text.find(" ]", sphere) - text.find("point [", sphere) - 7);
  EXPECT_EQ(Count(points, ","), 5u) << points;
  const size_t indexStart = text.find("coordIndex [ ", sphere);
  const std::string indices = text.substr(indexStart, text.find("]", indexStart) - indexStart);
  EXPECT_EQ(Count(indices, "-1"), 8u) << indices;
  EXPECT_EQ(points.substr(0, 6), "0 0 -1");

  // One DEF per site, every further atom of the site a USE.
  unsigned long na = 0;
  for (unsigned long k = 0; k < phase().atoms_.size(); k++) na += phase().atoms_[k]->site_ == 0;
  EXPECT_EQ(Count(text, "DEF atom0 Shape"), 1u);
  EXPECT_EQ(Count(text, "DEF atom1 Shape"), 1u);
  EXPECT_EQ(Count(text, "children USE atom0\n"), na - 1);
  EXPECT_EQ(Count(text, "children USE atom1\n"), phase().atoms_.size() - na - 1);
  // Every drawn bond is one cylinder.
  unsigned long bonds = 0;
  for (unsigned long k = 0; k < phase().bonds_.size(); k++)
    bonds += (phase().bonds_[k]->flags_ & Bond::SHOWN) != 0;
  ASSERT_GT(bonds, 0u);
  EXPECT_EQ(Count(text, "geometry Cylinder {height"), bonds);
  // Ball-and-stick with atomic radii: atoms at 0.4 of the site radius.
  char scale[64];
  std::snprintf(scale, sizeof scale, "\tscale %g %g %g\n", 0.4 * phase().sites_[0]->radius_,
                0.4 * phase().sites_[0]->radius_, 0.4 * phase().sites_[0]->radius_);
  EXPECT_NE(text.find(scale), std::string::npos) << scale;

  // Bonds along y: rotation axis (0, 0, 1), angle -0 upwards, -pi downwards.
  // Lines "rotation x 0.000000 z angle".
  int up = 0, down = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string key, y;
    double x = 0, z = 0, a = 0;
    if (!(words >> key >> x >> y >> z >> a) || key != "rotation" || y != "0.000000") continue;
    if (std::fabs(x) < 1e-6 && std::fabs(z - 1.0) < 1e-6) {
      if (std::fabs(a) < 1e-6) up++;
      if (std::fabs(a + M_PI) < 1e-5) down++;
    }
  }
  EXPECT_GT(up, 0);
  EXPECT_GT(down, 0);
}

// The polyhedral model's picture leaves out a bond that its polyhedron
// style hides when the bond's rule shows polyhedra; the export leaves out
// the same bonds and keeps a hidden bond of a rule without polyhedra.
TEST_F(ModelExport, PolyhedralModelLeavesOutTheBondsThePictureHides) {
  scene().style_.modelKind_ = 2;
  scene().style_.polyhedronStyle_ = 2;  // the polyhedron instead of its bonds
  for (unsigned long s = 0; s < phase().sites_.size(); s++) phase().sites_[s]->flags_ |= XSite::FORMS_POLY;
  unsigned long shown = 0, hidden = 0;
  for (unsigned long k = 0; k < phase().bonds_.size(); k++) {
    Bond &bond = *phase().bonds_[k];
    if (!(bond.flags_ & Bond::SHOWN)) continue;
    shown++;
    if (k % 2 == 0) {
      bond.flags_ |= Bond::SPANS_POLY;
      hidden++;
    } else {
      bond.flags_ &= static_cast<unsigned char>(~Bond::SPANS_POLY);
    }
  }
  ASSERT_GT(hidden, 0u);
  ASSERT_LT(hidden, shown);
  ASSERT_TRUE(exportVRMLfile(dir_ / "m.wrl", scene()));
  EXPECT_EQ(Count(ReadText(dir_ / "m.wrl"), "geometry Cylinder {height"), shown - hidden);
}

TEST_F(ModelExport, SpaceFillingVrmlHasNoBondsAndLargerAtoms) {
  for (int radii : {0, 2}) {
    scene().style_.modelKind_ = 1;
    scene().style_.radiiType_ = radii;
    ASSERT_TRUE(exportVRMLfile(dir_ / "m.wrl", scene()));
    const std::string text = ReadText(dir_ / "m.wrl");
    EXPECT_EQ(Count(text, "Cylinder"), 0u);
    const double f = (radii == 2 ? 1.0 : 1.3) * phase().sites_[0]->radius_;
    char scale[64];
    std::snprintf(scale, sizeof scale, "\tscale %g %g %g\n", f, f, f);
    EXPECT_NE(text.find(scale), std::string::npos) << scale;
  }
}

struct Stl {
  uint32_t count = 0;
  std::vector<float> v;  // 12 floats a triangle
  size_t size = 0;
};

Stl ReadStl(const std::string &path) {
  const std::string bytes = ReadText(path);
  Stl out;
  out.size = bytes.size();
  if (bytes.size() < 84) return out;
  std::memcpy(&out.count, bytes.data() + 80, 4);
  for (size_t at = 84; at + 50 <= bytes.size(); at += 50) {
    float t[12];
    std::memcpy(t, bytes.data() + at, 48);
    out.v.insert(out.v.end(), t, t + 12);
  }
  return out;
}

TEST_F(ModelExport, StlSpheresAreClosedAndTheCountMatchesTheRecords) {
  scene().style_.modelKind_ = 1;  // atoms alone
  scene().style_.sphereStacks_ = 6;
  scene().style_.sphereSlices_ = 8;
  ASSERT_TRUE(exportSTLfile(dir_ / "m.stl", scene()));
  const Stl stl = ReadStl(dir_ / "m.stl");
  ASSERT_EQ(stl.size, 84u + 50u * stl.count);
  // Per sphere two pole fans of 8 and four bands of 16.
  EXPECT_EQ(stl.count, phase().atoms_.size() * (2 * 8 + 4 * 16));
  // Every edge of every sphere is shared by exactly two triangles.
  std::map<std::tuple<long, long, long, long, long, long>, int> edges;
  auto key = [](const float *p) {
    return std::make_tuple(std::lround(p[0] * 1e4), std::lround(p[1] * 1e4),
                           std::lround(p[2] * 1e4));
  };
  for (size_t t = 0; t < stl.count; t++) {
    const float *tri = &stl.v[12 * t + 3];
    for (int e = 0; e < 3; e++) {
      auto a = key(tri + 3 * e), b = key(tri + 3 * ((e + 1) % 3));
      if (b < a) std::swap(a, b);
      edges[std::tuple_cat(a, b)]++;
    }
    // Normals are unit vectors.
    const float *n = &stl.v[12 * t];
    EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0, 1e-5);
  }
  for (const auto &e : edges) ASSERT_EQ(e.second, 2);

  // Nothing drawn: the header and a count of 0.
  scene().style_.flags_ &= ~XStyle::ShowModel;
  ASSERT_TRUE(exportSTLfile(dir_ / "none.stl", scene()));
  const Stl none = ReadStl(dir_ / "none.stl");
  EXPECT_EQ(none.size, 84u);
  EXPECT_EQ(none.count, 0u);
}

TEST_F(ModelExport, StlBondsAreCylindersOfTheBondLength) {
  scene().style_.modelKind_ = 0;
  scene().style_.flags_ &= ~XStyle::ShowModel;  // bonds are written all the same
  scene().style_.cylinderSlices_ = 6;
  ASSERT_TRUE(exportSTLfile(dir_ / "b.stl", scene()));
  const Stl stl = ReadStl(dir_ / "b.stl");
  unsigned long bonds = 0;
  for (unsigned long k = 0; k < phase().bonds_.size(); k++)
    bonds += (phase().bonds_[k]->flags_ & Bond::SHOWN) != 0;
  ASSERT_GT(bonds, 0u);
  EXPECT_EQ(stl.count, bonds * 2 * 6);
  // Each cylinder spans the bond: 2.82 A long, radius 0.4 of its rule's.
  const Bond &bond = *phase().bonds_[0];
  const XAtom &a = *phase().atoms_[bond.atom1_], &b = *phase().atoms_[bond.atom2_];
  const double r = 0.4 * phase().bondSpecs_[bond.spec_]->radius_;
  double dir[3], len = 0;
  for (int i = 0; i < 3; i++) {
    dir[i] = b.xyz_[i] - a.xyz_[i];
    len += dir[i] * dir[i];
  }
  len = std::sqrt(len);
  for (size_t t = 0; t < 12; t++)
    for (int c = 1; c < 4; c++) {
      const float *p = &stl.v[12 * t + 3 * c];
      double along = 0, off2 = 0, d[3];
      for (int i = 0; i < 3; i++) along += (d[i] = p[i] - a.xyz_[i]) * dir[i] / len;
      for (int i = 0; i < 3; i++) off2 += std::pow(d[i] - along * dir[i] / len, 2);
      EXPECT_TRUE(std::fabs(along) < 1e-4 || std::fabs(along - len) < 1e-4) << along;
      EXPECT_NEAR(std::sqrt(off2), r, 1e-4);
    }
}

}  // namespace
