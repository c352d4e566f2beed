// Charge densities read from files in atomic units integrate to electrons:
// the unit each format gives its values, and the cell integral and the
// Voronoi amounts of the peak table against numpy's totals
// (tests/data/volume/integration, made by tools/fixtures/make_integration_fixtures.py).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/diffraction/PhaseDensity.h"
#include "core/diffraction/StructureFactor.h"
#include "core/model/Crystal.h"
#include "core/model/VolData.h"
#include "core/scene/Scene.h"
#include "core/scene/VolumeLoad.h"
#include "core/volume/PeakSearch.h"
#include "support/OutputCapture.h"
#include "support/TempDir.h"

namespace {

const std::string kDir = std::string(NORIX_TEST_DATA_DIR) + "volume/integration/";

struct Atom {
  double x[3];
  double electrons;  // of its nearest-atom cell
};
struct Reference {
  double total = 0;
  std::vector<Atom> atoms;
};

Reference LoadReference(const std::string &name) {
  std::ifstream in(kDir + "reference.txt");
  std::string line;
  Reference ref;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string file;
    int count = 0;
    s >> file >> ref.total >> count;
    if (file != name) {
      for (int i = 0; i < count; i++) std::getline(in, line);
      continue;
    }
    for (int i = 0; i < count && std::getline(in, line); i++) {
      Atom a;
      std::istringstream r(line);
      r >> a.x[0] >> a.x[1] >> a.x[2] >> a.electrons;
      ref.atoms.push_back(a);
    }
    return ref;
  }
  ADD_FAILURE() << "no reference for " << name;
  return ref;
}

struct PeakRow {
  double x[3], value, amount, volume;
};

// The rows of the printed peak table.
std::vector<PeakRow> PeakRows(const std::string &out) {
  std::vector<PeakRow> rows;
  std::istringstream s(out);
  std::string line;
  while (std::getline(s, line)) {
    PeakRow r;
    int number;
    if (std::sscanf(line.c_str(), "%d %lf %lf %lf %lf %lf %lf", &number, &r.x[0], &r.x[1],
                    &r.x[2], &r.value, &r.amount, &r.volume) == 7)
      rows.push_back(r);
  }
  return rows;
}

struct Case {
  const char *file;
  int code;
};

}  // namespace

// A one-electron lithium CHGCAR and an 89-electron cube: the cell integral
// and the sum of the Voronoi cells are the electron counts numpy finds, and
// each atom's cell holds what numpy's nearest-atom division gives it. Taken
// per cubic angstrom they would come out 0.148 times too small.
TEST(GridAmounts, ChargeDensitiesInAtomicUnitsIntegrateToElectrons) {
  for (const Case &c : {Case{"Li_CHGCAR", 20}, Case{"RbBrCl.cube", 11}}) {
    SCOPED_TRACE(c.file);
    const Reference ref = LoadReference(c.file);
    Scene scene(1);
    OutputCapture cap;
    ASSERT_EQ(read_density_data(c.code, kDir + c.file, scene, 0, false), 0);
    Crystal &phase = *scene.phases_[0];
    phase.cell_.SetC2Ortho(phase.cell_.cellParam_);  // as the scene build does
    VolData &vol = *phase.volData_;
    EXPECT_EQ(vol.valueUnit_, VolData::kPerCubicBohr);

    double sums[2];
    Integrate_Data(phase, vol.n_, vol.data_.data(), sums);
    const double electrons = (sums[0] + sums[1]) * GridAmountFactor(phase);
    EXPECT_NEAR(electrons, ref.total, 1e-5 * ref.total);

    cap.out().clear();
    Search_Peak_from_3Ddata(phase, vol.n_, vol.data_.data(), 0, false);
    EXPECT_NE(cap.out().find("(per bohr^3)    (electrons)          (A^3)\n"), std::string::npos)
        << cap.out();
    const std::vector<PeakRow> rows = PeakRows(cap.out());
    ASSERT_EQ(rows.size(), ref.atoms.size()) << cap.out();
    double sum = 0, volume = 0;
    for (const PeakRow &r : rows) {
      const Atom *atom = nullptr;
      for (const Atom &a : ref.atoms)
        if (std::fabs(a.x[0] - r.x[0]) < 1e-4 && std::fabs(a.x[1] - r.x[1]) < 1e-4 &&
            std::fabs(a.x[2] - r.x[2]) < 1e-4)
          atom = &a;
      ASSERT_NE(atom, nullptr) << r.x[0] << " " << r.x[1] << " " << r.x[2];
      // numpy gives whole boundary voxels to one atom, the table shares them.
      EXPECT_NEAR(r.amount, atom->electrons, 0.02 * atom->electrons);
      sum += r.amount;
      volume += r.volume;
    }
    EXPECT_NEAR(sum, ref.total, 1e-4 * ref.total);
    EXPECT_NEAR(volume, phase.CellVolume(), 1e-4 * phase.CellVolume());
  }
}

// Which unit a grid takes: the format's (a VASP potential stays as read), a
// unit conversion factor of the request, and the program's own syntheses
// (per cubic angstrom) replace it; values added into a held grid keep the
// held grid's unit, and the copy made for a shared grid keeps it too.
TEST(GridAmounts, GridsTakeTheUnitOfTheirSource) {
  TempDir dir;
  std::filesystem::copy_file(kDir + "Li_CHGCAR", dir / "LOCPOT");
  const std::string cube = kDir + "RbBrCl.cube", chgcar = kDir + "Li_CHGCAR";
  const std::string xsf = std::string(NORIX_TEST_DATA_DIR) + "volume/grids/grid.xsf";
  struct UnitCase {
    int code;
    std::string request;
    int unit;
  } cases[] = {
      {20, dir / "LOCPOT", VolData::kPerCubicAngstrom},
      {20, chgcar, VolData::kPerCubicBohr},
      {11, cube, VolData::kPerCubicBohr},
      {22, xsf, VolData::kPerCubicAngstrom},
      {22, "+1.481847E-01 " + xsf, VolData::kPerCubicBohr},        // angstrom^-3 to bohr^-3
      {11, "+6.748334E+00 " + cube, VolData::kPerCubicAngstrom},   // bohr^-3 to angstrom^-3
      {11, "+2.000000E+00 " + cube, VolData::kPerCubicBohr},
  };
  for (const UnitCase &c : cases) {
    Scene scene(1);
    OutputCapture cap;
    ASSERT_EQ(read_density_data(c.code, c.request, scene, 0, false), 0) << c.request;
    EXPECT_EQ(scene.phases_[0]->volData_->valueUnit_, c.unit) << c.request;
  }

  Scene scene(1);
  OutputCapture cap;
  ASSERT_EQ(read_density_data(11, cube, scene, 0, false), 0);
  Crystal &phase = *scene.phases_[0];
  ObjContainer<VolData> shared(phase.volData_.get());  // as an undo entry holds it
  ASSERT_EQ(read_density_data(11, "+6.748334E+00 " + cube, scene, 0, false), 0);
  EXPECT_NE(phase.volData_.get(), shared.get());
  EXPECT_EQ(phase.volData_->valueUnit_, VolData::kPerCubicBohr);

  // A Fourier synthesis divides by the cell volume in cubic angstrom.
  ObjVector<StructureFactor> none;
  FourierSynthesis(phase, 10.0, none, 0);
  EXPECT_EQ(phase.volData_->valueUnit_, VolData::kPerCubicAngstrom);
  EXPECT_EQ(GridAmountFactor(phase), 1.0);
}

namespace {

// The import writes a named unit conversion into a request as its factor,
// with the seven digits of the prefix word; the loader reads the same name
// back, and any other factor (or the conversion subtracted) names none.
TEST(GridUnitConversions, TheNameWrittenIsTheNameRead) {
  using G = GridUnitConversion;
  const struct {
    G written;
    const char *format;
    double sign;
    G read;
  } cases[] = {
      {G::PerAngstrom3ToPerBohr3, "%+-E", 1, G::PerAngstrom3ToPerBohr3},
      {G::PerBohr3ToPerAngstrom3, "%+-E", 1, G::PerBohr3ToPerAngstrom3},
      {G::PerAngstrom3ToPerBohr3, "%+.9g", 1, G::PerAngstrom3ToPerBohr3},
      {G::Unchanged, "%+-E", 1, G::Unchanged},
      {G::PerAngstrom3ToPerBohr3, "%+-E", -1, G::Unchanged},
      {G::PerBohr3ToPerAngstrom3, "%+.3f", 1, G::Unchanged},
  };
  for (const auto &c : cases) {
    char text[32];
    std::snprintf(text, sizeof text, c.format, c.sign * GridUnitFactor(c.written));
    SCOPED_TRACE(text);
    float factor = 0.0f;
    ASSERT_EQ(std::sscanf(text, "%f", &factor), 1);
    EXPECT_EQ(GridUnitOfFactor(factor), c.read);
  }
  EXPECT_EQ(GridUnitFactor(GridUnitConversion::Unchanged), 1.0f);
  // The two conversions undo each other.
  EXPECT_NEAR(GridUnitFactor(GridUnitConversion::PerAngstrom3ToPerBohr3) *
                  GridUnitFactor(GridUnitConversion::PerBohr3ToPerAngstrom3),
              1.0, 1e-6);
}

}  // namespace
