// The text report of a phase after a build and the short per-phase summary
// of the side panel.
#include "core/scene/TextSummary.h"

#include <cmath>
#include <string>

#include "base/MatrixD.h"
#include "core/model/Crystal.h"
#include "core/model/IsoNotGiven.h"
#include "core/model/SpaceGroup.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"

namespace {

const char kSeparator[] =
    "===================================================================================="
    "\n";

// Matrices read from files carry float rounding: an element counts as the
// identity's when it is within one float epsilon (2^-23) of it.
bool IsIdentity(const MatrixD &m) {
  const double eps = 1.1920928955078125e-7;
  // Runs over the matrix's own dimensions, so an origin shift in a fourth column must be zero as
  // well.
  for (int i = 0; i < m.Dim(0); i++)
    for (int j = 0; j < m.Dim(1); j++)
      if (std::fabs(m(i, j) - (i == j ? 1.0 : 0.0)) >= eps) return false;
  return true;
}

// A change of cell as "a,b,c; p1,p2,p3" (columns: the new basis vectors).
std::string CellChangeText(const MatrixD &m) {
  // The fourth name is empty because the fourth column is the origin shift, which belongs to no
  // basis vector.
  static const char *const names[] = {"a", "b", "c", ""};
  std::string text;
  m.ConvertCol2String(4, text, names, ",", 1.0);
  return text;
}

// The inverse, made by MatrixD::Initialize in its inverting mode.
MatrixDD Inverted(const MatrixD &m) {
  // The result is a separate matrix, so the callers can print both directions of a transformation.
  MatrixDD inv(m, 'N');
  inv.Initialize(m.p_, m.Dim(0), m.Dim(1), m.ld_, 'I');
  return inv;
}

// Does not compare the data size with the dimensions; the reports read only n_ and never the grid
// values.
bool HasGrid(const Crystal &phase) {
  return phase.volData_.get() != nullptr && phase.volData_->HasData();
}

// Number of triangles and of vertices of a boundary section; a phase with
// fewer than six sections reports zeros for the missing ones.
void SectionCounts(const Crystal &phase, unsigned long k, long &triangles, long &vertices) {
  // Zeroed before the early return, so the caller can print both counts whatever the section's
  // state.
  triangles = vertices = 0;
  if (k >= phase.boundarySections_.size() || !phase.boundarySections_[k]) return;
  const Slice &s = *phase.boundarySections_[k];
  // triangles_ is a flat list with three entries per triangle: 12 entries make 4 triangles.
  triangles = (long)(s.triangles_.size() / 3);
  vertices = (long)s.sectionVertices_.rows();
}

}  // namespace

// Prints one phase in a fixed order: title, symmetry, lattice, sites, crystal faces, section
// counts. A phase without sites skips the symmetry and site blocks but still shows its lattice and
// volume; the grid blocks depend on HasGrid alone.
void print_out_result(Crystal &phase) {
  const UnitCell &cell = phase.cell_;
  const bool grid = HasGrid(phase);
  IO::Printf("%s", kSeparator);
  IO::Printf("Title               %s\n", phase.title_.c_str());
  if (grid)
    IO::Printf("Dimensions           %i %i %i\n", phase.volData_->n_[0], phase.volData_->n_[1],
               phase.volData_->n_[2]);
  IO::Printf("\n");

  if (!phase.sites_.empty()) {
    if (cell.isMagnetic()) {
      if (cell.parentSpgNumber_ > 0) {
        IO::Printf("Parent space group name              %s\n", cell.parentSpgName_);
        IO::Printf("Parent space group number            %i\n", cell.parentSpgNumber_);
      }
      // The cell stores the direction to the parent, so the line for the opposite direction needs
      // the inverse. An identity is not printed.
      if (!IsIdentity(cell.toParent_)) {
        MatrixDD inv = Inverted(cell.toParent_);
        IO::Printf("Transformation from parent           %s\n", CellChangeText(inv).c_str());
        IO::Printf("Transformation to parent             %s\n",
                   CellChangeText(cell.toParent_).c_str());
      }
      IO::Printf("Magnetic space group name (BNS)      %s\n", cell.spgName_);
      const _SpaceGroup *sg = UnitCell::tableSetting(cell.spgNumber_, cell.setting_);
      // A number and setting outside the table yield null; the number line is then left out and
      // only the name is shown.
      if (sg)
        IO::Printf("Magnetic space group number (BNS)    %d.%d\n", cell.spgNumber_, sg->bnsIndex_);
    } else {
      // The first character of the space group symbol is its lattice letter, for example F in "F d
      // -3 m".
      IO::Printf("Lattice type        %c\n", cell.spgName_[0]);
      IO::Printf("Space group name    %s\n", cell.spgName_);
      IO::Printf("Space group number  %i\n", cell.spgNumber_);
      const int n = cell.spgNumber_;
      // These orthorhombic groups have two origin choices, and their settings alternate between
      // them: setting 3 of group 50 is odd and so prints origin choice 1.
      if (n == 48 || n == 50 || n == 59 || n == 68 || n == 70) {
        if (cell.setting_ % 2 != 0)
          IO::Printf("Setting number      %i (origin choice 1)\n", cell.setting_);
        else
          IO::Printf("Setting number      %i (origin choice 2)\n", cell.setting_);
      } else {
        IO::Printf("Setting number      %i\n", cell.setting_);
      }
    }
    if (!IsIdentity(cell.fromStd_)) {
      // Here the stored matrix leads from the standard setting, the reverse of toParent_, so it is
      // the "to" line that takes the inverse.
      MatrixDD inv = Inverted(cell.fromStd_);
      IO::Printf("Transformation from standard setting %s\n",
                 CellChangeText(cell.fromStd_).c_str());
      IO::Printf("Transformation to standard setting   %s\n", CellChangeText(inv).c_str());
    }
    IO::Printf("\n");
  }

  IO::Printf("Lattice parameters\n");
  IO::Printf("\n");
  IO::Printf("%4s %8s %8s %11s %7s %9s\n", "a", "b", "c", "alpha", "beta", "gamma");
  // Elements 0 to 2 are the lengths, 3 to 5 the angles.
  IO::Printf("%8.5f %8.5f %8.5f %8.4f %8.4f %8.4f\n", cell.cellParam_[0], cell.cellParam_[1],
             cell.cellParam_[2], cell.cellParam_[3], cell.cellParam_[4], cell.cellParam_[5]);
  IO::Printf("\n");
  IO::Printf("Unit-cell volume = %f Å^3\n", phase.CellVolume());
  IO::Printf("\n");

  if (!phase.sites_.empty()) {
    IO::Printf("Structure parameters\n");
    IO::Printf("\n");
    const unsigned long nSites = phase.sites_.size();
    // From 1000 sites on, only their number is printed in place of the table.
    if (nSites >= 1000) {
      IO::Printf("Number of atoms in asymmetric unit = %i\n", (int)nSites);
    } else {
      // Only the heading depends on isoIsB_; isoDisp_ is printed as stored, without converting
      // between U and B.
      const char *disp = phase.isoIsB_ == 0 ? " U  " : " B  ";
      // With equally many lattice points in both cells the multiplicities agree, so the bracketed
      // second one is left out. Heading and rows must take the same branch to stay aligned.
      const bool sameLattice = cell.extraTrans_.size() == cell.extraTransStd_.size();
      if (sameLattice)
        IO::Printf("%24s %10s %10s %13s %7s %5s %9s\n", "x", "y", "z", "Occ.", disp, "Site",
                   "Sym.");
      else
        IO::Printf("%24s %10s %10s %13s %7s %5s        %9s\n", "x", "y", "z", "Occ.", disp,
                   "Site", "Sym.");
      // Multiplicity in the table setting's cell: the phase's cell holds
      // (extraTrans_ + 1) lattice points per table cell's (extraTransStd_ + 1).
      const unsigned latticeStd = (unsigned)cell.extraTransStd_.size() + 1;
      const unsigned latticeOwn = (unsigned)cell.extraTrans_.size() + 1;
      for (unsigned long i = 0; i < nSites; i++) {
        const XSite &s = *phase.sites_[i];
        // A value the file did not give is shown as unknown, not as the
        // stand-in the site is drawn with.
        std::string iso;
        // The question mark is padded to 8 characters, the width of the number it replaces, so
        // later columns stay in place.
        if (s.flags_ & kSiteIsoNotGiven)
          IO::Sprintf(iso, "%8s", "?");
        else
          IO::Sprintf(iso, "%8.3f", s.isoDisp_);
        if (sameLattice) {
          // The precisions cut the symbol to 3 and the label to 10 characters; a longer text would
          // push the columns out of line.
          IO::Printf("%4i %-3.3s %-10.10s %8.5f %10.5f %10.5f %8.3f %s %4d%c %9s\n",
                     (int)(i + 1), s.symbol_, s.label_, s.xyz_[0], s.xyz_[1], s.xyz_[2],
                     s.occupancy_, iso.c_str(), (int)s.multiplicity_, s.wyckoff_,
                     s.siteSymmetry_);
        } else {
          // Multiplies before dividing, as integer division would drop a fraction. Multiplicity 2
          // in a primitive cell whose table setting is F-centred gives 2 * 4 / 1 = 8; multiplicity
          // 4 in a body-centred cell with a primitive table setting gives 4 * 1 / 2 = 2.
          const unsigned mStd = (unsigned)s.multiplicity_ * latticeStd / latticeOwn;
          IO::Printf("%4i %-3.3s %-10.10s %8.5f %10.5f %10.5f %8.3f %s %4d%c (%3d%c) %9s\n",
                     (int)(i + 1), s.symbol_, s.label_, s.xyz_[0], s.xyz_[1], s.xyz_[2],
                     s.occupancy_, iso.c_str(), (int)s.multiplicity_, s.wyckoff_, (int)mStd,
                     s.wyckoff_, s.siteSymmetry_);
        }
      }
    }
    IO::Printf("%s", kSeparator);
    IO::Printf("\n");
  }

  if (!phase.faces_.empty()) {
    IO::Printf("Faces of crystal shape\n");
    IO::Printf("  (  h   k   l)       d (Å)      area (Å^2)\n");
    for (unsigned long i = 0; i < phase.faces_.size(); i++) {
      const Face &f = *phase.faces_[i];
      // Fewer than three vertices enclose no area, so such a face is not listed.
      if (f.vertices_.rows() < 3) continue;
      IO::Printf("  (%3g %3g %3g) %12g  %12g\n", f.hkl_[0], f.hkl_[1], f.hkl_[2], f.dist_,
                 f.CalcArea());
    }
    IO::Printf("%s", kSeparator);
    IO::Printf("\n");
  }

  if (grid) {
    static const char *const kFormats[3] = {
        "      (1 0 0): %9ld (%9ld), %9ld (%9ld)\n",
        "      (0 1 0): %9ld (%9ld), %9ld (%9ld)\n",
        "      (0 0 1): %9ld (%9ld), %9ld (%9ld)\n",
    };
    IO::Printf("Total number of polygons and unique vertices on slices;\n");
    for (int pair = 0; pair < 3; pair++) {
      long t0, v0, t1, v1;
      // Sections 2 * pair and 2 * pair + 1 are the lower and upper face of one axis, the order in
      // which Create_Slices fills them; pair 1 reads sections 2 and 3 for (0 1 0).
      SectionCounts(phase, 2 * pair, t0, v0);
      SectionCounts(phase, 2 * pair + 1, t1, v1);
      IO::Printf(kFormats[pair], t0, v0, t1, v1);
    }
    IO::Printf("%s", kSeparator);
    IO::Printf("\n");
  }
}

// Reports the shown phases one by one, then the isosurface once for the whole scene. The leading
// :: in the call is needed because this member hides the free function of the same name.
void Scene::print_out_result() {
  for (unsigned long i = 0; i < phases_.size(); i++) {
    Crystal &phase = *phases_[i];
    if (!(phase.displayMask_ & Crystal::SHOW_PHASE)) continue;
    ::print_out_result(phase);
    // Both checks run after the phase's own report, so whatever they print follows it, and hidden
    // phases are not checked.
    phase.Check_Wyckoff_Constraint_ADP();
    phase.Check_Wyckoff_Constraint_Vector();
  }
  // Without an isosurface the line is still printed, with zeros.
  long triangles = 0, vertices = 0;
  if (isosurface_.get()) {
    triangles = (long)isosurface_->triangles_.rows();
    vertices = (long)isosurface_->vertices_.rows();
  }
  IO::Printf("Number of polygons and unique vertices on isosurface = %ld (%ld)\n", triangles,
             vertices);
}

// Appends to text without clearing it and returns the same string, so a caller wanting a fresh
// summary must pass an empty one. Hidden phases add nothing.
std::string &Scene::GetTxtSummary(std::string &text) {
  std::string line;
  for (unsigned long i = 0; i < phases_.size(); i++) {
    Crystal &phase = *phases_[i];
    if (!(phase.displayMask_ & Crystal::SHOW_PHASE)) continue;
    const UnitCell &cell = phase.cell_;
    text += phase.title_;
    text += "\n";
    text += "Space Group: ";
    text += cell.spgName_;
    if (cell.isMagnetic()) {
      // A number and setting outside the table have no BNS index to show:
      // the parent number alone is given then.
      const _SpaceGroup *sg = UnitCell::tableSetting(cell.spgNumber_, cell.setting_);
      if (sg)
        IO::Sprintf(line, "  (BNS #%d.%d)\n", cell.spgNumber_, sg->bnsIndex_);
      else
        IO::Sprintf(line, "  (BNS #%d)\n", cell.spgNumber_);
    } else {
      // Number and setting are joined by a hyphen: group 14 in setting 1 reads "(#14-1)". The
      // magnetic form uses a dot before the BNS index instead.
      IO::Sprintf(line, "  (#%d-%d)\n", cell.spgNumber_, cell.setting_);
    }
    text += line;
    const float *p = cell.cellParam_;
    // The grid size shares the lines of the cell, one axis per line, so a phase takes equally many
    // lines with or without a grid. Length p[i] is paired with angle p[i + 3].
    if (HasGrid(phase)) {
      const int *n = phase.volData_->n_;
      IO::Sprintf(line, "a =%9.5f Å      α =%8.4f°    grid(x) = %d\n", p[0], p[3], n[0]);
      text += line;
      IO::Sprintf(line, "b =%9.5f Å      β =%8.4f°    grid(y) = %d\n", p[1], p[4], n[1]);
      text += line;
      IO::Sprintf(line, "c =%9.5f Å      γ =%8.4f°    grid(z) = %d\n", p[2], p[5], n[2]);
      text += line;
    } else {
      IO::Sprintf(line, "a =%9.5f Å      α =%8.4f°\n", p[0], p[3]);
      text += line;
      IO::Sprintf(line, "b =%9.5f Å      β =%8.4f°\n", p[1], p[4]);
      text += line;
      IO::Sprintf(line, "c =%9.5f Å      γ =%8.4f°\n", p[2], p[5]);
      text += line;
    }
    IO::Sprintf(line, "V = %.4f Å^3\n", phase.CellVolume());
    text += line;
    text += "\n";
  }
  return text;
}
