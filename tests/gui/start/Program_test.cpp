// The graphical program as a whole, run as a child process: it starts on
// the test's X server, shows its main window, closes when asked as a window
// manager asks, and keeps its settings only when the library started; the
// batch road runs with no display at all.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "core/document/Document.h"
#include "GuiTest.h"
#include "support/FileText.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

const std::string kProgram = std::string(NORIX_BIN_DIR) + "NORIX-gui";
// Appended to a seeded settings file: a run that writes its settings
// rewrites the whole file, so the line goes.
const std::string kMarker = "# left by the test";

// A private settings folder seeded with the shipped defaults plus the marker.
std::string SeedSettings(const TempDir &dir) {
  const std::string pref = dir / "pref";
  std::filesystem::create_directories(pref);
  std::ofstream out(pref + "/NORIX.ini", std::ios::binary);
  out << ReadText(std::string(NORIX_DATA_DIR) + "NORIX_def.ini") << kMarker << "\n";
  return pref + "/";
}

std::map<std::string, std::string> EnvFor(const TempDir &dir, const std::string &pref) {
  return {{"NORIX_PREF", pref}, {"HOME", dir.path()}};
}

Window WaitForWindow(Display *d, const std::string &title, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  Window w = 0;
  while (!(w = FindTopLevel(d, title)) && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return w;
}

}  // namespace

TEST(Program, StartsShowsItsWindowAndSavesSettingsWhenClosed) {
  TempDir dir;
  const std::string pref = SeedSettings(dir);
  ChildProcess child({kProgram}, EnvFor(dir, pref), dir.path());
  ASSERT_TRUE(child.started());
  Display *d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  const Window w = WaitForWindow(d, "NORIX", 30000);
  ASSERT_NE(w, 0u) << "no main window appeared";
  // Let it paint, then keep its picture (the empty view's title and the
  // OpenGL report in the Output page).
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  if (const char *shots = std::getenv("NORIX_GUI_TEST_SHOTS"))
    SaveWindowPicture(d, w, shots, "Program_main_window");
  RequestClose(d, w);
  const ChildResult r = child.Wait(30000);
  XCloseDisplay(d);
  ASSERT_TRUE(r.exited) << r.err;
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string settings = ReadText(pref + "NORIX.ini");
  EXPECT_EQ(settings.find(kMarker), std::string::npos) << "settings were not written at exit";
  EXPECT_EQ(settings.rfind("#NORIX_INI_VER", 0), 0u);
}

// Hardware anti-aliasing asked for in the settings (the accumulation
// buffer too, which the display's multisampled forms lack) stays asked for
// after a run: the settings written at exit keep the request.
TEST(Program, AntialiasingRequestIsKeptAcrossARun) {
  TempDir dir;
  const std::string pref = dir / "pref";
  std::filesystem::create_directories(pref);
  std::string seeded = ReadText(std::string(NORIX_DATA_DIR) + "NORIX_def.ini");
  const std::string list = "  1   4  11  24  13  16  14  16  15  16   0";
  const size_t at = seeded.find(list);
  ASSERT_NE(at, std::string::npos);
  seeded.replace(at, list.size(), "  1   4  11  24  13  16  14  16  15  16  17   1  18   4   0");
  {
    std::ofstream out(pref + "/NORIX.ini", std::ios::binary);
    out << seeded << kMarker << "\n";
  }
  ChildProcess child({kProgram}, EnvFor(dir, pref + "/"), dir.path());
  ASSERT_TRUE(child.started());
  Display *d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  const Window w = WaitForWindow(d, "NORIX", 30000);
  ASSERT_NE(w, 0u) << "no main window appeared";
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  RequestClose(d, w);
  const ChildResult r = child.Wait(30000);
  XCloseDisplay(d);
  ASSERT_TRUE(r.exited) << r.err;
  const std::string settings = ReadText(pref + "/NORIX.ini");
  EXPECT_EQ(settings.find(kMarker), std::string::npos) << "settings were not written at exit";
  EXPECT_NE(settings.find(" 17   1  18   4   0"), std::string::npos) << settings;
  EXPECT_NE(settings.find(" 13  16  14  16  15  16"), std::string::npos) << settings;
}

// A program folder without the space-group tables: the library stops at
// them, the program ends with a failure status, and the settings file is
// left as it was.
TEST(Program, FailedLibraryStartWritesNoSettings) {
  TempDir dir;
  const std::string pref = SeedSettings(dir);
  const std::string folder = dir / "prog";
  std::filesystem::create_directories(folder);
  for (const auto &e : std::filesystem::directory_iterator(NORIX_DATA_DIR)) {
    const std::string name = e.path().filename().string();
    if (name == "spgro.dat") continue;
    std::filesystem::create_symlink(e.path(), folder + "/" + name);
  }
  std::filesystem::copy_file(kProgram, folder + "/NORIX-gui");
  std::filesystem::create_symlink(std::string(NORIX_BIN_DIR) + "libNORIX-window.so",
                                  folder + "/libNORIX-window.so");
  for (const bool batch : {false, true}) {
    std::vector<std::string> argv = {folder + "/NORIX-gui"};
    std::map<std::string, std::string> env = EnvFor(dir, pref);
    if (batch) {
      argv.push_back("-nogui");
      env["DISPLAY"] = "";
    }
    const ChildResult r = RunChild(argv, env, dir.path(), 60000);
    ASSERT_TRUE(r.exited) << (batch ? "batch" : "windowed");
    EXPECT_NE(r.status, 0) << (batch ? "batch" : "windowed");
    EXPECT_NE(ReadText(pref + "NORIX.ini").find(kMarker), std::string::npos)
        << (batch ? "batch" : "windowed") << ": settings were written after a failed start";
  }
}

// The window program is a module beside the program file, found there
// whatever the library search path says; the batch road never loads it.
TEST(Program, WindowedStartNeedsTheWindowModuleBesideTheProgram) {
  TempDir dir;
  const std::string pref = SeedSettings(dir);
  const std::string folder = dir / "prog";
  std::filesystem::create_directories(folder);
  for (const auto &e : std::filesystem::directory_iterator(NORIX_DATA_DIR))
    std::filesystem::create_symlink(e.path(), folder + "/" + e.path().filename().string());
  std::filesystem::copy_file(kProgram, folder + "/NORIX-gui");
  auto env = EnvFor(dir, pref);
  env["LD_LIBRARY_PATH"] = NORIX_BIN_DIR;
  ChildResult r = RunChild({folder + "/NORIX-gui"}, env, dir.path(), 60000);
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("the window program could not be loaded"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(folder + "/libNORIX-window.so"), std::string::npos) << r.err;
  EXPECT_NE(ReadText(pref + "NORIX.ini").find(kMarker), std::string::npos)
      << "settings were written by a start that never began";

  env["DISPLAY"] = "";
  r = RunChild({folder + "/NORIX-gui", "-nogui", "-i", std::string(NORIX_DATA_DIR) +
                "examples/NaCl.cif"}, env, dir.path(), 60000);
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("57 atoms"), std::string::npos) << r.out;
}

// "-nogui" with no commands and no display: the library starts, the
// settings are written, and the program ends at once with status 0.
TEST(Program, BatchRoadNeedsNoDisplay) {
  TempDir dir;
  const std::string pref = SeedSettings(dir);
  auto env = EnvFor(dir, pref);
  env["DISPLAY"] = "";
  const ChildResult r = RunChild({kProgram, "-nogui"}, env, dir.path(), 60000);
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadText(pref + "NORIX.ini").find(kMarker), std::string::npos);
}

// The batch road starts and stops the library as the windowed road does:
// from a fresh settings folder it seeds the settings from the shipped
// tables and writes them back at the end.
TEST(Program, BatchRoadStartsFromTheShippedTablesWithAFreshSettingsFolder) {
  TempDir dir;
  const std::string pref = dir / "pref";
  const ChildResult r =
      RunChild({kProgram, "-nogui"}, {{"NORIX_PREF", pref}, {"HOME", dir.path()}}, dir.path(),
               60000);
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  // Seeded at start-up, written back at the end.
  EXPECT_EQ(ReadLines(pref + "/NORIX.ini").at(0), "#NORIX_INI_VER 3.1.8  3.4.5");
  EXPECT_TRUE(std::filesystem::is_regular_file(pref + "/style/default.ini"));
}

// The batch road converts a structure with no display at all: "-i" reads,
// "-o" writes, the status is 0.
TEST(Program, BatchConversionWithoutDisplay) {
  {
    // The conversion needs structure files read through the file dispatcher.
    Scene probe(1);
    probe.filePath_ = std::string(NORIX_DATA_DIR) + "examples/NaCl.cif";
    if (ReadFile(probe) != 0) GTEST_SKIP() << "CIF files are not read through ReadFile here";
  }
  TempDir dir;
  const std::string pref = SeedSettings(dir);
  auto env = EnvFor(dir, pref);
  env["DISPLAY"] = "";
  const std::string in = std::string(NORIX_DATA_DIR) + "examples/NaCl.cif";
  const std::string out = dir / "y.cif";
  const ChildResult r =
      RunChild({kProgram, "-nogui", "-i", in, "-o", out}, env, dir.path(), 60000);
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string written = ReadText(out);
  EXPECT_NE(written.find("_cell_length_a"), std::string::npos) << written;
  EXPECT_NE(written.find("Cl1"), std::string::npos);
  EXPECT_EQ(ReadText(pref + "NORIX.ini").find(kMarker), std::string::npos);
}

// A missing input fails the batch run: non-zero status, the file named on
// standard error, nothing written, the settings still saved.
TEST(Program, BatchFailsForAMissingInput) {
  TempDir dir;
  const std::string pref = SeedSettings(dir);
  auto env = EnvFor(dir, pref);
  env["DISPLAY"] = "";
  const std::string missing = dir / "missing.cif", out = dir / "z.cif";
  const ChildResult r =
      RunChild({kProgram, "-nogui", "-i", missing, "-o", out}, env, dir.path(), 60000);
  ASSERT_TRUE(r.exited);
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("missing.cif"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(out));
  EXPECT_EQ(ReadText(pref + "NORIX.ini").find(kMarker), std::string::npos);
}

// A batch run with a failed command writes nothing: an existing output
// keeps its content, no file is added beside it, and the status says the
// run failed; a native file is never written for an empty scene.
TEST(Program, FailedBatchRunsLeaveTheOutputAsItWas) {
  TempDir dir;
  const std::string pref = SeedSettings(dir);
  auto env = EnvFor(dir, pref);
  env["DISPLAY"] = "";
  const std::string good = std::string(NORIX_DATA_DIR) + "examples/NaCl.cif";
  const std::string bad = dir.Write("bad.cif", "data_x\nnot a structure\n");
  const std::string missing = dir / "missing.cif";
  const struct {
    std::vector<std::string> words;
    std::string output;
  } cases[] = {
      {{"-i", bad, "-o", "out.norix"}, "out.norix"},
      {{"-i", missing, "-o", "out.norix"}, "out.norix"},
      {{"-o", "out.norix"}, "out.norix"},
      {{"-i", good, "-i", bad, "-o", "out.cif"}, "out.cif"},
  };
  for (const auto &c : cases) {
    std::string line;
    for (const std::string &w : c.words) line += " " + w;
    SCOPED_TRACE(line);
    const std::string out = dir / c.output;
    dir.Write(c.output, "old content");
    const auto files = std::distance(std::filesystem::directory_iterator(dir.path()),
                                     std::filesystem::directory_iterator());
    std::vector<std::string> argv{kProgram, "-nogui"};
    argv.insert(argv.end(), c.words.begin(), c.words.end());
    const ChildResult r = RunChild(argv, env, dir.path(), 60000);
    ASSERT_TRUE(r.exited);
    EXPECT_NE(r.status, 0) << r.out << r.err;
    EXPECT_EQ(ReadText(out), "old content");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              files);
  }
}

// Under a file-size limit (ulimit -f) a write that reaches the limit fails
// as any failed write does: the program is not ended by the signal the
// system sends, it names the file and the reason, ends with status 1,
// keeps the old output and leaves no temporary file beside it. A limit of
// 0 fails the first write; 1 kB fails one after part of the file was
// written.
TEST(Program, BatchWritePastTheFileSizeLimitFailsAndKeepsTheOldFile) {
  // The signal ends a child only where it is not ignored already: the test
  // hands it on at its default.
  struct DefaultFileSizeSignal {
    struct sigaction old {};
    DefaultFileSizeSignal() {
      struct sigaction dfl {};
      dfl.sa_handler = SIG_DFL;
      sigaction(SIGXFSZ, &dfl, &old);
    }
    ~DefaultFileSizeSignal() { sigaction(SIGXFSZ, &old, nullptr); }
  } defaultSignal;
  TempDir dir;
  const std::string pref = SeedSettings(dir);
  auto env = EnvFor(dir, pref);
  env["DISPLAY"] = "";
  const std::string in = std::string(NORIX_DATA_DIR) + "examples/NaCl.cif";
  // Each output written without a limit is several kB long.
  const struct {
    const char *limit;
    const char *output;
  } cases[] = {
      {"0", "out.cif"},
      {"1024", "out.cif"},
      {"1024", "out.norix"},
      {"1024", "out.xyz"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string("limit ") + c.limit + " bytes, " + c.output);
    const std::string out = dir / c.output;
    dir.Write(c.output, "old content");
    const auto files = std::distance(std::filesystem::directory_iterator(dir.path()),
                                     std::filesystem::directory_iterator());
    const ProgramRun r =
        RunProgram({"prlimit", std::string("--fsize=") + c.limit, kProgram, "-nogui", "-i", in,
                    "-o", out},
                   env, dir.path(), 60000);
    ASSERT_NE(r.status, 127) << "prlimit could not be started: " << r.err;
    EXPECT_EQ(r.status, 1) << "-1: ended by a signal\n" << r.out << r.err;
    // The message names the file, then the reason (the settings written at
    // the end fail too, with a message of their own).
    const size_t named = r.err.find(out);
    ASSERT_NE(named, std::string::npos) << r.err;
    const size_t reason = r.err.find("File too large", named);
    EXPECT_LT(reason, named + out.size() + 8) << r.err;
    EXPECT_EQ(ReadText(out), "old content");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              files);
  }
}

// "-h", "-help" and "--help" print the batch commands one a line and end
// with status 0, without a display.
TEST(Program, BatchHelpListsTheCommands) {
  TempDir dir;
  const std::string pref = SeedSettings(dir);
  auto env = EnvFor(dir, pref);
  env["DISPLAY"] = "";
  for (const char *word : {"-h", "-help", "--help"}) {
    SCOPED_TRACE(word);
    const ChildResult r = RunChild({kProgram, "-nogui", word}, env, dir.path(), 60000);
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0) << r.err;
    for (const char *command : {"\n  -i ", "\n  -o", "\n  -calcf", "\n  -list", "\n  -v2site"})
      EXPECT_NE(r.out.find(command), std::string::npos) << command << "\n" << r.out;
    // Files named before "-nogui" are opened by the window alone: the usage
    // promises the batch road only what -i reads.
    EXPECT_EQ(r.out.find("[file ...] -nogui"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("NORIX -nogui command"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("read with -i"), std::string::npos) << r.out;
  }
}

// Asked for help without "-nogui" and without a display, the program and
// its launcher print the same usage as the batch road, not the toolkit's
// complaint that it has no display.
TEST(Program, HelpWithoutDisplayPrintsTheUsage) {
  TempDir dir;
  const std::string pref = SeedSettings(dir);
  auto env = EnvFor(dir, pref);
  env["DISPLAY"] = "";
  env["WAYLAND_DISPLAY"] = "";
  const ChildResult batch = RunChild({kProgram, "-nogui", "-h"}, env, dir.path(), 60000);
  ASSERT_TRUE(batch.exited);
  ASSERT_NE(batch.out.find("Usage: "), std::string::npos) << batch.out;
  const std::string launcher = std::string(NORIX_BIN_DIR) + "NORIX";
  for (const std::string &program : {kProgram, launcher})
    for (const char *word : {"-h", "--help", "-help"}) {
      SCOPED_TRACE(program + " " + word);
      const ChildResult r = RunChild({program, word}, env, dir.path(), 60000);
      ASSERT_TRUE(r.exited);
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.out, batch.out);
      EXPECT_EQ(r.err.find("GTK"), std::string::npos) << r.err;
    }
}

// An image asked of the batch road is refused: a message, a failure
// status and no file.
TEST(Program, BatchRefusesImages) {
  TempDir dir;
  const std::string pref = SeedSettings(dir);
  auto env = EnvFor(dir, pref);
  env["DISPLAY"] = "";
  const std::string in = std::string(NORIX_DATA_DIR) + "examples/NaCl.cif";
  for (const char *name : {"x.png", "x.svg"}) {
    const std::string out = dir / name;
    const ChildResult r =
        RunChild({kProgram, "-nogui", "-i", in, "-o", out}, env, dir.path(), 60000);
    ASSERT_TRUE(r.exited);
    EXPECT_NE(r.status, 0) << name;
    EXPECT_NE(r.err.find(name), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("Output file:"), std::string::npos) << r.out;
    EXPECT_FALSE(std::filesystem::exists(out)) << name;
  }
}

// The batch road on the command lines that went wrong silently: a value a
// command does not take, a question of the lattice-energy input met by the
// end of the standard input, and a write into a folder that does not exist.
// Each fails with a message on the error stream, announces no output and
// leaves no file.
TEST(Program, BatchRefusesBadValuesUnansweredQuestionsAndFailedWrites) {
  TempDir dir;
  const std::string pref = SeedSettings(dir);
  auto env = EnvFor(dir, pref);
  env["DISPLAY"] = "";
  const std::string in = std::string(NORIX_DATA_DIR) + "examples/NaCl.cif";
  const struct {
    std::vector<std::string> words;
    const char *output;
    const char *message;
  } cases[] = {
      {{"-calcf", "source=neutron", "out=t.txt"}, "t.txt", "source= takes 0 (X-rays) or 1"},
      {{"-calcf", "lambda=abc", "out=t.txt"}, "t.txt", "-calcf lambda=abc: lambda= takes"},
      {{"-calcf", "lambda=-1", "out=t.txt"}, "t.txt", "-calcf lambda=-1: lambda= takes"},
      {{"-calcf", "resolution=x", "out=t.txt"}, "t.txt", "-calcf resolution=x: resolution= takes"},
      {{"-calcf", "bogus=1", "out=t.txt"}, "t.txt", "-calcf has no key bogus="},
      {{"-o", "x.pme"}, "x.pme", "No radius of the ionic sphere was given"},
      {{"-o", "/nonexistent-dir/x.cif"}, "/nonexistent-dir/x.cif", "/nonexistent-dir/x.cif"},
  };
  for (const auto &c : cases) {
    std::vector<std::string> argv{kProgram, "-nogui", "-i", in};
    argv.insert(argv.end(), c.words.begin(), c.words.end());
    SCOPED_TRACE(c.words[0] + " " + c.words[1]);
    const ChildResult r = RunChild(argv, env, dir.path(), 60000);
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("Output file:"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("were saved to"), std::string::npos) << r.out;
    EXPECT_FALSE(std::filesystem::exists(dir / c.output));
  }
  // The same commands with values they take, and the answers on the input.
  const ChildResult r = RunChild(
      {"/bin/sh", "-c",
       "printf '1.2\\n0.5\\n' | \"$0\" -nogui -i \"$1\" -calcf source=1 out=t.txt -o x.pme",
       kProgram, in},
      env, dir.path(), 60000);
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Output file: x.pme\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("X-ray dispersion"), std::string::npos) << r.out;
  EXPECT_EQ(ReadLines(dir / "x.pme").at(1), "  1.20  0.50");
  EXPECT_TRUE(std::filesystem::exists(dir / "t.txt"));
}

// The launcher beside the graphical program and without the command-line
// program hands a batch command line to the graphical program.
TEST(Program, LauncherRunsBatchLinesThroughTheGraphicalProgram) {
  const std::string launcher = std::string(NORIX_BIN_DIR) + "NORIX";
  ASSERT_TRUE(std::filesystem::exists(launcher));
  if (std::filesystem::exists(std::string(NORIX_BIN_DIR) + "NORIX-core"))
    GTEST_SKIP() << "a command-line program is installed beside the launcher";
  TempDir dir;
  const std::string pref = SeedSettings(dir);
  auto env = EnvFor(dir, pref);
  env["DISPLAY"] = "";
  const std::string in = std::string(NORIX_DATA_DIR) + "examples/NaCl.cif";
  const std::string out = dir / "via-launcher.cif";
  const ChildResult r =
      RunChild({launcher, "-nogui", "-i", in, "-o", out}, env, dir.path(), 60000);
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(ReadText(out).find("_cell_length_a"), std::string::npos);
}

// The program loads the BLAS and LAPACK of the build that starts no threads,
// from that build's own folder, and no other, whatever the system's BLAS
// alternative points to (the dynamic loader lists what it would load).
TEST(Program, LoadsTheSerialBlasAlone) {
  const ChildResult r = RunChild({kProgram}, {{"LD_TRACE_LOADED_OBJECTS", "1"}}, "", 60000);
  ASSERT_TRUE(r.exited);
  EXPECT_NE(r.out.find("libopenblas.so.0 => /usr/lib/"), std::string::npos) << r.out;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    for (const char *other : {"libblas.so", "liblapack.so", "liblapacke.so", "libtmglib.so",
                              "openblas-pthread", "openblas-openmp"})
      EXPECT_EQ(line.find(other), std::string::npos) << line;
    if (line.find("libopenblas") != std::string::npos) {
      EXPECT_NE(line.find("/openblas-serial/libopenblas.so.0"), std::string::npos) << line;
    }
  }
}

// A failed batch run names the program the user ran in its summary: the
// launcher's name when it was started through the launcher, the graphical
// program's when that was started itself; a name given in the environment
// that is no plain file name is not printed.
TEST(Program, FailedBatchRunNamesTheProgramTheUserRan) {
  const std::string launcher = std::string(NORIX_BIN_DIR) + "NORIX";
  TempDir dir;
  const std::string pref = SeedSettings(dir);
  auto env = EnvFor(dir, pref);
  env["DISPLAY"] = "";
  const std::string missing = dir / "missing.cif";
  const struct Case {
    std::string program;
    const char *given;  // NORIX_LAUNCHER_NAME in the caller's environment
    const char *named;
  } cases[] = {
      {launcher, "", "NORIX"},
      {launcher, "someone-else", "NORIX"},
      {kProgram, "", "NORIX-gui"},
      {kProgram, "norix-2", "norix-2"},
      {kProgram, "\x1b]0;title\x07", "NORIX-gui"},
      {kProgram, "a/b", "NORIX-gui"},
      {kProgram, "two words", "NORIX-gui"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.program + " " + c.given);
    env["NORIX_LAUNCHER_NAME"] = c.given;
    const ChildResult r =
        RunChild({c.program, "-nogui", "-i", missing, "-o", dir / "out.cif"}, env, dir.path(),
                 60000);
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(std::string("\n") + c.named + ": these commands failed:\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
  }
}

// The toolkit's box of logged errors (here for a file named on the command
// line that is not there) is captioned with the name the user started the
// program by: the launcher's when the launcher started it, the graphical
// program's own otherwise.
TEST(Program, ErrorBoxesAreCaptionedWithTheNameTheUserRan) {
  const std::string launcher = std::string(NORIX_BIN_DIR) + "NORIX";
  const struct {
    std::string program;
    const char *caption;
  } cases[] = {{launcher, "NORIX Error"}, {kProgram, "NORIX-gui Error"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.program);
    TempDir dir;
    const std::string pref = SeedSettings(dir);
    auto env = EnvFor(dir, pref);
    env["NORIX_LAUNCHER_NAME"] = "";
    ChildProcess child({c.program, dir / "missing.cif"}, env, dir.path());
    ASSERT_TRUE(child.started());
    Display *d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    const Window box = WaitForWindow(d, c.caption, 30000);
    const bool toolkitName = FindTopLevel(d, "Norix-gui Error") != 0;
    XCloseDisplay(d);
    EXPECT_NE(box, 0u) << "no box captioned \"" << c.caption << "\"\n" << child.ErrorSoFar();
    EXPECT_FALSE(toolkitName);
    child.Wait(100);  // stopped: the box waits for an answer
  }
}
