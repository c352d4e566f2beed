// Every value of a batch command is checked before the command runs: a
// value that is not a number where one is meant, a number outside its
// range, a word its key does not take, a key the command does not know, or
// an argument too many or missing is refused with a message naming the
// command, the word and what it takes; the run fails and writes nothing,
// neither before the refused command nor after it. The values the commands
// do take still work, and each reaches its command.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/commands/CommandTestUtil.h"
#include "core/commands/CommandWords.h"
#include "core/diffraction/DiffractionTestUtil.h"
#include "core/model/ModelFixtures.h"
#include "support/NumberWordCases.h"

using cmdtest::CommandTest;
using cmdtest::ReadLines;
using cmdtest::SceneRef;

namespace {

const std::string kNaCl = std::string(NORIX_DATA_DIR) + "examples/NaCl.cif";

long FilesIn(const std::string &folder) {
  return std::distance(std::filesystem::directory_iterator(folder),
                       std::filesystem::directory_iterator());
}

std::string Joined(const std::vector<std::string> &words) {
  std::string line;
  for (const std::string &w : words) line += (line.empty() ? "" : " ") + w;
  return line;
}

// The rows of a reflection table by their indices: d-spacing and |F|.
std::map<difftest::Hkl, std::array<double, 2>> TableRows(const std::string &path) {
  std::map<difftest::Hkl, std::array<double, 2>> rows;
  const std::vector<std::string> lines = ReadLines(path);
  for (size_t i = 1; i < lines.size(); i++) {
    int h, k, l;
    double d, re, im, f;
    if (std::sscanf(lines[i].c_str(), "%d %d %d %lf %lf %lf %lf", &h, &k, &l, &d, &re, &im, &f) ==
        7)
      rows[{h, k, l}] = {d, f};
  }
  return rows;
}

}  // namespace

TEST_F(CommandTest, RefusedValuesNameTheCommandAndWhatItTakesAndNothingIsWritten) {
  const struct {
    std::vector<std::string> group;  // the refused command
    const char *message;             // what the error says
  } cases[] = {
      // A word the key does not take; the neutron source is "source=1".
      {{"-calcf", "source=neutron", "out=t.txt"},
       "-calcf source=neutron: source= takes 0 (X-rays) or 1 (neutrons)"},
      {{"-calcf", "source=2", "out=t.txt"}, "-calcf source=2: source= takes 0 (X-rays) or 1"},
      {{"-calcf", "out=t.txt", "anomalous=yes"}, "-calcf anomalous=yes: anomalous= takes 0"},
      {{"-calcf", "anomalous=2", "out=t.txt"}, "-calcf anomalous=2: anomalous= takes 0"},
      // Not a number, or not only a number.
      {{"-calcf", "lambda=abc", "out=t.txt"},
       "-calcf lambda=abc: lambda= takes a wavelength in \xC3\x85, a number above 0"},
      {{"-calcf", "lambda=1.54x", "out=t.txt"}, "-calcf lambda=1.54x: lambda= takes"},
      {{"-calcf", "lambda=", "out=t.txt"}, "-calcf lambda=: lambda= takes"},
      {{"-calcf", "lambda= 1.5", "out=t.txt"}, "-calcf lambda= 1.5: lambda= takes"},
      {{"-calcf", "resolution=x", "out=t.txt"},
       "-calcf resolution=x: resolution= takes the smallest d-spacing"},
      // Outside the range, or not finite.
      {{"-calcf", "lambda=-1", "out=t.txt"}, "-calcf lambda=-1: lambda= takes"},
      {{"-calcf", "lambda=0", "out=t.txt"}, "-calcf lambda=0: lambda= takes"},
      {{"-calcf", "lambda=nan", "out=t.txt"}, "-calcf lambda=nan: lambda= takes"},
      {{"-calcf", "lambda=inf", "out=t.txt"}, "-calcf lambda=inf: lambda= takes"},
      {{"-calcf", "lambda=1e999", "out=t.txt"}, "-calcf lambda=1e999: lambda= takes"},
      {{"-calcf", "resolution=0", "out=t.txt"}, "-calcf resolution=0: resolution= takes"},
      {{"-calcf", "resolution=-0.5", "out=t.txt"}, "-calcf resolution=-0.5: resolution= takes"},
      // Keys the command does not know, a key only part of the word, a
      // word that is no key=value, an empty path.
      {{"-calcf", "bogus=1", "out=t.txt"},
       "-calcf bogus=1: -calcf has no key bogus=; it takes source=, lambda=, resolution=, "
       "anomalous= and out="},
      {{"-calcf", "xlambda=1.5", "out=t.txt"}, "-calcf xlambda=1.5: -calcf has no key xlambda="},
      {{"-calcf", "Lambda=1.5", "out=t.txt"}, "-calcf Lambda=1.5: -calcf has no key Lambda="},
      {{"-calcf", "1.5406", "out=t.txt"}, "-calcf 1.5406: -calcf takes only key=value words"},
      {{"-calcf", "out="}, "-calcf out=: out= takes the path of the table"},
      // The geometry reports.
      {{"-list"}, "-list: -list needs words holding bond, angle or poly"},
      {{"-list", "bond", "cell"}, "-list cell: -list takes words holding bond, angle or poly"},
      // The tolerance of the merge.
      {{"-merge_split_site", "abc"}, "-merge_split_site abc: -merge_split_site takes a tolerance"},
      {{"-merge_split_site", "-0.5"}, "-merge_split_site -0.5: -merge_split_site takes a tolerance"},
      {{"-merge_split_site", "dmin=x"}, "-merge_split_site dmin=x: dmin= takes a distance"},
      {{"-merge_split_site", "dmin=-1"}, "-merge_split_site dmin=-1: dmin= takes a distance"},
      {{"-merge_split_site", "tol=0.1"}, "-merge_split_site tol=0.1: -merge_split_site has no key tol="},
      {{"-merge_split_site", "0.1", "0.2"}, "-merge_split_site 0.2: -merge_split_site takes at most one"},
      // The angles of the rotations.
      {{"-rotate_x", "abc"}, "-rotate_x abc: -rotate_x takes an angle in degrees"},
      {{"-rotate_y", "90deg"}, "-rotate_y 90deg: -rotate_y takes an angle in degrees"},
      {{"-rotate_z", "nan"}, "-rotate_z nan: -rotate_z takes an angle in degrees"},
      {{"-rotate_z", "-inf"}, "-rotate_z -inf: -rotate_z takes an angle in degrees"},
      {{"-rotate_x", "10", "20"}, "-rotate_x 20: -rotate_x takes at most one argument"},
      // Commands without arguments.
      {{"-powder", "now"}, "-powder now: -powder takes no arguments"},
      {{"-v2site", "all"}, "-v2site all: -v2site takes no arguments"},
      // The save command: one path, and a command word of its form.
      {{"-o", "a.cif", "b.cif"}, "-o b.cif: -o takes exactly one argument"},
      {{"-o"}, "-o: -o needs the path of one output file"},
      {{"-ox", "a.cif"}, "-ox a.cif: the save command word is -o, then an optional variant"},
      {{"-oc", "a.cif"}, "-oc a.cif: the save command word is"},
      {{"-ocx", "a.cif"}, "-ocx a.cif: the save command word is"},
      {{"-oc0c0", "a.cif"}, "-oc0c0 a.cif: the save command word is"},
      {{"-op", "a.vasp"}, "-op a.vasp: the save command word is"},
      {{"-o1x", "a.ins"}, "-o1x a.ins: the save command word is"},
      {{"-openx", "a.cif"}, "-openx a.cif: the save command word is"},
  };
  // The structure is read from a folder of its own, where a table without
  // "out=" would be written.
  std::filesystem::create_directories(Path("in"));
  const std::string nacl = Path("in/NaCl.cif");
  std::filesystem::copy_file(kNaCl, nacl);
  for (const auto &c : cases) {
    const std::string group = Joined(c.group);
    SCOPED_TRACE(group);
    // A save before the refused command and one after it: neither runs.
    std::vector<std::string> args{"-i", nacl, "-nogui", "-o", "before.cif"};
    args.insert(args.end(), c.group.begin(), c.group.end());
    args.insert(args.end(), {"-o", "after.cif"});
    OutputCapture out;
    std::string failures;
    EXPECT_EQ(RunCommandLine(args, &failures), -1);
    EXPECT_NE(failures.find(group + "\n"), std::string::npos) << failures;
    EXPECT_NE(OutputCapture::err().find(c.message), std::string::npos) << OutputCapture::err();
    EXPECT_EQ(OutputCapture::out().find("Output file:"), std::string::npos);
    EXPECT_EQ(OutputCapture::out().find("Calculating"), std::string::npos);
    EXPECT_EQ(FilesIn(dir_.path()), 1);
    EXPECT_EQ(FilesIn(Path("in")), 1);
  }
}

// Run on their own, as the lines of a command script are, the handlers
// refuse the same words: nothing is computed, turned or written.
TEST_F(CommandTest, HandlersRefuseTheirWordsOnTheirOwn) {
  SceneRef scene(cmdtest::LoadCif(kNaCl));
  ASSERT_NE(scene.operator->(), nullptr);
  const Matrix4D view = scene->view_;
  const unsigned long sites = scene->phases_[0]->sites_.size();
  for (const char *line :
       {"-calcf source=neutron out=t.txt", "-calcf out=t.txt bogus=1", "-rotate_x abc",
        "-rotate_y 1 2", "-merge_split_site dmin=abc", "-o a.cif b.cif", "-ox a.cif",
        "-i a.cif b.cif", "-i", "-list cell", "-v2site x", "-powder x"}) {
    SCOPED_TRACE(line);
    OutputCapture out;
    EXPECT_EQ(Run(line, scene.ptr()), -1);
    EXPECT_NE(OutputCapture::err(), "");
    EXPECT_EQ(OutputCapture::out(), "");
  }
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) EXPECT_EQ(scene->view_(i, j), view(i, j));
  EXPECT_EQ(scene->phases_[0]->sites_.size(), sites);
  EXPECT_TRUE(scene->dataSets_.empty());
  EXPECT_EQ(FilesIn(dir_.path()), 0);
}

// The words the commands take still run, each reaching its command.
TEST_F(CommandTest, TakenValuesStillRun) {
  const struct {
    const char *line;
    const char *file;  // written by the command, or null
  } cases[] = {
      {"-calcf source=1 resolution=2 out=n.txt", "n.txt"},
      {"-calcf source=0 lambda=1.5406 resolution=1.0 anomalous=0 out=x.txt", "x.txt"},
      {"-calcf lambda=.71073 resolution=1e0 anomalous=1 out=dir.v2.txt", "dir.v2.txt"},
      {"-calcf out=a=b.txt resolution=3", "a=b.txt"},
      {"-list bonds angles", nullptr},
      {"-list poly", nullptr},
      {"-merge_split_site", nullptr},
      {"-merge_split_site 0", nullptr},
      {"-merge_split_site 1e-3", nullptr},
      {"-merge_split_site dmin=0.01", nullptr},
      {"-merge_split_site 0.01 dmin=0.02", nullptr},
      {"-rotate_x 90", nullptr},
      {"-rotate_x -90", nullptr},
      {"-rotate_y", nullptr},
      {"-rotate_z +1.5e1", nullptr},
      {"-v2site", nullptr},
      {"-o a.cif", "a.cif"},
      {"-oc0 b.cif", "b.cif"},
      {"-op1 c.vasp", "c.vasp"},
      {"-op-1 d.vasp", "d.vasp"},
      {"-o1c0p1 e.vasp", "e.vasp"},
      {"-o2c0 f.gin", "f.gin"},
      {"-o g=h.cif", "g=h.cif"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    SceneRef scene(cmdtest::LoadCif(kNaCl));
    ASSERT_NE(scene.operator->(), nullptr);
    OutputCapture out;
    EXPECT_EQ(Run(c.line, scene.ptr()), 0) << OutputCapture::err();
    if (c.file) {
      EXPECT_TRUE(IO::FileExists(Path(c.file).c_str()));
    }
  }
}

// "-merge_split_site" and the rotations get the number they were given:
// on the command line a negative number is an argument, not a command.
TEST(CommandTable, NegativeNumbersAreArgumentsNotCommands) {
  std::vector<std::string> words{"prog",   "-nogui", "-rotate_x", "-90", "-merge_split_site",
                                 "-1e-3", "-o",     "-x.cif",    "-inf"};
  std::vector<char *> argv;
  for (std::string &w : words) argv.push_back(&w[0]);
  std::vector<void *> handlers, starts;
  std::vector<int> counts;
  split_command(argv.data(), (int)argv.size(), '-', handlers, starts, counts);
  // "-x.cif" is no number: it opens a group of its own.
  ASSERT_EQ(counts, (std::vector<int>{1, 2, 2, 1, 2}));
  EXPECT_EQ(starts[1], &argv[2]);
  EXPECT_EQ(starts[4], &argv[7]);
}

TEST_F(CommandTest, TheAngleAndTheToleranceReachTheirCommands) {
  SceneRef back, forth;
  OutputCapture out;
  ASSERT_EQ(Run("-rotate_z -30", back.ptr()), 0);
  ASSERT_EQ(Run("-rotate_z 30", forth.ptr()), 0);
  // The turns by -30 and 30 degrees mirror each other.
  EXPECT_NEAR(std::fabs(back->view_(1, 0)), 0.5, 1e-12);
  EXPECT_NEAR(back->view_(1, 0), -forth->view_(1, 0), 1e-12);
  // The tolerance of "dmin=" wins over the plain one, wherever it stands.
  for (const char *line : {"-merge_split_site 0.01 dmin=0.5", "-merge_split_site dmin=0.5 0.01"}) {
    SCOPED_TRACE(line);
    SceneRef s;
    s->phases_.add(new Crystal(3));
    Crystal &c = *s->phases_[0];
    for (int k = 0; k < 3; k++) c.cell_.cellParam_[k] = 10.0f;
    for (int k = 3; k < 6; k++) c.cell_.cellParam_[k] = 90.0f;
    c.sites_.add(MakeSite("O1", "O", 0.10f, 0.10f, 0.10f));
    c.sites_.add(MakeSite("O2", "O", 0.12f, 0.10f, 0.10f));  // 0.2 A away
    cmdtest::Prepare(*s);
    ASSERT_EQ(Run(line, s.ptr()), 0);
    EXPECT_EQ(c.sites_.size(), 1u);
  }
}

// "source=1" computes neutron structure factors: the table of rock salt
// against cctbx's (its neutron scattering lengths and the same displacement
// parameters), and it differs from the X-ray table.
TEST_F(CommandTest, NeutronSourceGivesTheNeutronStructureFactorsOfCctbx) {
  const std::vector<difftest::RefStructure> refs = difftest::ReadStructures();
  const difftest::RefStructure *nacl = nullptr;
  for (const difftest::RefStructure &r : refs)
    if (r.name == "NaCl") nacl = &r;
  ASSERT_NE(nacl, nullptr);
  ASSERT_FALSE(nacl->neutron.empty());
  // The reference structure as a CIF.
  std::string cif = "data_NaCl\n_symmetry_space_group_name_H-M 'F m -3 m'\n";
  const char *names[] = {"a", "b", "c", "alpha", "beta", "gamma"};
  for (int k = 0; k < 6; k++)
    cif += std::string(k < 3 ? "_cell_length_" : "_cell_angle_") + names[k] + " " +
           std::to_string(nacl->cell[k]) + "\n";
  cif += "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
         "_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_occupancy\n"
         "_atom_site_U_iso_or_equiv\n";
  for (const auto &s : nacl->sites) {
    char line[160];
    std::snprintf(line, sizeof line, "%s %s %.6f %.6f %.6f %.4f %.9f\n", s.label.c_str(),
                  s.symbol.c_str(), s.xyz[0], s.xyz[1], s.xyz[2], s.occ, s.u[0]);
    cif += line;
  }
  const std::string path = dir_.Write("nacl.cif", cif);
  char resolution[32];
  std::snprintf(resolution, sizeof resolution, "resolution=%g", nacl->dmin);
  OutputCapture out;
  ASSERT_EQ(RunCommandLine({"-i", path, "-nogui", "-calcf", "source=1", resolution, "out=n.txt",
                            "-calcf", "source=0", "anomalous=0", resolution, "out=x.txt"}),
            0)
      << OutputCapture::err();
  const auto neutron = TableRows(Path("n.txt")), xray = TableRows(Path("x.txt"));
  ASSERT_GT(neutron.size(), 10u);
  for (const auto &row : neutron) {
    const auto it = nacl->neutron.find(row.first);
    EXPECT_NE(it, nacl->neutron.end()) << row.first[0] << " " << row.first[1] << " " << row.first[2];
    if (it == nacl->neutron.end()) continue;
    const double f = std::hypot(it->second[0], it->second[1]);
    EXPECT_NEAR(row.second[1], f, 1e-3 * f + 1e-3)
        << row.first[0] << " " << row.first[1] << " " << row.first[2];
  }
  // (2 0 0): 4 (b_Na + b_Cl) against 4 (f_Na + f_Cl), far apart.
  ASSERT_TRUE(xray.count({2, 0, 0}));
  EXPECT_GT(std::fabs(xray.at({2, 0, 0})[1] - neutron.at({2, 0, 0})[1]), 10.0);
}

// A failed write is not announced: only a file that was written is named as
// the output.
TEST_F(CommandTest, OnlyWrittenFilesAreAnnounced) {
  SceneRef scene(cmdtest::LoadCif(kNaCl));
  ASSERT_NE(scene.operator->(), nullptr);
  const std::string missing = Path("no-such-dir");
  for (const char *name : {"x.cif", "x.norix", "x.xyz", "x.vasp", "x.3ed"}) {
    SCOPED_TRACE(name);
    OutputCapture out;
    EXPECT_EQ(Run("-o " + missing + "/" + name, scene.ptr()), -1);
    EXPECT_EQ(OutputCapture::out().find("Output file:"), std::string::npos) << OutputCapture::out();
    EXPECT_NE(OutputCapture::err(), "");
  }
  {
    OutputCapture out;
    EXPECT_EQ(Run("-calcf resolution=2 out=" + missing + "/sf.txt", scene.ptr()), -1);
    EXPECT_EQ(OutputCapture::out().find("were saved to"), std::string::npos);
  }
  // Nor is the phase that a file of atoms after a grid would have been
  // written from.
  const std::string cube = std::string(NORIX_TEST_DATA_DIR) + "formats/sim/ase.cube";
  for (const std::string &dir : {missing, dir_.path()}) {
    SCOPED_TRACE(dir);
    OutputCapture out;
    const bool written = dir != missing;
    EXPECT_EQ(RunCommandLine({"-i", cube, "-nogui", "-o", dir + "/c.cif"}), written ? 0 : -1);
    EXPECT_EQ(OutputCapture::out().find("Phase 1 holds no sites: phase 2 (") != std::string::npos,
              written)
        << OutputCapture::out();
    EXPECT_EQ(OutputCapture::out().find("Output file:") != std::string::npos, written);
  }
  OutputCapture out;
  EXPECT_EQ(Run("-o " + Path("x.cif"), scene.ptr()), 0);
  EXPECT_NE(OutputCapture::out().find("Output file: " + Path("x.cif") + "\n"), std::string::npos);
  EXPECT_EQ(Run("-o " + Path("x.norix"), scene.ptr()), 0);
  EXPECT_NE(OutputCapture::out().find("Output file: " + Path("x.norix") + "\n"), std::string::npos);
}

// The lattice-energy input asks its two numbers through the input hook; the
// end of the input (a batch run whose standard input has ended) stops the
// export with a message, and no file is left. With answers it is written.
TEST_F(CommandTest, SitePotentialInputStopsAtTheEndOfTheInput) {
  {
    OutputCapture out;  // no answers queued: every question meets the end
    std::string failures;
    EXPECT_EQ(RunCommandLine({"-i", kNaCl, "-nogui", "-o", "x.pme"}, &failures), -1);
    EXPECT_EQ(failures, "-o x.pme\n");
    EXPECT_NE(OutputCapture::err().find("No radius of the ionic sphere was given"),
              std::string::npos)
        << OutputCapture::err();
    EXPECT_EQ(OutputCapture::out().find("Output file:"), std::string::npos);
    EXPECT_EQ(FilesIn(dir_.path()), 0);
  }
  {
    OutputCapture out;
    OutputCapture::answers() = {"1.2"};  // the second question meets the end
    EXPECT_EQ(RunCommandLine({"-i", kNaCl, "-nogui", "-o", "x.pme"}), -1);
    EXPECT_NE(OutputCapture::err().find("No reciprocal-space range was given"), std::string::npos);
    EXPECT_EQ(FilesIn(dir_.path()), 0);
  }
  OutputCapture out;
  OutputCapture::answers() = {"1.2", "0.5"};
  EXPECT_EQ(RunCommandLine({"-i", kNaCl, "-nogui", "-o", "x.pme"}), 0) << OutputCapture::err();
  const std::vector<std::string> lines = ReadLines(Path("x.pme"));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[1], "  1.20  0.50");
}

// A number of a command is a decimal number: "-rotate_x 0x1p2" once turned
// the view by 4 degrees. The words of the table as an angle, and as a
// wavelength where they are above 0.
TEST(CommandWords, NumbersAreDecimalOnly) {
  for (const NumberWordCase &c : kNumberWordCases) {
    SCOPED_TRACE(c.word);
    OutputCapture out;
    std::string angle = c.word;
    std::vector<char *> rotate = {const_cast<char *>("-rotate_x"), &angle[0]};
    EXPECT_EQ(CheckCommandWords(rotate.data(), 2), c.number);
    if (c.number && c.value <= 0.0) continue;
    std::string lambda = std::string("lambda=") + c.word, table = "out=t.txt";
    std::vector<char *> calcf = {const_cast<char *>("-calcf"), &lambda[0], &table[0]};
    EXPECT_EQ(CheckCommandWords(calcf.data(), 3), c.number);
    if (!c.number) {
      EXPECT_NE(OutputCapture::err().find("lambda= takes"), std::string::npos);
    }
  }
}
