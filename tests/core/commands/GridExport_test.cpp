// The grid writers of the export dispatcher read back through the loader
// of volumetric files: every format keeps the grid, P 1 and with symmetry.
#include <gtest/gtest.h>

#include <string>

#include "core/commands/CommandTestUtil.h"
#include "core/commands/ExportData.h"
#include "core/document/DataSetCount.h"
#include "core/document/Document.h"
#include "core/document/ReadFile.h"
#include "core/scene/VolumeLoad.h"
#include "core/volume/GridFileTestUtil.h"

using cmdtest::CommandTest;
using cmdtest::SceneRef;

namespace {

// A scene with one phase of space group `number` and a grid of n intervals
// carrying the group's symmetry; values 1/8 apart, exact in every format.
void GridScene(Scene &scene, int number, const int *n) {
  Crystal *c = new Crystal(3);
  scene.phases_.add(c);
  gridtest::MakePhase(*c, number, n);
  for (float &v : c->volData_->data_) v = std::round(v * 8.0f) / 8.0f;
  gridtest::Symmetrize(*c);
}

}  // namespace

TEST_F(CommandTest, GridFormatsWrittenByTheDispatcherReadBackThroughTheLoader) {
  struct Format {
    int id;
    const char *name;
  } formats[] = {{EXPORT_3ED, "g.3ed"},
                 {EXPORT_GRD, "g.grd"},
                 {EXPORT_DOR, "g.dor"},
                 {EXPORT_GGRID, "g.ggrid"},
                 {EXPORT_PGRID, "g.pgrid"}};
  struct Group {
    int number;
    int n[3];
  } groups[] = {{1, {5, 4, 3}}, {14, {6, 4, 8}}, {225, {8, 8, 8}}};
  for (const Group &g : groups)
    for (const Format &f : formats) {
      SCOPED_TRACE(std::string(f.name) + " in space group " + std::to_string(g.number));
      SceneRef written;
      GridScene(*written, g.number, g.n);
      OutputCapture out;
      ASSERT_TRUE(export_data(f.id, 0, Path(f.name), *written, 0)) << OutputCapture::err();
      SceneRef read;
      read->phases_.add(new Crystal(3));
      const int code = check_format(f.name);
      ASSERT_EQ(read_density_data(code, Path(f.name), *read, 0, false), 0);
      const Crystal &got = *read->phases_[0];
      gridtest::ExpectSameGrid(got.volData_->data_, got.volData_->n_, *written->phases_[0]->volData_);
      EXPECT_FLOAT_EQ(got.cell_.cellParam_[1], 6.0f);
      EXPECT_EQ(checkNumDataSet(Path(f.name)), 1);
    }
}

TEST_F(CommandTest, DataSetIndexOfARequestReachesTheGridReaders) {
  const int two[3] = {2, 2, 2};
  gridtest::Bytes b;
  b.I(3).I(0).I(0).I(0).Text("two values", 80).I(1).I(0).I(2).I(3);
  b.I(two[0]).I(two[1]).I(two[2]).I(8);
  for (float c : {4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f}) b.F(c);
  for (int i = 0; i < 8; i++) b.F(1.0f).F(10.0f);
  const std::string path = dir_.Write("two.pgrid", b.s);
  EXPECT_EQ(checkNumDataSet(path), 2);
  struct {
    std::string request;
    float want;
  } cases[] = {{path, 11.0f}, {"+1.000000[1] " + path, 1.0f}, {"+2[2] " + path, 20.0f}};
  for (const auto &c : cases) {
    SceneRef scene;
    scene->phases_.add(new Crystal(3));
    OutputCapture out;
    ASSERT_EQ(read_density_data(51, c.request, *scene, 0, false), 0) << c.request;
    EXPECT_FLOAT_EQ(scene->phases_[0]->volData_->data_[13], c.want) << c.request;
  }
}

TEST_F(CommandTest, DataSetCountOfOtherKindsIsOne) {
  EXPECT_EQ(checkNumDataSet(dir_.Write("x.grd", "t\n1 1 1 90 90 90\n1 1 1\n5\n")), 1);
  EXPECT_EQ(checkNumDataSet(Path("missing.ggrid")), 1);
  EXPECT_EQ(checkNumDataSet(Path("missing.dor")), 1);
}

// Opening a DORFA file as a document goes through the structure-file road
// (the same code as KELMOR inputs) and loads the grid alone when no
// structure file lies beside it.
TEST_F(CommandTest, OpeningADorfaFileLoadsItsGrid) {
  SceneRef written;
  const int n[3] = {4, 4, 4};
  GridScene(*written, 2, n);
  OutputCapture out;
  ASSERT_TRUE(export_data(EXPORT_DOR, 0, Path("open.dor"), *written, 0));
  SceneRef scene;
  scene->filePath_ = Path("open.dor");
  ASSERT_EQ(ReadFile(*scene), 0) << OutputCapture::err();
  ASSERT_EQ(scene->phases_.size(), 1u);
  const Crystal &got = *scene->phases_[0];
  gridtest::ExpectSameGrid(got.volData_->data_, got.volData_->n_, *written->phases_[0]->volData_);
}
