// XYZ files whose cell stands on lines VEC1, VEC2 and VEC3 after the atoms,
// as the AMS programs write periodic systems: read as the cell, as ase
// reads them (tools/fixtures/make_xyz_cell_line_fixtures.py); such files
// were refused as files whose count differs from their atom lines.
#include <gtest/gtest.h>

#include <array>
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
      {atoms + v1 + v2, "Line 5"},                       // a slab: two vectors
      {atoms + v1, "Line 5"},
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
