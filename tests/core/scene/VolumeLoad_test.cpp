// Loading volumetric files into a phase: request prefixes, combining grids,
// the consistency checks, the texture grid and the default isosurface level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "core/document/DefaultParam.h"
#include "core/model/Crystal.h"
#include "core/model/VolData.h"
#include "core/scene/Scene.h"
#include "core/scene/VolumeLoad.h"
#include "core/volume/IsoLevel.h"
#include "support/OutputCapture.h"
#include "support/TempDir.h"

namespace {

// A cube file of 2 x 2 x 2 points in a cell of edge `a` angstrom.
std::string Cube(const TempDir &dir, const char *name, double a, const std::vector<double> &v) {
  std::ostringstream s;
  s << "cube title\nline two\n 0 0 0 0\n";
  s << "-2 " << a / 2 << " 0 0\n-2 0 " << a / 2 << " 0\n-2 0 0 " << a / 2 << "\n";
  for (double x : v) s << x << "\n";
  return dir.Write(name, s.str());
}

int g_answer = 0;
int g_asked = 0;
int Answer(int, const char *, const char *, ...) {
  g_asked++;
  return g_answer;
}

struct DialogAnswer {
  explicit DialogAnswer(int a) : old(IO::PrintDialog) {
    g_answer = a;
    g_asked = 0;
    IO::PrintDialog = &Answer;
  }
  ~DialogAnswer() { IO::PrintDialog = old; }
  IO::DialogFunc old;
};

std::vector<float> Grid(const Scene &s) { return s.phases_[0]->volData_->data_; }

const std::vector<double> kA = {1, 2, 3, 4, 5, 6, 7, 8};
const std::vector<double> kB = {4, 4, 4, 4, 4, 4, 4, 4};

}  // namespace

TEST(VolumeLoad, PrefixesCombineGridsAndAreRecorded) {
  TempDir dir;
  const std::string a = Cube(dir, "a.cube", 3.0, kA), b = Cube(dir, "b.cube", 3.0, kB);
  Scene scene(1);
  OutputCapture cap;
  ASSERT_EQ(read_density_data(11, b, scene, 0, false), 0);
  EXPECT_EQ(Grid(scene)[0], 4.0f);
  EXPECT_EQ(scene.phases_[0]->volData_->n_[0], 2);
  EXPECT_NEAR(scene.phases_[0]->cell_.cellParam_[0], 3.0, 1e-5);  // the file's cell adopted
  ASSERT_EQ(read_density_data(11, "- " + a, scene, 0, false), 0);  // b - a
  EXPECT_EQ(Grid(scene)[0], 3.0f);
  EXPECT_EQ(Grid(scene)[1], -1.0f);  // value 5 of a lies at x = 1
  ASSERT_EQ(read_density_data(11, b, scene, 0, false), 0);  // adds again
  EXPECT_EQ(Grid(scene)[0], 7.0f);
  ASSERT_EQ(read_density_data(11, "x+2.000000^0.500000 " + b, scene, 0, false), 0);
  EXPECT_EQ(Grid(scene)[0], 7.0f * 2.0f * 2.0f);  // 2 sqrt(4) G
  const std::vector<std::string> want = {"+1.000000 " + b, "- " + a, "+1.000000 " + b,
                                         "x+2.000000^0.500000 " + b};
  EXPECT_EQ(scene.phases_[0]->densityImports_, want);
  EXPECT_TRUE(scene.phases_[0]->contentFlags_ & Crystal::HAS_GRID);
  ASSERT_EQ(scene.style_.isoLevels_.size(), 1u);
  EXPECT_GT(scene.style_.isoLevels_[0]->level_, 0.0f);
}

TEST(VolumeLoad, FailuresChangeNothing) {
  TempDir dir;
  const std::string a = Cube(dir, "a.cube", 3.0, kA);
  Scene scene(1);
  OutputCapture cap;
  EXPECT_EQ(read_density_data(11, "", scene, 0, false), -1);
  EXPECT_EQ(read_density_data(11, dir / "none.cube", scene, 0, false), -4);
  EXPECT_EQ(read_density_data(99, a, scene, 0, false), -1);
  EXPECT_EQ(read_density_data(49, a, scene, 0, false), -1);  // a cube file is no .m3d file
  EXPECT_EQ(read_density_data(11, dir.Write("bad.cube", "x\n"), scene, 0, false), -1);
  EXPECT_FALSE(scene.phases_[0]->volData_->HasData());
  EXPECT_TRUE(scene.phases_[0]->densityImports_.empty());

  // A grid of other counts under merge: refused with the message.
  DialogAnswer yes(2);
  ASSERT_EQ(read_density_data(11, a, scene, 0, true), 0);
  std::string big = "t\nc\n 0 0 0 0\n-3 1 0 0\n-3 0 1 0\n-3 0 0 1\n";
  for (int i = 0; i < 27; i++) big += "1\n";
  EXPECT_EQ(read_density_data(11, dir.Write("big.cube", big), scene, 0, true), -1);
  EXPECT_NE(cap.err().find("Number of data grids in the 3D data sets do not match each other."),
            std::string::npos);
  EXPECT_EQ(Grid(scene).size(), 27u);
  // Without merge the same file replaces the grid.
  EXPECT_EQ(read_density_data(11, dir / "big.cube", scene, 0, false), 0);
  EXPECT_EQ(Grid(scene).size(), 64u);
}

TEST(VolumeLoad, LatticeQuestionUnderMerge) {
  TempDir dir;
  const std::string a = Cube(dir, "a.cube", 3.0, kA);
  OutputCapture cap;
  for (int answer : {16, 8, 2}) {
    Scene scene(1);
    float *p = scene.phases_[0]->cell_.cellParam_;
    p[0] = p[1] = p[2] = 5.0f;
    DialogAnswer d(answer);
    const int st = read_density_data(11, a, scene, 0, true);
    EXPECT_EQ(g_asked, 1);
    if (answer == 16) {
      EXPECT_EQ(st, -1);
      EXPECT_FALSE(scene.phases_[0]->volData_->HasData());
    } else {
      EXPECT_EQ(st, 0);
      EXPECT_EQ(p[0], answer == 2 ? 3.0f : 5.0f);
    }
  }
  // Equal lattice: no question.
  Scene scene(1);
  float *p = scene.phases_[0]->cell_.cellParam_;
  p[0] = p[1] = p[2] = 3.0f;
  DialogAnswer d(16);
  EXPECT_EQ(read_density_data(11, a, scene, 0, true), 0);
  EXPECT_EQ(g_asked, 0);
}

TEST(VolumeLoad, EarlierDocumentStatesKeepTheirGrid) {
  TempDir dir;
  const std::string a = Cube(dir, "a.cube", 3.0, kA);
  Scene scene(1);
  OutputCapture cap;
  ASSERT_EQ(read_density_data(11, a, scene, 0, false), 0);
  ObjContainer<VolData> undo(scene.phases_[0]->volData_.get());  // shared, as a history copy shares it
  ASSERT_EQ(read_density_data(11, a, scene, 0, false), 0);
  EXPECT_EQ(undo->data_[0], 1.0f);
  EXPECT_EQ(Grid(scene)[0], 2.0f);
}

TEST(VolumeLoad, TextureNeedsTheCountsOfTheMainGrid) {
  TempDir dir;
  const std::string a = Cube(dir, "a.cube", 3.0, kA), b = Cube(dir, "b.cube", 3.0, kB);
  Scene scene(1);
  OutputCapture cap;
  EXPECT_EQ(read_texture_data(11, a, scene, 0), -1);  // no main grid yet
  EXPECT_NE(cap.err().find("do not match"), std::string::npos);
  ASSERT_EQ(read_density_data(11, a, scene, 0, false), 0);
  ASSERT_EQ(read_texture_data(11, b, scene, 0), 0);
  EXPECT_EQ(scene.phases_[0]->volData_->texture_[0], 4.0f);
  EXPECT_EQ(scene.textureRange_[0], 4.0f);
  EXPECT_EQ(scene.textureRange_[1], 4.0f);
  EXPECT_TRUE(scene.phases_[0]->contentFlags_ & Crystal::HAS_TEXTURE);
  EXPECT_EQ(scene.phases_[0]->textureImports_.size(), 1u);
}

TEST(CheckIsolevel, LevelAndSidesFromTheData) {
  struct Case {
    std::vector<float> v;
    int sides;
    float level;  // with the default factor 1: mean + sigma of |v|
  } cases[] = {
      {{0, 0, 0, 0, 0, 0, 0, 0}, 1, 0.0f},
      // mean + sigma = 3 is the largest |v|: no surface would be drawn, so
      // the level goes halfway between the mean and that end.
      {{-1, -1, -3, -3, -1, -1, -3, -3}, 2, 2.5f},
      {{1, -1, 1, -1, 1, -1, 1, -1}, 0, 1.0f},
      {{0, 0, 0, 0, 0, 0, 0, 2}, 1, 0.25f + 0.6614378f},
  };
  for (const Case &c : cases) {
    Scene scene(1);
    scene.style_.isoLevels_.add(new IsoLevel);
    scene.style_.isoLevels_.add(new IsoLevel);
    VolData *vd = scene.phases_[0]->volData_.get();
    vd->n_[0] = vd->n_[1] = vd->n_[2] = 1;
    vd->data_ = c.v;
    EXPECT_EQ(check_isolevel(scene.phases_, scene), c.sides);
    ASSERT_EQ(scene.style_.isoLevels_.size(), 1u);
    EXPECT_EQ(scene.style_.isoLevels_[0]->sides_, c.sides);
    EXPECT_NEAR(scene.style_.isoLevels_[0]->level_, c.level, 1e-6);
    EXPECT_EQ(scene.isoSignMode_, c.sides);
  }
  Scene empty(1);
  EXPECT_EQ(check_isolevel(empty.phases_, empty), 2);
  EXPECT_EQ(empty.dataRange_[0], 1e30f);
}

// A small density over a flat background (one atom of lithium in a large
// cell) has mean + n sigma above its maximum, and a negative n can give a
// level below the minimum: the default level always lies inside the range
// of |v|, so that a surface is drawn.
TEST(CheckIsolevel, DefaultLevelLiesInsideTheData) {
  const float saved = defParam.isoLevelParam_;
  struct Case {
    float n;
    std::vector<float> v;
  } cases[] = {
      {2.0f, {0.01f, 0.01f, 0.01f, 0.01f, 0.01f, 0.01f, 0.055f, 0.055f}},
      {2.0f, {0, 0, 0, 0, 1, 1, 1, 1}},
      {-3.0f, {1, 1, 1, 1, 3, 3, 3, 3}},
      {-3.0f, {-1, -1, -1, -1, -3, -3, -3, -3}},
  };
  for (const Case &c : cases) {
    defParam.isoLevelParam_ = c.n;
    Scene scene(1);
    VolData *vd = scene.phases_[0]->volData_.get();
    vd->n_[0] = vd->n_[1] = vd->n_[2] = 1;
    vd->data_ = c.v;
    check_isolevel(scene.phases_, scene);
    float lo = 1e30f, hi = 0.0f;
    for (float v : c.v) {
      lo = std::min(lo, std::fabs(v));
      hi = std::max(hi, std::fabs(v));
    }
    const float level = scene.style_.isoLevels_[0]->level_;
    EXPECT_GT(level, lo) << "n = " << c.n;
    EXPECT_LT(level, hi) << "n = " << c.n;
  }
  defParam.isoLevelParam_ = saved;
}

namespace {

// A VASP grid file: a 4 A cubic cell of one atom and 2 x 2 x 2 values.
const char kVaspGrid[] =
    "grid\n1.0\n 4 0 0\n 0 4 0\n 0 0 4\n Si\n 1\nDirect\n0 0 0\n\n 2 2 2\n"
    " 1 2 3 4 5\n 6 7 8\n";

}  // namespace

// An open file loads as its path does: the same values (a charge density
// divided by the cell volume, a potential as it stands, told by the name),
// the same record of the import, read from where the stream stands.
TEST(VolumeLoad, AnOpenStreamLoadsAsItsPathDoes) {
  TempDir dir;
  OutputCapture cap;
  const std::string junk = "not of the file\n";
  for (const char *name : {"CHGCAR", "LOCPOT"}) {
    SCOPED_TRACE(name);
    const std::string path = dir.Write(name, junk + kVaspGrid);
    Scene byPath(1), byStream(1);
    ASSERT_EQ(read_density_data(20, dir.Write(std::string(name) + "_alone", kVaspGrid), byPath, 0, false), 0);
    FILE *f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fseek(f, (long)junk.size(), SEEK_SET), 0);
    ASSERT_EQ(read_density_stream(20, f, path, byStream, 0, false), 0);
    std::fclose(f);
    EXPECT_EQ(Grid(byStream), Grid(byPath));
    EXPECT_EQ(byStream.phases_[0]->volData_->valueUnit_, byPath.phases_[0]->volData_->valueUnit_);
    EXPECT_EQ(byStream.phases_[0]->densityImports_, std::vector<std::string>{"+1.000000 " + path});
    // A potential keeps its values; a density's are divided by 64 A^3 in
    // cubic bohr.
    const float first = Grid(byStream)[0];
    if (std::string(name) == "LOCPOT")
      EXPECT_EQ(first, 1.0f);
    else
      EXPECT_NEAR(first * 64.0 / std::pow(0.5291772086, 3), 1.0, 1e-5);
  }
  // A grid format that is read from a path only, and a stream of another
  // format, change nothing.
  const std::string path = dir.Write("g.grd", kVaspGrid);
  for (int code : {46, 11}) {
    SCOPED_TRACE(code);
    Scene scene(1);
    FILE *f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_LT(read_density_stream(code, f, path, scene, 0, false), 0);
    std::fclose(f);
    EXPECT_FALSE(scene.phases_[0]->contentFlags_ & Crystal::HAS_GRID);
    EXPECT_TRUE(scene.phases_[0]->densityImports_.empty());
  }
}
