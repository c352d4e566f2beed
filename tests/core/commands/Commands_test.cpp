// The command table, the command-line driver and the batch commands, run
// through the library's own lookup on structures of the test data.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <algorithm>
#include <map>
#include <sstream>

#include "base/Vec3.h"
#include "core/commands/CommandTestUtil.h"
#include "core/commands/ExportData.h"
#include "core/diffraction/DataSet.h"
#include "core/diffraction/ExpCond.h"
#include "core/diffraction/ObsDataPowder.h"
#include "core/model/ModelFixtures.h"

using cmdtest::CommandTest;
using cmdtest::ReadLines;
using cmdtest::ReadText;
using cmdtest::SceneRef;

namespace {

CommandHandler Lookup(const char *word) {
  std::string w = word;
  char *argv[] = {&w[0], nullptr};
  return parse_cui_command(argv, 1);
}

}  // namespace

TEST(CommandTable, WordsFindTheirHandlers) {
  struct Case {
    const char *word;
    CommandHandler handler;
  } cases[] = {
      {"-i", NORIX_cmd_Read},
      {"-ix", nullptr},
      {"-in", nullptr},
      {"-o", NORIX_cmd_Save},
      {"-o1", NORIX_cmd_Save},
      {"-oc2p1", NORIX_cmd_Save},
      {"-o2c1", NORIX_cmd_Save},
      {"-calcf", NORIX_cmd_CalcF},
      {"-calcfx", nullptr},
      {"-list", NORIX_cmd_ListGeom},
      {"-merge_split_site", NORIX_cmd_MergeSplitSite},
      {"-powder", NORIX_cmd_Powder},
      {"-rotate_x", NORIX_cmd_RotateX},
      {"-rotate_y", NORIX_cmd_RotateY},
      {"+rotate_z", NORIX_cmd_RotateZ},
      {"-v2site", NORIX_cmd_v2site},
      {"-nogui", nullptr},
      {"-", nullptr},
      {"", nullptr},
  };
  for (const Case &c : cases) EXPECT_EQ(Lookup(c.word), c.handler) << c.word;
}

TEST(CommandTable, GroupsRunFromOneLeadWordToTheNext) {
  std::vector<std::string> words{"prog", "a.cif", "-nogui", "-i", "a.cif", "-o", "b.xyz", "x"};
  std::vector<char *> argv;
  for (std::string &w : words) argv.push_back(&w[0]);
  std::vector<void *> handlers, starts;
  std::vector<int> counts;
  EXPECT_EQ(split_command(argv.data(), (int)argv.size(), '-', handlers, starts, counts), '-');
  ASSERT_EQ(counts, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(starts[0], &argv[2]);
  EXPECT_EQ(starts[1], &argv[3]);
  EXPECT_EQ(starts[2], &argv[5]);
  EXPECT_EQ(handlers, (std::vector<void *>{nullptr, nullptr, nullptr}));
}

TEST_F(CommandTest, DriverReportsWhetherTheBatchRunSucceeded) {
  OutputCapture out;
  struct Case {
    std::vector<std::string> args;
    int result;
    const char *failures;
  } cases[] = {
      {{}, 1, ""},
      {{"a.cif", "-rotate_x", "10"}, 1, ""},
      {{"-nogui"}, 0, ""},
      {{"-nogui", "-rotate_y", "-v2site", "-unknown_word"}, 0, ""},
      {{"-nogui", "-o", "out.abc"}, -1, "-o out.abc\n"},
      {{"-nogui", "-o"}, -1, "-o\n"},
      {{"-nogui", "-o", "out.cif"}, -1, "-o out.cif\n"},
      {{"-i", "missing.cif", "-nogui"}, -1, "-i missing.cif\n"},
      {{"-nogui", "-calcf", "resolution=0"}, -1, "-calcf resolution=0\n"},
  };
  for (const Case &c : cases) {
    std::string failures;
    EXPECT_EQ(RunCommandLine(c.args, &failures), c.result) << ::testing::PrintToString(c.args);
    EXPECT_EQ(failures, c.failures) << ::testing::PrintToString(c.args);
  }
  // Without -nogui nothing but the reads runs: no output is written.
  EXPECT_EQ(RunCommandLine({"-o", "never.cif"}), 1);
  EXPECT_FALSE(IO::FileExists(Path("never.cif").c_str()));
}

TEST_F(CommandTest, SaveChecksItsWordsAndPassesTheOptions) {
  SceneRef scene(cmdtest::LoadCif(cmdtest::CifData("ITG_monoclinic.cif")));
  ASSERT_NE(scene.operator->(), nullptr);
  OutputCapture out;
  EXPECT_EQ(Run("-o out.abc", scene.ptr()), -1);
  EXPECT_NE(OutputCapture::out().find("Unsupported file type: out.abc\n"), std::string::npos);
  EXPECT_EQ(Run("-o", scene.ptr()), -1);

  OutputCapture::out().clear();
  EXPECT_EQ(Run("-o out.cif", scene.ptr()), 0);
  EXPECT_NE(OutputCapture::out().find("Output file: out.cif\n"), std::string::npos);
  EXPECT_TRUE(IO::FileExists(Path("out.cif").c_str()));

  // The phase of "-oc" reaches the dispatcher: phase 2 of a one-phase scene
  // is refused by the per-phase writers and the file is not made.
  EXPECT_EQ(Run("-oc1 g.3ed", scene.ptr()), -1);
  EXPECT_NE(OutputCapture::err().find("There is no phase 2"), std::string::npos);
  EXPECT_FALSE(IO::FileExists(Path("g.3ed").c_str()));
  // "-o1" picks the second type of ".ins": the Rietveld input made from
  // its template instead of a SHELX file.
  EXPECT_EQ(Run("-o shelx.ins", scene.ptr()), 0);
  EXPECT_EQ(ReadText(Path("shelx.ins")).compare(0, 5, "TITL "), 0);
  EXPECT_EQ(Run("-o1 kelmor.ins", scene.ptr()), 0);
  EXPECT_EQ(ReadText(Path("kelmor.ins")).find("TITL "), std::string::npos);
  EXPECT_NE(ReadText(Path("kelmor.ins")), "");
  // A writer's own failure reaches the command: without its template the
  // Rietveld writer fails, and the file that was there stays.
  defParam.templatePath_ = Path("no-template.ins");
  const std::string old = dir_.Write("old.ins", "kept\n");
  OutputCapture::out().clear();
  EXPECT_EQ(Run("-o1 old.ins", scene.ptr()), -1);
  EXPECT_EQ(ReadText(old), "kept\n");
  EXPECT_NE(OutputCapture::err().find("Failed to export " + std::string("old.ins")),
            std::string::npos)
      << OutputCapture::err();
  // The coordinate list writes the phase asked for: a second phase that is
  // not there is refused, not replaced by the first.
  EXPECT_EQ(Run("-o2c1 out.gin", scene.ptr()), -1);
  EXPECT_NE(OutputCapture::err().find("There is no phase 2"), std::string::npos);
  EXPECT_FALSE(IO::FileExists(Path("out.gin").c_str()));
  EXPECT_EQ(Run("-o2c0 out.gin", scene.ptr()), 0);
  EXPECT_EQ(ReadLines(Path("out.gin")).back(), "end");
}

// The batch commands draw nothing: an image type is refused with a message,
// the command fails and no file is left that could pass for a picture.
TEST_F(CommandTest, SaveRefusesImageTypes) {
  SceneRef scene(cmdtest::LoadCif(cmdtest::CifData("ITG_monoclinic.cif")));
  ASSERT_NE(scene.operator->(), nullptr);
  for (const char *name : {"x.png", "x.bmp", "x.eps", "x.jpg", "x.jp2", "x.ppm", "x.raw",
                           "x.rgb", "x.tga", "x.tif", "x.pdf", "x.ps", "x.svg"}) {
    SCOPED_TRACE(name);
    for (const char *word : {"-o", "-o1"}) {
      OutputCapture out;
      EXPECT_EQ(Run(std::string(word) + " " + name, scene.ptr()), -1);
      EXPECT_EQ(OutputCapture::out().find("Output file:"), std::string::npos);
      EXPECT_NE(OutputCapture::err().find(name), std::string::npos) << OutputCapture::err();
      EXPECT_FALSE(IO::FileExists(Path(name).c_str()));
    }
  }
  OutputCapture out;
  std::string failures;
  EXPECT_EQ(RunCommandLine({"-i", cmdtest::CifData("ITG_monoclinic.cif"), "-nogui", "-o", "v.png"},
                           &failures),
            -1);
  EXPECT_EQ(failures, "-o v.png\n");
}

// "-h", "-help" and "--help" in a batch run print every command word on a
// line of its own and nothing else runs.
TEST_F(CommandTest, HelpListsTheCommandsOneALine) {
  for (const char *word : {"-h", "-help", "--help"}) {
    SCOPED_TRACE(word);
    OutputCapture out;
    EXPECT_EQ(RunCommandLine({"-nogui", word, "-o", "never.cif"}), 0);
    EXPECT_FALSE(IO::FileExists(Path("never.cif").c_str()));
    const std::string text = OutputCapture::out();
    for (const char *command : {"-nogui", "-i ", "-o", "-calcf", "-list", "-merge_split_site",
                                "-powder", "-rotate_x", "-v2site", "-h"}) {
      const size_t at = text.find(std::string("\n  ") + command);
      EXPECT_NE(at, std::string::npos) << command << "\n" << text;
    }
  }
  // Without -nogui the words are left to the window.
  OutputCapture out;
  EXPECT_EQ(RunCommandLine({"-h"}), 1);
  EXPECT_EQ(OutputCapture::out(), "");
}

TEST_F(CommandTest, RotationsTurnTheViewAndUndoEachOther) {
  SceneRef scene;
  OutputCapture out;
  const Matrix4D start = scene->view_;
  ASSERT_EQ(Run("-rotate_x 90", scene.ptr()), 0);
  // A quarter turn about x carries y onto z.
  EXPECT_NEAR(scene->view_(2, 1), 1.0, 1e-12);
  ASSERT_EQ(Run("-rotate_x -90", scene.ptr()), 0);
  ASSERT_EQ(Run("-rotate_y", scene.ptr()), 0);
  // An angle that is not a number is refused and turns nothing.
  ASSERT_EQ(Run("-rotate_z abc", scene.ptr()), -1);
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) EXPECT_NEAR(scene->view_(i, j), start(i, j), 1e-12);
  ASSERT_EQ(Run("-rotate_z 30", scene.ptr()), 0);
  EXPECT_NEAR(std::fabs(scene->view_(1, 0)), 0.5, 1e-12);
}

TEST_F(CommandTest, VectorsOnAtomsBecomeVectorsOnTheirSites) {
  SceneRef scene(cmdtest::LoadCif(cmdtest::CifData("ITG_monoclinic.cif")));
  ASSERT_NE(scene.operator->(), nullptr);
  Crystal &c = *scene->phases_[0];
  AtomArrow *arrow = new AtomArrow;
  const int rows[3][5] = {{2, 1, 0, 0, 0}, {2, 3, 1, 0, 0}, {4, 1, 0, 0, 0}};
  arrow->atomRows_.width_ = 5;
  for (const int *r : rows) arrow->atomRows_.add(r);
  arrow->siteIds_.push_back(4);
  c.arrows_.add(arrow);
  arrow->AddRef();  // kept, as an undo entry would keep it
  OutputCapture out;
  ASSERT_EQ(Run("-v2site", scene.ptr()), 0);
  const AtomArrow &now = *c.arrows_[0];
  EXPECT_EQ(now.siteIds_, (std::vector<int>{4, 2}));
  EXPECT_TRUE(now.atomRows_.empty());
  // The vector was changed in a copy; the kept one is as it was.
  EXPECT_EQ(arrow->atomRows_.rows(), 3u);
  Object::Release(arrow);
}

TEST_F(CommandTest, MergeToleranceFromEitherForm) {
  for (const char *line : {"-merge_split_site 0.5", "-merge_split_site dmin=0.5"}) {
    SceneRef scene;
    scene->phases_.add(new Crystal(3));
    Crystal &c = *scene->phases_[0];
    for (int k = 0; k < 3; k++) c.cell_.cellParam_[k] = 10.0f;
    for (int k = 3; k < 6; k++) c.cell_.cellParam_[k] = 90.0f;
    c.sites_.add(MakeSite("O1", "O", 0.10f, 0.10f, 0.10f));
    c.sites_.add(MakeSite("O2", "O", 0.12f, 0.10f, 0.10f));  // 0.2 A away
    c.sites_.add(MakeSite("O3", "O", 0.50f, 0.50f, 0.50f));
    cmdtest::Prepare(*scene);
    OutputCapture out;
    ASSERT_EQ(Run(line, scene.ptr()), 0) << line;
    EXPECT_EQ(c.sites_.size(), 2u) << line;
  }
  // The default tolerance keeps sites 0.2 A apart.
  SceneRef scene;
  scene->phases_.add(new Crystal(3));
  Crystal &c = *scene->phases_[0];
  for (int k = 0; k < 3; k++) c.cell_.cellParam_[k] = 10.0f;
  for (int k = 3; k < 6; k++) c.cell_.cellParam_[k] = 90.0f;
  c.sites_.add(MakeSite("O1", "O", 0.10f, 0.10f, 0.10f));
  c.sites_.add(MakeSite("O2", "O", 0.12f, 0.10f, 0.10f));
  cmdtest::Prepare(*scene);
  OutputCapture out;
  ASSERT_EQ(Run("-merge_split_site", scene.ptr()), 0);
  EXPECT_EQ(c.sites_.size(), 2u);
}

TEST_F(CommandTest, ListReportsWhatItsWordsAskFor) {
  SceneRef scene(cmdtest::LoadCif(cmdtest::CifData("zeolite_gismondine.cif")));
  ASSERT_NE(scene.operator->(), nullptr);
  for (const char *centre : {"Si", "Al"}) {
    BondSpec *spec = MakeSpec(centre, "O", 1.9f);
    spec->flags_ |= BondSpec::SHOW_POLY;
    scene->phases_[0]->bondSpecs_.add(spec);
  }
  OutputCapture out;
  // A word that asks for no report is refused, and nothing is listed.
  ASSERT_EQ(Run("-list cell", scene.ptr()), -1);
  EXPECT_NE(OutputCapture::err().find("-list cell: -list takes words holding bond, angle or poly"),
            std::string::npos)
      << OutputCapture::err();
  EXPECT_EQ(OutputCapture::out().find("l("), std::string::npos);
  EXPECT_EQ(OutputCapture::out().find("phi("), std::string::npos);

  OutputCapture::out().clear();
  ASSERT_EQ(Run("-list bonds angles", scene.ptr()), 0);
  const std::string &text = OutputCapture::out();
  const size_t firstBond = text.find("l(");
  const size_t firstAngle = text.find("phi(");
  ASSERT_NE(firstBond, std::string::npos) << text;
  ASSERT_NE(firstAngle, std::string::npos) << text;
  EXPECT_LT(firstBond, firstAngle);
  EXPECT_EQ(text.find("POLYHEDRON"), std::string::npos);

  // Every polyhedron of the widened copy is reported once, grouped by
  // site in site order (AL1 shares its position with SI3, whose atoms stand
  // for both).
  OutputCapture::out().clear();
  ASSERT_EQ(Run("-list poly", scene.ptr()), 0);
  std::istringstream lines(OutputCapture::out());
  std::vector<std::string> order;
  int reports = 0, built = -1;
  for (std::string line; std::getline(lines, line);) {
    int atoms, bonds, polys;
    if (std::sscanf(line.c_str(), "%d atoms, %d bonds, %d polyhedra", &atoms, &bonds, &polys) == 3)
      built = polys;
    if (line != "POLYHEDRON:") continue;
    reports++;
    std::string centre;
    ASSERT_TRUE(std::getline(lines, centre));
    int index;
    char label[16];
    ASSERT_EQ(std::sscanf(centre.c_str(), "%d %15s", &index, label), 2) << centre;
    if (order.empty() || order.back() != label) order.push_back(label);
  }
  EXPECT_GT(reports, 0);
  EXPECT_EQ(reports, built);
  EXPECT_EQ(order, (std::vector<std::string>{"SI1", "SI2", "SI3", "AL2"}));
  // The scene itself keeps its drawing range.
  EXPECT_EQ(scene->phases_[0]->range_[0], 0.0f);
}

TEST(CalcFNames, TitlesFromFilesCannotLeaveTheFolder) {
  struct Case {
    const char *title;
    const char *name;
  } cases[] = {
      {"quartz", "quartz"},
      {"../../etc/passwd", "_.._etc_passwd"},
      {"/abs/path", "_abs_path"},
      {"..", "structure"},
      {".hidden", "hidden"},
      {" . .x", "x"},
      {"a\\b", "a_b"},
      {"", "structure"},
      {"line\nbreak", "line_break"},
  };
  for (const Case &c : cases) EXPECT_EQ(SafeFileName(c.title), c.name) << c.title;

  Scene *scene = new Scene(1);
  scene->AddRef();
  scene->phases_[0]->title_ = "../evil/name";
  EXPECT_EQ(DefaultTablePath(*scene), "_evil_name.txt");
  scene->filePath_ = "dir/quartz.cif";
  EXPECT_EQ(DefaultTablePath(*scene), "dir/quartz.txt");
  scene->filePath_ = "dir.v2/POSCAR";
  EXPECT_EQ(DefaultTablePath(*scene), "dir.v2/POSCAR.txt");
  Object::Release(scene);
}

TEST_F(CommandTest, CalcFWritesATableAndRefusesUnusableResolutions) {
  SceneRef scene(cmdtest::LoadCif(cmdtest::CifData("zeolite_gismondine.cif")));
  ASSERT_NE(scene.operator->(), nullptr);
  OutputCapture out;
  // The last asks for more reflections than a table holds: a wavelength that
  // short lets them all diffract.
  for (const char *bad : {"resolution=0", "resolution=-1", "resolution=1e-9 lambda=1e-6"}) {
    OutputCapture::err().clear();
    EXPECT_EQ(Run(std::string("-calcf out=bad.txt ") + bad, scene.ptr()), -1) << bad;
    EXPECT_FALSE(IO::FileExists(Path("bad.txt").c_str())) << bad;
    EXPECT_NE(OutputCapture::err(), "") << bad;
  }
  OutputCapture::out().clear();
  ASSERT_EQ(Run("-calcf out=sf.txt resolution=2.0 source=1", scene.ptr()), 0);
  EXPECT_NE(OutputCapture::out().find("Structure factors were saved to sf.txt\n"),
            std::string::npos);
  EXPECT_EQ(OutputCapture::out().find("X-ray dispersion"), std::string::npos);
  std::vector<std::string> lines = ReadLines(Path("sf.txt"));
  ASSERT_GT(lines.size(), 2u);
  // Every reflection of the table lies within the resolution.
  for (size_t i = 1; i < lines.size(); i++) {
    int h, k, l;
    double d;
    ASSERT_EQ(std::sscanf(lines[i].c_str(), "%d %d %d %lf", &h, &k, &l, &d), 4) << lines[i];
    EXPECT_GE(d, 2.0 - 1e-6);
  }
}

TEST_F(CommandTest, PowderNeedsADataSetAndKeepsThePatternInIt) {
  SceneRef scene(cmdtest::LoadCif(cmdtest::CifData("ITG_monoclinic.cif")));
  ASSERT_NE(scene.operator->(), nullptr);
  OutputCapture out;
  EXPECT_EQ(Run("-powder", scene.ptr()), -1);
  EXPECT_NE(OutputCapture::err().find("no powder data set"), std::string::npos);
  EXPECT_TRUE(scene->dataSets_.empty());

  scene->dataSets_.add(new DataSet);
  OutputCapture::err().clear();
  EXPECT_EQ(Run("-powder", scene.ptr()), 0);
  // The form-factor table of the atom types, then a simulated pattern kept
  // in the data set; no file is written.
  EXPECT_NE(OutputCapture::out().find("a1"), std::string::npos);
  ASSERT_EQ(scene->dataSets_.size(), 1u);
  const ObsData *obs = scene->dataSets_[0]->obsData_.get();
  ASSERT_NE(obs, nullptr);
  const ObsDataPowder &powder = *static_cast<const ObsDataPowder *>(obs);
  ASSERT_FALSE(powder.calc_.empty());
  EXPECT_NEAR(*std::max_element(powder.calc_.begin(), powder.calc_.end()), 100.0, 1e-9);
  EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));
}

// The table of a real structure against cctbx's structure factors (same
// five-Gaussian form factors, no dispersion): every listed reflection with
// its d-spacing and |F|, and every reflection of the sphere covered by some
// listed one.
TEST_F(CommandTest, CalcFTableAgreesWithCctbx) {
  SceneRef scene(cmdtest::LoadCif(cmdtest::CifData("cu3182sup1.cif")));
  ASSERT_NE(scene.operator->(), nullptr);
  std::map<std::vector<int>, std::pair<double, double>> reference;
  for (const std::string &line :
       ReadLines(std::string(NORIX_TEST_DATA_DIR) + "commands/calcf_cu3182_cctbx.txt")) {
    if (line.empty() || line[0] == '#') continue;
    int h, k, l;
    double d, f;
    ASSERT_EQ(std::sscanf(line.c_str(), "%d %d %d %lf %lf", &h, &k, &l, &d, &f), 5);
    reference[{h, k, l}] = {d, f};
  }
  OutputCapture out;
  ASSERT_EQ(Run("-calcf out=cu.txt resolution=2.5 anomalous=0", scene.ptr()), 0);
  std::vector<std::string> lines = ReadLines(Path("cu.txt"));
  ASSERT_GT(lines.size(), 1u);
  int rows = 0;
  double largest = 0.0;
  // Intensity / (m |F|^2 Lp) is the one scale of the table: the unpolarised
  // Lorentz-polarisation factor of the data set's conditions is applied.
  std::vector<double> scales;
  for (size_t i = 1; i < lines.size(); i++) {
    int h, k, l, m;
    double d, re, im, f, tth, intensity;
    ASSERT_EQ(std::sscanf(lines[i].c_str(), "%d %d %d %lf %lf %lf %lf %lf %lf %d", &h, &k, &l, &d,
                          &re, &im, &f, &tth, &intensity, &m),
              10)
        << lines[i];
    auto it = reference.find({h, k, l});
    ASSERT_NE(it, reference.end()) << lines[i];
    EXPECT_NEAR(d, it->second.first, 1e-5) << lines[i];
    EXPECT_NEAR(f, it->second.second, 2e-3 * it->second.second + 1e-3) << lines[i];
    // Bragg's law at the default wavelength.
    EXPECT_NEAR(tth, 2.0 * std::asin(0.709317 / (2.0 * d)) * kRadToDeg, 1e-4) << lines[i];
    const double theta = tth * M_PI / 360.0, c2 = std::cos(2.0 * theta);
    const double lp = (0.5 + 0.5 * c2 * c2) /
                      (2.0 * std::sin(theta) * std::sin(theta) * std::cos(theta));
    if (intensity > 1.0) scales.push_back(intensity / (m * (re * re + im * im) * lp));
    largest = std::max(largest, intensity);
    rows += m;
  }
  // The listed reflections with their multiplicities make up the sphere.
  EXPECT_EQ(static_cast<size_t>(rows), reference.size());
  EXPECT_NEAR(largest, 100.0, 1e-3);
  ASSERT_GT(scales.size(), 2u);
  for (double v : scales) EXPECT_NEAR(v / scales[0], 1.0, 2e-3);
  // The conditions came from a powder data set made for the command, with
  // exactly the wavelength asked for.
  ASSERT_EQ(scene->dataSets_.size(), 1u);
  const ExpCond &conditions = *scene->dataSets_[0]->expCond_;
  ASSERT_EQ(conditions.wavelengths_.size(), 1u);
  EXPECT_DOUBLE_EQ(conditions.wavelengths_[0], 0.709317);
}

// The table with anomalous dispersion (the default) against cctbx at Cu
// K-alpha1, just above the iron K edge, and Mo K-alpha1: pyrite, with f' and
// f'' from cctbx's Henke table on the reference side
// (tools/fixtures/make_powder_dispersion_fixture.py). |F| agrees to 0.5 % and 0.3
// electrons, what the differences between the two dispersion tables (below
// 0.04 for f' of Fe) add up to over the cell's four iron atoms. The
// wavelength handed to the tables in another unit moves |F| much further.
TEST_F(CommandTest, CalcFWithDispersionAgreesWithCctbxAtTwoWavelengths) {
  std::map<double, std::map<std::vector<int>, double>> reference;  // wavelength -> hkl -> |F|
  {
    const std::vector<std::string> lines =
        ReadLines(std::string(NORIX_TEST_DATA_DIR) + "diffraction/powder_dispersion_cctbx.txt");
    double lambda = 0.0;
    for (size_t i = 0; i < lines.size(); i++) {
      int n = 0;
      if (std::sscanf(lines[i].c_str(), "wavelength %lf", &lambda) == 1) continue;
      if (std::sscanf(lines[i].c_str(), "xray %d", &n) != 1) continue;
      for (int r = 0; r < n && i + 1 < lines.size(); r++) {
        int h, k, l;
        double re, im;
        ASSERT_EQ(std::sscanf(lines[++i].c_str(), "%d %d %d %lf %lf", &h, &k, &l, &re, &im), 5);
        reference[lambda][{h, k, l}] = std::hypot(re, im);
      }
    }
  }
  ASSERT_EQ(reference.size(), 2u);
  for (const auto &block : reference) {
    SCOPED_TRACE(block.first);
    SceneRef scene(cmdtest::LoadCif(std::string(NORIX_TEST_DATA_DIR) + "diffraction/pyrite.cif"));
    ASSERT_NE(scene.operator->(), nullptr);
    char command[96];
    std::snprintf(command, sizeof command, "-calcf out=py.txt resolution=1.0 lambda=%.7f", block.first);
    OutputCapture out;
    ASSERT_EQ(Run(command, scene.ptr()), 0);
    const std::vector<std::string> lines = ReadLines(Path("py.txt"));
    int compared = 0;
    for (size_t i = 1; i < lines.size(); i++) {
      int h, k, l;
      double d, re, im, f;
      ASSERT_EQ(std::sscanf(lines[i].c_str(), "%d %d %d %lf %lf %lf %lf", &h, &k, &l, &d, &re, &im, &f), 7)
          << lines[i];
      const auto it = block.second.find({h, k, l});
      if (it == block.second.end()) continue;
      EXPECT_NEAR(f, it->second, 5e-3 * it->second + 0.3) << lines[i];
      compared++;
    }
    EXPECT_GT(compared, 20);
  }
}

// Every phase's table is kept: the last phase writes the name asked for, as
// a single phase would, and each earlier one a name with its number.
TEST_F(CommandTest, CalcFLeavesOutReflectionsThatCannotDiffract) {
  // Cu K alpha with the default resolution of 0.7 A: reflections of d below
  // lambda / 2 have no diffraction angle and must not reach the table.
  SceneRef scene(cmdtest::LoadCif(std::string(NORIX_DATA_DIR) + "examples/NaCl.cif"));
  ASSERT_NE(scene.operator->(), nullptr);
  OutputCapture out;
  ASSERT_EQ(Run("-calcf out=cu.txt lambda=1.5406", scene.ptr()), 0);
  EXPECT_NE(OutputCapture::out().find("half the wavelength"), std::string::npos);
  std::vector<std::string> lines = ReadLines(Path("cu.txt"));
  ASSERT_GT(lines.size(), 2u);
  for (size_t i = 1; i < lines.size(); i++) {
    EXPECT_EQ(lines[i].find("nan"), std::string::npos) << lines[i];
    int h, k, l;
    double d;
    ASSERT_EQ(std::sscanf(lines[i].c_str(), "%d %d %d %lf", &h, &k, &l, &d), 4) << lines[i];
    EXPECT_GE(d, 1.5406 / 2.0 - 1e-6) << lines[i];
  }
}

TEST_F(CommandTest, CalcFKeepsTheTableOfEveryPhase) {
  SceneRef scene(cmdtest::LoadCif(cmdtest::CifData("zeolite_gismondine.cif")));
  SceneRef second(cmdtest::LoadCif(cmdtest::CifData("cu3182sup1.cif")));
  ASSERT_NE(scene.operator->(), nullptr);
  ASSERT_NE(second.operator->(), nullptr);
  scene->phases_.append(second->phases_);
  cmdtest::Prepare(*scene);
  OutputCapture out;
  ASSERT_EQ(Run("-calcf out=sf.txt resolution=3", scene.ptr()), 0);
  EXPECT_NE(OutputCapture::out().find("Structure factors were saved to sf_phase1.txt\n"),
            std::string::npos);
  EXPECT_NE(OutputCapture::out().find("Structure factors were saved to sf.txt\n"),
            std::string::npos);
  EXPECT_EQ(OutputCapture::out().find("Failed to write"), std::string::npos);
  // The two tables differ: each holds its own phase.
  ASSERT_TRUE(IO::FileExists(Path("sf_phase1.txt").c_str()));
  EXPECT_NE(ReadText(Path("sf_phase1.txt")), ReadText(Path("sf.txt")));
}
