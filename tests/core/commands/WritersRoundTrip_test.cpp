// Real files through every structure writer of the batch road, each written
// file read back by this program: what is written reads back as it was.
//
// The CIF writer is compared site by site (coordinates to their uncertainty,
// occupancies, displacement parameters and their kinds); SHELX and KELMOR
// files site by site and by cell content; the files of atoms without
// occupancies (POSCAR, CONFIG, XTL) by the atoms of one cell, one species
// per position; the molecule files (XYZ, Chem3D, PDB) by the drawn atoms.
// tools/checks/cif_writer_vs_gemmi.py compares the written CIFs with gemmi, and
// tools/checks/shelx_writer_vs_cctbx.py records how cctbx reads the written SHELX
// files, which this program must read the same way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/commands/CommandTestUtil.h"
#include "core/commands/ExportData.h"
#include "core/document/Document.h"
#include "core/document/NativeFile.h"
#include "core/model/Crystal.h"
#include "core/model/IsoNotGiven.h"
#include "core/model/XAtom.h"
#include "core/model/XSite.h"
#include "core/model/ModelFixtures.h"
#include "core/util/Utf8.h"
#include "support/Fixture.h"

using cmdtest::CommandTest;
using cmdtest::SceneRef;

namespace {

const char *const kFixtures[] = {
    "formats/cif/CCDC_1446529_Pm-3m.cif",  // shared positions, partly anisotropic
    "formats/cif/thpp.cif",                // anisotropic with riding hydrogens
    "formats/cif/cu3182sup1.cif",          // two blocks, anisotropic
    "formats/cif/COD_7228524.cif",
    "formats/cif/needs_to_be_wrapped.cif",  // partial occupancies
    "formats/cif/zeolite_gismondine.cif",   // a shared position
    "formats/cif/AFLOW_mC24.cif",
    "formats/cif/ITG_monoclinic.cif",
    "formats/cif/no42.cif",
    "formats/cif/gen_gemmi_fm3m.cif",
    "formats/cif/gen_cctbx_fd3m_2.cif",
    "formats/molecule/ethanol_ase.xyz",
    "formats/writers/custom_operators.cif",  // operators of no table setting
    "formats/writers/pmcn.cif",              // a setting other than the standard one
};

// One position of the cell content: species and fractional coordinates in
// [0, 1).
struct Position {
  std::string symbol;
  double f[3];
};

double Wrap(double x) {
  double w = x - std::floor(x);
  if (w > 1.0 - 1e-6) w = 0.0;
  return w;
}

double CellDistance(const double *a, const double *b) {
  double worst = 0;
  for (int k = 0; k < 3; k++) {
    double d = std::fabs(a[k] - b[k]);
    d = std::min(d, 1.0 - d);
    worst = std::max(worst, d);
  }
  return worst;
}

// The species of a position that sites share: the one of largest summed
// occupancy, the first where equal.
std::string MajoritySpecies(const Crystal &c, unsigned long site) {
  std::vector<std::pair<std::string, double>> sum;
  std::vector<long> seen;
  for (long s = static_cast<long>(site); s >= 0 && s < static_cast<long>(c.sites_.size());
       s = c.sites_[static_cast<unsigned long>(s)]->nextShared_) {
    if (std::find(seen.begin(), seen.end(), s) != seen.end()) break;
    seen.push_back(s);
    const XSite &x = *c.sites_[static_cast<unsigned long>(s)];
    auto it = std::find_if(sum.begin(), sum.end(), [&](const auto &e) { return e.first == x.symbol_; });
    if (it == sum.end()) sum.emplace_back(x.symbol_, x.occupancy_);
    else it->second += x.occupancy_;
  }
  size_t best = 0;
  for (size_t k = 1; k < sum.size(); k++)
    if (sum[k].second > sum[best].second) best = k;
  return sum[best].first;
}

// The positions of one cell, from the sites and the operators of a built
// phase: every distinct image of each site that makes atoms. An image that
// falls on a position met before (disordered sites that are mirror images
// of each other) is that position.
std::vector<Position> CellContent(const Crystal &c) {
  std::vector<Position> out;
  for (unsigned long i = 0; i < c.sites_.size(); i++) {
    const XSite &s = *c.sites_[i];
    if (!(s.flags_ & XSite::OWN_ATOMS)) continue;
    const std::string symbol = MajoritySpecies(c, i);
    std::vector<Position> &mine = out;
    for (unsigned long o = 0; o < c.cell_.ops_.size(); o++) {
      const MatrixD &m = *c.cell_.ops_[o];
      const int last = m.Dim(1) - 1;
      Position p{symbol, {0, 0, 0}};
      for (int r = 0; r < 3; r++) {
        double v = m(r, last);
        for (int k = 0; k < 3; k++) v += m(r, k) * s.xyz_[k];
        p.f[r] = Wrap(v);
      }
      bool known = false;
      for (const Position &q : mine) known = known || CellDistance(q.f, p.f) < 1e-4;
      if (!known) mine.push_back(p);
    }
  }
  return out;
}

std::map<std::string, int> CountBySpecies(const std::vector<Position> &cell) {
  std::map<std::string, int> n;
  for (const Position &p : cell) n[p.symbol]++;
  return n;
}

// Every written position is one of the cell's, with its species, and the
// counts agree.
void ExpectSameCellContent(const std::vector<Position> &want, const std::vector<Position> &got,
                           double tol) {
  EXPECT_EQ(CountBySpecies(got), CountBySpecies(want));
  for (const Position &p : got) {
    bool found = false;
    for (const Position &q : want) found = found || (q.symbol == p.symbol && CellDistance(q.f, p.f) < tol);
    EXPECT_TRUE(found) << p.symbol << " " << p.f[0] << " " << p.f[1] << " " << p.f[2];
  }
}

std::vector<Position> SitesAsPositions(const Crystal &c) {
  std::vector<Position> out;
  for (unsigned long i = 0; i < c.sites_.size(); i++) {
    const XSite &s = *c.sites_[i];
    out.push_back(Position{s.symbol_, {Wrap(s.xyz_[0]), Wrap(s.xyz_[1]), Wrap(s.xyz_[2])}});
  }
  return out;
}

// The isotropic value as U, and whether it is known.
bool KnownU(const Crystal &c, const XSite &s, double &u) {
  u = c.isoIsB_ ? s.isoDisp_ / (8 * M_PI * M_PI) : s.isoDisp_;
  return !(s.flags_ & kSiteIsoNotGiven) && s.isoDisp_ > 0.0f;
}

bool HasAniso(const Crystal &c, const XSite &s) {
  bool any = false;
  for (float a : s.aniso_) any = any || a != 0.0f;
  return c.anisoPresent_ && any;
}

// The distances between the sites of a phase, sorted; coordinates times
// `scale` (the edge of a cubic box, or 1 for Cartesian ones).
std::vector<double> MoleculeDistances(const Crystal &c, double scale) {
  std::vector<double> out;
  for (unsigned long i = 0; i < c.sites_.size(); i++)
    for (unsigned long j = i + 1; j < c.sites_.size(); j++) {
      double d2 = 0;
      for (int k = 0; k < 3; k++) {
        const double v = (c.sites_[i]->xyz_[k] - c.sites_[j]->xyz_[k]) * scale;
        d2 += v * v;
      }
      out.push_back(std::sqrt(d2));
    }
  std::sort(out.begin(), out.end());
  return out;
}

class WritersRoundTrip : public CommandTest {
 protected:
  // Reads a file as the file-open road does, and builds it as the batch
  // road does; null when it cannot be read.
  Scene *Load(const std::string &path) {
    Scene *s = new Scene(1);
    s->AddRef();
    s->filePath_ = path;
    OutputCapture quiet;
    if (ReadFile(*s) != 0) {
      Object::Release(s);
      return nullptr;
    }
    cmdtest::Prepare(*s);
    return s;
  }
  // The batch road: read `source`, write `out` with the save word `word`.
  void Write(const std::string &source, const std::string &word, const std::string &out) {
    std::string failures;
    OutputCapture quiet;
    ASSERT_EQ(RunCommandLine({"-nogui", "-i", source, word, out}, &failures), 0) << failures;
  }
};

TEST_F(WritersRoundTrip, EveryStructureWriterReadsBack) {
  for (const char *name : kFixtures) {
    SCOPED_TRACE(name);
    const std::string source = std::string(NORIX_TEST_DATA_DIR) + name;
    SceneRef original(Load(source));
    ASSERT_NE(original.operator->(), nullptr);
    const Crystal &a = *original->phases_[0];
    const bool molecule = a.cell_.latticeId_ < 0;

    // CIF: site by site.
    Write(source, "-o", Path("out.cif"));
    {
      SceneRef back(Load(Path("out.cif")));
      ASSERT_NE(back.operator->(), nullptr);
      const Crystal &b = *back->phases_[0];
      ASSERT_EQ(b.sites_.size(), a.sites_.size());
      if (!molecule) {
        EXPECT_EQ(b.cell_.spgNumber_, a.cell_.spgNumber_);
        EXPECT_EQ(b.cell_.setting_, a.cell_.setting_);
        for (int k = 0; k < 6; k++) {
          EXPECT_NEAR(b.cell_.cellParam_[k], a.cell_.cellParam_[k], a.cell_.cellEsd_[k] * 0.5 + 2e-6) << k;
          EXPECT_NEAR(b.cell_.cellEsd_[k], a.cell_.cellEsd_[k], 1e-7 + 0.2 * a.cell_.cellEsd_[k]) << k;
        }
      }
      for (unsigned long i = 0; i < a.sites_.size() && !molecule; i++) {
        const XSite &s = *a.sites_[i], &t = *b.sites_[i];
        SCOPED_TRACE(s.label_);
        EXPECT_STREQ(t.symbol_, s.symbol_);
        EXPECT_NEAR(t.occupancy_, s.occupancy_, 1e-6);
        // A coordinate keeps the decimals its uncertainty gives it.
        for (int k = 0; k < 3; k++) EXPECT_NEAR(t.xyz_[k], s.xyz_[k], s.xyzEsd_[k] * 0.5 + 1e-7) << k;
        double us, ut;
        const bool ks = KnownU(a, s, us), kt = KnownU(b, t, ut);
        EXPECT_EQ(kt, ks);
        if (ks && kt) {
          EXPECT_NEAR(ut, us, 1e-6 * std::max(1.0, us));
        }
        EXPECT_EQ(HasAniso(b, t), HasAniso(a, s));
        if (HasAniso(a, s)) {
          for (int k = 0; k < 6; k++) EXPECT_NEAR(t.aniso_[k], s.aniso_[k], 1e-7) << k;
        }
      }
    }
    if (molecule) {
      // In a box: the same interatomic distances, and the CIF, KELMOR and
      // POSCAR files are crystals.
      for (const char *out : {"out.xyz", "out.cc1", "out.pdb"}) {
        SCOPED_TRACE(out);
        Write(source, "-o", Path(out));
        SceneRef back(Load(Path(out)));
        ASSERT_NE(back.operator->(), nullptr);
        const Crystal &b = *back->phases_[0];
        ASSERT_EQ(b.sites_.size(), a.atoms_.size());
        for (unsigned long i = 0; i < b.sites_.size(); i++) {
          EXPECT_STREQ(b.sites_[i]->symbol_, a.sites_[static_cast<unsigned long>(a.atoms_[i]->site_)]->symbol_);
          for (int k = 0; k < 3; k++) EXPECT_NEAR(b.sites_[i]->xyz_[k], a.atoms_[i]->p_[k], 1e-3);
        }
      }
      // Every file with a cell holds the molecule in a cubic box: the same
      // atoms at the same distances.
      const std::vector<double> want = MoleculeDistances(a, 1.0);
      for (const char *out : {"out.cif", "out.ins", "kelmor.ins", "out.vasp", "CONFIG.config", "out.xtl"}) {
        SCOPED_TRACE(out);
        Write(source, std::string(out) == "kelmor.ins" ? "-o1" : "-o", Path(out));
        SceneRef back(Load(Path(out)));
        ASSERT_NE(back.operator->(), nullptr);
        const Crystal &b = *back->phases_[0];
        EXPECT_GE(b.cell_.latticeId_, 0);
        const std::vector<double> got = MoleculeDistances(b, b.cell_.cellParam_[0]);
        ASSERT_EQ(got.size(), want.size());
        for (size_t k = 0; k < got.size(); k++) EXPECT_NEAR(got[k], want[k], 2e-5) << k;
      }
      continue;
    }

    // SHELX: site by site, labels as the format allows them.
    const std::vector<Position> cell = CellContent(a);
    Write(source, "-o", Path("out.ins"));
    {
      SceneRef back(Load(Path("out.ins")));
      ASSERT_NE(back.operator->(), nullptr);
      const Crystal &b = *back->phases_[0];
      EXPECT_EQ(b.cell_.spgNumber_, a.cell_.spgNumber_);
      for (int k = 0; k < 6; k++) EXPECT_NEAR(b.cell_.cellParam_[k], a.cell_.cellParam_[k], 1e-5);
      ASSERT_EQ(b.sites_.size(), a.sites_.size());
      for (unsigned long i = 0; i < a.sites_.size(); i++) {
        const XSite &s = *a.sites_[i], &t = *b.sites_[i];
        SCOPED_TRACE(s.label_);
        EXPECT_STREQ(t.symbol_, s.symbol_);
        EXPECT_LE(std::string(t.label_).size(), 4u);
        EXPECT_NEAR(t.occupancy_, s.occupancy_, 1e-6);
        for (int k = 0; k < 3; k++) EXPECT_NEAR(Wrap(t.xyz_[k]), Wrap(s.xyz_[k]), 1e-6) << k;
        if (HasAniso(a, s)) {
          for (int k = 0; k < 6; k++) EXPECT_NEAR(t.aniso_[k], s.aniso_[k], 1e-5) << k;
        } else {
          // Every record holds a U; an unknown one is the refinement's
          // starting value 0.05.
          double us, ut;
          const bool known = KnownU(a, s, us);
          ASSERT_TRUE(KnownU(b, t, ut));
          EXPECT_NEAR(ut, known ? us : 0.05, 1e-5);
        }
      }
    }

    // KELMOR: the standard setting of the group, or P 1 with every atom of
    // the cell for operators that the file cannot name; the same cell
    // content either way.
    Write(source, "-o1", Path("kelmor.ins"));
    {
      SceneRef back(Load(Path("kelmor.ins")));
      ASSERT_NE(back.operator->(), nullptr);
      const Crystal &b = *back->phases_[0];
      EXPECT_EQ(CountBySpecies(CellContent(b)), CountBySpecies(cell));
      for (unsigned long i = 0; i < b.sites_.size(); i++) EXPECT_LE(std::string(b.sites_[i]->label_).size(), 4u);
      if (a.cell_.latticeId_ == 0) {
        EXPECT_EQ(b.cell_.spgNumber_, 1);
        ExpectSameCellContent(cell, SitesAsPositions(b), 2e-6);
      } else {
        EXPECT_EQ(b.cell_.spgNumber_, a.cell_.spgNumber_);
        ASSERT_EQ(b.sites_.size(), a.sites_.size());
        for (unsigned long i = 0; i < a.sites_.size(); i++)
          EXPECT_NEAR(b.sites_[i]->occupancy_, a.sites_[i]->occupancy_, 1e-6) << i;
      }
    }

    // The atoms of one cell, one species per position.
    for (const char *out : {"out.vasp", "CONFIG.config"}) {
      SCOPED_TRACE(out);
      Write(source, "-o", Path(out));
      SceneRef back(Load(Path(out)));
      ASSERT_NE(back.operator->(), nullptr);
      ExpectSameCellContent(cell, SitesAsPositions(*back->phases_[0]), 2e-6);
    }
    // XTL: each atom of the cell once, no lattice translates beside it.
    Write(source, "-o", Path("out.xtl"));
    {
      SceneRef back(Load(Path("out.xtl")));
      ASSERT_NE(back.operator->(), nullptr);
      ExpectSameCellContent(cell, SitesAsPositions(*back->phases_[0]), 2e-6);
    }
  }
}

// The SHELX files of every real CIF, as cctbx read them when
// tools/checks/shelx_writer_vs_cctbx.py wrote them through the batch road: cctbx
// reads each file (none is refused), and this program reads each back as
// cctbx does: the same group, cell, scatterers, occupancies and U values (a
// site without a known U holds the refinement's starting value 0.05 in both).
TEST_F(WritersRoundTrip, ShelxFilesReadBackAsCctbxReadsThem) {
  const Fixture ref(std::string(NORIX_TEST_DATA_DIR) + "formats/shelx_writer_cctbx.txt");
  auto has = [&ref](const std::string &name) {
    try {
      ref[name];
      return true;
    } catch (const std::exception &) {
      return false;
    }
  };
  std::vector<std::string> files;
  for (const char *folder : {"formats/cif", "formats/writers"})
    for (const auto &entry : std::filesystem::directory_iterator(std::string(NORIX_TEST_DATA_DIR) + folder))
      if (entry.path().extension() == ".cif") files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  int compared = 0;
  for (const std::string &source : files) {
    std::string key = std::filesystem::path(source).stem().string();
    for (char &c : key)
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    SCOPED_TRACE(key);
    EXPECT_FALSE(has(key + "_refused")) << "cctbx refused the SHELX file written from " << source;
    if (!has(key + "_sites")) continue;
    Write(source, "-o", Path("out.ins"));
    SceneRef back(Load(Path("out.ins")));
    ASSERT_NE(back.operator->(), nullptr);
    const Crystal &b = *back->phases_[0];
    const RefMatrix &sites = ref[key + "_sites"], &uaniso = ref[key + "_uaniso"], &cell = ref[key + "_cell"];
    EXPECT_EQ(b.cell_.latticeId_ > 0 ? b.cell_.spgNumber_ : -1,
              b.cell_.latticeId_ > 0 ? static_cast<int>(ref[key + "_sg"][0]) : -1);
    for (int k = 0; k < 6; k++) EXPECT_NEAR(b.cell_.cellParam_[k], cell[k], 1e-5) << k;
    ASSERT_EQ(static_cast<int>(b.sites_.size()), sites.rows);
    for (int i = 0; i < sites.rows; i++) {
      const XSite &t = *b.sites_[static_cast<unsigned long>(i)];
      SCOPED_TRACE(t.label_);
      for (int k = 0; k < 3; k++) EXPECT_NEAR(t.xyz_[k], sites(i, k), 1e-6) << k;
      EXPECT_NEAR(t.occupancy_, sites(i, 3), 1e-5);
      if (HasAniso(b, t)) {
        // cctbx makes the values of a site on a special position obey its
        // symmetry; a file's values do so to their uncertainty (Se1 of
        // COD_7228524: 0.0182(10) and 0.0191(11) on a two-fold axis).
        for (int k = 0; k < 6; k++) EXPECT_NEAR(t.aniso_[k], uaniso(i, k), 1e-4) << k;
      } else {
        double u;
        EXPECT_TRUE(KnownU(b, t, u));
        EXPECT_NEAR(u, sites(i, 4), 1e-5);
      }
    }
    compared++;
  }
  EXPECT_GE(compared, 40);
}

}  // namespace

// Every structure writer writes UTF-8 and numbers as the values they stand
// for. A title cut to the length a format allows (38 bytes in a CIF, 80 in
// a POSCAR, an XTL or a CONFIG file, 72, 79, 60 or 25 in others) is cut
// between two characters, whichever byte the cut falls on; a coordinate of
// 0 that a computation left as -4.7e-18, and Cartesian coordinates that
// come out as -1e-16, are written as 0, not "-0.000000" or with the
// twenty decimals of the noise.
TEST_F(WritersRoundTrip, WrittenFilesAreUtf8WithoutNoise) {
  struct Writer {
    int id, option;
    const char *file;
  } writers[] = {
      {EXPORT_CIF, 0, "out.cif"},     {EXPORT_SHELX, 0, "out.ins"},    {EXPORT_KELMOR, 1, "kelmor.ins"},
      {EXPORT_XYZ, 0, "out.xyz"},     {EXPORT_CC1, 0, "out.cc1"},      {EXPORT_CONFIG, 0, "CONFIG"},
      {EXPORT_PME, 0, "out.pme"},     {EXPORT_STIN, 0, "out.stin"},    {EXPORT_VASP_ALL, 0, "out.p1"},
      {EXPORT_VASP, 0, "POSCAR"},     {EXPORT_VASP, 1, "POSCAR.cart"}, {EXPORT_XTL, 0, "out.xtl"},
      {EXPORT_TXT, 0, "sites.txt"},   {EXPORT_STRUC, 0, "out.struc"},  {EXPORT_COORD, 0, "out.in"},
      {EXPORT_COORD_CORE, 0, "out.gin"}, {EXPORT_PDB, 0, "out.pdb"},
  };
  // Two-byte characters from the first byte on, and from the second: every
  // cut at an odd and at an even byte splits one of the two titles.
  std::string even, odd = "a";
  for (int k = 0; k < 60; k++) even += "\xC3\xBC", odd += "\xC3\xBC";
  // The first negative zero ("-0.000") of a text, and the first number of
  // twelve or more decimals; empty when there is none.
  auto negativeZero = [](const std::string &t) {
    for (size_t p = t.find("-0."); p != std::string::npos; p = t.find("-0.", p + 1)) {
      size_t e = p + 3;
      while (e < t.size() && t[e] == '0') e++;
      if (e == t.size() || !std::isdigit(static_cast<unsigned char>(t[e]))) return t.substr(p, e - p);
    }
    return std::string();
  };
  auto noise = [](const std::string &t) {
    for (size_t p = t.find('.'); p != std::string::npos; p = t.find('.', p + 1)) {
      size_t e = p + 1;
      while (e < t.size() && std::isdigit(static_cast<unsigned char>(t[e]))) e++;
      if (e - p - 1 >= 12) return t.substr(p, e - p);
    }
    return std::string();
  };
  const std::string keep = defParam.templatePath_;
  defParam.templatePath_ = std::string(NORIX_DATA_DIR) + "template.ins";
  for (const std::string &title : {even, odd}) {
    SceneRef scene;
    Crystal *phase = new Crystal(3);
    phase->title_ = title;
    const float p[6] = {4.0f, 4.0f, 6.0f, 90.0f, 90.0f, 120.0f};
    for (int i = 0; i < 6; i++) phase->cell_.cellParam_[i] = p[i];
    phase->sites_.add(MakeSite("Na1", "Na", -4.6642167e-18f, 1.7e-12f, 0.25f));
    // In a hexagonal cell, x of (1/3, 2/3, z) is a/3 - a/3: noise about 0.
    phase->sites_.add(MakeSite("Cl1", "Cl", 1.0f / 3.0f, 2.0f / 3.0f, 0.5f));
    // A label whose fourth byte is the first of a character (the PDB name
    // field holds four bytes).
    phase->sites_.add(MakeSite("a\xC3\xBC\xC3\xBC", "Na", 0.5f, 0.5f, 0.0f));
    scene->phases_.add(phase);
    cmdtest::Prepare(*scene);
    for (const Writer &w : writers) {
      SCOPED_TRACE(std::string(w.file) + (title == even ? " (even)" : " (odd)"));
      {
        OutputCapture quiet;
        // The TORVE input asks for its radius and range.
        OutputCapture::answers() = {"1.5", "2.5"};
        ASSERT_TRUE(export_data(w.id, w.option, Path(w.file), *scene, 0));
      }
      const std::string text = ReadText(Path(w.file));
      EXPECT_TRUE(IsUtf8(text)) << text.substr(0, 200);
      EXPECT_EQ(negativeZero(text), "") << text;
      EXPECT_EQ(noise(text), "") << text;
    }
  }
  defParam.templatePath_ = keep;
}


// A POSCAR of the older layout that names none of its species: each gets a
// name of its own (X1, X2), which every writer whose files this program
// reads writes so that it reads back: two species, not one, and the same
// atoms in each.
TEST_F(WritersRoundTrip, UnnamedSpeciesStayApartThroughEveryWriter) {
  const std::string source =
      dir_.Write("two.vasp", "two unnamed\n1.0\n4 0 0\n0 4 0\n0 0 4\n2 1\nDirect\n0 0 0\n0.5 0.5 0\n0.5 0.5 0.5\n");
  struct Writer {
    const char *word, *file;
    bool cell;  // one cell's atoms (else every drawn atom)
  } writers[] = {
      {"-o", "out.cif", true},  {"-o", "out.vasp", true},      {"-o", "out.xtl", true},
      {"-o", "out.pdb", true},  {"-o", "CONFIG.config", true}, {"-o", "out.ins", true},
      {"-o1", "kelmor.ins", true}, {"-o", "out.xyz", false},   {"-o", "out.cc1", false},
  };
  for (const Writer &w : writers) {
    SCOPED_TRACE(w.file);
    Write(source, w.word, Path(w.file));
    SceneRef back(Load(Path(w.file)));
    ASSERT_NE(back.operator->(), nullptr);
    std::map<std::string, int> count;
    for (unsigned long i = 0; i < back->phases_[0]->sites_.size(); i++) count[back->phases_[0]->sites_[i]->symbol_]++;
    ASSERT_EQ(count.size(), 2u);
    for (const auto &c : count) EXPECT_TRUE(c.first == "X1" || c.first == "X2") << c.first;
    if (w.cell) {
      EXPECT_EQ(count["X1"], 2);
      EXPECT_EQ(count["X2"], 1);
    } else {
      // Labels made from the symbols number on from the symbol's own
      // digit: X11 .. X110, not X11, X112, X1113, ...
      for (unsigned long i = 0; i < back->phases_[0]->sites_.size(); i++)
        EXPECT_LE(std::strlen(back->phases_[0]->sites_[i]->label_), 4u) << back->phases_[0]->sites_[i]->label_;
    }
  }
}

// Values the model keeps in single precision are written with the digits
// they hold (seven significant ones, counted from the units place below
// 1), not with those of their binary form: 1/12 is 0.0833333, not
// 0.083333336, an angle of 60 computed as 60.000004 is 60, B = 49.05 is
// not 49.049999, and a coordinate of 0 computed as -2.1e-8 is 0.
TEST_F(WritersRoundTrip, NumbersHaveTheDigitsTheModelHolds) {
  struct Writer {
    int id, option;
    const char *file;
  } writers[] = {
      {EXPORT_CIF, 0, "out.cif"},   {EXPORT_SHELX, 0, "out.ins"},    {EXPORT_XYZ, 0, "out.xyz"},
      {EXPORT_CC1, 0, "out.cc1"},   {EXPORT_CONFIG, 0, "CONFIG"},    {EXPORT_VASP_ALL, 0, "out.p1"},
      {EXPORT_VASP, 0, "POSCAR"},   {EXPORT_VASP, 1, "POSCAR.cart"}, {EXPORT_XTL, 0, "out.xtl"},
      {EXPORT_PDB, 0, "out.pdb"},   {EXPORT_STIN, 0, "out.stin"},    {EXPORT_TXT, 0, "sites.txt"},
      {EXPORT_STRUC, 0, "out.struc"}, {EXPORT_COORD, 0, "out.in"},
  };
  SceneRef scene;
  Crystal *phase = new Crystal(3);
  phase->title_ = "digits";
  const float p[6] = {11.565f, 11.565f, 7.0f, 90.0f, 90.0f, 60.000004f};
  for (int i = 0; i < 6; i++) phase->cell_.cellParam_[i] = p[i];
  phase->sites_.add(MakeSite("Na1", "Na", 1.0f / 12.0f, 1.0f / 3.0f, -2.1e-8f));
  phase->sites_.add(MakeSite("Cl1", "Cl", 0.5f, 0.875f, 0.25f));
  phase->isoIsB_ = 1;
  for (unsigned long i = 0; i < phase->sites_.size(); i++) phase->sites_[i]->isoDisp_ = 49.05f;
  scene->phases_.add(phase);
  cmdtest::Prepare(*scene);
  for (const Writer &w : writers) {
    SCOPED_TRACE(w.file);
    {
      OutputCapture quiet;
      ASSERT_TRUE(export_data(w.id, w.option, Path(w.file), *scene, 0));
    }
    const std::string text = ReadText(Path(w.file));
    for (const char *binary : {"083333336", "33333334", "60.000004", "49.049999", "0.000000021", "-0.000000",
                               "11.5649995", "11.56499", "8749999"})
      EXPECT_EQ(text.find(binary), std::string::npos) << binary << "\n" << text;
  }
  const std::string cif = ReadText(Path("out.cif"));
  for (const char *stored : {" 0.0833333 ", " 0.3333333 ", " 49.050000 ", "_cell_angle_gamma                      60.00000\n"})
    EXPECT_NE(cif.find(stored), std::string::npos) << stored << "\n" << cif;
  const std::string poscar = ReadText(Path("POSCAR"));
  EXPECT_NE(poscar.find("11.5650000000"), std::string::npos) << poscar;
  EXPECT_NE(ReadText(Path("out.xtl")).find(" 60.000000\n"), std::string::npos) << ReadText(Path("out.xtl"));
}

// Whether a line of the messages names a label and, after it, what it
// became ("site 2: O'1 -> O1", "\"Na 1\" -> \"Na_1\"").
bool Renamed(const std::string &said, const std::string &was, const std::string &now) {
  size_t begin = 0;
  while (begin < said.size()) {
    size_t end = said.find('\n', begin);
    if (end == std::string::npos) end = said.size();
    const std::string line = said.substr(begin, end - begin);
    const size_t at = line.find(was), arrow = line.find(" -> ", at == std::string::npos ? 0 : at);
    if (at != std::string::npos && arrow != std::string::npos && line.find(now, arrow) != std::string::npos)
      return true;
    begin = end + 1;
  }
  return false;
}

// A document of awkward text through every structure writer that this
// program reads back, and the native file: labels with a blank, a quote, a
// "#", letters beyond ASCII, and two of ten characters that were one label
// each until the label field cut them; titles with quotes, a leading ";"
// and three quotes in a row; a site whose U11 no file gave. Each file reads
// back with the same cell and sites, the unknown value unknown where the
// format can say so, and every label that comes back changed was named in
// a message of the writer or the reader.
TEST_F(WritersRoundTrip, AwkwardTextReadsBackAsWritten) {
  // kOutside: input of an outside program, which this program does not
  // read; its rows are read word by word.
  enum Kind { kSites, kCellAtoms, kMolecule, kOutside };
  struct Writer {
    int id, option;
    const char *file;
    Kind kind;
    // Labels: 0 none (symbols or names of its own), 1 labels, 2 labels
    // that are unique (the file refers to sites by label).
    int labels;
  } writers[] = {
      {EXPORT_NATIVE, 0, "out.norix", kSites, 1},     {EXPORT_CIF, 0, "out.cif", kSites, 2},
      {EXPORT_SHELX, 0, "out.ins", kSites, 2},        {EXPORT_KELMOR, 1, "kelmor.ins", kSites, 2},
      {EXPORT_PDB, 0, "out.pdb", kCellAtoms, 1},      {EXPORT_VASP, 0, "out.vasp", kCellAtoms, 0},
      {EXPORT_CONFIG, 0, "CONFIG.config", kCellAtoms, 0}, {EXPORT_XTL, 0, "out.xtl", kCellAtoms, 0},
      {EXPORT_XYZ, 0, "out.xyz", kMolecule, 0},       {EXPORT_CC1, 0, "out.cc1", kMolecule, 0},
      {EXPORT_PME, 0, "out.pme", kOutside, 0},        {EXPORT_STIN, 0, "out.stin", kOutside, 0},
      {EXPORT_VASP_ALL, 0, "out.p1", kOutside, 0},    {EXPORT_STRUC, 0, "out.struc", kOutside, 0},
  };
  const char *const titles[] = {"''@ 2240189.res", ";led by a semicolon", "it's \"quoted\" '''thrice'''"};
  const std::string keep = defParam.templatePath_;
  defParam.templatePath_ = std::string(NORIX_DATA_DIR) + "template.ins";
  for (const char *title : titles) {
    SceneRef scene;
    Crystal *phase = new Crystal(3);
    phase->title_ = title;
    const float p[6] = {5.0f, 6.0f, 7.0f, 90.0f, 90.0f, 90.0f};
    for (int i = 0; i < 6; i++) phase->cell_.cellParam_[i] = p[i];
    phase->sites_.add(MakeSite("Na 1", "Na", 0.1f, 0.2f, 0.3f));
    phase->sites_.add(MakeSite("O'1", "O", 0.4f, 0.15f, 0.35f));
    phase->sites_.add(MakeSite("Cl#1", "Cl", 0.6f, 0.7f, 0.2f));
    phase->sites_.add(MakeSite("F\xC3\xA9\xC3\xBC", "Fe", 0.8f, 0.3f, 0.6f));
    phase->sites_.add(MakeSite("KaliumSite1", "K", 0.25f, 0.55f, 0.75f));
    phase->sites_.add(MakeSite("KaliumSite2", "K", 0.35f, 0.85f, 0.45f));
    phase->sites_.add(MakeSite("\"S\"", "S", 0.55f, 0.45f, 0.85f));
    phase->anisoPresent_ = 1;
    XSite &unknownU11 = *phase->sites_[0];
    const float u[6] = {0.0f, 0.02f, 0.03f, 0.001f, 0.0f, 0.0f};
    std::memcpy(unknownU11.aniso_, u, sizeof u);
    ReadForm forms[6];
    forms[0] = ReadForm::NotGiven();
    unknownU11.anisoForm_.Assign(forms);
    for (unsigned long i = 1; i < phase->sites_.size(); i++) phase->sites_[i]->isoDisp_ = 0.01f * i;
    scene->phases_.add(phase);
    cmdtest::Prepare(*scene);
    const Crystal &a = *scene->phases_[0];
    ASSERT_STREQ(a.sites_[4]->label_, "KaliumSite");
    ASSERT_STREQ(a.sites_[5]->label_, "KaliumSite");
    for (const Writer &w : writers) {
      SCOPED_TRACE(std::string(w.file) + " / " + title);
      std::string said;
      Scene *loaded = nullptr;
      {
        OutputCapture capture;
        // The TORVE input asks for its radius and range.
        OutputCapture::answers() = {"1.5", "2.5"};
        if (w.id == EXPORT_NATIVE) ASSERT_EQ(save_data(Path(w.file), *scene), 1);
        else ASSERT_TRUE(export_data(w.id, w.option, Path(w.file), *scene, 0));
        said = OutputCapture::out() + OutputCapture::err();
        if (w.kind != kOutside) loaded = Load(Path(w.file));
        said += OutputCapture::out() + OutputCapture::err();
      }
      if (w.kind == kOutside) {
        // A label of two words would be two values there.
        const std::string text = ReadText(Path(w.file));
        EXPECT_EQ(text.find("Na 1"), std::string::npos) << text;
        EXPECT_TRUE(Renamed(said, "Na 1", "Na_1")) << said;
        if (w.id == EXPORT_VASP_ALL) {
          // Its line cannot say that U11 is unknown: the site is written
          // isotropic, not with U11 = 0 beside the other five.
          const size_t at = text.find("Na_1");
          ASSERT_NE(at, std::string::npos) << text;
          std::stringstream row(text.substr(at, text.find('\n', at) - at));
          std::vector<std::string> words;
          for (std::string word; row >> word;) words.push_back(word);
          ASSERT_EQ(words.size(), 9u) << text;
          for (size_t k = 3; k < 9; k++) EXPECT_DOUBLE_EQ(std::stod(words[k]), 0.0) << text;
        }
        continue;
      }
      SceneRef back(loaded);
      ASSERT_NE(back.operator->(), nullptr) << ReadText(Path(w.file));
      const Crystal &b = *back->phases_[0];
      const std::string text = ReadText(Path(w.file));
      if (w.kind == kMolecule) {
        ASSERT_EQ(b.sites_.size(), a.atoms_.size()) << text;
        for (unsigned long i = 0; i < b.sites_.size(); i++)
          for (int k = 0; k < 3; k++) EXPECT_NEAR(b.sites_[i]->xyz_[k], a.atoms_[i]->p_[k], 1e-3) << i;
      } else {
        for (int k = 0; k < 6; k++) EXPECT_NEAR(b.cell_.cellParam_[k], a.cell_.cellParam_[k], 1e-5) << k;
      }
      if (w.kind == kCellAtoms) ExpectSameCellContent(SitesAsPositions(a), SitesAsPositions(b), 2e-6);
      if (w.kind == kSites) {
        ASSERT_EQ(b.sites_.size(), a.sites_.size()) << text;
        for (unsigned long i = 0; i < a.sites_.size(); i++) {
          const XSite &s = *a.sites_[i], &t = *b.sites_[i];
          SCOPED_TRACE(s.label_);
          EXPECT_STREQ(t.symbol_, s.symbol_);
          for (int k = 0; k < 3; k++) EXPECT_NEAR(t.xyz_[k], s.xyz_[k], 1e-6) << k;
          double us, ut;
          if (KnownU(a, s, us) && !HasAniso(a, s)) {
            ASSERT_TRUE(KnownU(b, t, ut));
            EXPECT_NEAR(ut, us, 1e-5);
          }
        }
        const XSite &t = *b.sites_[0];
        // The value is unknown where the format can say so; a SHELX or
        // KELMOR record cannot, and holds the site isotropic instead.
        if (w.id == EXPORT_CIF || w.id == EXPORT_NATIVE) {
          EXPECT_TRUE(AnisoValueNotGiven(t, 0)) << text;
          for (int k = 1; k < 6; k++) EXPECT_NEAR(t.aniso_[k], u[k], 1e-6) << k;
          EXPECT_NE(text.find("?"), std::string::npos) << text;
        } else {
          EXPECT_FALSE(HasAniso(b, t)) << text;
        }
      }
      if (w.id == EXPORT_CIF || w.id == EXPORT_NATIVE) {
        EXPECT_EQ(back->phases_[0]->title_, title) << text;
      }
      // Labels that came back changed were named; unique ones stay unique.
      std::vector<std::string> got;
      for (unsigned long i = 0; i < b.sites_.size(); i++) got.push_back(b.sites_[i]->label_);
      if (w.labels > 0) {
        // Each site is one atom here, in the order of the sites.
        ASSERT_EQ(got.size(), a.sites_.size());
        for (unsigned long i = 0; i < got.size(); i++) {
          if (got[i] != a.sites_[i]->label_) {
            EXPECT_TRUE(Renamed(said, a.sites_[i]->label_, got[i]))
                << a.sites_[i]->label_ << " came back as " << got[i] << " unsaid:\n" << said;
          }
        }
        std::sort(got.begin(), got.end());
        if (w.labels == 2) {
          EXPECT_EQ(std::adjacent_find(got.begin(), got.end()), got.end()) << text;
        }
      }
    }
  }
  defParam.templatePath_ = keep;
}
