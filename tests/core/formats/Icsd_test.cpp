// Text files of the inorganic structure database in both layouts: the
// hand-made fixtures and the record rules on small files.
#include <gtest/gtest.h>

#include <string>

#include "core/formats/IcsdRead.h"
#include "core/formats/SimTestUtil.h"
#include "core/util/IO.h"

namespace {

using simtest::SceneHolder;

std::string DbFixture(const std::string &name) {
  return std::string(NORIX_TEST_DATA_DIR) + "formats/db/" + name;
}

class IcsdTest : public simtest::SimTest {
 protected:
  int Read(const std::string &text, SceneHolder &h) {
    return simtest::ReadFromText(text, readICSDstream, *h.scene);
  }
};

TEST_F(IcsdTest, KeywordLayout) {
  SceneHolder h(kFormatIcsd);
  ASSERT_EQ(readICSDfile(DbFixture("keyword.ics"), *h.scene), 0);
  const Crystal &p = h.phase();
  EXPECT_EQ(p.title_, "Mg Al2 O4");
  for (int k = 0; k < 3; k++) {
    EXPECT_FLOAT_EQ(p.cell_.cellParam_[k], 8.0832f);
    EXPECT_NEAR(p.cell_.cellEsd_[k], 0.0002, 1e-9);
    EXPECT_FLOAT_EQ(p.cell_.cellParam_[k + 3], 90.0f);
  }
  // F d -3 m has two origin choices: the second is taken.
  EXPECT_EQ(p.cell_.spgNumber_, 227);
  EXPECT_EQ(p.cell_.setting_, 2);
  ASSERT_EQ(p.sites_.size(), 3u);
  const char *labels[3] = {"Mg1", "Al1", "O1"};
  const char wyckoff[3] = {'a', 'd', 'e'};
  const float charge[3] = {2, 3, -2};
  for (unsigned long i = 0; i < 3; i++) {
    EXPECT_STREQ(p.sites_[i]->label_, labels[i]);
    EXPECT_EQ(p.sites_[i]->wyckoff_, wyckoff[i]);
    EXPECT_FLOAT_EQ(p.sites_[i]->charge_, charge[i]);
  }
  EXPECT_FLOAT_EQ(p.sites_[0]->xyz_[0], 0.125f);
  EXPECT_FLOAT_EQ(p.sites_[0]->xyzEsd_[0], 0.0f);
  EXPECT_FLOAT_EQ(p.sites_[1]->occupancy_, 0.95f);
  EXPECT_FLOAT_EQ(p.sites_[2]->xyz_[1], 0.2624f);
  EXPECT_NEAR(p.sites_[2]->xyzEsd_[1], 0.0012, 1e-8);
  EXPECT_FLOAT_EQ(p.sites_[2]->occupancy_, 1.0f);  // no occupancy word
  // ITF lines give the isotropic B in site order.
  EXPECT_EQ(p.isoIsB_, 1);
  EXPECT_FLOAT_EQ(p.sites_[1]->isoDisp_, 0.38f);
  // Anisotropic U lines, each followed by a line that is passed over; the
  // file ends right after the last parameter line.
  EXPECT_EQ(p.anisoPresent_, 1);
  EXPECT_EQ(p.anisoKind_, 0);
  EXPECT_FLOAT_EQ(p.sites_[0]->aniso_[2], 0.0059f);
  EXPECT_FLOAT_EQ(p.sites_[1]->aniso_[5], -0.0003f);
  EXPECT_FLOAT_EQ(p.sites_[2]->aniso_[3], 0.0004f);
}

TEST_F(IcsdTest, LabelledLayout) {
  SceneHolder h(kFormatIcsd);
  ASSERT_EQ(readICSDfile(DbFixture("labelled.ics"), *h.scene), 0);
  const Crystal &p = h.phase();
  EXPECT_EQ(p.title_, "Na Cl");
  EXPECT_FLOAT_EQ(p.cell_.cellParam_[0], 5.6402f);
  EXPECT_NEAR(p.cell_.cellEsd_[0], 0.0003, 1e-9);
  EXPECT_EQ(p.cell_.spgNumber_, 225);
  ASSERT_EQ(p.sites_.size(), 2u);
  EXPECT_STREQ(p.sites_[0]->label_, "Na1");
  EXPECT_EQ(p.sites_[1]->wyckoff_, 'b');
  EXPECT_FLOAT_EQ(p.sites_[1]->charge_, -1.0f);
  EXPECT_FLOAT_EQ(p.sites_[1]->occupancy_, 0.98f);
  EXPECT_FLOAT_EQ(p.sites_[0]->isoDisp_, 1.53f);
  EXPECT_EQ(p.isoIsB_, 1);
  EXPECT_EQ(p.anisoPresent_, 1);
  EXPECT_EQ(p.anisoKind_, 0);
  EXPECT_FLOAT_EQ(p.sites_[0]->aniso_[0], 0.019f);
  EXPECT_FLOAT_EQ(p.sites_[0]->aniso_[5], 0.003f);
  // Reading stops at *end: the line after it changes nothing.
  EXPECT_FLOAT_EQ(p.sites_[1]->aniso_[0], 0.015f);
}

TEST_F(IcsdTest, LayoutChoiceAndAtomLines) {
  // "*data for" anywhere in the first line selects the labelled layout.
  SceneHolder labelled(kFormatIcsd);
  ASSERT_EQ(Read("xx *data for 1\nSpace Group P 1\nAtom # OX SITE x y z SOF H\n"
                 " Si 1 +4 1 a 0.1 0.2 0.3 1 0\n*end\n",
                 labelled),
            0);
  ASSERT_EQ(labelled.phase().sites_.size(), 1u);
  EXPECT_EQ(labelled.phase().title_, "ICSD file");
  // No ITF column: the isotropic parameter is 0.
  EXPECT_FLOAT_EQ(labelled.site(0).isoDisp_, 0.0f);
  EXPECT_FLOAT_EQ(labelled.site(0).xyz_[2], 0.3f);

  SceneHolder keyword(kFormatIcsd);
  ASSERT_EQ(Read("CELL a=5 b=6 c=7 al=90 be=101 ga=90\nSGR  P 21/c (14) - monoclinic\nPARM Atom__No OxStat Wyck X Y Z\n"
                 "  O   2  -2.000 4b   0.5  0.5  0.5\n"
                 "  S   1   6.000 4e   1/3  0.3214(12)  2/3\n",
                 keyword),
            0);
  EXPECT_EQ(keyword.phase().cell_.spgNumber_, 14);
  ASSERT_EQ(keyword.phase().sites_.size(), 2u);
  const XSite &o = keyword.site(0);
  EXPECT_STREQ(o.label_, "O2");
  EXPECT_FLOAT_EQ(o.charge_, -2.0f);
  EXPECT_EQ(o.wyckoff_, 'b');
  EXPECT_FLOAT_EQ(o.occupancy_, 1.0f);
  const XSite &s = keyword.site(1);
  EXPECT_NEAR(s.xyz_[0], 1.0 / 3, 1e-7);
  EXPECT_FLOAT_EQ(s.xyzEsd_[0], 0.0f);
  EXPECT_FLOAT_EQ(s.xyz_[1], 0.3214f);
  EXPECT_NEAR(s.xyzEsd_[1], 0.0012, 1e-9);
}

// What a read gives, for comparing two reads field by field.
void ExpectSameRead(const Crystal &p, const Crystal &w) {
  EXPECT_EQ(p.title_, w.title_);
  for (int k = 0; k < 6; k++) {
    EXPECT_FLOAT_EQ(p.cell_.cellParam_[k], w.cell_.cellParam_[k]) << k;
    EXPECT_NEAR(p.cell_.cellEsd_[k], w.cell_.cellEsd_[k], 1e-9) << k;
  }
  EXPECT_EQ(p.cell_.spgNumber_, w.cell_.spgNumber_);
  EXPECT_EQ(p.cell_.setting_, w.cell_.setting_);
  EXPECT_EQ(p.isoIsB_, w.isoIsB_);
  EXPECT_EQ(p.anisoPresent_, w.anisoPresent_);
  EXPECT_EQ(p.sites_.size(), w.sites_.size());
  for (unsigned long i = 0; i < p.sites_.size() && i < w.sites_.size(); i++) {
    const XSite &a = *p.sites_[i], &b = *w.sites_[i];
    EXPECT_STREQ(a.label_, b.label_);
    EXPECT_EQ(a.wyckoff_, b.wyckoff_);
    EXPECT_FLOAT_EQ(a.charge_, b.charge_);
    EXPECT_FLOAT_EQ(a.occupancy_, b.occupancy_);
    EXPECT_FLOAT_EQ(a.isoDisp_, b.isoDisp_);
    for (int k = 0; k < 3; k++) {
      EXPECT_FLOAT_EQ(a.xyz_[k], b.xyz_[k]) << i << " " << k;
      EXPECT_NEAR(a.xyzEsd_[k], b.xyzEsd_[k], 1e-9) << i << " " << k;
    }
    for (int k = 0; k < 6; k++) EXPECT_FLOAT_EQ(a.aniso_[k], b.aniso_[k]) << i << " " << k;
  }
}

// Records with any run of blanks or tabs between and after their words,
// and numbers in every form of the number rule, read as the plain file
// does, in both layouts. A cell line of long numbers was once cut to five
// values, or its last one cut short ("gamma=9.00e1" read as 9); labels
// with more blanks or a tab ("Unit   Cell") were passed over.
TEST_F(IcsdTest, LegalVariantsReadAsThePlainFile) {
  const std::string keyword =
      "FORM Mg Al2 O4\nCELL a=8.0832 b=8.0832 c=8.0832 alpha=90.0 beta=90.0 gamma=90.0\n"
      "SGR  F d -3 m Z (227) - cubic\nPARM Atom__No OxStat Wyck -----X----- -----Y----- -----Z----- -SOF-\n"
      "  Mg  1   2.000 8a     1/8         1/8         1/8\n"
      "  O   1  -2.000 32e    0.2624(12)  0.2624(12)  0.2624(12)  0.95(1)\nITF  Mg  1 B=0.45\nITF  O   1 B=0.52\n";
  const std::string labelled =
      "*data for ICSD #  99902\nStructured  Na Cl\nUnit Cell 5.6402 5.6402 5.6402 90. 90. 90.\n"
      "Space Group F m -3 m\nSG Number 225\nAtom # OX SITE x y z SOF H ITF(B)\n Na 1 +1 4 a 0 0 0 1. 0 1.53\n"
      " Cl 1 -1 4 b 0.5 0.5 0.5 0.98(2) 0 1.21\nLbl Type U11 U22 U33 U12 U13 U23\n"
      "Na1 Na+1 0.019 0.018 0.017 0.001 0.002 0.003\n*end\n";
  const struct {
    const char *name;
    const std::string *plain;
    std::string text;
  } variants[] = {
      {"keyword: runs of blanks", &keyword,
       "FORM     Mg Al2 O4   \nCELL    a=8.0832   b=8.0832  c=8.0832    alpha=90.0  beta=90.0   gamma=90.0  \n"
       "SGR     F   d  -3   m  Z (227) - cubic\nPARM    Atom__No   OxStat Wyck\n"
       "  Mg    1      2.000   8a   1/8    1/8    1/8   \n  O  1 -2.000 32e 0.2624(12) 0.2624(12) 0.2624(12) 0.95(1)\n"
       "ITF    Mg  1    B=0.45\nITF  O   1 B=0.52\n"},
      {"keyword: tabs", &keyword,
       "FORM\tMg Al2 O4\nCELL\ta=8.0832\tb=8.0832\tc=8.0832\talpha=90.0\tbeta=90.0\tgamma=90.0\n"
       "SGR\tF d -3 m Z (227) - cubic\nPARM\tAtom__No\tOxStat\tWyck\n\tMg\t1\t2.000\t8a\t1/8\t1/8\t1/8\n"
       "\tO\t1\t-2.000\t32e\t0.2624(12)\t0.2624(12)\t0.2624(12)\t0.95(1)\nITF\tMg\t1\tB=0.45\n"
       "ITF\tO\t1\tB=0.52\n"},
      {"keyword: exponents", &keyword,
       "FORM Mg Al2 O4\nCELL a=8.08320e0 b=0.808320E1 c=80.8320e-1 alpha=9.00e1 beta=9.00e1  gamma=9.00e1\n"
       "SGR  F d -3 m Z (227) - cubic\nPARM Atom__No OxStat Wyck\n  Mg  1   2.0e0 8a     1/8         1/8         1/8\n"
       "  O   1  -2.0E0 32e    2.624e-1(12)  2.624E-1(12)  0.2624e0(12)  9.5e-1(1)\nITF  Mg  1 B=4.5e-1\n"
       "ITF  O   1 B=5.2E-1\n"},
      {"keyword: integers and many digits", &keyword,
       "FORM Mg Al2 O4\nCELL a=8.083200000000 b=8.083200000000 c=8.083200000000 alpha=90.00000000000 "
       "beta=90 gamma=90.00000000000\nSGR  F d -3 m Z (227) - cubic\nPARM Atom__No OxStat Wyck\n"
       "  Mg  1   2 8a     0.1250000000000 0.1250000000000 0.1250000000000\n"
       "  O   1  -2 32e    0.2624(12)  0.2624(12)  0.2624(12)  0.95(1)\nITF  Mg  1 B=0.4500000000000\n"
       "ITF  O   1 B=0.52\n"},
      {"keyword: blanks around the = of the cell values, and bare values", &keyword,
       "FORM Mg Al2 O4\nCELL a = 8.0832 b =8.0832 c= 8.0832 alpha\t=\t90.0 90.0 90\n"
       "SGR  F d -3 m Z (227) - cubic\nPARM Atom__No OxStat Wyck\n  Mg  1   2.000 8a     1/8  1/8  1/8\n"
       "  O   1  -2.000 32e    0.2624(12)  0.2624(12)  0.2624(12)  0.95(1)\nITF  Mg  1 B = 0.45\nITF  O   1 B\t=0.52\n"},
      {"keyword: signs and no leading zero", &keyword,
       "FORM Mg Al2 O4\nCELL a=+8.0832 b=8.0832 c=+8.0832 alpha=+90 beta=90. gamma=+90.0\n"
       "SGR  F d -3 m Z (227) - cubic\nPARM Atom__No OxStat Wyck\n  Mg  +1   +2.000 8a     1/8  1/8  1/8\n"
       "  O   1  -2.000 32e    .2624(12)  +.2624(12)  +0.2624(12)  .95(1)\nITF  Mg  1 B=+.45\nITF  O   1 B=.52\n"},
      {"labelled: runs of blanks", &labelled,
       "*data for ICSD #  99902\nStructured     Na Cl   \nUnit   Cell    5.6402   5.6402  5.6402   90.  90.  90.\n"
       "Space    Group   F m -3 m\nSG   Number    225\nAtom   #  OX  SITE x y z SOF H ITF(B)\n"
       " Na   1  +1   4  a  0   0  0   1.  0   1.53\n Cl 1 -1 4 b 0.5 0.5 0.5 0.98(2) 0 1.21\n"
       "Lbl    Type U11 U22 U33 U12 U13 U23\nNa1   Na+1   0.019  0.018 0.017   0.001 0.002  0.003\n*end\n"},
      {"labelled: tabs", &labelled,
       "*data for ICSD #  99902\nStructured\tNa Cl\nUnit\tCell\t5.6402\t5.6402\t5.6402\t90.\t90.\t90.\n"
       "Space\tGroup\tF m -3 m\nSG\tNumber\t225\nAtom\t#\tOX\tSITE x y z SOF H ITF(B)\n"
       "\tNa\t1\t+1\t4\ta\t0\t0\t0\t1.\t0\t1.53\n\tCl\t1\t-1\t4\tb\t0.5\t0.5\t0.5\t0.98(2)\t0\t1.21\n"
       "Lbl\tType\tU11\nNa1\tNa+1\t0.019\t0.018\t0.017\t0.001\t0.002\t0.003\n*end\n"},
      {"labelled: exponents", &labelled,
       "*data for ICSD #  99902\nStructured  Na Cl\nUnit Cell 5.6402e0 0.56402E1 56.402e-1 9.0e1 9e1 90.e0\n"
       "Space Group F m -3 m\nSG Number 225\nAtom # OX SITE x y z SOF H ITF(B)\n"
       " Na 1 +1 4 a 0e0 0E0 0e+0 1e0 0 1.53e0\n Cl 1 -1 4 b 5e-1 0.5E0 50e-2 9.8e-1(2) 0 1.21E0\n"
       "Lbl Type U11 U22 U33 U12 U13 U23\nNa1 Na+1 1.9e-2 1.8E-2 0.17e-1 1e-3 2e-3 3E-3\n*end\n"},
      {"labelled: integers and many digits", &labelled,
       "*data for ICSD #  99902\nStructured  Na Cl\nUnit Cell   5.6402000000000   5.6402000000000   "
       "5.6402000000000   90.000000000000   90.000000000000   90\nSpace Group F m -3 m\nSG Number 225\n"
       "Atom # OX SITE x y z SOF H ITF(B)\n Na 1 1 4 a 0 0 0 1 0 1.530000000000000\n"
       " Cl 1 -1 4 b 0.5000000000000 0.5000000000000 0.5000000000000 0.98(2) 0 1.21\n"
       "Lbl Type U11 U22 U33 U12 U13 U23\nNa1 Na+1 0.019000000000 0.018000000000 0.017 0.001 0.002 0.003\n*end\n"},
      {"labelled: signs and no leading zero", &labelled,
       "*data for ICSD #  99902\nStructured  Na Cl\nUnit Cell +5.6402 5.6402 +5.6402 +90 90. +90.0\n"
       "Space Group F m -3 m\nSG Number 225\nAtom # OX SITE x y z SOF H ITF(B)\n"
       " Na 1 +1 4 a -0 +0 0. +1. 0 +1.53\n Cl 1 -1 4 b .5 +.5 +0.5 .98(2) 0 1.21\n"
       "Lbl Type U11 U22 U33 U12 U13 U23\nNa1 Na+1 .019 +.018 0.017 .001 +.002 .003\n*end\n"},
  };
  SceneHolder wantKeyword(kFormatIcsd), wantLabelled(kFormatIcsd);
  ASSERT_EQ(Read(keyword, wantKeyword), 0);
  ASSERT_EQ(Read(labelled, wantLabelled), 0);
  ASSERT_EQ(wantKeyword.phase().sites_.size(), 2u);
  ASSERT_EQ(wantLabelled.phase().sites_.size(), 2u);
  ASSERT_EQ(wantKeyword.phase().title_, "Mg Al2 O4");
  ASSERT_EQ(wantLabelled.phase().title_, "Na Cl");
  for (const auto &v : variants) {
    SCOPED_TRACE(v.name);
    SceneHolder h(kFormatIcsd);
    IO::ClearReadProblem();
    EXPECT_EQ(Read(v.text, h), 0) << IO::ReadProblem();
    ExpectSameRead(h.phase(), (v.plain == &keyword ? wantKeyword : wantLabelled).phase());
  }
}

// A record's keyword or label is whole words at the start of its line: one
// inside a title is none ("TF" in a name once opened the table of
// anisotropic parameters). A damaged number is refused naming its line,
// with tabs between the words as with blanks.
TEST_F(IcsdTest, KeywordsAreWholeWordsAndDamagedWordsAreRefused) {
  SceneHolder h(kFormatIcsd);
  ASSERT_EQ(Read("NAME Salt of TFA CELL\nCELL a=5 b=6 c=7 al=90 be=90 ga=90\nSGR  P 1\n"
                 "PARM Atom__No OxStat Wyck X Y Z\n  O   2  -2.000 4b   0.5  0.5  0.5\n  Na  1  1 1a  0 0 0\n",
                 h),
            0);
  ASSERT_EQ(h.phase().sites_.size(), 2u);
  EXPECT_EQ(h.phase().anisoPresent_, 0);
  EXPECT_FLOAT_EQ(h.site(1).xyz_[0], 0.0f);

  const std::string kw = "SGR  P 1\nPARM Atom__No OxStat Wyck X Y Z\n  O 1 -2 4a 0 0 0\n";
  const struct {
    std::string text;
    const char *shown;
  } cases[] = {
      {"CELL\ta=5\tb=5\tc=5.5.5\tal=90 be=90 ga=90\n" + kw, "Line 1: the value \"5.5.5\""},
      {"CELL a=5 b=5 c=5 alpha=9.00e1x beta=90 gamma=90\n" + kw, "Line 1: the value \"9.00e1x\""},
      {"CELL a=5 b=5 c=5 alpha=90 beta=90 gamma=1D2\n" + kw, "Line 1: the value \"1D2\""},
      {"CELL a=5 b=5 c=5 alpha=90 beta=90 gamma=\n" + kw, "Line 1: the CELL line gives no value after \"gamma=\""},
      {"*data for 1\nUnit\tCell\t5.6 5.6 5.6x 90 90 90\nSpace Group P 1\n", "Line 2: the value \"5.6x\""},
      {"SGR  P 1\nPARM Atom__No OxStat Wyck X Y Z\n\tO\t1\t-2\t4a\t0\t0x1p-2\t0\n", "Line 3: the value \"0x1p-2\""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    SceneHolder d(kFormatIcsd);
    IO::ClearReadProblem();
    EXPECT_EQ(Read(c.text, d), -1);
    EXPECT_NE(IO::ReadProblem().find(c.shown), std::string::npos) << IO::ReadProblem();
  }
  IO::ClearReadProblem();
}

TEST_F(IcsdTest, AnisotropicTableEndsAtAnUnknownLabel) {
  SceneHolder h(kFormatIcsd);
  ASSERT_EQ(Read("*data for 3\nSpace Group P 1\nAtom # OX SITE x y z SOF H\n"
                 " Si 1 +4 1 a 0.1 0.2 0.3 1 0\n"
                 " O 1 -2 1 a 0.4 0.5 0.6 1 0\n"
                 "Lbl Type B11 B22 B33 B12 B13 B23\n"
                 "Si1 Si 1 2 3 0 0 0\n"
                 "Xx9 Xx 7 7 7 7 7 7\n"
                 "O1 O 4 5 6 0 0 0\n*end\n",
                 h),
            0);
  EXPECT_EQ(h.phase().anisoKind_, 1);
  EXPECT_FLOAT_EQ(h.site(0).aniso_[2], 3.0f);
  EXPECT_FLOAT_EQ(h.site(1).aniso_[0], 0.0f);
}

TEST_F(IcsdTest, SymbolsAndFailures) {
  struct Case {
    const char *text;
    int result, number, setting;
  };
  const Case cases[] = {
      // A fourth part "1" is dropped; settings come from the symbol.
      {"SGR  P 1 21 1\n", 0, 4, 1},
      {"CELL a=5 b=5 c=14 al=90 be=90 ga=120\nSGR  R -3 m H\n", 0, 166, 1},
      {"SGR  F m -3 m (225)\n", 0, 225, 1},
      {"SGR  P n -3 n\n", 0, 222, 2},
      {"SGR  Q 9 9 9\n", -1, 0, 1},
      // A part longer than the symbol field holds is cut, not overrun.
      {"SGR  PPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPP 2\n", -1, 0, 1},
  };
  const std::string atoms = "PARM Atom__No OxStat Wyck X Y Z\n  O   1  -2.000 4a 0.1 0.2 0.3\n";
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    SceneHolder h(kFormatIcsd);
    ASSERT_EQ(Read(c.text + atoms, h), c.result);
    EXPECT_EQ(h.phase().cell_.spgNumber_, c.number);
    if (c.result == 0) {
      EXPECT_EQ(h.phase().cell_.setting_, c.setting);
    }
  }
  // A cell value, coordinate or occupancy that is no finite number makes
  // the file damaged, in both layouts; such values were once left out, so
  // that the default cell and coordinates stood in for them.
  const std::string notFinite[] = {
      std::string("CELL a=1e308(2) b=5 c=5 al=90 be=90 ga=90\nSGR  P 1\n") + atoms,
      std::string("CELL a=5 b=nan c=5 al=90 be=90 ga=90\nSGR  P 1\n") + atoms,
      "SGR  P 1\nPARM Atom__No OxStat Wyck X Y Z\n  O   1  -2.000 4a 0.1 1e308(12) 0.3\n",
      "SGR  P 1\nPARM Atom__No OxStat Wyck X Y Z SOF\n  O   1  -2.000 4a 0.1 0.2 0.3 nan\n",
      "*data for ICSD #  1\nUnit Cell 5.6(3) 5.6 1e308 90. 90. 90.\nSpace Group P 1\n"
      "Atom # OX SITE x y z SOF H\n O 1 -2 1 a 0 0 0 1. 0\n",
      "*data for ICSD #  1\nUnit Cell 5.6 5.6 5.6 90. 90. 90.\nSpace Group P 1\n"
      "Atom # OX SITE x y z SOF H\n O 1 -2 1 a 0 nan 0 1. 0\n",
      // Numbers are decimal: "0x1p2" was a cell length of 4.
      std::string("CELL a=0x1p2 b=5 c=5 al=90 be=90 ga=90\nSGR  P 1\n") + atoms,
      "SGR  P 1\nPARM Atom__No OxStat Wyck X Y Z\n  O   1  -2.000 4a 0.1 0x1p-2(12) 0.3\n",
  };
  for (const std::string &text : notFinite) {
    SCOPED_TRACE(text);
    SceneHolder h(kFormatIcsd);
    IO::ClearReadProblem();
    EXPECT_EQ(Read(text, h), -1);
    EXPECT_NE(IO::ReadProblem().find("not a finite number"), std::string::npos);
  }
  // An atom line cut inside its coordinates was once passed over, so that
  // the file read without that atom.
  SceneHolder cut(kFormatIcsd);
  IO::ClearReadProblem();
  EXPECT_EQ(Read(std::string("SGR  P 1\n") + atoms + "  Al  1   3.000 4a  0.2624(1\n", cut), -1);
  EXPECT_NE(IO::ReadProblem().find("ends before its z"), std::string::npos);
  IO::ClearReadProblem();
  // A word of an atom, cell, ITF or parameter line that is not the number
  // it must be, or a line a value short, is refused with its line: such
  // values were once kept from before or the line passed over.
  const std::string kw = "SGR  P 1\nPARM Atom__No OxStat Wyck X Y Z\n";
  const std::string lab = "*data for ICSD #  1\nSpace Group P 1\nAtom # OX SITE x y z SOF H\n";
  const struct {
    std::string text;
    const char *shown;
  } damaged[] = {
      {kw + "  O   1  -2.000 4a abc 0.2 0.3\n", "abc"},
      {kw + "  O   1  -2.000 4a 0.1 --0.0 0.3\n", "--0.0"},
      {kw + "  O   1  -2.000 4a 0.1 0.2 +-0.5\n", "+-0.5"},
      {kw + "  O   x  -2.000 4a 0.1 0.2 0.3\n", "\"x\""},
      {kw + "  O   1  abc 4a 0.1 0.2 0.3\n", "abc"},
      {kw + "  O   1  -2.000\n", "ends before its z"},
      {"CELL a=5 b=5 c=5 al=90 be=90\n" + kw + "  O 1 -2 4a 0 0 0\n", "5 of the six"},
      {kw + "  O 1 -2 4a 0 0 0\nITF  O   1 B=abc\n", "abc"},
      {kw + "  O 1 -2 4a 0 0 0\nTF   Atom__No U(1,1)\n  O  1  0.0057 abc 0.0059 0 0 0\n", "abc"},
      {kw + "  O 1 -2 4a 0 0 0\nTF   Atom__No U(1,1)\n  O  1  0.0057 0.0058 0.0059 0 0\n", "5 of the six"},
      {kw + "  O 1 -2 4a 0 0 0\nTF   Atom__No U(1,1)\n  O  .  0.0057 0.0058 0.0059 0 0 0\n", "\".\""},
      {lab + " O 1 -2 1 a 0 0 . 1. 0\n", "\".\""},
      {lab + " O 1 -2 x a 0 0 0 1. 0\n", "\"x\""},
      {lab + " O 1 -2 1 a 0 0 0 1. -\n", "\"-\""},
      {lab + " O 1 -2 1\n", "ends before its z"},
      {"*data for ICSD #  1\nUnit Cell 5.6 5.6 5.6 90. 90.\nSpace Group P 1\n", "5 of the six"},
      {lab + " O 1 -2 1 a 0 0 0 1. 0\nLbl Type U11 U22 U33 U12 U13 U23\nO1 O 1 2 abc 0 0 0\n", "abc"},
      {lab + " O 1 -2 1 a 0 0 0 1. 0\nLbl Type U11 U22 U33 U12 U13 U23\nO1 O 1 2 3\n", "3 of the six"},
  };
  for (const auto &c : damaged) {
    SCOPED_TRACE(c.text);
    SceneHolder h(kFormatIcsd);
    IO::ClearReadProblem();
    EXPECT_EQ(Read(c.text, h), -1);
    EXPECT_NE(IO::ReadProblem().find("Line "), std::string::npos) << IO::ReadProblem();
    EXPECT_NE(IO::ReadProblem().find(c.shown), std::string::npos) << IO::ReadProblem();
  }
  IO::ClearReadProblem();
  // A file that gives no site reads as bad data, known symbol or not.
  const char *const empty[] = {"", "SGR  P 1\n", "random text\n\x01\x02\n"};
  for (const char *text : empty) {
    SceneHolder h(kFormatIcsd);
    EXPECT_EQ(Read(text, h), -1) << text;
  }
}

}  // namespace
