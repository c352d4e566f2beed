// Phases built through the atom generation and the bond search, and the
// reference structures of tests/data/scene/atoms_bonds.txt (written by
// tools/fixtures/make_atom_bond_fixtures.py from spglib operators and scipy pair
// searches).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/model/Crystal.h"
#include "core/model/ModelFixtures.h"
#include "core/model/SpaceGroupTestUtil.h"
#include "core/scene/AtomGeneration.h"
#include "core/scene/BondSearch.h"

namespace buildtest {

struct FracAtom {
  int site;
  double f[3];
};

struct RefCase {
  std::string name;
  float cell[6];
  int group = 0;
  float range[6];
  struct Site {
    std::string label, symbol;
    float xyz[3];
  };
  std::vector<Site> sites;
  std::string a1, a2;
  float maxLength = 0;
  std::vector<FracAtom> atoms, extended;
  std::vector<std::pair<int, int>> bonds;
};

inline std::vector<RefCase> LoadCases() {
  std::vector<RefCase> out;
  std::ifstream in(std::string(NORIX_TEST_DATA_DIR) + "scene/atoms_bonds.txt");
  std::string word;
  auto readAtoms = [&](std::vector<FracAtom> &list) {
    int n = 0;
    in >> n;
    for (int i = 0; i < n; i++) {
      FracAtom a;
      in >> a.site >> a.f[0] >> a.f[1] >> a.f[2];
      list.push_back(a);
    }
  };
  while (in >> word) {
    if (word == "case") {
      out.emplace_back();
      in >> out.back().name;
    } else if (word == "cell") {
      for (float &v : out.back().cell) in >> v;
    } else if (word == "group") {
      in >> out.back().group;
    } else if (word == "range") {
      for (float &v : out.back().range) in >> v;
    } else if (word == "site") {
      RefCase::Site s;
      in >> s.label >> s.symbol >> s.xyz[0] >> s.xyz[1] >> s.xyz[2];
      out.back().sites.push_back(s);
    } else if (word == "spec") {
      in >> out.back().a1 >> out.back().a2 >> out.back().maxLength;
    } else if (word == "atoms") {
      readAtoms(out.back().atoms);
    } else if (word == "bonds") {
      int n = 0;
      in >> n;
      for (int i = 0; i < n; i++) {
        int a, b;
        in >> a >> b;
        out.back().bonds.emplace_back(a, b);
      }
    } else if (word == "extended") {
      readAtoms(out.back().extended);
    }
  }
  return out;
}

// The case of that name; a failure and an empty case when there is none.
inline RefCase CaseNamed(const char *name) {
  for (const RefCase &rc : LoadCases())
    if (rc.name == name) return rc;
  ADD_FAILURE() << "no case " << name;
  return RefCase();
}

// Sets the drawing frame to the cell's own Cartesian frame (the orientation
// step of the scene is not needed here).
inline void SetFrame(Crystal &phase) {
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) phase.c2xyz_(i, j) = phase.cell_.c2o_(i, j);
  MatrixDD inv(phase.c2xyz_, 'N');
  inv.Inverse();
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) phase.xyz2c_(i, j) = inv(i, j);
  // The scene's build keeps o2c_ the inverse of c2o_ (plane distances need it).
  MatrixDD o2c(phase.cell_.c2o_, 'N');
  o2c.Inverse();
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) phase.cell_.o2c_(i, j) = o2c(i, j);
}

inline void SetCellAndGroup(Crystal &phase, const float *cell, int group) {
  for (int k = 0; k < 6; k++) phase.cell_.cellParam_[k] = cell[k];
  phase.cell_.SetC2Ortho(phase.cell_.cellParam_);
  if (group > 0) {
    ASSERT_TRUE(sgtest::LoadShippedTables());
    ASSERT_EQ(phase.cell_.setSpgNumber(group, 1), group);
    phase.cell_.createSymmetryOP();
  }
  SetFrame(phase);
}

inline std::unique_ptr<Crystal> PhaseFor(const RefCase &rc) {
  std::unique_ptr<Crystal> phase(new Crystal(3));
  SetCellAndGroup(*phase, rc.cell, rc.group);
  for (int k = 0; k < 6; k++) phase->range_[k] = rc.range[k];
  for (const auto &s : rc.sites) {
    XSite *site = MakeSite(s.label.c_str(), s.symbol.c_str(), s.xyz[0], s.xyz[1], s.xyz[2]);
    site->flags_ |= XSite::SHOWN;
    phase->sites_.add(site);
  }
  return phase;
}

inline BondSpec *Spec(const char *a1, const char *a2, float maxLength, int searchMode,
                      int boundaryMode, unsigned short extraFlags = 0) {
  BondSpec *s = MakeSpec(a1, a2, maxLength);
  s->searchMode_ = searchMode;
  s->boundaryMode_ = boundaryMode;
  s->flags_ |= extraFlags;
  return s;
}

inline void Build(Crystal &phase, float *boxes = nullptr) {
  float local[12] = {1e30f, -1e30f, 1e30f, -1e30f, 1e30f, -1e30f,
                     1e30f, -1e30f, 1e30f, -1e30f, 1e30f, -1e30f};
  BuildCrystal2(0, phase, phase.sites_, phase.atoms_, phase.bondSpecs_, phase.bonds_,
                phase.range_, phase.cutPlanes_, phase.cell_.ops_, phase.polyhedra_,
                boxes ? boxes : local);
}

// Fractional coordinates of a placed atom (the frame is the cell's own).
inline std::array<double, 3> Frac(const Crystal &phase, const XAtom &a) {
  std::array<double, 3> f{};
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) f[i] += phase.xyz2c_(i, j) * a.p_[j];
  return f;
}

// Index of the reference atom at the placed atom's position, or -1.
inline int Match(const Crystal &phase, const XAtom &a, const std::vector<FracAtom> &ref) {
  const auto f = Frac(phase, a);
  for (size_t r = 0; r < ref.size(); r++) {
    if (ref[r].site != a.site_) continue;
    if (std::fabs(ref[r].f[0] - f[0]) < 2e-4 && std::fabs(ref[r].f[1] - f[1]) < 2e-4 &&
        std::fabs(ref[r].f[2] - f[2]) < 2e-4)
      return static_cast<int>(r);
  }
  return -1;
}

// Expects the phase's atoms to be exactly the reference atoms (one each);
// returns the map from atom index to reference index.
inline std::vector<int> ExpectSameAtoms(const Crystal &phase, const std::vector<FracAtom> &ref,
                                        const std::string &what) {
  std::vector<int> map(phase.atoms_.size(), -1);
  std::vector<int> hits(ref.size(), 0);
  for (unsigned long i = 0; i < phase.atoms_.size(); i++) {
    map[i] = Match(phase, *phase.atoms_[i], ref);
    const auto f = Frac(phase, *phase.atoms_[i]);
    EXPECT_GE(map[i], 0) << what << ": unexpected atom " << i << " site "
                         << phase.atoms_[i]->site_ << " at " << f[0] << " " << f[1] << " " << f[2];
    if (map[i] >= 0) hits[map[i]]++;
  }
  for (size_t r = 0; r < ref.size(); r++)
    EXPECT_EQ(hits[r], 1) << what << ": reference atom " << r << " site " << ref[r].site << " at "
                          << ref[r].f[0] << " " << ref[r].f[1] << " " << ref[r].f[2];
  return map;
}

}  // namespace buildtest
