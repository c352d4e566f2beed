// A write that fails says which file failed and why: the message names the
// file the user asked for (never the temporary file written beside it) and
// gives the system's reason: no space left on the device (a device node
// like /dev/full, made in the test's folder where the system allows it,
// else a link to /dev/full), a file grown beyond the process's limit, a
// folder that does not exist, permission denied.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "core/commands/CommandTestUtil.h"
#include "core/commands/ExportData.h"
#include "core/diffraction/ObsDataPowder.h"
#include "core/diffraction/ReflectionPowder.h"
#include "core/document/NativeFile.h"
#include "core/model/VolData.h"
#include "core/volume/LineProfile.h"

using cmdtest::CommandTest;
using cmdtest::ReadText;
using cmdtest::SceneRef;

namespace {

// Runs `write` in a child process and hands back what it reported through
// the error hook, after "1 " when it reported success and "0 " when it
// reported failure. `limit` bounds the size of the files it writes;
// `unprivileged` runs it as a user without rights to the test's folder.
std::string ReportInChild(const std::function<bool()> &write, rlim_t limit,
                          bool unprivileged = false) {
  int pipe_fd[2];
  if (pipe(pipe_fd) != 0) return "no pipe";
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipe_fd[0]);
    // What the writers print besides stays out of the test's output.
    if (!std::freopen("/dev/null", "w", stderr) || !std::freopen("/dev/null", "w", stdout))
      _exit(6);
    signal(SIGXFSZ, SIG_IGN);
    // A write that waits for ever fails the test instead of holding it.
    alarm(60);
    const rlimit r{limit, limit};
    if (setrlimit(RLIMIT_FSIZE, &r) != 0) _exit(3);
    // Root may write anywhere: the write runs as nobody.
    if (unprivileged && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(4);
    std::string text;
    {
      OutputCapture capture;
      text = write() ? "1 " : "0 ";
      text += OutputCapture::err();
    }
    const ssize_t n = ::write(pipe_fd[1], text.data(), text.size());
    _exit(n == static_cast<ssize_t>(text.size()) ? 0 : 5);
  }
  close(pipe_fd[1]);
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = read(pipe_fd[0], buf, sizeof buf)) > 0;) text.append(buf, n);
  close(pipe_fd[0]);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status))
    return "the child did not finish";
  return text;
}

// A device that is always full at `path`: a node of its own, so that a
// write that replaced it would replace nothing of the system's, or a link
// to /dev/full.
void MakeFullDevice(const std::string &path) {
  if (mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0) return;
  std::filesystem::create_symlink("/dev/full", path);
}

bool IsFullDevice(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == makedev(1, 7);
}

}  // namespace

// Every writer of the export road, and the native file by each of its
// roads: the failure names the user's file and the system's reason.
TEST_F(CommandTest, FailedWritesNameTheFileAndTheReason) {
  SceneRef scene(cmdtest::LoadCif(NORIX_DATA_DIR "examples/NaCl.cif"));
  ASSERT_NE(scene.ptr(), nullptr);
  VolData *grid = new VolData;
  for (int k = 0; k < 3; k++) grid->n_[k] = 4;
  grid->data_.assign(125, 1.5f);
  scene->phases_[0]->volData_.set(grid);

  const struct {
    const char *name;
    int id;  // -1: save_data, -2: save_native, -3: the batch save command
  } writers[] = {
      {"x.norix", -1},
      {"y.norix", -2},
      {"z.norix", -3},
      {"x.cif", EXPORT_CIF},
      {"x.pdb", EXPORT_PDB},
      {"x.xyz", EXPORT_XYZ},
      {"x.cc1", EXPORT_CC1},
      {"x.xtl", EXPORT_XTL},
      {"x.config", EXPORT_CONFIG},
      {"x.vasp", EXPORT_VASP},
      {"x.p1", EXPORT_VASP_ALL},
      {"x.ins", EXPORT_SHELX},
      {"x.txt", EXPORT_TXT},
      {"y.txt", EXPORT_STRUC},
      {"x.in", EXPORT_COORD},
      {"x.gin", EXPORT_COORD_CORE},
      {"x.pme", EXPORT_PME},
      {"x.3ed", EXPORT_3ED},
      {"x.grd", EXPORT_GRD},
      {"x.m3d", EXPORT_M3D},
      {"x.ggrid", EXPORT_GGRID},
      {"x.pgrid", EXPORT_PGRID},
      {"x.dor", EXPORT_DOR},
      {"k.ins", EXPORT_KELMOR},
      {"x.stl", EXPORT_STL},
      {"x.wrl", EXPORT_VRML},
      {"x.stin", EXPORT_STIN},
  };
  auto writeTo = [&](int id, const std::string &path) {
    // The TORVE input asks for its radius and range.
    OutputCapture::answers() = {"1.5", "2.5"};
    if (id == -1) return save_data(path, *scene) == 1;
    if (id == -2) return save_native(path, *scene);
    if (id == -3) {
      Scene *s = scene.ptr();
      return Run("-o " + path, s) == 0;
    }
    return export_data(id, 0, path, *scene, 0);
  };

  std::filesystem::create_directories(Path("full"));
  std::filesystem::create_directories(Path("closed"));
  for (const auto &w : writers) {
    const std::string where[] = {
        Path(std::string("full/") + w.name), Path(std::string("none/") + w.name),
        Path(std::string("big/") + w.name), Path(std::string("closed/") + w.name)};
    MakeFullDevice(where[0]);
    std::filesystem::create_directories(Path("big"));
    const struct {
      const std::string &path;
      rlim_t limit;
      bool unprivileged;
      const char *reason;
    } cases[] = {
        {where[0], RLIM_INFINITY, false, "No space left on device"},
        {where[1], RLIM_INFINITY, false, "No such file or directory"},
        {where[2], 8, false, "File too large"},
        {where[3], RLIM_INFINITY, true, "Permission denied"},
    };
    for (const auto &c : cases) {
      const int id = w.id;
      const std::string path = c.path;
      const std::string report =
          ReportInChild([&]() { return writeTo(id, path); }, c.limit, c.unprivileged);
      ASSERT_EQ(report.substr(0, 2), "0 ") << w.name << " " << c.reason << ": " << report;
      const std::string message = report.substr(2);
      EXPECT_NE(message.find(path + "\n"), std::string::npos)
          << w.name << ": the message does not name the file\n"
          << message;
      EXPECT_EQ(message.find(path + "."), std::string::npos)
          << w.name << ": the message names a temporary file\n"
          << message;
      EXPECT_NE(message.find(std::string("\n\n") + c.reason + ".\n"), std::string::npos)
          << w.name << ": the message does not say why\n"
          << message;
    }
    // The device is written in place, not replaced, and nothing is left
    // beside it or in the folders.
    EXPECT_TRUE(IsFullDevice(where[0])) << w.name << ": the device was replaced";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Path("full")),
                            std::filesystem::directory_iterator()),
              1)
        << w.name;
    EXPECT_TRUE(std::filesystem::is_empty(Path("big"))) << w.name;
    EXPECT_TRUE(std::filesystem::is_empty(Path("closed"))) << w.name;
    std::filesystem::remove_all(Path("big"));
    std::filesystem::remove(where[0]);
  }
}

// The writers the tool windows call with the user's path themselves.
TEST_F(CommandTest, ToolWritersNameTheFileAndTheReason) {
  SceneRef scene(cmdtest::LoadCif(NORIX_DATA_DIR "examples/NaCl.cif"));
  ASSERT_NE(scene.ptr(), nullptr);
  Crystal &phase = *scene->phases_[0];
  VolData *grid = new VolData;
  for (int k = 0; k < 3; k++) grid->n_[k] = 4;
  grid->data_.assign(125, 1.5f);
  phase.volData_.set(grid);
  ObjVector<ReflectionPowder> reflections;
  MakeFullDevice(Path("full.txt"));
  const struct {
    const char *what;
    std::function<bool(const std::string &)> write;
  } writers[] = {
      {"reflection table",
       [&](const std::string &p) {
         return ReflectionPowder::ExportData(p, reflections, 1, 0) == 0;
       }},
      {"powder pattern",
       [&](const std::string &p) {
         ObsDataPowder pattern;
         pattern.x_ = {10.0, 10.5, 11.0};
         pattern.obs_ = {1.0, 2.0, 3.0};
         return pattern.ExportData(1, p) == 0;
       }},
      {"line profile",
       [&](const std::string &p) {
         float ends[6] = {0, 0, 0, 1, 1, 1};
         return exportLineProfile(p, phase, 20, ends) == 1;
       }},
  };
  for (const auto &w : writers)
    for (const auto &c : {std::make_pair(Path("full.txt"), "No space left on device"),
                          std::make_pair(Path("none/x.txt"), "No such file or directory")}) {
      const std::string report = ReportInChild([&]() { return w.write(c.first); }, RLIM_INFINITY);
      ASSERT_EQ(report.substr(0, 2), "0 ") << w.what << ": " << report;
      EXPECT_NE(report.find(c.first + "\n\n" + c.second + ".\n"), std::string::npos)
          << w.what << "\n"
          << report;
    }
}

// A device or a pipe is written in place, never replaced by a plain file: a
// device like /dev/null takes the file, a pipe that nobody reads is refused
// at once with the system's reason.
TEST_F(CommandTest, DevicesAndPipesAreWrittenInPlace) {
  SceneRef scene(cmdtest::LoadCif(NORIX_DATA_DIR "examples/NaCl.cif"));
  ASSERT_NE(scene.ptr(), nullptr);
  const std::string null = Path("null.cif");
  if (mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
    GTEST_SKIP() << "no device node can be made here";
  EXPECT_EQ(ReportInChild([&]() { return export_data(EXPORT_CIF, 0, null, *scene, 0); },
                          RLIM_INFINITY),
            "1 ");
  struct stat st;
  ASSERT_EQ(stat(null.c_str(), &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode) && st.st_rdev == makedev(1, 3)) << "the device was replaced";

  const std::string pipe = Path("pipe.norix");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0666), 0);
  const std::string report =
      ReportInChild([&]() { return save_data(pipe, *scene) == 1; }, RLIM_INFINITY);
  EXPECT_EQ(report, "0 The file could not be saved.\n" + pipe + "\n\nNo such device or address.\n");
  ASSERT_EQ(stat(pipe.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe was replaced";
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()),
                          std::filesystem::directory_iterator()),
            2);
}
