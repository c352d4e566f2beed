// Integration of the volumetric data over the coordination polyhedra.
#include <cmath>
#include <vector>

#include "core/model/Crystal.h"
#include "core/util/IO.h"

namespace {

// A face plane in the drawing frame relative to the polyhedron's centre: a
// point q (relative to the centre) lies outside when normal . q > depth.
struct FacePlane {
  double normal[3];
  double depth;
};

struct PolyPlanes {
  float centre[3];
  unsigned long site;
  std::vector<FacePlane> faces;
};

}  // namespace

// The face planes are worked out here, in the call's own storage: polyhedra
// and their faces are shared with the undo history and with other copies of
// the phase, whose depth keys and normals must stay as the depth sort left
// them.
void Crystal::CountElectronInPoly() {
  if (polyhedra_.empty()) return;
  VolData *vol = volData_.get();
  if (!vol || !vol->HasData()) return;
  const int nx = vol->n_[0], ny = vol->n_[1], nz = vol->n_[2];
  const unsigned long expected = vol->ExpectedSize();
  if (expected == 0 || vol->data_.size() < expected) {
    IO::PrintError("The volumetric data does not match its grid (%d x %d x %d).\n", nx, ny, nz);
    return;
  }

  const unsigned long nSites = sites_.size();
  const unsigned long nAtoms = atoms_.size();

  // Each site counts with its multiplicity; a site that has not been through
  // a build yet (multiplicity 0) counts once.
  std::vector<double> weight(nSites);
  for (unsigned long l = 0; l < nSites; l++)
    weight[l] = sites_[l]->multiplicity_ > 0 ? sites_[l]->multiplicity_ : 1.0;

  std::vector<PolyPlanes> polys;
  polys.reserve(polyhedra_.size());
  for (unsigned long p = 0; p < polyhedra_.size(); p++) {
    const Polyhedron *poly = polyhedra_[p];
    if (poly->centre_ < 0 || (unsigned long)poly->centre_ >= nAtoms) continue;
    const XAtom *centre = atoms_[(unsigned long)poly->centre_];
    if (centre->site_ < 0 || (unsigned long)centre->site_ >= nSites) continue;
    PolyPlanes pp;
    for (int k = 0; k < 3; k++) pp.centre[k] = centre->xyz_[k];
    pp.site = (unsigned long)centre->site_;
    for (unsigned long f = 0; f < poly->faces_.size(); f++) {
      const Polyface *face = poly->faces_[f];
      double n[3] = {face->normal_[0], face->normal_[1], face->normal_[2]};
      double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      // A face without a direction bounds nothing.
      if (!(len > 0.0) || !std::isfinite(len)) continue;
      FacePlane fp;
      for (int k = 0; k < 3; k++) fp.normal[k] = n[k] / len;
      double sum = 0.0;
      int count = 0;
      for (int v : face->vertices_) {
        if (v < 0 || (unsigned long)v >= nAtoms) continue;
        const float *x = atoms_[(unsigned long)v]->xyz_;
        sum += fp.normal[0] * (x[0] - pp.centre[0]) + fp.normal[1] * (x[1] - pp.centre[1]) +
               fp.normal[2] * (x[2] - pp.centre[2]);
        count++;
      }
      if (count == 0) continue;
      fp.depth = sum / count;
      pp.faces.push_back(fp);
    }
    polys.push_back(std::move(pp));
  }

  // Voxel volume: the cell volume over the number of grid cells, in cubic
  // angstrom; values per cubic bohr (cube files, VASP charge densities) then
  // count in electrons through the grid's amount factor.
  const double e = cell_.c2o_.Determinant() / ((double)nx * ny * nz) * vol->AmountFactor();

  // Fractional to drawing frame, in single precision.
  float m[3][4];
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 4; c++) m[r][c] = (float)c2xyz_(r, c);

  std::vector<double> pos(nSites, 0.0), neg(nSites, 0.0);
  std::vector<char> marked(nSites, 0);
  std::vector<unsigned long> hits;
  const std::vector<float> &data = vol->data_;

  for (int x = 0; x < nx; x++) {
    const float fx = (float)x / nx;
    for (int y = 0; y < ny; y++) {
      const float fy = (float)y / ny;
      for (int z = 0; z < nz; z++) {
        const float fz = (float)z / nz;
        float p[3];
        for (int r = 0; r < 3; r++) p[r] = m[r][0] * fx + m[r][1] * fy + m[r][2] * fz + m[r][3];

        double s = 0.0;
        hits.clear();
        for (const PolyPlanes &pp : polys) {
          const double q[3] = {(double)(p[0] - pp.centre[0]), (double)(p[1] - pp.centre[1]),
                               (double)(p[2] - pp.centre[2])};
          bool inside = true;
          for (const FacePlane &fp : pp.faces) {
            if (fp.normal[0] * q[0] + fp.normal[1] * q[1] + fp.normal[2] * q[2] > fp.depth) {
              inside = false;
              break;
            }
          }
          if (!inside) continue;
          if (!marked[pp.site]) {
            marked[pp.site] = 1;
            hits.push_back(pp.site);
          }
          s += weight[pp.site];
        }
        if (hits.empty()) continue;

        const double v = data[vol->Index(x, y, z)];
        for (unsigned long l : hits) {
          marked[l] = 0;
          double share = v * weight[l] / s;
          if (v > 0.0)
            pos[l] += share;
          else
            neg[l] += share;
        }
      }
    }
  }

  IO::Printf(
      "Number of electrons (or total sum of nuclear coherent scattering length bc) in each "
      "polyhedron.\n");
  for (unsigned long l = 0; l < nSites; l++) {
    const XSite *site = sites_[l];
    double sp = pos[l] / weight[l], sn = neg[l] / weight[l];
    if (site->flags_ & XSite::FORMS_POLY)
      IO::Printf("%s: Total=%g; sum(+)=%g, sum(-)=%g\n", site->label_, (sp + sn) * e, sp * e,
                 sn * e);
  }
  IO::Printf("\n");
}
