// The batch road when a step runs out of memory: whichever step it is (a
// read, the build, a command, a write), the run says what did not fit, ends
// with status 1, names the failed step and every step it did not run, runs
// no later step, and leaves every file a later step would have written as
// it was. The step is made to run out of memory by the test program (see
// support/programs/BatchSteps.cpp), not by a limit that depends on the
// machine.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/FileText.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

long FilesIn(const std::string &folder) {
  return std::distance(std::filesystem::directory_iterator(folder),
                       std::filesystem::directory_iterator());
}

// The steps that began, in order, from the "step: " lines.
std::vector<std::string> StepsBegun(const std::string &err) {
  std::vector<std::string> steps;
  size_t at = 0;
  while ((at = err.find("step: ", at)) != std::string::npos) {
    const size_t end = err.find('\n', at);
    steps.push_back(err.substr(at + 6, end - at - 6));
    at = end;
  }
  return steps;
}

}  // namespace

TEST(BatchOutOfMemory, EveryStepThatRunsOutEndsTheRunWithAFailureAndKeepsLaterFiles) {
  TempDir dir;
  const std::string pref = dir / "pref";
  std::filesystem::create_directories(pref);
  const std::string salt = std::string(NORIX_DATA_DIR) + "examples/NaCl.cif";
  const std::string cif = dir / "out.cif", table = dir / "sf.txt", native = dir / "out.norix";
  // The run's steps as it names them, and the file each writes.
  const struct Step {
    std::string words;
    std::string writes;
  } steps[] = {{"-i " + salt, ""},
               {"building the structure", ""},
               {"-rotate_x 10", ""},
               {"-merge_split_site 0.01", ""},
               {"-o " + cif, cif},
               {"-list bond", ""},
               {"-calcf out=" + table, table},
               {"-o " + native, native}};
  const std::vector<std::string> args = {NORIX_BATCH_STEPS, "-nogui", "-i", salt, "-rotate_x",
                                         "10", "-merge_split_site", "0.01", "-o", cif, "-list",
                                         "bond", "-calcf", "out=" + table, "-o", native};
  const int count = static_cast<int>(sizeof steps / sizeof steps[0]);
  for (int failing = -1; failing < count; failing++) {
    const std::string name = failing < 0 ? "none" : steps[failing].words;
    SCOPED_TRACE("out of memory: " + name);
    for (const Step &s : steps)
      if (!s.writes.empty()) dir.Write(s.writes.substr(s.writes.rfind('/') + 1), "old content");
    const long files = FilesIn(dir.path());
    EnvironmentChanges env = {{"NORIX_PREF", pref + "/"}, {"HOME", dir.path()}, {"DISPLAY", ""},
                              {"NORIX_FAIL_STEP", failing < 0 ? "" : steps[failing].words}};
    const ProgramRun r = RunProgram(args, env, dir.path(), 60000);
    ASSERT_NE(r.status, -1) << "hung or ended by a signal\n" << r.err;
    const std::vector<std::string> begun = StepsBegun(r.err);
    const int ran = failing < 0 ? count : failing + 1;
    ASSERT_EQ(static_cast<int>(begun.size()), ran) << r.err;
    for (int k = 0; k < ran; k++) EXPECT_EQ(begun[k], steps[k].words);
    if (failing < 0) {
      EXPECT_EQ(r.status, 0) << r.err;
    } else {
      EXPECT_EQ(r.status, 1) << r.out << r.err;
      EXPECT_NE(r.err.find("Not enough memory for " + name + ": "), std::string::npos) << r.err;
      // The failed step and every one after it are named as failed.
      const size_t list = r.err.find("NORIX-gui: these commands failed:\n");
      ASSERT_NE(list, std::string::npos) << r.err;
      std::string expected;
      // (Nothing read, there is nothing to build.)
      for (int k = failing; k < count; k++)
        if (!(failing == 0 && k == 1)) expected += steps[k].words + "\n";
      EXPECT_EQ(r.err.substr(list + 34), expected);
    }
    for (int k = 0; k < count; k++) {
      if (steps[k].writes.empty()) continue;
      const std::string text = ReadText(steps[k].writes);
      if (k < ran && k != failing)
        EXPECT_NE(text, "old content") << steps[k].words;
      else
        EXPECT_EQ(text, "old content") << steps[k].words;
    }
    EXPECT_EQ(FilesIn(dir.path()), files) << "a temporary file was left behind";
  }
}
