// Writing one cell of a built scene as a POSCAR block and as a DL_POLY
// CONFIG file, and reading both back.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "core/commands/ExportData.h"
#include "core/formats/DlpolyConfig.h"
#include "core/formats/SimTestUtil.h"
#include "core/formats/VaspRead.h"
#include "core/formats/VaspWrite.h"
#include "core/formats/XyzFile.h"
#include "core/model/ModelFixtures.h"

namespace {

using simtest::SceneHolder;

class SimWriters : public simtest::SimTest {
 protected:
  // Rock salt in P 1: Na at the corner (eight images in a cell drawn from 0
  // to 1), Cl in the middle, and a vacancy of occupancy 0.
  void BuildScene(Scene &scene) {
    Crystal *phase = new Crystal(3);
    phase->title_ = "salt";
    const float p[6] = {4.0f, 4.5f, 5.0f, 90.0f, 90.0f, 90.0f};
    for (int i = 0; i < 6; i++) phase->cell_.cellParam_[i] = p[i];
    phase->sites_.add(MakeSite("Na1", "Na", 0.0f, 0.0f, 0.0f));
    phase->sites_.add(MakeSite("Cl1", "Cl", 0.5f, 0.5f, 0.5f));
    XSite *vacancy = MakeSite("Na2", "Na", 0.25f, 0.5f, 0.5f);
    vacancy->occupancy_ = 0.0f;
    phase->sites_.add(vacancy);
    scene.phases_.clear();
    scene.phases_.add(phase);
    scene.update_atom_type(false);
    scene.Build(nullptr, 0);
  }
  std::string ReadAll(const std::string &path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(SimWriters, PoscarHoldsOneCellAndReadsBack) {
  SceneHolder built(kFormatNative);
  BuildScene(*built.scene);
  ASSERT_GT(built.phase().atoms_.size(), 3u);  // the corner images are drawn
  const std::string path = dir_ / "POSCAR";
  FILE *f = std::fopen(path.c_str(), "w");
  exportVASPfile(f, *built.scene, 0, 0, false);
  std::fclose(f);
  const std::string text = ReadAll(path);
  EXPECT_EQ(text.substr(0, 9), "salt\n1.0\n");
  EXPECT_NE(text.find("   Na   Cl\n    2    1\nDirect\n"), std::string::npos) << text;

  SceneHolder back(kFormatPoscar);
  ASSERT_EQ(readVASPfile(path, *back.scene), 0);
  ASSERT_EQ(back.phase().sites_.size(), 3u);
  EXPECT_NEAR(back.phase().cell_.cellParam_[1], 4.5, 1e-6);
  EXPECT_STREQ(back.site(1).label_, "Na2");
  EXPECT_NEAR(back.site(1).xyz_[0], 0.25, 1e-6);
  EXPECT_NEAR(back.site(2).xyz_[2], 0.5, 1e-6);

  // Symbol and occupancy on every line; Cartesian coordinates.
  f = std::fopen(path.c_str(), "w");
  exportVASPfile(f, *built.scene, -1, 0, false);
  exportVASPfile(f, *built.scene, 1, 0, false);
  std::fclose(f);
  const std::string both = ReadAll(path);
  EXPECT_NE(both.find("     0.000000000         0.000000000         0.000000000  Na OC_1.00000\n"),
            std::string::npos)
      << both;
  EXPECT_NE(both.find("Cartesian\n"), std::string::npos);
  EXPECT_NE(both.find("     2.000000000         2.250000000         2.500000000\n"), std::string::npos);
}

TEST_F(SimWriters, ConfigFromTheCellCentreReadsBack) {
  SceneHolder built(kFormatNative);
  BuildScene(*built.scene);
  for (int variant : {0, 1}) {
    SCOPED_TRACE(variant);
    const std::string path = dir_ / "CONFIG";
    ASSERT_EQ(exportCONFIGfile(path, *built.scene, variant, 0), 0);
    const std::string text = ReadAll(path);
    EXPECT_EQ(text.substr(0, 26), "salt\n         0         3\n");
    EXPECT_NE(text.find("Na            1\n    -2.000000000        -2.250000000        -2.500000000\n"),
              std::string::npos)
        << text;
    SceneHolder back(kFormatDlpolyConfig);
    ASSERT_EQ(readCONFIGfile(path, *back.scene), 0);
    // The vacancy is written only when every atom is asked for.
    ASSERT_EQ(back.phase().sites_.size(), variant == 0 ? 3u : 2u);
    EXPECT_NEAR(back.site(0).xyz_[0], 0.0, 1e-6);
    EXPECT_NEAR(back.site(1).xyz_[1], 0.5, 1e-6);
    EXPECT_STREQ(back.site(1).symbol_, "Cl");
  }
}

TEST_F(SimWriters, ExportTypesReachTheWriters) {
  SceneHolder built(kFormatNative);
  BuildScene(*built.scene);
  const std::string poscar = dir_ / "out.vasp", all = dir_ / "all.p1", config = dir_ / "CONFIG.config";
  ASSERT_TRUE(export_data(check_format_out(poscar.c_str(), 0), 0, poscar, *built.scene, 0));
  ASSERT_TRUE(export_data(check_format_out(all.c_str(), 0), 0, all, *built.scene, 0));
  ASSERT_TRUE(export_data(check_format_out(config.c_str(), 0), 0, config, *built.scene, 0));
  EXPECT_NE(ReadAll(all).find("  Cl1   1.00000"), std::string::npos) << ReadAll(all);
  SceneHolder v(kFormatPoscar), c(kFormatDlpolyConfig);
  ASSERT_EQ(readVASPfile(poscar, *v.scene), 0);
  EXPECT_EQ(v.phase().sites_.size(), 3u);
  ASSERT_EQ(readCONFIGfile(config, *c.scene), 0);
  EXPECT_EQ(c.phase().sites_.size(), 3u);
}

// Files without occupancies hold one species per position: a position that
// sites share (Ge and Sb half and half, Ge 0.3 with Sb 0.7) is written once,
// as the species of largest occupancy (the first where equal), and no
// species is listed with a count of 0. A message says which positions.
TEST_F(SimWriters, SharedPositionsAreWrittenOnceAsTheirMajoritySpecies) {
  SceneHolder built(kFormatNative);
  Scene &scene = *built.scene;
  Crystal *phase = new Crystal(3);
  phase->title_ = "GST";
  const float p[6] = {6.0f, 6.0f, 6.0f, 90.0f, 90.0f, 90.0f};
  for (int i = 0; i < 6; i++) phase->cell_.cellParam_[i] = p[i];
  const struct {
    const char *label, *symbol;
    float x, y, z, occupancy;
  } sites[] = {{"Ge1", "Ge", 0, 0, 0, 0.5f},       {"Sb1", "Sb", 0, 0, 0, 0.5f},
               {"Ge2", "Ge", 0.5f, 0.5f, 0, 0.3f}, {"Sb2", "Sb", 0.5f, 0.5f, 0, 0.7f},
               {"Te1", "Te", 0.25f, 0.25f, 0.5f, 1.0f}};
  for (const auto &s : sites) {
    XSite *site = MakeSite(s.label, s.symbol, s.x, s.y, s.z);
    site->occupancy_ = s.occupancy;
    phase->sites_.add(site);
  }
  scene.phases_.clear();
  scene.phases_.add(phase);
  scene.update_atom_type(false);
  scene.Build(nullptr, 0);

  const std::string poscar = dir_ / "POSCAR", config = dir_ / "CONFIG", xyz = dir_ / "out.xyz";
  FILE *f = std::fopen(poscar.c_str(), "w");
  capture_.out().clear();
  exportVASPfile(f, scene, 0, 0, false);
  std::fclose(f);
  const std::string said = capture_.out();
  const std::string text = ReadAll(poscar);
  EXPECT_NE(text.find("   Ge   Sb   Te\n    1    1    1\nDirect\n"), std::string::npos) << text;
  EXPECT_NE(said.find("Ge1 (Ge 0.5), Sb1 (Sb 0.5): Ge"), std::string::npos) << said;
  EXPECT_NE(said.find("Ge2 (Ge 0.3), Sb2 (Sb 0.7): Sb"), std::string::npos) << said;
  SceneHolder v(kFormatPoscar);
  ASSERT_EQ(readVASPfile(poscar, *v.scene), 0);
  ASSERT_EQ(v.phase().sites_.size(), 3u);
  EXPECT_STREQ(v.site(0).symbol_, "Ge");
  EXPECT_NEAR(v.site(0).xyz_[0], 0.0, 1e-6);
  EXPECT_STREQ(v.site(1).symbol_, "Sb");
  EXPECT_NEAR(v.site(1).xyz_[0], 0.5, 1e-6);

  // Only Ge and Sb sharing one position: the species not written is not
  // listed either.
  phase->sites_.remove(3);
  phase->sites_.remove(2);
  scene.update_atom_type(false);
  scene.Build(nullptr, 0);
  f = std::fopen(poscar.c_str(), "w");
  exportVASPfile(f, scene, 0, 0, false);
  std::fclose(f);
  EXPECT_NE(ReadAll(poscar).find("   Ge   Te\n    1    1\nDirect\n"), std::string::npos) << ReadAll(poscar);

  ASSERT_EQ(exportCONFIGfile(config, scene, 0, 0), 0);
  SceneHolder c(kFormatDlpolyConfig);
  ASSERT_EQ(readCONFIGfile(config, *c.scene), 0);
  ASSERT_EQ(c.phase().sites_.size(), 2u);
  EXPECT_STREQ(c.site(0).symbol_, "Ge");
  EXPECT_STREQ(c.site(1).symbol_, "Te");

  capture_.out().clear();
  ASSERT_EQ(exportXYZfile(xyz, scene, 0), 0);
  // The drawn atoms: Ge on the eight corners, Te.
  EXPECT_EQ(ReadAll(xyz).substr(0, 6), "9\nGST\n") << ReadAll(xyz);
  EXPECT_EQ(ReadAll(xyz).find("Sb"), std::string::npos) << ReadAll(xyz);
  EXPECT_NE(capture_.out().find("XYZ files hold one species per position"), std::string::npos)
      << capture_.out();
}

}  // namespace
