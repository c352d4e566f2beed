#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "core/model/Crystal.h"
#include "ModelFixtures.h"
#include "support/OutputCapture.h"

namespace {

// Density formula shared with tools/fixtures/make_poly_fixture.py.
float Density(double fx, double fy, double fz) {
  const double pi = 3.141592653589793;
  return (float)(std::cos(2 * pi * fx) + 0.7 * std::sin(2 * pi * (fy + 2 * fz)) + 0.4);
}

void FillGrid(VolData &v, int nx, int ny, int nz) {
  v.n_[0] = nx;
  v.n_[1] = ny;
  v.n_[2] = nz;
  v.data_.assign(v.ExpectedSize(), 0.0f);
  for (int z = 0; z <= nz; z++)
    for (int y = 0; y <= ny; y++)
      for (int x = 0; x <= nx; x++)
        v.data_[v.Index(x, y, z)] =
            Density((double)(x % nx) / nx, (double)(y % ny) / ny, (double)(z % nz) / nz);
}

struct Sums {
  double total, pos, neg;
};

// Reads the printed "label: Total=..; sum(+)=.., sum(-)=.." lines.
std::map<std::string, Sums> ParseReport(const std::string &text) {
  std::map<std::string, Sums> out;
  std::istringstream is(text);
  std::string line;
  while (std::getline(is, line)) {
    char label[32];
    Sums s;
    if (std::sscanf(line.c_str(), "%31[^:]: Total=%lg; sum(+)=%lg, sum(-)=%lg", label, &s.total,
                    &s.pos, &s.neg) == 4)
      out[label] = s;
  }
  return out;
}

// The phase of the scipy fixture; returns the expected sums per label.
std::map<std::string, Sums> LoadFixture(Crystal &c) {
  std::ifstream in(std::string(NORIX_TEST_DATA_DIR) + "model/poly_electrons.txt");
  EXPECT_TRUE(in.good());
  std::string word;
  while (in.peek() == '#') in.ignore(1000, '\n');  // the header lines
  in >> word;
  double c2o[9], shift[3];
  for (auto &v : c2o) in >> v;
  in >> word;
  for (auto &v : shift) in >> v;
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++) {
      c.cell_.c2o_(i, j) = c2o[3 * i + j];
      c.c2xyz_(i, j) = c2o[3 * i + j];
    }
    c.c2xyz_(i, 3) = shift[i];
  }
  int n[3], count;
  in >> word >> n[0] >> n[1] >> n[2];
  FillGrid(*c.volData_, n[0], n[1], n[2]);
  in >> word >> count;
  for (int i = 0; i < count; i++) {
    std::string label;
    int mult, flags;
    in >> label >> mult >> flags;
    XSite *s = MakeSite(label.c_str(), "X", 0, 0, 0);
    s->multiplicity_ = (unsigned short)mult;
    s->flags_ = (unsigned short)flags;
    c.sites_.add(s);
  }
  in >> word >> count;
  for (int i = 0; i < count; i++) {
    int site;
    XAtom *a;
    in >> site;
    a = new XAtom(site);
    in >> a->xyz_[0] >> a->xyz_[1] >> a->xyz_[2];
    c.atoms_.add(a);
  }
  in >> word >> count;
  for (int i = 0; i < count; i++) {
    int centre, faces;
    in >> centre >> faces;
    Polyhedron *p = new Polyhedron(0, centre, i);
    for (int f = 0; f < faces; f++) {
      double normal[3];
      std::vector<int> verts(3);
      in >> normal[0] >> normal[1] >> normal[2] >> verts[0] >> verts[1] >> verts[2];
      p->faces_.add(new Polyface(verts, normal));
    }
    c.polyhedra_.add(p);
  }
  in >> word;
  EXPECT_EQ(word, "expect");
  std::map<std::string, Sums> expect;
  for (unsigned long i = 0; i < c.sites_.size(); i++) {
    std::string label;
    Sums s;
    in >> label >> s.total >> s.pos >> s.neg;
    expect[label] = s;
  }
  EXPECT_FALSE(in.fail());
  return expect;
}

bool Near(double a, double b) { return std::fabs(a - b) <= 2e-5 * std::fabs(b) + 1e-9; }

// Overlapping polyhedra of several sites in a monoclinic cell placed off the
// origin of the drawing frame; inside tests and sums from scipy.
TEST(CountElectronInPoly, SumsMatchScipyPointInPolyhedron) {
  ObjContainer<Crystal> hold(new Crystal(3));
  Crystal &c = *hold;
  std::map<std::string, Sums> expect = LoadFixture(c);

  // Keep what the faces hold, to see that the count leaves them alone.
  std::vector<std::pair<float, float>> before;
  for (unsigned long p = 0; p < c.polyhedra_.size(); p++)
    for (unsigned long f = 0; f < c.polyhedra_[p]->faces_.size(); f++) {
      Polyface *face = c.polyhedra_[p]->faces_[f];
      face->depth_ = 42.0f + f;
      before.push_back({face->normal_[0], face->depth_});
    }

  OutputCapture capture;
  c.CountElectronInPoly();
  const std::string &out = OutputCapture::out();
  EXPECT_EQ(out.rfind("Number of electrons (or total sum of nuclear coherent scattering length "
                      "bc) in each polyhedron.\n",
                      0),
            0u);
  EXPECT_EQ(out.back(), '\n');
  std::map<std::string, Sums> got = ParseReport(out);
  // Only sites that form polyhedra are reported.
  EXPECT_EQ(got.size(), 3u);
  EXPECT_EQ(got.count("O1"), 0u);
  for (const auto &e : expect) {
    if (e.first == "O1") continue;
    ASSERT_EQ(got.count(e.first), 1u) << e.first;
    const Sums &g = got[e.first];
    EXPECT_TRUE(Near(g.total, e.second.total)) << e.first << " " << g.total << " " << e.second.total;
    EXPECT_TRUE(Near(g.pos, e.second.pos)) << e.first << " " << g.pos << " " << e.second.pos;
    EXPECT_TRUE(Near(g.neg, e.second.neg)) << e.first << " " << g.neg << " " << e.second.neg;
  }

  size_t k = 0;
  for (unsigned long p = 0; p < c.polyhedra_.size(); p++)
    for (unsigned long f = 0; f < c.polyhedra_[p]->faces_.size(); f++, k++) {
      EXPECT_EQ(c.polyhedra_[p]->faces_[f]->normal_[0], before[k].first);
      EXPECT_EQ(c.polyhedra_[p]->faces_[f]->depth_, before[k].second);
    }
}

// A grid point inside two polyhedra of sites with multiplicity 4 gives half
// its value to each; before a build (multiplicity 0) nothing divides by 0.
TEST(CountElectronInPoly, SharedPointsAndUnbuiltSites) {
  for (int mult : {4, 0}) {
    ObjContainer<Crystal> hold(new Crystal(3));
    Crystal &c = *hold;
    // Cubic cell a = 2 with a 2 x 2 x 2 grid: grid points at 0 and 1 angstrom.
    for (int i = 0; i < 3; i++) {
      c.cell_.c2o_(i, 0) = c.cell_.c2o_(i, 1) = c.cell_.c2o_(i, 2) = 0;
      c.cell_.c2o_(i, i) = 2;
      c.c2xyz_(i, i) = 2;
    }
    VolData &v = *c.volData_;
    v.n_[0] = v.n_[1] = v.n_[2] = 2;
    v.data_.assign(27, 0.0f);
    v.data_[v.Index(1, 1, 1)] = 8.0f;  // the centre point, (1, 1, 1) angstrom
    v.data_[v.Index(0, 0, 0)] = -4.0f;
    for (const char *label : {"A1", "B1"}) {
      XSite *s = MakeSite(label, "X", 0, 0, 0);
      s->multiplicity_ = (unsigned short)mult;
      s->flags_ |= XSite::FORMS_POLY;
      c.sites_.add(s);
    }
    // Two polyhedra without faces (they hold every point), one per site,
    // and a cube of half-width 0.5 around the centre for site A1.
    for (int s = 0; s < 2; s++) {
      XAtom *a = new XAtom(s);
      for (int k = 0; k < 3; k++) a->xyz_[k] = 1.0f;
      c.atoms_.add(a);
    }
    for (int s = 0; s < 2; s++) c.polyhedra_.add(new Polyhedron(0, s, s));
    // Face vertices: atoms 2.. at the face centres of the cube.
    Polyhedron *cube = new Polyhedron(0, 0, 2);
    for (int axis = 0; axis < 3; axis++)
      for (int sign : {-1, 1}) {
        XAtom *a = new XAtom(0);
        for (int k = 0; k < 3; k++) a->xyz_[k] = 1.0f + (k == axis ? 0.5f * sign : 0.0f);
        c.atoms_.add(a);
        double normal[3] = {0, 0, 0};
        normal[axis] = 3.0 * sign;  // not unit length
        std::vector<int> verts = {(int)c.atoms_.size() - 1};
        cube->faces_.add(new Polyface(verts, normal));
      }
    c.polyhedra_.add(cube);
    // An entry pointing past the atoms is ignored.
    c.polyhedra_.add(new Polyhedron(0, 99, 4));

    OutputCapture capture;
    c.CountElectronInPoly();
    std::map<std::string, Sums> got = ParseReport(OutputCapture::out());
    ASSERT_EQ(got.size(), 2u) << OutputCapture::out();
    EXPECT_EQ(OutputCapture::out().find("nan"), std::string::npos);
    // Voxel volume 1; w is the site weight, its multiplicity (1 before a
    // build). The centre point lies in three polyhedra (A1 twice): s = 3w and
    // each site gets 8 w / s, later divided by w. The origin lies in the two
    // faceless ones only: -4 w / 2w each.
    const double w = mult > 0 ? mult : 1;
    EXPECT_NEAR(got["A1"].pos, 8.0 / 3 / w, 1e-5);
    EXPECT_NEAR(got["B1"].pos, 8.0 / 3 / w, 1e-5);
    EXPECT_NEAR(got["A1"].neg, -2.0 / w, 1e-5);
    EXPECT_NEAR(got["B1"].total, (8.0 / 3 - 2.0) / w, 1e-5);
  }
}

// A grid of values per cubic bohr (a cube file or a VASP charge density)
// integrates to electrons: the voxel volume is in cubic angstrom, so the sums
// are divided by one cubic bohr, 0.14818471670150757 cubic angstrom.
TEST(CountElectronInPoly, ValuesPerCubicBohrCountInElectrons) {
  ObjContainer<Crystal> hold(new Crystal(3));
  Crystal &c = *hold;
  for (int i = 0; i < 3; i++) {
    c.cell_.c2o_(i, 0) = c.cell_.c2o_(i, 1) = c.cell_.c2o_(i, 2) = 0;
    c.cell_.c2o_(i, i) = 2;
    c.c2xyz_(i, i) = 2;
  }
  VolData &v = *c.volData_;
  v.n_[0] = v.n_[1] = v.n_[2] = 2;
  v.data_.assign(27, 1.0f);  // eight voxels of one cubic angstrom
  v.valueUnit_ = VolData::kPerCubicBohr;
  XSite *s = MakeSite("A1", "X", 0, 0, 0);
  s->multiplicity_ = 1;
  s->flags_ |= XSite::FORMS_POLY;
  c.sites_.add(s);
  c.atoms_.add(new XAtom(0));
  c.polyhedra_.add(new Polyhedron(0, 0, 0));  // no faces: holds every point

  OutputCapture capture;
  c.CountElectronInPoly();
  std::map<std::string, Sums> got = ParseReport(OutputCapture::out());
  ASSERT_EQ(got.count("A1"), 1u) << OutputCapture::out();
  EXPECT_NEAR(got["A1"].total, 8.0 / 0.14818471670150757, 1e-3);
}

TEST(CountElectronInPoly, NothingToIntegrate) {
  Crystal c(3);
  OutputCapture capture;
  c.CountElectronInPoly();  // no polyhedra
  c.polyhedra_.add(new Polyhedron(0, 0, 0));
  c.CountElectronInPoly();  // no data
  c.volData_->n_[0] = c.volData_->n_[1] = c.volData_->n_[2] = 4;
  c.volData_->data_.assign(10, 1.0f);  // fewer values than the grid needs
  c.CountElectronInPoly();
  EXPECT_TRUE(OutputCapture::out().empty());
  EXPECT_FALSE(OutputCapture::err().empty());
  c.volData_.set(nullptr);
  c.CountElectronInPoly();
}

TEST(CountElectronInPoly, GridCountsTooLargeToAddressAreRejected) {
  // Divisions whose point count does not fit in 64 bits must not pass the
  // size check: 769546 * 494770 * 48448661 is 2^64 + 4, so a four-value list
  // would otherwise be taken for the whole grid. The largest division still
  // counts its points without overflow.
  const struct {
    int n[3];
    unsigned long size;
  } cases[] = {{{769545, 494769, 48448660}, 0}, {{2147483647, 1, 1}, 1ul << 33}};
  for (const auto &c : cases) {
    VolData v;
    for (int k = 0; k < 3; k++) v.n_[k] = c.n[k];
    EXPECT_EQ(v.ExpectedSize(), c.size) << c.n[0] << " " << c.n[1] << " " << c.n[2];
    EXPECT_EQ(v.Index(c.n[0], 0, 0), (unsigned long)c.n[0]);
  }
}

}  // namespace
