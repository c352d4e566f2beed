// The readers of files that hold a grid and a structure (XSF, cube, VASP
// grid files, CASTEP densities beside their cell file) read the one stream
// they are given several times: every pass starts where the stream stood
// when it was handed over, so a stream that stands inside a larger text
// (past a byte-order mark, in a bundle of files) reads as the file alone.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "core/formats/CastepCell.h"
#include "core/formats/CubeRead.h"
#include "core/formats/SimTestUtil.h"
#include "core/formats/VaspRead.h"
#include "core/formats/XsfRead.h"
#include "core/util/FileHandle.h"

namespace {

using simtest::SceneHolder;

class GridStructureStreams : public simtest::SimTest {};

std::string Values(int count) {
  std::string s;
  for (int i = 0; i < count; i++) s += " " + std::to_string(0.25 * (i % 7)) + (i % 5 == 4 ? "\n" : "");
  return s + "\n";
}

struct Case {
  const char *name;
  FileFormat code;
  std::string text;
  unsigned long sites;  // in the last phase
  std::function<int(FILE *, const std::string &, Scene &)> read;
};

TEST_F(GridStructureStreams, EveryPassStartsWhereTheStreamStood) {
  dir_.Write("d.cell", "%BLOCK LATTICE_ABC\n 3 3 3\n 90 90 90\n%ENDBLOCK\n%BLOCK POSITIONS_FRAC\nSi 0 0 0\n%ENDBLOCK\n");
  std::string density = "grid\n";
  for (int k = 1; k <= 2; k++)
    for (int j = 1; j <= 2; j++)
      for (int i = 1; i <= 2; i++)
        density += std::to_string(i) + " " + std::to_string(j) + " " + std::to_string(k) + " 1.5\n";
  const Case cases[] = {
      {"a.xsf", kFormatXsf,
       "CRYSTAL\nPRIMVEC\n 4 0 0\n 0 4 0\n 0 0 4\nPRIMCOORD\n 2 1\n Si 0 0 0\n O 2 2 2\n"
       "BEGIN_BLOCK_DATAGRID_3D\n g\n BEGIN_DATAGRID_3D_a\n 3 3 3\n 0 0 0\n 4 0 0\n 0 4 0\n 0 0 4\n" +
           Values(27) + " END_DATAGRID_3D\nEND_BLOCK_DATAGRID_3D\n",
       2, readXSFstream},
      {"a.cube", kFormatCube,
       "water\ncomment\n 2 0 0 0\n 2 1 0 0\n 2 0 1 0\n 2 0 0 1\n 8 8.0 0 0 0\n 1 1.0 1 0 0\n" + Values(8), 2,
       readCUBEstream},
      {"CHGCAR", kFormatVasp,
       "t\n1.0\n 4 0 0\n 0 4 0\n 0 0 4\n Si O\n 1 1\nDirect\n0 0 0\n0.5 0.5 0.5\n\n 2 2 2\n" + Values(8), 2,
       readVASPstream},
      {"d.charg_frm", kFormatCastepDensity, density, 1, readCASTEPdensityStream},
  };
  // What stands before the file in the stream: nothing, a byte-order mark
  // (the opening step passes over it), a line of another file.
  const std::string leads[] = {"", "\xEF\xBB\xBF", "BEGIN_BLOCK_DATAGRID_3D 9 9 9 an unrelated line\n"};
  for (const Case &c : cases) {
    for (const std::string &lead : leads) {
      SCOPED_TRACE(std::string(c.name) + " after \"" + lead + "\"");
      const std::string bytes = lead + c.text;
      FileHandle f = OpenSourceMemory(bytes.data(), bytes.size());
      ASSERT_TRUE(f);
      // The opening step passes a mark; a line of another file is passed
      // here.
      if (lead.size() > 3) {
        ASSERT_EQ(std::fseek(f.get(), (long)lead.size(), SEEK_SET), 0);
      }
      ASSERT_EQ(std::ftell(f.get()), (long)lead.size());
      SceneHolder h(c.code);
      ASSERT_EQ(c.read(f.get(), dir_ / c.name, *h.scene), 0) << IO::ReadProblem();
      EXPECT_TRUE(h.phase(0).contentFlags_ & Crystal::HAS_GRID);
      EXPECT_EQ(h.phase(h.phases() - 1).sites_.size(), c.sites);
    }
  }
}

}  // namespace
