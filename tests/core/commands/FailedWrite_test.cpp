// Writes that the system cuts short, as a full disk does: every writer runs
// in a child process whose file-size limit is a few bytes (the limit's
// signal ignored, so that writing fails with EFBIG). The write must report
// the failure, and the file it was to replace must keep its content, with
// no temporary file left beside it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "core/commands/CommandTestUtil.h"
#include "core/commands/ExportData.h"
#include "core/diffraction/EnergyDensity.h"
#include "core/diffraction/ObsDataPowder.h"
#include "core/diffraction/ReflectionPowder.h"
#include "core/document/NativeFile.h"
#include "core/formats/ModelExport.h"
#include "core/model/VolData.h"
#include "core/util/IO.h"
#include "core/volume/DorfaFile.h"
#include "core/volume/GridFile.h"
#include "core/volume/TextGrid.h"
#include "core/volume/EncodeXyz.h"
#include "core/volume/LineProfile.h"
#include "support/WriteLimits.h"

using cmdtest::CommandTest;
using cmdtest::ReadText;
using cmdtest::SceneRef;

namespace {

// Runs `write` in a child process whose files may grow to `limit` bytes at
// most. 1: the write reported success; 0: it reported failure; anything
// else: the child did not get that far.
int WriteInChild(const std::function<bool()> &write, rlim_t limit) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit r{limit, limit};
    if (setrlimit(RLIMIT_FSIZE, &r) != 0) _exit(3);
    // The child's messages stay out of the test's output.
    if (!std::freopen("/dev/null", "w", stderr) || !std::freopen("/dev/null", "w", stdout))
      _exit(4);
    _exit(write() ? 1 : 0);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}

long FilesIn(const std::string &folder) {
  return std::distance(std::filesystem::directory_iterator(folder),
                       std::filesystem::directory_iterator());
}

}  // namespace

TEST_F(CommandTest, WritesCutShortKeepTheOldFileAndReportTheFailure) {
  SceneRef scene(cmdtest::LoadCif(NORIX_DATA_DIR "examples/NaCl.cif"));
  ASSERT_NE(scene.ptr(), nullptr);
  // A small grid for the volumetric writers.
  VolData *grid = new VolData;
  for (int k = 0; k < 3; k++) grid->n_[k] = 4;
  grid->data_.assign(125, 1.5f);
  scene->phases_[0]->volData_.set(grid);

  struct Case {
    const char *name;
    int id;  // -1: the native file
  } cases[] = {
      {"x.norix", -1},      {"x.cif", EXPORT_CIF},    {"x.pdb", EXPORT_PDB},
      {"x.xyz", EXPORT_XYZ}, {"x.cc1", EXPORT_CC1},   {"x.xtl", EXPORT_XTL},
      {"x.config", EXPORT_CONFIG}, {"x.vasp", EXPORT_VASP}, {"x.p1", EXPORT_VASP_ALL},
      {"x.ins", EXPORT_SHELX}, {"x.txt", EXPORT_TXT}, {"y.txt", EXPORT_STRUC},
      {"x.in", EXPORT_COORD}, {"x.gin", EXPORT_COORD_CORE}, {"x.pme", EXPORT_PME},
      {"x.3ed", EXPORT_3ED}, {"x.grd", EXPORT_GRD}, {"x.m3d", EXPORT_M3D},
      {"x.ggrid", EXPORT_GGRID}, {"x.pgrid", EXPORT_PGRID}, {"x.dor", EXPORT_DOR},
      {"k.ins", EXPORT_KELMOR}, {"x.stl", EXPORT_STL}, {"x.wrl", EXPORT_VRML},
      {"x.stin", EXPORT_STIN},
  };
  const std::string old(40, 'o');
  for (const Case &c : cases) {
    const std::string path = Path(c.name);
    auto write = [&]() {
      // The TORVE input asks for its radius and range.
      OutputCapture answer;
      OutputCapture::answers() = {"1.5", "2.5"};
      return c.id < 0 ? save_data(path, *scene) == 1 : export_data(c.id, 0, path, *scene, 0);
    };
    dir_.Write(c.name, old);
    // Cut short: refused, and the old file stays as it was.
    EXPECT_EQ(WriteInChild(write, 8), 0) << c.name << ": the failed write was not reported";
    EXPECT_EQ(ReadText(path), old) << c.name << ": the old file was not kept";
    EXPECT_EQ(FilesIn(dir_.path()), 1) << c.name << ": a temporary file was left behind";
    // Without the limit the same write succeeds and replaces the file.
    EXPECT_EQ(WriteInChild(write, RLIM_INFINITY), 1) << c.name;
    EXPECT_NE(ReadText(path), old) << c.name;
    std::filesystem::remove(path);
  }
}

// The writers that the tool windows and the library's callers run with the
// user's path themselves: cut short by the file-size limit or by a full
// disk, each reports the failure and keeps the old file.
TEST_F(CommandTest, DirectWritersCutShortKeepTheOldFileAndReportTheFailure) {
  SceneRef scene(cmdtest::LoadCif(NORIX_DATA_DIR "examples/NaCl.cif"));
  ASSERT_NE(scene.ptr(), nullptr);
  Crystal &phase = *scene->phases_[0];
  VolData *grid = new VolData;
  for (int k = 0; k < 3; k++) grid->n_[k] = 4;
  grid->data_.assign(125, 1.5f);
  phase.volData_.set(grid);
  ObjVector<ReflectionPowder> reflections;
  ObsDataPowder pattern;
  pattern.x_ = {10.0, 10.5, 11.0};
  pattern.obs_ = {1.0, 2.0, 3.0};
  const int counts[3] = {4, 4, 4};
  const std::vector<float> values(64, 0.5f);
  const float *cell = phase.cell_.cellParam_;

  struct Case {
    const char *name;
    std::function<bool(const std::string &)> write;
  } cases[] = {
      {"reflections.txt",
       [&](const std::string &p) { return ReflectionPowder::ExportData(p, reflections, 1, 0) == 0; }},
      {"pattern.int", [&](const std::string &p) { return pattern.ExportData(0, p) == 0; }},
      {"pattern.xy", [&](const std::string &p) { return pattern.ExportData(1, p) == 0; }},
      {"profile.txt",
       [&](const std::string &p) {
         float ends[6] = {0, 0, 0, 1, 1, 1};
         return exportLineProfile(p, phase, 20, ends) == 1;
       }},
      {"laplacian.txt",
       [&](const std::string &p) {
         std::string names[5] = {p, "", "", "", ""};
         bool selected[5] = {true, false, false, false, false};
         return _calc_electronic_energy(phase, names, selected, 1.0, 0) == 0;
       }},
      {"grid.asc",
       [&](const std::string &p) { return EncodeXyz().dxyzascout(values.data(), counts, cell, p) == 0; }},
      {"grid.win",
       [&](const std::string &p) { return EncodeXyz().dxyzwinout(values.data(), counts, cell, p) == 0; }},
      {"model.wrl", [&](const std::string &p) { return exportVRMLfile(p, *scene); }},
      {"model.stl", [&](const std::string &p) { return exportSTLfile(p, *scene); }},
      {"grid.grd", [&](const std::string &p) { return exportGridFile(p, phase, 1) == 0; }},
      {"grid.dor", [&](const std::string &p) { return exportDORfile(p, phase) == 0; }},
      {"grid.3ed", [&](const std::string &p) { return exportGridTextFile(p, phase) == 0; }},
      {"copy.ini",
       [&](const std::string &p) {
         return IO::copyFile(NORIX_DATA_DIR "examples/NaCl.cif", p.c_str()) == 0;
       }},
  };
  const std::string old(40, 'o');
  for (const Case &c : cases) {
    const std::string path = Path(c.name);
    auto write = [&]() { return c.write(path); };
    dir_.Write(c.name, old);
    EXPECT_EQ(WriteInChild(write, 8), 0) << c.name << ": the failed write was not reported";
    EXPECT_EQ(ReadText(path), old) << c.name << ": the old file was not kept";
    EXPECT_EQ(FilesIn(dir_.path()), 1) << c.name << ": a temporary file was left behind";
    EXPECT_EQ(WriteInChild(write, RLIM_INFINITY), 1) << c.name;
    EXPECT_NE(ReadText(path), old) << c.name;
    std::filesystem::remove(path);
    ASSERT_TRUE(MakeFullDisk(path));
    EXPECT_EQ(WriteInChild(write, RLIM_INFINITY), 0) << c.name << ": a full disk was not reported";
    std::filesystem::remove(path);
    EXPECT_EQ(FilesIn(dir_.path()), 0) << c.name;
  }
}
