// KELMOR result lists: refined values, the standardised section, and lists
// the reader refuses.
#include <gtest/gtest.h>

#include <string>

#include "core/formats/CifTestUtil.h"
#include "core/formats/KelmorList.h"
#include "core/model/IsoNotGiven.h"
#include "core/util/IO.h"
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

namespace {

// A refined list of two sites from its number lines: the lattice values and
// their uncertainties, the two site rows with the uncertainty line between
// them, and the first site's row of displacement parameters.
std::string RefinedList(const std::string &lattice, const std::string &latticeSu, const std::string &si,
                        const std::string &siSu, const std::string &o, const std::string &siBeta) {
  return " Phase #1\n Information on profile and structure parameters\n ----\n"
         "    1  Scale factor, s                      1.0E-05\n"
         "    2  Si1/Si: Occupation factor, g         1.000000\n"
         "    3  O1/O2-: Occupation factor, g         0.950000\n"
         "\n Space group: F d -3 m  (No. 227)\n\n Lattice parameters\n"
         "      a          b          c        alpha      beta     gamma\n"
         "     (A)        (A)        (A)       (deg)     (deg)     (deg)\n" +
         lattice + "\n" + latticeSu +
         "\n\n Structure parameters\n g, x, y, and z\n --------------\n"
         " Atom      Site  Sym   El  No     m       g       n         x          y          z        B   Note\n" +
         si + "\n" + siSu + "\n" + o +
         "\n\n Atomic displacement parameters\n ------------------------------\n"
         " Atom  a  b  c  d  e  f   beta11 beta22 beta33 beta12 beta13 beta23  B   g  h  i  j\n"
         " ------------------------------\n" +
         siBeta + "\n       -  -  -  -  -  -   -      -      -      -      -      -      -\n"
         " O1    1  2  3  4  5  6   900    900    900    0      0      0      -    0  0  0  0\n";
}

}  // namespace

// The list is printed by a Fortran program: its numbers may carry a "D"
// exponent, and every form of the number rule reads as the plain list
// does, with blanks, tabs or runs of them between the words. An
// uncertainty 1.2D-04 was once read as 1.2, and a lattice line of long
// numbers was cut short.
TEST_F(KelmorListReader, KelmorListLegalVariantsReadAsThePlainList) {
  const std::string plain = RefinedList(
      "   8.08400    8.08400    8.08400    90.000    90.000    90.000",
      "   0.00012    -          -          -         -         -",
      " Si1        8a   -43m  Si   1   8.0   1.000     8.0   0.125000   0.125000   0.125000    0.45  ok",
      "            -    -     -    0.00001 0.00002 0.00003",
      " O1        32e   .3m   O    2  32.0   0.950    30.4   0.261000   0.261000   0.261000    0.52  ok",
      " Si1   1  2  3  4  5  6   1100   1200   1300   10     20     30     0.45 0  0  0  0");
  const std::string pad(18, ' ');
  const struct {
    const char *name;
    std::string text;
  } variants[] = {
      {"Fortran exponents",
       RefinedList("   8.084D0    0.8084D+01    80.84D-1    9.0D1    90.000    9D1",
                   "   1.2D-04    -          -          -         -         -",
                   " Si1        8a   -43m  Si   1   8.0   1.0D0     8.0   1.25D-01   0.125D0   1.25E-1    4.5D-01  ok",
                   "            -    -     -    1D-05 2D-5 3.0D-05",
                   " O1        32e   .3m   O    2  32.0   9.5D-1    30.4   0.261000   2.61D-1   0.261000    0.52  ok",
                   " Si1   1  2  3  4  5  6   1.1D3   1200   1300   1D1     20     30     4.5D-1 0  0  0  0")},
      {"e exponents and integers",
       RefinedList("   8.084e0    0.8084E+01    80.84e-1    90    90    9e1",
                   "   1.2e-04    -          -          -         -         -",
                   " Si1        8a   -43m  Si   1   8   1     8   1.25e-01   0.125E0   1.25E-1    4.5e-01  ok",
                   "            -    -     -    1e-05 2E-5 3.0e-05",
                   " O1        32e   .3m   O    2  32.0   0.950    30.4   0.261000   0.261000   0.261000    0.52  ok",
                   " Si1   1  2  3  4  5  6   1100   1200   1300   10     20     30     0.45 0  0  0  0")},
      {"many digits",
       RefinedList(pad + "8.084000000000000" + pad + "8.084000000000000" + pad + "8.084000000000000" + pad +
                       "90.00000000000000" + pad + "90.00000000000000" + pad + "90.00000000000000",
                   "   0.000120000000000    -          -          -         -         -",
                   " Si1        8a   -43m  Si   1   8.0   1.000     8.0   0.1250000000000   0.1250000000000   "
                   "0.1250000000000    0.4500000000000  ok",
                   "            -    -     -    0.00001 0.00002 0.00003",
                   " O1        32e   .3m   O    2  32.0   0.950    30.4   0.261000   0.261000   0.261000    0.52  ok",
                   " Si1   1  2  3  4  5  6   1100   1200   1300   10     20     30     0.45 0  0  0  0")},
      {"signs and no leading zero",
       RefinedList("   +8.08400    8.08400    +8.08400    +90    90.    +90.000",
                   "   .00012    -          -          -         -         -",
                   " Si1        8a   -43m  Si   1   8.0   +1.000     8.0   .125   +.125   +0.125    .45  ok",
                   "            -    -     -    .00001 +.00002 .00003",
                   " O1        32e   .3m   O    2  32.0   .950    30.4   +.261   .261   .261    +.52  ok",
                   " Si1   1  2  3  4  5  6   +1100   1200   1300   +10     20     30     .45 0  0  0  0")},
      {"tabs",
       RefinedList("\t8.08400\t8.08400\t8.08400\t90.000\t90.000\t90.000", "\t0.00012\t-\t-\t-\t-\t-",
                   "\tSi1\t8a\t-43m\tSi\t1\t8.0\t1.000\t8.0\t0.125000\t0.125000\t0.125000\t0.45\tok",
                   "\t-\t-\t-\t0.00001\t0.00002\t0.00003",
                   "\tO1\t32e\t.3m\tO\t2\t32.0\t0.950\t30.4\t0.261000\t0.261000\t0.261000\t0.52\tok",
                   "\tSi1\t1\t2\t3\t4\t5\t6\t1100\t1200\t1300\t10\t20\t30\t0.45\t0\t0\t0\t0")},
  };
  List want(Text{plain}, 0);
  ASSERT_EQ(want.result, 0);
  ASSERT_EQ(want.phase().sites_.size(), 2u);
  ASSERT_NEAR(want.phase().cell_.cellEsd_[0], 0.00012, 1e-9);
  for (const auto &v : variants) {
    SCOPED_TRACE(v.name);
    IO::ClearReadProblem();
    List r(Text{v.text}, 0);
    EXPECT_EQ(r.result, 0) << IO::ReadProblem();
    const Crystal &p = r.phase(), &w = want.phase();
    for (int k = 0; k < 6; k++) {
      EXPECT_FLOAT_EQ(p.cell_.cellParam_[k], w.cell_.cellParam_[k]) << k;
      EXPECT_NEAR(p.cell_.cellEsd_[k], w.cell_.cellEsd_[k], 1e-9) << k;
    }
    EXPECT_EQ(p.cell_.spgNumber_, 227);
    EXPECT_EQ(p.sites_.size(), w.sites_.size());
    for (unsigned long i = 0; i < p.sites_.size() && i < w.sites_.size(); i++) {
      const XSite &a = *p.sites_[i], &b = *w.sites_[i];
      EXPECT_STREQ(a.label_, b.label_);
      EXPECT_EQ(a.wyckoff_, b.wyckoff_);
      EXPECT_FLOAT_EQ(a.occupancy_, b.occupancy_) << i;
      EXPECT_FLOAT_EQ(a.isoDisp_, b.isoDisp_) << i;
      for (int k = 0; k < 3; k++) {
        EXPECT_FLOAT_EQ(a.xyz_[k], b.xyz_[k]) << i << " " << k;
        EXPECT_NEAR(a.xyzEsd_[k], b.xyzEsd_[k], 1e-9) << i << " " << k;
      }
      for (int k = 0; k < 6; k++) EXPECT_FLOAT_EQ(a.aniso_[k], b.aniso_[k]) << i << " " << k;
    }
  }
}

// NMODE = 1 in the echoed input lets the lattice be read before the space
// group line, however the blanks around its "=" are written: "NMODE=1"
// once went unseen, and the list was refused for want of a lattice.
TEST_F(KelmorListReader, KelmorListModeSwitchInAnySpacing) {
  const std::string body =
      " Phase #1\n Information on profile and structure parameters\n ----\n"
      "    1  Scale factor, s                      1.0E-05\n"
      "    2  Na1/Na+: Occupation factor, g        1.000000\n\n Lattice parameters\n a b c\n (A)\n"
      "   5.64000    5.64000    5.64000    90.000    90.000    90.000\n   -  -  -  -  -  -\n"
      "\n Space group: F m -3 m  (No. 225)\n\n Structure parameters\n g, x, y, and z\n --------------\n"
      " Atom      Site  Sym   El  No     m       g       n         x          y          z        B   Note\n"
      " Na1        4a   m-3m  Na   1   4.0   1.000     4.0   0.000000   0.000000   0.000000    0.25  ok\n";
  const struct {
    const char *line;
    bool read;
  } cases[] = {{"NMODE = 1: simulation", true},   {"NMODE=1: simulation", true},
               {" NMODE  =\t1! simulation", true}, {"NMODE = 0! refinement", false},
               {"NMODE = 10", false},             {"NMODE = 1.5", false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    IO::ClearReadProblem();
    List r(Text{std::string(c.line) + "\n" + body}, 0);
    EXPECT_EQ(r.result, c.read ? 0 : -1) << IO::ReadProblem();
    if (c.read) {
      EXPECT_FLOAT_EQ(r.phase().cell_.cellParam_[0], 5.64f);
    }
  }
  IO::ClearReadProblem();
}

// A value or uncertainty that starts a number but is none is refused with
// its line: such words were once read up to the damage ("0.125x" as
// 0.125), or an uncertainty left out.
TEST_F(KelmorListReader, KelmorListDamagedNumbersAreRefused) {
  const std::string lattice = "   8.08400    8.08400    8.08400    90.000    90.000    90.000";
  const std::string su = "   0.00012    -          -          -         -         -";
  const std::string si =
      " Si1        8a   -43m  Si   1   8.0   1.000     8.0   0.125000   0.125000   0.125000    0.45  ok";
  const std::string siSu = "            -    -     -    0.00001 0.00002 0.00003";
  const std::string o =
      " O1        32e   .3m   O    2  32.0   0.950    30.4   0.261000   0.261000   0.261000    0.52  ok";
  const std::string beta = " Si1   1  2  3  4  5  6   1100   1200   1300   10     20     30     0.45 0  0  0  0";
  const struct {
    std::string text;
    const char *shown;
  } cases[] = {
      {RefinedList("   8.08400    8.08400x    8.08400    90.000    90.000    90.000", su, si, siSu, o, beta),
       "Line 13: the lattice parameters"},
      {RefinedList(lattice, "   0.00012    1.2.3          -          -         -         -", si, siSu, o, beta),
       "Line 14: the uncertainty \"1.2.3\""},
      {RefinedList(lattice, su, " Si1  8a -43m Si 1 8.0 1.000 8.0 0.125x 0.125 0.125 0.45 ok", siSu, o, beta),
       "Line 20: the structure parameters hold no readable row for site Si1"},
      {RefinedList(lattice, su, si, "            -    -     -    0.00001 0.00002x 0.00003", o, beta),
       "Line 21: the uncertainty \"0.00002x\""},
      {RefinedList(lattice, su, si, siSu, o,
                   " Si1   1  2  3  4  5  6   1100   1200x   1300   10  20  30  0.45 0  0  0  0"),
       "Line 28: the displacement parameters of Si1"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    IO::ClearReadProblem();
    List r(Text{c.text}, 0);
    EXPECT_EQ(r.result, -1);
    EXPECT_NE(IO::ReadProblem().find(c.shown), std::string::npos) << IO::ReadProblem();
  }
  IO::ClearReadProblem();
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
