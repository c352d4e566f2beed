// The face search of MakePolyhedra takes short cuts: closed-form bounds in
// place of most singular value decompositions, planes rejected before their
// normal is scaled or before any ligand near them is tested, triangles and
// angles ordered without arc cosines. Here a plain search without any of
// them (every test as the face search states it, a decomposition for every
// ligand near a plane, every angle by its arc cosine) runs over shells that
// sit on the thresholds of those tests: coplanar ligands lifted by 1e-9 to
// 0.1 A, flat coordinations puckered by about the distance up to which a
// ligand is taken as lying in a plane, centres moved off and to the surface,
// far from the origin and turned. The faces, their vertex order and their
// normals must be the same to the last bit.
#include <gtest/gtest.h>
#include <lapacke.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/model/Crystal.h"
#include "core/scene/Polyhedra.h"

namespace {

struct PlainFace {
  std::vector<int> vertices;  // atom indices, in drawing order
  float normal[3];
};

// The plain search around one centre whose ligands are distinct atoms.
class PlainSearch {
 public:
  PlainSearch(const ObjVector<XAtom> &atoms, int centre) : atoms_(atoms) {
    atomOf_.push_back(centre);
    for (int a : atoms[static_cast<unsigned long>(centre)]->bonded_) atomOf_.push_back(a);
    F_ = static_cast<int>(atomOf_.size());
    table_.assign(static_cast<size_t>(F_ * F_), 0);
  }

  std::vector<PlainFace> Faces() {
    std::vector<PlainFace> faces;
    std::vector<std::vector<int>> slots;
    for (int i = 0; i < F_; i++)
      for (int j = i + 1; j < F_; j++) {
        if (E(j, i)) continue;
        for (int k = j + 1; k < F_; k++) {
          if (E(k, i) || E(k, j) || (E(i, k) && E(i, k) == E(j, k))) continue;
          PlainFace face;
          std::vector<int> s;
          if (Try(i, j, k, static_cast<int>(faces.size()) + 1, face, s)) {
            faces.push_back(face);
            slots.push_back(s);
          }
        }
      }
    for (size_t f = 0; f < faces.size(); f++) Sort(faces[f], slots[f], faces.size());
    return faces;
  }

 private:
  int &E(int a, int b) { return table_[static_cast<size_t>(a * F_ + b)]; }
  const float *P(int v) const { return atoms_[static_cast<unsigned long>(atomOf_[v])]->p_; }
  static double D(const float *p, const float *q, int t) {
    return static_cast<double>(p[t] - q[t]);
  }

  // Singular values, descending, of the rows (x, y, z, -1) of four vertices.
  void Singular(int a, int b, int c, int d, double *s) const {
    double m[16], u[16], vt[16];
    const int rows[4] = {a, b, c, d};
    for (int r = 0; r < 4; r++) {
      for (int t = 0; t < 3; t++) m[t * 4 + r] = static_cast<double>(P(rows[r])[t]);
      m[12 + r] = -1.0;
    }
    ASSERT_EQ(LAPACKE_dgesdd(LAPACK_COL_MAJOR, 'A', 4, 4, m, 4, s, u, 4, vt, 4), 0);
  }

  bool Try(int i, int j, int k, int number, PlainFace &face, std::vector<int> &slots) {
    double a[3], b[3], n[3];
    for (int t = 0; t < 3; t++) {
      a[t] = D(P(j), P(i), t);
      b[t] = D(P(k), P(i), t);
    }
    n[0] = a[1] * b[2] - a[2] * b[1];
    n[1] = a[2] * b[0] - a[0] * b[2];
    n[2] = a[0] * b[1] - a[1] * b[0];
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (!(len >= 0.002)) return false;
    for (double &x : n) x /= len;
    double r[3];
    for (int t = 0; t < 3; t++) r[t] = D(P(i), P(0), t);
    double d0 = n[0] * r[0] + n[1] * r[1] + n[2] * r[2];
    if (d0 < 0) {
      for (double &x : n) x = -x;
      d0 = -d0;
    }
    const bool through = std::fabs(d0) < 1e-5;
    double extreme = 0.0;
    for (int m = 1; m < F_; m++) {
      if (m == i || m == j || m == k) continue;
      for (int t = 0; t < 3; t++) r[t] = D(P(m), P(0), t);
      const double dm = n[0] * r[0] + n[1] * r[1] + n[2] * r[2];
      if (std::fabs(dm - d0) < static_cast<double>(0.01f) || len < static_cast<double>(0.01f)) {
        double s[4];
        Singular(i, j, k, m, s);
        if (s[3] < 2e-6) {
          if (i == 0 || s[2] < 0.0002 ||
              (m < k && E(i, k) && E(j, k) && (E(k, i) || E(i, k) == E(j, k))))
            return false;
          face.vertices.push_back(atomOf_[m]);
          slots.push_back(m);
          continue;
        }
      }
      if (through) {
        if (extreme * dm < static_cast<double>(-1e-4f)) return false;
      } else if (dm > d0) {
        return false;
      }
      if (std::fabs(dm) > std::fabs(extreme)) extreme = dm;
    }
    if (through && extreme > 0)
      for (double &x : n) x = -x;
    for (int t = 0; t < 3; t++) face.normal[t] = static_cast<float>(n[t]);
    for (int v : {i, j, k}) {
      face.vertices.push_back(atomOf_[v]);
      slots.push_back(v);
    }
    for (size_t p = 0; p < slots.size(); p++)
      for (size_t q = p + 1; q < slots.size(); q++) {
        const int lo = std::min(slots[p], slots[q]), hi = std::max(slots[p], slots[q]);
        if (E(lo, hi) == 0)
          E(lo, hi) = number;
        else
          E(hi, lo) = number;
      }
    return true;
  }

  void Sort(PlainFace &face, std::vector<int> &slots, size_t faceCount) {
    if (faceCount > 1) {
      std::vector<int> count(slots.size(), 0);
      for (size_t p = 0; p < slots.size(); p++)
        for (size_t q = p + 1; q < slots.size(); q++)
          if (E(std::max(slots[p], slots[q]), std::min(slots[p], slots[q]))) {
            count[p]++;
            count[q]++;
          }
      std::vector<int> kept;
      for (size_t p = 0; p < slots.size(); p++)
        if (count[p] > 0) kept.push_back(slots[p]);
      slots = kept;
    }
    const size_t n = slots.size();
    if (n >= 3) {
      float g[3] = {0, 0, 0};
      for (int v : slots)
        for (int t = 0; t < 3; t++) g[t] += P(v)[t];
      for (float &x : g) x /= static_cast<float>(n);
      auto unit = [&](int v, double *u) {
        for (int t = 0; t < 3; t++) u[t] = D(P(v), g, t);
        const double l = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
        if (l > 0)
          for (int t = 0; t < 3; t++) u[t] /= l;
      };
      double u0[3], u[3], w[3];
      unit(slots[0], u0);
      std::vector<double> angle(n, 0.0);
      for (size_t p = 1; p < n; p++) {
        unit(slots[p], u);
        w[0] = u0[1] * u[2] - u0[2] * u[1];
        w[1] = u0[2] * u[0] - u0[0] * u[2];
        w[2] = u0[0] * u[1] - u0[1] * u[0];
        double sign = 1.0;
        if (std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]) >= 1e-6)
          sign = w[0] * face.normal[0] + w[1] * face.normal[1] + w[2] * face.normal[2] > 0 ? 1.0
                                                                                          : -1.0;
        const double c = u0[0] * u[0] + u0[1] * u[1] + u0[2] * u[2];
        angle[p] = sign * std::acos(std::max(-1.0, std::min(1.0, c)));
      }
      for (size_t p = 0; p + 1 < n; p++)
        for (size_t q = n - 1; q > p; q--)
          if (angle[q] < angle[p]) {
            std::swap(angle[q], angle[p]);
            std::swap(slots[q], slots[p]);
          }
    }
    face.vertices.clear();
    for (int v : slots) face.vertices.push_back(atomOf_[v]);
  }

  const ObjVector<XAtom> &atoms_;
  std::vector<int> atomOf_;
  int F_ = 0;
  std::vector<int> table_;
};

// Directions of the ligands of a few coordinations, before scaling.
std::vector<std::array<double, 3>> Shell(int kind, std::mt19937 &rng) {
  std::vector<std::array<double, 3>> d;
  std::uniform_real_distribution<double> u(-1, 1);
  const double h = std::sqrt(0.75);
  switch (kind) {
    case 0:  // octahedron
      d = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
      break;
    case 1:  // cube
      for (int c = 0; c < 8; c++) d.push_back({c & 1 ? 1.0 : -1.0, c & 2 ? 1.0 : -1.0, c & 4 ? 1.0 : -1.0});
      break;
    case 2:  // cuboctahedron
      for (int a = 0; a < 3; a++)
        for (int s = 0; s < 4; s++) {
          std::array<double, 3> x = {0, 0, 0};
          x[(a + 1) % 3] = s & 1 ? 1.0 : -1.0;
          x[(a + 2) % 3] = s & 2 ? 1.0 : -1.0;
          d.push_back(x);
        }
      break;
    case 3:  // tetrahedron
      d = {{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}};
      break;
    case 4:  // square pyramid
      d = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}};
      break;
    case 5:  // square planar
      d = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
      break;
    case 6:  // trigonal planar
      d = {{1, 0, 0}, {-0.5, h, 0}, {-0.5, -h, 0}};
      break;
    case 7:  // trigonal prism
      for (int s = 0; s < 2; s++)
        for (int c = 0; c < 3; c++)
          d.push_back({std::cos(2 * M_PI * c / 3), std::sin(2 * M_PI * c / 3), s ? 0.8 : -0.8});
      break;
    case 8:  // hexagonal bipyramid
      for (int c = 0; c < 6; c++) d.push_back({std::cos(M_PI * c / 3), std::sin(M_PI * c / 3), 0});
      d.push_back({0, 0, 1});
      d.push_back({0, 0, -1});
      break;
    default:  // anywhere
      for (int c = 3 + static_cast<int>(rng() % 9); c > 0; c--) d.push_back({u(rng), u(rng), u(rng)});
      break;
  }
  return d;
}

}  // namespace

TEST(MakePolyhedra, DecidesAsThePlainSearchOnTheEdgesOfItsTests) {
  std::mt19937 rng(20261218);
  std::uniform_real_distribution<double> u(-1, 1), u01(0, 1);
  int faces = 0;
  for (int trial = 0; trial < 10000; trial++) {
    auto dirs = Shell(trial % 10, rng);
    std::shuffle(dirs.begin(), dirs.end(), rng);
    // A random turn (none for one shell in five, so that planes lie along
    // the axes), a place up to 300 A from the origin, a centre at the middle,
    // moved off it, or moved by less than the through-centre tolerance.
    double q[4] = {1, 0, 0, 0};
    if (trial % 5) {
      for (double &x : q) x = u(rng);
      const double l = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
      for (double &x : q) x /= l;
    }
    const double R[3][3] = {
        {1 - 2 * (q[2] * q[2] + q[3] * q[3]), 2 * (q[1] * q[2] - q[0] * q[3]),
         2 * (q[1] * q[3] + q[0] * q[2])},
        {2 * (q[1] * q[2] + q[0] * q[3]), 1 - 2 * (q[1] * q[1] + q[3] * q[3]),
         2 * (q[2] * q[3] - q[0] * q[1])},
        {2 * (q[1] * q[3] - q[0] * q[2]), 2 * (q[2] * q[3] + q[0] * q[1]),
         1 - 2 * (q[1] * q[1] + q[2] * q[2])}};
    const double reach[] = {0, 3, 30, 300};
    double origin[3], shift[3] = {0, 0, 0};
    for (double &x : origin) x = reach[(trial / 10) % 4] * u(rng);
    const int moved = (trial / 40) % 3;
    for (double &x : shift) x = moved == 1 ? 0.3 * u(rng) : moved == 2 ? 1e-5 * u(rng) : 0.0;
    // Ligands lifted off their ideal places: not at all, by 1e-9 to 0.1 A,
    // or by 0.003 to 0.013 A (around the near-plane distance of 0.01 A).
    const int lift = (trial / 120) % 3;
    const double amp = lift == 0   ? 0.0
                       : lift == 1 ? std::pow(10.0, -9.0 + 8.0 * u01(rng))
                                   : 0.003 + 0.01 * u01(rng);
    const bool unitLength = trial % 7 != 0;  // else cube corners stay sqrt(3) out
    const double scale = 1.5 + u01(rng);

    Crystal phase(3);
    XSite *metal = new XSite, *ligand = new XSite;
    metal->maxCoordination_ = static_cast<long>(dirs.size());
    metal->flags_ |= XSite::POLY_SHOWN;
    phase.sites_.add(metal);
    phase.sites_.add(ligand);
    XAtom *c = new XAtom(0);
    for (int t = 0; t < 3; t++) c->p_[t] = static_cast<float>(origin[t] + shift[t]);
    phase.atoms_.add(c);
    for (const auto &dir : dirs) {
      const double l = unitLength ? std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2])
                                  : 1.0;
      double p[3];
      for (int t = 0; t < 3; t++) p[t] = scale * dir[t] / l + amp * u(rng);
      XAtom *a = new XAtom(1);
      for (int t = 0; t < 3; t++)
        a->p_[t] = static_cast<float>(origin[t] + R[t][0] * p[0] + R[t][1] * p[1] + R[t][2] * p[2]);
      a->flags_ = 0x20;  // the second end of its bond
      a->bonded_.push_back(0);
      c->bonded_.push_back(static_cast<int>(phase.atoms_.size()));
      phase.atoms_.add(a);
    }
    MakePolyhedra(0, phase.sites_, phase.atoms_, phase.bondSpecs_, phase.polyhedra_);
    ASSERT_EQ(phase.polyhedra_.size(), 1u);
    const std::vector<PlainFace> plain = PlainSearch(phase.atoms_, 0).Faces();
    const Polyhedron &poly = *phase.polyhedra_[0];
    ASSERT_EQ(poly.faces_.size(), plain.size()) << "trial " << trial;
    for (size_t f = 0; f < plain.size(); f++) {
      const Polyface &face = *poly.faces_[f];
      ASSERT_EQ(face.vertices_.ToVector(), plain[f].vertices)
          << "trial " << trial << " face " << f;
      ASSERT_EQ(std::memcmp(face.normal_, plain[f].normal, sizeof face.normal_), 0)
          << "trial " << trial << " face " << f;
    }
    faces += static_cast<int>(plain.size());
  }
  EXPECT_GT(faces, 50000);  // the shells have faces, not only the degenerate ones
}
