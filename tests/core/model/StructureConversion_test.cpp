// Conversions of a whole phase.
//
// - Against cctbx (tests/data/model/p1_expansion_cctbx.txt, made by
//   tools/fixtures/make_conversion_fixtures.py): the cell content in P 1 of rock salt,
//   rutile, a P 21/c structure with general and inversion-centre sites,
//   wurtzite given with four-decimal thirds, diamond in origin choice 2 and
//   an R-3m structure on hexagonal axes, with the anisotropic U values of
//   every image; B from U.
// - Against cctbx adptbx (tests/data/model/ueq_cctbx.txt, made by
//   tools/fixtures/make_ueq_fixture.py): beta from U_cif and back.
// - The merging of sites, the expansion's naming and operators (magnetic,
//   custom symmetry, extra centring translations, unbuilt lists), crystal
//   forms, and the rebuild in the first setting of a space group.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ModelFixtures.h"
#include "SpaceGroupTestUtil.h"
#include "core/model/Crystal.h"

using sgtest::Op;
using sgtest::WithTables;

namespace {

// ---------------------------------------------------------------- fixture

struct RefSite {
  std::string label, symbol;
  double x[3];
  double u[6];
};

struct RefStructure {
  std::string name;
  float cell[6];
  int number = 0, setting = 0;
  unsigned long order = 0;
  std::vector<RefSite> sites, p1;
};

struct RefUiso {
  double u, b;
};

std::ifstream OpenFixture(const char *name) {
  std::ifstream in(std::string(NORIX_TEST_DATA_DIR) + "model/" + name);
  EXPECT_TRUE(in.good()) << name;
  return in;
}

void ReadFixture(std::vector<RefStructure> &structures, std::vector<RefUiso> &uiso) {
  std::ifstream in = OpenFixture("p1_expansion_cctbx.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string key;
    s >> key;
    if (key == "structure") {
      structures.emplace_back();
      s >> structures.back().name;
    } else if (key == "uiso") {
      RefUiso r;
      s >> r.u >> r.b;
      uiso.push_back(r);
    } else if (!structures.empty()) {
      RefStructure &r = structures.back();
      if (key == "cell") {
        for (float &v : r.cell) s >> v;
      } else if (key == "group") {
        s >> r.number >> r.setting >> r.order;
      } else if (key == "site" || key == "p1") {
        RefSite site;
        s >> site.label;
        if (key == "site") s >> site.symbol;
        for (double &v : site.x) s >> v;
        for (double &v : site.u) s >> v;
        (key == "site" ? r.sites : r.p1).push_back(site);
      }
    }
    EXPECT_FALSE(in.bad()) << line;
  }
}

// ---------------------------------------------------------------- builders

void SetCell(Crystal &phase, const float *p) {
  for (int k = 0; k < 6; k++) phase.cell_.cellParam_[k] = p[k];
  phase.cell_.SetC2Ortho(phase.cell_.cellParam_);
}

void SetCell(Crystal &phase, float a, float b, float c, float al, float be, float ga) {
  const float p[6] = {a, b, c, al, be, ga};
  SetCell(phase, p);
}

// A phase of the table setting with its operators built.
void SetGroup(Crystal &phase, int number, int setting) {
  ASSERT_EQ(phase.cell_.setSpgNumber(number, setting), number);
  ASSERT_EQ(phase.cell_.setting_, setting);
  phase.cell_.createSymmetryOP();
}

void BuildPhase(Crystal &phase, const RefStructure &r) {
  SetCell(phase, r.cell);
  SetGroup(phase, r.number, r.setting);
  phase.anisoKind_ = 0;
  for (const RefSite &s : r.sites) {
    XSite *site = MakeSite(s.label.c_str(), s.symbol.c_str(), static_cast<float>(s.x[0]),
                           static_cast<float>(s.x[1]), static_cast<float>(s.x[2]));
    for (int k = 0; k < 6; k++) site->aniso_[k] = static_cast<float>(s.u[k]);
    phase.sites_.add(site);
  }
}

double CellDistance(double x) { return std::fabs(x - std::nearbyint(x)); }

// Every site of `got` is one of cctbx's P 1 sites of the same label (position
// modulo whole cells, then the U values), and each label has as many sites.
void ExpectSameCellContent(const Crystal &got, const RefStructure &r, double uTol) {
  std::map<std::string, int> want, have;
  for (const RefSite &s : r.p1) want[s.label]++;
  for (unsigned long i = 0; i < got.sites_.size(); i++) have[got.sites_[i]->label_]++;
  EXPECT_EQ(have, want) << r.name;
  EXPECT_EQ(got.sites_.size(), r.p1.size()) << r.name;

  for (unsigned long i = 0; i < got.sites_.size(); i++) {
    const XSite &s = *got.sites_[i];
    const RefSite *match = nullptr;
    for (const RefSite &p : r.p1) {
      if (p.label != s.label_) continue;
      if (CellDistance(p.x[0] - s.xyz_[0]) < 2e-6 && CellDistance(p.x[1] - s.xyz_[1]) < 2e-6 &&
          CellDistance(p.x[2] - s.xyz_[2]) < 2e-6)
        match = &p;
    }
    ASSERT_NE(match, nullptr) << r.name << ": " << s.label_ << " at " << s.xyz_[0] << " "
                              << s.xyz_[1] << " " << s.xyz_[2];
    for (int k = 0; k < 3; k++) {
      EXPECT_GE(s.xyz_[k], 0.0f) << r.name;
      EXPECT_LT(s.xyz_[k], 1.0f) << r.name;
    }
    for (int k = 0; k < 6; k++)
      EXPECT_NEAR(s.aniso_[k], match->u[k], uTol) << r.name << " " << s.label_ << " U " << k;
  }
}

void ExpectP1(const UnitCell &cell) {
  EXPECT_EQ(cell.spgNumber_, 1);
  EXPECT_EQ(cell.setting_, 1);
  EXPECT_STREQ(cell.spgName_, UnitCell::tableSetting(1, 1)->name_);
  EXPECT_EQ(cell.latticeId_, 1);
  EXPECT_TRUE(cell.fromStd_.IsIdentityMatrix());
  ASSERT_EQ(cell.ops_.size(), 1u);
  EXPECT_TRUE(cell.ops_[0]->IsIdentityMatrix());
}

}  // namespace

// ---------------------------------------------------------------- expansion against cctbx

TEST_F(WithTables, ConvertToP1MatchesCctbxExpandToP1) {
  std::vector<RefStructure> structures;
  std::vector<RefUiso> uiso;
  ReadFixture(structures, uiso);
  ASSERT_EQ(structures.size(), 6u);
  for (const RefStructure &r : structures) {
    Crystal phase(3);
    BuildPhase(phase, r);
    ASSERT_EQ(phase.cell_.ops_.size(), r.order) << r.name;
    phase.convertToP1();
    ExpectSameCellContent(phase, r, 2e-8);
    ExpectP1(phase.cell_);
    // The lattice is untouched.
    for (int k = 0; k < 6; k++) EXPECT_EQ(phase.cell_.cellParam_[k], r.cell[k]);
  }
}

// The same with the tensors held as beta: turned without conversion.
TEST_F(WithTables, ConvertToP1TurnsBetaTensors) {
  std::vector<RefStructure> structures;
  std::vector<RefUiso> uiso;
  ReadFixture(structures, uiso);
  for (const RefStructure &r : structures) {
    Crystal phase(3);
    BuildPhase(phase, r);
    phase.Convert_Uij2beta();
    phase.anisoKind_ = 1;
    phase.convertToP1();
    phase.Convert_beta2Uij();
    ExpectSameCellContent(phase, r, 5e-8);
  }
}

// set_P1_Structure: the target gets the expanded copy, the source stays.
TEST_F(WithTables, SetP1StructureExpandsACopy) {
  std::vector<RefStructure> structures;
  std::vector<RefUiso> uiso;
  ReadFixture(structures, uiso);
  for (const RefStructure &r : structures) {
    Crystal src(3), dst(3);
    BuildPhase(src, r);
    dst.title_ = "kept";
    dst.set_P1_Structure(src);
    ExpectSameCellContent(dst, r, 2e-8);
    ExpectP1(dst.cell_);
    EXPECT_EQ(dst.title_, "kept");
    EXPECT_EQ(src.sites_.size(), r.sites.size()) << r.name;
    EXPECT_EQ(src.cell_.spgNumber_, r.number);
    EXPECT_EQ(src.cell_.ops_.size(), r.order);
    for (unsigned long i = 0; i < r.sites.size(); i++)
      EXPECT_EQ(src.sites_[i]->xyz_[0], static_cast<float>(r.sites[i].x[0])) << r.name;
  }
}

// ---------------------------------------------------------------- expansion: the listed cases

TEST_F(WithTables, ConvertToP1CountsGeneralAndInversionCentreSites) {
  Crystal phase(3);
  SetCell(phase, 7.3f, 5.6f, 9.1f, 90, 112.3f, 90);
  SetGroup(phase, 14, 1);
  ASSERT_EQ(phase.cell_.ops_.size(), 4u);
  phase.sites_.add(MakeSite("C1", "C", 0.13f, 0.27f, 0.41f));
  phase.sites_.add(MakeSite("O1", "O", 0, 0, 0));
  ObjVector<MatrixD> ops(phase.cell_.ops_);
  phase.convertToP1();
  ASSERT_EQ(phase.sites_.size(), 6u);
  // The general site's images in operator order, reduced into the cell.
  const double x[3] = {0.13f, 0.27f, 0.41f};
  for (unsigned long i = 0; i < 4; i++) {
    EXPECT_STREQ(phase.sites_[i]->label_, "C1");
    double y[3];
    ops[i]->GEMV1(x, y);
    for (int k = 0; k < 3; k++)
      EXPECT_NEAR(phase.sites_[i]->xyz_[k], y[k] - std::floor(y[k]), 1e-7) << i;
  }
  EXPECT_STREQ(phase.sites_[4]->label_, "O1");
  EXPECT_EQ(phase.sites_[4]->xyz_[1], 0.0f);
  EXPECT_EQ(phase.sites_[5]->xyz_[1], 0.5f);
  EXPECT_EQ(phase.sites_[5]->xyz_[2], 0.5f);
  ExpectP1(phase.cell_);
}

TEST_F(WithTables, ConvertToP1OfAMagneticPhaseNamesTheMagneticP1) {
  // P-1' (time reversal with the inversion), one of the magnetic groups of
  // number 2.
  int setting = 0;
  for (unsigned long s = nSpgSetting[1]; s < spaceGroup[1].size(); s++)
    if (std::strcmp(spaceGroup[1][s]->name_, "P-1'") == 0) setting = static_cast<int>(s) + 1;
  ASSERT_GT(setting, 0);
  const _SpaceGroup *p1 = UnitCell::tableSetting(1, 8);
  ASSERT_NE(p1, nullptr);
  ASSERT_TRUE(p1->flags_ & UnitCell::kMagnetic);

  Crystal phase(3);
  SetCell(phase, 5, 6, 7, 80, 95, 100);
  phase.cell_.setMagnetic(true);
  SetGroup(phase, 2, setting);
  ASSERT_TRUE(phase.cell_.isMagnetic());
  ASSERT_EQ(phase.cell_.ops_.size(), 2u);
  EXPECT_EQ((*phase.cell_.ops_[1])(3, 3), -1.0);
  phase.sites_.add(MakeSite("Fe1", "Fe", 0.1f, 0.2f, 0.3f));
  phase.sites_.add(MakeSite("Fe2", "Fe", 0.5f, 0.5f, 0.5f));
  phase.convertToP1();
  EXPECT_EQ(phase.sites_.size(), 3u);
  EXPECT_FLOAT_EQ(phase.sites_[1]->xyz_[0], 0.9f);
  EXPECT_EQ(phase.cell_.spgNumber_, 1);
  EXPECT_EQ(phase.cell_.setting_, 8);
  EXPECT_STREQ(phase.cell_.spgName_, p1->name_);
  EXPECT_TRUE(phase.cell_.isMagnetic());
  ASSERT_EQ(phase.cell_.ops_.size(), 1u);
  EXPECT_EQ((*phase.cell_.ops_[0])(3, 3), 1.0);
}

// A site within 1e-4 of a cell face on an inversion centre: its image lies
// just inside the opposite face and is the same position.
TEST_F(WithTables, ConvertToP1KeepsOneImageAcrossACellFace) {
  Crystal phase(3);
  SetCell(phase, 5, 6, 7, 80, 95, 100);
  SetGroup(phase, 2, 1);
  phase.sites_.add(MakeSite("A", "C", 0.00005f, 0.5f, 0.5f));
  phase.convertToP1();
  EXPECT_EQ(phase.sites_.size(), 1u);
}

TEST_F(WithTables, ConvertToP1ExpandsForms) {
  struct Case {
    int number;
    double hkl[3];
    unsigned long faces;
  } cases[] = {{221, {1, 0, 0}, 6}, {221, {1, 1, 1}, 8}, {221, {1, 2, 3}, 48},
               {123, {1, 0, 1}, 8}, {2, {1, 2, 3}, 2},   {14, {0, 1, 0}, 2}};
  for (const Case &c : cases) {
    Crystal phase(3);
    SetCell(phase, 5, 5, 5, 90, 90, 90);
    SetGroup(phase, c.number, 1);
    Form *f = new Form;
    for (int k = 0; k < 3; k++) f->hkl_[k] = c.hkl[k];
    f->w_ = 2.5;
    f->dist_ = 3.0;
    phase.forms_.add(f);
    phase.convertToP1();
    ASSERT_EQ(phase.forms_.size(), c.faces) << c.number;
    EXPECT_EQ(phase.forms_[0]->hkl_[0], c.hkl[0]);
    for (unsigned long i = 0; i < phase.forms_.size(); i++) {
      const Form &g = *phase.forms_[i];
      // Images of one plane keep its length and central distance.
      EXPECT_NEAR(g.hkl_[0] * g.hkl_[0] + g.hkl_[1] * g.hkl_[1] + g.hkl_[2] * g.hkl_[2],
                  c.hkl[0] * c.hkl[0] + c.hkl[1] * c.hkl[1] + c.hkl[2] * c.hkl[2], 1e-12);
      EXPECT_EQ(g.dist_, 3.0);
      for (unsigned long j = 0; j < i; j++) {
        const Form &h = *phase.forms_[j];
        EXPECT_FALSE(h.hkl_[0] == g.hkl_[0] && h.hkl_[1] == g.hkl_[1] && h.hkl_[2] == g.hkl_[2]);
      }
    }
  }
}

// Custom operators (no table setting): after the expansion the identity is
// the only operator left, or each site would be generated again.
TEST_F(WithTables, ConvertToP1OfCustomSymmetryLeavesTheIdentity) {
  Crystal phase(3);
  SetCell(phase, 5, 6, 7, 90, 90, 90);
  phase.cell_.latticeId_ = 0;
  phase.cell_.ops_.clear();
  phase.cell_.ops_.add(Op("x,y,z"));
  phase.cell_.ops_.add(Op("-x,-y,z+1/3"));
  phase.cell_.createSymmetryOP();
  phase.sites_.add(MakeSite("A", "C", 0.1f, 0.2f, 0.3f));
  phase.convertToP1();
  ASSERT_EQ(phase.sites_.size(), 2u);
  EXPECT_NEAR(phase.sites_[1]->xyz_[2], 0.3f + 1.0f / 3, 1e-6);
  ASSERT_EQ(phase.cell_.ops_.size(), 1u);
  EXPECT_TRUE(phase.cell_.ops_[0]->IsIdentityMatrix());
}

// P-1 described in a cell doubled along a: the operators carry the extra
// translation (1/2, 0, 0). The expanded cell holds all four images and
// needs no translation any more.
TEST_F(WithTables, ConvertToP1DropsTheExtraTranslationsOfALargerCell) {
  Crystal phase(3);
  SetCell(phase, 10, 6, 7, 80, 95, 100);
  ASSERT_EQ(phase.cell_.setSpgNumber(2, 1), 2);
  phase.cell_.fromStd_(0, 0) = 2.0;
  ASSERT_TRUE(phase.cell_.SearchCentering(phase.cell_.fromStd_, phase.cell_.extraTrans_,
                                          phase.cell_.extraTransStd_));
  phase.cell_.createSymmetryOP();
  ASSERT_EQ(phase.cell_.ops_.size(), 4u);
  phase.sites_.add(MakeSite("A", "C", 0.1f, 0.2f, 0.3f));
  phase.convertToP1();
  EXPECT_EQ(phase.sites_.size(), 4u);
  EXPECT_TRUE(phase.cell_.extraTrans_.empty());
  ExpectP1(phase.cell_);
}

// Operators that were never built are built first: no site is lost.
TEST_F(WithTables, ConvertToP1BuildsMissingOperators) {
  Crystal phase(3);
  SetCell(phase, 7.3f, 5.6f, 9.1f, 90, 112.3f, 90);
  ASSERT_EQ(phase.cell_.setSpgNumber(14, 1), 14);
  ASSERT_TRUE(phase.cell_.ops_.empty());
  phase.sites_.add(MakeSite("C1", "C", 0.13f, 0.27f, 0.41f));
  phase.convertToP1();
  EXPECT_EQ(phase.sites_.size(), 4u);

  // Custom symmetry with no operators at all: the identity alone.
  Crystal custom(3);
  custom.cell_.latticeId_ = 0;
  custom.sites_.add(MakeSite("C1", "C", 0.13f, 0.27f, 0.41f));
  custom.convertToP1();
  ASSERT_EQ(custom.sites_.size(), 1u);
  EXPECT_FLOAT_EQ(custom.sites_[0]->xyz_[2], 0.41f);
}

// The sites a phase held before are not written: earlier states of the
// document may share them.
TEST_F(WithTables, ConvertToP1LeavesTheOldSitesAlone) {
  Crystal phase(3);
  SetCell(phase, 4, 4, 6, 90, 90, 120);
  SetGroup(phase, 186, 1);
  XSite *s = MakeSite("Zn1", "Zn", 0.3333f, 0.6667f, -0.25f);
  phase.sites_.add(s);
  ObjVector<XSite> held(phase.sites_);
  phase.convertToP1();
  EXPECT_EQ(phase.sites_.size(), 2u);
  EXPECT_EQ(s->xyz_[0], 0.3333f);
  EXPECT_EQ(s->xyz_[2], -0.25f);
  EXPECT_FLOAT_EQ(phase.sites_[0]->xyz_[0], 1.0f / 3);
  EXPECT_FLOAT_EQ(phase.sites_[0]->xyz_[2], 0.75f);
}

// ---------------------------------------------------------------- displacement forms

TEST(DisplacementForms, BetaAndUAgreeWithCctbx) {
  std::ifstream in = OpenFixture("ueq_cctbx.txt");
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    float cell[6];
    double u[6], beta[6];
    for (float &v : cell) s >> v;
    for (double &v : u) s >> v;
    for (double &v : beta) s >> v;
    ASSERT_TRUE(s) << line;
    Crystal phase(3);
    SetCell(phase, cell);
    XSite *site = new XSite;
    for (int k = 0; k < 6; k++) site->aniso_[k] = static_cast<float>(u[k]);
    phase.sites_.add(site);
    phase.anisoKind_ = 0;
    phase.Convert_Uij2beta();
    EXPECT_EQ(phase.anisoKind_, 0);  // the caller's to set
    for (int k = 0; k < 6; k++)
      EXPECT_NEAR(site->aniso_[k], beta[k], 1e-6 * std::fabs(beta[k]) + 1e-12) << line;
    phase.Convert_beta2Uij();
    for (int k = 0; k < 6; k++)
      EXPECT_NEAR(site->aniso_[k], u[k], 4e-7 * std::fabs(u[k]) + 1e-12) << line;
    rows++;
  }
  EXPECT_GT(rows, 0);
}

TEST(DisplacementForms, BAndUAgreeWithCctbx) {
  std::vector<RefStructure> structures;
  std::vector<RefUiso> uiso;
  ReadFixture(structures, uiso);
  ASSERT_FALSE(uiso.empty());
  Crystal phase(3);
  for (const RefUiso &r : uiso) {
    XSite *s = new XSite;
    s->isoDisp_ = static_cast<float>(r.u);
    phase.sites_.add(s);
  }
  phase.isoIsB_ = 0;
  phase.Convert_Ueq2Beq();
  EXPECT_EQ(phase.isoIsB_, 0);
  for (unsigned long i = 0; i < uiso.size(); i++)
    EXPECT_NEAR(phase.sites_[i]->isoDisp_, uiso[i].b, 2e-7 * uiso[i].b) << uiso[i].u;
  phase.Convert_Beq2Ueq();
  for (unsigned long i = 0; i < uiso.size(); i++)
    EXPECT_NEAR(phase.sites_[i]->isoDisp_, uiso[i].u, 2e-7 * uiso[i].u) << uiso[i].u;
}

// ---------------------------------------------------------------- merging

TEST_F(WithTables, RemoveDuplicateAtomsMergesTwoCloseSitesAtTheirMean) {
  Crystal phase(3);
  SetCell(phase, 5, 5, 5, 90, 90, 90);
  SetGroup(phase, 1, 1);
  // 0.00001 angstrom apart along a.
  XSite *a = MakeSite("Fe1", "Fe", 0.3f, 0.4f, 0.5f);
  XSite *b = MakeSite("Fe2", "Fe", 0.300002f, 0.4f, 0.5f);
  a->occupancy_ = 0.7f;
  b->occupancy_ = 0.3f;
  a->xyzEsd_[0] = 0.002f;
  b->xyzEsd_[0] = 0.004f;
  phase.sites_.add(a);
  phase.sites_.add(b);
  phase.removeDuplicateAtoms(0.0001f);
  ASSERT_EQ(phase.sites_.size(), 1u);
  const XSite &n = *phase.sites_[0];
  EXPECT_NE(&n, a);
  EXPECT_STREQ(n.label_, "Fe1");
  EXPECT_EQ(n.occupancy_, 0.7f);  // occupancies are not added
  EXPECT_NEAR(n.xyz_[0], (0.3 + 0.300002) / 2, 1e-7);
  EXPECT_FLOAT_EQ(n.xyz_[1], 0.4f);
  EXPECT_NEAR(n.xyzEsd_[0], 0.003, 1e-9);
}

TEST_F(WithTables, RemoveDuplicateAtomsMovesASiteOntoATwofoldAxis) {
  Crystal phase(3);
  SetCell(phase, 5, 6, 7, 90, 100, 90);
  SetGroup(phase, 3, 1);  // P 1 2 1: -x, y, -z
  phase.sites_.add(MakeSite("A", "C", 0.001f, 0.3f, 0.0f));
  phase.removeDuplicateAtoms(0.05f);  // the image is 0.01 angstrom away
  ASSERT_EQ(phase.sites_.size(), 1u);
  EXPECT_NEAR(phase.sites_[0]->xyz_[0], 0.0, 1e-7);
  EXPECT_FLOAT_EQ(phase.sites_[0]->xyz_[1], 0.3f);
  EXPECT_NEAR(phase.sites_[0]->xyz_[2], 0.0, 1e-7);

  // A threshold below that distance leaves the site off the axis.
  phase.sites_[0]->xyz_[0] = 0.001f;
  phase.removeDuplicateAtoms(0.005f);
  EXPECT_FLOAT_EQ(phase.sites_[0]->xyz_[0], 0.001f);
}

TEST_F(WithTables, RemoveDuplicateAtomsAbsorbsSymmetryCopiesOfOneElementOnly) {
  Crystal phase(3);
  SetCell(phase, 5, 6, 7, 80, 95, 100);
  SetGroup(phase, 2, 1);  // P-1
  phase.sites_.add(MakeSite("Fe1", "Fe", 0.1f, 0.2f, 0.3f));
  phase.sites_.add(MakeSite("Co1", "Co", 0.1f, 0.2f, 0.3f));  // another element
  phase.sites_.add(MakeSite("O1", "O", 0.6f, 0.6f, 0.6f));
  phase.sites_.add(MakeSite("Fe2", "Fe", 0.9f, 0.8f, 0.7f));  // inversion image of Fe1
  phase.sites_.add(MakeSite("Fe3", "Fe", -0.9f, 1.2f, 0.3f));  // Fe1 one cell over
  phase.removeDuplicateAtoms(0.1f);
  ASSERT_EQ(phase.sites_.size(), 3u);
  EXPECT_STREQ(phase.sites_[0]->label_, "Fe1");
  EXPECT_STREQ(phase.sites_[1]->label_, "Co1");
  EXPECT_STREQ(phase.sites_[2]->label_, "O1");
  EXPECT_NEAR(phase.sites_[0]->xyz_[0], 0.1, 1e-6);
  EXPECT_NEAR(phase.sites_[0]->xyz_[1], 0.2, 1e-6);
  EXPECT_NEAR(phase.sites_[0]->xyz_[2], 0.3, 1e-6);
  EXPECT_FLOAT_EQ(phase.sites_[1]->xyz_[2], 0.3f);
}

TEST_F(WithTables, RemoveDuplicateAtomsKeepsAMoleculeWhereItIs) {
  Crystal phase(3);
  SetCell(phase, 10, 10, 10, 90, 90, 90);
  phase.cell_.latticeId_ = -1;
  phase.cell_.createSymmetryOP();
  phase.sites_.add(MakeSite("C1", "C", 1.5f, -0.2f, 2.3f));
  phase.sites_.add(MakeSite("C2", "C", 1.5f, -0.2f, 2.30001f));
  phase.removeDuplicateAtoms(0.01f);
  ASSERT_EQ(phase.sites_.size(), 1u);
  EXPECT_FLOAT_EQ(phase.sites_[0]->xyz_[0], 1.5f);
  EXPECT_FLOAT_EQ(phase.sites_[0]->xyz_[1], -0.2f);
  EXPECT_NEAR(phase.sites_[0]->xyz_[2], 2.300005, 1e-6);
}

// No image within the threshold, not even the site's own: each site stays
// (reduced into the cell) instead of becoming 0/0.
TEST_F(WithTables, RemoveDuplicateAtomsWithoutAMatchKeepsEverySite) {
  const float thresholds[] = {0.0f, -1.0f, std::nanf("")};
  for (float d : thresholds) {
    Crystal phase(3);
    SetCell(phase, 5, 5, 5, 90, 90, 90);
    SetGroup(phase, 2, 1);
    XSite *a = MakeSite("A", "C", 1.25f, 0.5f, -0.25f);
    a->xyzEsd_[1] = 0.003f;
    phase.sites_.add(a);
    phase.sites_.add(MakeSite("B", "C", 0.25f, 0.5f, 0.75f));
    ObjVector<XSite> held(phase.sites_);
    phase.removeDuplicateAtoms(d);
    ASSERT_EQ(phase.sites_.size(), 2u) << d;
    EXPECT_EQ(phase.sites_[0]->xyz_[0], 0.25f) << d;
    EXPECT_EQ(phase.sites_[0]->xyz_[2], 0.75f) << d;
    EXPECT_EQ(phase.sites_[0]->xyzEsd_[1], 0.003f) << d;
    // The old site, which the held list still shares, is not written.
    EXPECT_EQ(a->xyz_[0], 1.25f);
  }
  // No operators at all.
  Crystal bare(3);
  bare.cell_.ops_.clear();
  bare.sites_.add(MakeSite("A", "C", 0.5f, 0.5f, 0.5f));
  bare.removeDuplicateAtoms(0.5f);
  ASSERT_EQ(bare.sites_.size(), 1u);
  EXPECT_EQ(bare.sites_[0]->xyz_[0], 0.5f);
}

// ---------------------------------------------------------------- first setting

TEST_F(WithTables, SetStandardStrucFromTakesOriginChoiceTwo) {
  Crystal src(3), dst(3);
  SetCell(src, 5, 6, 7, 90, 90, 90);
  SetGroup(src, 48, 1);
  src.sites_.add(MakeSite("A", "C", 0.1f, 0.2f, 0.3f));
  EXPECT_EQ(dst.setStandardStrucFrom(src, false), 48);
  EXPECT_EQ(dst.cell_.setting_, 2);
  EXPECT_STREQ(dst.cell_.spgName_, UnitCell::tableSetting(48, 2)->name_);
  ASSERT_EQ(dst.sites_.size(), 1u);
  EXPECT_FLOAT_EQ(dst.sites_[0]->xyz_[0], 0.35f);
  EXPECT_FLOAT_EQ(dst.sites_[0]->xyz_[2], 0.55f);
  // The source is left as it was.
  EXPECT_EQ(src.cell_.setting_, 1);
  EXPECT_FLOAT_EQ(src.sites_[0]->xyz_[0], 0.1f);
}

TEST_F(WithTables, SetStandardStrucFromUndoesTheChangeFromTheTableCell) {
  // Setting 2 of 14 with its origin moved by (1/4, 0, 0): the site goes by
  // the origin shift into the table cell of setting 2, then into setting 1.
  Crystal src(3), ref(3), dst(3);
  SetCell(src, 7.3f, 5.6f, 9.1f, 90, 112.3f, 90);
  SetGroup(src, 14, 2);
  src.cell_.fromStd_(0, 3) = 0.25;
  src.sites_.add(MakeSite("A", "C", 0.1f, 0.2f, 0.3f));

  SetCell(ref, 7.3f, 5.6f, 9.1f, 90, 112.3f, 90);
  SetGroup(ref, 14, 2);
  ref.sites_.add(MakeSite("A", "C", 0.35f, 0.2f, 0.3f));
  ASSERT_TRUE(ref.ChangeCellSetting(1, true));

  EXPECT_EQ(dst.setStandardStrucFrom(src, true), 14);
  EXPECT_EQ(dst.cell_.setting_, 1);
  EXPECT_TRUE(dst.cell_.fromStd_.IsIdentityMatrix());
  for (int k = 0; k < 3; k++) EXPECT_NEAR(dst.sites_[0]->xyz_[k], ref.sites_[0]->xyz_[k], 1e-6);
  for (int k = 0; k < 6; k++)
    EXPECT_NEAR(dst.cell_.cellParam_[k], ref.cell_.cellParam_[k], 1e-4);

  // Onto itself.
  EXPECT_EQ(src.setStandardStrucFrom(src, true), 14);
  for (int k = 0; k < 3; k++) EXPECT_NEAR(src.sites_[0]->xyz_[k], ref.sites_[0]->xyz_[k], 1e-6);
}

TEST_F(WithTables, SetStandardStrucFromKeepsAMagneticGroup) {
  const int setting = nSpgSetting[1] + 1;
  Crystal src(3), dst(3);
  SetCell(src, 5, 6, 7, 80, 95, 100);
  src.cell_.setMagnetic(true);
  SetGroup(src, 2, setting);
  src.sites_.add(MakeSite("Fe1", "Fe", 0.1f, 0.2f, 0.3f));
  EXPECT_EQ(dst.setStandardStrucFrom(src, true), 2);
  EXPECT_EQ(dst.cell_.setting_, setting);
  EXPECT_TRUE(dst.cell_.isMagnetic());
}

TEST_F(WithTables, SetStandardStrucFromRefusesASingularChangeOfBasis) {
  Crystal src(3), dst(3);
  SetCell(src, 5, 6, 7, 90, 90, 90);
  SetGroup(src, 48, 1);
  src.cell_.fromStd_(1, 1) = 0.0;
  src.sites_.add(MakeSite("A", "C", 0.1f, 0.2f, 0.3f));
  EXPECT_EQ(dst.setStandardStrucFrom(src, true), 0);
  ASSERT_EQ(dst.sites_.size(), 1u);
  EXPECT_FLOAT_EQ(dst.sites_[0]->xyz_[0], 0.1f);
}
