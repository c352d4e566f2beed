// Scene::Build: from the phases of a document to everything that is drawn,
// and the one-line report that ends every build.
#include <omp.h>

#include <algorithm>
#include <cmath>

#include "base/MatrixD.h"
#include "core/model/Crystal.h"
#include "core/model/Slice.h"
#include "core/model/UnitCell.h"
#include "core/model/VolData.h"
#include "core/model/XAtom.h"
#include "core/model/XSite.h"
#include "core/scene/AtomGeneration.h"
#include "core/scene/Cluster.h"
#include "core/scene/CrystalShape.h"
#include "core/scene/FileFormat.h"
#include "core/scene/Scene.h"
#include "core/scene/VolumeBuild.h"
#include "core/util/IO.h"
#include "core/util/Parallel.h"
#include "core/volume/Isosurf.h"

namespace {

// Start value of both boxes: the float nearest to 1e16, so that the first
// point that is added sets both ends.
const float kBoxStart = 1e16f;

void SetLabels(Crystal &phase, const char *labels) {
  for (int i = 0; i < 3; i++) {
    phase.axisLabels_[i][0] = labels[i];
    phase.axisLabels_[i][1] = '\0';
  }
}

// Widens `box` (min x, max x, min y, max y, min z, max z) by the balls of
// the phase's shown atoms. The bond search adds atoms beyond the drawing
// range (the ligands of polyhedra at the cell's faces), and a view that
// fitted the range alone would cut them off.
void ExtendBoxByAtoms(float box[6], const Crystal &phase) {
  const long sites = static_cast<long>(phase.sites_.size());
  for (unsigned long i = 0; i < phase.atoms_.size(); i++) {
    const XAtom &atom = *phase.atoms_[i];
    if (!(atom.flags_ & XAtom::SHOWN)) continue;
    const float r = atom.site_ >= 0 && atom.site_ < sites
                        ? phase.sites_[atom.site_]->radius_
                        : 0.0f;
    for (int k = 0; k < 3; k++) {
      box[2 * k] = std::min(box[2 * k], atom.p_[k] - r);
      box[2 * k + 1] = std::max(box[2 * k + 1], atom.p_[k] + r);
    }
  }
}

}  // namespace

void CalcAxisVectors(Crystal &phase) {
  const MatrixD &c2o = phase.cell_.c2o_;
  const Matrix4D &m = phase.layerMatrix_;
  for (int i = 0; i < 3; i++) {
    double v[3];
    for (int r = 0; r < 3; r++) {
      v[r] = m(r, 3);
      for (int k = 0; k < 3; k++) v[r] += m(r, k) * c2o(k, i);
    }
    const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A degenerate axis (no cell yet) keeps a zero vector instead of NaN.
    const double f = len > 0.0 ? 0.08 / len : 0.0;
    for (int r = 0; r < 3; r++) phase.axes_[i][r] = static_cast<float>(v[r] * f);
  }
}

void Scene::Build(GLContext *context, int mode) {
  const double t0 = omp_get_wtime();

  // Range box (every phase's drawing range), then shown-phase box; each laid
  // out as min x, max x, min y, max y, min z, max z in angstrom.
  float boxes[12];
  for (int k = 0; k < 12; k++) boxes[k] = (k % 2 == 0) ? kBoxStart : -kBoxStart;
  atomCount_ = bondCount_ = polyhedronCount_ = planeCount_ = faceCount_ = 0;
  polyhedra_.clear();

  BuildOrientMatrix();

  for (unsigned long i = 0; i < phases_.size(); i++) {
    Crystal &phase = *phases_[i];
    pickCount_ = 0;
    UnitCell &cell = phase.cell_;
    cell.createSymmetryOP();
    if (cell.latticeId_ == -1) {
      SetLabels(phase, "xyz");
      BuildCluster(i, phase, phase.sites_, phase.atoms_, phase.connections_, phase.bondSpecs_,
                   phase.bonds_, cell, phase.polyhedra_, boxes);
    } else {
      SetLabels(phase, "abc");
      // Sites that rounded input coordinates put next to a special position
      // are moved onto it, so that their copies coincide; from 142 on
      // coordinates near twelfths are snapped to them first.
      if (cell.spgNumber_ >= 142)
        cell.checkSpecialPosition(phase.sites_, false);
      else
        cell.placeOnSpecialPositions(phase.sites_);
      // Uncertainties that the lattice fixes are tied to the free ones (b
      // and c to a, angles fixed by symmetry have none).
      cell.checkESD();
      BuildCrystal2(i, phase, phase.sites_, phase.atoms_, phase.bondSpecs_, phase.bonds_,
                    phase.range_, phase.cutPlanesExpanded_, cell.ops_, phase.polyhedra_, boxes);
    }
    CalcAxisVectors(phase);
    // Each ball at the site's full radius, the largest any model draws it
    // at: the view's scale stays the same whichever model is chosen.
    ExtendBoxByAtoms(boxes, phase);
    if (phase.displayMask_ & Crystal::SHOW_PHASE) ExtendBoxByAtoms(boxes + 6, phase);
  }

  // The two volumetric builders write disjoint data (the isosurface store;
  // the phases' plane and section lists) and call no output hook. They run
  // side by side on two threads where there is a grid to work on; without
  // one both are quick, and starting a thread would cost more.
  Scene *scene = this;
  bool anyGrid = false;
  for (unsigned long i = 0; i < phases_.size(); i++) {
    const VolData *vd = phases_[i]->volData_.get();
    anyGrid = anyGrid || (vd && vd->HasData());
  }
  ParallelChunks(2, 1, anyGrid ? UsableThreads(2) : 1, [scene](size_t begin, size_t end, int) {
    for (size_t item = begin; item < end; item++) {
      if (item == 0)
        create_isosurface(*scene);
      else
        Create_Slices(*scene, -1, -1);
    }
  });

  CalcShape(*this, boxes);

  // The scene's list of every phase's polyhedra takes its room at once.
  size_t polyhedra = polyhedra_.size();
  for (unsigned long i = 0; i < phases_.size(); i++) polyhedra += phases_[i]->polyhedra_.size();
  polyhedra_.v.reserve(polyhedra);
  for (unsigned long i = 0; i < phases_.size(); i++) {
    Crystal &phase = *phases_[i];
    atomCount_ += phase.atoms_.size();
    bondCount_ += phase.bonds_.size();
    polyhedronCount_ += phase.polyhedra_.size();
    planeCount_ += phase.planesExpanded_.size();
    for (unsigned long k = 0; k < phase.polyhedra_.size(); k++) polyhedra_.add(phase.polyhedra_[k]);
    phase.cell_.getWyckoffLetters(phase.sites_);
  }
  faceCount_ = faces_.size();

  // Centre on the shown phases; scale so that the whole range box fits.
  const float *range = boxes, *shown = boxes + 6;
  for (int k = 0; k < 3; k++) centre_[k] = -(shown[2 * k] + shown[2 * k + 1]) / 2.0f;
  const float hx = (range[1] - range[0]) / 2.0f;
  const float hy = (range[3] - range[2]) / 2.0f;
  const float hz = (range[5] - range[4]) / 2.0f;
  const float h = std::sqrt(hx * hx + hy * hy + hz * hz);
  scale_ = 0.9 / static_cast<double>(h);

  check_iso_uniso_parameters(phases_);
  const double t1 = omp_get_wtime();

  if (mode == 2 && IsNativeFormat(formatCode_) && reapplyStoredStates_) reapplyStoredStates_(filePath_, *this);
  for (unsigned long i = 0; i < phases_.size(); i++) {
    phases_[i]->ResetArrowIDforSite();
    phases_[i]->ResetArrowIDforAtom();
  }
  if (context) {
    Sort_polygon();
    if (compileDisplayLists_) compileDisplayLists_(*this, *context);
  }
  ResetDataFlag();

  if (mode != 1) {
    print_out_result();
  }
  const int ms = static_cast<int>(std::floor((t1 - t0) * 1000.0 + 0.5));
  IO::Printf("%i atoms, %i bonds, %i polyhedra; CPU time = %d ms\n\n",
             static_cast<int>(atomCount_), static_cast<int>(bondCount_),
             static_cast<int>(polyhedronCount_), ms);
  IO::Flush();
}
