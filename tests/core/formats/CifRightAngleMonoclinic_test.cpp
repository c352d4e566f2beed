// Monoclinic groups given by their symbol alone, in a cell whose angles
// are all 90 degrees: read as gemmi and pymatgen read them, the group
// the symbol names and the atoms its operators put into the cell
// (tools/fixtures/make_right_beta_fixtures.py). Such files were refused as
// naming no group of the tables.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/formats/CifTestUtil.h"
#include "support/ReferenceBlocks.h"

namespace {

struct RefAtom {
  std::string element;
  double x[3];
};
struct Ref {
  int spg = 0;
  std::vector<RefAtom> p1;
};

class CifRightAngleMonoclinic : public ciftest::CifTest {};

}  // namespace

TEST_F(CifRightAngleMonoclinic, ReadAsGemmiReadsThem) {
  const auto reference = ReadReferenceBlocks<Ref>(
      ciftest::DataPath("cif_right_beta/reference.txt"), [](Ref &r, const std::string &key, std::istream &s) {
        if (key == "spg") s >> r.spg;
        if (key == "p1") {
          RefAtom a;
          s >> a.element >> a.x[0] >> a.x[1] >> a.x[2];
          r.p1.push_back(a);
        }
      });
  ASSERT_EQ(reference.size(), 4u);
  for (const auto &entry : reference) {
    SCOPED_TRACE(entry.first);
    const Ref &ref = entry.second;
    Scene *scene = new Scene(1);
    scene->AddRef();
    struct Release {
      Scene *s;
      ~Release() { Object::Release(s); }
    } release{scene};
    IO::ClearReadProblem();
    ASSERT_EQ(readCIFfile(ciftest::DataPath("cif_right_beta/" + entry.first), *scene), 0) << IO::ReadProblem();
    Crystal &phase = *scene->phases_[0];
    EXPECT_EQ(phase.cell_.spgNumber_, ref.spg);
    EXPECT_FLOAT_EQ(phase.cell_.cellParam_[4], 90.0f);
    phase.cell_.createSymmetryOP();
    phase.convertToP1();
    // The same atoms in the cell, each once.
    ASSERT_EQ(phase.sites_.size(), ref.p1.size());
    std::vector<char> used(ref.p1.size(), 0);
    for (unsigned long i = 0; i < phase.sites_.size(); i++) {
      const XSite &s = *phase.sites_[i];
      bool found = false;
      for (size_t j = 0; j < ref.p1.size() && !found; j++) {
        if (used[j] || ref.p1[j].element != s.symbol_) continue;
        double worst = 0.0;
        for (int k = 0; k < 3; k++) {
          const double d = ref.p1[j].x[k] - s.xyz_[k];
          worst = std::fmax(worst, std::fabs(d - std::floor(d + 0.5)));
        }
        if (worst < 1e-5) {
          used[j] = 1;
          found = true;
        }
      }
      EXPECT_TRUE(found) << s.label_ << " " << s.xyz_[0] << " " << s.xyz_[1] << " " << s.xyz_[2];
    }
  }
  IO::ClearReadProblem();
}
