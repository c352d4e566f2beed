// The output type of a file name and the export dispatcher: argument checks
// before the file is touched, replacement of the file only after a
// successful write, and the small writers of the dispatcher itself.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "base/Vec3.h"
#include "core/commands/CommandTestUtil.h"
#include "core/commands/ExportData.h"
#include "core/document/Document.h"
#include "core/model/BondRule.h"
#include "core/model/ModelFixtures.h"

using cmdtest::CommandTest;
using cmdtest::ReadLines;
using cmdtest::ReadText;
using cmdtest::SceneRef;

TEST(CheckFormatOut, ExtensionRulesInOrder) {
  struct Case {
    const char *name;
    int variant;
    int id;
  } cases[] = {
      {"out.norix", 0, 0},     {"out.CIF", 0, 7},        {"out.mcif", 0, 7},
      {"out.vasp", 0, 19},     {"POSCAR_new", 0, 19},    {"dir.x/POSCAR", 0, 19},
      {"out.ins", 0, 9},       {"out.ins", 1, 10},       {"out.txt", 0, 21},
      {"out.txt", 1, 22},      {"out.eps", 0, 26},       {"out.eps", 1, 35},
      {"out.stin", 0, 17},     {"out.gin", 0, 24},       {"out.in", 0, 23},
      {"out.png", 0, 29},      {"out.3ed", 0, 1},        {"out.grd", 0, 2},
      {"out.p1", 0, 18},       {"out.ps", 0, 37},        {"out.svg", 0, 38},
      {"out.abc", 0, -1},      {"README", 0, -1},        {"out.ins", 2, 9},
      {"a.b/c", 0, -1},        {"CONFIG.config", 0, 15}, {"x.TIFF", 0, 34},
  };
  for (const Case &c : cases)
    EXPECT_EQ(check_format_out(c.name, c.variant), c.id) << c.name << " variant " << c.variant;
}

namespace {

// A phase with a cubic cell of 4 A and two sites.
Crystal *TwoSitePhase(Scene &scene) {
  Crystal *c = new Crystal(3);
  const float cell[6] = {4.0f, 4.5f, 5.0f, 90.0f, 100.0f, 90.0f};
  for (int k = 0; k < 6; k++) c->cell_.cellParam_[k] = cell[k];
  c->sites_.add(MakeSite("Na1", "Na", 0.0f, 0.0f, 0.0f));
  c->sites_.add(MakeSite("Cl1", "Cl", 0.5f, 0.25f, 0.125f));
  scene.phases_.add(c);
  return c;
}

// Gives the phase a main grid of na x nb x nc intervals whose value at
// (x, y, z) is 100 x + 10 y + z.
void GiveGrid(Crystal &c, int na, int nb, int nc) {
  VolData *v = new VolData;
  v->n_[0] = na;
  v->n_[1] = nb;
  v->n_[2] = nc;
  v->data_.resize(static_cast<size_t>(na + 1) * (nb + 1) * (nc + 1));
  for (int z = 0; z <= nc; z++)
    for (int y = 0; y <= nb; y++)
      for (int x = 0; x <= na; x++) v->data_[v->Index(x, y, z)] = 100.0f * x + 10.0f * y + z;
  c.volData_.set(v);
}

}  // namespace

TEST_F(CommandTest, CoordinateListsWriteCellSitesAndEnd) {
  SceneRef scene;
  TwoSitePhase(*scene);
  OutputCapture out;
  ASSERT_TRUE(export_data(EXPORT_COORD_CORE, 0, Path("a.gin"), *scene, 0));
  std::vector<std::string> want{
      " 4.000000  4.500000  5.000000 90.000000 100.000000 90.000000",
      "Na core  0.000000  0.000000  0.000000",
      "Cl core  0.500000  0.250000  0.125000",
      "end",
  };
  EXPECT_EQ(ReadLines(Path("a.gin")), want);
  // Id 23 drops the shell word; it writes the phase asked for, here a
  // second copy of the first.
  TwoSitePhase(*scene);
  ASSERT_TRUE(export_data(EXPORT_COORD, 0, Path("a.in"), *scene, 1));
  EXPECT_EQ(ReadLines(Path("a.in"))[1], "Na  0.000000  0.000000  0.000000");
}

TEST_F(CommandTest, GridTextsListRepeatedPointsOnlyInTheGeneralForm) {
  SceneRef scene;
  GiveGrid(*TwoSitePhase(*scene), 2, 2, 2);
  OutputCapture out;
  ASSERT_TRUE(export_data(EXPORT_3ED, 0, Path("g.3ed"), *scene, 0));
  std::vector<std::string> l = ReadLines(Path("g.3ed"));
  ASSERT_EQ(l.size(), 3u + 9u);
  EXPECT_EQ(l[2], "    3     3     3");
  // Column (x, y) = (1, 2) runs along z: 120, 121, 122.
  EXPECT_EQ(l[3 + 1 * 3 + 2], "  1.200000E+02   1.210000E+02   1.220000E+02 ");

  ASSERT_TRUE(export_data(EXPORT_GRD, 0, Path("g.grd"), *scene, 0));
  l = ReadLines(Path("g.grd"));
  ASSERT_EQ(l.size(), 3u + 4u);
  EXPECT_EQ(l[2], "    2     2     2");
  EXPECT_EQ(l[3 + 3], "  1.100000E+02   1.110000E+02 ");

  // A column of six values fills one line, and the column end leaves an
  // empty line after it.
  GiveGrid(*scene->phases_[0], 1, 1, 5);
  ASSERT_TRUE(export_data(EXPORT_3ED, 0, Path("six.3ed"), *scene, 0));
  l = ReadLines(Path("six.3ed"));
  ASSERT_EQ(l.size(), 3u + 4u * 2u);
  EXPECT_EQ(l[4], "");
}

namespace {

// The save word's variant under which the batch road names a file of the
// type's extension as the type; -1 when no name does.
int VariantNaming(const ExportType &t) {
  const std::string name = std::string("x.") + t.extension;
  for (int v : {0, 1})
    if (check_format_out(name.c_str(), v) == t.id) return v;
  return -1;
}

}  // namespace

// Every type that the table gives a writer is offered by the batch road
// under a name of its extension and written: a type needs nothing but its
// row. A grid file whose atoms stand in a phase of their own gives every
// type something to write (the grid of phase 1, the atoms of phase 2); a
// writer that asks for numbers (the TORVE input) is answered.
TEST_F(CommandTest, EveryWriterOfTheTableIsWrittenByTheBatchRoad) {
  const std::string source = NORIX_TEST_DATA_DIR "volume/grids/field.cube";
  int written = 0;
  for (int id = 0; id < EXPORT_TYPE_COUNT; id++) {
    const ExportType &t = *FindExportType(id);
    if (!t.writer) continue;
    SCOPED_TRACE(t.extension);
    const int variant = VariantNaming(t);
    ASSERT_GE(variant, 0) << "no output name stands for export type " << id;
    const std::string out = Path("out" + std::to_string(id) + "." + t.extension);
    std::string failures;
    OutputCapture quiet;
    OutputCapture::answers() = {"1.5", "2"};
    ASSERT_EQ(RunCommandLine({"-nogui", "-i", source, variant ? "-o1" : "-o", out}, &failures), 0)
        << failures << OutputCapture::err();
    EXPECT_NE(OutputCapture::out().find("Output file: " + out + "\n"), std::string::npos);
    EXPECT_FALSE(ReadText(out).empty());
    written++;
  }
  EXPECT_GE(written, EXPORT_COORD_CORE);  // the shipped writers, ids 1 to 24
}

// What a row says its writer writes is what the dispatcher asks of the
// scene, before anything is written: the chosen phase must be there, a grid
// writer needs the phase's grid, a structure writer sites, a writer of
// generated atoms a built phase.
TEST_F(CommandTest, EachRowSaysWhatTheSceneMustHold) {
  SceneRef sites;  // two sites, not built: no atoms generated
  TwoSitePhase(*sites);
  SceneRef grid;  // a grid and no sites
  {
    Crystal *c = new Crystal(3);
    for (int k = 0; k < 6; k++) c->cell_.cellParam_[k] = k < 3 ? 4.0f : 90.0f;
    grid->phases_.add(c);
    GiveGrid(*c, 2, 2, 2);
  }
  struct Fact {
    unsigned bit;
    Scene *scene;
    int phase;
    const char *message;
  } facts[] = {
      {kWritesChosenPhase, sites.operator->(), 3, "There is no phase 4"},
      {kWritesGrid, sites.operator->(), 0, "has no volumetric data"},
      {kWritesSites, grid.operator->(), 0, "sites to write"},
      {kWritesAtoms, sites.operator->(), 0, "There are no atoms to write"},
  };
  for (int id = 0; id < EXPORT_TYPE_COUNT; id++) {
    const ExportType &t = *FindExportType(id);
    if (!t.writer) continue;
    for (const Fact &f : facts) {
      if (!(t.writes & f.bit)) continue;
      SCOPED_TRACE(std::string(t.extension) + ": " + f.message);
      OutputCapture out;
      EXPECT_FALSE(export_data(id, 0, Path("refused.out"), *f.scene, f.phase));
      EXPECT_NE(OutputCapture::err().find(f.message), std::string::npos) << OutputCapture::err();
      EXPECT_FALSE(IO::FileExists(Path("refused.out").c_str()));
    }
  }
}

// A phase asked for is the phase written, whatever the writer: a writer of
// one phase writes it (the writers of the first phase once wrote the first
// instead, without a word), a type of every phase says that it writes them
// all, and a phase that is not there is refused by every type.
TEST_F(CommandTest, ThePhaseAskedForIsWrittenOrTheRunSaysWhyNot) {
  SceneRef scene;
  TwoSitePhase(*scene);
  Crystal *second = new Crystal(3);
  for (int k = 0; k < 6; k++) second->cell_.cellParam_[k] = k < 3 ? 6.0f : 90.0f;
  second->sites_.add(MakeSite("Mg1", "Mg", 0.1f, 0.2f, 0.3f));
  second->sites_.add(MakeSite("Si1", "Si", 0.5f, 0.5f, 0.5f));
  second->title_ = "second";
  scene->phases_.add(second);
  cmdtest::Prepare(*scene);
  int phaseWriters = 0;
  for (int id = 0; id < EXPORT_TYPE_COUNT; id++) {
    const ExportType &t = *FindExportType(id);
    if (!t.writer || (t.writes & kWritesGrid)) continue;
    SCOPED_TRACE(std::string(t.extension) + " id " + std::to_string(id));
    const std::string out = Path("out" + std::to_string(id) + "." + t.extension);
    OutputCapture capture;
    OutputCapture::answers() = {"1.5", "2"};  // the TORVE input's questions
    ASSERT_TRUE(export_data(id, 0, out, *scene, 1)) << OutputCapture::err();
    std::string text = ReadText(out);  // in lower case: some write MG01
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    const bool every = (t.writes & kWritesEveryPhase) != 0;
    EXPECT_EQ(OutputCapture::out().find("holds every phase: phase 2 cannot be written alone") !=
                  std::string::npos,
              every)
        << OutputCapture::out();
    if (!every) {
      // (The atom types of the whole scene may be listed: the sites are the
      // second phase's.)
      EXPECT_NE(text.find("mg"), std::string::npos) << text;
      EXPECT_EQ(text.find("na1"), std::string::npos) << text;
      phaseWriters++;
    }
    OutputCapture::err().clear();
    EXPECT_FALSE(export_data(id, 0, Path("none.out"), *scene, 2));
    EXPECT_NE(OutputCapture::err().find("There is no phase 3 (the structure has 2)"),
              std::string::npos)
        << OutputCapture::err();
    EXPECT_FALSE(IO::FileExists(Path("none.out").c_str()));
  }
  EXPECT_GE(phaseWriters, 10);
  // The batch road: the native file holds every phase too, and says so.
  OutputCapture capture;
  EXPECT_EQ(Run("-oc1 two.norix", scene.ptr()), 0);
  EXPECT_NE(OutputCapture::out().find("two.norix holds every phase"), std::string::npos);
  EXPECT_EQ(Run("-oc2 three.norix", scene.ptr()), -1);
  EXPECT_NE(OutputCapture::err().find("There is no phase 3"), std::string::npos);
  EXPECT_FALSE(IO::FileExists(Path("three.norix").c_str()));
  EXPECT_EQ(Run("-oc1 second.cif", scene.ptr()), 0);
  EXPECT_NE(ReadText(Path("second.cif")).find("Mg1"), std::string::npos);
}

// Whatever is refused is refused before the output is opened: an existing
// file keeps its content, and no new file appears.
TEST_F(CommandTest, RefusedExportLeavesTheFileAsItWas) {
  SceneRef scene;
  TwoSitePhase(*scene);
  SceneRef empty;
  struct Case {
    const char *what;
    int id;
    int phase;
    Scene *scene;
    const char *message;
  } cases[] = {
      {"phase beyond the list", EXPORT_3ED, 3, scene.operator->(), "There is no phase 4"},
      {"negative phase", EXPORT_GRD, -1, scene.operator->(), "There is no phase 0"},
      {"phase without a grid", EXPORT_3ED, 0, scene.operator->(), "no volumetric data"},
      {"scene without phases", EXPORT_COORD, 0, empty.operator->(), "no structure"},
      {"scene without phases (CIF)", EXPORT_CIF, 0, empty.operator->(), "no structure"},
      {"id without a row", EXPORT_TYPE_COUNT, 0, scene.operator->(), "Unsupported file type"},
  };
  for (const Case &c : cases) {
    const std::string keep = dir_.Write("keep.out", "precious\n");
    OutputCapture out;
    EXPECT_FALSE(export_data(c.id, 0, keep, *c.scene, c.phase)) << c.what;
    EXPECT_EQ(ReadText(keep), "precious\n") << c.what;
    EXPECT_NE(OutputCapture::err().find(c.message), std::string::npos)
        << c.what << ": " << OutputCapture::err();
    EXPECT_FALSE(IO::FileExists(Path("new.out").c_str()));
    EXPECT_FALSE(export_data(c.id, 0, Path("new.out"), *c.scene, c.phase)) << c.what;
    EXPECT_FALSE(IO::FileExists(Path("new.out").c_str())) << c.what;
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()),
                          std::filesystem::directory_iterator()),
            1) << "a temporary file was left behind";
}

// The lattice-energy input refuses a phase with more sites than that
// program takes; the file it would have replaced keeps its content.
TEST_F(CommandTest, TooManySitesForTheLatticeEnergyInputKeepTheOldFile) {
  SceneRef scene;
  TwoSitePhase(*scene);
  for (int k = 0; k < 300; k++)
    scene->phases_[0]->sites_.add(new XSite(*scene->phases_[0]->sites_[0]));
  const std::string keep = dir_.Write("keep.pme", "precious\n");
  OutputCapture out;
  EXPECT_FALSE(export_data(EXPORT_PME, 0, keep, *scene, 0));
  EXPECT_EQ(ReadText(keep), "precious\n");
  EXPECT_NE(OutputCapture::err().find("Maximum supported atoms = 300"), std::string::npos);
  // The site list of the same phase is written.
  ASSERT_TRUE(export_data(EXPORT_TXT, 0, Path("sites.txt"), *scene, 0));
  EXPECT_EQ(ReadLines(Path("sites.txt")).size(), 302u);
}

// The native and picture ids only check that the caller can write the file:
// the call neither empties an existing file nor leaves a new empty one.
TEST_F(CommandTest, CallerWrittenTypesAreCheckedWithoutTouchingTheFile) {
  SceneRef scene;
  TwoSitePhase(*scene);
  const std::string old = dir_.Write("old.png", "picture");
  OutputCapture out;
  EXPECT_TRUE(export_data(29, 0, old, *scene, 0));
  EXPECT_EQ(ReadText(old), "picture");
  EXPECT_TRUE(export_data(EXPORT_NATIVE, 0, Path("new.norix"), *scene, 0));
  EXPECT_FALSE(IO::FileExists(Path("new.norix").c_str()));
  EXPECT_EQ(OutputCapture::err(), "");

  // The system's reason why the file cannot be made.
  EXPECT_FALSE(export_data(29, 0, Path("no/such/folder/a.png"), *scene, 0));
  EXPECT_NE(OutputCapture::err().find("Failed to export " + Path("no/such/folder/a.png") +
                                      "\n\nNo such file or directory.\n"),
            std::string::npos);
}

TEST_F(CommandTest, ExportIntoAMissingFolderFailsBeforeAnyWriter) {
  SceneRef scene;
  TwoSitePhase(*scene);
  OutputCapture out;
  const std::string path = Path("missing/out.cif");
  EXPECT_FALSE(export_data(EXPORT_CIF, 0, path, *scene, 0));
  EXPECT_EQ(OutputCapture::err(),
            "Failed to export " + path + "\n\nNo such file or directory.\n");
}

// When the written file cannot be moved into place, the export fails, the
// target stays and no temporary file is left.
TEST_F(CommandTest, FailedReplacementIsReportedAndCleanedUp) {
  SceneRef scene;
  TwoSitePhase(*scene);
  const std::string target = Path("taken.cif");
  ASSERT_EQ(mkdir(target.c_str(), 0755), 0);
  dir_.Write("taken.cif/inside", "x");
  OutputCapture out;
  EXPECT_FALSE(export_data(EXPORT_CIF, 0, target, *scene, 0));
  EXPECT_NE(OutputCapture::err().find("Failed to export " + target), std::string::npos);
  EXPECT_EQ(ReadText(target + "/inside"), "x");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(CommandTest, ExportedFileHasOrdinaryPermissions) {
  SceneRef scene;
  TwoSitePhase(*scene);
  const mode_t old = umask(022);
  OutputCapture out;
  ASSERT_TRUE(export_data(EXPORT_CIF, 0, Path("new.cif"), *scene, 0));
  const std::string kept = dir_.Write("kept.cif", "");
  ASSERT_EQ(chmod(kept.c_str(), 0640), 0);
  ASSERT_TRUE(export_data(EXPORT_CIF, 0, kept, *scene, 0));
  umask(old);
  struct stat st;
  ASSERT_EQ(stat(Path("new.cif").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  ASSERT_EQ(stat(kept.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// A CIF of the test data written through the dispatcher and read back.
TEST_F(CommandTest, CifExportReadsBackTheSameStructure) {
  for (const char *name : {"ITG_monoclinic.cif", "cu3182sup1.cif", "zeolite_gismondine.cif"}) {
    SceneRef scene(cmdtest::LoadCif(cmdtest::CifData(name)));
    ASSERT_NE(scene.operator->(), nullptr) << name;
    const std::string old = dir_.Write("out.cif", "old content");
    {
      OutputCapture out;
      ASSERT_TRUE(export_data(EXPORT_CIF, 0, old, *scene, 0)) << name;
    }
    SceneRef back(cmdtest::LoadCif(old));
    ASSERT_NE(back.operator->(), nullptr) << name;
    cmdtest::ExpectSameStructure(*scene->phases_[0], *back->phases_[0]);
  }
}

// The SHELX and KELMOR writers through the dispatcher; a KELMOR export
// without its template fails and leaves the old file.
TEST_F(CommandTest, InstructionFilesThroughTheDispatcher) {
  SceneRef scene(cmdtest::LoadCif(cmdtest::CifData("zeolite_gismondine.cif")));
  ASSERT_NE(scene.operator->(), nullptr);
  const std::string shelx = dir_.Write("a.ins", "old content");
  {
    OutputCapture out;
    ASSERT_TRUE(export_data(check_format_out("a.ins", 0), 0, shelx, *scene, 0));
  }
  EXPECT_EQ(ReadLines(shelx).front().substr(0, 5), "TITL ");

  const std::string kelmor = dir_.Write("b.ins", "old content");
  const std::string keep = defParam.templatePath_;
  defParam.templatePath_ = std::string(NORIX_DATA_DIR) + "template.ins";
  {
    OutputCapture out;
    EXPECT_TRUE(export_data(check_format_out("b.ins", 1), 1, kelmor, *scene, 0));
  }
  EXPECT_NE(ReadText(kelmor).find("\nCELLQ"), std::string::npos);
  defParam.templatePath_ = Path("no-template.ins");
  {
    OutputCapture out;
    EXPECT_FALSE(export_data(EXPORT_KELMOR, 1, kelmor, *scene, 0));
    EXPECT_NE(OutputCapture::err().find("Could not open template file."), std::string::npos);
  }
  defParam.templatePath_ = keep;
  EXPECT_NE(ReadText(kelmor).find("\nCELLQ"), std::string::npos);
}

// Molecules have no cell: written as CIF (also from the batch road) they
// are put into a cubic P 1 box on a copy, so the file read back keeps every
// interatomic distance, and the scene keeps its Cartesian coordinates.
TEST_F(CommandTest, MoleculeAsCifKeepsItsDistances) {
  const std::string pdb = dir_.Write(
      "noc.pdb",
      "HETATM    1  C   UNL     1      -0.002   1.009   0.000  1.00  0.00           C\n"
      "HETATM    2  C   UNL     1      -0.002  -0.511   0.000  1.00  0.00           C\n"
      "HETATM    3  O   UNL     1       1.351  -0.946   0.000  1.00  0.00           O\n"
      "END\n");
  const std::string sources[] = {
      std::string(NORIX_TEST_DATA_DIR) + "formats/molecule/c6h6_obabel.xyz",
      std::string(NORIX_TEST_DATA_DIR) + "formats/molecule/ethanol_ase.xyz", pdb};
  for (const std::string &source : sources) {
    SCOPED_TRACE(source);
    // The molecule as read: Cartesian coordinates.
    SceneRef mol(new Scene(1));
    mol->AddRef();
    mol->filePath_ = source;
    {
      OutputCapture quiet;
      ASSERT_EQ(ReadFile(*mol), 0);
    }
    const Crystal &m = *mol->phases_[0];
    ASSERT_LT(m.cell_.latticeId_, 0);
    const float x0 = m.sites_[0]->xyz_[0];

    std::string failures;
    {
      OutputCapture out;
      ASSERT_EQ(RunCommandLine({"-nogui", "-i", source, "-o", "mol.cif"}, &failures), 0)
          << failures;
      ASSERT_TRUE(export_data(EXPORT_CIF, 0, Path("direct.cif"), *mol, 0));
    }
    EXPECT_EQ(m.sites_[0]->xyz_[0], x0);
    EXPECT_LT(m.cell_.latticeId_, 0);
    for (const char *out : {"mol.cif", "direct.cif"}) {
      SceneRef back(cmdtest::LoadCif(Path(out)));
      ASSERT_NE(back.operator->(), nullptr) << out;
      const Crystal &b = *back->phases_[0];
      const float *p = b.cell_.cellParam_;
      EXPECT_EQ(b.cell_.spgNumber_, 1);
      EXPECT_NEAR(p[1], p[0], 1e-4);
      EXPECT_NEAR(p[2], p[0], 1e-4);
      for (int k = 3; k < 6; k++) EXPECT_NEAR(p[k], 90.0, 1e-4);
      ASSERT_EQ(b.sites_.size(), m.sites_.size());
      double worst = 0;
      for (unsigned long i = 0; i < m.sites_.size(); i++)
        for (unsigned long j = i + 1; j < m.sites_.size(); j++) {
          double d0 = 0, d1 = 0;
          for (int k = 0; k < 3; k++) {
            const double u = m.sites_[i]->xyz_[k] - m.sites_[j]->xyz_[k];
            const double v = (b.sites_[i]->xyz_[k] - b.sites_[j]->xyz_[k]) * p[0];
            d0 += u * u;
            d1 += v * v;
          }
          worst = std::max(worst, std::fabs(std::sqrt(d0) - std::sqrt(d1)));
        }
      EXPECT_LT(worst, 1e-4) << out;
    }
  }
}

// A molecule written into a periodic file is read back as a crystal: its
// box leaves the longest bond of its rules free on every side, so no atom
// comes nearer to an image of the molecule than to its own neighbours (a
// water molecule once got a 1.9 A box, each H 0.54 A from the next O).
TEST_F(CommandTest, MoleculeInAPeriodicFileKeepsAwayFromItsImages) {
  const std::string water =
      dir_.Write("water.xyz", "3\nwater\nO 0.000 0.000 0.1173\nH 0.000 0.7572 -0.4692\nH 0.000 -0.7572 -0.4692\n");
  // The style's O-H rule reaches 1.2 A, as the shipped one does.
  defParam.bondSpecs_.clear();
  BondSpec *rule = new BondSpec;
  BondSpec::SetName(rule->a1_, "O");
  BondSpec::SetName(rule->a2_, "H");
  rule->maxLength_ = 1.2f;
  defParam.bondSpecs_.add(rule);
  defParam.startupBondSearch_ = 1;
  SceneRef mol(new Scene(1));
  mol->AddRef();
  mol->filePath_ = water;
  {
    OutputCapture quiet;
    ASSERT_EQ(ReadFile(*mol), 0);
    mol->Build(nullptr, 1);
  }
  const Crystal &m = *mol->phases_[0];
  ASSERT_FALSE(m.bondSpecs_.empty());
  float reach = 0;
  for (unsigned long i = 0; i < m.bondSpecs_.size(); i++) reach = std::max(reach, m.bondSpecs_[i]->maxLength_);
  float extent = 0;
  for (int k = 0; k < 3; k++) {
    float lo = 1e9f, hi = -1e9f;
    for (unsigned long i = 0; i < m.sites_.size(); i++) {
      lo = std::min(lo, m.sites_[i]->xyz_[k]);
      hi = std::max(hi, m.sites_[i]->xyz_[k]);
    }
    extent = std::max(extent, hi - lo);
  }
  std::string failures;
  {
    OutputCapture out;
    ASSERT_EQ(RunCommandLine({"-nogui", "-i", water, "-o", "water.cif"}, &failures), 0) << failures;
    ASSERT_TRUE(export_data(EXPORT_CIF, 0, Path("direct.cif"), *mol, 0));
  }
  for (const char *out : {"water.cif", "direct.cif"}) {
    SCOPED_TRACE(out);
    SceneRef back(cmdtest::LoadCif(Path(out)));
    ASSERT_NE(back.operator->(), nullptr);
    const Crystal &b = *back->phases_[0];
    const float edge = b.cell_.cellParam_[0];
    EXPECT_GE(edge, extent + 2 * reach - 1e-4);
    // Nearest neighbour inside the molecule against the nearest image.
    const unsigned long n = b.sites_.size();
    ASSERT_EQ(n, 3u);
    for (unsigned long i = 0; i < n; i++) {
      double own = 1e9, image = 1e9;
      for (unsigned long j = 0; j < n; j++)
        for (int t = 0; t < 27; t++) {
          const int shift[3] = {t % 3 - 1, t / 3 % 3 - 1, t / 9 - 1};
          if (i == j && shift[0] == 0 && shift[1] == 0 && shift[2] == 0) continue;
          double d2 = 0;
          for (int k = 0; k < 3; k++) {
            const double v = (b.sites_[j]->xyz_[k] + shift[k] - b.sites_[i]->xyz_[k]) * edge;
            d2 += v * v;
          }
          const bool sameCell = shift[0] == 0 && shift[1] == 0 && shift[2] == 0;
          (sameCell ? own : image) = std::min(sameCell ? own : image, std::sqrt(d2));
        }
      EXPECT_GT(image, own) << i;
    }
  }
}

// The ".p1" file writes a block for every phase, each with its own lattice
// vectors: a molecule in a later phase gets a box that holds it with the
// longest bond of its rules free on every side, as the first phase does
// (it once kept the unit lattice vectors of a phase without a cell, 1 A
// long).
TEST_F(CommandTest, P1FileBoxesAMoleculeInAnyPhase) {
  const std::string water =
      dir_.Write("water.xyz", "3\nwater\nO 0.000 0.000 0.1173\nH 0.000 0.7572 -0.4692\nH 0.000 -0.7572 -0.4692\n");
  defParam.bondSpecs_.clear();
  BondSpec *rule = new BondSpec;
  BondSpec::SetName(rule->a1_, "O");
  BondSpec::SetName(rule->a2_, "H");
  rule->maxLength_ = 1.2f;
  defParam.bondSpecs_.add(rule);
  defParam.startupBondSearch_ = 1;
  SceneRef both(cmdtest::LoadCif(std::string(NORIX_DATA_DIR) + "examples/NaCl.cif"));
  ASSERT_NE(both.operator->(), nullptr);
  SceneRef mol(new Scene(1));
  mol->AddRef();
  mol->filePath_ = water;
  {
    OutputCapture quiet;
    ASSERT_EQ(ReadFile(*mol), 0);
  }
  ASSERT_LT(mol->phases_[0]->cell_.latticeId_, 0);
  both->phases_.add(mol->phases_[0]);
  cmdtest::Prepare(*both);
  const Crystal &m = *both->phases_[1];
  float reach = 0;
  for (unsigned long i = 0; i < m.bondSpecs_.size(); i++) reach = std::max(reach, m.bondSpecs_[i]->maxLength_);
  ASSERT_GT(reach, 0.0f);
  {
    OutputCapture out;
    ASSERT_TRUE(export_data(EXPORT_VASP_ALL, 0, Path("two.p1"), *both, 0));
  }
  // The molecule's sites in the scene stay Cartesian.
  EXPECT_LT(m.cell_.latticeId_, 0);
  EXPECT_FLOAT_EQ(m.sites_[0]->xyz_[2], 0.1173f);
  // Each block: the title, the scale "1.0", three lattice vectors.
  const std::vector<std::string> lines = ReadLines(Path("two.p1"));
  std::vector<double> edges;
  for (size_t i = 1; i + 3 < lines.size(); i++) {
    if (lines[i] != "1.0") continue;
    double v[3];
    ASSERT_EQ(std::sscanf(lines[i + 1].c_str(), "%lf %lf %lf", &v[0], &v[1], &v[2]), 3) << lines[i + 1];
    edges.push_back(v[0]);
  }
  ASSERT_EQ(edges.size(), 2u);
  EXPECT_NEAR(edges[0], both->phases_[0]->cell_.cellParam_[0], 1e-4);
  // The water molecule spans 1.51 A.
  EXPECT_GE(edges[1], 1.5144 + 2 * reach - 1e-3);
}

// The atoms of a cube file are a molecule of their own; the grid's phase
// holds the cell the grid spans, often a crystal's. Written into a periodic
// file they take that cell (not a cubic box around them), where they lie
// over the grid, and the output says which cell was used. A molecule
// without a grid still gets its box.
TEST_F(CommandTest, AtomsOfAGridFileAreWrittenInTheGridsCell) {
  // Steps in Bohr along skewed axes, four points each, and an origin off
  // zero; the atoms at fractions (0.25 0.5 0) and (0.75 0.25 0.5) of the
  // cell the grid spans.
  const double step[3][3] = {{1.0, 0.0, 0.0}, {0.3, 1.1, 0.0}, {0.1, -0.2, 1.2}};
  const double origin[3] = {0.5, -0.5, 0.25};
  const double frac[2][3] = {{0.25, 0.5, 0.0}, {0.75, 0.25, 0.5}};
  std::string text = "periodic crystal\nsecond line\n    2";
  char buf[160];
  for (double o : origin) {
    std::snprintf(buf, sizeof buf, " %12.6f", o);
    text += buf;
  }
  text += "\n";
  for (const auto &s : step) {
    std::snprintf(buf, sizeof buf, "    4 %12.6f %12.6f %12.6f\n", s[0], s[1], s[2]);
    text += buf;
  }
  const int z[2] = {11, 17};
  for (int a = 0; a < 2; a++) {
    double r[3];
    for (int i = 0; i < 3; i++) {
      r[i] = origin[i];
      for (int k = 0; k < 3; k++) r[i] += 4 * step[k][i] * frac[a][k];
    }
    std::snprintf(buf, sizeof buf, "   %d  0.000000 %12.6f %12.6f %12.6f\n", z[a], r[0], r[1], r[2]);
    text += buf;
  }
  for (int i = 0; i < 64; i++) text += i % 6 == 5 ? " 0.5\n" : " 0.5";
  text += "\n";
  const std::string cube = dir_.Write("crystal.cube", text);

  // The cell the grid spans, in angstrom.
  double edge[3][3], expected[6];
  for (int k = 0; k < 3; k++)
    for (int i = 0; i < 3; i++) edge[k][i] = 4 * step[k][i] * 0.5291772086;
  auto dot = [&](int p, int q) { return edge[p][0] * edge[q][0] + edge[p][1] * edge[q][1] + edge[p][2] * edge[q][2]; };
  for (int k = 0; k < 3; k++) expected[k] = std::sqrt(dot(k, k));
  expected[3] = std::acos(dot(1, 2) / (expected[1] * expected[2])) * kRadToDeg;
  expected[4] = std::acos(dot(0, 2) / (expected[0] * expected[2])) * kRadToDeg;
  expected[5] = std::acos(dot(0, 1) / (expected[0] * expected[1])) * kRadToDeg;

  std::string failures;
  OutputCapture out;
  ASSERT_EQ(RunCommandLine({"-nogui", "-i", cube, "-o", "crystal.cif"}, &failures), 0) << failures;
  EXPECT_NE(OutputCapture::out().find("written in the cell their grid spans"), std::string::npos)
      << OutputCapture::out();
  SceneRef back(cmdtest::LoadCif(Path("crystal.cif")));
  ASSERT_NE(back.operator->(), nullptr);
  const Crystal &b = *back->phases_[0];
  for (int k = 0; k < 6; k++) EXPECT_NEAR(b.cell_.cellParam_[k], expected[k], k < 3 ? 1e-4 : 1e-3) << k;
  ASSERT_EQ(b.sites_.size(), 2u);
  EXPECT_STREQ(b.sites_[0]->symbol_, "Na");
  EXPECT_STREQ(b.sites_[1]->symbol_, "Cl");
  for (int a = 0; a < 2; a++)
    for (int k = 0; k < 3; k++) EXPECT_NEAR(b.sites_[a]->xyz_[k], frac[a][k], 1e-4) << a << " " << k;

  // The same atoms without their grid (an XYZ file) get the cubic box.
  std::string xyz = "2\nno grid\n";
  for (int a = 0; a < 2; a++) {
    double r[3];
    for (int i = 0; i < 3; i++) {
      r[i] = 0;
      for (int k = 0; k < 3; k++) r[i] += edge[k][i] * frac[a][k];
    }
    std::snprintf(buf, sizeof buf, "%s %.6f %.6f %.6f\n", a ? "Cl" : "Na", r[0], r[1], r[2]);
    xyz += buf;
  }
  OutputCapture::out().clear();
  ASSERT_EQ(RunCommandLine({"-nogui", "-i", dir_.Write("mol.xyz", xyz), "-o", "mol.cif"}, &failures), 0)
      << failures;
  EXPECT_EQ(OutputCapture::out().find("their grid spans"), std::string::npos);
  SceneRef box(cmdtest::LoadCif(Path("mol.cif")));
  ASSERT_NE(box.operator->(), nullptr);
  for (int k = 3; k < 6; k++) EXPECT_NEAR(box->phases_[0]->cell_.cellParam_[k], 90.0, 1e-4);
}
