// A batch run that fails writes nothing: after a failed command no file is
// written or replaced, a native file is never made from an empty scene, and
// no temporary file is left behind. Structures whose atoms live in a phase
// after a grid's are written from that phase, and an export of a phase
// without sites fails and says so.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/commands/CommandTestUtil.h"
#include "core/commands/ExportData.h"
#include "core/document/NativeFile.h"
#include "core/document/Document.h"
#include "core/document/ReadFile.h"

using cmdtest::CommandTest;
using cmdtest::ReadLines;
using cmdtest::ReadText;
using cmdtest::SceneRef;

namespace {

long FilesIn(const std::string &folder) {
  return std::distance(std::filesystem::directory_iterator(folder),
                       std::filesystem::directory_iterator());
}

const std::string kCube = std::string(NORIX_TEST_DATA_DIR) + "formats/sim/ase.cube";

// The cube file read and built as the batch road does: the grid in phase 1,
// the three atoms in phase 2.
Scene *LoadCube() {
  Scene *s = new Scene(1);
  s->AddRef();
  s->filePath_ = kCube;
  OutputCapture quiet;
  if (ReadFile(*s) != 0) {
    Object::Release(s);
    return nullptr;
  }
  cmdtest::Prepare(*s);
  return s;
}

}  // namespace

TEST_F(CommandTest, NothingIsWrittenAfterAFailedCommand) {
  const std::string good = cmdtest::CifData("LaCl3.cif");
  const std::string bad = dir_.Write("bad.cif", "this is no structure\n");
  const std::string missing = Path("missing.cif");
  struct Case {
    std::vector<std::string> args;
    const char *output;
  } cases[] = {
      {{"-i", bad, "-o", "out.norix"}, "out.norix"},
      {{"-i", missing, "-o", "out.norix"}, "out.norix"},
      {{"-o", "out.norix"}, "out.norix"},
      {{"-i", good, "-i", bad, "-o", "out.cif"}, "out.cif"},
      {{"-i", good, "-i", missing, "-o", "out.norix"}, "out.norix"},
      {{"-o", "out.xyz", "-i", bad}, "out.xyz"},
      {{"-i", bad, "-i", good, "-calcf", "out=out.txt"}, "out.txt"},
      {{"-i", good, "-o", "out.abc", "-o", "out.cif"}, "out.cif"},
  };
  for (const Case &c : cases) {
    std::string line;
    for (const std::string &w : c.args) line += w + " ";
    const std::string old = "kept " + line;
    dir_.Write(c.output, old);
    const long files = FilesIn(dir_.path());
    std::vector<std::string> args = c.args;
    args.push_back("-nogui");
    std::string failures;
    {
      OutputCapture quiet;
      EXPECT_EQ(RunCommandLine(args, &failures), -1) << line;
    }
    EXPECT_EQ(ReadText(Path(c.output)), old) << line;
    EXPECT_EQ(FilesIn(dir_.path()), files) << line << ": a file was added or left behind";
    // The command that was not run is named with the failed ones.
    EXPECT_NE(failures.find(c.output), std::string::npos) << line << "\n" << failures;
  }
}

// A scene without a phase has no native file: the writers refuse it with a
// message and touch nothing.
TEST_F(CommandTest, NativeFileIsNeverWrittenForAnEmptyScene) {
  SceneRef empty;
  const std::string kept = dir_.Write("kept.norix", "old");
  OutputCapture out;
  EXPECT_EQ(save_data(kept, *empty), 0);
  EXPECT_FALSE(save_native(Path("new.norix"), *empty));
  EXPECT_EQ(ReadText(kept), "old");
  EXPECT_FALSE(IO::FileExists(Path("new.norix").c_str()));
  EXPECT_EQ(FilesIn(dir_.path()), 1);
  EXPECT_NE(OutputCapture::err().find("holds no phase"), std::string::npos)
      << OutputCapture::err();
}

// A structure export of a phase that holds no sites (the grid phase of a
// cube file) fails, says which phase, and leaves no file; so does an export
// of every phase when none holds sites.
TEST_F(CommandTest, ExportOfAPhaseWithoutSitesFailsAndSaysSo) {
  SceneRef cube(LoadCube());
  ASSERT_NE(cube.ptr(), nullptr);
  ASSERT_EQ(cube->phases_.size(), 2u);
  ASSERT_TRUE(cube->phases_[0]->sites_.empty());
  ASSERT_EQ(cube->phases_[1]->sites_.size(), 3u);
  const int ids[] = {EXPORT_CIF, EXPORT_PDB, EXPORT_SHELX, EXPORT_KELMOR, EXPORT_CC1,
                     EXPORT_CONFIG, EXPORT_STIN, EXPORT_VASP, EXPORT_XTL, EXPORT_TXT,
                     EXPORT_STRUC, EXPORT_COORD, EXPORT_COORD_CORE, EXPORT_PME};
  for (int id : ids) {
    const std::string path = Path("out" + std::to_string(id));
    OutputCapture out;
    EXPECT_FALSE(export_data(id, 0, path, *cube, 0)) << id;
    EXPECT_NE(OutputCapture::err().find("Phase 1 ("), std::string::npos) << id;
    EXPECT_NE(OutputCapture::err().find("holds no sites"), std::string::npos)
        << id << ": " << OutputCapture::err();
    EXPECT_FALSE(IO::FileExists(path.c_str())) << id;
  }
  // The phase with the sites is written; as the cube file leaves it hidden,
  // it has no atoms for the writers of atoms.
  {
    OutputCapture out;
    EXPECT_TRUE(export_data(EXPORT_SHELX, 0, Path("x.ins"), *cube, 1)) << OutputCapture::err();
    EXPECT_FALSE(export_data(EXPORT_CONFIG, 0, Path("x.config"), *cube, 1));
    EXPECT_FALSE(export_data(EXPORT_XYZ, 0, Path("x.xyz"), *cube, 0));
    EXPECT_NE(OutputCapture::err().find("no atoms to write"), std::string::npos);
    EXPECT_FALSE(IO::FileExists(Path("x.xyz").c_str()));
  }
  // A grid without atoms has nothing for the writers of every phase.
  cube->phases_.remove(1);
  for (int id : {EXPORT_XYZ, EXPORT_VASP_ALL}) {
    OutputCapture out;
    EXPECT_FALSE(export_data(id, 0, Path("all"), *cube, 0)) << id;
    EXPECT_NE(OutputCapture::err().find("No phase holds sites"), std::string::npos) << id;
    EXPECT_FALSE(IO::FileExists(Path("all").c_str())) << id;
  }
}

// Without a phase in the save command, a file of one phase is written from
// the first phase that holds sites, and the run says which; a phase named
// in the command is written as named, or refused when it holds no sites.
TEST_F(CommandTest, BatchWritesTheFirstPhaseThatHoldsSites) {
  {
    OutputCapture out;
    ASSERT_EQ(RunCommandLine({"-nogui", "-i", kCube, "-o", "x.cif", "-o", "x.xyz", "-o",
                              "x.vasp"}),
              0)
        << OutputCapture::err();
    EXPECT_NE(OutputCapture::out().find("Phase 1 holds no sites: phase 2 ("), std::string::npos)
        << OutputCapture::out();
  }
  SceneRef back(new Scene(1));
  back->AddRef();
  back->filePath_ = Path("x.cif");
  {
    OutputCapture quiet;
    ASSERT_EQ(ReadFile(*back), 0);
  }
  ASSERT_EQ(back->phases_.size(), 1u);
  EXPECT_EQ(back->phases_[0]->sites_.size(), 3u);
  const std::vector<std::string> xyz = ReadLines(Path("x.xyz"));
  ASSERT_FALSE(xyz.empty());
  EXPECT_EQ(xyz[0], "3");
  // The atoms of the cube file form a molecule, which VASP input gets in a
  // box of its own.
  const std::vector<std::string> vasp = ReadLines(Path("x.vasp"));
  ASSERT_GE(vasp.size(), 7u);
  EXPECT_EQ(vasp[6], "    1    2");

  OutputCapture out;
  EXPECT_EQ(RunCommandLine({"-nogui", "-i", kCube, "-oc0", "y.cif"}), -1);
  EXPECT_FALSE(IO::FileExists(Path("y.cif").c_str()));
  EXPECT_EQ(RunCommandLine({"-nogui", "-i", kCube, "-oc1", "y.ins"}), 0);
  EXPECT_TRUE(IO::FileExists(Path("y.ins").c_str()));
}

