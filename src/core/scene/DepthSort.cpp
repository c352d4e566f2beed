#include "core/scene/DepthSort.h"

#include <cmath>
#include <vector>

#include "base/Vector.h"
#include "core/math/Matrix4D.h"
#include "core/model/Crystal.h"
#include "core/model/Face.h"
#include "core/model/Polyhedron.h"
#include "core/model/XAtom.h"
#include "core/scene/Scene.h"
#include "core/volume/IsoLevel.h"
#include "core/volume/Isosurf.h"

bool ComparePolyhedronDepth(void *a, void *b) {
  return static_cast<Polyhedron *>(a)->depth_ <= static_cast<Polyhedron *>(b)->depth_;
}

bool ComparePolyfaceDepth(void *a, void *b) {
  return static_cast<Polyface *>(a)->depth_ <= static_cast<Polyface *>(b)->depth_;
}

bool CompareFaceDepth(void *a, void *b) {
  return static_cast<Face *>(a)->depth_ <= static_cast<Face *>(b)->depth_;
}

bool CompareKeyAscending(void *a, void *b) {
  return *static_cast<float *>(a) <= *static_cast<float *>(b);
}

bool CompareKeyDescending(void *a, void *b) {
  return *static_cast<float *>(b) <= *static_cast<float *>(a);
}

namespace {

// Sorts a whole object list with one MergeSort call; the list only changes
// order, so every reference stays as it is.
template <class T>
void SortList(ObjVector<T> &list, bool (*before)(void *, void *)) {
  const unsigned long n = list.size();
  if (n < 2) return;
  std::vector<void *> a(n), tmp(n);
  for (unsigned long i = 0; i < n; i++) a[i] = list[i];
  MergeSort(a.data(), tmp.data(), 0, static_cast<long>(n) - 1, before, 1);
  for (unsigned long i = 0; i < n; i++) list.v[i] = static_cast<T *>(a[i]);
}

// Depth (view-frame z) of the point (x, y, z), translation included.
double Depth(const Matrix4D &m, double x, double y, double z) {
  return m(2, 0) * x + m(2, 1) * y + m(2, 2) * z + m(2, 3);
}

// Alpha between the second opacity (normal in the screen plane, |zn| = 0)
// and the first (normal along the view, |zn| = 1), truncated toward zero.
// A non-unit or non-finite normal is held to the byte range.
unsigned char Opacity(const IsoLevel &level, float zn) {
  const double o1 = level.opacity1_, o2 = level.opacity2_;
  const double v = o2 + (o1 - o2) * std::fabs(static_cast<double>(zn));
  if (!(v >= 0.0)) return v < 0.0 ? 0 : level.opacity2_;
  if (v >= 255.0) return 255;
  return static_cast<unsigned char>(static_cast<int>(v));
}

// The order blue, red, green of a colour: new red = old blue, new green =
// old red, new blue = old green.
void Permute(const unsigned char *in, unsigned char *out) {
  out[0] = in[2];
  out[1] = in[0];
  out[2] = in[1];
}

// Work item 0: triangle order by the sum of the vertex depths. A vertex
// index outside the vertex table counts as depth 0.
void SortTriangles(Isosurf &iso, const float *w, bool descending, std::vector<float> &zv,
                   std::vector<float> &key, std::vector<void *> &ptr, std::vector<void *> &tmp,
                   std::vector<int> &table) {
  const unsigned long V = iso.vertices_.rows(), T = key.size();
  for (unsigned long k = 0; k < V; k++) {
    const float *v = iso.vertices_.row(k);
    zv[k] = w[0] * v[0] + w[1] * v[1] + w[2] * v[2];
  }
  for (unsigned long t = 0; t < T; t++) {
    const int *tri = iso.triangles_.row(t);
    float s = 0.0f;
    for (int c = 0; c < 3; c++)
      s += (tri[c] >= 0 && static_cast<unsigned long>(tri[c]) < V) ? zv[tri[c]] : 0.0f;
    key[t] = s;
    ptr[t] = &key[t];
  }
  if (T >= 2)
    MergeSort(ptr.data(), tmp.data(), 0, static_cast<long>(T) - 1,
              descending ? CompareKeyDescending : CompareKeyAscending, 1);
  for (unsigned long i = 0; i < T; i++) {
    const unsigned long old = static_cast<unsigned long>(static_cast<float *>(ptr[i]) - key.data());
    const int *src = iso.triangles_.row(old);
    for (int c = 0; c < 3; c++) table[3 * i + c] = src[c];
  }
  iso.triangles_.data_.swap(table);
}

// Work item 1: colour and opacity of every vertex that a level covers.
void ColourVertices(Isosurf &iso, const ObjVector<IsoLevel> &levels, const float *w,
                    bool white, std::vector<float> &zn) {
  // Only rows present in all three tables are read or written.
  unsigned long V = iso.vertices_.rows();
  if (iso.normals_.rows() < V) V = iso.normals_.rows();
  if (iso.colours_.rows() < V) V = iso.colours_.rows();
  for (unsigned long k = 0; k < V; k++) {
    const float *n = iso.normals_.row(k);
    zn[k] = w[0] * n[0] + w[1] * n[1] + w[2] * n[2];
  }
  for (unsigned long li = 0; li < levels.size(); li++) {
    const IsoLevel &level = *levels[li];
    unsigned char C[3];
    if (white) {
      C[0] = C[1] = C[2] = 255;
    } else {
      for (int c = 0; c < 3; c++) C[c] = level.colour_[c];
    }
    const bool zeroLevel = level.level_ == 0.0f;  // NaN is not 0
    for (int s = 0; s < 2; s++) {
      const int sel = level.sides_;
      if (!(sel == 0 || (sel == 1 && s == 0) || (sel == 2 && s == 1))) continue;
      int first = 0, end = 0;
      iso.VertexRange(li, s, first, end);
      if (static_cast<unsigned long>(end) > V) end = static_cast<int>(V);
      unsigned char P[3];
      Permute(C, P);
      for (int k = first; k < end; k++) {
        unsigned char *out = iso.colours_.row(static_cast<unsigned long>(k));
        const unsigned char *col = (zeroLevel && !(zn[k] > 0.0f)) ? P : C;
        out[0] = col[0];
        out[1] = col[1];
        out[2] = col[2];
        out[3] = Opacity(level, zn[k]);
      }
      if (!zeroLevel) Permute(level.colour_, C);
    }
  }
}

}  // namespace

void Polyhedron::sortFaces(Matrix4D &view) {
  if (faces_.empty()) return;
  for (unsigned long i = 0; i < faces_.size(); i++) {
    Polyface *f = faces_[i];
    f->depth_ = static_cast<float>(Depth(view, f->normal_[0], f->normal_[1], f->normal_[2]));
  }
  SortList(faces_, ComparePolyfaceDepth);
}

void Scene::Sort_polygon() {
  const Matrix4D &M = view_;

  // 1. Polyhedra by the depth of their central atoms, then their faces. A
  // polyhedron whose centre is not in its phase (a stale list) sorts at 0.
  if (!polyhedra_.empty()) {
    for (unsigned long i = 0; i < polyhedra_.size(); i++) {
      Polyhedron *p = polyhedra_[i];
      const XAtom *a = p->GetAtom(phases_);
      p->depth_ = a ? static_cast<float>(Depth(M, a->p_[0], a->p_[1], a->p_[2])) : 0.0f;
    }
    SortList(polyhedra_, ComparePolyhedronDepth);
    for (unsigned long i = 0; i < polyhedra_.size(); i++) polyhedra_[i]->sortFaces(view_);
  }

  // 2. Crystal-shape faces: depth of the unit normal as a point, times the
  // face's distance.
  if (!faces_.empty()) {
    for (unsigned long i = 0; i < faces_.size(); i++) {
      Face *f = faces_[i];
      f->depth_ = Depth(M, f->normal_[0], f->normal_[1], f->normal_[2]) * f->dist_;
    }
    SortList(faces_, CompareFaceDepth);
  }

  // 3. Isosurface.
  Isosurf *iso = isosurface_.get();
  if (!iso || iso->vertices_.rows() < 1) return;
  const float w[3] = {static_cast<float>(M(2, 0)), static_cast<float>(M(2, 1)),
                      static_cast<float>(M(2, 2))};
  const unsigned long V = iso->vertices_.rows();
  // Triangle rows are three vertex indices; a table of another width is
  // left in its order.
  const unsigned long T = iso->triangles_.width_ == 3 ? iso->triangles_.rows() : 0;
  const bool descending = (style_.flags_ & XStyle::ReverseSurfaceOrder) != 0;
  // Coloured by a second grid: the drawing code modulates white with the
  // colour-ramp texture.
  const bool white =
      (style_.flags_ & XStyle::ColourBySecondGrid) && (dataFlags_ & Crystal::HAS_TEXTURE);
  // All working storage is allocated here, before the parallel region.
  std::vector<float> zv(V), zn(V), key(T);
  std::vector<void *> ptr(T), tmp(T);
  std::vector<int> table(3 * T);
  const bool sortTriangles = iso->triangles_.width_ == 3;
  const ObjVector<IsoLevel> &levels = style_.isoLevels_;

  // Two independent items: item 0 writes only the triangle table and its own
  // arrays, item 1 only the colour table and zn. Neither takes a reference,
  // calls OpenGL or an output hook.
#pragma omp parallel for schedule(static)
  for (int item = 0; item < 2; item++) {
    if (item == 0) {
      if (sortTriangles) SortTriangles(*iso, w, descending, zv, key, ptr, tmp, table);
    } else {
      ColourVertices(*iso, levels, w, white, zn);
    }
  }
}
