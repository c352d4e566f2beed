// The phase report, the side-panel summary and the choice of decimals for a
// value with an uncertainty, checked against fixed text.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "core/model/Crystal.h"
#include "core/model/IsoNotGiven.h"
#include "core/model/ModelFixtures.h"
#include "core/model/SpaceGroup.h"
#include "core/model/SpaceGroupTestUtil.h"
#include "core/scene/Scene.h"
#include "core/scene/TextSummary.h"
#include "core/util/IO.h"
#include "support/OutputCapture.h"

namespace {

using Capture = OutputCapture;

// The newline is part of the constant, so an expected text that ends a block adds just one more
// "\n" for the blank line after it.
const std::string kSep =
    "====================================================================================\n";

// Multiplicity, letter and site symmetry are written straight into the site, not derived from its
// position. The report tests can therefore fix any combination, even one that the coordinates
// would not give, and check only how it is printed.
XSite *Site(const char *label, const char *symbol, float x, float y, float z, float occ,
            float iso, int mult, char wyckoff, const char *sym) {
  XSite *s = MakeSite(label, symbol, x, y, z);
  s->occupancy_ = occ;
  s->isoDisp_ = iso;
  s->multiplicity_ = (unsigned short)mult;
  s->wyckoff_ = wyckoff;
  // snprintf bounded by the size of the field cuts a long symbol instead of writing past the
  // array, and always ends it with a null.
  std::snprintf(s->siteSymmetry_, sizeof s->siteSymmetry_, "%s", sym);
  return s;
}

// Makes a phase with its cell and, for a number above 0, its space group; 0 leaves the group
// unset. The caller owns the result: it either releases the phase itself or adds it to a scene and
// releases the scene.
Crystal *Phase(const char *title, const float *cell, int number, int setting) {
  Crystal *p = new Crystal(3);
  p->title_ = title;
  for (int k = 0; k < 6; k++) p->cell_.cellParam_[k] = cell[k];
  // Needed even where no atom is drawn: the reported volume follows this matrix and not the six
  // cell parameters, as the left-handed case further down shows.
  p->cell_.SetC2Ortho(p->cell_.cellParam_);
  if (number > 0) {
    // An EXPECT and not an ASSERT, because a fatal assertion returns without a value and so cannot
    // stand in a function that returns a pointer.
    EXPECT_EQ(p->cell_.setSpgNumber(number, setting), number);
    p->cell_.createSymmetryOP();
  }
  return p;
}

class TextSummaryTest : public sgtest::WithTables {};

}  // namespace

// The whole report is compared, so spacing and line order count too. The volume shows the single
// precision of the cell: 5.64 cubed is 179.406144, but the nearest float to 5.64 is slightly
// smaller and gives 179.406131.
TEST_F(TextSummaryTest, CubicPhaseReportAndSummary) {
  static const float nacl[6] = {5.64f, 5.64f, 5.64f, 90, 90, 90};
  Crystal *p = Phase("NaCl", nacl, 225, 1);
  // Uncertainties are not part of the report.
  p->cell_.cellEsd_[0] = p->cell_.cellEsd_[1] = p->cell_.cellEsd_[2] = 0.0003f;
  // Selects the heading of the isotropic column: 1 prints B here, 0 prints U in the monoclinic
  // case.
  p->isoIsB_ = 1;
  p->sites_.add(Site("Na1", "Na", 0, 0, 0, 1, 0.8f, 4, 'a', "m-3m"));
  p->sites_.add(Site("Cl1", "Cl", 0.5f, 0.5f, 0.5f, 1, 1.1f, 4, 'b', "m-3m"));
  {
    Capture cap;
    print_out_result(*p);
    EXPECT_EQ(Capture::out(),
              kSep +
                  "Title               NaCl\n"
                  "\n"
                  "Lattice type        F\n"
                  "Space group name    F m -3 m\n"
                  "Space group number  225\n"
                  "Setting number      1\n"
                  "\n"
                  "Lattice parameters\n"
                  "\n"
                  "   a        b        c       alpha    beta     gamma\n"
                  " 5.64000  5.64000  5.64000  90.0000  90.0000  90.0000\n"
                  "\n"
                  "Unit-cell volume = 179.406131 Å^3\n"
                  "\n"
                  "Structure parameters\n"
                  "\n"
                  "                       x          y          z          Occ.     B    Site      Sym.\n"
                  "   1 Na  Na1         0.00000    0.00000    0.00000    1.000    0.800    4a      m-3m\n"
                  "   2 Cl  Cl1         0.50000    0.50000    0.50000    1.000    1.100    4b      m-3m\n" +
                  kSep + "\n");
    // The report goes to the output channel alone; nothing may reach the status line or the
    // errors.
    EXPECT_EQ(Capture::status(), "");
    EXPECT_EQ(Capture::err(), "");
  }
  Scene *scene = new Scene(0);
  scene->AddRef();
  p->displayMask_ |= Crystal::SHOW_PHASE;
  // From here the phase is released through the scene, so there is no separate release of p at the
  // end.
  scene->phases_.add(p);
  // Text already in the string must survive: the summary is appended to it. The address check
  // below shows that the returned reference is the caller's own string and not a copy.
  std::string text = "keep\n";
  EXPECT_EQ(&scene->GetTxtSummary(text), &text);
  EXPECT_EQ(text,
            "keep\n"
            "NaCl\n"
            "Space Group: F m -3 m  (#225-1)\n"
            "a =  5.64000 Å      α = 90.0000°\n"
            "b =  5.64000 Å      β = 90.0000°\n"
            "c =  5.64000 Å      γ = 90.0000°\n"
            "V = 179.4061 Å^3\n"
            "\n");
  // A phase that is not shown adds nothing.
  p->displayMask_ &= ~Crystal::SHOW_PHASE;
  // A fresh string, because the summary appends and the text from above would otherwise hide
  // whether the hidden phase added anything.
  std::string none;
  EXPECT_EQ(scene->GetTxtSummary(none), "");
  Object::Release(scene);
}

// A face with the four corners of a 2 x 3 rectangle (area 6).
Face *RectangleFace(double h, double k, double l, double d, bool withCorners) {
  Form form;
  const double plane[4] = {h, k, l, d};
  Face *f = new Face(0, plane, form);
  f->hkl_[0] = h;
  f->hkl_[1] = k;
  f->hkl_[2] = l;
  f->dist_ = d;
  // Rows of three coordinates. Without corners the array stays empty, which is the case of a face
  // that the report leaves out; with them the area is 2 x 3 = 6, the figure expected in the face
  // table.
  f->vertices_ = ArrVector<float>(3);
  const float corners[4][3] = {{0, 0, 0}, {2, 0, 0}, {2, 3, 0}, {0, 3, 0}};
  if (withCorners)
    for (auto &c : corners) f->vertices_.add(c);
  return f;
}

// Long names must not push the columns apart: the symbol "Abcd" comes out as "Abc" and the label
// "VeryLongLabel12" as its first ten characters. Coordinates outside 0 to 1 (-0.5 and 1.25) are
// printed as given, not brought back into the cell.
TEST_F(TextSummaryTest, MonoclinicPhaseWithFacesCutsLongTexts) {
  static const float cell[6] = {5.1f, 6.2f, 7.3f, 90, 101.5f, 90};
  Crystal *p = Phase("mono", cell, 14, 1);
  p->isoIsB_ = 0;
  p->sites_.add(Site("O1", "O2-", 0.1234f, 0.25f, 0.75f, 0.5f, 0.012f, 4, 'e', "1"));
  p->sites_.add(Site("VeryLongLabel12", "Abcd", -0.5f, 1.25f, 0.0f, 1, 0.5f, 2, 'a', "-1"));
  // Its Miller indices, distance and area make the single row expected under the faces heading;
  // the second face must leave no row at all.
  p->faces_.add(RectangleFace(1, 0, 0, 2.5, true));
  p->faces_.add(RectangleFace(-1, 0, 0, 2.5, false));  // fewer than 3 corners: left out
  Capture cap;
  print_out_result(*p);
  EXPECT_EQ(Capture::out(),
            kSep +
                "Title               mono\n"
                "\n"
                "Lattice type        P\n"
                "Space group name    P 1 21/c 1\n"
                "Space group number  14\n"
                "Setting number      1\n"
                "\n"
                "Lattice parameters\n"
                "\n"
                "   a        b        c       alpha    beta     gamma\n"
                " 5.10000  6.20000  7.30000  90.0000 101.5000  90.0000\n"
                "\n"
                "Unit-cell volume = 226.192095 Å^3\n"
                "\n"
                "Structure parameters\n"
                "\n"
                "                       x          y          z          Occ.     U    Site      Sym.\n"
                "   1 O2- O1          0.12340    0.25000    0.75000    0.500    0.012    4e         1\n"
                "   2 Abc VeryLongLa -0.50000    1.25000    0.00000    1.000    0.500    2a        -1\n" +
                kSep + "\n" +
                "Faces of crystal shape\n"
                "  (  h   k   l)       d (Å)      area (Å^2)\n"
                "  (  1   0   0)          2.5             6\n" +
                kSep + "\n");
  Object::Release(p);
}

TEST_F(TextSummaryTest, MagneticPhaseReportAndSummary) {
  const int parent = 2;
  // Magnetic groups follow the ordinary settings of their parent, so the first one is numbered one
  // past the count of those settings. The count table starts at index 0 while group numbers start
  // at 1, hence parent - 1.
  const int setting = nSpgSetting[parent - 1] + 1;  // first magnetic group of P -1
  static const float tri[6] = {4, 5, 6, 80, 85, 95};
  Crystal *m = Phase("mag", tri, parent, setting);
  // Fatal checks: if the numbering above led to another group, all the fixed text below would fail
  // for a reason that is hard to read from it.
  ASSERT_TRUE(m->cell_.isMagnetic());
  ASSERT_STREQ(m->cell_.spgName_, "P-1");
  m->sites_.add(Site("Fe1", "Fe", 0, 0, 0, 1, 0.3f, 1, 'a', "-1"));
  m->cell_.parentSpgNumber_ = 2;
  std::snprintf(m->cell_.parentSpgName_, sizeof m->cell_.parentSpgName_, "P -1");
  // Only the transformation to the parent is set; the report inverts it for the other line.
  // Halving a gives 2a in the inverse, and the shift of 1/4 along b becomes -1/4, printed as 3/4
  // after a whole cell is added.
  m->cell_.toParent_(0, 0) = 0.5;
  m->cell_.toParent_(1, 3) = 0.25;
  {
    Capture cap;
    print_out_result(*m);
    EXPECT_EQ(Capture::out(),
              kSep +
                  "Title               mag\n"
                  "\n"
                  "Parent space group name              P -1\n"
                  "Parent space group number            2\n"
                  "Transformation from parent           2a,b,c; 0,3/4,0\n"
                  "Transformation to parent             1/2a,b,c; 0,1/4,0\n"
                  "Magnetic space group name (BNS)      P-1\n"
                  "Magnetic space group number (BNS)    2.4\n"
                  "\n"
                  "Lattice parameters\n"
                  "\n"
                  "   a        b        c       alpha    beta     gamma\n"
                  " 4.00000  5.00000  6.00000  80.0000  85.0000  95.0000\n"
                  "\n"
                  "Unit-cell volume = 117.085566 Å^3\n"
                  "\n"
                  "Structure parameters\n"
                  "\n"
                  "                       x          y          z          Occ.     B    Site      Sym.\n"
                  "   1 Fe  Fe1         0.00000    0.00000    0.00000    1.000    0.300    1a        -1\n" +
                  kSep + "\n");
  }
  Scene *scene = new Scene(0);
  scene->AddRef();
  m->displayMask_ |= Crystal::SHOW_PHASE;
  scene->phases_.add(m);
  std::string text;
  scene->GetTxtSummary(text);
  EXPECT_EQ(text,
            "mag\n"
            "Space Group: P-1  (BNS #2.4)\n"
            "a =  4.00000 Å      α = 80.0000°\n"
            "b =  5.00000 Å      β = 85.0000°\n"
            "c =  6.00000 Å      γ = 95.0000°\n"
            "V = 117.0856 Å^3\n"
            "\n");

  // A number and setting outside the table: the report leaves the number
  // line out and the summary shows the number alone, reading nothing past
  // the table.
  m->cell_.setting_ = 10000;
  {
    // A new capture, so that the number line printed by the first report cannot be found in this
    // one.
    Capture cap;
    print_out_result(*m);
    EXPECT_EQ(Capture::out().find("Magnetic space group number"), std::string::npos);
    EXPECT_NE(Capture::out().find("Magnetic space group name (BNS)      P-1\n"), std::string::npos);
  }
  // Cleared before each further summary, since the text is appended: an old line left in the
  // string could satisfy the search.
  text.clear();
  scene->GetTxtSummary(text);
  EXPECT_NE(text.find("Space Group: P-1  (BNS #2)\n"), std::string::npos);
  // The lowest edge: with tables indexed by number - 1, a group number of 0 would point before the
  // first entry.
  m->cell_.spgNumber_ = 0;
  text.clear();
  scene->GetTxtSummary(text);
  EXPECT_NE(text.find("Space Group: P-1  (BNS #0)\n"), std::string::npos);
  Object::Release(scene);
}

// A setting number of 2 does not by itself mean an origin choice: groups 48 and 68 name one, group
// 62 does not. The newline in each expected line matters, as it proves that nothing follows the
// number for group 62.
TEST_F(TextSummaryTest, SettingLineNamesTheOriginChoice) {
  static const float cell[6] = {5, 6, 7, 90, 90, 90};
  struct Case {
    int number, setting;
    const char *line;
  } cases[] = {
      {68, 1, "Setting number      1 (origin choice 1)\n"},
      {68, 2, "Setting number      2 (origin choice 2)\n"},
      {48, 2, "Setting number      2 (origin choice 2)\n"},
      {62, 2, "Setting number      2\n"},
  };
  for (const Case &c : cases) {
    Crystal *p = Phase("o", cell, c.number, c.setting);
    p->sites_.add(Site("A1", "C", 0.1f, 0.2f, 0.3f, 1, 0.5f, 8, 'g', "1"));
    // Made anew in each round, so that a line found belongs to the report of this case.
    Capture cap;
    print_out_result(*p);
    EXPECT_NE(Capture::out().find(c.line), std::string::npos) << c.number << " " << c.setting;
    Object::Release(p);
  }
}

TEST_F(TextSummaryTest, PhaseWithoutSitesAndVolumeSign) {
  static const float unit[6] = {1, 1, 1, 90, 90, 90};
  // Number 0 leaves the phase without a group, so the lattice type, name, number and setting lines
  // must all be missing. Without sites the report also ends after the volume, with no structure
  // table and no closing separator.
  Crystal *p = Phase("empty", unit, 0, 0);
  {
    Capture cap;
    print_out_result(*p);
    EXPECT_EQ(Capture::out(),
              kSep +
                  "Title               empty\n"
                  "\n"
                  "Lattice parameters\n"
                  "\n"
                  "   a        b        c       alpha    beta     gamma\n"
                  " 1.00000  1.00000  1.00000  90.0000  90.0000  90.0000\n"
                  "\n"
                  "Unit-cell volume = 1.000000 Å^3\n"
                  "\n");
  }
  // A left-handed cell: c2o_ with a column reversed.
  p->cell_.c2o_(2, 2) = -2.0;
  {
    // The cell parameters still say 1, 1, 1 with right angles; only the matrix has changed. Its
    // determinant is 1 x 1 x -2 = -2, so the report must take the volume from the matrix and keep
    // the sign.
    Capture cap;
    print_out_result(*p);
    EXPECT_NE(Capture::out().find("Unit-cell volume = -2.000000 Å^3\n"), std::string::npos);
  }
  Object::Release(p);
}

TEST_F(TextSummaryTest, SmallerCellPrintsStandardMultiplicityAndFromStd) {
  // I m -3 m given in its primitive cell: the phase's cell has one lattice
  // point where the table cell has two.
  static const float cell[6] = {3, 3, 3, 90, 90, 90};
  Crystal *p = Phase("bcc", cell, 229, 1);
  // The lists hold the centring translations beyond the origin. One in the table cell means two
  // lattice points, none in the phase's cell means one, and the ratio 2 turns multiplicity 1 into
  // the 2 printed in brackets. Both lists are cleared first so that what the symmetry set-up left
  // there does not change the ratio.
  p->cell_.extraTransStd_.clear();
  MatrixDD *t = new MatrixDD(3, 1);
  (*t)(0, 0) = (*t)(1, 0) = (*t)(2, 0) = 0.5;
  p->cell_.extraTransStd_.add(t);
  p->cell_.extraTrans_.clear();
  // Fills the first column, which is read as the new a axis: -1/2a+1/2b+1/2c. The report derives
  // the reverse line by inversion: solving for the old a gives -2a+b+c, with b and c unchanged.
  p->cell_.fromStd_(0, 0) = -0.5;
  p->cell_.fromStd_(1, 0) = 0.5;
  p->cell_.fromStd_(2, 0) = 0.5;
  p->sites_.add(Site("W1", "W", 0, 0, 0, 1, 0.2f, 1, 'a', "m-3m"));
  Capture cap;
  print_out_result(*p);
  const std::string &out = Capture::out();
  EXPECT_NE(out.find("Transformation from standard setting -1/2a+1/2b+1/2c,b,c; 0,0,0\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("Transformation to standard setting   -2a+b+c,b,c; 0,0,0\n"),
            std::string::npos)
      << out;
  // The heading grows with the rows: the bracketed part " (  2a)" takes seven characters, so Sym.
  // stands seven places further right than in the plain table.
  EXPECT_NE(out.find("                       x          y          z          Occ.     B    Site"
                     "             Sym.\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("   1 W   W1          0.00000    0.00000    0.00000    1.000    0.200    1a "
                     "(  2a)      m-3m\n"),
            std::string::npos)
      << out;
  Object::Release(p);
}

// A site whose file gave no isotropic value is drawn with a stand-in of 1;
// the report shows the value as unknown in its column, in both forms of
// the site line, and a known value beside it as it is.
TEST_F(TextSummaryTest, AValueTheFileDidNotGiveIsReportedAsUnknown) {
  static const float cell[6] = {3, 3, 3, 90, 90, 90};
  for (bool smallerCell : {false, true}) {
    SCOPED_TRACE(smallerCell);
    Crystal *p = Phase("bcc", cell, 229, 1);
    // Without this step the group's own centring stays in both lists and the plain form of the
    // site line is expected. With it the ratio is 2, so multiplicities 2 and 6 gain the bracketed
    // 4 and 12.
    if (smallerCell) {
      p->cell_.extraTransStd_.clear();
      MatrixDD *t = new MatrixDD(3, 1);
      (*t)(0, 0) = (*t)(1, 0) = (*t)(2, 0) = 0.5;
      p->cell_.extraTransStd_.add(t);
      p->cell_.extraTrans_.clear();
    }
    p->isoIsB_ = 0;
    XSite *unknown = Site("W1", "W", 0, 0, 0, 1, 1.0f, 2, 'a', "m-3m");
    // The flag decides, not the number: both sites hold 1.0, yet the first must print "?" and the
    // second 1.000. The question mark is set to the right edge of the same column, so the site
    // letters stay aligned.
    unknown->flags_ |= kSiteIsoNotGiven;
    p->sites_.add(unknown);
    p->sites_.add(Site("W2", "W", 0.25f, 0, 0, 1, 1.0f, 6, 'b', "4/mmm"));
    Capture cap;
    print_out_result(*p);
    const std::string &out = Capture::out();
    const std::string tail1 = smallerCell ? "    2a (  4a)      m-3m\n" : "    2a      m-3m\n";
    const std::string tail2 = smallerCell ? "    6b ( 12b)     4/mmm\n" : "    6b     4/mmm\n";
    EXPECT_NE(out.find("   1 W   W1          0.00000    0.00000    0.00000    1.000        ?" + tail1),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("   2 W   W2          0.25000    0.00000    0.00000    1.000    1.000" + tail2),
              std::string::npos)
        << out;
    Object::Release(p);
  }
}

// With 1000 sites the table gives way to one line with their count. The search for "Occ." makes
// sure that the table's heading is gone too, not just its rows.
TEST_F(TextSummaryTest, LargeSiteListPrintsTheCountOnly) {
  static const float cell[6] = {10, 10, 10, 90, 90, 90};
  Crystal *p = Phase("big", cell, 1, 1);
  for (int i = 0; i < 1000; i++)
    p->sites_.add(Site("C", "C", 0.001f * i, 0, 0, 1, 0.5f, 1, 'a', "1"));
  Capture cap;
  print_out_result(*p);
  const std::string &out = Capture::out();
  EXPECT_NE(out.find("Structure parameters\n\nNumber of atoms in asymmetric unit = 1000\n" + kSep +
                     "\n"),
            std::string::npos);
  EXPECT_EQ(out.find("Occ."), std::string::npos);
  Object::Release(p);
}

TEST_F(TextSummaryTest, SceneReportWithGridSectionsAndAnisotropicSites) {
  static const float cell[6] = {4, 4, 4, 90, 90, 90};
  Scene *scene = new Scene(0);
  scene->AddRef();
  Crystal *p = Phase("adp", cell, 221, 1);
  p->displayMask_ |= Crystal::SHOW_PHASE;
  p->anisoPresent_ = 1;
  p->anisoKind_ = 0;
  XSite *s = Site("Cs1", "Cs", 0, 0, 0, 1, 0.9f, 1, 'a', "m-3m");
  const float u[6] = {0.01f, 0.01f, 0.01f, 0, 0, 0};
  for (int k = 0; k < 6; k++) s->aniso_[k] = u[k];
  p->sites_.add(s);
  p->volData_->n_[0] = 8;
  p->volData_->n_[1] = 9;
  p->volData_->n_[2] = 10;
  // The expected size depends on the three grid dimensions, so they must be set before the data
  // are allocated.
  p->volData_->data_.assign(p->volData_->ExpectedSize(), 0.0f);
  // Fatal, because the loop below indexes the six sections directly.
  ASSERT_GE(p->boundarySections_.size(), 6u);
  for (int k = 0; k < 6; k++) {
    Slice &sec = *p->boundarySections_[k];
    // Three indices make a triangle, so section k gets k + 1 triangles and, below, k + 2 vertices:
    // 1 (2) for the first, 6 (7) for the last. As no two sections share a count, a swapped pair in
    // the report would show.
    sec.triangles_.assign(3 * (k + 1), 0);
    const float v[3] = {0, 0, 0};
    sec.sectionVertices_ = ArrVector<float>(3);
    for (int r = 0; r < k + 2; r++) sec.sectionVertices_.add(v);
  }
  scene->phases_.add(p);
  Crystal *hidden = Phase("hidden", cell, 1, 1);
  // Hidden phases must be left out of the scene's report as well as of its summary; both are
  // checked below.
  hidden->displayMask_ &= ~Crystal::SHOW_PHASE;
  scene->phases_.add(hidden);
  const float v[3] = {0, 0, 0};
  const int tri[3] = {0, 1, 2};
  // Four vertices but one triangle, so that the two counts in the isosurface line, 1 (4), cannot
  // be mistaken for each other.
  for (int r = 0; r < 4; r++) scene->isosurface_->vertices_.add(v);
  scene->isosurface_->triangles_.add(tri);

  Capture cap;
  scene->print_out_result();
  const std::string &out = Capture::out();
  EXPECT_EQ(out.find("Title               hidden"), std::string::npos);
  // rfind from position 0 can match only at the very start, so this tests that the report begins
  // with the title and the grid dimensions, with nothing before them.
  EXPECT_EQ(out.rfind(kSep + "Title               adp\nDimensions           8 9 10\n\n", 0), 0u)
      << out;
  EXPECT_NE(out.find("Total number of polygons and unique vertices on slices;\n"
                     "      (1 0 0):         1 (        2),         2 (        3)\n"
                     "      (0 1 0):         3 (        4),         4 (        5)\n"
                     "      (0 0 1):         5 (        6),         6 (        7)\n" +
                     kSep + "\n"),
            std::string::npos)
      << out;
  const std::string last = "Number of polygons and unique vertices on isosurface = 1 (4)\n";
  // Fatal, since the subtraction below is unsigned: for a shorter output it would wrap round to a
  // huge position and substr would throw.
  ASSERT_GE(out.size(), last.size());
  EXPECT_EQ(out.substr(out.size() - last.size()), last);

  std::string text;
  scene->GetTxtSummary(text);
  // A phase with a grid gets its dimensions beside the three angles, one per axis. The full
  // comparison also proves that the hidden phase added no text.
  EXPECT_EQ(text,
            "adp\n"
            "Space Group: P m -3 m  (#221-1)\n"
            "a =  4.00000 Å      α = 90.0000°    grid(x) = 8\n"
            "b =  4.00000 Å      β = 90.0000°    grid(y) = 9\n"
            "c =  4.00000 Å      γ = 90.0000°    grid(z) = 10\n"
            "V = 64.0000 Å^3\n"
            "\n");
  Object::Release(scene);
}
