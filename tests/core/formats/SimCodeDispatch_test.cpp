// Files of the simulation codes opened by name through the read dispatcher:
// each name reaches its reader and gives the structure that reader reads.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/document/Document.h"
#include "core/model/Crystal.h"
#include "core/scene/Scene.h"
#include "core/formats/SimTestUtil.h"
#include "support/OutputCapture.h"
#include "support/TempDir.h"
#include "support/FileText.h"


TEST(SimCodeDispatch, NamesReachTheirReaders) {
  ASSERT_TRUE(simtest::LoadTables());
  const struct {
    const char *fixture, *name;
  } cases[] = {
      {"ase.vasp", "rutile.vasp"},    {"pymatgen.vasp", "POSCAR"},
      {"CHGCAR", "CHGCAR"},           {"ase.cube", "water.cube"},
      {"ase.struct", "case.struct"},  {"ase.xsf", "quartz.xsf"},
      {"ase_CONFIG", "CONFIG"},       {"ase_frac.cell", "si.cell"},
      {"geometry_frac.in", "geometry.in"}, {"elk_GEOMETRY.OUT", "GEOMETRY.OUT"},
      {"pymatgen_feff.inp", "feff.inp"},
  };
  for (const auto &c : cases) {
    TempDir dir;
    const std::string path = dir.Write(c.name, ReadText(simtest::FixturePath(c.fixture)));
    OutputCapture capture;
    Scene scene(0);
    scene.filePath_ = path;
    ASSERT_EQ(ReadFile(scene), 0) << c.fixture << " as " << c.name << "\n" << capture.err();
    // A cube file with a grid keeps the grid in the first phase and its
    // atoms in a second one.
    ASSERT_GE(scene.phases_.size(), 1u) << c.fixture;
    EXPECT_GT(scene.phases_[scene.phases_.size() - 1]->sites_.size(), 0u) << c.fixture;
  }
}

TEST(SimCodeDispatch, EmptyFilesUnderTheseNamesAreRefused) {
  ASSERT_TRUE(simtest::LoadTables());
  for (const char *name : {"POSCAR", "x.vasp", "x.cube", "x.struct", "x.xsf", "CONFIG", "x.cell",
                           "geometry.in", "GEOMETRY.OUT", "x.inp", "feff.inp"}) {
    TempDir dir;
    const std::string path = dir.Write(name, "");
    OutputCapture capture;
    Scene scene(0);
    scene.filePath_ = path;
    EXPECT_NE(ReadFile(scene), 0) << name;
  }
}
