// Files written by ase, pymatgen, Open Babel and a real Elk run, read by
// our readers and compared with what ase reads from the same files (or with
// the structure the file was written from, where ase reads no such file):
// lattice parameters, element symbols and fractional coordinates of
// crystals, Cartesian coordinates of molecules.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "core/formats/AimsGeometry.h"
#include "core/formats/CastepCell.h"
#include "core/formats/CubeRead.h"
#include "core/formats/DlpolyConfig.h"
#include "core/formats/ElkGeometry.h"
#include "core/formats/FeffRead.h"
#include "core/formats/GamessRead.h"
#include "core/formats/VaspRead.h"
#include "core/formats/Wien2kStruct.h"
#include "core/formats/XsfRead.h"
#include "core/formats/SimTestUtil.h"

namespace {

using simtest::FracDiff;
using simtest::SceneHolder;

struct Case {
  const char *file;
  FileFormat code;
  std::function<int(const std::string &, Scene &)> read;
  unsigned long phase;  // the phase that holds the atoms
};

class SimAgainstAse : public simtest::SimTest {};

TEST_F(SimAgainstAse, EveryFixtureMatchesTheReference) {
  const auto reference = simtest::LoadReference();
  ASSERT_FALSE(reference.empty());
  // GAMESS places its atoms in the box of the grid file beside it: a box of
  // 10 angstrom from -5 gives x = 10 f - 5.
  auto gamess = [this](const std::string &path, Scene &scene) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const std::string inp = dir_.Write("g.inp", text.str());
    std::string mmp = "box\n 50 50 50\n -5 -5 -5\n 0.2 0.2 0.2\n";
    for (int i = 0; i < 50 * 50 * 50; i++) mmp += "1\n";
    dir_.Write("g.mmp", mmp);
    return readGAMESSfile(inp, scene);
  };
  const Case cases[] = {
      {"ase.vasp", kFormatPoscar, readVASPfile, 0},
      {"ase_cart.vasp", kFormatPoscar, readVASPfile, 0},
      {"pymatgen.vasp", kFormatPoscar, readVASPfile, 0},
      {"openbabel.vasp", kFormatPoscar, readVASPfile, 0},
      {"CHGCAR", kFormatVasp, readVASPfile, 0},
      {"ase_abs.cell", kFormatCastepCell, readCASTEPcellfile, 0},
      {"ase_frac.cell", kFormatCastepCell, readCASTEPcellfile, 0},
      {"ase.xsf", kFormatXsf, readXSFfile, 0},
      {"pymatgen.xsf", kFormatXsf, readXSFfile, 0},
      {"ase.struct", kFormatWien2k, readWIEN2Kfile, 0},
      {"geometry_frac.in", kFormatAimsGeometry, readGEOMETRYINfile, 0},
      {"geometry_cart.in", kFormatAimsGeometry, readGEOMETRYINfile, 0},
      {"ase_CONFIG", kFormatDlpolyConfig, readCONFIGfile, 0},
      {"openbabel_CONFIG", kFormatDlpolyConfig, readCONFIGfile, 0},
      {"openbabel_water_CONFIG", kFormatDlpolyConfig, readCONFIGfile, 0},
      {"ase.cube", kFormatCube, readCUBEfile, 1},
      {"ase_gamess.inp", kFormatGamess, gamess, 0},
      {"openbabel_gamess.inp", kFormatGamess, gamess, 0},
      {"pymatgen_feff.inp", kFormatFeff, readFEFFfile, 0},
      {"elk_GEOMETRY.OUT", kFormatElkGeometry, readGEOMETRYOUTfile, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    auto it = reference.find(c.file);
    ASSERT_NE(it, reference.end());
    const simtest::RefStructure &ref = it->second;
    SceneHolder h(c.code);
    ASSERT_EQ(c.read(simtest::FixturePath(c.file), *h.scene), 0);
    ASSERT_GT(h.phases(), c.phase);
    Crystal &phase = h.phase(c.phase);
    ASSERT_EQ(phase.sites_.size(), ref.sites.size());
    const bool gamessFile = std::string(c.file).find("gamess") != std::string::npos;
    if (ref.molecule) {
      if (!gamessFile) {
        EXPECT_LT(phase.cell_.latticeId_, 0);
      }
    } else {
      for (int k = 0; k < 3; k++) EXPECT_NEAR(phase.cell_.cellParam_[k], ref.cell[k], 2e-4) << k;
      for (int k = 3; k < 6; k++) EXPECT_NEAR(phase.cell_.cellParam_[k], ref.cell[k], 2e-3) << k;
    }
    for (unsigned long i = 0; i < ref.sites.size(); i++) {
      SCOPED_TRACE(i);
      const XSite &s = *phase.sites_[i];
      EXPECT_EQ(std::string(s.symbol_), ref.sites[i].symbol);
      for (int k = 0; k < 3; k++) {
        if (gamessFile)
          EXPECT_NEAR(s.xyz_[k] * 10.0 - 5.0, ref.sites[i].x[k], 2e-5);
        else if (ref.molecule)
          EXPECT_NEAR(s.xyz_[k], ref.sites[i].x[k], 2e-5);
        else
          EXPECT_LT(FracDiff(s.xyz_[k], ref.sites[i].x[k]), 2e-5);
      }
    }
  }
}

}  // namespace
