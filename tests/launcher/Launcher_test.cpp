/*
 * Checks which program the launcher picks and how it starts it. The LaunchPlanTest cases call
 * MakeLaunchPlan in-process with a made-up folder, argument list and library path, so they need no
 * files under /opt/app. The LauncherRun cases run the built launcher beside shell stubs in a
 * scratch folder; a stub writes its path, environment and arguments to a record file, which the
 * test reads back once Run has returned. Each stub start overwrites that record, so it describes
 * the latest one only.
 */
#include "Launcher.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Accepts every path in place of the real file check, so the choice of program rests on the
// arguments alone.
bool Everything(const std::string &) { return true; }

TEST(LaunchPlanTest, ChoosesTheProgramAndKeepsTheArguments) {
  const char *argv[] = {"NORIX", "a.cif", "-nogui", "-o", "out.cif"};
  LaunchPlan p = MakeLaunchPlan("/opt/app/", 5, argv, nullptr, Everything);
  EXPECT_EQ(p.program, "/opt/app/NORIX-core");
  EXPECT_EQ(p.args, (std::vector<std::string>{"/opt/app/NORIX-core", "a.cif", "-nogui", "-o",
                                              "out.cif"}));
  EXPECT_EQ(p.libraryPath, "/opt/app");

  // The option counts by its beginning: "-noguix" still selects the core, while "--nogui" and
  // "x-nogui" hold the word too late and "-nogu" is too short.
  struct Case {
    const char *arg;
    const char *program;
  } cases[] = {{"-noguix", "NORIX-core"}, {"--nogui", "NORIX-gui"}, {"x-nogui", "NORIX-gui"},
               {"-nogu", "NORIX-gui"},    {"", "NORIX-gui"}};
  for (const auto &c : cases) {
    const char *v[] = {"NORIX", c.arg};
    EXPECT_EQ(MakeLaunchPlan("/opt/app/", 2, v, "", Everything).program,
              std::string("/opt/app/") + c.program)
        << c.arg;
  }
}

// Without the command-line program beside the launcher a batch command line
// goes to the graphical program, which runs it without a window.
TEST(LaunchPlanTest, BatchRunsInTheGraphicalProgramWhenTheCoreIsMissing) {
  const char *argv[] = {"NORIX", "-nogui", "-i", "in.cif", "-o", "out.cif"};
  std::vector<std::string> asked;
  LaunchPlan p = MakeLaunchPlan("/opt/app/", 6, argv, nullptr, [&](const std::string &path) {
    asked.push_back(path);
    return false;
  });
  // Only the core is asked about. The graphical program is the last resort and is planned without
  // a check.
  EXPECT_EQ(asked, std::vector<std::string>{"/opt/app/NORIX-core"});
  EXPECT_EQ(p.program, "/opt/app/NORIX-gui");
  EXPECT_EQ(p.args, (std::vector<std::string>{"/opt/app/NORIX-gui", "-nogui", "-i", "in.cif",
                                              "-o", "out.cif"}));
  // The real check: a folder, a missing file and a file without execute
  // permission are no program.
  TempDir dir;
  // The temporary stream closes at the end of the statement, leaving a readable file without
  // execute permission.
  std::ofstream(dir / "plain") << "x";
  EXPECT_FALSE(IsStartableProgram(dir.path()));
  EXPECT_FALSE(IsStartableProgram(dir / "missing"));
  EXPECT_FALSE(IsStartableProgram(dir / "plain"));
  chmod((dir / "plain").c_str(), 0755);
  EXPECT_TRUE(IsStartableProgram(dir / "plain"));
}

TEST(LaunchPlanTest, LibraryPathAndRootFolder) {
  const char *argv[] = {"NORIX"};
  EXPECT_EQ(MakeLaunchPlan("/opt/app/", 1, argv, "/usr/local/lib").libraryPath,
            "/opt/app:/usr/local/lib");
  // An empty inherited value must add no colon, since the dynamic loader reads an empty entry as
  // the current folder.
  EXPECT_EQ(MakeLaunchPlan("/opt/app/", 1, argv, "").libraryPath, "/opt/app");
  // An empty folder means the root: the program still gets its slash, and the library path is "/"
  // rather than empty.
  LaunchPlan root = MakeLaunchPlan("", 1, argv, nullptr);
  EXPECT_EQ(root.program, "/NORIX-gui");
  EXPECT_EQ(root.libraryPath, "/");
  EXPECT_EQ(root.args.size(), 1u);
}

// The child names itself by the name the launcher was run by.
TEST(LaunchPlanTest, NameIsTheLaunchersOwnWithoutItsFolder) {
  const struct Case {
    const char *argv0;
    const char *name;
  } cases[] = {{"NORIX", "NORIX"},        {"/usr/local/bin/norix", "norix"},
               {"./NORIX", "NORIX"},      {"", "NORIX"},
               {"/opt/app/", "NORIX"}};
  for (const Case &c : cases) {
    const char *argv[] = {c.argv0, "-nogui"};
    EXPECT_EQ(MakeLaunchPlan("/opt/app/", 2, argv, nullptr).name, c.name) << c.argv0;
  }
  // With a count of zero the argument array is null and must not be read.
  EXPECT_EQ(MakeLaunchPlan("/opt/app/", 0, nullptr, nullptr).name, "NORIX");
}

// The built launcher, copied into a scratch folder beside stub programs that
// record how they were started.
class LauncherRun : public ::testing::Test {
 protected:
  void SetUp() override {
    app = tmp / "app";
    fs::create_directory(app);
    // A copy, not a link: the launcher follows links to its real folder and would look for the
    // programs there instead of beside the stubs.
    fs::copy_file(NORIX_LAUNCHER, app + "/NORIX");
    for (const char *name : {"NORIX-gui", "NORIX-core"}) {
      std::string stub = app + "/" + name;
      std::ofstream s(stub);
      // For a script $0 is the path that was executed, not the name given as argv[0], so the first
      // line shows which program ran. Brackets make empty arguments and spaces visible.
      s << "#!/bin/sh\n"
           "{ echo \"$0\"; echo \"LD=$LD_LIBRARY_PATH\"; echo \"PWD=$(pwd)\";"
           "  for a in \"$@\"; do echo \"[$a]\"; done; } > \""
        << tmp.path() << "/record\"\n"
        << "exit ${STUB_STATUS:-0}\n";
      // The stub must be closed before it is started: Linux refuses to execute a file that is open
      // for writing.
      s.close();
      chmod(stub.c_str(), 0755);
    }
  }

  // Starts the launcher with exactly these arguments (argv[0] as given,
  // looked up in the child's PATH when it has no '/'), environment changes
  // and working folder; its exit status.
  int Run(const std::vector<std::string> &argv, const EnvironmentChanges &env = {},
          const std::string &workdir = {}) {
    return RunProgram(argv, env, workdir).status;
  }
  // Gives an empty string when no stub has run.
  std::string Record() {
    std::ifstream in(tmp / "record");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  TempDir tmp;
  std::string app;
};

TEST_F(LauncherRun, NoArgumentsStartsTheGuiWithNone) {
  // The variable is emptied so that a value from the tester's own environment cannot enter the
  // expected record.
  EXPECT_EQ(Run({app + "/NORIX"}, {{"LD_LIBRARY_PATH", ""}}), 0);
  EXPECT_EQ(Record(), app + "/NORIX-gui\nLD=" + app + "\nPWD=" + fs::current_path().string() + "\n");
}

TEST_F(LauncherRun, HandsOnOddArgumentsUnchangedInOrder) {
  // Passing these through a shell command line would split "a b.cif", drop the empty argument and
  // expand $HOME.
  EXPECT_EQ(Run({app + "/NORIX", "a b.cif", "-nogui", "it's", "", "$HOME;*", "-o", "out.cif"},
                {{"LD_LIBRARY_PATH", "/usr/local/lib"}}, tmp.path()),
            0);
  EXPECT_EQ(Record(), app + "/NORIX-core\nLD=" + app + ":/usr/local/lib\nPWD=" + tmp.path() +
                          "\n[a b.cif]\n[-nogui]\n[it's]\n[]\n[$HOME;*]\n[-o]\n[out.cif]\n");
}

TEST_F(LauncherRun, FindsItsFolderThroughALinkAndThroughPath) {
  fs::create_directory(tmp / "bin");
  fs::create_symlink(app + "/NORIX", tmp / "bin/NORIX");
  // The link's folder holds no stubs, so this succeeds only if the link is resolved.
  EXPECT_EQ(Run({tmp / "bin/NORIX"}), 0);
  EXPECT_EQ(Record().substr(0, Record().find('\n')), app + "/NORIX-gui");

  // By bare name from a folder holding a decoy "NORIX": PATH decides.
  std::ofstream(tmp / "NORIX") << "decoy";
  EXPECT_EQ(Run({"NORIX", "x"}, {{"PATH", tmp.path() + "/bin:/usr/bin:/bin"}}, tmp.path()), 0);
  EXPECT_EQ(Record().substr(0, Record().find('\n')), app + "/NORIX-gui");
}

TEST_F(LauncherRun, BatchLineGoesToTheGuiWhenTheCoreIsMissing) {
  fs::remove(app + "/NORIX-core");
  EXPECT_EQ(Run({app + "/NORIX", "-nogui", "-i", "in put.cif", "-o", "out.cif"},
                {{"LD_LIBRARY_PATH", ""}}, tmp.path()),
            0);
  EXPECT_EQ(Record(), app + "/NORIX-gui\nLD=" + app + "\nPWD=" + tmp.path() +
                          "\n[-nogui]\n[-i]\n[in put.cif]\n[-o]\n[out.cif]\n");
  EXPECT_EQ(Run({app + "/NORIX", "-nogui"}, {{"STUB_STATUS", "4"}}), 4);
}

TEST_F(LauncherRun, EndsWithTheStatusOfItsChild) {
  EXPECT_EQ(Run({app + "/NORIX", "-nogui"}, {{"STUB_STATUS", "3"}}), 3);
  // The core stub is still there, but without "-nogui" it must not be used as a substitute.
  fs::remove(app + "/NORIX-gui");
  EXPECT_EQ(Run({app + "/NORIX"}), 127);  // a missing program is a failure
}

}  // namespace
