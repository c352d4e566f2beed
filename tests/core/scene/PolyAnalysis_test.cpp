// Polyhedron analysis: regular tetrahedron and octahedron against their
// analytic values, a distorted octahedron against numpy
// (tools/fixtures/poly_analysis_reference.py), the report text and the
// bond-valence dialogue through the hooks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/model/ModelFixtures.h"
#include "core/model/Polyhedron.h"
#include "core/scene/Geometry.h"
#include "core/scene/PolyAnalysis.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"
#include "support/OutputCapture.h"

namespace {

// A cubic phase (a = 10 A, identity operator) with a cation at site 0 and
// one anion site per ligand, one atom per site, the cation bonded to every
// ligand, and one polyhedron with the given faces (ligand numbers 1..n).
Crystal *MakePolyPhase(Scene &scene, const std::vector<std::vector<float>> &pos,
                       const std::vector<std::vector<int>> &faces, float cationCharge) {
  Crystal *phase = new Crystal(3);
  const float cell[6] = {10, 10, 10, 90, 90, 90};
  for (int k = 0; k < 6; k++) phase->cell_.cellParam_[k] = cell[k];
  phase->cell_.latticeId_ = 1;
  MatrixDD *identity = new MatrixDD(4, 4);
  identity->Initialize();
  phase->cell_.ops_.add(identity);
  for (size_t i = 0; i < pos.size(); i++) {
    std::string label = i == 0 ? "M1" : "O" + std::to_string(i);
    XSite *s = MakeSite(label.c_str(), i == 0 ? "Ti" : "O", pos[i][0], pos[i][1], pos[i][2]);
    s->charge_ = i == 0 ? cationCharge : -2.0f;
    phase->sites_.add(s);
  }
  scene.phases_.add(phase);
  scene.BuildOrientMatrix();
  for (size_t s = 0; s < phase->sites_.size(); s++) {
    XAtom *atom = new XAtom((int)s);
    atom->op_ = 0;
    atom->trans_[0] = atom->trans_[1] = atom->trans_[2] = 0;
    phase->atoms_.add(atom);
    Vector3D p, work;
    RecalcPosXYZ(p, &work, *phase, (int)s, (int)s);
    for (int k = 0; k < 3; k++) atom->xyz_[k] = (float)p.xyz_[k];
  }
  for (size_t i = 1; i < pos.size(); i++) phase->atoms_[0]->bonded_.push_back((int)i);
  Polyhedron *poly = new Polyhedron((int)scene.phases_.size() - 1, 0, 0);
  const double normal[3] = {0, 0, 1};
  for (const std::vector<int> &f : faces) {
    std::vector<int> v = f;
    poly->faces_.add(new Polyface(v, normal));
  }
  phase->polyhedra_.add(poly);
  return phase;
}

std::vector<std::vector<int>> OctaFaces() {
  std::vector<std::vector<int>> faces;
  for (int i : {1, 2})
    for (int j : {3, 4})
      for (int k : {5, 6}) faces.push_back({i, j, k});
  return faces;
}

std::vector<std::vector<float>> RegularOctahedron() {
  return {{0.5f, 0.5f, 0.5f}, {0.7f, 0.5f, 0.5f}, {0.3f, 0.5f, 0.5f}, {0.5f, 0.7f, 0.5f},
          {0.5f, 0.3f, 0.5f}, {0.5f, 0.5f, 0.7f}, {0.5f, 0.5f, 0.3f}};
}

struct Measures {
  float volume, elong, var, econ;
};

Measures Measure(Crystal &phase) {
  Polyhedron &poly = *phase.polyhedra_[0];
  XAtom &c = *phase.atoms_[0];
  Measures m;
  m.volume = _calc_Poly_Vol(poly, phase.atoms_, c.xyz_);
  m.elong = _calc_Poly_elong(m.volume, poly, phase);
  m.var = _calc_Poly_var(m.volume, (int)c.bonded_.size(), poly, phase.atoms_, c.xyz_);
  std::vector<float> work(3 * c.bonded_.size());
  Vector3F frac;
  float charge = -1;
  m.econ = calc_ECoN(phase, c, frac, work.data(), charge, -1);
  return m;
}

TEST(PolyAnalysis, RegularShapesMatchTheirAnalyticValues) {
  {
    Scene scene(0);
    Crystal *phase = MakePolyPhase(scene, RegularOctahedron(), OctaFaces(), 4);
    Measures m = Measure(*phase);
    EXPECT_NEAR(m.volume, 4.0 / 3.0 * 8.0, 1e-4);  // (4/3) r^3, r = 2 A
    EXPECT_NEAR(m.elong, 1.0, 1e-5);
    EXPECT_NEAR(m.var, 0.0, 1e-3);
    EXPECT_NEAR(m.econ, 6.0, 1e-5);
  }
  {
    // Vertices at alternate corners of a cube of half-side 1 A: edge 2*sqrt(2),
    // volume e^3 / (6 sqrt 2) = 8/3.
    Scene scene(0);
    Crystal *phase = MakePolyPhase(
        scene,
        {{0.5f, 0.5f, 0.5f}, {0.6f, 0.6f, 0.6f}, {0.6f, 0.4f, 0.4f}, {0.4f, 0.6f, 0.4f},
         {0.4f, 0.4f, 0.6f}},
        {{1, 2, 3}, {1, 2, 4}, {1, 3, 4}, {2, 3, 4}}, 4);
    Measures m = Measure(*phase);
    EXPECT_NEAR(m.volume, 8.0 / 3.0, 1e-4);
    EXPECT_NEAR(m.elong, 1.0, 1e-5);
    // The reference angle 109.471 is rounded: the variance is tiny, not 0.
    EXPECT_NEAR(m.var, 0.0, 1e-5);
    EXPECT_NEAR(m.econ, 4.0, 1e-5);
  }
}

TEST(PolyAnalysis, DistortedOctahedronMatchesNumpy) {
  std::ifstream in(std::string(NORIX_TEST_DATA_DIR) + "scene/poly_distorted_octahedron.txt");
  ASSERT_TRUE(in.good());
  std::vector<std::vector<float>> pos;
  std::vector<double> ref;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ls(line);
    if (pos.size() < 7) {
      std::vector<float> p(3);
      ls >> p[0] >> p[1] >> p[2];
      pos.push_back(p);
    } else {
      double v;
      while (ls >> v) ref.push_back(v);
    }
  }
  ASSERT_EQ(ref.size(), 5u);
  Scene scene(0);
  Crystal *phase = MakePolyPhase(scene, pos, OctaFaces(), 4);
  Measures m = Measure(*phase);
  EXPECT_NEAR(m.volume, ref[0], 1e-4 * ref[0]);
  EXPECT_NEAR(m.elong, ref[1], 1e-5);
  EXPECT_NEAR(m.var, ref[2], 1e-3 * ref[2]);
  EXPECT_NEAR(m.econ, ref[4], 1e-4);

  OutputCapture capture;
  scene.Output_Poly_info(0, 0, 0);
  char expect[64];
  snprintf(expect, sizeof expect, "Distortion index (bond length) =%8.5f\n", ref[3]);
  EXPECT_NE(OutputCapture::out().find(expect), std::string::npos) << OutputCapture::out();
  // The sums run in single precision: compare the printed variance loosely.
  size_t at = OutputCapture::out().find("Bond angle variance =");
  ASSERT_NE(at, std::string::npos) << OutputCapture::out();
  EXPECT_NEAR(std::stod(OutputCapture::out().substr(at + 21)), ref[2], 1e-3 * ref[2]);
}

TEST(PolyAnalysis, ReportOfARegularOctahedron) {
  Scene scene(0);
  Crystal *phase = MakePolyPhase(scene, RegularOctahedron(), OctaFaces(), 4);
  scene.polyhedra_.add(phase->polyhedra_[0]);
  OutputCapture capture;
  // The picked polyhedron goes to the same report.
  scene.pickKind_[0] = Scene::PICK_POLYHEDRON;
  scene.pickIndex_[0] = 0;
  scene.pickPhase_[0] = 0;
  scene.pickCount_ = 1;
  scene.Output_obj_info(0);
  const std::string &out = OutputCapture::out();
  EXPECT_EQ(out.rfind("\nPOLYHEDRON:\n   1      M1 Ti  0.50000  0.50000  0.50000  ( 0, 0, 0)+ x, y, z\n", 0),
            0u)
      << out;
  EXPECT_NE(out.find("   2      O1  O  0.70000  0.50000  0.50000  ( 0, 0, 0)+ x, y, z\n"),
            std::string::npos);
  EXPECT_NE(out.find("Average bond length =  2.0000 Å\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Polyhedral volume = 10.6667 Å^3\n"), std::string::npos);
  EXPECT_NE(out.find("Distortion index (bond length) = 0.00000\n"), std::string::npos);
  EXPECT_NE(out.find("Quadratic elongation =  1.0000\n"), std::string::npos);
  EXPECT_EQ(out.find("Bond angle variance"), std::string::npos);
  EXPECT_NE(out.find("Effective coordination number =  6.0000\n\n"), std::string::npos);
  EXPECT_EQ(out.find("Input a bond valence"), std::string::npos);

  // A stale pick gives no text.
  OutputCapture::out().clear();
  scene.pickIndex_[0] = 5;
  scene.Output_obj_info(0);
  EXPECT_EQ(OutputCapture::out(), "");
}

// A pick counts in the scene's depth-sorted list of the polyhedra of all
// phases; the report is that of the entry's own phase and place in it.
TEST(PolyAnalysis, APickedPolyhedronIsReportedFromItsOwnPhase) {
  Scene scene(0);
  MakePolyPhase(scene, RegularOctahedron(), OctaFaces(), 4);
  std::vector<std::vector<float>> moved = RegularOctahedron();
  for (auto &p : moved) p[0] += 0.1f;
  Crystal *second = MakePolyPhase(scene, moved, OctaFaces(), 4);
  // A second polyhedron in the second phase, around its first ligand.
  second->atoms_[1]->bonded_.push_back(0);
  second->polyhedra_.add(new Polyhedron(1, 1, 1));
  // Depth order: phase 2's second polyhedron, phase 1's, phase 2's first.
  scene.polyhedra_.add(second->polyhedra_[1]);
  scene.polyhedra_.add(scene.phases_[0]->polyhedra_[0]);
  scene.polyhedra_.add(second->polyhedra_[0]);
  const struct {
    long long index;
    const char *central;
  } cases[] = {
      {0, "   2      O1  O  0.80000  0.50000  0.50000"},
      {1, "   1      M1 Ti  0.50000  0.50000  0.50000"},
      {2, "   1      M1 Ti  0.60000  0.50000  0.50000"},
  };
  OutputCapture capture;
  for (const auto &c : cases) {
    OutputCapture::out().clear();
    scene.pickKind_[0] = Scene::PICK_POLYHEDRON;
    scene.pickIndex_[0] = c.index;
    // The pick's phase is not where the polyhedron is found.
    scene.pickPhase_[0] = 0;
    scene.pickCount_ = 1;
    scene.Output_obj_info(0);
    EXPECT_EQ(OutputCapture::out().rfind(std::string("\nPOLYHEDRON:\n") + c.central, 0), 0u)
        << c.index << "\n"
        << OutputCapture::out();
  }
}

TEST(PolyAnalysis, ShapesWithoutReferenceAndSingleLigand) {
  // Five ligands (square pyramid): volume, distortion and ECoN only.
  Scene scene(0);
  MakePolyPhase(scene,
                {{0.5f, 0.5f, 0.5f}, {0.7f, 0.5f, 0.5f}, {0.3f, 0.5f, 0.5f}, {0.5f, 0.7f, 0.5f},
                 {0.5f, 0.3f, 0.5f}, {0.5f, 0.5f, 0.7f}},
                {{1, 3, 5}, {3, 2, 5}, {2, 4, 5}, {4, 1, 5}, {1, 3, 2, 4}}, 4);
  OutputCapture capture;
  scene.Output_Poly_info(0, 0, 0);
  EXPECT_NE(OutputCapture::out().find("Polyhedral volume =  5.3333"), std::string::npos) << OutputCapture::out();
  EXPECT_NE(OutputCapture::out().find("Effective coordination number =  5.0000"), std::string::npos);
  EXPECT_EQ(OutputCapture::out().find("Quadratic elongation"), std::string::npos);
  EXPECT_EQ(OutputCapture::out().find("Bond angle variance"), std::string::npos);

  Scene one(0);
  Crystal *phase = MakePolyPhase(one, {{0.5f, 0.5f, 0.5f}, {0.7f, 0.5f, 0.5f}}, {}, 4);
  Measures m = Measure(*phase);
  EXPECT_FLOAT_EQ(m.econ, 1.0f);
  EXPECT_FLOAT_EQ(m.elong, -1.0f);
  EXPECT_FLOAT_EQ(m.var, -1.0f);
}

TEST(PolyAnalysis, BondValencePart) {
  // R0 = 2 A and d = 2 A: each bond valence is exp(0) = 1, positive.
  Scene scene(0);
  Crystal *phase = MakePolyPhase(scene, RegularOctahedron(), OctaFaces(), 0);
  // An earlier state of the document holds the same site.
  ObjContainer<XSite> history(phase->sites_[0]);
  OutputCapture capture;
  OutputCapture::answers() = {"2", "3"};
  scene.Output_Poly_info(0, 0, 2);
  const std::string &out = OutputCapture::out();
  EXPECT_NE(out.find("Input a bond valence parameter: 2.000000\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Bond valence of O1: 1\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("Bond valence of O1: -"), std::string::npos);
  EXPECT_NE(out.find("Bond valence sum = 6.000\n"), std::string::npos);
  ASSERT_EQ(OutputCapture::prompts().size(), 2u);
  EXPECT_EQ(OutputCapture::prompts()[1], "Input an oxidation number [0 for quit]: ");
  EXPECT_NE(out.find("Oxidation state of the cation: +3\n"), std::string::npos);
  char expect[64];
  snprintf(expect, sizeof expect, "Expected bond length =%6.3f Å\n",
           (float)(2.0 - 0.37 * std::log(3.0f / 6.0f)));
  EXPECT_NE(out.find(expect), std::string::npos) << out;
  // The entered value stays with the site, in a fresh copy: the earlier
  // state keeps its 0.
  EXPECT_EQ(phase->sites_[0]->charge_, 3.0f);
  EXPECT_NE(phase->sites_[0], history.get());
  EXPECT_EQ(history->charge_, 0.0f);
  EXPECT_STREQ(phase->sites_[0]->label_, "M1");

  // Entering 0 ends the part without oxidation state or expected length,
  // and leaves the site as it is.
  phase->sites_[0]->charge_ = 0;
  XSite *before = phase->sites_[0];
  OutputCapture::out().clear();
  OutputCapture::answers() = {"2", "0"};
  scene.Output_Poly_info(0, 0, 2);
  EXPECT_EQ(OutputCapture::out().find("Oxidation state"), std::string::npos);
  EXPECT_EQ(OutputCapture::out().find("Expected bond length"), std::string::npos);
  EXPECT_EQ(phase->sites_[0], before);
  EXPECT_EQ(before->charge_, 0.0f);

  // A site with a charge is not asked.
  OutputCapture::out().clear();
  OutputCapture::prompts().clear();
  phase->sites_[0]->charge_ = 4;
  OutputCapture::answers() = {"2"};
  scene.Output_Poly_info(0, 0, 2);
  EXPECT_EQ(OutputCapture::prompts().size(), 1u);
  EXPECT_NE(OutputCapture::out().find("Oxidation state of the cation: +4\n"), std::string::npos);
}

TEST(PolyAnalysis, ChargePassedToANonNeighbourIsZero) {
  Scene scene(0);
  Crystal *phase = MakePolyPhase(scene, RegularOctahedron(), OctaFaces(), 4);
  XAtom &c = *phase->atoms_[0];
  std::vector<float> work(18);
  Vector3F frac;
  float charge = 0;
  // Cation +4 over six equal bonds passes -4/6 to each ligand.
  EXPECT_NEAR(calc_ECoN(*phase, c, frac, work.data(), charge, 3), -4.0 / 6.0, 1e-6);
  EXPECT_EQ(calc_ECoN(*phase, c, frac, work.data(), charge, 0), 0.0f);
  EXPECT_EQ(calc_ECoN(*phase, c, frac, work.data(), charge, 99), 0.0f);
}

}  // namespace
