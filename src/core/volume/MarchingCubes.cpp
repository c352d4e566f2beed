#include "core/volume/MarchingCubes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/MatrixD.h"
#include "core/model/Crystal.h"
#include "core/model/Slice.h"
#include "core/model/VolData.h"
#include "core/util/Parallel.h"
#include "core/volume/Isosurf.h"

void GridRange(const float *range, const int *n, int *lo, int *hi) {
  for (int m = 0; m < 3; m++) {
    lo[m] = static_cast<int>(std::floor(static_cast<double>(range[2 * m] * (float)n[m]) + 0.5));
    hi[m] = static_cast<int>(std::floor(static_cast<double>(range[2 * m + 1] * (float)n[m]) + 0.5));
  }
}

namespace {

// Planes whose coefficient along a line is below this are parallel to it.
const double kParallel = 1.0 / 8388608.0;  // 2^-23

// One family of grid lines (those parallel to axis `axis`): the interval
// along the line on the inner side of every plane. u and v run over the two
// other axes, u fastest.
void LineRanges(ObjVector<Slice> &planes, int axis, int u, int v, const int *n, const int *lo,
                const int *hi, std::vector<double> &mn, std::vector<double> &mx) {
  const int nu = hi[u] - lo[u] + 1, nv = hi[v] - lo[v] + 1;
  const size_t count = nu > 0 && nv > 0 ? static_cast<size_t>(nu) * nv : 0;
  mn.assign(count, static_cast<double>(lo[axis]) / n[axis]);
  mx.assign(count, static_cast<double>(hi[axis]) / n[axis]);
  for (unsigned long p = 0; p < planes.size(); p++) {
    const Slice &s = *planes[p];
    const double ca = s.hkl_[axis], cu = s.hkl_[u], cv = s.hkl_[v], D = s.w_;
    for (int jv = 0; jv < nv; jv++) {
      const double xv = static_cast<double>(lo[v] + jv) / n[v];
      for (int ju = 0; ju < nu; ju++) {
        const double xu = static_cast<double>(lo[u] + ju) / n[u];
        const size_t e = static_cast<size_t>(jv) * nu + ju;
        if (std::fabs(ca) < kParallel) {
          if (cu * xu + cv * xv - D > 0.0) {
            mn[e] = static_cast<double>(hi[axis] + 1) / n[axis];
            mx[e] = static_cast<double>(lo[axis] - 1) / n[axis];
          }
          continue;
        }
        const double cross = (D - cu * xu - cv * xv) / ca;
        if (ca < 0.0) {
          if (cross > mn[e]) mn[e] = cross;
        } else if (cross < mx[e]) {
          mx[e] = cross;
        }
      }
    }
  }
  for (size_t e = 0; e < count; e++) {
    mn[e] -= 1e-6;
    mx[e] += 1e-6;
  }
}

}  // namespace

void calc_boundary_line_ranges(ObjVector<Slice> &planes, std::vector<double> &aMin,
                               std::vector<double> &aMax, std::vector<double> &bMin,
                               std::vector<double> &bMax, std::vector<double> &cMin,
                               std::vector<double> &cMax, const int *n, int loA, int hiA,
                               int loB, int hiB, int loC, int hiC) {
  const int lo[3] = {loA, loB, loC}, hi[3] = {hiA, hiB, hiC};
  LineRanges(planes, 0, 1, 2, n, lo, hi, aMin, aMax);
  LineRanges(planes, 1, 0, 2, n, lo, hi, bMin, bMax);
  LineRanges(planes, 2, 0, 1, n, lo, hi, cMin, cMax);
}

namespace {

inline const float *StorePoint(const Isosurf &store, const IsoScratch &scratch, int slot) {
  return slot >= 0 ? store.vertices_.data() + 3 * static_cast<size_t>(slot)
                   : scratch.vertices.data() + 3 * static_cast<size_t>(-(slot + 1));
}

inline float SlotValue(const Isosurf &store, const IsoScratch &scratch, int slot) {
  return slot >= 0 ? store.values_[static_cast<size_t>(slot)]
                   : scratch.values[static_cast<size_t>(-(slot + 1))];
}

// Unit normal of the face (q0 - q1) x (q1 - q2) in single precision; false
// for a degenerate face, which then adds nothing to its vertices' normals.
inline bool FaceNormal(const float *q0, const float *q1, const float *q2, float *f) {
  const float a[3] = {q0[0] - q1[0], q0[1] - q1[1], q0[2] - q1[2]};
  const float b[3] = {q1[0] - q2[0], q1[1] - q2[1], q1[2] - q2[2]};
  f[0] = a[1] * b[2] - a[2] * b[1];
  f[1] = a[2] * b[0] - a[0] * b[2];
  f[2] = a[0] * b[1] - a[1] * b[0];
  const float len = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
  if (!(len > 0.0f)) return false;
  f[0] /= len;
  f[1] /= len;
  f[2] /= len;
  return true;
}

inline void AddNormal(Isosurf &store, int row, const float *f) {
  float *n = store.normals_.data() + 3 * static_cast<size_t>(row);
  n[0] += f[0];
  n[1] += f[1];
  n[2] += f[2];
}

inline int AppendVertex(Isosurf &store, const float *p, float value) {
  const int row = static_cast<int>(store.vertices_.rows());
  std::vector<float> &v = store.vertices_.data_;
  v.push_back(p[0]);
  v.push_back(p[1]);
  v.push_back(p[2]);
  std::vector<float> &n = store.normals_.data_;
  n.push_back(0.0f);
  n.push_back(0.0f);
  n.push_back(0.0f);
  store.values_.push_back(value);
  return row;
}

inline void AppendTriangle(Isosurf &store, int a, int b, int c) {
  std::vector<int> &t = store.triangles_.data_;
  t.push_back(a);
  t.push_back(b);
  t.push_back(c);
}

}  // namespace

void clip_isosurface_triangle(int *slots, Isosurf &store, IsoScratch &scratch,
                              ObjVector<Slice> &planes) {
  const int inStore = (slots[0] >= 0) + (slots[1] >= 0) + (slots[2] >= 0);
  if (inStore == 0) return;
  float f[3];
  const bool hasNormal = FaceNormal(StorePoint(store, scratch, slots[0]),
                                    StorePoint(store, scratch, slots[1]),
                                    StorePoint(store, scratch, slots[2]), f);
  if (inStore == 3) {
    AppendTriangle(store, slots[0], slots[1], slots[2]);
    if (hasNormal)
      for (int k = 0; k < 3; k++) AddNormal(store, slots[k], f);
    return;
  }
  // Walk the edges (q1, q2), (q2, q0), (q0, q1), keeping inner vertices and
  // putting a new vertex where an edge leaves the region.
  int poly[4], count = 0;
  static const int kWalk[3][2] = {{1, 2}, {2, 0}, {0, 1}};
  for (int e = 0; e < 3 && count < 4; e++) {
    const int sa = slots[kWalk[e][0]], sb = slots[kWalk[e][1]];
    if (sa >= 0) poly[count++] = sa;
    if ((sa >= 0) == (sb >= 0) || count >= 4) continue;
    // Copies: appending below may move the store's arrays.
    float qa[3], qb[3];
    const float *pa = StorePoint(store, scratch, sa), *pb = StorePoint(store, scratch, sb);
    for (int k = 0; k < 3; k++) {
      qa[k] = pa[k];
      qb[k] = pb[k];
    }
    const bool aInner = sa >= 0;
    double best = aInner ? 1.0 : 0.0;
    for (unsigned long p = 0; p < planes.size(); p++) {
      const Slice &s = *planes[p];
      const double ga = s.normal_[0] * qa[0] + s.normal_[1] * qa[1] + s.normal_[2] * qa[2] - s.dist_;
      const double gb = s.normal_[0] * qb[0] + s.normal_[1] * qb[1] + s.normal_[2] * qb[2] - s.dist_;
      const double t = ga / (ga - gb);
      if (!(t >= -1e-5 && t <= 1.00001)) continue;
      if (aInner ? t < best : t > best) best = t;
    }
    float q[3];
    for (int k = 0; k < 3; k++) q[k] = static_cast<float>(qa[k] + best * (qb[k] - qa[k]));
    poly[count++] = AppendVertex(store, q, SlotValue(store, scratch, sa));
  }
  if (count < 3) return;
  AppendTriangle(store, poly[0], poly[1], poly[2]);
  if (count == 4) AppendTriangle(store, poly[0], poly[2], poly[3]);
  if (hasNormal)
    for (int k = 0; k < count; k++) AddNormal(store, poly[k], f);
}

namespace {

// Everything one polygonize_isosurface call shares between its slabs.
struct GridWalk {
  const float *data, *colour;
  int n[3], lo[3], count[3];  // intervals, first grid index, points per axis
  float level, sign;
  double T;                   // the threshold level * sign
  std::vector<long> w[3], pw[3];  // stored offset of each index and of its predecessor
  std::vector<double> frac[3];    // fractional coordinate of each index
  double A[3][4];                 // fractional to drawing frame
  bool clipping;
  std::vector<double> lineMin[3], lineMax[3];
  ObjVector<Slice> *planes;
};

// Slot offsets of the twelve edges of the cube whose far corner is P: the
// layer (0 previous, 1 current) and the offset from P's slot triple.
struct EdgeSlot {
  int layer;
  long offset;
};

// What one thread keeps from slab to slab: its two layers of cube corners
// and vertex slots, the scratch store of vertices outside the planes, and
// one store that takes the surfaces of all the slabs it walks, one after
// the other. Nothing is allocated per slab, and the buffers grow once to
// the size the thread needs.
struct Walker {
  Isosurf part;
  IsoScratch scratch;
  std::vector<unsigned char> inside[2];
  std::vector<int> slots[2];
  // Rows of part: the vertices along a and b of each slab's last layer that
  // lie inside the planes, in walking order (row, then point, a before b).
  std::vector<int> lastRows;
};

// The surface of the layers kBegin .. kEnd - 1 (indices into the range):
// rows v0 .. v1 and triangles t0 .. t1 of its walker's store. When kBegin >
// 0 the layer before it is walked first for the vertices that its cubes
// share with the slab before: those become the first `ghosts` rows. They
// are the vertices along a and b of that slab's last layer inside the
// planes, made in the same order, so ghost g is row lastRows[l0 + g] of the
// slab before; the join puts that slab's row in its place.
struct Slab {
  int walker = -1;
  size_t v0 = 0, v1 = 0, t0 = 0, t1 = 0;
  int ghosts = 0;
  size_t l0 = 0, l1 = 0;  // its own last layer in its walker's lastRows
};

// Which points of layer kk lie above the level (one byte each, a fastest);
// `contiguous` when a row of the range is one run of stored values.
inline void FillInside(const GridWalk &g, int kk, bool contiguous, unsigned char *in) {
  const int Na = g.count[0], Nb = g.count[1];
  const float *data = g.data;
  const float level = g.level, sign = g.sign;
  const long zc = g.w[2][kk];
  for (int jj = 0; jj < Nb; jj++) {
    const float *row = data + zc + g.w[1][jj];
    const long *wa = g.w[0].data();
    unsigned char *r = in + static_cast<size_t>(jj) * Na;
    if (contiguous) {
      const float *run = row + wa[0];
      for (int ii = 0; ii < Na; ii++) r[ii] = level < run[ii] * sign;
    } else {
      for (int ii = 0; ii < Na; ii++) r[ii] = level < row[wa[ii]] * sign;
    }
  }
}

// The vertices along a and b of layer kk, whose inside bytes are c, into
// the slots s; makeVertex(axis, ii, jj, kk, idx0, idx1) makes one.
template <class MakeVertex>
void SharedLayerVertices(const GridWalk &g, int kk, const unsigned char *c, int *s,
                         MakeVertex &makeVertex) {
  const int Na = g.count[0], Nb = g.count[1];
  const long zc = g.w[2][kk];
  for (int jj = 0; jj < Nb; jj++)
    for (int ii = 0; ii < Na; ii++) {
      const size_t at = static_cast<size_t>(jj) * Na + ii;
      const long idx = g.w[0][ii] + g.w[1][jj] + zc;
      for (int axis = 0; axis < 2; axis++) {
        const bool edge = axis == 0 ? ii > 0 && c[at - 1] != c[at] : jj > 0 && c[at - Na] != c[at];
        if (!edge) continue;
        const long idx1 = axis == 0 ? g.pw[0][ii] + g.w[1][jj] + zc : g.w[0][ii] + g.pw[1][jj] + zc;
        s[3 * at + axis] = makeVertex(axis, ii, jj, kk, idx, idx1);
      }
    }
}

// The triangles of one cube by its corner pattern, from the slots of its
// edges in the layer before and its own (layerSlots[0], [1]); a triangle
// with a vertex outside the planes is clipped.
inline void AddCubeTriangles(int cube, const int *const *layerSlots, const EdgeSlot *edgeSlot,
                             Isosurf &store, IsoScratch &scratch, ObjVector<Slice> &planes) {
  const signed char *tri = mc::kTables.tris[cube];
  for (int t = 0; tri[t] >= 0; t += 3) {
    int q[4];
    for (int v = 0; v < 3; v++) {
      const EdgeSlot &es = edgeSlot[static_cast<int>(tri[t + v])];
      q[v] = layerSlots[es.layer][es.offset];
    }
    if (q[0] >= 0 && q[1] >= 0 && q[2] >= 0) {
      const float *v = store.vertices_.data();
      float f[3];
      AppendTriangle(store, q[0], q[1], q[2]);
      if (FaceNormal(v + 3 * static_cast<size_t>(q[0]), v + 3 * static_cast<size_t>(q[1]),
                     v + 3 * static_cast<size_t>(q[2]), f))
        for (int k = 0; k < 3; k++) AddNormal(store, q[k], f);
    } else {
      clip_isosurface_triangle(q, store, scratch, planes);
    }
  }
}

void WalkSlab(const GridWalk &g, int kBegin, int kEnd, Walker &walker, Slab &slab) {
  const int Na = g.count[0], Nb = g.count[1];
  const size_t layer = static_cast<size_t>(Na) * Nb;
  Isosurf &store = walker.part;
  std::vector<unsigned char> *inside = walker.inside;
  std::vector<int> *slots = walker.slots;
  for (int l = 0; l < 2; l++) {
    inside[l].resize(layer);
    slots[l].resize(3 * layer);
  }
  IsoScratch &scratch = walker.scratch;
  scratch.vertices.clear();
  scratch.values.clear();
  slab.v0 = store.vertices_.rows();
  slab.t0 = store.triangles_.rows();
  const long dA = 3, dB = 3L * Na;
  const EdgeSlot edgeSlot[12] = {{0, -dB + 0},      {0, 1},       {0, 0},  {0, -dA + 1},
                                 {1, -dB + 0},      {1, 1},       {1, 0},  {1, -dA + 1},
                                 {1, -dA - dB + 2}, {1, -dB + 2}, {1, 2},  {1, -dA + 2}};
  const float *data = g.data, *colour = g.colour;

  // A vertex on the edge that ends at P = (ii, jj, kk) along `axis`.
  auto makeVertex = [&](int axis, int ii, int jj, int kk, long idx0, long idx1) -> int {
    const double v0 = data[idx0], v1 = data[idx1];
    const double t = (g.T - v0) / (v1 - v0);
    double x[3] = {g.frac[0][ii], g.frac[1][jj], g.frac[2][kk]};
    x[axis] -= t / g.n[axis];
    const double c0 = colour[idx0], c1 = colour[idx1];
    const float value = static_cast<float>(c0 + t * (c1 - c0));
    float p[3];
    for (int r = 0; r < 3; r++)
      p[r] = static_cast<float>(g.A[r][0] * x[0] + g.A[r][1] * x[1] + g.A[r][2] * x[2] +
                                g.A[r][3]);
    bool in = true;
    if (g.clipping) {
      const size_t e = axis == 0   ? static_cast<size_t>(kk) * Nb + jj
                       : axis == 1 ? static_cast<size_t>(kk) * Na + ii
                                   : static_cast<size_t>(jj) * Na + ii;
      in = x[axis] >= g.lineMin[axis][e] && x[axis] <= g.lineMax[axis][e];
    }
    if (in) return AppendVertex(store, p, value);
    const int row = static_cast<int>(scratch.values.size());
    scratch.vertices.insert(scratch.vertices.end(), p, p + 3);
    scratch.values.push_back(value);
    return -(row + 1);
  };

  // A range along a inside one cell reads each row in one run.
  bool contiguous = true;
  for (int ii = 1; ii < Na; ii++) contiguous = contiguous && g.w[0][ii] == g.w[0][0] + ii;

  // The shared layer before the slab: its vertices along a and b.
  if (kBegin > 0) {
    FillInside(g, kBegin - 1, contiguous, inside[1].data());
    SharedLayerVertices(g, kBegin - 1, inside[1].data(), slots[1].data(), makeVertex);
    slab.ghosts = static_cast<int>(store.vertices_.rows() - slab.v0);
  }

  slab.l0 = slab.l1 = walker.lastRows.size();
  for (int kk = kBegin; kk < kEnd; kk++) {
    inside[0].swap(inside[1]);
    slots[0].swap(slots[1]);
    unsigned char *in1 = inside[1].data();
    const unsigned char *in0 = inside[0].data();
    int *s1 = slots[1].data();
    const int *s0 = slots[0].data();
    const long zc = g.w[2][kk], zp = g.pw[2][kk];
    // The slab after needs the rows of this slab's last layer.
    std::vector<int> *lastRows = kk == kEnd - 1 ? &walker.lastRows : nullptr;
    FillInside(g, kk, contiguous, in1);
    for (int jj = 0; jj < Nb; jj++) {
      const size_t rowBase = static_cast<size_t>(jj) * Na;
      const unsigned char *c = in1 + rowBase;  // current layer, row j
      const unsigned char *p = in0 + rowBase;  // previous layer, row j
      // Rows j - 1 (read only when j is past the first row).
      const unsigned char *cb = jj > 0 ? c - Na : c;
      const unsigned char *pb = jj > 0 ? p - Na : p;
      const long yc = g.w[1][jj], yp = g.pw[1][jj];
      const bool fullRow = jj > 0 && kk > 0;
      for (int ii = 0; ii < Na; ii++) {
        // Seven cubes in a row whose corners are all inside or all outside
        // hold no vertex and no triangle: skipped together.
        if (fullRow && ii > 0 && ii + 7 <= Na) {
          std::uint64_t w0, w1, w2, w3;
          std::memcpy(&w0, c + ii - 1, 8);
          std::memcpy(&w1, cb + ii - 1, 8);
          std::memcpy(&w2, p + ii - 1, 8);
          std::memcpy(&w3, pb + ii - 1, 8);
          const std::uint64_t ones = 0x0101010101010101ULL;
          if ((w0 | w1 | w2 | w3) == 0 || (w0 & w1 & w2 & w3) == ones) {
            ii += 6;
            continue;
          }
        }
        const unsigned char here = c[ii];
        const bool fullCube = fullRow && ii > 0;
        int cube = 0;
        if (fullCube) {
          cube = pb[ii - 1] | pb[ii] << 1 | p[ii] << 2 | p[ii - 1] << 3 | cb[ii - 1] << 4 |
                 cb[ii] << 5 | here << 6 | c[ii - 1] << 7;
          if (cube == 0 || cube == 255) continue;
        }
        int *slot = s1 + 3 * (rowBase + ii);
        const long idx = g.w[0][ii] + yc + zc;
        if (ii > 0 && c[ii - 1] != here) {
          slot[0] = makeVertex(0, ii, jj, kk, idx, g.pw[0][ii] + yc + zc);
          if (lastRows && slot[0] >= 0) lastRows->push_back(slot[0]);
        }
        if (jj > 0 && cb[ii] != here) {
          slot[1] = makeVertex(1, ii, jj, kk, idx, g.w[0][ii] + yp + zc);
          if (lastRows && slot[1] >= 0) lastRows->push_back(slot[1]);
        }
        if (kk > 0 && p[ii] != here)
          slot[2] = makeVertex(2, ii, jj, kk, idx, g.w[0][ii] + yc + zp);
        if (!fullCube) continue;
        const int *layerSlots[2] = {s0 + 3 * (rowBase + ii), slot};
        AddCubeTriangles(cube, layerSlots, edgeSlot, store, scratch, *g.planes);
      }
    }
  }
  slab.l1 = walker.lastRows.size();
  slab.v1 = store.vertices_.rows();
  slab.t1 = store.triangles_.rows();
}

// Layers per slab: fixed, so that the result does not depend on the number
// of threads.
const int kSlabLayers = 8;

// Grid points a thread is given at the least. Below about this much work
// (a few milliseconds) starting and joining a thread costs more than it
// saves, the more so on a machine whose other work delays the thread.
const double kPointsPerThread = 1 << 18;

// At most this many threads: the walk reads the grid and writes the store
// at memory speed, which a few threads already reach.
const int kMostThreads = 8;

}  // namespace

void polygonize_isosurface(Crystal &phase, Isosurf &store, const float *data, const float *colour,
                           MatrixD &toDrawing, float level, float sign) {
  const VolData *vd = phase.volData_.get();
  if (!vd || !data || !colour) return;
  GridWalk g;
  for (int m = 0; m < 3; m++) g.n[m] = vd->n_[m];
  if (g.n[0] <= 0 || g.n[1] <= 0 || g.n[2] <= 0) return;
  int hi[3];
  GridRange(phase.range_, g.n, g.lo, hi);
  for (int m = 0; m < 3; m++) {
    g.count[m] = hi[m] - g.lo[m] + 1;
    if (g.count[m] <= 0) return;
  }
  g.data = data;
  g.colour = colour;
  g.level = level;
  g.sign = sign;
  // Threshold: the single-precision product, used in double; a point is
  // inside when level < v * sign in single precision.
  g.T = static_cast<double>(level * sign);
  g.planes = &phase.cutPlanesExpanded_;
  g.clipping = g.planes->size() > 0;
  calc_boundary_line_ranges(*g.planes, g.lineMin[0], g.lineMax[0], g.lineMin[1], g.lineMax[1],
                            g.lineMin[2], g.lineMax[2], g.n, g.lo[0], hi[0], g.lo[1], hi[1],
                            g.lo[2], hi[2]);
  long stride[3];
  VolData::StridesIn(g.n, stride);
  for (int m = 0; m < 3; m++) {
    g.w[m].resize(g.count[m]);
    g.pw[m].resize(g.count[m]);
    g.frac[m].resize(g.count[m]);
    for (int q = 0; q < g.count[m]; q++) {
      const int i = g.lo[m] + q;
      const int s = PeriodicIndex(i, g.n[m]);
      g.w[m][q] = s * stride[m];
      // The predecessor of stored index 0 is n - 1 of the same line.
      g.pw[m][q] = (s == 0 ? g.n[m] - 1 : s - 1) * stride[m];
      g.frac[m][q] = static_cast<double>(i) / g.n[m];
    }
  }
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 4; c++) g.A[r][c] = toDrawing(r, c);

  // The layers are walked in slabs side by side; the slabs' surfaces are
  // then joined in layer order, so the store holds the same rows in the same
  // order as one walk over all layers would give.
  const int Nc = g.count[2];
  const int nSlabs = (Nc + kSlabLayers - 1) / kSlabLayers;
  const double points = static_cast<double>(g.count[0]) * g.count[1] * Nc;
  const int team = std::max(
      1, std::min({UsableThreads(kMostThreads), nSlabs, static_cast<int>(points / kPointsPerThread)}));
  std::vector<Slab> slabs(nSlabs);
  std::vector<Walker> walkers(static_cast<size_t>(team));
  ParallelChunks(static_cast<size_t>(nSlabs), 1, team, [&](size_t begin, size_t end, int worker) {
    for (size_t s = begin; s < end; s++) {
      const int k0 = static_cast<int>(s) * kSlabLayers;
      slabs[s].walker = worker;
      WalkSlab(g, k0, std::min(Nc, k0 + kSlabLayers), walkers[static_cast<size_t>(worker)],
               slabs[s]);
    }
  });

  std::vector<size_t> vOff(nSlabs), tOff(nSlabs);
  size_t nv = store.vertices_.rows(), nt = store.triangles_.rows();
  for (int s = 0; s < nSlabs; s++) {
    vOff[s] = nv;
    tOff[s] = nt;
    nv += slabs[s].v1 - slabs[s].v0 - slabs[s].ghosts;
    nt += slabs[s].t1 - slabs[s].t0;
  }
  store.vertices_.data_.resize(3 * nv);
  store.normals_.data_.resize(3 * nv);
  store.values_.resize(nv);
  store.triangles_.data_.resize(3 * nt);
  // The store row of a row of slab s's walker.
  auto globalRow = [&](size_t s, int row) -> int {
    const Slab &slab = slabs[s];
    const size_t local = static_cast<size_t>(row) - slab.v0;
    if (local >= static_cast<size_t>(slab.ghosts))
      return static_cast<int>(vOff[s] + local - slab.ghosts);
    const Slab &before = slabs[s - 1];
    const size_t prev =
        static_cast<size_t>(walkers[static_cast<size_t>(before.walker)].lastRows[before.l0 + local]);
    return static_cast<int>(vOff[s - 1] + prev - before.v0 - before.ghosts);
  };
  // Copying is memory traffic alone: the same threads share it, by slabs.
  ParallelChunks(static_cast<size_t>(nSlabs), 1, team, [&](size_t begin, size_t end, int) {
    for (size_t s = begin; s < end; s++) {
      const Slab &slab = slabs[s];
      const Isosurf &part = walkers[static_cast<size_t>(slab.walker)].part;
      const size_t first = slab.v0 + slab.ghosts;
      std::copy(part.vertices_.data_.begin() + 3 * first, part.vertices_.data_.begin() + 3 * slab.v1,
                store.vertices_.data_.begin() + 3 * vOff[s]);
      std::copy(part.normals_.data_.begin() + 3 * first, part.normals_.data_.begin() + 3 * slab.v1,
                store.normals_.data_.begin() + 3 * vOff[s]);
      std::copy(part.values_.begin() + first, part.values_.begin() + slab.v1,
                store.values_.begin() + vOff[s]);
      const int *t = part.triangles_.data_.data();
      int *out = store.triangles_.data_.data() + 3 * tOff[s];
      for (size_t k = 3 * slab.t0; k < 3 * slab.t1; k++) *out++ = globalRow(s, t[k]);
    }
  });
  // The normals that a slab's faces gave the shared vertices of the slab
  // before; each slab only reaches into the one before it, so the slabs
  // add theirs side by side once every copy is done.
  ParallelChunks(static_cast<size_t>(nSlabs), 1, team, [&](size_t begin, size_t end, int) {
    for (size_t s = std::max<size_t>(begin, 1); s < end; s++) {
      const Slab &slab = slabs[s];
      const Isosurf &part = walkers[static_cast<size_t>(slab.walker)].part;
      for (int r = 0; r < slab.ghosts; r++) {
        const int row = static_cast<int>(slab.v0) + r;
        float *n = store.normals_.data() + 3 * static_cast<size_t>(globalRow(s, row));
        const float *add = part.normals_.row(static_cast<unsigned long>(row));
        n[0] += add[0];
        n[1] += add[1];
        n[2] += add[2];
      }
    }
  });
}
