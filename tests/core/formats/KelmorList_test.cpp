// KELMOR result lists: refined values, the standardised section, and lists
// the reader refuses.
#include <gtest/gtest.h>

#include <string>

#include "core/formats/CifTestUtil.h"
#include "core/formats/KelmorList.h"
#include "core/model/IsoNotGiven.h"
#include "core/util/TextSource.h"
#include "support/FileText.h"
#include "support/TempDir.h"

using ciftest::CifTest;

namespace {

// The reader of result lists, with the shipped tables loaded.
class KelmorListReader : public CifTest {};

}  // namespace

namespace {

// The text of a list, read from memory.
struct Text {
  std::string text;
};

struct List {
  List(const std::string &path, int mode) : scene(new Scene(1)) {
    scene->AddRef();
    result = readLSTfile(path, *scene, mode);
  }
  List(const Text &in, int mode) : scene(new Scene(1)) {
    scene->AddRef();
    result = ReadFromMemory(in.text.data(), in.text.size(),
                            [&](FILE *file) { return readLSTstream(file, *scene, mode, "x.lst"); });
  }
  ~List() { Object::Release(scene); }
  List(const List &) = delete;
  List &operator=(const List &) = delete;
  Crystal &phase() const { return *scene->phases_[0]; }
  XSite &site(unsigned long i) const { return *phase().sites_[i]; }
  Scene *scene;
  int result;
};

}  // namespace

TEST_F(KelmorListReader, KelmorListRefinedValues) {
  const std::string path = ciftest::DataPath("kelmor/refined.lst");
  List r(path, 0);
  ASSERT_EQ(r.result, 0);
  const Crystal &p = r.phase();
  // Sites of the first block of the parameter list only.
  ASSERT_EQ(p.sites_.size(), 2u);
  EXPECT_STREQ(r.site(0).label_, "Si1");
  EXPECT_STREQ(r.site(0).symbol_, "Si");
  EXPECT_STREQ(r.site(1).symbol_, "O");
  // A group with two origin choices is read in origin choice 2.
  EXPECT_EQ(p.cell_.spgNumber_, 227);
  EXPECT_EQ(p.cell_.setting_, 2);
  EXPECT_FLOAT_EQ(p.cell_.cellParam_[0], 8.084f);
  // "-" gives no uncertainty; the cubic lattice then ties b and c to a.
  EXPECT_FLOAT_EQ(p.cell_.cellEsd_[0], 0.00012f);
  EXPECT_FLOAT_EQ(p.cell_.cellEsd_[2], 0.00012f);
  EXPECT_FLOAT_EQ(p.cell_.cellEsd_[3], 0.0f);
  // Occupancy, coordinates, their uncertainties, B and the Wyckoff letter.
  EXPECT_FLOAT_EQ(r.site(1).occupancy_, 0.95f);
  EXPECT_FLOAT_EQ(r.site(1).xyz_[2], 0.261f);
  EXPECT_FLOAT_EQ(r.site(0).xyzEsd_[1], 0.00002f);
  EXPECT_EQ(r.site(0).wyckoff_, 'a');
  EXPECT_EQ(r.site(1).wyckoff_, 'e');
  EXPECT_FLOAT_EQ(r.site(0).isoDisp_, 0.45f);
  EXPECT_FLOAT_EQ(r.site(1).isoDisp_, 1.0f);  // "-" keeps the stand-in, as no value
  EXPECT_FALSE(r.site(0).flags_ & kSiteIsoNotGiven);
  EXPECT_TRUE(r.site(1).flags_ & kSiteIsoNotGiven);
  // Beta values in units of 1e-6; a row whose B is "-" gives none.
  EXPECT_EQ(p.anisoPresent_, 1);
  const float beta[6] = {0.0011f, 0.0012f, 0.0013f, 0.00001f, 0.00002f, 0.00003f};
  for (int k = 0; k < 6; k++) EXPECT_FLOAT_EQ(r.site(0).aniso_[k], beta[k]);
  EXPECT_FLOAT_EQ(r.site(1).aniso_[0], 0.0f);
  EXPECT_EQ(p.isoIsB_, 1);
  EXPECT_EQ(p.orffePath_, ciftest::DataPath("kelmor/refined.ffe"));
}

TEST_F(KelmorListReader, KelmorListStandardisedSection) {
  const std::string path = ciftest::DataPath("kelmor/standardised.lst");
  List r(path, 0);
  ASSERT_EQ(r.result, 0);
  EXPECT_EQ(r.phase().cell_.spgNumber_, 225);
  // The standardised cell and coordinates, not the refined ones.
  EXPECT_FLOAT_EQ(r.phase().cell_.cellParam_[0], 5.6402f);
  ASSERT_EQ(r.phase().sites_.size(), 2u);
  EXPECT_STREQ(r.site(1).symbol_, "Cl");
  EXPECT_FLOAT_EQ(r.site(1).xyz_[0], 0.5f);
  EXPECT_EQ(r.site(1).wyckoff_, 'b');
  EXPECT_EQ(r.phase().orffePath_, "");
  // The section gives no displacement values.
  EXPECT_TRUE(r.site(1).flags_ & kSiteIsoNotGiven);

  // Mode 1 takes only the Wyckoff letters.
  List w(path, 1);
  ASSERT_EQ(w.result, 0);
  EXPECT_FLOAT_EQ(w.phase().cell_.cellParam_[0], 1.0f);
  EXPECT_FLOAT_EQ(w.site(1).xyz_[0], 0.0f);
  EXPECT_EQ(w.site(0).wyckoff_, 'a');
  EXPECT_EQ(w.site(1).wyckoff_, 'b');
}

TEST_F(KelmorListReader, KelmorListsRefused) {
  TempDir dir;
  struct Case {
    const char *text;
    int mode, result;
  } cases[] = {
      {"", 0, -1},
      {"no phase and no parameter list\nSpace group: P 1\n", 0, -1},
      // A phase whose group cannot be settled.
      {"Phase #1\nSpace group: Q z z z\n", 0, -1},
      {"Phase #1\n", 0, -1},
      {"Phase #1\n", 1, 0},
      // A lattice line cut short and a site table without rows: the site
      // would stand at the origin of a 1 A cell.
      {"Phase #1\nInformation on profile and structure parameters\n\n 1 Scale factor, s 1\n"
       " 2 A1/Al: Occupancy, g 1\nSpace group: P m -3 m (No. 221)\nLattice parameters\n\n\n1 2\n"
       "Structure parameters\n",
       0, -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    List r(Text{c.text}, c.mode);
    EXPECT_EQ(r.result, c.result);
  }
  List missing(dir / "none.lst", 0);
  EXPECT_EQ(missing.result, -4);
  List folder(dir.path(), 0);
  EXPECT_EQ(folder.result, -3);
}

// Damaged lists are refused with the fault named: before, a list cut short
// or with unreadable numbers was read with the sites at the origin of a
// 1 A cell, or with a default B.
TEST_F(KelmorListReader, KelmorListsDamagedAreRefused) {
  const std::string refined = ReadText(ciftest::DataPath("kelmor/refined.lst"));
  const std::string standard = ReadText(ciftest::DataPath("kelmor/standardised.lst"));
  struct Case {
    const char *what;
    std::string text;
  } cases[] = {
      {"cut inside the lattice uncertainties", CutAt(refined, "", "-          -          -  ")},
      {"cut before the site table", CutAt(refined, "", " Structure parameters")},
      {"cut after the first site row", CutAt(refined, "", " O1        32e")},
      {"cut inside the displacement table", CutAt(refined, "", " O1    1  2  3")},
      {"lattice not finite", ReplacedAfter(refined, "(deg)     (deg)", "8.08400", "nan")},
      {"lattice beyond a float", ReplacedAfter(refined, "(deg)     (deg)", "8.08400", "1e308")},
      {"site coordinate not finite", ReplacedAfter(refined, "Atom      Site", "0.261000", "nan")},
      {"site B not a number", ReplacedAfter(refined, "Atom      Site", "0.45", "nan")},
      {"refined cut before the standardised section",
       CutAt(standard, "", " Standardization of")},
      {"standardised cell not finite", ReplacedAfter(standard, "gamma/gamma", "5.64020", "nan")},
      {"standardised heading damaged", ReplacedAfter(standard, "Standardization", "1.0000", "nan")},
      {"standardised site line missing", CutAt(standard, "", " Cl1   0.50000")},
      {"standardised site not finite", ReplacedAfter(standard, "gamma/gamma", "0.50000", "1e308")},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.text.empty());
    IO::ClearReadProblem();
    List r(Text{c.text}, 0);
    EXPECT_EQ(r.result, -1);
    EXPECT_FALSE(IO::ReadProblem().empty());
  }
  IO::ClearReadProblem();
  // A list that ends right after the last row of the displacement table,
  // and an isotropic one without such a table, are whole.
  for (const std::string &text :
       {refined.substr(0, refined.find('\n', refined.find(" O1    1  2  3")) + 1),
        CutAt(refined, "", " Atomic displacement")}) {
    List r(Text{text}, 0);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.phase().sites_.size(), 2u);
  }
}

// The six values of the displacement table are beta: the phase says so, so
// that U and the equivalent B come out as the list means them. Beta11 =
// 0.0020 in a cubic cell of 5.64 A is U11 = 0.0020 a^2 / (2 pi^2) = 0.0032,
// and B_eq = 8 pi^2 U = 0.25 as the list prints it.
TEST_F(KelmorListReader, KelmorListAnisotropicValuesAreBeta) {
  const std::string text =
      " Phase #1\n Information on profile and structure parameters\n ----\n"
      "    1  Scale factor, s                      1.0E-05\n"
      "    2  Na1/Na+: Occupation factor, g        1.000000\n"
      "\n Space group: F m -3 m  (No. 225)\n\n Lattice parameters\n"
      "      a          b          c        alpha      beta     gamma\n"
      "     (A)        (A)        (A)       (deg)     (deg)     (deg)\n"
      "   5.64000    5.64000    5.64000    90.000    90.000    90.000\n"
      "   -          -          -          -         -         -\n\n"
      " Structure parameters\n g, x, y, and z\n --------------\n"
      " Atom      Site  Sym   El  No     m       g       n         x          y          z        B   Note\n"
      " Na1        4a   m-3m  Na   1   4.0   1.000     4.0   0.000000   0.000000   0.000000    0.25  ok\n"
      "\n Atomic displacement parameters\n ------------------------------\n"
      " Atom  a  b  c  d  e  f   beta11 beta22 beta33 beta12 beta13 beta23  B   g  h  i  j\n"
      " ------------------------------\n"
      " Na1   1  1  1  0  0  0   2000   2000   2000   0      0      0      0.25 0  0  0  0\n";
  List r(Text{text}, 0);
  ASSERT_EQ(r.result, 0);
  Crystal &p = r.phase();
  ASSERT_EQ(p.sites_.size(), 1u);
  EXPECT_EQ(p.anisoPresent_, 1);
  EXPECT_EQ(p.anisoKind_, 1);
  EXPECT_EQ(p.isoIsB_, 1);
  p.cell_.UpdateMatrices();
  double coef[6];
  p.cell_.get_U_Beta_trans_coefficients(coef);
  EXPECT_NEAR(r.site(0).aniso_[0] / coef[0], 0.0032, 0.00005);
  check_iso_uniso_parameters(r.scene->phases_);
  EXPECT_NEAR(r.site(0).isoDisp_, 0.25, 0.005);
}
