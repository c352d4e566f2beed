// A displacement value that no file gave: the stand-in that enters
// scattering is B = 1 A^2 in either kind of the phase, and writers do not
// pass it on as a value of the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/commands/Commands.h"
#include "core/commands/ExportData.h"
#include "core/diffraction/DataSet.h"
#include "core/diffraction/ObsDataPowder.h"
#include "core/document/DefaultParam.h"
#include "core/document/Document.h"
#include "core/document/ReadFile.h"
#include "core/document/ReadingTest.h"
#include "core/model/Crystal.h"
#include "core/model/IsoNotGiven.h"
#include "core/model/SpaceGroupTestUtil.h"
#include "core/scene/PowderBatch.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"
#include "support/FileText.h"
#include "support/OutputCapture.h"
#include "support/ShippedElements.h"
#include "support/TempDir.h"

namespace {

// Rutile with U values; the oxygen's value is `o` (a number, "?" or 0).
std::string Rutile(const std::string &o) {
  return "data_rutile\n_cell_length_a 4.594\n_cell_length_b 4.594\n_cell_length_c 2.959\n"
         "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
         "_symmetry_space_group_name_H-M 'P 42/m n m'\n"
         "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
         "_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n"
         "Ti1 Ti 0 0 0 0.0076\nO1 O 0.3048 0.3048 0 " +
         o + "\n";
}

// The height of the pattern's line at 2 theta (copper K-alpha 1), of the
// strongest line's 100.
double LineAt(const DataSet *set, double twoTheta) {
  const ObsDataPowder &o = *static_cast<const ObsDataPowder *>(set->obsData_.get());
  double best = 0.0;
  for (size_t i = 0; i < o.x_.size(); i++)
    if (std::fabs(o.x_[i] - twoTheta) < 0.2) best = std::fmax(best, o.calc_[i]);
  return best;
}

class StandInDisplacement : public ReadingTest {
 protected:
  void SetUp() override {
    ReadingTest::SetUp();
    // The scattering factors come from the program's data folder.
    savedProgvar_ = progvar;
    progvar = NORIX_DATA_DIR;
  }
  void TearDown() override {
    progvar = savedProgvar_;
    for (Scene *s : owned_) Object::Release(s);
    ReadingTest::TearDown();
  }
  Scene *Load(const std::string &name, const std::string &text) {
    Scene *scene = new Scene(1);
    scene->AddRef();
    owned_.push_back(scene);
    scene->filePath_ = dir_.Write(name, text);
    const int result = ReadFile(*scene);
    EXPECT_EQ(result, 0) << name;
    if (result != 0) return nullptr;
    scene->Build(nullptr, 1);
    return scene;
  }
  // The simulated powder pattern of the scene; 211 of rutile.
  std::vector<double> Pattern(Scene &scene, double *line211 = nullptr) {
    DataSet *set = SimulatePowderPattern(scene);
    if (!set) return {};
    if (line211) *line211 = LineAt(set, 54.32);
    return static_cast<const ObsDataPowder *>(set->obsData_.get())->calc_;
  }
  OutputCapture quiet_;
  TempDir dir_;
  std::vector<Scene *> owned_;
  std::string savedProgvar_;
};

// In a phase that keeps U, a site without a value ("?", or a stored 0)
// scatters with U = 1/(8 pi^2), as a site given that U: the pattern is that
// of rutile with B = 1 on the oxygen. With U = 1 (B = 79) the oxygen added
// nothing and 211 fell from about half the strongest line to nothing.
TEST_F(StandInDisplacement, UPhaseTakesBOfOne) {
  Scene *given = Load("given.cif", Rutile("0.0126651"));
  ASSERT_TRUE(given);
  double line = 0.0;
  const std::vector<double> want = Pattern(*given, &line);
  ASSERT_FALSE(want.empty());
  EXPECT_NEAR(*std::max_element(want.begin(), want.end()), 100.0, 1e-9);
  EXPECT_GT(line, 20.0);  // a third of the strongest line at its top
  for (const char *value : {"?", "0"}) {
    SCOPED_TRACE(value);
    Scene *unknown = Load(std::string("unknown") + (value[0] == '?' ? "q" : "0") + ".cif", Rutile(value));
    ASSERT_TRUE(unknown);
    const Crystal &p = *unknown->phases_[0];
    ASSERT_EQ(p.isoIsB_, 0);
    const XSite &o = *p.sites_[1];
    EXPECT_TRUE(o.flags_ & kSiteIsoNotGiven);
    EXPECT_NEAR(o.isoDisp_, 1.0 / (8.0 * M_PI * M_PI), 1e-7);
    double got211 = 0.0;
    const std::vector<double> got = Pattern(*unknown, &got211);
    ASSERT_EQ(got.size(), want.size());
    EXPECT_NEAR(got211, line, 1e-3);
    double worst = 0.0;
    for (size_t i = 0; i < got.size(); i++) worst = std::fmax(worst, std::fabs(got[i] - want[i]));
    EXPECT_LT(worst, 1e-3);  // of the strongest line's 100
  }
}

// Files without displacement values (a POSCAR, an XYZ file, a PDB file
// without B) give none: the CIF written says "?", not "Biso 1.000000"; the
// PDB file has no mark for it and keeps the stand-in B = 1, and the batch
// road says which sites took it.
TEST_F(StandInDisplacement, FilesWithoutValuesGiveNone) {
  const struct {
    const char *name, *text;
  } files[] = {
      {"POSCAR", "NaCl\n1.0\n5.64 0 0\n0 5.64 0\n0 0 5.64\nNa Cl\n1 1\nDirect\n0 0 0\n0.5 0.5 0.5\n"},
      {"water.xyz", "3\nwater\nO 0 0 0\nH 0.96 0 0\nH -0.24 0.93 0\n"},
      {"noB.pdb",
       "CRYST1    5.640    5.640    5.640  90.00  90.00  90.00 P 1           1\n"
       "HETATM    1 NA   NA      1       0.000   0.000   0.000  1.00\n"
       "HETATM    2 CL   CL      2       2.820   2.820   2.820  1.00\nEND\n"},
  };
  for (const auto &f : files) {
    SCOPED_TRACE(f.name);
    Scene *scene = Load(f.name, f.text);
    ASSERT_TRUE(scene);
    const Crystal &p = *scene->phases_[0];
    ASSERT_FALSE(p.sites_.empty());
    for (unsigned long i = 0; i < p.sites_.size(); i++) EXPECT_TRUE(p.sites_[i]->flags_ & kSiteIsoNotGiven) << i;
    const std::string cif = dir_ / "out.cif";
    ASSERT_TRUE(export_data(EXPORT_CIF, 0, cif, *scene, 0));
    const std::string text = ReadText(cif);
    EXPECT_EQ(text.find("Biso  1.0"), std::string::npos) << text;
    EXPECT_NE(text.find("Biso  ?"), std::string::npos) << text;
  }
  // A PDB file with B gives its values.
  Scene *withB = Load("withB.pdb",
                      "HETATM    1 NA   NA      1       0.000   0.000   0.000  1.00  2.50\nEND\n");
  ASSERT_TRUE(withB);
  EXPECT_FALSE(withB->phases_[0]->sites_[0]->flags_ & kSiteIsoNotGiven);
  EXPECT_FLOAT_EQ(withB->phases_[0]->sites_[0]->isoDisp_, 2.5f);
}

// The PDB file's B column holds B whatever the phase keeps: a site with U =
// 0.0126651 is written as B = 1.00, one without a value with the stand-in
// B = 1.00, and the batch road names the site that took it.
TEST_F(StandInDisplacement, PdbWriterWritesB) {
  Scene *scene = Load("rutile.cif", Rutile("?"));
  ASSERT_TRUE(scene);
  // As the batch road writes it ("-o rutile.pdb").
  std::string word = "-o", pdb = dir_ / "rutile.pdb";
  char *argv[] = {&word[0], &pdb[0], nullptr};
  OutputCapture out;
  ASSERT_EQ(NORIX_cmd_Save(argv, 2, scene), 0) << out.err();
  const std::string said = "No displacement parameter is known for site O1: it is written with the stand-in B = 1";
  EXPECT_NE(out.out().find(said), std::string::npos) << out.out();
  EXPECT_EQ(out.out().find("No displacement", out.out().find(said) + 1), std::string::npos) << out.out();
  const std::string text = ReadText(pdb);
  size_t ti = 0, o = 0;
  for (size_t at = text.find("HETATM"); at != std::string::npos; at = text.find("HETATM", at + 1)) {
    const std::string line = text.substr(at, text.find('\n', at) - at);
    ASSERT_GE(line.size(), 66u);
    const std::string b = line.substr(60, 6);
    if (line.compare(12, 3, "Ti1") == 0) {
      EXPECT_EQ(b, "  0.60") << line;  // U 0.0076
      ti++;
    } else {
      EXPECT_EQ(b, "  1.00") << line;
      o++;
    }
  }
  EXPECT_GT(ti, 0u);
  EXPECT_GT(o, 0u);
}

}  // namespace
