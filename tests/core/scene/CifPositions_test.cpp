// Sites of real CIFs after the scene build, against cctbx: a site moves onto
// its special position only where it lies within the tolerance of it, and a
// site on a general position is not moved at all (a z of -0.08310(3) in
// R -3 m was once snapped to -1/12). The fixture is made by
// tools/fixtures/make_real_cif_positions_fixture.py.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/document/DefaultParam.h"
#include "core/document/Document.h"
#include "core/model/Crystal.h"
#include "core/model/SpaceGroupTestUtil.h"
#include "core/scene/Scene.h"
#include "support/OutputCapture.h"
#include "support/ShippedElements.h"

namespace {

double CellDistance(double d) { return std::fabs(d - std::nearbyint(d)); }

struct BuiltFile {
  explicit BuiltFile(const std::string &name) : scene(new Scene(1)) {
    scene->AddRef();
    scene->filePath_ = std::string(NORIX_TEST_DATA_DIR) + "formats/cif/" + name;
    read = ReadFile(*scene) == 0;
    if (!read) return;
    scene->update_atom_type(false);
    scene->CheckElementNo();
    scene->Build(nullptr, 1);
  }
  ~BuiltFile() { Object::Release(scene); }
  BuiltFile(const BuiltFile &) = delete;
  BuiltFile &operator=(const BuiltFile &) = delete;
  Scene *scene;
  bool read = false;
};

}  // namespace

TEST(CifPositions, SitesAfterTheBuildAgreeWithCctbx) {
  ASSERT_TRUE(sgtest::LoadShippedTables());
  ASSERT_TRUE(LoadShippedElements());
  OutputCapture quiet;
  std::ifstream in(std::string(NORIX_TEST_DATA_DIR) + "scene/cif_positions_cctbx.txt");
  ASSERT_TRUE(in.good());
  std::string line;
  std::unique_ptr<BuiltFile> built;
  std::string file;
  unsigned long site = 0;
  int files = 0, sites = 0;
  while (std::getline(in, line)) {
    std::istringstream w(line);
    std::string kind;
    w >> kind;
    if (kind == "file") {
      std::string block;
      int number = 0;
      unsigned long count = 0;
      w >> file >> block >> number >> count;
      built.reset(new BuiltFile(file));
      ASSERT_TRUE(built->read) << file;
      ASSERT_GE(built->scene->phases_.size(), 1u) << file;
      EXPECT_EQ(built->scene->phases_[0]->sites_.size(), count) << file;
      EXPECT_EQ(built->scene->phases_[0]->cell_.spgNumber_, number) << file;
      site = 0;
      files++;
      continue;
    }
    if (kind != "site" || !built) continue;
    std::string label;
    double given[3], exact[3];
    int multiplicity = 0;
    w >> label >> given[0] >> given[1] >> given[2] >> multiplicity >> exact[0] >> exact[1] >> exact[2];
    const Crystal &phase = *built->scene->phases_[0];
    ASSERT_LT(site, phase.sites_.size()) << file;
    const XSite &s = *phase.sites_[site++];
    const std::string what = file + " " + label;
    // A site on the position of an earlier one (a split site) counts no
    // copies of its own.
    if (s.multiplicity_ != 0) {
      EXPECT_EQ(s.multiplicity_, multiplicity) << what;
    }
    for (int k = 0; k < 3; k++) {
      EXPECT_LT(CellDistance(s.xyz_[k] - exact[k]), 2e-6) << what << " coordinate " << k << ": " << s.xyz_[k]
                                                         << ", cctbx " << exact[k];
      // No site moves further than the tolerance of a special position.
      EXPECT_LT(CellDistance(s.xyz_[k] - given[k]), 1.01e-4) << what << " coordinate " << k;
    }
    sites++;
  }
  EXPECT_GT(files, 30);
  EXPECT_GT(sites, 300);
}
