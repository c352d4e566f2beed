// Files written under a locale of decimal commas give "0,764150" where
// "0.764150" belongs. Where a format separates its numbers by blanks and
// tabs only, such a word is no number and no two numbers either: the read
// is refused naming the line (no atom at z = 764150, no cell edge of
// 89136 A), and a batch read leaves the document as it was. A value that
// such a mishap leaves out of range (a cell length of 881507 A) names its
// line too.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/commands/Commands.h"
#include "core/document/ReaderTemplates.h"
#include "core/document/ReadingTest.h"
#include "core/model/Crystal.h"
#include "core/model/XSite.h"
#include "core/scene/Scene.h"
#include "support/OutputCapture.h"
#include "support/TempDir.h"

namespace {

using readertemplates::Fixture;

// The text with the first `from` (after the first `after`) replaced by
// `to`; empty when it holds none.
std::string With(std::string text, const std::string &from, const std::string &to, const std::string &after = "") {
  const size_t start = text.find(after);
  const size_t at = start == std::string::npos ? start : text.find(from, start + after.size());
  return at == std::string::npos ? std::string() : text.replace(at, from.size(), to);
}

const char kPoscar[] = "Si\n1.0\n5.43 0 0\n0 5.43 0\n0 0 5.43\nSi\n2\nDirect\n0 0 0\n0.25 0.764150 0.25\n";
const char kCastep[] =
    "%BLOCK LATTICE_CART\n 5.43 0 0\n 0 5.43 0\n 0 0 5.43\n%ENDBLOCK LATTICE_CART\n%BLOCK POSITIONS_FRAC\n"
    "Si 0 0 0\nSi 0.25 0.25 0.25\n%ENDBLOCK POSITIONS_FRAC\n";
const char kCastepAbc[] =
    "%BLOCK LATTICE_ABC\n 5.43 5.43 5.43\n 90 90 90\n%ENDBLOCK LATTICE_ABC\n%BLOCK POSITIONS_FRAC\n"
    "Si 0 0 0\n%ENDBLOCK POSITIONS_FRAC\n";
const char kXyz[] = "2\nLattice=\"8.06 0 0 0 8.06 0 0 0 8.06\"\nCs 0 0 0\nCl 4.03 4.03 4.03\n";
const char kXyzVec[] = "2\nt\nCs 0 0 0\nCl 2.06 2.06 2.06\nVEC1 4.12 0 0\nVEC2 0 4.12 0\nVEC3 0 0 4.12\n";
const char kConfig[] = "NaCl\n         0         3\n 6.25 0 0\n 0 6.25 0\n 0 0 6.25\nNa+ 1\n 0.1 0.2 0.3\n";
const char kWien[] =
    "NaCl\nF   LATTICE,NONEQUIV.ATOMS:  1\nMODE OF CALC=RELA\n"
    " 10.660000 10.660000 10.660000 90.000000 90.000000 90.000000\n"
    "ATOM   1: X=0.50000000 Y=0.00000000 Z=0.00000000\n"
    "          MULT= 1          ISPLIT= 2\n"
    "Na1        NPT=  781  R0=0.00010000 RMT=    2.5000   Z: 11.0\n"
    "LOCAL ROT MATRIX:    1.0000000 0.0000000 0.0000000\n"
    "                     0.0000000 1.0000000 0.0000000\n"
    "                     0.0000000 0.0000000 1.0000000\n";
const char kCube[] =
    "t\nt\n    1    0.000000    0.000000    0.000000\n    2    2.000000    0.000000    0.000000\n"
    "    2    0.000000    2.000000    0.000000\n    2    0.000000    0.000000    2.000000\n"
    "    8    8.000000    0.000000    1.000000    0.000000\n1 2 3 4\n5 6 7 8\n";
const char kAims[] = "lattice_vector 4 0 0\nlattice_vector 0 4 0\nlattice_vector 0 0 4\natom_frac 0 0.50 0 Si\n";
const char kChem3d[] = "2\nO 1 0.0 0.0 0.0 1\nH 2 0.9 0.764150 0.0 1\n";
const char kXsf[] = "CRYSTAL\nPRIMVEC\n4 0 0\n0 4 0\n0 0 4\nPRIMCOORD\n1 1\nNa 0 0 0\n";
const char kGrd[] = "t\n 4 4 4 90 90 90\n 2 2 2\n1 2 3 4\n5 6 7 8\n";

struct Case {
  const char *name;   // the file name (it tells the format)
  std::string text;   // the damaged file
  long line;          // the line the refusal names
  const char *says;   // what else the message holds
};

std::vector<Case> Cases() {
  const std::string xsfGrid = Fixture("volume/grids/grid.xsf");
  const std::string chgcar = Fixture("volume/grids/CHGCAR");
  return {
      // A decimal comma where a number belongs.
      {"POSCAR", With(kPoscar, "0.764150", "0,764150"), 10, ""},
      {"a.cell", With(kCastep, "Si 0.25 0.25", "Si 0.25 0,25"), 8, ""},
      {"a.xyz", With(kXyz, "8.06 0 0 0 8.06", "89,136 0 0 0 8.06"), 2, ""},
      {"a.xyz", With(kXyzVec, "VEC1 4.12", "VEC1 4,12"), 5, ""},
      {"CONFIG", With(kConfig, " 6.25 0 0", " 6,249999872 0 0"), 3, ""},
      {"a.struct", With(kWien, "X=0.50000000", "X=0,50000000"), 5, ""},
      // The cell of a grid file, and the spanning vectors of its grid.
      {"a.xsf", With(xsfGrid, " 0.50000000 5.00000000", " 0,50000000 5.00000000"), 4, ""},
      {"a.xsf", With(xsfGrid, " 0.50000000 5.00000000", " 0,50000000 5.00000000", "DATAGRID_3D_rho"), 15, ""},
      {"a.cube", With(kCube, "    8    8.000000    0.000000    1.000000", "    8    8.000000    0.000000    1,000000"),
       7, ""},
      {"geometry.in", With(kAims, "0.50", "0,50"), 4, ""},
      {"a.cc1", With(kChem3d, "0.764150", "0,764150"), 3, "decimal comma"},
      {"CHGCAR", With(chgcar, "     0.500000    5.000000", "     0,500000    5.000000"), 4, ""},
      // Values out of range, as a comma mishap leaves them.
      {"CONFIG", With(kConfig, " 6.25 0 0", " 881507 0 0"), 3, "881507 A long"},
      {"a.xyz", With(kXyz, "8.06 0 0 0 8.06", "881507 0 0 0 8.06"), 2, "881507 A long"},
      {"a.xyz", With(kXyzVec, "VEC2 0 4.12", "VEC2 0 881507"), 6, "881507 A long"},
      {"a.cell", With(kCastepAbc, " 5.43 5.43 5.43", " 5.43 881507 5.43"), 2, "881507 A"},
      {"a.xsf", With(kXsf, "0 4 0", "0 881507 0"), 4, "881507 A long"},
      {"a.xsf", With(xsfGrid, " 0.50000000 5.00000000", " 0.50000000 881507.0", "DATAGRID_3D_rho"), 15,
       "881507 A long"},
      {"a.struct", With(kWien, " 10.660000 10.660000", "  881507.0 10.660000"), 4, "881507.0"},
      {"a.struct", With(kWien, "NONEQUIV.ATOMS:  1", "NONEQUIV.ATOMS:881"), 2, "881 atom groups"},
      {"a.grd", With(kGrd, " 2 2 2", " 2 2 881"), 3, "881"},
  };
}

// "Line 12: ..." or "Line 12, columns ...": the line the message names.
long NamedLine(const std::string &said) {
  const size_t at = said.find("Line ");
  return at == std::string::npos ? 0 : std::strtol(said.c_str() + at + 5, nullptr, 10);
}

// The phases of a scene, their cells and sites, as text.
std::string Content(const Scene &scene) {
  std::ostringstream out;
  out.precision(9);
  for (unsigned long p = 0; p < scene.phases_.size(); p++) {
    const Crystal &phase = *scene.phases_[p];
    for (float v : phase.cell_.cellParam_) out << v << ' ';
    for (unsigned long s = 0; s < phase.sites_.size(); s++) {
      const XSite &site = *phase.sites_[s];
      out << '\n' << site.symbol_ << ' ' << site.label_ << ' ' << site.xyz_[0] << ' ' << site.xyz_[1] << ' '
          << site.xyz_[2];
    }
    out << '\n';
  }
  return out.str();
}

class DecimalComma : public ReadingTest {};

TEST_F(DecimalComma, AWordWithADecimalCommaIsRefusedNamingItsLineAndTheDocumentStays) {
  TempDir dir;
  // The document holds a structure already: a failed read keeps it whole.
  const std::string kept = dir.Write("kept.xyz", "2\nkept\nNa 0 0 0\nCl 2.8 2.8 2.8\n");
  Scene *scene = new Scene(1);
  scene->AddRef();
  auto read = [&](const std::string &path, std::string &said) {
    std::string command = "-i", file = path;
    char *argv[] = {&command[0], &file[0]};
    OutputCapture capture;
    IO::ClearReadProblem();
    const int r = NORIX_cmd_Read(argv, 2, scene);
    said = OutputCapture::err() + OutputCapture::out();
    return r;
  };
  std::string said;
  ASSERT_EQ(read(kept, said), 0) << said;
  const std::string before = Content(*scene);
  for (const Case &c : Cases()) {
    SCOPED_TRACE(std::string(c.name) + ":\n" + c.text);
    ASSERT_FALSE(c.text.empty()) << "the fixture lacks the text to damage";
    const std::string path = dir.Write(c.name, c.text);
    EXPECT_EQ(read(path, said), -1);
    EXPECT_NE(said.find(path), std::string::npos) << said;
    EXPECT_EQ(NamedLine(said), c.line) << said;
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    EXPECT_EQ(Content(*scene), before);
  }
  Object::Release(scene);
}

// The same files with a point in place of the comma, or the value in
// range, read: the refusals above are of the comma and the value alone.
TEST_F(DecimalComma, TheSameFilesWithADecimalPointRead) {
  TempDir dir;
  const std::string xsfGrid = Fixture("volume/grids/grid.xsf");
  const std::string chgcar = Fixture("volume/grids/CHGCAR");
  const struct {
    const char *name;
    std::string text;
  } good[] = {
      {"POSCAR", kPoscar}, {"a.cell", kCastep}, {"a.cell", kCastepAbc}, {"a.xyz", kXyz}, {"a.xyz", kXyzVec},
      {"CONFIG", kConfig}, {"a.struct", kWien}, {"a.xsf", xsfGrid},     {"a.cube", kCube},
      {"geometry.in", kAims}, {"a.cc1", kChem3d}, {"CHGCAR", chgcar},   {"a.xsf", kXsf},
      {"a.grd", kGrd},
      // Commas that separate fields where the format says so.
      {"a.cc1", "2\nO,1,0.0,0.0,0.0,1\nH, 2, 0.9, 0.764150, 0.0, 1\n"},
  };
  for (const auto &g : good) {
    Scene *scene = new Scene(1);
    scene->AddRef();
    scene->filePath_ = dir.Write(g.name, g.text);
    OutputCapture capture;
    EXPECT_EQ(ReadFile(*scene), 0) << g.name << ":\n" << g.text << OutputCapture::err();
    Object::Release(scene);
  }
}

}  // namespace
