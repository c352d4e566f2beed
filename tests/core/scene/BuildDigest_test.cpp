// The scene build of real structures, pinned: every CIF of
// tests/data/formats/cif/ read through the dispatcher and built over two
// drawing ranges with the default bond rules as they are and with every
// rule set to each boundary mode (polyhedra shown). The sites' bookkeeping, the atoms, bonds
// and polyhedra (lists, order, flags, counts) go into one digest per build,
// compared exactly with tests/data/scene/build_digests.txt; the atoms'
// positions and the bond lengths into two sums per phase, compared within
// 1e-5 A a term. Positions are computed in single precision through BLAS,
// whose kernels (chosen for the processor at run time) differ in the last
// bits, a few 1e-6 A: no rounding of each value to a grid is the same on
// every processor, while the sums move by no more than that. The pins go
// back to the build before its speed work; any change of what is built
// shows up here.
//
// NORIX_WRITE_BUILD_DIGESTS=<file> writes the current digests to <file>
// instead of comparing (for a deliberate change of the results).
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/document/DefaultParam.h"
#include "core/document/Document.h"
#include "core/model/Crystal.h"
#include "core/model/IsoNotGiven.h"
#include "core/model/SpaceGroupTestUtil.h"
#include "core/scene/Scene.h"
#include "SceneTestUtil.h"
#include "support/OutputCapture.h"
#include "support/ShippedElements.h"

namespace {

class Digest {
 public:
  void Add(int64_t v) {
    for (int i = 0; i < 8; i++) {
      h_ ^= static_cast<uint64_t>(v >> (8 * i)) & 0xff;
      h_ *= 0x100000001b3ULL;
    }
  }
  // Lengths and positions to a fixed grid: the digest does not depend on
  // the last bits that another processor's arithmetic may give.
  void Add(double v, double step) { Add(static_cast<int64_t>(std::llround(v / step))); }
  uint64_t Value() const { return h_; }

 private:
  uint64_t h_ = 0xcbf29ce484222325ULL;
};

// Sums of what the processor's arithmetic may move in the last bits.
struct Measures {
  double positions = 0.0;  // over the atoms, x + y + z
  double lengths = 0.0;    // over the bonds
  long terms = 0;          // atoms plus bonds
};

uint64_t PhaseDigest(const Crystal &phase, Measures &m) {
  Digest d;
  for (unsigned long i = 0; i < phase.sites_.size(); i++) {
    const XSite &s = *phase.sites_[i];
    d.Add(s.multiplicity_);
    d.Add(s.nextShared_);
    // Whether the file gave an isotropic value is no result of the build.
    d.Add(static_cast<unsigned short>(s.flags_ & ~kSiteIsoNotGiven));
    d.Add(s.wyckoff_);
    d.Add(static_cast<int64_t>(s.siteOps_.size()));
    for (int op : s.siteOps_) d.Add(op);
    for (int k = 0; k < 3; k++) d.Add(s.xyz_[k], 1e-6);
  }
  d.Add(static_cast<int64_t>(phase.atoms_.size()));
  for (unsigned long i = 0; i < phase.atoms_.size(); i++) {
    const XAtom &a = *phase.atoms_[i];
    d.Add(a.site_);
    d.Add(a.op_);
    d.Add(a.count_);
    d.Add(a.flags_);
    for (int k = 0; k < 3; k++) d.Add(a.trans_[k]);
    for (int k = 0; k < 3; k++) m.positions += a.p_[k];
    m.terms++;
    d.Add(static_cast<int64_t>(a.bonded_.size()));
    for (int b : a.bonded_) d.Add(b);
  }
  d.Add(static_cast<int64_t>(phase.bonds_.size()));
  for (unsigned long i = 0; i < phase.bonds_.size(); i++) {
    const Bond &b = *phase.bonds_[i];
    d.Add(b.atom1_);
    d.Add(b.atom2_);
    d.Add(b.spec_);
    d.Add(b.flags_);
    m.lengths += b.length_;
    m.terms++;
  }
  d.Add(static_cast<int64_t>(phase.polyhedra_.size()));
  for (unsigned long i = 0; i < phase.polyhedra_.size(); i++) {
    const Polyhedron &p = *phase.polyhedra_[i];
    d.Add(p.centre_);
    d.Add(p.index_);
    d.Add(p.flags_);
    d.Add(static_cast<int64_t>(p.faces_.size()));
    for (unsigned long f = 0; f < p.faces_.size(); f++) {
      const Polyface &face = *p.faces_[f];
      d.Add(static_cast<int64_t>(face.vertices_.size()));
      for (int v : face.vertices_) d.Add(v);
    }
  }
  d.Add(static_cast<int64_t>(phase.bondSpecs_.size()));
  for (unsigned long i = 0; i < phase.bondSpecs_.size(); i++) {
    const BondSpec &s = *phase.bondSpecs_[i];
    d.Add(s.boundaryMode_);
    d.Add(s.flags_);
    d.Add(s.maxLength_, 1e-4);
  }
  return d.Value();
}

struct Variant {
  const char *name;
  int boundaryMode;  // -1: the rules as read
  bool everyRange;   // else on the unit range only
};
const Variant kVariants[] = {
    {"read", -1, true}, {"mode0", 0, false}, {"mode1", 1, true}, {"mode2", 2, false}};

// The files built with recursive search (boundary mode 2) too: those whose
// framework stays small (in the others it grows 3.5 cells beyond the range).
const char *const kRecursiveFiles[] = {
    "CCDC_1446529_Pm-3m.cif", "LaCl3.cif",          "ReS2.cif",
    "cu3182sup1.cif",         "gen_ase_mgo_hex.cif", "gen_ase_si.cif",
    "gen_cctbx_p31_2_1.cif",  "gen_cctbx_r3m_h.cif", "gen_pymatgen_graphite.cif",
    "thpp.cif"};

struct RangeCase {
  const char *name;
  float range[6];
};
const RangeCase kRanges[] = {{"unit", {0, 1, 0, 1, 0, 1}},
                             {"odd", {0.2f, 2.3f, -0.7f, 0.4f, 0.0f, 1.0f}}};

class BuildDigest : public scenetest::SceneTestWithShippedStyle {
 protected:
  void SetUp() override {
    SceneTestWithShippedStyle::SetUp();
    ASSERT_FALSE(defParam.bondSpecs_.empty());
  }
  OutputCapture quiet_;
};

// One line per build: file, range, variant, atoms, bonds, polyhedra and the
// digest of every phase in hex; after a '|', the terms and the two sums of
// every phase.
std::string BuildLine(const std::string &name, const RangeCase &range, const Variant &variant,
                      bool &read) {
  Scene *scene = new Scene(1);
  scene->AddRef();
  scene->filePath_ = std::string(NORIX_TEST_DATA_DIR) + "formats/cif/" + name;
  read = ReadFile(*scene) == 0;
  std::ostringstream line;
  if (read) {
    for (unsigned long p = 0; p < scene->phases_.size(); p++) {
      Crystal &phase = *scene->phases_[p];
      std::memcpy(phase.range_, range.range, sizeof range.range);
      if (phase.bondSpecs_.empty()) phase.AddDefaultBonds();
      if (variant.boundaryMode < 0) continue;
      for (unsigned long s = 0; s < phase.bondSpecs_.size(); s++) {
        phase.bondSpecs_[s]->boundaryMode_ = variant.boundaryMode;
        phase.bondSpecs_[s]->flags_ |= BondSpec::SHOW_POLY;
      }
    }
    scene->update_atom_type(false);
    scene->CheckElementNo();
    scene->Build(nullptr, 1);
    line << name << ' ' << range.name << ' ' << variant.name << ' ' << scene->atomCount_ << ' '
         << scene->bondCount_ << ' ' << scene->polyhedronCount_;
    std::vector<Measures> measures(scene->phases_.size());
    for (unsigned long p = 0; p < scene->phases_.size(); p++)
      line << ' ' << std::hex << PhaseDigest(*scene->phases_[p], measures[p]) << std::dec;
    line << " |";
    char sums[96];
    for (const Measures &m : measures) {
      std::snprintf(sums, sizeof sums, " %ld %.4f %.4f", m.terms, m.positions, m.lengths);
      line << sums;
    }
  }
  Object::Release(scene);
  return line.str();
}

// The part before '|' alike; after it the same terms and sums within
// 1e-5 A a term.
void ExpectSameBuild(const std::string &pinned, const std::string &line) {
  const size_t a = pinned.find(" |"), b = line.find(" |");
  ASSERT_NE(a, std::string::npos) << pinned;
  ASSERT_NE(b, std::string::npos) << line;
  EXPECT_EQ(pinned.substr(0, a), line.substr(0, b));
  std::istringstream was(pinned.substr(a + 2)), is(line.substr(b + 2));
  long terms = 0, now = 0;
  double w = 0.0, v = 0.0;
  while (was >> terms) {
    ASSERT_TRUE(is >> now) << line;
    EXPECT_EQ(terms, now) << line;
    for (int k = 0; k < 2; k++) {
      ASSERT_TRUE(was >> w && is >> v) << line;
      EXPECT_NEAR(w, v, 1e-5 * static_cast<double>(terms) + 1e-4)
          << (k == 0 ? "positions of " : "bond lengths of ") << line;
    }
  }
  EXPECT_FALSE(is >> now) << line;
}

TEST_F(BuildDigest, RealStructuresBuildAsPinned) {
  std::vector<std::string> names;
  for (const auto &e : std::filesystem::directory_iterator(std::string(NORIX_TEST_DATA_DIR) +
                                                           "formats/cif/"))
    if (e.path().extension() == ".cif") names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  ASSERT_GT(names.size(), 20u);

  std::vector<std::string> lines;
  for (const std::string &name : names)
    for (const RangeCase &range : kRanges)
      for (const Variant &variant : kVariants) {
        if (!variant.everyRange && &range != &kRanges[0]) continue;
        if (variant.boundaryMode == 2 &&
            std::find(std::begin(kRecursiveFiles), std::end(kRecursiveFiles), name) ==
                std::end(kRecursiveFiles))
          continue;
        bool read = false;
        const std::string line = BuildLine(name, range, variant, read);
        if (!read) break;  // files that are not meant to read
        lines.push_back(line);
      }
  ASSERT_GT(lines.size(), 100u);

  if (const char *out = std::getenv("NORIX_WRITE_BUILD_DIGESTS")) {
    std::ofstream f(out);
    f << "# file range variant atoms bonds polyhedra digest-per-phase | per phase: terms, "
         "sum of positions, sum of bond lengths "
         "(tests/core/scene/BuildDigest_test.cpp)\n";
    for (const std::string &l : lines) f << l << '\n';
    ASSERT_TRUE(f.good());
    return;
  }
  std::ifstream in(std::string(NORIX_TEST_DATA_DIR) + "scene/build_digests.txt");
  ASSERT_TRUE(in.good());
  std::map<std::string, std::string> pinned;
  std::string l;
  while (std::getline(in, l)) {
    if (l.empty() || l[0] == '#') continue;
    std::istringstream w(l);
    std::string file, range, variant;
    w >> file >> range >> variant;
    pinned[file + ' ' + range + ' ' + variant] = l;
  }
  EXPECT_EQ(pinned.size(), lines.size());
  for (const std::string &line : lines) {
    std::istringstream w(line);
    std::string file, range, variant;
    w >> file >> range >> variant;
    const auto it = pinned.find(file + ' ' + range + ' ' + variant);
    ASSERT_NE(it, pinned.end()) << line;
    ExpectSameBuild(it->second, line);
  }
}

// A build of many atoms collects the atoms its bond scans meet on several
// threads, a block of scans at a time: the result is the same, atom for
// atom and bond for bond, as on one thread. Wide ranges of small cells make
// thousands of scans, with cells added at the range's edges and atoms
// outside the range shown by the boundary modes.
TEST_F(BuildDigest, ThreadedBondScansBuildAsOneThread) {
  const RangeCase wide = {"wide", {-2.5f, 6.5f, -1.0f, 7.0f, 0.0f, 8.5f}};
  const int before = omp_get_max_threads();
  for (const char *name : {"ReS2.cif", "gen_pymatgen_corundum.cif", "thpp.cif", "gen_pymatgen_rutile.cif",
                           "COD_1540955_aP16.cif"})
    for (const Variant &variant : kVariants) {
      if (variant.boundaryMode == 2) continue;
      bool read = false;
      omp_set_num_threads(1);
      const std::string one = BuildLine(name, wide, variant, read);
      ASSERT_TRUE(read) << name;
      omp_set_num_threads(4);
      const std::string four = BuildLine(name, wide, variant, read);
      omp_set_num_threads(before);
      EXPECT_EQ(one, four) << name << ' ' << variant.name;
      std::istringstream w(one);
      std::string file, range, var;
      long atoms = 0;
      w >> file >> range >> var >> atoms;
      EXPECT_GT(atoms, 2048) << one;  // enough scans for several threads
    }
}

}  // namespace
