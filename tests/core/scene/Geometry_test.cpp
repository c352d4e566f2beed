// Distances, angles and torsions (against numpy), their uncertainties for a
// cubic cell (against the analytic values), the model left unchanged by a
// measurement, and the report texts through the output hooks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/model/IsoNotGiven.h"
#include "core/model/Form.h"
#include "core/model/ModelFixtures.h"
#include "core/scene/Geometry.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"
#include "support/OutputCapture.h"

namespace {

using Hooks = OutputCapture;

// A phase with the identity as its only operator, the given cell and sites
// (label, symbol, x, y, z), and one atom per site at its Cartesian place.
struct SiteDef {
  const char *label;
  float x, y, z;
};

Crystal *AddPhase(Scene &scene, const float *cell, int latticeId,
                  std::initializer_list<SiteDef> sites) {
  Crystal *phase = new Crystal(3);
  for (int k = 0; k < 6; k++) phase->cell_.cellParam_[k] = cell[k];
  phase->cell_.latticeId_ = latticeId;
  MatrixDD *identity = new MatrixDD(4, 4);
  identity->Initialize();
  phase->cell_.ops_.add(identity);
  for (const SiteDef &s : sites) phase->sites_.add(MakeSite(s.label, "O", s.x, s.y, s.z));
  scene.phases_.add(phase);
  return phase;
}

// Atoms for every site of every phase, placed with the current matrices.
void PlaceAtoms(Scene &scene) {
  scene.BuildOrientMatrix();
  for (size_t p = 0; p < scene.phases_.size(); p++) {
    Crystal &phase = *scene.phases_[p];
    for (size_t s = 0; s < phase.sites_.size(); s++) {
      XAtom *atom = new XAtom((int)s);
      atom->op_ = 0;
      atom->trans_[0] = atom->trans_[1] = atom->trans_[2] = 0;
      Vector3D pos, work;
      phase.atoms_.add(atom);
      RecalcPosXYZ(pos, &work, phase, (int)phase.atoms_.size() - 1, (int)s);
      for (int k = 0; k < 3; k++) atom->xyz_[k] = (float)pos.xyz_[k];
    }
  }
}

const float kCubic10[6] = {10, 10, 10, 90, 90, 90};

TEST(CalcGeometry, MatchesNumpy) {
  std::ifstream in(std::string(NORIX_TEST_DATA_DIR) + "scene/geometry_reference.txt");
  ASSERT_TRUE(in.good());
  std::string line;
  int cases = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream is(line);
    std::string kind;
    int n;
    is >> kind >> n;
    ASSERT_TRUE(n >= 2 && n <= 4);
    Vector3D p[4];
    for (int i = 0; i < n; i++) is >> p[i].xyz_[0] >> p[i].xyz_[1] >> p[i].xyz_[2];
    double expected;
    is >> expected;
    ASSERT_FALSE(is.fail()) << line;
    if (kind == "G") {
      EXPECT_NEAR(CalcGeometry(p, n), expected, 1e-9) << line;
    } else {
      // Two crystal-shape faces with these unit normals.
      Scene scene(1);
      Form form;
      double plane[4] = {1, 0, 0, 1};
      for (int i = 0; i < 2; i++) {
        Face *face = new Face(0, plane, form);
        for (int k = 0; k < 3; k++) face->normal_[k] = p[i].xyz_[k];
        face->hkl_[0] = i + 1;
        face->hkl_[1] = face->hkl_[2] = 0;
        scene.faces_.add(face);
        scene.pickKind_[i] = Scene::PICK_FACE;
        scene.pickIndex_[i] = i;
        scene.pickPhase_[i] = 0;
      }
      scene.pickCount_ = 2;
      Hooks hooks;
      scene.CalcPlaneAngle();
      double angle = -1;
      std::string text = Hooks::out();
      size_t eq = text.find(" = ");
      ASSERT_NE(eq, std::string::npos) << text;
      angle = std::strtod(text.c_str() + eq + 3, nullptr);
      EXPECT_NEAR(angle, expected, 1e-4 * std::max(1.0, expected)) << text;  // %g: 6 digits
      EXPECT_EQ(Hooks::flushes(), 1);
    }
    cases++;
  }
  EXPECT_GT(cases, 0);
}

TEST(CalcGeometry, StraightCoplanarAndDegenerateCases) {
  struct Case {
    int n;
    double p[4][3];
    double expected;
  } cases[] = {
      {3, {{1, 0, 0}, {0, 0, 0}, {-1, 0, 0}}, 180.0},              // opposite arms
      {3, {{1e-3, 1e-3, 0}, {0, 0, 0}, {2e-3, 2e-3, 0}}, 0.0},      // one direction
      {3, {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}}, 0.0},                  // zero-length arm
      {4, {{0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, 0.0},       // cis
      {4, {{0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {1, -1, 0}}, 180.0},    // trans
      {4, {{0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {1, 0, 1}}, 90.0},
      {5, {{0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {1, 0, 1}}, 0.0},       // unsupported n
  };
  for (const Case &c : cases) {
    Vector3D p[5];
    for (int i = 0; i < 4; i++)
      for (int k = 0; k < 3; k++) p[i].xyz_[k] = c.p[i][k];
    double v = CalcGeometry(p, c.n);
    EXPECT_FALSE(std::isnan(v));
    EXPECT_NEAR(v, c.expected, 1e-9) << c.n << " " << c.expected;
  }
}

TEST(CalcPlaneAngle, OppositeFacesAndOtherPicks) {
  Scene scene(1);
  Form form;
  double plane[4] = {1, 0, 0, 1};
  const double n[2][3] = {{0.6, 0.8, 0.0}, {-0.6, -0.8, 0.0}};
  for (int i = 0; i < 2; i++) {
    Face *face = new Face(0, plane, form);
    for (int k = 0; k < 3; k++) face->normal_[k] = n[i][k];
    face->hkl_[0] = 1 - 2 * i;
    face->hkl_[1] = face->hkl_[2] = 0;
    scene.faces_.add(face);
    scene.pickKind_[i] = Scene::PICK_FACE;
    scene.pickIndex_[i] = i;
    scene.pickPhase_[i] = 0;
  }
  scene.pickCount_ = 2;
  {
    Hooks hooks;
    scene.CalcPlaneAngle();
    EXPECT_EQ(Hooks::out(), "\nAngle between (1 0 0) and (-1 0 0) = 180°\n\n");
    EXPECT_EQ(Hooks::status(), "Angle between (1 0 0) and (-1 0 0) = 180°");
  }
  // An atom in slot 1, or a face index past the list: nothing at all.
  for (int variant = 0; variant < 2; variant++) {
    Hooks hooks;
    if (variant == 0) scene.pickKind_[1] = Scene::PICK_ATOM;
    else {
      scene.pickKind_[1] = Scene::PICK_FACE;
      scene.pickIndex_[1] = 7;
    }
    scene.CalcPlaneAngle();
    EXPECT_EQ(Hooks::out(), "");
    EXPECT_EQ(Hooks::flushes(), 0);
  }
}

// A cubic cell a with su sa; atoms on a line along x at x1 and x2 with su on
// x. The distance is linear in every parameter, so the forward differences
// give the analytic su = sqrt((d sa / a)^2 + (a sx1)^2 + (a sx2)^2); the
// cubic tie moves b and c with a in one step, which keeps d linear in a.
TEST(CalcGeomWithSU, CubicCellMatchesAnalyticUncertainty) {
  Scene scene(0);
  const float cell[6] = {8, 8, 8, 90, 90, 90};
  Crystal *phase = AddPhase(scene, cell, 7, {{"A1", 0.125f, 0.25f, 0.5f}, {"A2", 0.375f, 0.25f, 0.5f}});
  phase->cell_.cellEsd_[0] = 0.004f;
  phase->sites_[0]->xyzEsd_[0] = 0.0005f;
  phase->sites_[1]->xyzEsd_[0] = 0.0002f;
  PlaceAtoms(scene);
  int atoms[2] = {0, 1}, phases[2] = {0, 0};
  double d, s;
  scene.CalcGeomWithSU(2, atoms, phases, d, s);
  EXPECT_NEAR(d, 2.0, 1e-6);
  double a = 8, sa = 0.004f, s1 = 0.0005f, s2 = 0.0002f;
  double expected = std::sqrt(std::pow(d * sa / a, 2) + std::pow(a * s1, 2) + std::pow(a * s2, 2));
  EXPECT_NEAR(s, expected, 2e-3 * expected);

  // Only b carrying an su in the cubic cell: b follows a and is never
  // perturbed on its own, so the su is 0.
  phase->cell_.cellEsd_[0] = 0;
  phase->cell_.cellEsd_[1] = 0.5f;
  phase->sites_[0]->xyzEsd_[0] = phase->sites_[1]->xyzEsd_[0] = 0;
  scene.CalcGeomWithSU(2, atoms, phases, d, s);
  EXPECT_EQ(s, 0.0);
  // The same cell as triclinic: b moves alone, and the x-line ignores it.
  phase->cell_.latticeId_ = 1;
  phase->cell_.cellEsd_[0] = 0.004f;
  phase->cell_.cellEsd_[1] = 0.5f;
  scene.CalcGeomWithSU(2, atoms, phases, d, s);
  EXPECT_NEAR(s, d * sa / a, 2e-3 * d * sa / a);
}

// Two atoms of one site (here a translated copy) move together: the
// distance between them never changes, so a coordinate su gives su 0.
TEST(CalcGeomWithSU, AtomsOfOneSiteMoveTogether) {
  Scene scene(0);
  Crystal *phase = AddPhase(scene, kCubic10, 7, {{"A1", 0.1f, 0.2f, 0.3f}});
  phase->sites_[0]->xyzEsd_[0] = 0.01f;
  phase->sites_[0]->xyzEsd_[1] = 0.02f;
  PlaceAtoms(scene);
  XAtom *copy = new XAtom(0);
  copy->op_ = 0;
  copy->trans_[0] = 1;
  copy->trans_[1] = copy->trans_[2] = 0;
  phase->atoms_.add(copy);
  int atoms[2] = {0, 1}, phases[2] = {0, 0};
  double d, s;
  scene.CalcGeomWithSU(2, atoms, phases, d, s);
  EXPECT_NEAR(d, 10.0, 1e-5);
  EXPECT_EQ(s, 0.0);
}

// Rhombohedral axes of a trigonal cell: edges in one step, angles in one
// step. With su on a only, d = a |dx| scales as in the cubic case; an su on
// beta alone gives nothing because beta follows alpha.
TEST(CalcGeomWithSU, RhombohedralTies) {
  Scene scene(0);
  const float cell[6] = {6, 6, 6, 70, 70, 70};
  Crystal *phase = AddPhase(scene, cell, 8, {{"A1", 0, 0, 0}, {"A2", 0.5f, 0, 0}});
  phase->cell_.cellEsd_[4] = 0.3f;
  PlaceAtoms(scene);
  int atoms[2] = {0, 1}, phases[2] = {0, 0};
  double d, s;
  scene.CalcGeomWithSU(2, atoms, phases, d, s);
  EXPECT_EQ(s, 0.0);
  phase->cell_.cellEsd_[4] = 0;
  phase->cell_.cellEsd_[0] = 0.01f;
  scene.CalcGeomWithSU(2, atoms, phases, d, s);
  EXPECT_NEAR(d, 3.0, 1e-5);
  EXPECT_NEAR(s, 0.5 * 0.01, 1e-5);
  // An su on alpha moves all three angles, which changes the A2-A2' style
  // distance along a only through nothing: use an angle across the axes.
  phase->cell_.cellEsd_[0] = 0;
  phase->cell_.cellEsd_[3] = 0.1f;
  phase->sites_.add(MakeSite("A3", "O", 0, 0.5f, 0));
  XAtom *third = new XAtom(2);
  third->op_ = 0;
  third->trans_[0] = third->trans_[1] = third->trans_[2] = 0;
  phase->atoms_.add(third);
  int atoms3[3] = {1, 0, 2}, phases3[3] = {0, 0, 0};
  scene.CalcGeomWithSU(3, atoms3, phases3, d, s);
  // The angle between a and b is gamma, which follows alpha: the step of
  // 0.1 su moves it by exactly that much, so su = 0.1 (in degrees).
  EXPECT_NEAR(d, 70.0, 1e-4);
  EXPECT_NEAR(s, 0.1, 1e-3);
}

// A measurement leaves every coordinate, cell parameter and matrix exactly
// as it was, even where adding and then subtracting the step in float does
// not give the old value back.
TEST(CalcGeomWithSU, LeavesTheModelBitExact) {
  Scene scene(0);
  const float cell[6] = {5.4321f, 6.1234f, 7.0001f, 91.3f, 97.7f, 101.1f};
  Crystal *phase = AddPhase(scene, cell, 1,
                            {{"A1", 1e-8f, 0.2f, 0.4999999f}, {"A2", 0.3f, 0.7f, 0.1f},
                             {"A3", 0.61f, 0.05f, 0.33f}});
  for (size_t s = 0; s < phase->sites_.size(); s++)
    for (int k = 0; k < 3; k++) phase->sites_[s]->xyzEsd_[k] = 0.5f / (1 + s + k);
  for (int k = 0; k < 6; k++) phase->cell_.cellEsd_[k] = 0.37f + 0.11f * k;
  PlaceAtoms(scene);
  // The naive round trip does drift for the first coordinate.
  float x = phase->sites_[0]->xyz_[0];
  float naive = (float)((float)(x + 0.1 * 0.5f) - 0.1 * 0.5f);
  ASSERT_NE(naive, x);

  std::vector<float> before;
  for (size_t s = 0; s < phase->sites_.size(); s++)
    before.insert(before.end(), phase->sites_[s]->xyz_, phase->sites_[s]->xyz_ + 3);
  float cellBefore[6];
  std::memcpy(cellBefore, phase->cell_.cellParam_, sizeof cellBefore);
  MatrixDD c2xyz(phase->c2xyz_), xyz2c(phase->xyz2c_);
  std::vector<float> atomsBefore;
  for (size_t a = 0; a < phase->atoms_.size(); a++)
    atomsBefore.insert(atomsBefore.end(), phase->atoms_[a]->xyz_, phase->atoms_[a]->xyz_ + 3);

  int atoms[4] = {0, 1, 2, 0}, phases[4] = {0, 0, 0, 0};
  for (int n = 2; n <= 4; n++) {
    double v, s;
    scene.CalcGeomWithSU(n, atoms, phases, v, s);
    EXPECT_GT(s, 0.0);
  }
  std::vector<float> after;
  for (size_t s = 0; s < phase->sites_.size(); s++)
    after.insert(after.end(), phase->sites_[s]->xyz_, phase->sites_[s]->xyz_ + 3);
  EXPECT_EQ(std::memcmp(before.data(), after.data(), before.size() * sizeof(float)), 0);
  EXPECT_EQ(std::memcmp(cellBefore, phase->cell_.cellParam_, sizeof cellBefore), 0);
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) {
      EXPECT_EQ(c2xyz(i, j), phase->c2xyz_(i, j)) << i << j;
      EXPECT_EQ(xyz2c(i, j), phase->xyz2c_(i, j)) << i << j;
    }
  for (size_t a = 0; a < phase->atoms_.size(); a++)
    for (int k = 0; k < 3; k++) EXPECT_EQ(atomsBefore[3 * a + k], phase->atoms_[a]->xyz_[k]);
}

TEST(GeometryReports, DistanceAngleAndTorsionTexts) {
  Scene scene(0);
  Crystal *phase = AddPhase(scene, kCubic10, 7,
                            {{"O1", 0, 0, 0}, {"O2", 0.1f, 0, 0}, {"O3", 0.1f, 0.1f, 0},
                             {"O4", 0.1f, 0.1f, 0.1f}});
  PlaceAtoms(scene);
  std::string op;
  phase->cell_.convertMatrix2String_mxmymz(*phase->cell_.ops_[0], op);
  auto atomLine = [&](int site, const char *label, float x, float y, float z, bool last) {
    std::string s;
    IO::Sprintf(s, last ? "%4i %7s%3s %8.5f %8.5f %8.5f (%2i,%2i,%2i)+ %s\n\n"
                        : "%4i %7s%3s %8.5f %8.5f %8.5f (%2i,%2i,%2i)+ %s\n",
                site, label, "O", x, y, z, 0, 0, 0, op.c_str());
    return s;
  };
  {
    Hooks hooks;
    double d = scene.CalcAtomDist(0, 0, 0, 1, 0);
    EXPECT_NEAR(d, 1.0, 1e-6);
    EXPECT_EQ(Hooks::out(), "\nl(O1-O2) =  1.00000(0) Å\n" +
                                atomLine(1, "O1", 0, 0, 0, false) +
                                atomLine(2, "O2", 0.1f, 0, 0, true));
    EXPECT_EQ(Hooks::status(), "l(O1-O2) = 1.00000(0) Å ");
    EXPECT_EQ(Hooks::flushes(), 1);
  }
  {
    // Mode 2 writes the first line only; mode 3 nothing, but still the value.
    Hooks hooks;
    scene.CalcAtomDist(2, 0, 0, 1, 0);
    EXPECT_EQ(Hooks::out(), "l(O1-O2) =  1.00000(0) Å\n");
    Hooks::out().clear();
    EXPECT_NEAR(scene.CalcAtomDist(3, 0, 0, 1, 0), 1.0, 1e-6);
    EXPECT_EQ(Hooks::out(), "");
    EXPECT_EQ(Hooks::status(), "");
  }
  {
    // A picked bond reports as "Bond:".
    Bond *bond = new Bond();
    bond->atom1_ = 0;
    bond->atom2_ = 1;
    phase->bonds_.add(bond);
    scene.pickCount_ = 1;
    scene.pickKind_[0] = Scene::PICK_BOND;
    scene.pickIndex_[0] = 0;
    scene.pickPhase_[0] = 0;
    Hooks hooks;
    scene.Output_obj_info(0);
    EXPECT_EQ(Hooks::out().rfind("\nBond: l(O1-O2) =  1.00000(0) Å\n", 0), 0u) << Hooks::out();
  }
  {
    phase->cell_.cellEsd_[0] = 0.02f;  // su of the angle stays 0, of l 0.002
    Hooks hooks;
    scene.CalcAtomAngle(0, 0, 1, 0, 2, 0, 0);
    EXPECT_EQ(Hooks::out(), "\nphi(O1-O2-O3) =  90.0000(0) deg.\n" +
                                atomLine(1, "O1", 0, 0, 0, false) +
                                atomLine(2, "O2", 0.1f, 0, 0, false) +
                                atomLine(3, "O3", 0.1f, 0.1f, 0, true));
    EXPECT_EQ(Hooks::status(), "phi(O1-O2-O3) =  90.0000(0) deg.");
    Hooks::out().clear();
    Hooks::status().clear();
    scene.CalcAtomTorsAngle(0, 0, 1, 0, 2, 0, 3, 0);
    EXPECT_EQ(Hooks::status(), "omega(O1-O2-O3-O4) =  90.0000(0) deg.");
    EXPECT_EQ(Hooks::out().rfind("\nomega(O1-O2-O3-O4) =  90.0000(0) deg.\n", 0), 0u) << Hooks::out();
    EXPECT_EQ(Hooks::flushes(), 2);
    Hooks::out().clear();
    scene.CalcAtomDist(0, 0, 0, 1, 0);
    EXPECT_EQ(Hooks::out().rfind("\nl(O1-O2) =  1.000(2) Å\n", 0), 0u) << Hooks::out();
  }
}

TEST(GeometryReports, ObjectInfoAndAtomReport) {
  Scene scene(0);
  Crystal *phase = AddPhase(scene, kCubic10, 7, {{"Fe1", 0.25f, 0.5f, 0.75f}});
  XSite &site = *phase->sites_[0];
  site.occupancy_ = 0.5f;
  site.isoDisp_ = 0.0125f;
  site.multiplicity_ = 4;
  site.wyckoff_ = 'c';
  std::strcpy(site.siteSymmetry_, "-3m");
  PlaceAtoms(scene);
  std::string op;
  phase->cell_.convertMatrix2String_mxmymz(*phase->cell_.ops_[0], op);
  {
    // Nothing picked: no text, no flush. Kinds without a report: a flush.
    Hooks hooks;
    scene.pickCount_ = 0;
    scene.Output_obj_info(0);
    EXPECT_EQ(Hooks::flushes(), 0);
    scene.pickCount_ = 1;
    for (int kind : {3, 5, 9}) {
      scene.pickKind_[0] = (signed char)kind;
      scene.Output_obj_info(0);
    }
    EXPECT_EQ(Hooks::out(), "");
    EXPECT_EQ(Hooks::flushes(), 3);
  }
  scene.pickKind_[0] = Scene::PICK_ATOM;
  scene.pickIndex_[0] = 0;
  scene.pickPhase_[0] = 0;
  {
    Hooks hooks;
    scene.Output_obj_info(0);
    EXPECT_EQ(Hooks::out(),
              "Atom:  1   Fe1  O  0.25000  0.50000  0.75000  ( 0, 0, 0)+ " + op + "\n" +
                  "            Occ. = 0.500       Ueq = 0.01250      4c     -3m\n");
    EXPECT_EQ(Hooks::status(), "Fe1 ( O )  0.25000  0.50000  0.75000  Occ.=0.500 4c    -3m");
    EXPECT_EQ(Hooks::flushes(), 1);
  }
  {
    // A cell with one more lattice translation in its own basis than in the
    // setting's: the second multiplicity (1 + 0) * 4 / (1 + 1) = 2.
    MatrixDD *t = new MatrixDD(4, 4);
    t->Initialize();
    phase->cell_.extraTrans_.add(t);
    Hooks hooks;
    scene.Output_Atom_info(0, 0, 0);
    EXPECT_NE(Hooks::out().find("   4c (2c)     -3m\n"), std::string::npos) << Hooks::out();
    EXPECT_EQ(Hooks::status(), "Fe1 ( O )  0.25000  0.50000  0.75000  Occ.=0.500 4c (2c)    -3m");
  }
  {
    // A value the file did not give is unknown, not the stand-in of 1.
    site.isoDisp_ = 1.0f;
    site.flags_ |= kSiteIsoNotGiven;
    Hooks hooks;
    scene.Output_Atom_info(0, 0, 0);
    EXPECT_NE(Hooks::out().find("Occ. = 0.500       Ueq =       ?      4c (2c)"), std::string::npos)
        << Hooks::out();
  }
}

// Principal axes with ellipsoids shown: lines 1 to 3 are columns 2, 1, 0 of
// the ellipsoid matrix; a column marked -1 prints its MSD negated; the
// fractional axes are the Cartesian ones divided by the cubic edge.
TEST(GeometryReports, PrincipalAxes) {
  Scene scene(0);
  Crystal *phase = AddPhase(scene, kCubic10, 7, {{"Fe1", 0.25f, 0.5f, 0.75f}});
  PlaceAtoms(scene);
  Matrix4D *e = new Matrix4D();
  for (int k = 0; k < 16; k++) e->m[k] = Matrix4D::E[k];
  (*e)(0, 0) = 0.1;
  (*e)(1, 1) = 0.2;
  (*e)(2, 2) = 0.3;
  (*e)(1, 3) = -1.0;
  phase->ellipsoids_.add(e);
  {
    Hooks hooks;
    scene.style_.flags_ &= ~XStyle::ShowEllipsoids;
    scene.Output_Atom_info(0, 0, 0);
    EXPECT_EQ(Hooks::out().find("Principal"), std::string::npos);
  }
  Hooks hooks;
  scene.style_.flags_ |= XStyle::ShowEllipsoids;
  scene.Output_Atom_info(0, 0, 0);
  std::string expected;
  IO::Sprintf(expected, "\nPrincipal axes of the anisotropic atomic displacement parameters\n"
                        "        MSD (Å^2) %6s %9s %9s    %9s %9s %9s\n",
              "x", "y", "z", "u", "v", "w");
  const double msd[3] = {0.09, -0.04, 0.01};
  for (int line = 1; line <= 3; line++) {
    int k = 3 - line;
    double c[3] = {0, 0, 0};
    c[k] = 0.1 * (k + 1);
    std::string row;
    IO::Sprintf(row, "%3i    %9.6f    %9.6f %9.6f %9.6f    %9.6f %9.6f %9.6f\n", line,
                msd[line - 1], c[0], c[1], c[2], c[0] / 10, c[1] / 10, c[2] / 10);
    expected += row;
  }
  expected += "\n";
  // The cell matrix holds cos 90 as a tiny negative number: read -0 as 0.
  std::string out = Hooks::out();
  for (size_t at; (at = out.find("-0.000000")) != std::string::npos;) out.replace(at, 9, " 0.000000");
  EXPECT_NE(out.find(expected), std::string::npos) << Hooks::out();
}

}  // namespace
