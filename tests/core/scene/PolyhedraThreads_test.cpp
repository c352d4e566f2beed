// A large build finds the faces of its polyhedra on several threads. Whatever
// the number of threads, the result must be that of one: the same list in
// the same order (decreasing centre index, index_ its place), the same faces
// with the same vertex order and normal bits, the same site flags and the
// atoms' arrowIds_ as they were.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "SceneTestUtil.h"
#include "core/document/Document.h"
#include "core/model/Crystal.h"
#include "core/scene/Polyhedra.h"
#include "core/scene/Scene.h"
#include "support/OutputCapture.h"

namespace {

constexpr unsigned short kInList = 0x800;
constexpr unsigned short kSecondEnd = 0x20;

// What MakePolyhedra reads and writes besides its list: the sites' flags and
// the atoms' arrowIds_. Taken before a build and put back before the next,
// so that every build starts from the same state.
struct SideState {
  std::vector<unsigned short> siteFlags;
  std::vector<std::vector<int>> arrowIds;

  static SideState Of(const Crystal &phase) {
    SideState s;
    for (unsigned long i = 0; i < phase.sites_.size(); i++)
      s.siteFlags.push_back(phase.sites_[i]->flags_);
    for (unsigned long i = 0; i < phase.atoms_.size(); i++)
      s.arrowIds.push_back(phase.atoms_[i]->arrowIds_.ToVector());
    return s;
  }
  void PutBack(Crystal &phase) const {
    for (unsigned long i = 0; i < phase.sites_.size(); i++) phase.sites_[i]->flags_ = siteFlags[i];
    for (unsigned long i = 0; i < phase.atoms_.size(); i++)
      phase.atoms_[i]->arrowIds_ = arrowIds[i];
  }
};

// One build's result: the list and the state it left.
struct Built {
  ObjVector<Polyhedron> polyhedra;
  SideState after;
};

Built BuildOn(Crystal &phase, const SideState &before, int threads) {
  before.PutBack(phase);
  Built b;
  if (threads < 0)
    MakePolyhedra(0, phase.sites_, phase.atoms_, phase.bondSpecs_, b.polyhedra);
  else
    MakePolyhedraOnThreads(0, phase.sites_, phase.atoms_, phase.bondSpecs_, b.polyhedra, threads);
  b.after = SideState::Of(phase);
  return b;
}

// The first difference between two lists, polyhedron by polyhedron. With
// `heldOnce`, every polyhedron and face must be held by its list alone.
::testing::AssertionResult SameList(const ObjVector<Polyhedron> &a,
                                    const ObjVector<Polyhedron> &b, bool heldOnce) {
  if (a.size() != b.size())
    return ::testing::AssertionFailure() << a.size() << " polyhedra against " << b.size();
  for (unsigned long p = 0; p < a.size(); p++) {
    const Polyhedron &x = *a[p], &y = *b[p];
    if (std::make_tuple(x.centre_, x.index_, x.phase_, x.flags_, x.faces_.size()) !=
        std::make_tuple(y.centre_, y.index_, y.phase_, y.flags_, y.faces_.size()))
      return ::testing::AssertionFailure()
             << "polyhedron " << p << ": centre " << x.centre_ << "/" << y.centre_ << ", index "
             << x.index_ << "/" << y.index_ << ", flags " << int(x.flags_) << "/"
             << int(y.flags_) << ", faces " << x.faces_.size() << "/" << y.faces_.size();
    if (heldOnce && y.GetRefCount() != 1)
      return ::testing::AssertionFailure() << "polyhedron " << p << " is held "
                                           << y.GetRefCount() << " times";
    for (unsigned long f = 0; f < x.faces_.size(); f++) {
      const Polyface &u = *x.faces_[f], &v = *y.faces_[f];
      if (u.vertices_ != v.vertices_ || std::memcmp(u.normal_, v.normal_, sizeof u.normal_) ||
          u.depth_ != v.depth_)
        return ::testing::AssertionFailure() << "polyhedron " << p << " face " << f << " differs";
      if (heldOnce && v.GetRefCount() != 1)
        return ::testing::AssertionFailure() << "polyhedron " << p << " face " << f << " is held "
                                             << v.GetRefCount() << " times";
    }
  }
  return ::testing::AssertionSuccess();
}

// Two builds: their lists and the state they left.
::testing::AssertionResult Same(const Built &want, const Built &got) {
  ::testing::AssertionResult lists = SameList(want.polyhedra, got.polyhedra, true);
  if (!lists) return lists;
  if (want.after.siteFlags != got.after.siteFlags)
    return ::testing::AssertionFailure() << "site flags differ";
  for (size_t i = 0; i < want.after.arrowIds.size(); i++)
    if (want.after.arrowIds[i] != got.after.arrowIds[i])
      return ::testing::AssertionFailure() << "atom " << i << " keeps other arrowIds_";
  return ::testing::AssertionSuccess();
}

// A phase of many centres on a grid 2 A apart, whose ligands are shared
// where their places meet (corners of neighbouring octahedra and cubes), in
// a mix of shapes: octahedra, cubes and square pyramids (coplanar ligands
// merged into one face), tetrahedra, square-planar centres (one flat face),
// collinear ligands (no face), puckered squares near the coplanarity
// threshold, and random shells. Some centres list a ligand twice, some name
// themselves (no polyhedron), some sites hide their polyhedra, some atoms are
// the second end of a bond or lack a ligand (no centre).
class GridPhase {
 public:
  explicit GridPhase(int m) : phase_(3), rng_(46) {
    const char *kinds[] = {"oct", "cube", "pyr", "tet", "flat", "line", "pucker", "any"};
    for (const char *k : kinds) {
      for (int hidden = 0; hidden < 2; hidden++) {
        XSite *s = new XSite;
        s->SetLabel((std::string(k) + (hidden ? "h" : "")).c_str());
        s->flags_ = XSite::SHOWN | XSite::OWN_ATOMS | (hidden ? 0 : XSite::POLY_SHOWN);
        phase_.sites_.add(s);
      }
    }
    ligandSite_ = static_cast<int>(phase_.sites_.size());
    phase_.sites_.add(new XSite);
    std::uniform_real_distribution<double> u(-1, 1);
    int cell = 0;
    for (int i = 0; i < m; i++)
      for (int j = 0; j < m; j++)
        for (int k = 0; k < m; k++, cell++) {
          const double c[3] = {2.0 * i, 2.0 * j, 2.0 * k};
          const int kind = static_cast<int>((cell * 7 + i) % 8);
          const int site = 2 * kind + (cell % 5 == 0 ? 1 : 0);
          std::vector<std::array<double, 3>> d;
          switch (kind) {
            case 0:
              d = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
              break;
            case 1:
              for (int q = 0; q < 8; q++) d.push_back({q & 1 ? 1. : -1., q & 2 ? 1. : -1., q & 4 ? 1. : -1.});
              break;
            case 2:
              d = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}};
              break;
            case 3:
              d = {{.6, .6, .6}, {.6, -.6, -.6}, {-.6, .6, -.6}, {-.6, -.6, .6}};
              break;
            case 4:
              d = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
              break;
            case 5:
              d = {{.5, .25, 0}, {-.5, -.25, 0}, {.9, .45, 0}};
              break;
            case 6:  // a square lifted by up to a few 1e-6 A, and an apex
              for (int q = 0; q < 4; q++)
                d.push_back({std::cos(q * M_PI / 2) * .7, std::sin(q * M_PI / 2) * .7,
                             3e-6 * u(rng_)});
              d.push_back({0, 0, -.8});
              break;
            default:
              for (int q = 4 + static_cast<int>(rng_() % 6); q > 0; q--)
                d.push_back({.8 * u(rng_), .8 * u(rng_), .8 * u(rng_)});
              break;
          }
          const int centre = AddAtom(site, c);
          XAtom *a = phase_.atoms_[static_cast<unsigned long>(centre)];
          for (const auto &e : d) {
            const double p[3] = {c[0] + e[0], c[1] + e[1], c[2] + e[2]};
            a->bonded_.push_back(Ligand(p, kind != 0 && kind != 1));
          }
          if (cell % 13 == 3) a->bonded_.back() = a->bonded_.front();  // listed twice
          if (cell % 29 == 7) a->bonded_.back() = centre;               // names itself
          if (cell % 31 == 5) a->flags_ |= kSecondEnd;
          XSite *s = phase_.sites_[static_cast<unsigned long>(site)];
          const long cn = static_cast<long>(a->bonded_.size());
          if (cell % 37 == 11) a->bonded_.pop_back();  // one short of its site's count
          if (cn > s->maxCoordination_) s->maxCoordination_ = cn;
        }
  }

  Crystal phase_;

 private:
  int AddAtom(int site, const double *p) {
    XAtom *a = new XAtom(site);
    for (int t = 0; t < 3; t++) a->p_[t] = static_cast<float>(p[t]);
    a->flags_ = kInList | XSite::SHOWN;
    phase_.atoms_.add(a);
    return static_cast<int>(phase_.atoms_.size()) - 1;
  }

  // The ligand atom at p: shared with earlier centres where `own` is false.
  int Ligand(const double *p, bool own) {
    const auto key = std::make_tuple(std::lround(p[0] * 1e3), std::lround(p[1] * 1e3),
                                     std::lround(p[2] * 1e3));
    if (!own) {
      auto it = shared_.find(key);
      if (it != shared_.end()) return it->second;
    }
    const int a = AddAtom(ligandSite_, p);
    phase_.atoms_[static_cast<unsigned long>(a)]->flags_ |= kSecondEnd;
    if (!own) shared_[key] = a;
    return a;
  }

  int ligandSite_ = 0;
  std::mt19937 rng_;
  std::map<std::tuple<long, long, long>, int> shared_;
};

}  // namespace

TEST(MakePolyhedra, ThreadsBuildWhatOneThreadBuilds) {
  GridPhase grid(15);
  Crystal &phase = grid.phase_;
  const SideState before = SideState::Of(phase);
  const Built one = BuildOn(phase, before, 1);
  // Large enough that MakePolyhedra itself shares the work out.
  ASSERT_GE(one.polyhedra.size(), kPolyhedraThreadedCentres);
  unsigned long faces = 0, merged = 0, flat = 0, bare = 0;
  for (unsigned long p = 0; p < one.polyhedra.size(); p++) {
    const Polyhedron &poly = *one.polyhedra[p];
    faces += poly.faces_.size();
    bare += poly.faces_.empty();
    flat += poly.faces_.size() == 1;
    for (unsigned long f = 0; f < poly.faces_.size(); f++)
      merged += poly.faces_[f]->vertices_.size() > 3;
  }
  // The mix takes every road of the face search.
  EXPECT_GT(merged, 2000u);
  EXPECT_GT(flat, 200u);
  EXPECT_GT(bare, 200u);
  EXPECT_GT(faces, 10000u);
  for (int threads : {-1, 2, 3, 8}) {
    SCOPED_TRACE(threads < 0 ? std::string("as MakePolyhedra chooses")
                             : std::to_string(threads) + " threads");
    EXPECT_TRUE(Same(one, BuildOn(phase, before, threads)));
  }
}

// Real structures built over ranges of a few thousand polyhedra (shared
// corners and edges, twelve-coordinated centres with merged faces), the
// polyhedra then made again on one thread and on several.
class PolyhedraThreadsReal : public scenetest::SceneTestWithShippedStyle {
 protected:
  OutputCapture quiet_;
};

TEST_F(PolyhedraThreadsReal, ThreadsBuildWhatOneThreadBuilds) {
  struct Case {
    const char *file;
    float range[6];
  };
  const Case cases[] = {{"zeolite_clo.cif", {0, 2.5f, 0, 2, 0, 2}},
                        {"gen_cctbx_fd3m_2.cif", {-0.5f, 3, 0, 3, 0.2f, 3}}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    Scene *scene = new Scene(1);
    scene->AddRef();
    scene->filePath_ = std::string(NORIX_TEST_DATA_DIR) + "formats/cif/" + c.file;
    ASSERT_EQ(ReadFile(*scene), 0);
    Crystal &phase = *scene->phases_[0];
    std::memcpy(phase.range_, c.range, sizeof c.range);
    if (phase.bondSpecs_.empty()) phase.AddDefaultBonds();
    for (unsigned long s = 0; s < phase.bondSpecs_.size(); s++)
      phase.bondSpecs_[s]->flags_ |= BondSpec::SHOW_POLY;
    scene->update_atom_type(false);
    scene->CheckElementNo();
    scene->Build(nullptr, 1);
    const SideState before = SideState::Of(phase);
    const Built one = BuildOn(phase, before, 1);
    EXPECT_GE(one.polyhedra.size(), kPolyhedraThreadedCentres);
    // The scene's own build made the same list.
    EXPECT_TRUE(SameList(phase.polyhedra_, one.polyhedra, true));
    for (int threads : {-1, 4})
      EXPECT_TRUE(Same(one, BuildOn(phase, before, threads))) << threads << " threads";
    Object::Release(scene);
  }
}
