// The charge distribution of the polyhedron report: rutile and rock salt
// built through the scene, against the numpy reference of
// tools/fixtures/make_charge_distribution_fixture.py; no table for a molecule or a
// cation without a formal charge.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "BuildTestUtil.h"
#include "SceneTestUtil.h"
#include "core/model/Crystal.h"
#include "core/scene/Scene.h"
#include "support/OutputCapture.h"
#include "support/ReferenceBlocks.h"

namespace {

using namespace buildtest;

struct Reference {
  std::vector<std::array<double, 3>> ligands;  // bond length, -delta, Q
  double econ = 0, qc = 0;
};

std::map<std::string, Reference> LoadReference() {
  return ReadReferenceBlocks<Reference>(
      std::string(NORIX_TEST_DATA_DIR) + "scene/charge_distribution.txt",
      [](Reference &r, const std::string &word, std::istream &s) {
        if (word == "ligand") {
          std::array<double, 3> l{};
          s >> l[0] >> l[1] >> l[2];
          r.ligands.push_back(l);
        } else if (word == "centre") {
          s >> r.econ >> r.qc;
        }
      },
      "structure");
}

// A phase of the reference cases with polyhedra around the cations, whose
// sites carry the given formal charges (cation first).
Crystal *ChargedPhase(const RefCase &rc, float cation, float anion) {
  Crystal *phase = PhaseFor(rc).release();
  phase->bondSpecs_.add(
      Spec(rc.a1.c_str(), rc.a2.c_str(), rc.maxLength, 0, 1, BondSpec::SHOW_POLY));
  for (unsigned long s = 0; s < phase->sites_.size(); s++) {
    phase->sites_[s]->flags_ |= XSite::POLY_SHOWN;
    phase->sites_[s]->charge_ = s == 0 ? cation : anion;
  }
  return phase;
}

// The rows of the charge table: per ligand -delta and Q, then the centre's
// computed charge. Empty when the report has no table.
struct Table {
  std::vector<std::array<double, 2>> ligands;
  double qc = 0;
  bool present = false;
};

Table ParseTable(const std::string &out) {
  Table t;
  const std::string head = "                   x        y        z      delta_q    Q      q\n";
  size_t at = out.find(head);
  if (at == std::string::npos) return t;
  t.present = true;
  std::istringstream s(out.substr(at + head.size()));
  std::string line;
  while (std::getline(s, line) && line[0] != '-') {
    std::istringstream row(line);
    std::string idx, label, symbol;
    double x, y, z, dq, q, formal;
    row >> idx >> label >> symbol >> x >> y >> z >> dq >> q >> formal;
    t.ligands.push_back({dq, q});
  }
  std::getline(s, line);
  std::istringstream centre(line);
  std::string idx, label, symbol;
  double x, y, z, formal;
  centre >> idx >> label >> symbol >> x >> y >> z >> t.qc >> formal;
  return t;
}

class ChargeDistribution : public scenetest::SceneTestWithTables {};

TEST_F(ChargeDistribution, RutileAndRockSaltMatchTheReference) {
  const auto refs = LoadReference();
  const struct {
    const char *name;
    float cation, anion;
  } cases[] = {{"rutile", 4, -2}, {"nacl", 1, -1}};
  for (const auto &c : cases) {
    ASSERT_TRUE(refs.count(c.name)) << c.name;
    const Reference &ref = refs.at(c.name);
    Scene scene(0);
    scene.phases_.add(ChargedPhase(CaseNamed(c.name), c.cation, c.anion));
    {
      OutputCapture quiet;
      scene.Build(nullptr, 0);
    }
    Crystal &phase = *scene.phases_[0];
    ASSERT_FALSE(phase.polyhedra_.empty()) << c.name;
    for (unsigned long p = 0; p < phase.polyhedra_.size(); p++) {
      OutputCapture capture;
      scene.Output_Poly_info(0, static_cast<int>(p), 0);
      const std::string &out = OutputCapture::out();
      const std::string what = std::string(c.name) + " polyhedron " + std::to_string(p);
      char econ[64];
      std::snprintf(econ, sizeof econ, "Effective coordination number =%8.4f\n", ref.econ);
      EXPECT_NE(out.find(econ), std::string::npos) << what << "\n" << out;
      const Table t = ParseTable(out);
      ASSERT_TRUE(t.present) << what << "\n" << out;
      EXPECT_NE(out.find("Charge distribution\n"), std::string::npos);
      EXPECT_NE(out.find("delta_q: Fraction of the charge received by the ion\n"),
                std::string::npos);
      EXPECT_NE(out.find("Q: Total charge received by the ion\n"), std::string::npos);
      EXPECT_NE(out.find("q: Formal charge (oxidation number)\n"), std::string::npos);
      // Rows in ligand order, matched to the reference by bond length.
      const XAtom &centre = *phase.atoms_[phase.polyhedra_[p]->centre_];
      ASSERT_EQ(t.ligands.size(), centre.bonded_.size()) << what;
      ASSERT_EQ(t.ligands.size(), ref.ligands.size()) << what;
      for (size_t k = 0; k < t.ligands.size(); k++) {
        const float *a = phase.atoms_[centre.bonded_[k]]->xyz_;
        const double d = std::sqrt((a[0] - centre.xyz_[0]) * (a[0] - centre.xyz_[0]) +
                                   (a[1] - centre.xyz_[1]) * (a[1] - centre.xyz_[1]) +
                                   (a[2] - centre.xyz_[2]) * (a[2] - centre.xyz_[2]));
        bool found = false;
        for (const auto &r : ref.ligands) {
          if (std::fabs(r[0] - d) > 1e-3) continue;
          found = true;
          EXPECT_NEAR(t.ligands[k][0], r[1], 6e-4) << what << " ligand " << k;
          EXPECT_NEAR(t.ligands[k][1], r[2], 6e-4) << what << " ligand " << k;
        }
        EXPECT_TRUE(found) << what << " ligand at " << d;
      }
      EXPECT_NEAR(t.qc, ref.qc, 6e-4) << what;
    }
  }
}

// Without a lattice or without a formal charge on the cation there is no
// charge distribution, and the report ends after the coordination number.
TEST_F(ChargeDistribution, NoTableForAMoleculeOrAnUnchargedCation) {
  for (int variant = 0; variant < 2; variant++) {
    Scene scene(0);
    Crystal *phase = ChargedPhase(CaseNamed("rutile"), variant == 0 ? 4.0f : 0.0f, -2);
    scene.phases_.add(phase);
    {
      OutputCapture quiet;
      scene.Build(nullptr, 0);
    }
    ASSERT_FALSE(phase->polyhedra_.empty());
    // The built atoms and bonds stay; only the lattice goes.
    if (variant == 0) phase->cell_.latticeId_ = -1;
    OutputCapture capture;
    scene.Output_Poly_info(0, 0, 0);
    EXPECT_NE(OutputCapture::out().find("Effective coordination number"), std::string::npos);
    EXPECT_EQ(OutputCapture::out().find("Charge distribution"), std::string::npos)
        << OutputCapture::out();
  }
}

// The copy the distribution is computed in leaves the scene alone.
TEST_F(ChargeDistribution, TheSceneIsNotTouched) {
  Scene scene(0);
  Crystal *phase = ChargedPhase(CaseNamed("rutile"), 4, -2);
  scene.phases_.add(phase);
  {
    OutputCapture quiet;
    scene.Build(nullptr, 0);
  }
  const unsigned long atoms = phase->atoms_.size(), bonds = phase->bonds_.size(),
                      polyhedra = phase->polyhedra_.size();
  std::vector<XAtom *> before(phase->atoms_.v.size());
  for (unsigned long i = 0; i < atoms; i++) before[i] = phase->atoms_[i];
  const long coordination = phase->sites_[0]->maxCoordination_;
  OutputCapture capture;
  scene.Output_Poly_info(0, 0, 0);
  ASSERT_NE(OutputCapture::out().find("Charge distribution"), std::string::npos);
  EXPECT_EQ(phase->atoms_.size(), atoms);
  EXPECT_EQ(phase->bonds_.size(), bonds);
  EXPECT_EQ(phase->polyhedra_.size(), polyhedra);
  for (unsigned long i = 0; i < atoms; i++) EXPECT_EQ(phase->atoms_[i], before[i]);
  EXPECT_EQ(phase->sites_[0]->maxCoordination_, coordination);
}

}  // namespace
