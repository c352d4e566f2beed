// A structure of every family of files that is read into a phase comes back
// from the native file as it was read: the phases' cells and groups, their
// sites with their displacement values, where each site is drawn (which
// places the atoms of a grid file over the grid's cell), and the grids.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/commands/ExportData.h"
#include "core/document/DefaultParam.h"
#include "core/document/Document.h"
#include "core/document/NativeFile.h"
#include "core/document/ReadFile.h"
#include "core/document/ReadingTest.h"
#include "core/model/Crystal.h"
#include "core/model/IsoNotGiven.h"
#include "core/model/SpaceGroupTestUtil.h"
#include "core/model/VolData.h"
#include "core/scene/Scene.h"
#include "support/FileText.h"
#include "support/OutputCapture.h"
#include "support/ShippedElements.h"
#include "support/TempDir.h"
#include "support/WordsAgree.h"

namespace {

// One fixture of each family, as the tests' data folder holds it.
const char *const kFixtures[] = {
    "formats/cif/gen_cctbx_c2c.cif",        // CIF, anisotropic U
    "formats/cif/gen_pymatgen_rutile.cif",  // CIF without displacement values
    "formats/pdb/gemmi_mono.pdb",           // PDB
    "formats/vasp4/ase_title.POSCAR",       // POSCAR
    "volume/grids/CHGCAR",                  // CHGCAR: a grid and its structure
    "volume/grids/field.cube",              // cube: a grid, and atoms in its frame
    "volume/grids/grid.xsf",                // XSF
    "formats/shelx/p21c.ins",               // SHELX
    "formats/sim/ase.struct",               // WIEN2k
    "formats/molecule/ethanol_ase.xyz",     // XYZ
    "formats/records/chloroethanol.mol",    // MDL molfile
};

// The values of a scene as numbers and words, one line each.
std::vector<std::string> Values(Scene &scene) {
  scene.BuildOrientMatrix();
  std::vector<std::string> out;
  char b[256];
  for (unsigned long p = 0; p < scene.phases_.size(); p++) {
    const Crystal &c = *scene.phases_[p];
    const UnitCell &u = c.cell_;
    const float *a = u.cellParam_;
    std::snprintf(b, sizeof b, "phase %lu lattice %d group %d %d cell %.7g %.7g %.7g %.7g %.7g %.7g iso %d aniso %d %d",
                  p, u.latticeId_, u.spgNumber_, u.setting_, a[0], a[1], a[2], a[3], a[4], a[5], c.isoIsB_,
                  c.anisoPresent_, c.anisoKind_);
    out.push_back(b);
    for (unsigned long i = 0; i < c.sites_.size(); i++) {
      const XSite &s = *c.sites_[i];
      // Where the site is drawn, in the frame of the scene.
      double d[3];
      for (int k = 0; k < 3; k++)
        d[k] = c.c2xyz_(k, 0) * s.xyz_[0] + c.c2xyz_(k, 1) * s.xyz_[1] + c.c2xyz_(k, 2) * s.xyz_[2] + c.c2xyz_(k, 3);
      std::snprintf(b, sizeof b, "site %s %s xyz %.7g %.7g %.7g occ %.7g iso %.7g%s drawn %.7g %.7g %.7g",
                    s.symbol_, s.label_, s.xyz_[0], s.xyz_[1], s.xyz_[2], s.occupancy_, s.isoDisp_,
                    (s.flags_ & kSiteIsoNotGiven) ? " not given" : "", d[0], d[1], d[2]);
      out.push_back(b);
      std::snprintf(b, sizeof b, "aniso %.7g %.7g %.7g %.7g %.7g %.7g", s.aniso_[0], s.aniso_[1], s.aniso_[2],
                    s.aniso_[3], s.aniso_[4], s.aniso_[5]);
      out.push_back(b);
      // The atoms of a molecule over the cells of the other phases: those
      // of a grid file lie over the grid's cell.
      for (unsigned long q = 0; q < scene.phases_.size() && u.latticeId_ < 0; q++) {
        const Crystal &g = *scene.phases_[q];
        if (q == p || g.cell_.latticeId_ < 0) continue;
        double f[3];
        for (int k = 0; k < 3; k++) f[k] = g.xyz2c_(k, 0) * d[0] + g.xyz2c_(k, 1) * d[1] + g.xyz2c_(k, 2) * d[2] + g.xyz2c_(k, 3);
        std::snprintf(b, sizeof b, "over phase %lu %.6f %.6f %.6f", q, f[0], f[1], f[2]);
        out.push_back(b);
      }
    }
    const VolData *v = c.volData_.get();
    if (v && v->HasData()) {
      double sum = 0.0;
      for (float x : v->data_) sum += x;
      std::snprintf(b, sizeof b, "grid %d %d %d values %zu sum %.9g first %.9g last %.9g", v->n_[0], v->n_[1],
                    v->n_[2], v->data_.size(), sum, v->data_.front(), v->data_.back());
      out.push_back(b);
    }
  }
  return out;
}

// Two lines agree when their words agree, numbers to the digits the native
// file keeps: six decimals of the coordinates (a hundred-thousandth of an
// angstrom where they are drawn), four significant digits of the
// anisotropic values, whose size is that of their kind (U near 0.01, beta
// near 0.001 and below).
bool Agree(const std::string &a, const std::string &b) {
  const bool relative = a.compare(0, 5, "aniso") == 0;
  return WordsAgree(a, b, [relative](double x, double y) {
    const double allowed =
        relative ? 1e-4 * std::fabs(x) + 1e-12 : 1e-5 * std::fmax(1.0, std::fabs(x));
    return std::fabs(x - y) <= allowed;
  });
}

class NativeFamilies : public ReadingTest {
 protected:
  void TearDown() override {
    for (unsigned long i = 0; i < owned_.size(); i++) Object::Release(owned_[i]);
    ReadingTest::TearDown();
  }
  Scene *Load(const std::string &path) {
    Scene *scene = new Scene(1);
    scene->AddRef();
    owned_.push_back(scene);
    scene->filePath_ = path;
    const int result = ReadFile(*scene);
    EXPECT_EQ(result, 0) << path << "\n" << OutputCapture::err();
    if (result != 0) return nullptr;
    scene->Build(nullptr, 1);
    return scene;
  }
  void ExpectSame(Scene &read, Scene &back, const std::string &what) {
    const std::vector<std::string> a = Values(read), b = Values(back);
    ASSERT_EQ(a.size(), b.size()) << what;
    for (size_t i = 0; i < a.size(); i++) EXPECT_TRUE(Agree(a[i], b[i])) << what << "\n" << a[i] << "\n" << b[i];
  }
  OutputCapture quiet_;
  TempDir dir_;
  std::vector<Scene *> owned_;
};

TEST_F(NativeFamilies, EveryFamilyComesBack) {
  for (const char *fixture : kFixtures) {
    SCOPED_TRACE(fixture);
    const std::string name = std::filesystem::path(fixture).filename().string();
    std::filesystem::create_directories(dir_ / "in");
    const std::string source = dir_ / ("in/" + name);
    std::filesystem::copy_file(std::string(NORIX_TEST_DATA_DIR) + fixture, source,
                               std::filesystem::copy_options::overwrite_existing);
    Scene *read = Load(source);
    ASSERT_TRUE(read);
    // Saved in another folder than the file it came from.
    std::filesystem::create_directories(dir_ / "out");
    const std::string native = dir_ / ("out/" + name + ".norix");
    ASSERT_EQ(save_data(native, *read), 1);
    Scene *back = Load(native);
    ASSERT_TRUE(back);
    ExpectSame(*read, *back, name);
  }
}

// The atoms of a cube file lie over its grid: read from a folder given
// relative to the working folder and saved into another one, or reopened
// when the grid file is gone, they come back where they were over the
// grid's cell, and the document still lists the grid file.
TEST_F(NativeFamilies, CubeAtomsStayOverTheirGrid) {
  std::filesystem::create_directories(dir_ / "data");
  std::filesystem::create_directories(dir_ / "saved");
  std::filesystem::copy_file(NORIX_TEST_DATA_DIR "volume/grids/field.cube", dir_ / "data/field.cube");
  const std::filesystem::path before = std::filesystem::current_path();
  // The CIF of the atoms, as the batch road writes it: their phase first,
  // in the cell of the grid. Writing it leaves the document as it was.
  auto writeAtoms = [](Scene &scene, const std::string &path) {
    Scene *view = PhaseFirst(scene, 1);
    const bool ok = view && export_data(EXPORT_CIF, 0, path, *view, 0);
    if (view) Object::Release(view);
    return ok;
  };
  std::filesystem::current_path(dir_.path());
  Scene *read = Load("data/field.cube");
  const std::vector<std::string> asRead = read ? Values(*read) : std::vector<std::string>();
  const bool written = read && writeAtoms(*read, "direct.cif");
  const bool saved = read && save_data("saved/field.norix", *read) == 1;
  std::filesystem::current_path(before);
  ASSERT_TRUE(written) << OutputCapture::err();
  ASSERT_TRUE(saved);
  ASSERT_GE(read->phases_.size(), 2u);
  EXPECT_EQ(Values(*read), asRead);
  const std::string direct = dir_ / "direct.cif";
  const std::string native = dir_ / "saved/field.norix";
  EXPECT_NE(ReadText(native).find("+1.000000 ../data/field.cube\n"), std::string::npos) << ReadText(native);
  Scene *back = Load(native);
  ASSERT_TRUE(back);
  ExpectSame(*read, *back, "reopened");

  std::filesystem::remove(dir_ / "data/field.cube");
  OutputCapture::out().clear();
  Scene *gone = Load(native);
  ASSERT_TRUE(gone);
  EXPECT_NE(OutputCapture::out().find("field.cube of phase 1 could not be read"), std::string::npos)
      << OutputCapture::out();
  ASSERT_EQ(gone->phases_.size(), read->phases_.size());
  EXPECT_FALSE(gone->phases_[0]->volData_->HasData());
  ASSERT_EQ(gone->phases_[0]->densityImports_.size(), 1u);
  const std::vector<std::string> a = Values(*read), b = Values(*gone);
  std::vector<std::string> overA, overB;
  for (const std::string &l : a)
    if (l.compare(0, 4, "over") == 0) overA.push_back(l);
  for (const std::string &l : b)
    if (l.compare(0, 4, "over") == 0) overB.push_back(l);
  ASSERT_FALSE(overA.empty());
  ASSERT_EQ(overA.size(), overB.size());
  for (size_t i = 0; i < overA.size(); i++) EXPECT_TRUE(Agree(overA[i], overB[i])) << overA[i] << "\n" << overB[i];
  // The atoms are written in the grid's cell, as from the cube file itself.
  const std::string after = dir_ / "after.cif";
  ASSERT_TRUE(writeAtoms(*gone, after)) << OutputCapture::err();
  auto siteRows = [](const std::string &text) {
    std::vector<std::string> rows;
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l))
      if (l.find("Biso") != std::string::npos || l.find("Uiso") != std::string::npos) rows.push_back(l);
    return rows;
  };
  const std::vector<std::string> rowsA = siteRows(ReadText(direct)), rowsB = siteRows(ReadText(after));
  ASSERT_FALSE(rowsA.empty());
  ASSERT_EQ(rowsA.size(), rowsB.size());
  for (size_t i = 0; i < rowsA.size(); i++) EXPECT_TRUE(Agree(rowsA[i], rowsB[i])) << rowsA[i] << "\n" << rowsB[i];
  // Saved again, the document still names the grid file.
  const std::string again = dir_ / "saved/again.norix";
  ASSERT_EQ(save_data(again, *gone), 1);
  EXPECT_NE(ReadText(again).find("+1.000000 ../data/field.cube\n"), std::string::npos);
}

}  // namespace
