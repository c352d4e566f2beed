#include "core/volume/Sections.h"

#include <cmath>

#include "base/MatrixD.h"
#include "core/model/Slice.h"
#include "core/model/VolData.h"
#include "core/volume/MarchingCubes.h"

namespace {

inline bool Passes(const SectionThreshold &t, float v) { return t.sign * v >= t.level; }

int AddVertex(Slice &plane, SectionScratch &scratch, const float *p, float v, bool section) {
  if (section) {
    const int row = static_cast<int>(plane.sectionValues_.size());
    plane.sectionVertices_.data_.insert(plane.sectionVertices_.data_.end(), p, p + 3);
    plane.sectionValues_.push_back(v);
    return row;
  }
  const int row = static_cast<int>(scratch.values.size());
  scratch.vertices.insert(scratch.vertices.end(), p, p + 3);
  scratch.values.push_back(v);
  return -(row + 1);
}

const float *SlotPoint(const Slice &plane, const SectionScratch &scratch, int slot) {
  return slot >= 0 ? plane.sectionVertices_.row(static_cast<unsigned long>(slot))
                   : scratch.vertices.data() + 3 * static_cast<size_t>(-(slot + 1));
}

float SlotValue(const Slice &plane, const SectionScratch &scratch, int slot) {
  return slot >= 0 ? plane.sectionValues_[static_cast<size_t>(slot)]
                   : scratch.values[static_cast<size_t>(-(slot + 1))];
}

// A node of the sampling, or a vertex on an edge between two nodes.
struct Node {
  double x[3];     // fractional position
  float pos[3];    // drawing frame
  float value;
  int layer;       // grid layer g along the principal axis
  bool present;    // inside the range and the boundary planes
  int slot;        // vertex slot, when present
};

const int kNone = 0x7fffffff;

// The principal axis of the plane with indices c over a grid of n
// intervals: the largest |index| / n (ties: a, then b, then c); -1 when
// every index is 0.
int PrincipalAxis(const double *c, const int *n) {
  int p = 0;
  double best = std::fabs(c[0]) / n[0];
  for (int m = 1; m < 3; m++)
    if (std::fabs(c[m]) / n[m] > best) {
      best = std::fabs(c[m]) / n[m];
      p = m;
    }
  return best > 0.0 ? p : -1;
}

// Where the segment from the fractional point inX towards outX leaves the
// boundary planes, as a parameter from inX: the nearest crossing, 0 when
// none lies on the segment.
double PlaneCrossing(const double *inX, const double *outX, ObjVector<Slice> &cutPlanes) {
  double nearest = 2.0;
  for (unsigned long k = 0; k < cutPlanes.size(); k++) {
    const Slice &s = *cutPlanes[k];
    const double fa = s.hkl_[0] * inX[0] + s.hkl_[1] * inX[1] + s.hkl_[2] * inX[2] - s.w_;
    const double fb = s.hkl_[0] * outX[0] + s.hkl_[1] * outX[1] + s.hkl_[2] * outX[2] - s.w_;
    if (fa == fb) continue;
    const double tt = fa / (fa - fb);
    if (tt >= -1e-5 && tt <= 1.00001 && tt < nearest) nearest = tt;
  }
  return nearest <= 1.00001 ? nearest : 0.0;
}

}  // namespace

void add_section_polygon(const int *slots, int count, SectionScratch &scratch,
                         const SectionThreshold &threshold, Slice &plane) {
  int sections = 0;
  for (int i = 0; i < count; i++) sections += slots[i] >= 0;
  if (sections == 0) return;
  std::vector<int> poly;
  if (sections == count) {
    poly.assign(slots, slots + count);
  } else {
    const float target = threshold.level * threshold.sign;
    for (int e = 1; e <= count; e++) {
      const int a = slots[e % count], b = slots[(e + 1) % count];
      if (a >= 0) poly.push_back(a);
      if ((a >= 0) == (b >= 0)) continue;
      const float ea = SlotValue(plane, scratch, a), db = SlotValue(plane, scratch, b);
      const float f = db != ea ? (target - ea) / (db - ea) : 0.0f;
      float pa[3], pb[3], p[3];
      const float *qa = SlotPoint(plane, scratch, a), *qb = SlotPoint(plane, scratch, b);
      for (int k = 0; k < 3; k++) {
        pa[k] = qa[k];
        pb[k] = qb[k];
        p[k] = pa[k] + f * (pb[k] - pa[k]);
      }
      poly.push_back(AddVertex(plane, scratch, p, target, true));
    }
  }
  for (size_t k = 2; k < poly.size(); k++) {
    plane.triangles_.push_back(poly[0]);
    plane.triangles_.push_back(poly[k - 1]);
    plane.triangles_.push_back(poly[k]);
  }
}

namespace {

// The polygons of one cell of the sampling: its present corners and its
// edge vertices, grouped by the grid layer they lie in (corner[k], then
// the edge from corner k to corner k + 1).
void AddCellPolygons(const Node *const *corner, const int *edgeSlotOf, const int *edgeLayerOf,
                     SectionScratch &scratch, const SectionThreshold &th, Slice &plane) {
  int groups[4], nGroups = 0;
  for (int k = 0; k < 4; k++) {
    if (!corner[k]->present) continue;
    const int li = 2 * corner[k]->layer;
    bool known = false;
    for (int gi = 0; gi < nGroups; gi++)
      if (std::abs(groups[gi] - li) < 2) known = true;
    if (!known) groups[nGroups++] = li;
  }
  for (int gi = 0; gi < nGroups; gi++) {
    int poly[8], count = 0;
    for (int k = 0; k < 4; k++) {
      if (corner[k]->present && std::abs(2 * corner[k]->layer - groups[gi]) < 2)
        poly[count++] = corner[k]->slot;
      if (edgeSlotOf[k] != kNone && std::abs(edgeLayerOf[k] - groups[gi]) < 2)
        poly[count++] = edgeSlotOf[k];
    }
    if (count >= 3) add_section_polygon(poly, count, scratch, th, plane);
  }
}

}  // namespace

int create_section_polygons(Slice &plane, const float *data, const int *n, const int *lo,
                            const int *hi, ObjVector<Slice> &cutPlanes,
                            const std::vector<double> *lineMin, const std::vector<double> *lineMax,
                            MatrixD &toDrawing, const SectionThreshold &positive,
                            const SectionThreshold &negative, int mode) {
  plane.triangles_.clear();
  plane.sectionVertices_.clear();
  plane.sectionValues_.clear();
  const double *c = plane.hkl_;
  const double D = plane.w_;
  const int p = PrincipalAxis(c, n);
  if (p < 0) return 0;
  const int q = p == 0 ? 1 : 0, r = p == 2 ? 1 : 2;
  const int nq = hi[q] - lo[q] + 1, nr = hi[r] - lo[r] + 1;
  if (nq <= 0 || nr <= 0) return 0;
  long stride[3];
  VolData::StridesIn(n, stride);
  double A[3][4];
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 4; j++) A[i][j] = toDrawing(i, j);
  // Value of the grid at in-plane indices (iq, ir) and layer g.
  auto gridValue = [&](int iq, int ir, int g) -> double {
    long idx = 0;
    int ind[3];
    ind[q] = iq;
    ind[r] = ir;
    ind[p] = g;
    for (int m = 0; m < 3; m++) idx += PeriodicIndex(ind[m], n[m]) * stride[m];
    return data[idx];
  };
  auto toPos = [&](const double *x, float *out) {
    for (int i = 0; i < 3; i++)
      out[i] = static_cast<float>(A[i][0] * x[0] + A[i][1] * x[1] + A[i][2] * x[2] + A[i][3]);
  };
  // The p-line ranges are indexed as in calc_boundary_line_ranges.
  auto lineEntry = [&](int iq, int ir) -> size_t {
    // For p = a the lines run over (b, c); for b over (a, c); for c over (a, b):
    // always (r - lo_r) * count_q + (q - lo_q).
    return static_cast<size_t>(ir - lo[r]) * nq + (iq - lo[q]);
  };
  const double pLo = static_cast<double>(lo[p]) / n[p] - 1e-6;
  const double pHi = static_cast<double>(hi[p]) / n[p] + 1e-6;

  for (int side = 0; side < 2; side++) {
    if ((mode | (side + 1)) != side + 1) continue;
    const SectionThreshold &th = side == 0 ? positive : negative;
    SectionScratch scratch;
    std::vector<Node> prevRow(nq), curRow(nq);
    // Edge vertices: along q ending at node q of the row, along r ending at
    // node q of the row (slot kNone: no vertex), with their layer indices.
    std::vector<int> eqSlot(nq, kNone), eqLayer(nq, 0), erSlot(nq, kNone), erLayer(nq, 0),
        eqSlotPrev(nq, kNone), eqLayerPrev(nq, 0);
    auto edgeVertex = [&](const Node &a, const Node &b, int iqA, int irA, int iqB, int irB,
                          int &slot, int &layerIndex) {
      slot = kNone;
      layerIndex = 0;
      if (!a.present && !b.present) return;
      if (a.present && b.present && a.layer == b.layer) return;
      const int g = a.layer > b.layer ? a.layer : b.layer;
      if (g > hi[p]) return;
      layerIndex = 2 * g - 1;
      double t;
      float value;
      if (a.present && b.present) {
        const double gp = static_cast<double>(g) / n[p];
        const double dx = b.x[p] - a.x[p];
        t = dx != 0.0 ? (gp - a.x[p]) / dx : 0.0;
        value = static_cast<float>(gridValue(iqA, irA, g) +
                                   t * (gridValue(iqB, irB, g) - gridValue(iqA, irA, g)));
      } else {
        const Node &in = a.present ? a : b, &out = a.present ? b : a;
        const double dx = out.x[p] - in.x[p];
        t = -1.0;
        if (out.x[p] < pLo && dx != 0.0)
          t = (pLo + 1e-6 - in.x[p]) / dx;
        else if (out.x[p] > pHi && dx != 0.0)
          t = (pHi - 1e-6 - in.x[p]) / dx;
        if (t < 0.0) t = PlaneCrossing(in.x, out.x, cutPlanes);
        value = static_cast<float>(in.value + t * (out.value - in.value));
        // Measured from the present node: turn into a parameter from a.
        if (!a.present) t = 1.0 - t;
      }
      float pos[3];
      for (int k = 0; k < 3; k++) pos[k] = static_cast<float>(a.pos[k] + t * (b.pos[k] - a.pos[k]));
      slot = AddVertex(plane, scratch, pos, value, Passes(th, value));
    };

    for (int jr = 0; jr < nr; jr++) {
      const int ir = lo[r] + jr;
      for (int jq = 0; jq < nq; jq++) {
        const int iq = lo[q] + jq;
        Node &node = curRow[jq];
        node.x[q] = static_cast<double>(iq) / n[q];
        node.x[r] = static_cast<double>(ir) / n[r];
        node.x[p] = (D - c[q] * node.x[q] - c[r] * node.x[r]) / c[p];
        const double u = node.x[p] * n[p];
        node.layer = static_cast<int>(std::floor(u + 1e-5));
        const double w = u - node.layer;
        const double v0 = gridValue(iq, ir, node.layer), v1 = gridValue(iq, ir, node.layer + 1);
        node.value = static_cast<float>(v0 + w * (v1 - v0));
        toPos(node.x, node.pos);
        const size_t e = lineEntry(iq, ir);
        node.present = node.x[p] >= lineMin[p][e] && node.x[p] <= lineMax[p][e];
        node.slot = node.present ? AddVertex(plane, scratch, node.pos, node.value, Passes(th, node.value))
                                 : kNone;
        if (jq > 0)
          edgeVertex(curRow[jq - 1], node, iq - 1, ir, iq, ir, eqSlot[jq], eqLayer[jq]);
        if (jr > 0)
          edgeVertex(prevRow[jq], node, iq, ir - 1, iq, ir, erSlot[jq], erLayer[jq]);
        if (jq == 0 || jr == 0) continue;
        // The cell (q - 1 .. q, r - 1 .. r): corners and edges in turn.
        const Node *corner[4] = {&prevRow[jq - 1], &prevRow[jq], &node, &curRow[jq - 1]};
        const int edgeSlotOf[4] = {eqSlotPrev[jq], erSlot[jq], eqSlot[jq], erSlot[jq - 1]};
        const int edgeLayerOf[4] = {eqLayerPrev[jq], erLayer[jq], eqLayer[jq], erLayer[jq - 1]};
        AddCellPolygons(corner, edgeSlotOf, edgeLayerOf, scratch, th, plane);
      }
      prevRow.swap(curRow);
      eqSlotPrev.swap(eqSlot);
      eqLayerPrev.swap(eqLayer);
      for (int jq = 0; jq < nq; jq++) {
        eqSlot[jq] = erSlot[jq] = kNone;
      }
    }
  }
  return static_cast<int>(plane.triangles_.size() / 3);
}
