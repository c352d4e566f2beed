// A CIF loop of anisotropic displacement values that also holds
// _atom_site_calc_flag: the loop's label column makes it a loop of
// displacements, and the flag leaves out the rows of dummy sites only. Such
// a loop was taken for a site loop of dummy sites and dropped without a
// word, with every Uij in it.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/formats/CifTestUtil.h"
#include "core/model/Crystal.h"

namespace {

using ciftest::CifTest;

class CifAnisoLoop : public CifTest {};

std::string Head(const std::string &loops) {
  return "data_t\n_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n_cell_angle_alpha 90\n"
         "_cell_angle_beta 95\n_cell_angle_gamma 90\n_symmetry_space_group_name_H-M 'P 1 21/c 1'\n" +
         loops;
}

const char kSites[] =
    "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
    "_atom_site_fract_z\n_atom_site_U_iso_or_equiv\nFe1 Fe 0.1 0.2 0.3 0.011\nO1 O 0.35 0.15 0.05 0.014\n"
    "C1 C 0.6 0.55 0.45 0.02\n";

const char kAnisoTags[] =
    "loop_\n_atom_site_aniso_label\n_atom_site_calc_flag\n_atom_site_aniso_U_11\n_atom_site_aniso_U_22\n"
    "_atom_site_aniso_U_33\n_atom_site_aniso_U_12\n_atom_site_aniso_U_13\n_atom_site_aniso_U_23\n";

}  // namespace

// The values gemmi reads (tools/fixtures/make_aniso_calc_flag_fixture.py).
TEST_F(CifAnisoLoop, AnisoLoopWithCalcFlagKeepsItsValuesAsGemmi) {
  std::ifstream in(ciftest::DataPath("cif_aniso/aniso_calc_flag.txt"));
  ASSERT_TRUE(in);
  std::map<std::string, std::vector<double>> ref;
  for (std::string line; std::getline(in, line);) {
    std::istringstream ls(line);
    std::string key, label;
    ls >> key >> label;
    if (key != "site") continue;
    std::vector<double> u(6);
    for (double &v : u) ls >> v;
    ref[label] = u;
  }
  ASSERT_EQ(ref.size(), 3u);
  Scene *scene = new Scene(1);
  scene->AddRef();
  ASSERT_EQ(readCIFfile(ciftest::DataPath("cif_aniso/aniso_calc_flag.cif"), *scene), 0) << IO::ReadProblem();
  const Crystal &p = *scene->phases_[0];
  EXPECT_EQ(p.anisoPresent_, 1);
  ASSERT_EQ(p.sites_.size(), 3u);  // the centroid's row makes no site
  for (unsigned long i = 0; i < p.sites_.size(); i++) {
    const XSite &s = *p.sites_[i];
    SCOPED_TRACE(s.label_);
    ASSERT_EQ(ref.count(s.label_), 1u);
    for (int k = 0; k < 6; k++) EXPECT_NEAR(s.aniso_[k], ref[s.label_][k], 1e-7) << k;
  }
  EXPECT_FLOAT_EQ(p.sites_[2]->isoDisp_, 0.02f);
  Object::Release(scene);
}

// The same loop before the site loop, with the flag in any column; a
// dummy row of a site's label is left out and the rows around it kept; a
// loop of moments with the flag leaves out its dummy rows too; rows with
// coordinates stay sites; a loop with the site label and the flag stays a
// site loop, whose dummy sites are left out.
TEST_F(CifAnisoLoop, AnisoLoopCalcFlagLeavesOutDummyRowsOnly) {
  const std::string rows = "Fe1 d 0.0101 0.0112 0.0123 -0.0006 0.0015 0.0004\n"
                           "O1 dum 0.5 0.5 0.5 0 0 0\nC1 . 0.021 0.022 0.023 0 0 0\n";
  for (const std::string &text : {Head(kSites + std::string(kAnisoTags) + rows),
                                  Head(std::string(kAnisoTags) + rows + kSites)}) {
    ciftest::Read r(text);
    ASSERT_EQ(r.result, 0) << IO::ReadProblem();
    ASSERT_EQ(r.phase().sites_.size(), 3u);
    EXPECT_FLOAT_EQ(r.site(0).aniso_[0], 0.0101f);
    EXPECT_FLOAT_EQ(r.site(0).aniso_[3], -0.0006f);
    EXPECT_FLOAT_EQ(r.site(1).aniso_[0], 0.0f);  // its row is a dummy's
    EXPECT_FLOAT_EQ(r.site(2).aniso_[2], 0.023f);
  }
  // A loop of moments likewise: the dummy's row makes no vector.
  ciftest::Read moments(Head(kSites + std::string(
      "loop_\n_atom_site_moment_label\n_atom_site_calc_flag\n_atom_site_moment_crystalaxis_x\n"
      "_atom_site_moment_crystalaxis_y\n_atom_site_moment_crystalaxis_z\nFe1 d 0 0 2.5\nCg1 dum 0 0 1\n")));
  ASSERT_EQ(moments.result, 0) << IO::ReadProblem();
  ASSERT_EQ(moments.phase().arrows_.size(), 1u);
  ASSERT_EQ(moments.phase().arrows_[0]->siteIds_.size(), 1u);
  EXPECT_EQ(moments.phase().arrows_[0]->siteIds_[0], 1);
  // Rows with coordinates are sites, whatever their label column is named.
  ciftest::Read named(Head(
      "loop_\n_atom_site_aniso_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
      "_atom_site_fract_z\nFe1 Fe 0.1 0.2 0.3\nO1 O 0.35 0.15 0.05\n"));
  ASSERT_EQ(named.result, 0) << IO::ReadProblem();
  EXPECT_EQ(named.phase().sites_.size(), 2u);
  ciftest::Read sites(Head(
      "loop_\n_atom_site_label\n_atom_site_calc_flag\n_atom_site_type_symbol\n_atom_site_fract_x\n"
      "_atom_site_fract_y\n_atom_site_fract_z\nFe1 d Fe 0.1 0.2 0.3\nCg1 dum . 0.5 0.5 0.5\n"));
  ASSERT_EQ(sites.result, 0) << IO::ReadProblem();
  ASSERT_EQ(sites.phase().sites_.size(), 1u);
  EXPECT_STREQ(sites.site(0).label_, "Fe1");
}
