// XYZ files whose cell stands on lines VEC1, VEC2 and VEC3 after the atoms,
// as the AMS programs write periodic systems: read as the cell, as ase
// reads them (tools/fixtures/make_xyz_cell_line_fixtures.py); such files
// were refused as files whose count differs from their atom lines. Slabs
// (VEC1 and VEC2) and chains (VEC1) are periodic along the vectors given
// and boxed across them; they were refused as giving no cell.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "core/formats/SimTestUtil.h"
#include "core/formats/XyzFile.h"
#include "core/model/Crystal.h"
#include "core/util/IO.h"
#include "support/ReferenceBlocks.h"

namespace {

using simtest::SceneHolder;

class XyzCellLines : public simtest::SimTest {};

std::string Fixture(const std::string &name) {
  return std::string(NORIX_TEST_DATA_DIR) + "formats/molecule/" + name;
}

struct Ref {
  double cell[6] = {0, 0, 0, 0, 0, 0};
  std::vector<std::string> symbols;
  std::vector<std::array<double, 3>> x;
};

}  // namespace

TEST_F(XyzCellLines, ReadAsAseReadsThem) {
  const auto reference = ReadReferenceBlocks<Ref>(
      Fixture("vec_reference.txt"), [](Ref &r, const std::string &key, std::istream &ls) {
        if (key == "cell")
          for (double &v : r.cell) ls >> v;
        if (key == "frac") {
          std::string e;
          std::array<double, 3> v{};
          ls >> e >> v[0] >> v[1] >> v[2];
          r.symbols.push_back(e);
          r.x.push_back(v);
        }
      });
  ASSERT_EQ(reference.size(), 2u);
  for (const auto &entry : reference) {
    SCOPED_TRACE(entry.first);
    const Ref &ref = entry.second;
    SceneHolder h(kFormatXyz);
    IO::ClearReadProblem();
    ASSERT_EQ(readXYZfile(Fixture(entry.first), *h.scene), 0) << IO::ReadProblem();
    const Crystal &phase = h.phase();
    EXPECT_GE(phase.cell_.latticeId_, 0);  // a crystal, not a molecule in a box
    for (int k = 0; k < 6; k++) EXPECT_NEAR(phase.cell_.cellParam_[k], ref.cell[k], 1e-4) << k;
    EXPECT_EQ(phase.cell_.spgNumber_, 1);
    ASSERT_EQ(phase.sites_.size(), ref.x.size());
    for (size_t i = 0; i < ref.x.size(); i++) {
      EXPECT_EQ(std::string(phase.sites_[i]->symbol_), ref.symbols[i]);
      for (int k = 0; k < 3; k++) EXPECT_NEAR(phase.sites_[i]->xyz_[k], ref.x[i][k], 1e-6) << i << " " << k;
    }
  }
}

// Cell lines that give no cell, and any other line after the atoms that is
// no count of a further frame, are refused with their line; blank lines
// and a further frame after the cell lines are not.
TEST_F(XyzCellLines, DamagedCellLinesAreRefused) {
  const std::string atoms = "2\n\nCs 0 0 0\nCl 2.06 2.06 2.06\n";
  const std::string v1 = "VEC1 4.12 0 0\n", v2 = "VEC2 0 4.12 0\n", v3 = "VEC3 0 0 4.12\n";
  const struct {
    std::string text;
    const char *where;  // the start of the message; null: the file reads
  } cases[] = {
      {atoms + v1 + v2 + v3, nullptr},
      {atoms + "\n" + v1 + v2 + "\n" + v3 + "\n", nullptr},
      {atoms + v1 + v2 + v3 + "2\nnext\nCs 0 0 0\nCl 2 2 2\n", nullptr},
      {atoms + v2 + v1 + v3, "Line 5"},                  // out of order
      {atoms + v1 + v1 + v3, "Line 6"},                  // VEC1 twice
      {atoms + v1 + "VEC2 0 4.12\n" + v3, "Line 6"},     // two numbers
      {atoms + v1 + "VEC2 0 4.12 0 1\n" + v3, "Line 6"}, // four
      {atoms + v1 + "VEC2 0 x 0\n" + v3, "Line 6"},
      {atoms + v1 + "VEC2 0 4.1.2 0\n" + v3, "Line 6"},
      {atoms + v1 + "VEC2 8.24 0 0\n", "Line 5"},        // a slab whose vectors span no plane
      {atoms + "VEC1 0 0 0\n", "Line 5"},                // a chain without a period
      {atoms + v1 + v2 + v3 + "VEC4 1 1 1\n", "Line 8"},
      {atoms + v1 + v2 + v3 + "Cs 0 0 0\n", "Line 8"},   // the count is one short
      {atoms + "Cs 0 0 0\n" + v1 + v2 + v3, "Line 5"},
      {atoms + v1 + "VEC2 8.24 0 0\n" + v3, "Line 5"},   // no volume
      {"2\nLattice=\"4.12 0 0 0 4.12 0 0 0 4.12\"\nCs 0 0 0\nCl 2.06 2.06 2.06\n" + v1 + v2 + v3, "Line 5"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    SceneHolder h(kFormatXyz);
    IO::ClearReadProblem();
    const int result = simtest::ReadFromText(c.text, readXYZstream, *h.scene);
    if (!c.where) {
      ASSERT_EQ(result, 0) << IO::ReadProblem();
      EXPECT_NEAR(h.phase().cell_.cellParam_[0], 4.12, 1e-5);
      ASSERT_EQ(h.phase().sites_.size(), 2u);
      EXPECT_NEAR(h.site(1).xyz_[2], 0.5, 1e-6);
      continue;
    }
    EXPECT_EQ(result, -1);
    EXPECT_EQ(IO::ReadProblem().rfind(c.where, 0), 0u) << IO::ReadProblem();
  }
  IO::ClearReadProblem();
}

namespace {

struct PartialRef {
  bool periodic[3] = {false, false, false};
  std::vector<std::array<double, 3>> vectors;  // the periodic ones
  std::vector<std::string> symbols;
  std::vector<std::array<double, 3>> cart, frac;
};

double Distance(const std::array<double, 3> &a, const std::array<double, 3> &b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

}  // namespace

// Along the vectors given, the cell and the fractional coordinates are
// ase's; no atom moves against another; across them the cell's vectors
// stand at right angles and hold the images of the atoms at least 10 A
// apart; a note says how the file was read.
TEST_F(XyzCellLines, SlabsAndChainsReadAsAseReadsThem) {
  const auto reference = ReadReferenceBlocks<PartialRef>(
      Fixture("slab_chain_reference.txt"), [](PartialRef &r, const std::string &key, std::istream &ls) {
        if (key == "pbc")
          for (bool &p : r.periodic) {
            std::string w;
            ls >> w;
            p = w == "T";
          }
        if (key == "vector") {
          std::array<double, 3> v{};
          ls >> v[0] >> v[1] >> v[2];
          r.vectors.push_back(v);
        }
        if (key == "atom") {
          std::string e;
          std::array<double, 3> c{}, f{};
          ls >> e >> c[0] >> c[1] >> c[2] >> f[0] >> f[1] >> f[2];
          r.symbols.push_back(e);
          r.cart.push_back(c);
          r.frac.push_back(f);
        }
      });
  ASSERT_EQ(reference.size(), 2u);
  for (const auto &entry : reference) {
    SCOPED_TRACE(entry.first);
    const PartialRef &ref = entry.second;
    const int given = static_cast<int>(ref.vectors.size());
    SceneHolder h(kFormatXyz);
    IO::ClearReadProblem();
    capture_.out().clear();
    ASSERT_EQ(readXYZfile(Fixture(entry.first), *h.scene), 0) << IO::ReadProblem();
    EXPECT_NE(capture_.out().find(given == 2 ? "slab" : "chain"), std::string::npos) << capture_.out();
    const Crystal &phase = h.phase();
    const UnitCell &cell = phase.cell_;
    EXPECT_GE(cell.latticeId_, 0);
    EXPECT_EQ(cell.spgNumber_, 1);
    // The cell's vectors, the columns of its matrix to Cartesian.
    std::array<double, 3> vec[3];
    for (int j = 0; j < 3; j++)
      for (int k = 0; k < 3; k++) vec[j][k] = cell.c2o_(k, j);
    auto dot = [](const std::array<double, 3> &a, const std::array<double, 3> &b) {
      return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    };
    for (int j = 0; j < 3; j++)
      for (int i = 0; i < j; i++) {
        const double cosine = dot(vec[i], vec[j]) / std::sqrt(dot(vec[i], vec[i]) * dot(vec[j], vec[j]));
        const double want = j < given ? dot(ref.vectors[i], ref.vectors[j]) /
                                            std::sqrt(dot(ref.vectors[i], ref.vectors[i]) *
                                                      dot(ref.vectors[j], ref.vectors[j]))
                                      : 0.0;
        EXPECT_NEAR(cosine, want, 1e-6) << i << " " << j;
      }
    for (int j = 0; j < given; j++)
      EXPECT_NEAR(std::sqrt(dot(vec[j], vec[j])), std::sqrt(dot(ref.vectors[j], ref.vectors[j])), 1e-5) << j;
    ASSERT_EQ(phase.sites_.size(), ref.cart.size());
    std::vector<std::array<double, 3>> cart(ref.cart.size());
    for (size_t i = 0; i < ref.cart.size(); i++) {
      const XSite &s = *phase.sites_[i];
      EXPECT_EQ(std::string(s.symbol_), ref.symbols[i]);
      for (int k = 0; k < given; k++) EXPECT_NEAR(s.xyz_[k], ref.frac[i][k], 1e-6) << i << " " << k;
      for (int k = 0; k < 3; k++)
        cart[i][k] = vec[0][k] * s.xyz_[0] + vec[1][k] * s.xyz_[1] + vec[2][k] * s.xyz_[2];
    }
    for (size_t i = 0; i < cart.size(); i++)
      for (size_t j = 0; j < cart.size(); j++) {
        EXPECT_NEAR(Distance(cart[i], cart[j]), Distance(ref.cart[i], ref.cart[j]), 1e-4) << i << " " << j;
        for (int b = given; b < 3; b++) {
          std::array<double, 3> image = cart[j];
          for (int k = 0; k < 3; k++) image[k] += vec[b][k];
          EXPECT_GE(Distance(cart[i], image), 10.0 - 1e-4) << i << " " << j << " " << b;
        }
      }
  }
}
