#include "core/scene/Polyhedra.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "core/model/Crystal.h"
#include "support/OutputCapture.h"

namespace {

// Atom flags written by the build and the bond search.
constexpr unsigned short kInList = 0x800;
constexpr unsigned short kHasBond = 0x4;
constexpr unsigned short kFirstEnd = 0x10;
constexpr unsigned short kSecondEnd = 0x20;

// A phase filled the way the atom generation and the bond search leave it:
// atoms in the list carry flag 0x800 and their search bin as the first
// arrowIds_ entry; a bond made by a rule with polyhedra shown gives the
// first end (the centre) flag 0x4 and the second end (the ligand) 0x4 | 0x20,
// appends each atom to the other's bonded_ list and adds a Bond.
class PhaseBuilder {
 public:
  PhaseBuilder() : phase_(3) {}

  int AddSite(const char *label, const char *symbol) {
    XSite *s = new XSite;
    s->SetLabel(label);
    s->SetSymbol(symbol);
    s->flags_ = XSite::SHOWN | XSite::POLY_SHOWN | XSite::OWN_ATOMS;
    phase_.sites_.add(s);
    return static_cast<int>(phase_.sites_.size()) - 1;
  }

  int AddAtom(int site, double x, double y, double z) {
    XAtom *a = new XAtom(site);
    a->p_[0] = static_cast<float>(x);
    a->p_[1] = static_cast<float>(y);
    a->p_[2] = static_cast<float>(z);
    a->flags_ = kInList | XSite::SHOWN;
    a->arrowIds_.push_back(4000 + static_cast<int>(phase_.atoms_.size()));  // search bin
    phase_.atoms_.add(a);
    return static_cast<int>(phase_.atoms_.size()) - 1;
  }

  void AddBond(int centre, int ligand) {
    XAtom *a = phase_.atoms_[centre], *b = phase_.atoms_[ligand];
    a->flags_ |= kHasBond;
    b->flags_ |= kHasBond | kSecondEnd;
    a->bonded_.push_back(ligand);
    b->bonded_.push_back(centre);
    a->count_++;
    b->count_++;
    Bond *bond = new Bond;
    bond->atom1_ = centre;
    bond->atom2_ = ligand;
    bond->spec_ = 0;
    bond->flags_ = Bond::SHOWN | Bond::SPANS_POLY;
    double d2 = 0;
    for (int t = 0; t < 3; t++) d2 += std::pow(b->p_[t] - a->p_[t], 2);
    bond->length_ = std::sqrt(d2);
    phase_.bonds_.add(bond);
    XSite *s = phase_.sites_[a->site_];
    if (static_cast<long>(a->bonded_.size()) > s->maxCoordination_) {
      s->maxCoordination_ = static_cast<long>(a->bonded_.size());
      s->flags_ |= XSite::BOND_RESULT_1;
    }
  }

  void Make(unsigned long phaseIndex = 0) {
    MakePolyhedra(phaseIndex, phase_.sites_, phase_.atoms_, phase_.bondSpecs_,
                  phase_.polyhedra_);
  }

  Crystal phase_;
};

struct Face {
  double n[3];
  std::vector<int> verts;  // vertex numbers, counter-clockwise from outside
};

struct HullCase {
  std::string name;
  std::vector<std::array<double, 3>> p;  // centre, then ligands 1..c
  double volume = 0;
  std::vector<Face> faces;
  bool Flat() const { return volume == 0.0 && faces.size() == 1; }
};

// Reads tests/data/scene/polyhedra_hulls.txt (tools/fixtures/make_polyhedra_fixture.py).
std::vector<HullCase> LoadHulls() {
  std::ifstream in(std::string(NORIX_TEST_DATA_DIR) + "scene/polyhedra_hulls.txt");
  EXPECT_TRUE(in.good());
  std::vector<HullCase> cases;
  std::string word;
  while (in >> word) {
    if (word[0] == '#') {
      std::getline(in, word);
      continue;
    }
    if (word != "case") {
      ADD_FAILURE() << "unexpected word " << word;
      break;
    }
    HullCase c;
    int cn = 0, nf = 0;
    in >> c.name >> cn;
    for (int v = 0; v <= cn; v++) {
      std::array<double, 3> q;
      in >> word >> q[0] >> q[1] >> q[2];
      c.p.push_back(q);
    }
    in >> word >> c.volume >> word >> nf;
    for (int f = 0; f < nf; f++) {
      Face face;
      int k = 0;
      in >> word >> face.n[0] >> face.n[1] >> face.n[2] >> k;
      face.verts.resize(k);
      for (int &v : face.verts) in >> v;
      c.faces.push_back(face);
    }
    in >> word;
    EXPECT_EQ(word, "end");
    cases.push_back(c);
  }
  EXPECT_FALSE(cases.empty());
  return cases;
}

// True when b is a rotation of a.
bool SameCycle(const std::vector<int> &a, const std::vector<int> &b) {
  if (a.size() != b.size()) return false;
  for (size_t s = 0; s < a.size(); s++) {
    bool same = true;
    for (size_t i = 0; i < a.size() && same; i++) same = a[i] == b[(i + s) % b.size()];
    if (same) return true;
  }
  return false;
}

// Volume enclosed by the faces: fans from each face's first vertex to an
// inner point, signed so that outward normals with counter-clockwise vertex
// order give a positive volume.
double EnclosedVolume(const Polyhedron &poly, const ObjVector<XAtom> &atoms) {
  double r[3] = {0, 0, 0};
  int n = 0;
  for (unsigned long f = 0; f < poly.faces_.size(); f++)
    for (int a : poly.faces_[f]->vertices_) {
      for (int t = 0; t < 3; t++) r[t] += atoms[a]->p_[t];
      n++;
    }
  for (double &x : r) x /= n;
  double vol = 0;
  for (unsigned long f = 0; f < poly.faces_.size(); f++) {
    const FaceVertices &v = poly.faces_[f]->vertices_;
    for (size_t k = 1; k + 1 < v.size(); k++) {
      double a[3], b[3], c[3];
      for (int t = 0; t < 3; t++) {
        a[t] = atoms[v[0]]->p_[t] - r[t];
        b[t] = atoms[v[k]]->p_[t] - r[t];
        c[t] = atoms[v[k + 1]]->p_[t] - r[t];
      }
      vol += (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
              a[2] * (b[0] * c[1] - b[1] * c[0])) /
             6.0;
    }
  }
  return vol;
}

// One shell of the fixture as a phase: the ligands first, in reverse order,
// then the centre, then an unbonded atom of a third site. Returns the centre's
// index; ligand v (1-based, as in the fixture) is atom c - v.
int BuildShell(PhaseBuilder &b, const HullCase &hc) {
  int metal = b.AddSite("Ti1", "Ti");
  int oxygen = b.AddSite("O1", "O");
  int other = b.AddSite("Na1", "Na");
  const int c = static_cast<int>(hc.p.size()) - 1;
  for (int v = c; v >= 1; v--) b.AddAtom(oxygen, hc.p[v][0], hc.p[v][1], hc.p[v][2]);
  int centre = b.AddAtom(metal, hc.p[0][0], hc.p[0][1], hc.p[0][2]);
  b.AddAtom(other, hc.p[0][0] + 7.0, hc.p[0][1], hc.p[0][2]);
  for (int v = 1; v <= c; v++) b.AddBond(centre, c - v);
  return centre;
}

TEST(MakePolyhedra, FacesMatchTheConvexHullOfScipy) {
  for (const HullCase &hc : LoadHulls()) {
    SCOPED_TRACE(hc.name);
    PhaseBuilder b;
    const int centre = BuildShell(b, hc);
    const int c = static_cast<int>(hc.p.size()) - 1;
    b.Make(2);
    ObjVector<XAtom> &atoms = b.phase_.atoms_;
    ASSERT_EQ(b.phase_.polyhedra_.size(), 1u);
    const Polyhedron &poly = *b.phase_.polyhedra_[0];
    EXPECT_EQ(poly.phase_, 2);
    EXPECT_EQ(poly.centre_, centre);
    EXPECT_EQ(poly.index_, 0);
    EXPECT_EQ(poly.flags_, 1);
    EXPECT_TRUE(b.phase_.sites_[0]->flags_ & XSite::FORMS_POLY);
    EXPECT_FALSE(b.phase_.sites_[1]->flags_ & XSite::FORMS_POLY);
    // The atoms keep their search bins: no vertex number is left in them.
    for (unsigned long a = 0; a < atoms.size(); a++)
      EXPECT_EQ(atoms[a]->arrowIds_, std::vector<int>{4000 + static_cast<int>(a)}) << a;

    ASSERT_EQ(poly.faces_.size(), hc.faces.size());
    std::vector<bool> used(hc.faces.size(), false);
    for (unsigned long f = 0; f < poly.faces_.size(); f++) {
      const Polyface &face = *poly.faces_[f];
      EXPECT_EQ(face.depth_, 0.0f);
      std::vector<int> verts;  // as vertex numbers
      for (int a : face.vertices_) verts.push_back(a == centre ? 0 : c - a);
      std::set<int> vset(verts.begin(), verts.end());
      EXPECT_EQ(vset.size(), verts.size()) << "face " << f << " repeats a vertex";
      size_t match = hc.faces.size();
      for (size_t e = 0; e < hc.faces.size(); e++) {
        std::set<int> eset(hc.faces[e].verts.begin(), hc.faces[e].verts.end());
        if (eset == vset && !used[e]) match = e;
      }
      ASSERT_LT(match, hc.faces.size()) << "face " << f << " is no face of the hull";
      used[match] = true;
      const Face &ref = hc.faces[match];
      double dot = 0, len = 0;
      for (int t = 0; t < 3; t++) {
        dot += face.normal_[t] * ref.n[t];
        len += face.normal_[t] * face.normal_[t];
      }
      EXPECT_NEAR(std::sqrt(len), 1.0, 1e-6);
      if (hc.Flat()) {
        // A flat coordination has no outside: the normal is the plane's,
        // either way, and the order counter-clockwise about it.
        EXPECT_NEAR(std::fabs(dot), 1.0, 1e-5);
        std::vector<int> expected = ref.verts;
        if (dot < 0) std::reverse(expected.begin(), expected.end());
        EXPECT_TRUE(SameCycle(verts, expected)) << "face " << f;
      } else {
        EXPECT_NEAR(dot, 1.0, 1e-5) << "face " << f << " normal";
        EXPECT_TRUE(SameCycle(verts, ref.verts)) << "face " << f << " vertex order";
      }
    }
    double vol = EnclosedVolume(poly, atoms);
    EXPECT_NEAR(vol, hc.volume, 1e-5 * std::max(1.0, hc.volume));
  }
}

struct RuleCase {
  const char *name;
  unsigned short siteFlags;    // added to the centre site
  unsigned short centreFlags;  // added to the centre atom
  int missingLigands;          // ligands left unbonded (below maxCoordination_)
  int ligands;                 // of an octahedron (6) or fewer
  bool polyhedron;
  bool formsPoly;              // site flag 0x10 afterwards
};

TEST(MakePolyhedra, CentreRules) {
  const RuleCase cases[] = {
      {"full octahedron", 0, 0, 0, 6, true, true},
      {"site bonded by a rule without polyhedra", XSite::BOND_RESULT_2, 0, 0, 6, false, false},
      {"centre is the second end of another bond", 0, kSecondEnd, 0, 6, false, false},
      {"centre is a first end of a bond", 0, kFirstEnd, 0, 6, true, true},
      {"one ligand short", 0, 0, 1, 6, false, true},
      {"linear, two ligands", 0, 0, 0, 2, false, false},
  };
  const double octa[6][3] = {{2, 0, 0}, {-2, 0, 0}, {0, 2, 0}, {0, -2, 0}, {0, 0, 2}, {0, 0, -2}};
  for (const RuleCase &rc : cases) {
    SCOPED_TRACE(rc.name);
    PhaseBuilder b;
    int m = b.AddSite("Fe1", "Fe"), o = b.AddSite("O1", "O");
    int centre = b.AddAtom(m, 1, 1, 1);
    std::vector<int> lig;
    for (int v = 0; v < rc.ligands; v++)
      lig.push_back(b.AddAtom(o, 1 + octa[v][0], 1 + octa[v][1], 1 + octa[v][2]));
    for (int v = 0; v < rc.ligands; v++) b.AddBond(centre, lig[v]);
    // One bond undone after the search raised the site's largest
    // coordination: the atom is then short of a ligand.
    if (rc.missingLigands) {
      XAtom *a = b.phase_.atoms_[centre];
      b.phase_.atoms_[a->bonded_.back()]->bonded_.clear();
      a->bonded_.pop_back();
    }
    b.phase_.sites_[m]->flags_ |= rc.siteFlags;
    b.phase_.atoms_[centre]->flags_ |= rc.centreFlags;
    b.Make();
    EXPECT_EQ(b.phase_.polyhedra_.size(), rc.polyhedron ? 1u : 0u);
    EXPECT_EQ((b.phase_.sites_[m]->flags_ & XSite::FORMS_POLY) != 0, rc.formsPoly);
    if (rc.polyhedron) {
      EXPECT_EQ(b.phase_.polyhedra_[0]->faces_.size(), 8u);
    }
  }
}

TEST(MakePolyhedra, PolyhedraRunInDecreasingCentreOrderWithTheirOwnLigands) {
  // Three corner-sharing octahedra along x: centres at x = 0, 4, 8, the
  // shared corners at x = 2 and 6. The middle site's polyhedra are hidden.
  PhaseBuilder b;
  int s[3] = {b.AddSite("Ti1", "Ti"), b.AddSite("Ti2", "Ti"), b.AddSite("Ti3", "Ti")};
  int o = b.AddSite("O1", "O");
  b.phase_.sites_[s[1]]->flags_ &= ~XSite::POLY_SHOWN;
  std::vector<int> centres, corners;
  for (int k = 0; k < 3; k++) centres.push_back(b.AddAtom(s[k], 4.0 * k, 0, 0));
  for (int k = 0; k < 4; k++) corners.push_back(b.AddAtom(o, 4.0 * k - 2, 0, 0));
  std::vector<std::set<int>> ligands(3);
  for (int k = 0; k < 3; k++) {
    const double d[4][3] = {{0, 2, 0}, {0, -2, 0}, {0, 0, 2}, {0, 0, -2}};
    b.AddBond(centres[k], corners[k]);
    ligands[k].insert(corners[k]);
    for (auto &e : d) {
      int a = b.AddAtom(o, 4.0 * k + e[0], e[1], e[2]);
      b.AddBond(centres[k], a);
      ligands[k].insert(a);
    }
    b.AddBond(centres[k], corners[k + 1]);
    ligands[k].insert(corners[k + 1]);
  }
  b.Make(1);
  ObjVector<Polyhedron> &poly = b.phase_.polyhedra_;
  ASSERT_EQ(poly.size(), 3u);
  for (int p = 0; p < 3; p++) {
    SCOPED_TRACE(p);
    int k = 2 - p;
    EXPECT_EQ(poly[p]->centre_, centres[k]);
    EXPECT_EQ(poly[p]->index_, p);
    EXPECT_EQ(poly[p]->phase_, 1);
    EXPECT_EQ(poly[p]->flags_, k == 1 ? 0 : 1);
    ASSERT_EQ(poly[p]->faces_.size(), 8u);
    for (unsigned long f = 0; f < 8; f++) {
      const Polyface &face = *poly[p]->faces_[f];
      ASSERT_EQ(face.vertices_.size(), 3u);
      double out = 0;
      for (int a : face.vertices_) {
        EXPECT_TRUE(ligands[k].count(a)) << "atom " << a;
        for (int t = 0; t < 3; t++)
          out += face.normal_[t] * (b.phase_.atoms_[a]->p_[t] - b.phase_.atoms_[centres[k]]->p_[t]);
      }
      EXPECT_GT(out, 0) << "normal points towards the centre";
    }
  }
}

TEST(MakePolyhedra, ReplacesTheOldListAndReleasesIt) {
  PhaseBuilder b;
  ObjContainer<Polyhedron> old(new Polyhedron(0, 0, 0));
  b.phase_.polyhedra_.add(old.get());
  ASSERT_EQ(old->GetRefCount(), 2);
  b.Make();  // no atoms at all
  EXPECT_TRUE(b.phase_.polyhedra_.empty());
  EXPECT_EQ(old->GetRefCount(), 1);
}

TEST(MakePolyhedra, CollinearLigandsGiveAPolyhedronWithoutFaces) {
  PhaseBuilder b;
  int m = b.AddSite("Cu1", "Cu"), o = b.AddSite("O1", "O");
  int centre = b.AddAtom(m, 0, 0, 0);
  for (double x : {1.9, -1.9, 3.8}) b.AddBond(centre, b.AddAtom(o, x, 0.5 * x, 0));
  b.Make();
  ASSERT_EQ(b.phase_.polyhedra_.size(), 1u);
  EXPECT_TRUE(b.phase_.polyhedra_[0]->faces_.empty());
}

TEST(MakePolyhedra, FlatCoordinationKeepsALigandInsideItsFace) {
  // Square planar with a fifth ligand inside the square: one face, and a
  // polyhedron of one face keeps all its vertices.
  PhaseBuilder b;
  int m = b.AddSite("Pt1", "Pt"), o = b.AddSite("Cl1", "Cl");
  int centre = b.AddAtom(m, 1, 1, 1);
  const double q[5][2] = {{2, 0}, {0, 2}, {-2, 0}, {0, -2}, {0.6, 0.3}};
  for (auto &e : q) b.AddBond(centre, b.AddAtom(o, 1 + e[0], 1 + e[1], 1));
  b.Make();
  ASSERT_EQ(b.phase_.polyhedra_.size(), 1u);
  ASSERT_EQ(b.phase_.polyhedra_[0]->faces_.size(), 1u);
  const Polyface &face = *b.phase_.polyhedra_[0]->faces_[0];
  EXPECT_EQ(face.vertices_.size(), 5u);
  EXPECT_NEAR(std::fabs(face.normal_[2]), 1.0f, 1e-6f);
  EXPECT_EQ(std::count(face.vertices_.begin(), face.vertices_.end(), centre), 0);
}

TEST(MakePolyhedra, BadBondedListsAndSitesAreNoCentres) {
  // A bonded_ list naming an atom beyond the list or the centre itself, and
  // an atom whose site index is outside the site list: skipped, no crash.
  for (int bad : {-1, 99, 0}) {
    SCOPED_TRACE(bad);
    PhaseBuilder b;
    int m = b.AddSite("Si1", "Si"), o = b.AddSite("O1", "O");
    int centre = b.AddAtom(m, 0, 0, 0);
    const double t[4][3] = {{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}};
    for (auto &e : t) b.AddBond(centre, b.AddAtom(o, e[0], e[1], e[2]));
    b.phase_.atoms_[centre]->bonded_[2] = bad == 0 ? centre : bad;
    b.Make();
    EXPECT_TRUE(b.phase_.polyhedra_.empty());
  }
  PhaseBuilder b;
  b.AddSite("Si1", "Si");
  b.AddAtom(5, 0, 0, 0);
  b.Make();
  EXPECT_TRUE(b.phase_.polyhedra_.empty());
}

TEST(MakePolyhedra, AtomsWithoutSearchBinGetNoEntry) {
  PhaseBuilder b;
  int m = b.AddSite("Si1", "Si"), o = b.AddSite("O1", "O");
  int centre = b.AddAtom(m, 0, 0, 0);
  const double t[4][3] = {{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}};
  for (auto &e : t) b.AddBond(centre, b.AddAtom(o, e[0], e[1], e[2]));
  for (unsigned long a = 0; a < b.phase_.atoms_.size(); a++) b.phase_.atoms_[a]->arrowIds_.clear();
  b.Make();
  ASSERT_EQ(b.phase_.polyhedra_.size(), 1u);
  EXPECT_EQ(b.phase_.polyhedra_[0]->faces_.size(), 4u);
  for (unsigned long a = 0; a < b.phase_.atoms_.size(); a++)
    EXPECT_TRUE(b.phase_.atoms_[a]->arrowIds_.empty()) << a;
}

// The faces are found over every triple of ligands, so a centre with
// hundreds of them (a molecule's atoms in a cell of an angstrom or two,
// where each sulphur bonds to hundreds of copies of the oxygens) took
// seconds, and such a build minutes. A site with more ligands than a
// polyhedron may have forms none and is reported; one at the limit is
// built in full. Each centre has its own ligands spread evenly over a
// sphere (no four coplanar: a hull of 2n - 4 triangles).
TEST(MakePolyhedra, SitesWithMoreLigandsThanAPolyhedronMayHaveFormNone) {
  const int most = static_cast<int>(kMostPolyhedronLigands);
  ASSERT_EQ(most, 48);
  struct SiteCentres {
    const char *label;
    int centres, ligands;
  };
  const struct {
    const char *name;
    std::vector<SiteCentres> sites;
    std::vector<int> faces;  // of the polyhedra made, in list order
    const char *message;
  } cases[] = {
      {"at the limit", {{"Ba1", 2, most}}, {92, 92}, ""},
      {"one above it, beside an octahedron",
       {{"Ba1", 2, most + 1}, {"Ti1", 1, 6}},
       {8},
       "No coordination polyhedra were made around the 2 atoms of site Ba1 of phase 2: each has "
       "49 ligands, and a polyhedron has at most 48. The cell is far too small for its atoms, or "
       "the bond rules reach far too many of them.\n"},
      {"a single atom",
       {{"Ba1", 1, 300}},
       {},
       "No coordination polyhedron was made around the atom of site Ba1 of phase 2: it has 300 "
       "ligands, and a polyhedron has at most 48. The cell is far too small for its atoms, or the "
       "bond rules reach far too many of them.\n"},
      {"two sites, named by the last centre",
       {{"Ba1", 1, 60}, {"Cs1", 2, most + 1}},
       {},
       "No coordination polyhedra were made around 3 atoms of 2 sites of phase 2 (those of site "
       "Cs1 have 49 ligands each): a polyhedron has at most 48 ligands. The cell is far too small "
       "for its atoms, or the bond rules reach far too many of them.\n"},
  };
  const double golden = M_PI * (3.0 - std::sqrt(5.0));
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    PhaseBuilder b;
    const int o = b.AddSite("O1", "O");
    double x = 0.0;
    for (const SiteCentres &sc : c.sites) {
      const int site = b.AddSite(sc.label, sc.label);
      for (int k = 0; k < sc.centres; k++, x += 10.0) {
        const int centre = b.AddAtom(site, x, 0, 0);
        for (int v = 0; v < sc.ligands; v++) {
          const double z = 1.0 - (2.0 * v + 1.0) / sc.ligands, r = std::sqrt(1.0 - z * z);
          b.AddBond(centre, b.AddAtom(o, x + 2.5 * r * std::cos(golden * v),
                                      2.5 * r * std::sin(golden * v), 2.5 * z));
        }
      }
    }
    OutputCapture capture;
    b.Make(1);
    EXPECT_EQ(OutputCapture::err(), c.message);
    ASSERT_EQ(b.phase_.polyhedra_.size(), c.faces.size());
    for (size_t p = 0; p < c.faces.size(); p++)
      EXPECT_EQ(b.phase_.polyhedra_[p]->faces_.size(), static_cast<unsigned long>(c.faces[p]));
    // Only a site that forms polyhedra is marked so (the polyhedral model
    // hides the bonds and ligands of a marked site in favour of its
    // polyhedra).
    for (size_t k = 0; k < c.sites.size(); k++) {
      const XSite &site = *b.phase_.sites_[k + 1];
      EXPECT_EQ((site.flags_ & XSite::FORMS_POLY) != 0, c.sites[k].ligands <= most)
          << site.label_;
    }
  }
}

TEST(SortVertices2, OrdersCounterClockwiseAboutTheNormal) {
  // A regular pentagon in the plane z = 3, listed in a scrambled order; seen
  // from +z (normal +z) the order must run counter-clockwise, from -z the
  // other way round.
  ObjVector<XAtom> atoms;
  for (int k = 0; k < 5; k++) {
    XAtom *a = new XAtom(0);
    double ang = 2 * M_PI * k / 5;
    a->p_[0] = static_cast<float>(2 * std::cos(ang));
    a->p_[1] = static_cast<float>(2 * std::sin(ang));
    a->p_[2] = 3.0f;
    a->arrowIds_.push_back(k + 1);
    atoms.add(a);
  }
  std::vector<int> table(36, 0);
  for (double nz : {1.0, -1.0}) {
    std::vector<int> v = {3, 0, 4, 2, 1};
    const double n[3] = {0, 0, nz};
    Polyface face(v, n);
    SortVertices2(face, atoms, table.data(), 6, 1);
    std::vector<int> ccw = {0, 1, 2, 3, 4}, cw = {4, 3, 2, 1, 0};
    EXPECT_TRUE(SameCycle(face.vertices_.ToVector(), nz > 0 ? ccw : cw));
  }
}

TEST(SortVertices2, DropsVerticesWithoutASecondFaceOnlyWhenThereAreSeveralFaces) {
  // Vertices 1..4 (a square) and 5 (inside it). Edges of the square are
  // shared with face 2; the pairs with the inner vertex only lie in face 1.
  ObjVector<XAtom> atoms;
  const double xy[5][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {0.2, 0.1}};
  for (int k = 0; k < 5; k++) {
    XAtom *a = new XAtom(0);
    a->p_[0] = static_cast<float>(xy[k][0]);
    a->p_[1] = static_cast<float>(xy[k][1]);
    a->p_[2] = 0.0f;
    a->arrowIds_.push_back(k + 1);
    atoms.add(a);
  }
  const int F = 6;
  std::vector<int> table(F * F, 0);
  for (int a = 1; a <= 5; a++)
    for (int c = a + 1; c <= 5; c++) table[a * F + c] = 1;
  for (int a = 1; a <= 4; a++) {
    int c = a % 4 + 1;
    table[std::max(a, c) * F + std::min(a, c)] = 2;
  }
  const double n[3] = {0, 0, 1};
  std::vector<int> v = {4, 0, 1, 2, 3};
  Polyface several(v, n);
  SortVertices2(several, atoms, table.data(), F, 2);
  EXPECT_TRUE(SameCycle(several.vertices_.ToVector(), {0, 1, 2, 3}));
  v = {4, 0, 1, 2, 3};
  Polyface single(v, n);
  SortVertices2(single, atoms, table.data(), F, 1);
  EXPECT_EQ(single.vertices_.size(), 5u);
}

TEST(SortVertices2, AVertexAtTheCentroidLeavesTheOrderAlone) {
  // Three collinear vertices, the first in the middle: no direction from the
  // centroid to it, so no angle is defined; the list stays as it is.
  ObjVector<XAtom> atoms;
  for (double x : {0.0, -1.0, 1.0}) {
    XAtom *a = new XAtom(0);
    a->p_[0] = static_cast<float>(x);
    a->p_[1] = a->p_[2] = 0.0f;
    a->arrowIds_.push_back(static_cast<int>(atoms.size()) + 1);
    atoms.add(a);
  }
  std::vector<int> table(16, 0);
  std::vector<int> v = {0, 1, 2};
  const double n[3] = {0, 0, 1};
  Polyface face(v, n);
  SortVertices2(face, atoms, table.data(), 4, 1);
  EXPECT_EQ(face.vertices_.ToVector(), (std::vector<int>{0, 1, 2}));
}

}  // namespace
