// Every CIF of tests/data/formats/cif/ read here and by outside readers:
// cell, sites, elements, coordinates, occupancies and displacement
// parameters as gemmi reads them, the space group and the atoms of the
// unit cell as cctbx finds them (expand_to_p1). The reference numbers were
// made by tools/fixtures/make_cif_fixtures.py.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/OutputCapture.h"
#include "support/ReferenceBlocks.h"
#include "core/formats/CifTestUtil.h"

using ciftest::CifTest;

namespace {

struct RefSite {
  std::string label, element;
  double xyz[3], occ, uiso, u[6];
};
struct RefP1 {
  std::string element;
  double xyz[3];
};
struct RefFile {
  bool hasCell = false;
  double cell[6];
  std::vector<RefSite> sites;
  int spg = -1;
  std::vector<RefP1> p1;
};

// Numbers as the script writes them, "nan" for a value not given.
double Num(std::istream &s) {
  std::string w;
  s >> w;
  return std::strtod(w.c_str(), nullptr);
}

std::map<std::string, RefFile> LoadReference() {
  return ReadReferenceBlocks<RefFile>(
      ciftest::DataPath("cif_reference.txt"),
      [](RefFile &f, const std::string &key, std::istream &s) {
        if (key == "cell") {
          f.hasCell = true;
          for (double &v : f.cell) v = Num(s);
        } else if (key == "site") {
          RefSite r;
          s >> r.label >> r.element;
          for (double &v : r.xyz) v = Num(s);
          r.occ = Num(s);
          r.uiso = Num(s);
          for (double &v : r.u) v = Num(s);
          f.sites.push_back(r);
        } else if (key == "spg") {
          s >> f.spg;
        } else if (key == "p1") {
          RefP1 r;
          s >> r.element;
          for (double &v : r.xyz) v = Num(s);
          f.p1.push_back(r);
        }
      });
}

// Distance of two fractional positions, each coordinate taken modulo 1.
double PeriodicDistance(const double *a, const float *b) {
  double worst = 0.0;
  for (int k = 0; k < 3; k++) {
    double d = a[k] - b[k];
    d -= std::floor(d + 0.5);
    worst = std::max(worst, std::fabs(d));
  }
  return worst;
}

const double kEightPi2 = 8.0 * M_PI * M_PI;

class CifAgainstReaders : public CifTest {
 protected:
  static const std::map<std::string, RefFile> &Reference() {
    static const std::map<std::string, RefFile> ref = LoadReference();
    return ref;
  }
};

}  // namespace

TEST_F(CifAgainstReaders, ReferenceCoversTheFiles) {
  // The shared test files and the files of each outside writer are there.
  const auto &ref = Reference();
  EXPECT_GE(ref.size(), 45u);
  for (const char *name : {"cu3182sup1.cif", "gen_cctbx_r3m_r.cif", "gen_pymatgen_rutile.cif",
                           "gen_ase_si.cif", "gen_gemmi_r3c_h.cif", "gen_pymatgen_magnetic.mcif"})
    EXPECT_EQ(ref.count(name), 1u) << name;
}

TEST_F(CifAgainstReaders, CellSitesAndDisplacementsAsGemmiReadsThem) {
  for (const auto &entry : Reference()) {
    const std::string &name = entry.first;
    const RefFile &ref = entry.second;
    if (!ref.hasCell) continue;
    SCOPED_TRACE(name);
    Scene *scene = new Scene(1);
    scene->AddRef();
    ASSERT_EQ(readCIFfile(ciftest::DataPath("cif/" + name), *scene), 0);
    const Crystal &phase = *scene->phases_[0];
    for (int k = 0; k < 6; k++) EXPECT_NEAR(phase.cell_.cellParam_[k], ref.cell[k], 1e-5 * ref.cell[k]);
    ASSERT_EQ(phase.sites_.size(), ref.sites.size());
    for (unsigned long i = 0; i < ref.sites.size(); i++) {
      const RefSite &r = ref.sites[i];
      const XSite &s = *phase.sites_[i];
      SCOPED_TRACE(r.label);
      EXPECT_EQ(std::string(s.label_), r.label.substr(0, 10));
      EXPECT_EQ(std::string(s.symbol_), r.element);
      for (int k = 0; k < 3; k++) EXPECT_NEAR(s.xyz_[k], r.xyz[k], 1e-6);
      EXPECT_NEAR(s.occupancy_, r.occ, 1e-6);
      if (!std::isnan(r.uiso)) {
        const double u = phase.isoIsB_ ? s.isoDisp_ / kEightPi2 : s.isoDisp_;
        EXPECT_NEAR(u, r.uiso, 1e-6);
      }
      if (!std::isnan(r.u[0])) {
        EXPECT_EQ(phase.anisoPresent_, 1);
        for (int k = 0; k < 6; k++) EXPECT_NEAR(s.aniso_[k], r.u[k], 1e-6) << k;
      }
    }
    Object::Release(scene);
  }
}

TEST_F(CifAgainstReaders, SpaceGroupAndUnitCellAtomsAsCctbxFindsThem) {
  for (const auto &entry : Reference()) {
    const std::string &name = entry.first;
    const RefFile &ref = entry.second;
    if (ref.spg < 0) continue;
    SCOPED_TRACE(name);
    Scene *scene = new Scene(1);
    scene->AddRef();
    ASSERT_EQ(readCIFfile(ciftest::DataPath("cif/" + name), *scene), 0);
    Crystal &phase = *scene->phases_[0];
    EXPECT_EQ(phase.cell_.spgNumber_, ref.spg);
    struct Release {
      Scene *s;
      ~Release() { Object::Release(s); }
    } release{scene};
    phase.cell_.createSymmetryOP();
    phase.convertToP1();
    // Every atom cctbx puts into the cell is one of ours, and no more.
    std::vector<char> used(phase.sites_.size(), 0);
    unsigned long matched = 0;
    for (const RefP1 &r : ref.p1)
      for (unsigned long i = 0; i < phase.sites_.size(); i++) {
        const XSite &s = *phase.sites_[i];
        if (used[i] || PeriodicDistance(r.xyz, s.xyz_) > 2e-4 || r.element != s.symbol_) continue;
        used[i] = 1;
        matched++;
        break;
      }
    if (matched == ref.p1.size() && matched == phase.sites_.size()) continue;
    // cctbx puts images of a site closer than 0.5 angstrom together on the
    // special position between them; the file's own positions are kept
    // here. Then each atom of either list lies within 0.5 angstrom of an
    // atom of the same element in the other.
    phase.cell_.SetC2Ortho(phase.cell_.cellParam_);
    const MatrixD &c2o = phase.cell_.c2o_;
    auto near = [&c2o](const double *a, const float *b) {
      double d[3], sum = 0.0;
      for (int k = 0; k < 3; k++) {
        d[k] = a[k] - b[k];
        d[k] -= std::floor(d[k] + 0.5);
      }
      for (int r = 0; r < 3; r++) {
        double x = c2o(r, 0) * d[0] + c2o(r, 1) * d[1] + c2o(r, 2) * d[2];
        sum += x * x;
      }
      return std::sqrt(sum) < 0.5;
    };
    for (const RefP1 &r : ref.p1) {
      bool found = false;
      for (unsigned long i = 0; i < phase.sites_.size() && !found; i++)
        found = r.element == phase.sites_[i]->symbol_ && near(r.xyz, phase.sites_[i]->xyz_);
      EXPECT_TRUE(found) << r.element << " " << r.xyz[0] << " " << r.xyz[1] << " " << r.xyz[2];
    }
    for (unsigned long i = 0; i < phase.sites_.size(); i++) {
      const XSite &s = *phase.sites_[i];
      bool found = false;
      for (const RefP1 &r : ref.p1) found = found || (r.element == s.symbol_ && near(r.xyz, s.xyz_));
      EXPECT_TRUE(found) << s.label_ << " " << s.xyz_[0] << " " << s.xyz_[1] << " " << s.xyz_[2];
    }
    // Merging only ever joins atoms: cctbx never has more.
    EXPECT_LE(ref.p1.size(), phase.sites_.size());
  }
}

TEST_F(CifAgainstReaders, MalformedFileGivesTheReaderCodeAndAMessage) {
  Scene *scene = new Scene(1);
  scene->AddRef();
  const std::string path = ciftest::DataPath("cif/INTENTIONALLY_BAD_CIF.cif");
  const int code = readCIFfile(path, *scene);
  EXPECT_EQ(code, -1);
  EXPECT_TRUE(scene->phases_.empty());
  OutputCapture capture;
  IO::PrintIoError(path, code);
  EXPECT_NE(OutputCapture::err().find("Invalid data!"), std::string::npos);
  Object::Release(scene);
}

TEST_F(CifAgainstReaders, MomentsOfAMagneticCifWrittenByPymatgen) {
  // tools/fixtures/make_cif_fixtures.py gave Fe0 the moment (1.5, 0, 2) and Fe1 the
  // opposite one, in Bohr magnetons along the axes of a 4.1 x 5.2 x 6.3 cell.
  Scene *scene = new Scene(1);
  scene->AddRef();
  ASSERT_EQ(readCIFfile(ciftest::DataPath("cif/gen_pymatgen_magnetic.mcif"), *scene), 0);
  const Crystal &phase = *scene->phases_[0];
  ASSERT_EQ(phase.arrows_.size(), 2u);
  const float expect[2][3] = {{1.5f, 0.0f, 2.0f}, {-1.5f, 0.0f, -2.0f}};
  for (int i = 0; i < 2; i++) {
    const AtomArrow &a = *phase.arrows_[i];
    ASSERT_EQ(a.siteIds_.size(), 1u);
    EXPECT_EQ(a.siteIds_[0], i + 1);
    for (int k = 0; k < 3; k++)
      EXPECT_NEAR(a.comp_[k] * phase.cell_.cellParam_[k], expect[i][k], 1e-6) << i << k;
  }
  Object::Release(scene);
}
