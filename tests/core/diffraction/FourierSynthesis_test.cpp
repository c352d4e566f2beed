// Fourier and Patterson maps against numpy's FFT of the same coefficients
// (tools/fixtures/make_fourier_fixture.py), structure factors back from a grid, and
// the edges of the synthesis.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <fstream>
#include <sstream>

#include "DiffractionTestUtil.h"
#include "core/commands/CommandTestUtil.h"
#include "core/diffraction/ExpCond.h"
#include "core/diffraction/ReflectionFile.h"
#include "core/diffraction/ReflectionPowder.h"
#include "core/diffraction/PhaseDensity.h"
#include "core/diffraction/StructureFactorTable.h"
#include "core/util/IO.h"
#include "support/OutputCapture.h"
#include "support/TempDir.h"

using namespace difftest;

namespace {

struct FourierRef {
  double cell[6];
  int grid[3];
  std::vector<std::string> ops;
  double f000 = 0;
  std::vector<std::pair<Hkl, std::array<double, 2>>> refl;
  std::map<std::string, std::vector<double>> maps;
};

FourierRef ReadFourier() {
  std::ifstream in(Path("fourier_numpy.txt"));
  FourierRef r;
  std::string line, key;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    s >> key;
    int n = 0;
    if (key == "cell") {
      for (double &v : r.cell) s >> v;
    } else if (key == "grid") {
      s >> r.grid[0] >> r.grid[1] >> r.grid[2];
    } else if (key == "ops") {
      s >> n;
      for (int i = 0; i < n && std::getline(in, line); i++) r.ops.push_back(line);
    } else if (key == "f000") {
      s >> r.f000;
    } else if (key == "refl") {
      s >> n;
      for (int i = 0; i < n && std::getline(in, line); i++) {
        std::istringstream t(line);
        Hkl h;
        std::array<double, 2> F;
        t >> h[0] >> h[1] >> h[2] >> F[0] >> F[1];
        r.refl.push_back({h, F});
      }
    } else {
      s >> n;
      std::vector<double> &m = r.maps[key];
      for (int i = 0; i < n && std::getline(in, line); i++) m.push_back(std::stod(line));
    }
  }
  return r;
}

// The phase of the fixture with its grid numbers, and the reflection list
// read as a file would give it, expanded with Friedel marks.
struct FourierCase {
  FourierRef ref = ReadFourier();
  Crystal phase{3};
  ObjVector<StructureFactor> list;
  FourierCase() {
    SetCell(phase, ref.cell);
    SetOps(phase, ref.ops);
    for (int i = 0; i < 3; i++) phase.volData_->n_[i] = ref.grid[i];
    for (const auto &hf : ref.refl) {
      StructureFactor *sf = new StructureFactor;
      const int row[3] = {hf.first[0], hf.first[1], hf.first[2]};
      sf->equiv_.add(row);
      sf->F_[0] = hf.second[0];
      sf->F_[1] = hf.second[1];
      list.add(sf);
    }
    ObjVector<StructureFactor> extinct;
    StructureFactor::ExpandReflectionList(list, extinct, phase.GetSymOp(), phase.GetMatrixO2C(),
                                          3, 1);
  }
  const std::vector<float> &grid() const { return phase.volData_->data_; }
};

void ExpectMap(const std::vector<float> &got, const std::vector<double> &want) {
  ASSERT_EQ(got.size(), want.size());
  double peak = 0;
  for (double v : want) peak = std::max(peak, std::fabs(v));
  for (size_t i = 0; i < got.size(); i++)
    ASSERT_NEAR(got[i], want[i], 2e-6 * peak) << "point " << i;
}

double gOrder = 1.5;
int OrderHook(const char *, const char *, ...) {
  va_list args;
  va_start(args, nullptr);
  *va_arg(args, double *) = gOrder;
  va_end(args);
  return 1;
}
int LeaveDefault(const char *, const char *, ...) { return 0; }

struct ScanHook {
  explicit ScanHook(IO::ScanFunc f) : saved(IO::scanf) { IO::scanf = f; }
  ~ScanHook() { IO::scanf = saved; }
  IO::ScanFunc saved;
};

TEST(FourierSynthesis, MapsAgreeWithNumpy) {
  FourierCase c;
  ASSERT_EQ(c.ref.refl.size(), 192u);
  FourierSynthesis(c.phase, c.ref.f000, c.list, 0);
  ExpectMap(c.grid(), c.ref.maps["rho"]);
  FourierSynthesis(c.phase, c.ref.f000 * c.ref.f000, c.list, 2);  // Patterson of F
  ExpectMap(c.grid(), c.ref.maps["patt"]);
  ScanHook hook(OrderHook);
  FourierSynthesis(c.phase, c.ref.f000, c.list, 4);  // |F|^1.5 F / F000^1.5
  ExpectMap(c.grid(), c.ref.maps["sharp"]);
}

TEST(FourierSynthesis, PattersonOfTheGridAgreesWithNumpy) {
  FourierCase c;
  FourierSynthesis(c.phase, c.ref.f000, c.list, 0);
  CalcPattersonDensity(c.phase);
  const std::vector<double> &want = c.ref.maps["gridpatt"];
  ExpectMap(c.grid(), want);
  // Maximum at the origin, and P(u) = P(-u).
  const VolData &v = *c.phase.volData_;
  const float origin = v.data_[0];
  for (float x : v.data_) EXPECT_LE(x, origin);
  for (int k = 0; k <= v.n_[2]; k++)
    for (int j = 0; j <= v.n_[1]; j++)
      for (int i = 0; i <= v.n_[0]; i++)
        ASSERT_NEAR(v.data_[v.Index(i, j, k)],
                    v.data_[v.Index(v.n_[0] - i, v.n_[1] - j, v.n_[2] - k)], 1e-5 * origin);
}

TEST(FourierSynthesis, StructureFactorsBackFromTheGrid) {
  FourierCase c;
  FourierSynthesis(c.phase, c.ref.f000, c.list, 0);
  ObjVector<Element> elements;
  ArrVector<float> table(3);
  ObjVector<StructureFactor> back;
  for (const auto &hf : c.ref.refl) {
    StructureFactor *sf = new StructureFactor;
    const int row[3] = {-hf.first[0], -hf.first[1], -hf.first[2]};  // h < 0 reads (-h)
    sf->equiv_.add(row);
    back.add(sf);
  }
  c.phase.CalcStructureFactorsVol(back, elements, table, 0);
  for (size_t i = 0; i < back.size(); i++) {
    // F(-h) = conj(F(h)) for the real map.
    EXPECT_NEAR(back[i]->F_[0], c.ref.refl[i].second[0], 2e-5 * c.ref.f000);
    EXPECT_NEAR(back[i]->F_[1], -c.ref.refl[i].second[1], 2e-5 * c.ref.f000);
  }
  for (size_t i = 0; i < c.list.size(); i++) c.list[i]->F_[0] = c.list[i]->F_[1] = 0;
  c.phase.CalcStructureFactorsVol(c.list, elements, table, 0);
  for (size_t i = 0; i < c.list.size(); i++) {
    EXPECT_NEAR(c.list[i]->F_[0], c.ref.refl[i].second[0], 2e-5 * c.ref.f000);
    EXPECT_NEAR(c.list[i]->F_[1], c.ref.refl[i].second[1], 2e-5 * c.ref.f000);
  }
}

// A single record on the edges: (h = n/2 - 1) is written, (n/2) is not, but
// the analysis reads up to n/2.
TEST(FourierSynthesis, NyquistEdgeIsLeftOutOfTheSynthesisOnly) {
  Crystal phase(3);
  const double cell[6] = {4, 4, 4, 90, 90, 90};
  SetCell(phase, cell);
  SetOps(phase, {"x,y,z"});
  for (int i = 0; i < 3; i++) phase.volData_->n_[i] = 8;
  const double V = 64.0;
  auto one = [](int h, int k, int l, unsigned flags) {
    StructureFactor *sf = new StructureFactor;
    const int row[3] = {h, k, l};
    const double u[2] = {1.0, 0.0};
    sf->equiv_.add(row);
    sf->phase_.add(u);
    sf->F_[0] = 10.0;
    sf->flags_ = flags;
    return sf;
  };
  ObjVector<StructureFactor> list;
  // Empty list: the constant f000 / V everywhere.
  FourierSynthesis(phase, 32.0, list, 0);
  ASSERT_EQ(phase.volData_->data_.size(), 729u);
  for (float v : phase.volData_->data_) ASSERT_NEAR(v, 0.5, 1e-6);

  list.add(one(4, 0, 0, 0));
  FourierSynthesis(phase, 32.0, list, 0);
  for (float v : phase.volData_->data_) ASSERT_NEAR(v, 0.5, 1e-6);

  // (3 0 0) without its mate: FFTW's half-complex input stands for the
  // Hermitian whole, so the map is 1/V (f000 + 2 F cos 2 pi 3x).
  list.clear();
  list.add(one(3, 0, 0, 0));
  FourierSynthesis(phase, 32.0, list, 0);
  const VolData &v = *phase.volData_;
  for (int i = 0; i <= 8; i++)
    EXPECT_NEAR(v.data_[v.Index(i, 2, 5)], (32.0 + 20.0 * std::cos(2 * M_PI * 3 * i / 8.0)) / V,
                1e-6);
  // Negative first index: skipped, unless the Friedel mark writes -h.
  list.clear();
  list.add(one(-3, 0, 0, 0));
  FourierSynthesis(phase, 32.0, list, 0);
  for (float x : v.data_) ASSERT_NEAR(x, 0.5, 1e-6);
  list[0]->flags_ = StructureFactor::FRIEDEL;
  FourierSynthesis(phase, 32.0, list, 0);
  EXPECT_NEAR(v.data_[v.Index(0, 0, 0)], (32.0 + 20.0) / V, 1e-6);

  // The analysis reads h = n/2.
  phase.volData_->data_.assign(729, 0.0f);
  for (int k = 0; k <= 8; k++)
    for (int j = 0; j <= 8; j++)
      for (int i = 0; i <= 8; i++) phase.volData_->data_[v.Index(i, j, k)] = (i % 2) ? -1.0f : 1.0f;
  ObjVector<StructureFactor> edge;
  edge.add(one(4, 0, 0, 0));
  edge.add(one(5, 0, 0, 0));
  ObjVector<Element> elements;
  ArrVector<float> table(3);
  phase.CalcStructureFactorsVol(edge, elements, table, 0);
  EXPECT_NEAR(edge[0]->F_[0], V, 1e-9);  // (V/N) sum (-1)^i e^(-i pi i) = V
  EXPECT_EQ(edge[1]->F_[0], 10.0);       // outside the grid: unchanged
}

TEST(FourierSynthesis, SharpenedMapsAskForTheirOrder) {
  FourierCase c;
  ScanHook hook(LeaveDefault);
  // Kind 3 with the default order 2: |F|^2 / F000 at every coefficient.
  FourierSynthesis(c.phase, c.ref.f000, c.list, 6);
  const std::vector<float> kind3 = c.grid();
  // Kind 3 scales the Patterson coefficients by 1/F000 but keeps f000.
  const double V = c.phase.cell_.c2o_.Determinant();
  const std::vector<double> &patt = c.ref.maps["patt"];
  const double f2 = c.ref.f000 * c.ref.f000;
  for (size_t i = 0; i < kind3.size(); i++) {
    const double want = (patt[i] - f2 / V) / c.ref.f000 + c.ref.f000 / V;
    ASSERT_NEAR(kind3[i], want, 2e-6 * c.ref.f000);
  }
}

}  // namespace

// Maps of structure factors computed with anomalous scattering
// (tools/fixtures/make_anomalous_fourier_fixture.py): titanite, P 1 21/a 1
// with the inversion at the origin, Ca and Ti with f'' of 1.3 and 1.8 at Cu
// K-alpha1. f'' breaks Friedel's law, F(-h) != conj F(h), so the map is the
// real part of the sum over h and -h with each F from the structure, as
// cctbx's map of an anomalous f_calc array; with the Friedel mate in place
// of F(-h) it loses the centre of symmetry. Both sides give the map in
// electrons per cubic angstrom (the sum over F divided by the cell volume,
// no other scale).
namespace {

struct AnomalousRef {
  RefStructure structure;
  int grid[3] = {0, 0, 0};
  struct Point {
    int i, j, k;
    double rho;
  };
  std::map<std::string, std::vector<Point>> maps;
  // map -> label -> (rho(x), rho(-x)), by trilinear interpolation
  std::map<std::string, std::map<std::string, std::pair<double, double>>> atoms;
};

AnomalousRef ReadAnomalous() {
  AnomalousRef r;
  const std::vector<RefStructure> blocks = ReadStructures("anomalous_fourier.txt");
  if (blocks.size() == 1) r.structure = blocks[0];
  std::ifstream in(Path("anomalous_fourier.txt"));
  std::string line, key, name;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    s >> key;
    if (key == "grid") {
      s >> r.grid[0] >> r.grid[1] >> r.grid[2];
    } else if (key == "map") {
      int n = 0;
      s >> name >> n;
      for (int i = 0; i < n && std::getline(in, line); i++) {
        std::istringstream t(line);
        AnomalousRef::Point p;
        t >> p.i >> p.j >> p.k >> p.rho;
        r.maps[name].push_back(p);
      }
    } else if (key == "atom") {
      std::string label;
      double at, image;
      s >> name >> label >> at >> image;
      r.atoms[name][label] = {at, image};
    }
  }
  return r;
}

// The grid's value at fractional x by trilinear interpolation.
double Trilinear(const VolData &v, const float *xyz) {
  int i0[3];
  double w[3];
  for (int a = 0; a < 3; a++) {
    const double p = (xyz[a] - std::floor(xyz[a])) * v.n_[a];
    i0[a] = (int)std::floor(p);
    w[a] = p - i0[a];
  }
  double sum = 0.0;
  for (int dx = 0; dx < 2; dx++)
    for (int dy = 0; dy < 2; dy++)
      for (int dz = 0; dz < 2; dz++) {
        const double weight =
            (dx ? w[0] : 1 - w[0]) * (dy ? w[1] : 1 - w[1]) * (dz ? w[2] : 1 - w[2]);
        sum += weight * v.data_[v.Index(i0[0] + dx, i0[1] + dy, i0[2] + dz)];
      }
  return sum;
}

// The titanite phase with the program's own form factors and dispersion
// terms at the wavelength (data/asfdc and data/elements), which the
// fixture's script read with the same rules; `acentric` keeps the eight
// sites alone in P 1. `dispersion` false leaves f' and f'' at 0.
struct AnomalousCase {
  AnomalousRef ref = ReadAnomalous();
  Model m;
  ArrVector<float> table{3};
  ObjVector<StructureFactor> list;
  AnomalousCase(bool dispersion, bool acentric) {
    RefStructure s = ref.structure;
    if (acentric) {
      s.ops = {"x,y,z"};
      for (auto &site : s.sites) site.mult = 1;
    }
    BuildModel(s, m);
    const std::string saved = progvar;
    progvar = NORIX_DATA_DIR;
    {
      OutputCapture quiet;
      PrepareXrayScattering(m.elements, table, s.wavelength, dispersion);
    }
    progvar = saved;
    Crystal &phase = *m.phase;
    for (int i = 0; i < 3; i++) phase.volData_->n_[i] = ref.grid[i];
    int hmax[3];
    BoxFor(s.cell, s.dmin, hmax);
    // As the structure-factor table builds its list: both h and -h
    // representatives where no operator joins them.
    StructureFactor prototype;
    StructureFactor::CreateReflectionList(list, prototype, phase.GetSymOp(), phase.GetMatrixO2C(),
                                          hmax, s.dmin, 0.0, false, 3);
    phase.CalcStructureFactors(list, m.elements, table, 0);
  }
  // The fixture's F(000) is the cell's; the P 1 model holds a quarter of it.
  double f000() const {
    return ref.structure.f000 * m.phase->GetSymOp().size() / ref.structure.ops.size();
  }
  const VolData &grid() const { return *m.phase->volData_; }
  void Synthesise() { FourierSynthesis(*m.phase, f000(), list, 0); }
};

// The largest difference from the reference map over its points, and the
// largest value of the reference.
std::pair<double, double> Difference(const VolData &v, const std::vector<AnomalousRef::Point> &want) {
  double worst = 0, peak = 0;
  for (const auto &p : want) {
    worst = std::max(worst, std::fabs(v.data_[v.Index(p.i, p.j, p.k)] - p.rho));
    peak = std::max(peak, std::fabs(p.rho));
  }
  return {worst, peak};
}

// Largest |rho(x) - rho(-x)| over the whole grid.
double Asymmetry(const VolData &v) {
  double worst = 0;
  for (int k = 0; k <= v.n_[2]; k++)
    for (int j = 0; j <= v.n_[1]; j++)
      for (int i = 0; i <= v.n_[0]; i++)
        worst = std::max(worst, (double)std::fabs(v.data_[v.Index(i, j, k)] -
                                                  v.data_[v.Index(v.n_[0] - i, v.n_[1] - j, v.n_[2] - k)]));
  return worst;
}

TEST(FourierSynthesis, AnomalousStructureFactorsKeepTheCentreOfSymmetry) {
  AnomalousCase c(true, false);
  const RefStructure &s = c.ref.structure;
  ASSERT_EQ(c.ref.maps["anomalous"].size(), 301u);
  // The dispersion terms are the program's own, as the fixture has them.
  ASSERT_EQ(c.table.rows(), s.elements.size());
  for (unsigned long e = 0; e < s.elements.size(); e++) {
    EXPECT_NEAR(c.table.row(e)[0], s.elements[e].fp, 1e-5) << s.elements[e].symbol;
    EXPECT_NEAR(c.table.row(e)[1], s.elements[e].fdp, 1e-5) << s.elements[e].symbol;
  }
  EXPECT_GT(s.elements[s.ElementIndex("Ca")].fdp, 1.0);
  for (unsigned long i = 0; i < c.list.size(); i++)
    ASSERT_TRUE(c.list[i]->flags_ & StructureFactor::ANOMALOUS) << "record " << i;

  c.Synthesise();
  const auto d = Difference(c.grid(), c.ref.maps["anomalous"]);
  EXPECT_LT(d.first, 1e-5 * d.second) << "largest difference " << d.first;
  EXPECT_LT(Asymmetry(c.grid()), 1e-5);
  for (const XSite *site : {c.m.phase->sites_[0], c.m.phase->sites_[1]}) {
    SCOPED_TRACE(site->label_);
    const auto want = c.ref.atoms["anomalous"][site->label_];
    const float image[3] = {-site->xyz_[0], -site->xyz_[1], -site->xyz_[2]};
    const double at = Trilinear(c.grid(), site->xyz_), there = Trilinear(c.grid(), image);
    EXPECT_NEAR(at, want.first, 1e-5 * want.first);
    EXPECT_NEAR(at, there, 1e-5);
  }
}

// The whole road of the Structure Factors window at Cu K-alpha1 with
// dispersion (its default), from the fixture's CIF read as a file is
// opened: the table's reflections down to 1 A synthesised on the fixture's
// grid give the reference map, with the centre kept, and so does the table
// exported and imported again.
TEST(FourierSynthesis, TheStructureFactorTableOfACifGivesTheReferenceMap) {
  const AnomalousRef ref = ReadAnomalous();
  ASSERT_TRUE(sgtest::LoadShippedTables());
  // The shipped element data, put back however the test ends.
  struct Shipped {
    std::string saved = progvar;
    Shipped() { progvar = NORIX_DATA_DIR; Element::dPar.clear(); }
    ~Shipped() { progvar = saved; Element::dPar.clear(); }
  } shipped;
  ASSERT_EQ(Element::loadDefPar(), 1);
  cmdtest::SceneRef scene(cmdtest::LoadCif(Path("titanite.cif")));
  ASSERT_NE(scene.operator->(), nullptr);
  ASSERT_EQ(scene->phases_.size(), 1u);
  Crystal &phase = *scene->phases_[0];
  ArrVector<float> dispersion(3);
  ObjVector<StructureFactor> list;
  ReflectionPowder prototype;
  ObjContainer<ExpCond> conditions;
  conditions = ExpCond::Create(0);
  double scale = 0;
  {
    OutputCapture quiet;
    PrepareXrayScattering(scene->atomTypes_, dispersion, ref.structure.wavelength, true);
    ASSERT_EQ(CalcStructureFactorTable(phase, scene->atomTypes_, dispersion, 0, false,
                                       ref.structure.dmin, prototype, list, *conditions, &scale),
              SF_TABLE_OK);
  }
  EXPECT_DOUBLE_EQ(CalcF000E(phase, scene->atomTypes_), ref.structure.f000);
  if (!phase.volData_.get()) phase.volData_ = new VolData;
  for (int i = 0; i < 3; i++) phase.volData_->n_[i] = ref.grid[i];
  FourierSynthesis(phase, ref.structure.f000, list, 0);
  const auto d = Difference(*phase.volData_, ref.maps.at("anomalous"));
  EXPECT_LT(d.first, 1e-5 * d.second) << "largest difference " << d.first;
  EXPECT_LT(Asymmetry(*phase.volData_), 1e-5);

  // The table exported as the window exports it and imported again by the
  // Fourier Synthesis window: the file's F are the structure's, anomalous
  // scattering included, so its map agrees too, to the six decimals
  // written.
  TempDir dir;
  const std::string path = dir.path() + "/titanite_sf.txt";
  {
    OutputCapture quiet;
    ObjVector<ReflectionPowder> table;
    for (unsigned long i = 0; i < list.size(); i++) table.add(static_cast<ReflectionPowder *>(list[i]));
    ASSERT_EQ(ReflectionPowder::ExportData(path, table, scale, 0), 0);
  }
  ObjVector<StructureFactor> read, extinct;
  double f000 = 0;
  ASSERT_EQ(readStructureFactor(path, read, f000, 0, 0, checkFileExtSF(path.c_str()), 0), 0);
  ASSERT_EQ(read.size(), list.size());
  StructureFactor::ExpandReflectionList(read, extinct, phase.GetSymOp(), phase.GetMatrixO2C(), 3, 1);
  FourierSynthesis(phase, ref.structure.f000, read, 0);
  const auto imported = Difference(*phase.volData_, ref.maps.at("anomalous"));
  EXPECT_LT(imported.first, 1e-4 * imported.second) << "largest difference " << imported.first;
  EXPECT_LT(Asymmetry(*phase.volData_), 1e-4);
}

// In P 1 the list holds h and -h as different reflections: each gives its
// own side of the sum, and the map (which has no centre) follows the
// reference at the atoms and away from them.
TEST(FourierSynthesis, AnomalousStructureFactorsOfBothFriedelMatesEachCount) {
  AnomalousCase c(true, true);
  c.Synthesise();
  const auto d = Difference(c.grid(), c.ref.maps["acentric"]);
  EXPECT_LT(d.first, 1e-5 * d.second) << "largest difference " << d.first;
  const XSite &ca = *c.m.phase->sites_[0];
  const float image[3] = {-ca.xyz_[0], -ca.xyz_[1], -ca.xyz_[2]};
  const auto want = c.ref.atoms["acentric"]["Ca"];
  EXPECT_NEAR(Trilinear(c.grid(), ca.xyz_), want.first, 1e-5 * want.first);
  EXPECT_NEAR(Trilinear(c.grid(), image), want.second, 1e-5 * want.first);
}

// Without f'' Friedel's law holds: the records carry no anomalous mark,
// the map is the synthesis of one side with its Friedel mates (the one
// that reflection files get, MapsAgreeWithNumpy above), it agrees with the
// reference, and taking both sides would give the same map.
TEST(FourierSynthesis, WithoutAnomalousScatteringTheMapIsTheFriedelSynthesis) {
  AnomalousCase c(false, false);
  for (unsigned long e = 0; e < c.table.rows(); e++) {
    EXPECT_EQ(c.table.row(e)[0], 0.0f);
    EXPECT_EQ(c.table.row(e)[1], 0.0f);
  }
  for (unsigned long i = 0; i < c.list.size(); i++)
    ASSERT_FALSE(c.list[i]->flags_ & StructureFactor::ANOMALOUS) << "record " << i;
  c.Synthesise();
  const std::vector<float> friedel = c.grid().data_;
  const auto d = Difference(c.grid(), c.ref.maps["plain"]);
  EXPECT_LT(d.first, 1e-5 * d.second) << "largest difference " << d.first;
  EXPECT_LT(Asymmetry(c.grid()), 1e-5);

  for (unsigned long i = 0; i < c.list.size(); i++) c.list[i]->flags_ |= StructureFactor::ANOMALOUS;
  c.Synthesise();
  ASSERT_EQ(c.grid().data_.size(), friedel.size());
  for (size_t i = 0; i < friedel.size(); i++) ASSERT_NEAR(c.grid().data_[i], friedel[i], 1e-5) << i;
}

}  // namespace
