// Readers of other programs' volumetric files, against files written by ase
// and cctbx (tools/fixtures/make_grid_file_fixtures.py) and small hand-made files.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/Vector.h"
#include "core/model/UnitCell.h"
#include "core/model/VolData.h"
#include "core/model/VolDataImg.h"
#include "core/util/IO.h"
#include "core/volume/GridReaders.h"
#include "support/OutputCapture.h"
#include "support/TempDir.h"

namespace {

const std::string kGrids = std::string(NORIX_TEST_DATA_DIR) + "volume/grids/";

// The XSF grid head with a fourth number on its origin line.
std::string OriginOfFourNumbers(std::string head) { return head.replace(head.find(" 0 0 0\n"), 7, " 0 0 0 0\n"); }

// `text` with every `from` put as `to`.
std::string ReplaceAll(std::string text, const std::string &from, const std::string &to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

struct RefGrid {
  int n[3];
  double cell[6];
  std::vector<double> values;
};

RefGrid LoadRef(const std::string &name) {
  std::ifstream in(kGrids + "reference.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string file;
    RefGrid r;
    s >> file >> r.n[0] >> r.n[1] >> r.n[2];
    for (double &c : r.cell) s >> c;
    std::getline(in, line);
    if (file != name) continue;
    std::istringstream v(line);
    double x;
    while (v >> x) r.values.push_back(x);
    return r;
  }
  ADD_FAILURE() << "no reference for " << name;
  return RefGrid{};
}

using Reader = std::function<int(const std::string &, std::string &, std::vector<float> &, int *,
                                 UnitCell &)>;

void ExpectMatchesReference(const std::string &file, const Reader &read, double scale = 1.0) {
  SCOPED_TRACE(file);
  RefGrid ref = LoadRef(file);
  std::string title;
  std::vector<float> values;
  int n[3] = {0, 0, 0};
  UnitCell cell;
  ASSERT_EQ(read(kGrids + file, title, values, n, cell), 0);
  for (int k = 0; k < 3; k++) EXPECT_EQ(n[k], ref.n[k]);
  for (int k = 0; k < 6; k++) EXPECT_NEAR(cell.cellParam_[k], ref.cell[k], 2e-4 * scale);
  ASSERT_EQ(values.size(), ref.values.size());
  for (size_t i = 0; i < values.size(); i++)
    ASSERT_NEAR(values[i], ref.values[i], 1e-5 * (1 + std::fabs(ref.values[i]))) << i;
}

}  // namespace

TEST(GridReaders, ReadTheGridsOutsideLibrariesWrote) {
  ExpectMatchesReference("field.cube", readCUBEgrid);
  ExpectMatchesReference("CHGCAR", [](const std::string &p, std::string &t, std::vector<float> &v,
                                      int *n, UnitCell &c) { return readVASPgrid(p, t, v, n, c, 1); });
  ExpectMatchesReference("map.xplor", readXPLORgrid);
  ExpectMatchesReference("grid.xsf", [](const std::string &p, std::string &t, std::vector<float> &v,
                                        int *n, UnitCell &c) { return readXSFgrid(p, t, v, n, c, nullptr); });
}

TEST(GridReaders, CubeCountsInAngstromAndBohrGiveTheSameCell) {
  TempDir dir;
  auto cube = [&](const char *name, int count, double step) {
    std::ostringstream s;
    s << "title\ncomment\n    -1 0 0 0\n";
    s << count << " " << step << " 0 0\n" << count << " 0 " << step << " 0\n"
      << count << " 0 0 " << step << "\n";
    s << "  8 0.0 0.0 0.0 0.0\n    1    3\n";  // one atom, then the orbital line: orbital 3 alone
    for (int i = 0; i < 8; i++) s << i << (i % 3 == 2 ? "\n" : " ");
    return dir.Write(name, s.str());
  };
  for (auto c : {std::make_pair(-2, 2.0), std::make_pair(2, 2.0 / 0.5291772086)}) {
    std::string title;
    std::vector<float> v;
    int n[3];
    UnitCell cell;
    ASSERT_EQ(readCUBEgrid(cube("a.cube", c.first, c.second), title, v, n, cell), 0);
    EXPECT_EQ(title, "title");
    EXPECT_NEAR(cell.cellParam_[0], 4.0, 1e-5);
    EXPECT_NEAR(cell.cellParam_[5], 90.0, 1e-5);
    ASSERT_EQ(v.size(), 27u);
    // z fastest in the file: value 1 is at (0, 0, 1); the corner repeats (0, 0, 0).
    EXPECT_EQ(v[0 + 3 * (0 + 3 * 1)], 1.0f);
    EXPECT_EQ(v[1 + 3 * (0 + 3 * 0)], 4.0f);
    EXPECT_EQ(v[2 + 3 * (2 + 3 * 2)], 0.0f);
    EXPECT_EQ(v[2 + 3 * (0 + 3 * 1)], 1.0f);
  }
}

// A cube of a negative atom count holds the values of the orbitals its
// orbital line names (their count, then their numbers, over more lines
// where there are many): one value of each in turn at every point. The
// first orbital's values are read, and the output says which orbital that
// is; such a file of two orbitals was once refused as a grid of a value too
// many.
TEST(GridReaders, CubeOfSeveralOrbitalsReadsTheFirst) {
  TempDir dir;
  const std::string head =
      "orbitals\nMO values\n   -1    0.000000    0.000000    0.000000\n"
      "    2    2.000000    0.000000    0.000000\n    2    0.000000    2.000000    0.000000\n"
      "    2    0.000000    0.000000    2.000000\n    8    8.000000    1.000000    1.000000    1.000000\n";
  // Point p (z fastest) of orbital 5 is 10 (p + 1), of orbital 6 -(p + 1):
  // each row one z run of both orbitals, as a writer of one value after the
  // other lays them out.
  auto values = [](int orbitals, int extra) {
    std::string text;
    for (int xy = 0; xy < 4; xy++) {
      for (int z = 0; z < 2; z++) {
        const int p = 2 * xy + z;
        text += " " + std::to_string(10 * (p + 1)) + ".0";
        for (int k = 1; k < orbitals; k++) text += " " + std::to_string(-(p + 1) * k) + ".0";
      }
      text += "\n";
    }
    for (int k = 0; k < extra; k++) text += " 1.5";
    return text;
  };
  std::string twelve = "   12";
  for (int k = 1; k <= 12; k++) twelve += (k == 10 ? "\n" : "") + std::string("    ") + std::to_string(k);
  const struct {
    const char *what;
    std::string text;
    const char *said;  // printed; empty: nothing
  } files[] = {
      {"two orbitals", head + "    2    5    6\n" + values(2, 0),
       "The cube file holds the values of 2 orbitals (5, 6): those of the first, orbital 5, are read.\n"},
      {"twelve orbitals, their numbers over two lines", head + twelve + "\n" + values(12, 0),
       "The cube file holds the values of 12 orbitals (1, 2, 3, 4, 5, 6, 7, 8, 9, 10, ...): those of the first, "
       "orbital 1, are read.\n"},
      {"one orbital", head + "    1    5\n" + values(1, 0), ""},
  };
  for (const auto &f : files) {
    SCOPED_TRACE(f.what);
    std::string t;
    std::vector<float> v;
    int n[3] = {0, 0, 0};
    UnitCell cell;
    IO::ClearReadProblem();
    OutputCapture cap;
    ASSERT_EQ(readCUBEgrid(dir.Write("m.cube", f.text), t, v, n, cell), 0) << IO::ReadProblem();
    EXPECT_EQ(OutputCapture::out(), f.said);
    ASSERT_EQ(n[0], 2);
    ASSERT_EQ(n[2], 2);
    for (int x = 0; x < 2; x++)
      for (int y = 0; y < 2; y++)
        for (int z = 0; z < 2; z++)
          EXPECT_EQ(v[x + 3 * (y + 3 * z)], 10.0f * (2 * (2 * x + y) + z + 1)) << x << y << z;
    EXPECT_NEAR(cell.cellParam_[0], 2 * 2 * 0.5291772086, 1e-5);
  }
  // A value more or less than the orbitals take at every point, and an
  // orbital line that is none, are refused naming their line.
  const struct {
    const char *what;
    std::string text;
    long line;  // 0: the problem names the end of the file
  } damaged[] = {
      {"a value too many", head + "    2    5    6\n" + values(2, 1), 13},
      {"a value too few", head + "    2    5    6\n" + values(2, 0).substr(0, values(2, 0).rfind(' ')) + "\n", 0},
      {"one orbital's values for two", head + "    2    5    6\n" + values(1, 0), 0},
      {"two orbitals' values for one", head + "    1    5\n" + values(2, 0), 11},
      {"no orbital count", head + "    0\n" + values(1, 0), 8},
      {"an orbital number of text", head + "    2    5    x\n" + values(2, 0), 8},
  };
  for (const auto &c : damaged) {
    SCOPED_TRACE(c.what);
    std::string t;
    std::vector<float> v = {7.0f};
    int n[3] = {9, 9, 9};
    UnitCell cell;
    IO::ClearReadProblem();
    OutputCapture cap;
    EXPECT_EQ(readCUBEgrid(dir.Write("m.cube", c.text), t, v, n, cell), -1);
    if (c.line)
      EXPECT_EQ(IO::ReadProblem().rfind("Line " + std::to_string(c.line) + ":", 0), 0u) << IO::ReadProblem();
    else
      EXPECT_FALSE(IO::ReadProblem().empty());
    EXPECT_EQ(v.size(), 1u);
    EXPECT_EQ(OutputCapture::out(), "");
  }
  IO::ClearReadProblem();
}

TEST(GridReaders, VaspOlderLayoutAndVolumeFlag) {
  TempDir dir;
  const std::string body =
      " 1.0\n 2 0 0\n 0 2 0\n 0 0 2\n";
  const std::string rest = "   1\nDirect\n 0 0 0\n\n 2 1 1\n 8.0 16.0\n";
  const std::string older = dir.Write("old", "t\n" + body + rest);
  const std::string newer = dir.Write("new", "t\n" + body + " Si\n" + rest);
  const std::string three = dir.Write("three", "t\n 1.0 2.0 0.5\n 2 0 0\n 0 1 0\n 0 0 4\n" + rest);
  std::string t;
  std::vector<float> a, b, c;
  int n[3];
  UnitCell cell;
  ASSERT_EQ(readVASPgrid(older, t, a, n, cell, 0), 0);
  ASSERT_EQ(readVASPgrid(newer, t, b, n, cell, 0), 0);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a[0], 8.0f);
  EXPECT_EQ(a[1], 16.0f);
  EXPECT_EQ(a[2], 8.0f);  // repeated plane
  ASSERT_EQ(readVASPgrid(newer, t, b, n, cell, 1), 0);
  const double bohr3 = 8.0 / 0.14818471670150757;
  EXPECT_NEAR(b[0], 8.0 / bohr3, 1e-6);
  // Three factors scale the Cartesian axes.
  ASSERT_EQ(readVASPgrid(three, t, c, n, cell, 0), 0);
  EXPECT_NEAR(cell.cellParam_[0], 2.0, 1e-5);
  EXPECT_NEAR(cell.cellParam_[1], 2.0, 1e-5);
  EXPECT_NEAR(cell.cellParam_[2], 2.0, 1e-5);
}

TEST(GridReaders, HandMadeFilesOfTheOtherPrograms) {
  TempDir dir;
  std::string t;
  std::vector<float> v;
  int n[3];
  {
    UnitCell cell;
    OutputCapture cap;
    const std::string p = dir.Write("x.rho", "free\n 10 10 10\n 80 80 80\n 2 2 2 4.0 4.0 4.0\n"
                                             "1 2 3 4 5 6 7 8\n");
    ASSERT_EQ(readWIEN2Kgrid(p, t, v, n, cell), 0);
    EXPECT_EQ(cap.out(), "Mode = 1\n");
    EXPECT_EQ(t, "WIEN2K file");
    EXPECT_NEAR(cell.cellParam_[0], 4.0 * 0.5291772086, 1e-5);
    EXPECT_EQ(cell.cellParam_[3], 90.0f);
    EXPECT_EQ(n[0], 1);
    EXPECT_EQ(v[1], 5.0f);  // z fastest: (1, 0, 0) is the fifth value
  }
  {
    UnitCell cell;
    const std::string p = dir.Write("g.mmp", "mmp title\n 2 2 3\n 0 0 0\n 0.5 0.5 0.25\n"
                                             "1 2 3 4 5 6 7 8 9 10 11 12\n");
    ASSERT_EQ(readMMPgrid(p, t, v, n, cell), 0);
    EXPECT_EQ(t, "mmp title");
    EXPECT_NEAR(cell.cellParam_[2], 0.75, 1e-6);
    EXPECT_EQ(v[0 + 2 * (0 + 2 * 1)], 2.0f);
  }
  {
    UnitCell cell;
    const std::string p = dir.Write("d.sca", " 2 2 2 2.0 2.0 2.0\n1 2 3 4 5 6 7 8\n");
    ASSERT_EQ(readDVXAgrid(p, t, v, n, cell), 0);
    EXPECT_EQ(t, "DVXa file");
    EXPECT_NEAR(cell.cellParam_[0], 2.0 * 0.5291772, 1e-5);
    EXPECT_EQ(v[1], 2.0f);  // x fastest
  }
  {
    UnitCell cell;
    std::string s;
    for (int i = 0; i < 15; i++) s += "header\n";
    s += " 3.0 4.0 5.0 1.5707963 1.5707963 2.0943951\n";
    for (int i = 0; i < 14; i++) s += "header\n";
    s += " 2 2 2\n";
    for (int z = 0; z < 2; z++) {
      s += "section\nlabels\n";
      for (int i = 0; i < 4; i++) s += " " + std::to_string(10 * z + i) + ".0E+00\n";
    }
    const std::string p = dir.Write("m.fou", s);
    ASSERT_EQ(readFOUgrid(p, t, v, n, cell), 0);
    EXPECT_NEAR(cell.cellParam_[5], 120.0, 1e-3);
    EXPECT_EQ(v[0 + 2 * (1 + 2 * 1)], 11.0f);  // x outer, y inner
  }
  {
    UnitCell cell;
    const std::string p = dir.Write(
        "c.den_fmt",
        "BEGIN header\n\n  Real Lattice(A)\nEND header: data is ...\n\n"
        "     1     1     1   1.5\n     2     1     1   2.5\n     1     2     1   3.5\n"
        "     2     2     1   4.5\n");
    ASSERT_EQ(readCASTEP_CHG(p, t, v, n, cell), 0);
    EXPECT_EQ(n[0], 2);
    EXPECT_EQ(n[2], 1);
    EXPECT_EQ(v[1 + 3 * 1], 4.5f);
    EXPECT_EQ(v[0 + 3 * (0 + 3 * 1)], 1.5f);  // repeated plane along c
    const std::string flat = dir.Write("c2", "x\n 1 1 0 5.0\n");
    EXPECT_EQ(readCASTEP_CHG(flat, t, v, n, cell), -1);
  }
}

TEST(GridReaders, BrokenFilesGiveTheirErrorCode) {
  TempDir dir;
  std::string t;
  std::vector<float> v = {7.0f};
  int n[3] = {9, 9, 9};
  UnitCell cell;
  struct Case {
    const char *name, *text;
    int (*read)(const std::string &, std::string &, std::vector<float> &, int *, UnitCell &);
  } cases[] = {
      {"no grid.xsf", "CRYSTAL\nPRIMVEC\n1 0 0\n", [](const std::string &p, std::string &t,
                                                    std::vector<float> &v, int *n, UnitCell &c) {
         return readXSFgrid(p, t, v, n, c, nullptr);
       }},
      {"short.cube", "t\nc\n 0 0 0 0\n 2 1 0 0\n 2 0 1 0\n 2 0 0 1\n 1 2 3\n", readCUBEgrid},
      {"huge.cube", "t\nc\n 0 0 0 0\n 9999999 1 0 0\n 9999999 0 1 0\n 9999999 0 0 1\n 1\n",
       readCUBEgrid},
      {"zero.cube", "t\nc\n 0 0 0 0\n 0 1 0 0\n 2 0 1 0\n 2 0 0 1\n", readCUBEgrid},
      {"neg.rho", "x\n 1 1 1\n 90 90 90\n -3 2 2 1 1 1\n", readWIEN2Kgrid},
      {"big.xplor", "\n 0\n 1000 0 999 1000 0 999 1000 0 999\n 1 1 1 90 90 90\nZYX\n 0\n 1.0\n",
       readXPLORgrid},
      // Index ranges narrower than the sections the file holds: a value
      // stands where the next section number should (before, the first
      // values were read and the rest of the grid left at 0).
      {"narrow.xplor",
       "\n 0\n 2 0 0 2 0 1 2 0 1\n 1 1 1 90 90 90\nZYX\n 0\n 1.0 2.0 3.0 4.0\n 1\n"
       " 5.0 6.0 7.0 8.0\n",
       readXPLORgrid},

      {"empty", "", readMMPgrid},
  };
  OutputCapture cap;
  for (const Case &c : cases) {
    EXPECT_EQ(c.read(dir.Write("f", c.text), t, v, n, cell), -1) << c.name;
    EXPECT_EQ(v.size(), 1u) << c.name;  // nothing handed back on failure
  }
  EXPECT_EQ(readCUBEgrid(dir / "missing", t, v, n, cell), -3);
}

TEST(VolData, NewGridIsEmptyAndPointsMoveByTheAffineTransform) {
  VolData vd;
  EXPECT_FALSE(vd.HasData());
  EXPECT_EQ(vd.n_[0], 0);
  ArrVector<float> pts(4);
  const float rows[2][4] = {{1, 2, 3, 9}, {-1, 0, 0.5f, 8}};
  pts.add(rows[0]);
  pts.add(rows[1]);
  MatrixDD m(4, 4);
  m.Initialize();
  vd.IJK2XYZ(pts, 2, m);
  EXPECT_EQ(pts[0], 1.0f);
  EXPECT_EQ(pts[3], 9.0f);
  m(0, 1) = 2.0;  // x += 2 y
  m(2, 3) = 10.0;  // z += 10
  vd.IJK2XYZ(pts, 0, m);
  EXPECT_EQ(pts[0], 1.0f);
  vd.IJK2XYZ(pts, 1, m);
  EXPECT_EQ(pts[0], 5.0f);
  EXPECT_EQ(pts[2], 13.0f);
  EXPECT_EQ(pts[3], 9.0f);  // beyond the first three values: untouched
  EXPECT_EQ(pts[4], -1.0f);  // second row not asked for

  VolDataImg img(2, 1);
  ImgSliceData *s = new ImgSliceData;
  s->pixels_ = {-1, 32767};
  img.slices_.add(s);
  float out[2];
  img.GetSliceZ(out, 0);
  EXPECT_EQ(out[0], 32767.0f * 8);
  EXPECT_EQ(out[1], 32767.0f);
}

// A value or a row of a grid that is damaged refuses the file, naming its
// line, where it once read as its leading number or ended the grid early.
TEST(GridReaders, DamagedValuesAndRowsAreRefusedNamingTheLine) {
  std::string fou;
  for (int i = 0; i < 15; i++) fou += "head\n";
  fou += " 3.0 4.0 5.0 1.5707963 1.5707963 2.0943951\n";
  for (int i = 0; i < 14; i++) fou += "head\n";
  fou += " 2 2 2\nsection\nlabels\n 1.0\n 2.0\n 3.0\n 4.0\nsection\nlabels\n 5.0\n 6.0\n 7.0\n 8.0\n";
  std::string castep = "BEGIN header\nEND header: data is ...\n\n";
  for (int k = 1; k <= 2; k++)
    for (int j = 1; j <= 2; j++)
      for (int i = 1; i <= 2; i++)
        castep += " " + std::to_string(i) + " " + std::to_string(j) + " " + std::to_string(k) + " 5.0\n";
  auto with = [](std::string text, const std::string &plain, const std::string &put) {
    return text.replace(text.find(plain), plain.size(), put);
  };
  const struct Case {
    const char *name;
    std::string text;
    long line;
    int (*read)(const std::string &, std::string &, std::vector<float> &, int *, UnitCell &);
  } cases[] = {
      {"fou value with a second point", with(fou, " 2.0\n", " 2.0.7\n"), 35, readFOUgrid},
      {"fou value with letters", with(fou, " 5.0\n", " 5.0abc\n"), 40, readFOUgrid},
      {"fou value line blank", with(fou, " 8.0\n", "\n"), 43, readFOUgrid},
      {"fou count", with(fou, " 2 2 2\n", " 2 2.5 2\n"), 31, readFOUgrid},
      {"CASTEP value with a second point", with(castep, " 2 1 1 5.0\n", " 2 1 1 3.0.7\n"), 5, readCASTEP_CHG},
      // Before, this row ended the list: a 2 x 2 x 2 grid read as 2 x 2 x 1.
      {"CASTEP row of text", with(castep, " 1 1 2 5.0\n", " 1 1 2 x5.0\n"), 8, readCASTEP_CHG},
      {"CASTEP index", with(castep, " 1 2 2 5.0\n", " 1 2.0 2 5.0\n"), 10, readCASTEP_CHG},
      {"cube count", "t\nc\n 0 0 0 0\n 2 1 0 0\n 2 0 1 0\n 2 0 0 1\n 1 2 3 4 5 6 7 8.0x\n", 7, readCUBEgrid},
      // A value more than the counts take, wherever it stands, puts every
      // value after it one point off; it once read shifted, the last value
      // dropped.
      {"cube value too many", "t\nc\n 0 0 0 0\n 2 1 0 0\n 2 0 1 0\n 2 0 0 1\n 1 2 3 4 5 6\n 7 8 9\n", 8, readCUBEgrid},
      {"cube row too many", "t\nc\n 0 0 0 0\n 2 1 0 0\n 2 0 1 0\n 2 0 0 1\n 1 2\n 3 4\n 5 6\n 7 8\n\n 9 10\n", 12,
       readCUBEgrid},
      // The first row after the head is a row like every other: a damaged
      // one was once taken for a head line and its point left at 0.
      {"CASTEP first row damaged", with(castep, " 1 1 1 5.0\n", " 1 1 1 2.0.7\n"), 4, readCASTEP_CHG},
      // The mark as CASTEP writes it, after a blank.
      {"CASTEP first row damaged, mark indented",
       with(with(castep, "END header", " END header"), " 1 1 1 5.0\n", " 1 1 1 2.0.7\n"), 4, readCASTEP_CHG},
      {"CASTEP first row damaged, no head mark",
       with(castep, "BEGIN header\nEND header: data is ...\n\n 1 1 1 5.0\n", "a head line\n 1 1 1 2.0.7\n"), 2,
       readCASTEP_CHG},
      // Without the mark the head is the first line alone.
      {"CASTEP second head line, no head mark",
       with(castep, "BEGIN header\nEND header: data is ...\n\n", "BEGIN header\n Real Lattice(A)\n"), 2,
       readCASTEP_CHG},
      {"CASTEP point outside the grid", with(castep, " 2 2 1 5.0\n", " 2 0 1 5.0\n"), 7, readCASTEP_CHG},
      // Every row gives as many values as the first: the charge, or the
      // charge and the spin density. A value more was once read as a spin.
      {"CASTEP value too many on the last row", with(castep, " 2 2 2 5.0\n", " 2 2 2 5.0 1.5\n"), 11,
       readCASTEP_CHG},
      {"CASTEP spin missing from a row", with(ReplaceAll(castep, " 5.0\n", " 5.0 0.25\n"), " 1 2 1 5.0 0.25\n",
                                              " 1 2 1 5.0\n"), 6, readCASTEP_CHG},
      // The head's count of spins tells the width, so that the first row
      // of another one is the row refused.
      {"CASTEP value too many on the first row, one spin",
       with(with(castep, "BEGIN header\n", "BEGIN header\n   1      ! nspins\n"), " 1 1 1 5.0\n", " 1 1 1 5.0 1.5\n"),
       5, readCASTEP_CHG},
      {"CASTEP spin missing from every row, two spins", with(castep, "BEGIN header\n", "BEGIN header\n 2 ! nspins\n"),
       5, readCASTEP_CHG},
      {"CASTEP value too many, no head mark",
       with(with(castep, "BEGIN header\nEND header: data is ...\n\n", "a title\n"), " 2 1 1 5.0\n",
            " 2 1 1 5.0 1.5\n"), 3, readCASTEP_CHG},
      {"mmp step", "t\n 2 2 2\n 0 0 0\n 0.5 0.5x 0.5\n1 2 3 4 5 6 7 8\n", 4, readMMPgrid},
      {"WIEN2k count", "x\n 1 1 1\n 90 90 90\n 2 2.0 2 1 1 1\n1 2 3 4 5 6 7 8\n", 4, readWIEN2Kgrid},
      {"DVXa cell", " 2 2 2 2.0 2.0.1 2.0\n1 2 3 4 5 6 7 8\n", 1, readDVXAgrid},
  };
  TempDir dir;
  OutputCapture cap;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string t;
    std::vector<float> v = {7.0f};
    int n[3] = {9, 9, 9};
    UnitCell cell;
    IO::ClearReadProblem();
    EXPECT_EQ(c.read(dir.Write("f", c.text), t, v, n, cell), -1);
    EXPECT_EQ(IO::ReadProblem().rfind("Line " + std::to_string(c.line) + ":", 0), 0u) << IO::ReadProblem();
    EXPECT_EQ(v.size(), 1u);
    EXPECT_EQ(n[2], 9);
  }
  // The files themselves read, the CASTEP list as its full grid.
  std::string t;
  std::vector<float> v;
  int n[3];
  UnitCell cell;
  ASSERT_EQ(readFOUgrid(dir.Write("f", fou), t, v, n, cell), 0);
  ASSERT_EQ(readCASTEP_CHG(dir.Write("f", castep), t, v, n, cell), 0);
  EXPECT_EQ(n[2], 2);
  {
    // Rows of a spin-polarised density: the charge is read.
    std::vector<float> w;
    ASSERT_EQ(readCASTEP_CHG(dir.Write("s", ReplaceAll(castep, " 5.0\n", " 5.0 -0.5\n")), t, w, n, cell), 0)
        << IO::ReadProblem();
    EXPECT_EQ(w, v);
    const std::string spins = ReplaceAll(with(castep, "BEGIN header\n", "BEGIN header\n   2     ! nspins\n"), " 5.0\n",
                                         " 5.0 -0.5\n");
    ASSERT_EQ(readCASTEP_CHG(dir.Write("s", spins), t, w, n, cell), 0) << IO::ReadProblem();
    EXPECT_EQ(w, v);
  }
  // A head of one line, without the mark, or one whose mark stands after
  // lines that look like rows: the same grid.
  for (const std::string &head : {std::string("a title\n"), std::string("BEGIN header\n 1 1 1 9.0\n 15 15 15 ! grid\n"
                                                                          " END header: data is ...\n")}) {
    SCOPED_TRACE(head);
    std::string other = castep;
    other.replace(0, other.find(" 1 1 1"), head);
    std::vector<float> w;
    ASSERT_EQ(readCASTEP_CHG(dir.Write("g", other), t, w, n, cell), 0) << IO::ReadProblem();
    EXPECT_EQ(w, v);
  }
}

// XSF is free-format: blank and comment lines in the data grid's head read
// as without them. The grid ends with its own mark; values more than its
// counts, or none after the head, refuse it naming the line.
TEST(GridReaders, XsfGridHeadWithBlankLinesAndTheGridsEnd) {
  const std::string head = "BEGIN_BLOCK_DATAGRID_3D\n name\n BEGIN_DATAGRID_3D_A\n 2 2 2\n 0 0 0\n 3 0 0\n 0 3 0\n 0 0 3\n";
  const std::string values = " 1 2 3 4\n 5 6 7 8\n", end = " END_DATAGRID_3D\nEND_BLOCK_DATAGRID_3D\n";
  auto read = [](const std::string &path, std::string &t, std::vector<float> &v, int *n, UnitCell &c) {
    return readXSFgrid(path, t, v, n, c, nullptr);
  };
  TempDir dir;
  OutputCapture cap;
  std::string t;
  std::vector<float> plain;
  int n[3];
  UnitCell cell;
  ASSERT_EQ(read(dir.Write("p.xsf", head + values + end), t, plain, n, cell), 0);
  const std::string spaced =
      "BEGIN_BLOCK_DATAGRID_3D\n\n name\n# a comment\n BEGIN_DATAGRID_3D_A\n\n 2 2 2\n\n 0 0 0\n  # origin\n"
      " 3 0 0\n\n 0 3 0\n\n\n 0 0 3\n\n" + values + "\n" + end;
  std::vector<float> v;
  UnitCell other;
  ASSERT_EQ(read(dir.Write("s.xsf", spaced), t, v, n, other), 0) << IO::ReadProblem();
  EXPECT_EQ(v, plain);
  for (int k = 0; k < 6; k++) EXPECT_FLOAT_EQ(other.cellParam_[k], cell.cellParam_[k]) << k;

  const struct {
    const char *name;
    std::string text;
    long line;  // 0: the problem names no line
  } cases[] = {
      {"a value too many", head + " 1 2 3 4\n 5 6 7 8 9\n" + end, 10},
      {"a row too many", head + values + " 9 9\n" + end, 11},
      {"no end mark", head + values, 0},
      {"counts of two", "BEGIN_BLOCK_DATAGRID_3D\n name\n BEGIN_DATAGRID_3D_A\n 2 2\n 2\n 0 0 0\n", 4},
      {"an origin with four numbers", OriginOfFourNumbers(head), 5},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> w = {7.0f};
    IO::ClearReadProblem();
    EXPECT_EQ(read(dir.Write("d.xsf", c.text), t, w, n, cell), -1);
    if (c.line > 0)
      EXPECT_EQ(IO::ReadProblem().rfind("Line " + std::to_string(c.line) + ":", 0), 0u) << IO::ReadProblem();
    else
      EXPECT_FALSE(IO::ReadProblem().empty());
    EXPECT_EQ(w.size(), 1u);
  }
  IO::ClearReadProblem();
}

// X-PLOR title lines are records padded with blanks to their width; the
// title kept is the last one without its padding (before, it kept some 250
// blanks and named the grid so in every message).
TEST(GridReaders, XplorTitleLosesItsRecordPadding) {
  TempDir dir;
  const std::string grid = " 2 0 1 2 0 1 2 0 1\n 1 1 1 90 90 90\nZYX\n 0\n 1 2 3 4\n 1\n 5 6 7 8\n";
  const struct {
    std::string titles;
    const char *title;
  } cases[] = {
      {" 1\n second title" + std::string(250, ' ') + "\n", " second title"},
      {" 2\n first title  \n Phase 1 (second title)\t \r\n", " Phase 1 (second title)"},
      {" 1\n    \n", ""},
      {" 1\n kept  inner  blanks\n", " kept  inner  blanks"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.title);
    std::string title = "old";
    std::vector<float> values;
    int n[3] = {0, 0, 0};
    UnitCell cell;
    ASSERT_EQ(readXPLORgrid(dir.Write("t.xplor", "\n" + c.titles + grid), title,
                            values, n, cell),
              0);
    EXPECT_EQ(title, c.title);
    EXPECT_EQ(values.size(), 27u);
  }
}
