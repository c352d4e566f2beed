// The batch road under a limit on the address space, set for the program's
// process alone (prlimit sets it with setrlimit and starts the program): a
// run that fits ends as usual, also with a BLAS that would start a thread
// pool with a large buffer for each processor; a run that does not fit is
// refused with a message that says what did not fit, status 1, the old
// output unchanged and no temporary file left; and a limit too small even to
// start ends at once with a message. None of them may hang or end by a
// signal, also when the environment asks the BLAS for several threads.
//
// Address-space limits cannot be tested where the program is built with the
// address or thread sanitizer, which reserve terabytes of address space.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "support/FileText.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define NORIX_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define NORIX_SANITIZED 1
#endif
#endif

namespace {

const std::string kProgram = std::string(NORIX_BIN_DIR) + "NORIX-gui";

// A P1 cell of `sites` carbon sites at random places: about 34 bytes a site.
void WriteLargeCif(const std::string &path, int sites) {
  std::FILE *f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("data_large\n_cell_length_a 200\n_cell_length_b 200\n_cell_length_c 200\n"
             "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
             "_symmetry_space_group_name_H-M 'P 1'\nloop_\n_atom_site_label\n"
             "_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
             "_atom_site_fract_z\n",
             f);
  std::mt19937 random(1);
  std::uniform_real_distribution<double> place(0.0, 1.0);
  for (int i = 0; i < sites; i++)
    std::fprintf(f, "C%d C %.5f %.5f %.5f\n", i, place(random), place(random), place(random));
  ASSERT_EQ(std::fclose(f), 0);
}

long FilesIn(const std::string &folder) {
  return std::distance(std::filesystem::directory_iterator(folder),
                       std::filesystem::directory_iterator());
}

// The window program under a limit, until its start is over: a window that
// has started ("start-up done" in the start-up trace) is ended by the test
// and counts as started; any other run must end by itself within `ms`.
struct WindowRun {
  bool started = false;
  int status = -1;  // -1: ended by a signal, or still running after `ms`
  std::string err;
};

WindowRun RunWindowUntilStarted(const std::vector<std::string> &argv,
                                const EnvironmentChanges &env, const std::string &workdir,
                                int ms) {
  WindowRun run;
  int err[2];
  if (pipe2(err, O_CLOEXEC) != 0) return run;
  const pid_t pid = StartProgram(argv, env, workdir, err[1], err[1]);
  close(err[1]);
  if (pid < 0) {
    close(err[0]);
    return run;
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  pollfd fd = {err[0], POLLIN, 0};
  while (!run.started && std::chrono::steady_clock::now() < end) {
    if (poll(&fd, 1, 100) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(err[0], buffer, sizeof buffer);
    if (n <= 0) break;  // the program ended
    run.err.append(buffer, static_cast<size_t>(n));
    run.started = run.err.find(" start-up done\n") != std::string::npos;
  }
  close(err[0]);
  const bool ended = !run.started && std::chrono::steady_clock::now() < end;
  if (!ended) kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  run.status = ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// A batch run of its own: the settings in a fresh folder of `dir`, no
// display, and the BLAS's thread settings of the caller left out.
EnvironmentChanges BatchEnvironment(const TempDir &dir) {
  const std::string pref = dir / "pref";
  std::filesystem::create_directories(pref);
  return {{"NORIX_PREF", pref + "/"},
          {"HOME", dir.path()},
          {"DISPLAY", ""},
          {"OPENBLAS_NUM_THREADS", ""},
          {"GOTO_NUM_THREADS", ""}};
}

}  // namespace

TEST(MemoryLimit, BatchRunsFitOrAreRefusedWithoutHangingOrKeepingHalfMadeFiles) {
#ifdef NORIX_SANITIZED
  GTEST_SKIP() << "the sanitizers reserve more address space than any limit allows";
#endif
  TempDir dir;
  const EnvironmentChanges env = BatchEnvironment(dir);
  const std::string salt = std::string(NORIX_DATA_DIR) + "examples/NaCl.cif";
  const std::string large = dir / "large.cif";
  WriteLargeCif(large, 1000000);

  const struct Case {
    const char *name;
    const char *limit;  // bytes of address space
    std::string input;
    int status;
    const char *message;  // the start of a line of standard error
    const char *blasThreads = "";  // OPENBLAS_NUM_THREADS
  } cases[] = {
      // Well below what the BLAS's thread pool would take on most machines.
      {"rock salt", "400000000", salt, 0, nullptr},
      {"rock salt, six BLAS threads asked for", "300000000", salt, 0, nullptr, "6"},
      {"a million sites", "400000000", large, 1, "Not enough memory to read the file.\n"},
      {"too little to start", "100000000", salt, 1, "Not enough memory to start: "},
      {"too little to start, six BLAS threads asked for", "100000000", salt, 1,
       "Not enough memory to start: ", "6"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = dir / "out.cif";
    dir.Write("out.cif", "old content");
    const long files = FilesIn(dir.path());
    EnvironmentChanges caseEnv = env;
    caseEnv["OPENBLAS_NUM_THREADS"] = c.blasThreads;
    const ProgramRun r = RunProgram(
        {"prlimit", std::string("--as=") + c.limit, kProgram, "-nogui", "-i", c.input, "-o", out},
        caseEnv, dir.path(), 60000);
    ASSERT_NE(r.status, 127) << "prlimit could not be started: " << r.err;
    ASSERT_NE(r.status, -1) << "hung or ended by a signal\n" << r.out << r.err;
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    if (c.message) {
      EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
      EXPECT_EQ(ReadText(out), "old content");
    } else {
      EXPECT_NE(ReadText(out), "old content");
    }
    EXPECT_EQ(FilesIn(dir.path()), files) << "a temporary file was left behind";
  }
  // What did not fit is said: the file and the limit.
  const ProgramRun r = RunProgram(
      {"prlimit", "--as=400000000", kProgram, "-nogui", "-i", large, "-o", dir / "out.cif"}, env,
      dir.path(), 60000);
  EXPECT_NE(r.err.find("large.cif\n What the file (3"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("(the program may use 381 MB of address space)"), std::string::npos)
      << r.err;
}

// Limits from below where the programs first reach their own code (the
// loader refuses to map their libraries there) up to where rock salt is
// written, or the window has started, in steps of a few MB: every run ends
// as usual, or with status 1 and a message, never by a signal. Once
// started for want of the tables, the BLAS's buffer, the window module, a
// toolkit library or a thread, the start under some limits in these bands
// ended by an uncaught std::bad_alloc, GLib's trap, fontconfig's fault or
// the X library's abort.
TEST(MemoryLimit, NoStartEndsByASignalUnderAnyLimit) {
#ifdef NORIX_SANITIZED
  GTEST_SKIP() << "the sanitizers reserve more address space than any limit allows";
#endif
  TempDir dir;
  const EnvironmentChanges env = BatchEnvironment(dir);
  const std::string salt = std::string(NORIX_DATA_DIR) + "examples/NaCl.cif";
  const std::string out = dir / "out.cif";
  const std::string launcher = std::string(NORIX_BIN_DIR) + "NORIX";
  const long kMB = 1l << 20;
  // The loader's refusal to map a library, before any code of the program
  // (or, for the launcher, of the program it starts) runs.
  auto loaderRefused = [](const std::string &err) {
    return err.find("error while loading shared libraries") != std::string::npos;
  };

  const struct Road {
    const char *name;
    std::string program;
    int stepMB;
  } roads[] = {{"batch road", kProgram, 3}, {"launcher", launcher, 6}};
  for (const Road &road : roads) {
    int written = 0, refused = 0;
    for (long mb = 40; mb <= 240; mb += road.stepMB) {
      SCOPED_TRACE(std::string(road.name) + " under " + std::to_string(mb) + " MB");
      dir.Write("out.cif", "old content");
      const ProgramRun r = RunProgram({"prlimit", "--as=" + std::to_string(mb * kMB),
                                       road.program, "-nogui", "-i", salt, "-o", out},
                                      env, dir.path(), 60000);
      ASSERT_NE(r.status, -1) << "hung or ended by a signal\n" << r.out << r.err;
      if (r.status == 127 && loaderRefused(r.err) && written + refused == 0) continue;
      if (r.status == 0) {
        written++;
        EXPECT_NE(ReadText(out), "old content");
        continue;
      }
      // Once written, a larger limit writes too.
      EXPECT_EQ(written, 0) << r.err;
      EXPECT_EQ(r.status, 1) << r.out << r.err;
      EXPECT_NE(r.err.find("Not enough memory "), std::string::npos) << r.err;
      EXPECT_EQ(ReadText(out), "old content");
      refused++;
    }
    EXPECT_GT(refused, 0) << road.name;
    EXPECT_GT(written, 0) << road.name << ": rock salt was never written";
  }

  // The window program on the test's display, from its module's libraries
  // to the toolkit, the drawing driver and their threads, until it starts.
  EnvironmentChanges windowEnv = env;
  windowEnv.erase("DISPLAY");  // the test's own
  windowEnv["NORIX_TRACE_STARTUP"] = "1";
  bool started = false;
  int messages = 0;
  // Steps of 12 MB to 600 MB, then wider, and the limits where a start
  // once hung (a thread took the room the BLAS was about to take, and the
  // BLAS waited for it without end) or ended with GDK's or libgomp's message
  // alone.
  std::vector<long> limits = {298, 302, 306, 490};
  for (long mb = 40; mb <= 4000; mb += mb < 600 ? 12 : mb < 1200 ? 24 : 200) limits.push_back(mb);
  std::sort(limits.begin(), limits.end());
  for (long mb : limits) {
    SCOPED_TRACE("window program under " + std::to_string(mb) + " MB");
    const WindowRun r =
        RunWindowUntilStarted({"prlimit", "--as=" + std::to_string(mb * kMB), kProgram, salt},
                              windowEnv, dir.path(), 60000);
    started = r.started;
    if (started) break;
    ASSERT_NE(r.status, -1) << "hung or ended by a signal\n" << r.err;
    if (r.status == 127 && loaderRefused(r.err) && messages == 0) continue;
    EXPECT_EQ(r.status, 1) << r.err;
    // Whatever a library said, NORIX says why: a line of its own.
    EXPECT_NE(r.err.find("Not enough memory "), std::string::npos) << r.err;
    messages++;
  }
  EXPECT_TRUE(started) << "the window never started";
  EXPECT_GT(messages, 0);
}
