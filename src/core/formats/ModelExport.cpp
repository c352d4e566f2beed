/*
 * Writes the shown phases of a scene as a 3D model, either as VRML text or as binary STL
 * triangles. Each export function opens an AtomicWrite, passes its FILE to the matching writer and
 * commits only when that writer reports success. Both formats use the same tests for which atoms
 * and bonds are drawn and the same walk over a sphere's triangles. VRML defines a node once with
 * DEF and repeats it with USE, so the order of output matters; STL spells out every triangle and
 * gets its count filled in at the end. Polyhedra, crystal shape and isosurface go to VRML only.
 */
#include "core/formats/ModelExport.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/Vec3.h"
#include "core/model/Crystal.h"
#include "core/scene/PolyhedralHiding.h"
#include "core/scene/Scene.h"
#include "core/util/AtomicWrite.h"
#include "core/util/FileHandle.h"

namespace {

struct Style {
  int model;  // 0 ball-and-stick, 1 space-filling, 2 polyhedral, 3 wireframe, 4 stick
  bool modelShown, surfacesShown, shapeShown;
};

Style StyleOf(const Scene &scene) {
  const XStyle &s = scene.style_;
  return {s.modelKind_, (s.flags_ & XStyle::ShowModel) != 0,
          (s.flags_ & XStyle::ShowIsosurfaces) != 0, (s.flags_ & XStyle::ShowShape) != 0};
}

bool PhaseShown(const Crystal &phase) { return (phase.displayMask_ & Crystal::SHOW_PHASE) != 0; }

// `hidden`: the polyhedral model covers the atom.
bool AtomDrawn(const XAtom &atom, bool hidden, int model) {
  if (!(atom.flags_ & XAtom::SHOWN)) return false;
  if (hidden && model == 2) return false;
  // The wireframe and stick models (3 and 4) leave out atoms that have a bond, since the bonds
  // already show where they are. An atom without one is still drawn, or it would vanish from the
  // model.
  if ((atom.flags_ & XAtom::HAS_BOND) && model > 2) return false;
  return true;
}

// The bond's first atom, or null when the bond is not drawn. `hidden`: the
// polyhedral model covers the bond.
const XAtom *BondDrawn(const Crystal &phase, const Bond &bond, bool hidden, int model) {
  if (!(bond.flags_ & Bond::SHOWN)) return nullptr;
  const long atoms = static_cast<long>(phase.atoms_.size());
  // Callers index phase.atoms_ with bond.atom2_ without a test of their own, so a bond with either
  // end out of range must be turned away here.
  if (bond.atom1_ < 0 || bond.atom1_ >= atoms || bond.atom2_ < 0 || bond.atom2_ >= atoms)
    return nullptr;
  const XAtom &a = *phase.atoms_[bond.atom1_];
  if (a.site_ < 0 || static_cast<unsigned long>(a.site_) >= phase.sites_.size()) return nullptr;
  if (phase.sites_[a.site_]->occupancy_ == 0.0f) return nullptr;
  // As in the picture: the polyhedral model leaves out a bond of a rule
  // that shows polyhedra when the polyhedron style draws the polyhedron
  // instead.
  if (model == 2 && hidden && (bond.flags_ & Bond::SPANS_POLY)) return nullptr;
  return &a;
}

// The drawn atoms of each site, in atom-list order (one pass over the
// atoms, so the writers stay linear in the model's size).
std::vector<std::vector<unsigned long>> AtomsBySite(const Crystal &phase, const XStyle &style) {
  const int model = style.modelKind_;
  // The hiding flags are worked out once for the whole phase and run parallel to phase.atoms_, so
  // they are indexed with k, the atom's place in the list, and not with its site.
  const PolyhedralHiding hiding = PolyhedralModelHiding(phase, style);
  std::vector<std::vector<unsigned long>> out(phase.sites_.size());
  for (unsigned long k = 0; k < phase.atoms_.size(); k++) {
    const XAtom &a = *phase.atoms_[k];
    if (a.site_ < 0 || static_cast<unsigned long>(a.site_) >= out.size()) continue;
    if (AtomDrawn(a, hiding.atoms[k] != 0, model)) out[a.site_].push_back(k);
  }
  return out;
}

// The unit point of latitude j (0 .. n, the poles at 0 and n) and
// longitude k of a sphere.
void UnitPoint(int j, int k, int n, int m, double p[3]) {
  // Latitude runs from -90 degrees at j = 0 to +90 at j = n: with n = 4, j = 1 gives (0.5 - 1) *
  // 90 = -45. Longitude k = m falls on k = 0 again, which is what closes the sphere.
  const double phi = (2.0 * j / n - 1.0) * kPi / 2.0, theta = 2.0 * kPi * k / m;
  p[0] = std::cos(phi) * std::cos(theta);
  p[1] = std::cos(phi) * std::sin(theta);
  p[2] = std::sin(phi);
}

// Walks the bands of a sphere as strips: for each band b, longitude 0 .. m,
// first the vertex on latitude b, then on b + 1. From the third vertex of a
// band on, every vertex that is not a pole closes a triangle with the two
// before it, in the order (two before, one before, new) on latitude b + 1
// and (one before, two before, new) on latitude b. `emit` gets the three
// (latitude, longitude) pairs.
template <class Emit>
void SphereTriangles(int n, int m, Emit emit) {
  if (n <= 0 || m < 1) return;
  for (int b = 0; b < n; b++) {
    int prev[2][2] = {{0, 0}, {0, 0}};  // two before, one before
    int count = 0;
    for (int k = 0; k <= m; k++)
      for (int up = 0; up < 2; up++) {
        const int v[2] = {b + up, k};
        // A new vertex at a pole is skipped because the vertex two before it is the same pole, and
        // the triangle would have no area. The two end bands thus give m triangles each and the
        // others 2m: n = 4 and m = 6 make 6 + 12 + 12 + 6 = 36. Swapping the two earlier vertices
        // on every other step keeps all triangles counter-clockwise seen from outside.
        if (count >= 2 && v[0] != 0 && v[0] != n) {
          if (up) emit(prev[0], prev[1], v);
          else emit(prev[1], prev[0], v);
        }
        prev[0][0] = prev[1][0];
        prev[0][1] = prev[1][1];
        prev[1][0] = v[0];
        prev[1][1] = v[1];
        count++;
      }
  }
}

double Unit(unsigned char byte) { return byte / 255.0; }

// A coordinate of the shared sphere, with tiny values written as 0.
double Clean(double v) { return std::fabs(v) < 1e-6 ? 0.0 : v; }

void WriteColour(FILE *f, const char *lead, const unsigned char *c) {
  std::fprintf(f, "%s %9.6f %9.6f %9.6f\n", lead, Unit(c[0]), Unit(c[1]), Unit(c[2]));
}

// Writes the sphere of radius 1 about the origin that WriteAtoms refers to as atomx, so it has to
// come before the first atom in the file. Each atom scales it to its own radius.
void WriteUnitSphere(FILE *f, int n, int m) {
  std::fprintf(f, "DEF atomx IndexedFaceSet {\n\tcoord Coordinate {\n\t\tpoint [");
  if (m >= 1 && n >= 1) {
    double p[3];
    bool first = true;
    auto put = [&](int j, int k) {
      UnitPoint(j, k, n, m, p);
      std::fprintf(f, "%s%g %g %g", first ? "" : ", ", Clean(p[0]), Clean(p[1]), Clean(p[2]));
      first = false;
    };
    // The index function below depends on this order of points: the pole of latitude 0, the rings
    // from latitude 1 to n - 1 with m points each, then the other pole. Each pole is written once,
    // not m times.
    put(0, 0);
    for (int j = 1; j < n; j++)
      for (int k = 0; k < m; k++) put(j, k);
    put(n, 0);
  }
  std::fprintf(f, " ]\n\t}\n\tcoordIndex [ ");
  auto index = [&](const int v[2]) {
    if (v[0] == 0) return 0;
    if (v[0] == n) return (n - 1) * m + 1;
    // The remainder sends longitude m back to the ring's first point. With n = 4 and m = 6,
    // latitude 2 and longitude 6 give (2 - 1) * 6 + 0 + 1 = 7, and the last pole is 3 * 6 + 1 =
    // 19, the last of 20 points.
    return (v[0] - 1) * m + (v[1] % m) + 1;
  };
  SphereTriangles(n, m, [&](const int *a, const int *b, const int *c) {
    std::fprintf(f, "%i %i %i -1 ", index(a), index(b), index(c));
  });
  std::fprintf(f, "\t]\n}\n");
}

void WriteAtoms(FILE *f, Scene &scene, Crystal &phase, int model) {
  const XStyle &style = scene.style_;
  // Factors from the site's radius to the drawn one. Space-filling takes the larger of each pair
  // and every other model the smaller: a radius of 1.5 is drawn as 0.6 in ball-and-stick, or as
  // 0.375 when radiiType_ is 2.
  const double scale = style.radiiType_ == 2 ? (model == 1 ? 1.0 : 0.25)
                                             : (model == 1 ? 1.3 : 0.4);
  const auto bySite = AtomsBySite(phase, scene.style_);
  for (unsigned long s = 0; s < phase.sites_.size(); s++) {
    const XSite &site = *phase.sites_[s];
    if (site.occupancy_ == 0.0f) continue;
    bool first = true;
    for (unsigned long k : bySite[s]) {
      const XAtom &a = *phase.atoms_[k];
      const double r = scale * site.radius_;
      std::fprintf(f, "Transform {\n\ttranslation %g %g %g\n\tscale %g %g %g\n",
                   scene.centre_[0] + a.xyz_[0], scene.centre_[1] + a.xyz_[1],
                   scene.centre_[2] + a.xyz_[2], r, r, r);
      // The first drawn atom of a site defines the shape with its colours, and the later ones
      // reuse it. This hangs on the first atom drawn, not the first in the list, since a USE with
      // no DEF before it is an error. Site numbers start again with each phase; that works because
      // a USE takes the latest DEF of its name.
      if (first) {
        std::fprintf(f, "\tchildren DEF atom%i Shape {\n\t  appearance Appearance {\n",
                     static_cast<int>(s));
        std::fprintf(f, "\t\tmaterial Material {\n");
        WriteColour(f, "\t\t\tdiffuseColor", site.colour_);
        WriteColour(f, "\t\t\tspecularColor", style.atomMaterial_.specular_);
        // VRML wants a shininess from 0 to 1, so the stored value is divided by 128: 64 becomes
        // 0.5.
        std::fprintf(f, "\t\t\tambientIntensity %9.6f shininess %9.6f transparency 0\n", 1.0,
                     style.atomMaterial_.shininess_ / 128.0);
        std::fprintf(f, "\t\t}\n\t  }\n\t  geometry USE atomx\n\t}\n");
        first = false;
      } else {
        std::fprintf(f, "\tchildren USE atom%i\n", static_cast<int>(s));
      }
      std::fprintf(f, "}\n");
    }
  }
}

void WriteBonds(FILE *f, Scene &scene, Crystal &phase, int model) {
  const XStyle &style = scene.style_;
  const PolyhedralHiding hiding = PolyhedralModelHiding(phase, scene.style_);
  for (unsigned long i = 0; i < phase.bonds_.size(); i++) {
    const Bond &bond = *phase.bonds_[i];
    const XAtom *a = BondDrawn(phase, bond, hiding.bonds[i] != 0, model);
    if (!a) continue;
    const XAtom &b = *phase.atoms_[bond.atom2_];
    double dx = b.xyz_[0] - a->xyz_[0], dz = b.xyz_[2] - a->xyz_[2];
    const double dy = b.xyz_[1] - a->xyz_[1], length = bond.length_;
    double angle;
    // A bond along y leaves no sideways part to take a rotation axis from, and d would be 0 in the
    // divisions below. Any axis square to y will do, so z is used, with no turn for a bond
    // pointing up and half a turn for one pointing down.
    if (std::fabs(dx) < 1e-6 && std::fabs(dz) < 1e-6) {
      dx = 1.0;
      dz = 0.0;
      angle = dy > 0.0 ? -0.0 : -kPi;
    } else {
      // length_ is stored apart from the coordinates, so rounding can push the ratio just past 1,
      // where acos gives NaN; hence the clamp. A length of 0 counts as a right angle instead of
      // dividing by zero.
      const double c = length > 0.0 ? dy / length : 0.0;
      angle = -std::acos(c < -1.0 ? -1.0 : c > 1.0 ? 1.0 : c);
    }
    const double d = std::sqrt(dx * dx + dz * dz);
    std::fprintf(f, "Transform {\n\ttranslation %9.6f %9.6f %9.6f\n",
                 scene.centre_[0] + a->xyz_[0], scene.centre_[1] + a->xyz_[1],
                 scene.centre_[2] + a->xyz_[2]);
    // A VRML cylinder stands along y. The axis (-dz, 0, dx) / d is square to both y and the bond,
    // and the negative angle tips y onto the bond: for a bond along +x the axis is +z and the
    // angle -90 degrees.
    std::fprintf(f, "\trotation %9.6f 0.000000 %9.6f %9.6f\n", -dz / d, dx / d, angle);
    // The cylinder is centred on its origin, so it is moved half its length along y before the
    // outer transform turns it. A bond of length 2 then covers 0 to 2 from the first atom instead
    // of -1 to 1.
    std::fprintf(f, "\tchildren Transform {\n\t\ttranslation 0.000000 %9.6f 0.000000\n",
                 length / 2.0);
    std::fprintf(f, "\t\tchildren Shape {\n\t\t  appearance USE bonds_appearance\n");
    std::fprintf(f, "\t\t  geometry Cylinder {height %9.6f radius %9.6f} \n", length,
                 0.4 * style.bondRadius_);
    std::fprintf(f, "\t\t}\n\t}\n}\n");
  }
}

// A face's fan: 0, k + 1, k + 2.
void WriteFan(FILE *f, unsigned long vertices) {
  // Four vertices give 0 1 2 and 0 2 3. The test adds 2 to k rather than taking 2 from the
  // unsigned count, which would wrap to a huge number for a face of 0 or 1 vertices.
  for (unsigned long k = 0; k + 2 < vertices; k++)
    std::fprintf(f, "%i %i %i -1 ", 0, static_cast<int>(k + 1), static_cast<int>(k + 2));
}

void WritePolyhedra(FILE *f, Scene &scene, Crystal &phase) {
  const XStyle &style = scene.style_;
  // Polyhedra are grouped by the site of their central atom, because all those of one site share
  // one appearance. One whose centre or site index is out of range is left out.
  std::vector<std::vector<unsigned long>> bySite(phase.sites_.size());
  for (unsigned long i = 0; i < phase.polyhedra_.size(); i++) {
    const int centre = phase.polyhedra_[i]->centre_;
    if (centre < 0 || static_cast<unsigned long>(centre) >= phase.atoms_.size()) continue;
    const int site = phase.atoms_[centre]->site_;
    if (site < 0 || static_cast<unsigned long>(site) >= bySite.size()) continue;
    bySite[site].push_back(i);
  }
  const long atoms = static_cast<long>(phase.atoms_.size());
  for (unsigned long s = 0; s < bySite.size(); s++) {
    const XSite &site = *phase.sites_[s];
    bool first = true;
    for (unsigned long i : bySite[s]) {
      const Polyhedron &poly = *phase.polyhedra_[i];
      std::fprintf(f, "\tTransform {\n\t\ttranslation %9.6f %9.6f %9.6f\n\t\tchildren [\n",
                   scene.centre_[0], scene.centre_[1], scene.centre_[2]);
      for (unsigned long j = 0; j < poly.faces_.size(); j++) {
        const Polyface &face = *poly.faces_[j];
        std::fprintf(f, "\t\t  Shape {\n");
        // The flag belongs to the site, not to the polyhedron: the first face written for the site
        // defines the appearance, even when polyhedra without faces came before it.
        if (first) {
          std::fprintf(f, "\t\t\tappearance DEF poly_appearance%i Appearance {\n",
                       static_cast<int>(s));
          std::fprintf(f, "\t\t\t  material Material {\n");
          WriteColour(f, "\t\t\t\tdiffuseColor", site.polyColour_);
          WriteColour(f, "\t\t\t\tspecularColor", style.polyMaterial_.specular_);
          // The fourth colour byte is opacity, while VRML asks for transparency: 255 gives 0 and
          // 51 gives 0.8.
          std::fprintf(f, "\t\t\t\tambientIntensity %9.6f shininess %9.6f transparency %9.6f\n",
                       1.0, style.polyMaterial_.shininess_ / 128.0,
                       1.0 - site.polyColour_[3] / 255.0);
          std::fprintf(f, "\t\t\t\t}\n\t\t\t}\n");
          first = false;
        } else {
          std::fprintf(f, "\t\t\tappearance USE poly_appearance%i\n", static_cast<int>(s));
        }
        std::fprintf(f, "\t\t\tgeometry IndexedFaceSet {\n\t\t\t  coord Coordinate {\n");
        std::fprintf(f, "\t\t\t\tpoint [");
        // Counts the corners really written. Vertices out of range are skipped, so a fan built
        // from the size of face.vertices_ could point past the end of the point list.
        unsigned long written = 0;
        for (int v : face.vertices_) {
          if (v < 0 || v >= atoms) continue;
          const XAtom &a = *phase.atoms_[v];
          std::fprintf(f, "%s%9.6f %9.6f %9.6f", written ? ", " : "", a.xyz_[0], a.xyz_[1],
                       a.xyz_[2]);
          written++;
        }
        std::fprintf(f, "]\n\t\t\t  }\n\t\t\t  coordIndex [ ");
        WriteFan(f, written);
        std::fprintf(f, "]\n\t\t\t}\n\t\t  }\n");
      }
      std::fprintf(f, "\t\t]\n\t}\n");
    }
  }
}

void WriteShape(FILE *f, Scene &scene, Crystal &phase) {
  const XStyle &style = scene.style_;
  const long phases = static_cast<long>(scene.phases_.size());
  std::vector<std::vector<unsigned long>> byForm(phase.forms_.size());
  for (unsigned long i = 0; i < phase.faces_.size(); i++) {
    // A face's id divided by the number of phases in the scene, rounded down, is its form's index:
    // with 3 phases, id 7 belongs to form 2. Changing how ids are given out means changing this
    // too. The test for 0 phases avoids a division by zero.
    const long form = phases > 0 ? phase.faces_[i]->id_ / phases : -1;
    if (form < 0 || static_cast<unsigned long>(form) >= byForm.size()) continue;
    byForm[form].push_back(i);
  }
  for (unsigned long i = 0; i < byForm.size(); i++) {
    const unsigned char *colour = phase.forms_[i]->colour_;
    bool first = true;
    for (unsigned long k : byForm[i]) {
      const Face &face = *phase.faces_[k];
      std::fprintf(f, "\t  Shape {\n");
      if (first) {
        std::fprintf(f, "\t\tappearance DEF form_appearance%i Appearance {\n",
                     static_cast<int>(i));
        std::fprintf(f, "\t\t  material Material {\n");
        WriteColour(f, "\t\t\tdiffuseColor", colour);
        WriteColour(f, "\t\t\tspecularColor", style.shapeMaterial_.specular_);
        std::fprintf(f, "\t\t\tambientIntensity %9.6f shininess %9.6f transparency %9.6f\n", 1.0,
                     style.shapeMaterial_.shininess_ / 128.0, 1.0 - colour[3] / 255.0);
        std::fprintf(f, "\t\t\t}\n\t\t}\n");
        first = false;
      } else {
        std::fprintf(f, "\t\tappearance USE form_appearance%i\n", static_cast<int>(i));
      }
      std::fprintf(f, "\t\tgeometry IndexedFaceSet {\n\t\t  coord Coordinate {\n\t\t\tpoint [");
      const unsigned long rows = face.vertices_.rows();
      for (unsigned long v = 0; v < rows; v++) {
        const float *p = face.vertices_.row(v);
        std::fprintf(f, "%s%9.6f %9.6f %9.6f", v ? ", " : "", p[0], p[1], p[2]);
      }
      std::fprintf(f, "]\n\t\t  }\n\t\t  coordIndex [ ");
      // A face of fewer than three corners gets no triangle (its indices
      // would point past its corners).
      WriteFan(f, rows);
      std::fprintf(f, "]\n\t\t}\n\t  }\n");
    }
  }
}

void WriteIsosurface(FILE *f, Scene &scene) {
  const Isosurf &iso = *scene.isosurface_;
  std::fprintf(f, "Shape {\n\tgeometry IndexedFaceSet {\n\t  coord Coordinate {\n\t\tpoint [");
  for (unsigned long v = 0; v < iso.vertices_.rows(); v++) {
    const float *p = iso.vertices_.row(v);
    std::fprintf(f, "%s%9.6f %9.6f %9.6f", v ? ", " : "", p[0], p[1], p[2]);
  }
  std::fprintf(f, "]\n\t  }\n\t  coordIndex [ ");
  for (unsigned long t = 0; t < iso.triangles_.rows(); t++) {
    // The rows hold vertex numbers counted from 0, as coordIndex expects, so they go out
    // unchanged; -1 ends each triangle.
    const int *r = iso.triangles_.row(t);
    std::fprintf(f, "%i %i %i -1 ", r[0], r[1], r[2]);
  }
  std::fprintf(f, "]\n\t}\n}\n");
}

// ---- STL

class StlWriter {
 public:
  // Binary STL starts with 80 free bytes and a 32-bit triangle count. The count is not known yet,
  // so all 84 bytes are written as zero and Finish fills in the last four; the file must therefore
  // allow seeking.
  explicit StlWriter(FILE *f) : f_(f) {
    const unsigned char header[84] = {0};
    std::fwrite(header, 1, sizeof header, f_);
  }
  void Triangle(const double normal[3], const double a[3], const double b[3],
                const double c[3]) {
    // One STL facet: twelve floats (the normal, then three corners) in 48 bytes and a two-byte
    // attribute. It is built byte by byte, since a struct of this content could be padded to 52
    // bytes.
    unsigned char record[50];
    float v[12];
    double len = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    // Written as a negated test so that a NaN length is caught as well as 0. A zero normal then
    // stays zero instead of becoming NaN.
    if (!(len > 0.0)) len = 1.0;
    for (int i = 0; i < 3; i++) {
      v[i] = static_cast<float>(normal[i] / len);
      v[3 + i] = static_cast<float>(a[i]);
      v[6 + i] = static_cast<float>(b[i]);
      v[9 + i] = static_cast<float>(c[i]);
    }
    for (int i = 0; i < 12; i++) PutLE32(record + 4 * i, Bits(v[i]));
    record[48] = record[49] = 0;
    std::fwrite(record, 1, sizeof record, f_);
    count_++;
  }
  bool Finish() {
    unsigned char n[4];
    PutLE32(n, count_);
    // Byte 80 is where the count stands, right after the free header. Triangle does not look at
    // the result of its writes; the stream's error flag stays set once raised, so the single test
    // at the end covers them all.
    if (std::fseek(f_, 80, SEEK_SET) != 0) return false;
    std::fwrite(n, 1, 4, f_);
    std::fseek(f_, 0, SEEK_END);
    return !std::ferror(f_);
  }

 private:
  static uint32_t Bits(float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    return u;
  }
  static void PutLE32(unsigned char *p, uint32_t u) {
    // The lowest byte goes first whatever the machine's own byte order: 1.0f, with the bits
    // 0x3F800000, is stored as 00 00 80 3F.
    for (int i = 0; i < 4; i++) p[i] = static_cast<unsigned char>(u >> (8 * i));
  }
  FILE *f_;
  uint32_t count_ = 0;
};

void StlSpheres(StlWriter &out, Scene &scene, Crystal &phase, int model) {
  const int n = scene.style_.sphereStacks_, m = scene.style_.sphereSlices_;
  if (n <= 0 || m < 1) return;
  const auto bySite = AtomsBySite(phase, scene.style_);
  for (unsigned long s = 0; s < phase.sites_.size(); s++) {
    const XSite &site = *phase.sites_[s];
    if (site.occupancy_ == 0.0f) continue;
    const double r = 0.4 * site.radius_;
    for (unsigned long k : bySite[s]) {
      const XAtom &a = *phase.atoms_[k];
      // STL has no way to reuse a shape, so every atom carries its whole sphere. With 4 stacks and
      // 6 slices that is 36 triangles, or 1800 bytes, per atom, and the size grows with the
      // product of the two settings.
      SphereTriangles(n, m, [&](const int *p, const int *q, const int *w) {
        double u[3][3], v[3][3], normal[3];
        const int *corner[3] = {p, q, w};
        for (int c = 0; c < 3; c++) {
          UnitPoint(corner[c][0], corner[c][1], n, m, u[c]);
          for (int i = 0; i < 3; i++) v[c][i] = a.xyz_[i] + r * u[c][i];
        }
        // The corners lie on a unit sphere about the origin, so their sum points outward through
        // the middle of the triangle. Its length does not matter, as Triangle scales it to 1.
        for (int i = 0; i < 3; i++) normal[i] = u[0][i] + u[1][i] + u[2][i];
        out.Triangle(normal, v[0], v[1], v[2]);
      });
    }
  }
}

void StlBonds(StlWriter &out, Scene &scene, Crystal &phase, int model) {
  const PolyhedralHiding hiding = PolyhedralModelHiding(phase, scene.style_);
  const int sides = scene.style_.cylinderSlices_;
  if (sides < 1) return;
  for (unsigned long i = 0; i < phase.bonds_.size(); i++) {
    const Bond &bond = *phase.bonds_[i];
    const XAtom *a = BondDrawn(phase, bond, hiding.bonds[i] != 0, model);
    if (!a) continue;
    const XAtom &b = *phase.atoms_[bond.atom2_];
    // A bond takes the radius of its own specification; one whose spec_ points to none falls back
    // to the scene's radius.
    const float specRadius =
        bond.spec_ >= 0 && static_cast<unsigned long>(bond.spec_) < phase.bondSpecs_.size()
            ? phase.bondSpecs_[bond.spec_]->radius_
            : scene.style_.bondRadius_;
    const double radius = 0.4 * specRadius, length = bond.length_;
    // R turns +z into the bond: the polar angle about (-dy, dx, 0) / d.
    double dx = b.xyz_[0] - a->xyz_[0], dy = b.xyz_[1] - a->xyz_[1];
    // For a bond along z the axis below would be 0 / 0. Any direction in the xy plane serves,
    // because the angle alone, 0 or 180 degrees, then decides where the bond points.
    if (std::fabs(dx) < 1e-5 && std::fabs(dy) < 1e-5) {
      dx = 1.0;
      dy = 0.0;
    }
    const double d = std::sqrt(dx * dx + dy * dy);
    const double k[3] = {-dy / d, dx / d, 0.0};
    // angle_ is in degrees and measured from +z, and it must fit the two atoms' positions, since
    // only the direction in the xy plane is taken from them. With dx = 1, dy = 0 and 90 degrees, z
    // turns into (1, 0, 0).
    const double t = bond.angle_ * kDegToRad, c = std::cos(t), s = std::sin(t);
    // Rodrigues' rotation of a vector about k by t.
    auto rotate = [&](const double v[3], double out[3]) {
      const double kv = k[0] * v[0] + k[1] * v[1] + k[2] * v[2];
      const double cross[3] = {k[1] * v[2] - k[2] * v[1], k[2] * v[0] - k[0] * v[2],
                               k[0] * v[1] - k[1] * v[0]};
      for (int j = 0; j < 3; j++) out[j] = v[j] * c + cross[j] * s + k[j] * kv * (1.0 - c);
    };
    const double z[3] = {0, 0, 1};
    double axis[3];
    rotate(z, axis);
    double prev[2][3] = {}, prevRing[2][3] = {};
    int count = 0;
    // The last step repeats the first position, which closes the wall. Two vertices per step and a
    // triangle from the third on make 2 * sides triangles: 12 sides give 24.
    for (int side = 0; side <= sides; side++) {
      const double theta = 2.0 * kPi * side / sides;
      const double local[3] = {std::cos(theta), std::sin(theta), 0.0};
      double ring[3];
      rotate(local, ring);
      for (int far = 0; far < 2; far++) {
        double v[3];
        for (int j = 0; j < 3; j++)
          v[j] = a->xyz_[j] + radius * ring[j] + (far ? length : 0.0) * axis[j];
        if (count >= 2) {
          double normal[3];
          // The ring vectors point straight out from the bond's axis, so their sum is an outward
          // normal. The corner order swaps between the near and far ends to keep the triangles
          // counter-clockwise from outside.
          for (int j = 0; j < 3; j++) normal[j] = prevRing[0][j] + prevRing[1][j] + ring[j];
          if (far) out.Triangle(normal, prev[0], prev[1], v);
          else out.Triangle(normal, prev[1], prev[0], v);
        }
        // The older entry has to be overwritten before the newer one is replaced. Points and ring
        // vectors move together, or a normal would belong to another triangle's corners.
        std::memcpy(prev[0], prev[1], sizeof prev[0]);
        std::memcpy(prev[1], v, sizeof v);
        std::memcpy(prevRing[0], prevRing[1], sizeof prevRing[0]);
        std::memcpy(prevRing[1], ring, sizeof ring);
        count++;
      }
    }
  }
}

}  // namespace

bool WriteVRML(FILE *f, Scene &scene) {
  const XStyle &style = scene.style_;
  const Style st = StyleOf(scene);
  std::fprintf(f, "#VRML V2.0 utf8\n\n");
  std::fprintf(f, "Background{skyColor[%9.6f %9.6f %9.6f]}\n\n", Unit(style.background_[0]),
               Unit(style.background_[1]), Unit(style.background_[2]));
  std::fprintf(f, "DEF bonds_appearance Appearance {\n\tmaterial Material {\n");
  WriteColour(f, "\t\tdiffuseColor", style.bondColour_);
  WriteColour(f, "\t\tspecularColor", style.bondMaterial_.specular_);
  std::fprintf(f, "\t\tambientIntensity %9.6f shininess %9.6f transparency 0\n", 1.0,
               style.bondMaterial_.shininess_ / 128.0);
  std::fprintf(f, "\t}\n}\n\n");
  // The bond appearance and the unit sphere are written once, ahead of the phases, because every
  // phase refers to them by name.
  WriteUnitSphere(f, style.sphereStacks_, style.sphereSlices_);
  const bool polyhedral = st.model == 2 && style.polyhedronStyle_ != 5;
  for (unsigned long p = 0; p < scene.phases_.size(); p++) {
    Crystal &phase = *scene.phases_[p];
    if (!PhaseShown(phase)) continue;
    if (st.modelShown) {
      WriteAtoms(f, scene, phase, st.model);
      // In the space-filling model no bonds are written. The polyhedra come on top of the atoms
      // and bonds that the hiding rules leave over.
      if (st.model != 1) WriteBonds(f, scene, phase, st.model);
      if (polyhedral) WritePolyhedra(f, scene, phase);
    }
    // The crystal shape is written when the structure model is switched off, or together with it
    // only if polyhedra are drawn.
    if (st.shapeShown && (!st.modelShown || polyhedral)) WriteShape(f, scene, phase);
  }
  // The isosurface belongs to the scene and not to a phase, so it is written once after the loop,
  // even when no phase is shown.
  if (st.surfacesShown) WriteIsosurface(f, scene);
  return !std::ferror(f);
}

bool WriteSTL(FILE *f, Scene &scene) {
  const Style st = StyleOf(scene);
  StlWriter out(f);
  for (unsigned long p = 0; p < scene.phases_.size(); p++) {
    Crystal &phase = *scene.phases_[p];
    if (!PhaseShown(phase)) continue;
    if (st.modelShown) StlSpheres(out, scene, phase, st.model);
    if (st.model != 1) StlBonds(out, scene, phase, st.model);
  }
  return out.Finish();
}

bool exportVRMLfile(const std::string &path, Scene &scene) {
  AtomicWrite out(path);
  // The order of the three tests matters: nothing is written without an open file, and Commit is
  // not reached after a failed write.
  return out.file() && WriteVRML(out.file(), scene) && out.Commit();
}

bool exportSTLfile(const std::string &path, Scene &scene) {
  AtomicWrite out(path);
  return out.file() && WriteSTL(out.file(), scene) && out.Commit();
}
