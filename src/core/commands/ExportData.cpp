#include "core/commands/ExportData.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/Clone.h"
#include "core/document/NativeFile.h"
#include "core/model/BondRule.h"
#include "core/model/Crystal.h"
#include "core/model/ModelDefaults.h"
#include "core/model/VolData.h"
#include "core/model/XSite.h"
#include "core/scene/Scene.h"
#include "core/util/AtomicWrite.h"
#include "core/util/IO.h"

namespace {

// What the writer of export id `id` writes (ExportWrites bits); 0 for an id
// without a row.
unsigned WritesOf(int id) {
  const ExportType *t = FindExportType(id);
  return t ? t->writes : 0u;
}

// The writers that take a phase index; the others write the scene.
bool TakesPhase(int id) { return (WritesOf(id) & kWritesChosenPhase) != 0; }

}  // namespace

void SayEveryPhaseIsWritten(const std::string &path, int phase) {
  IO::Printf("%s holds every phase: phase %d cannot be written alone and is written with the "
             "others.\n",
             path.c_str(), phase + 1);
}

namespace {

// Whether `path` can be written, without changing it: an existing file is
// opened for writing but not emptied, a new one is created and removed again.
// False with the system's error number in `err` when it cannot.
bool CanWrite(const std::string &path, int &err) {
  int fd = open(path.c_str(), O_WRONLY);
  if (fd >= 0) {
    close(fd);
    return true;
  }
  err = errno;
  if (err != ENOENT) return false;
  fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (fd < 0) {
    err = errno;
    return false;
  }
  close(fd);
  unlink(path.c_str());
  return true;
}

// The file cannot be created or replaced: the system's reason, permission
// denied where it gave none.
void ReportUnwritable(const std::string &path, int err) {
  IO::PrintError("Failed to export %s\n\n%s.\n", path.c_str(),
                 std::strerror(err ? err : EACCES));
}

// The error numbers with which writing into an open file fails. A writer
// that fails with another one left in errno failed for a reason of its own,
// which it has reported.
bool WriteFailure(int err) {
  return err == ENOSPC || err == EDQUOT || err == EFBIG || err == EIO || err == EROFS;
}

// Runs `writer` on a temporary file beside `path` and moves the result into
// place when the writer succeeded; an existing file stays as it was
// otherwise. A failure names the user's file and, where the system gave
// one, its reason.
bool WriteReplacing(const std::string &path, ExportWriter writer, Scene &scene, int option,
                    int phase) {
  AtomicWrite out(path);
  if (!out.file()) {
    ReportUnwritable(path, out.error());
    return false;
  }
  errno = 0;
  const bool written = writer(out.temp_path(), out.file(), scene, option, phase);
  const int err = errno;
  if (!written) {
    // The user declined a question of the writer: nothing was written, and
    // that is no failure.
    if (err == ECANCELED) return false;
    if (WriteFailure(err))
      IO::PrintError("Failed to export %s\n\n%s.\n", path.c_str(), std::strerror(err));
    else
      IO::PrintError("Failed to export %s\n", path.c_str());
    return false;
  }
  if (!out.Commit()) {
    IO::PrintError("Failed to export %s\n\n%s.\n", path.c_str(), out.Reason().c_str());
    return false;
  }
  return true;
}

// Widens the cubic box of a molecule centred at (1/2, 1/2, 1/2) so that
// `reach` (angstrom) is free between the molecule and each face: images of
// the molecule stay twice that far away.
void WidenBox(ObjVector<XSite> &sites, float *cell, float reach) {
  const double edge = cell[0];
  double extent = 0.0;
  for (int k = 0; k < 3; k++) {
    double lo = 0.5, hi = 0.5;
    for (unsigned long i = 0; i < sites.size(); i++) {
      lo = std::min(lo, static_cast<double>(sites[i]->xyz_[k]));
      hi = std::max(hi, static_cast<double>(sites[i]->xyz_[k]));
    }
    extent = std::max(extent, (hi - lo) * edge);
  }
  const double wanted = extent + 2.0 * reach;
  if (!(wanted > edge) || !std::isfinite(wanted)) return;
  // The sites are the box's own copies.
  for (unsigned long i = 0; i < sites.size(); i++)
    for (int k = 0; k < 3; k++)
      sites[i]->xyz_[k] = static_cast<float>(0.5 + (sites[i]->xyz_[k] - 0.5) * edge / wanted);
  for (int k = 0; k < 3; k++) cell[k] = static_cast<float>(wanted);
}

}  // namespace

bool ExportWritesSites(int id) { return (WritesOf(id) & kWritesSites) != 0; }

int ExportedPhase(int id, int phase) {
  if (!ExportWritesSites(id) || (WritesOf(id) & kWritesEveryPhase)) return -1;
  return phase;
}

long FirstPhaseWithSites(const Scene &scene) {
  for (unsigned long k = 0; k < scene.phases_.size(); k++)
    if (!scene.phases_[k]->sites_.empty()) return static_cast<long>(k);
  return -1;
}

Scene *PhaseFirst(Scene &scene, int phase) {
  if (phase < 0 || static_cast<unsigned long>(phase) >= scene.phases_.size()) return nullptr;
  Scene *view = scene.Clone(2);
  view->AddRef();
  std::vector<Object *> &v = view->phases_.v;
  std::rotate(v.begin(), v.begin() + phase, v.begin() + phase + 1);
  // A hidden phase has no atoms generated: the writers of atoms need them.
  Crystal &chosen = *view->phases_[0];
  if (!(chosen.displayMask_ & Crystal::SHOW_PHASE)) {
    chosen.displayMask_ |= Crystal::SHOW_PHASE;
    view->Build(nullptr, 1);
  }
  return view;
}

bool ExportNeedsCell(int id) { return (WritesOf(id) & kWritesCell) != 0; }

namespace {

// Makes `cell`, whose parameters are set, a lattice of its own in P 1 (its
// first setting), with its matrices and its one operator in step.
void MakeP1Cell(UnitCell &cell) {
  cell.spgNumber_ = 1;
  cell.setting_ = 1;
  cell.latticeId_ = 1;
  cell.setSpgNumber(1, 1);
  cell.UpdateMatrices();
  cell.createSymmetryOP();
}

// Moves the sites of a molecule phase (of a copy) into a cubic P 1 cell
// around them. The sites are replaced by fractional copies; the cell
// parameters become the box's edge. Read as a crystal, the molecule must not
// meet its images: the box leaves the longest bond of its rules (those of
// the style when it has none) on every side, so no atom is bonded to, or
// nearer to, an image than its own neighbours.
void PutInBox(Crystal &molecule) {
  float reach = 0.0f;
  for (unsigned long i = 0; i < molecule.bondSpecs_.size(); i++)
    reach = std::max(reach, molecule.bondSpecs_[i]->maxLength_);
  if (!(reach > 0.0f)) {
    const ObjVector<BondSpec> &style = ModelDefaults::BondSpecs();
    for (unsigned long i = 0; i < style.size(); i++) reach = std::max(reach, style[i]->maxLength_);
  }
  ConvertXYZ_to_FractionalCoordinate(molecule.sites_, molecule.cell_.cellParam_);
  WidenBox(molecule.sites_, molecule.cell_.cellParam_, reach);
  // The box is a cell of its own (P 1) for the writers, which take the
  // lattice vectors and the atoms generated in it.
  MakeP1Cell(molecule.cell_);
}

// The phase whose grid gives a molecule phase its cell: the atoms of a
// volumetric file (a cube file) are a molecule of their own, while the
// grid's phase holds the cell that the grid spans, often a crystal's. The
// first other phase that holds a grid (or lists grid files, when they could
// not be read again) and a cell of positive volume; -1 when there is none.
long GridCellPhase(const Scene &scene, unsigned long molecule) {
  for (unsigned long k = 0; k < scene.phases_.size(); k++) {
    if (k == molecule) continue;
    const Crystal &g = *scene.phases_[k];
    const bool grid = (g.volData_ && g.volData_->HasData()) || !g.densityImports_.empty();
    if (g.cell_.latticeId_ < 0 || !grid) continue;
    const float *c = g.cell_.cellParam_;
    bool usable = true;
    for (int i = 0; i < 6; i++) usable = usable && std::isfinite(c[i]) && c[i] > 0.0f;
    for (int i = 3; i < 6; i++) usable = usable && c[i] < 180.0f;
    if (usable && g.cell_.c2o_.Determinant() > 1e-6 * c[0] * c[1] * c[2]) return static_cast<long>(k);
  }
  return -1;
}

// Writes the sites of a molecule phase (of a copy) in the cell of the grid
// of phase `grid`: each site goes where it is drawn over that grid, in the
// grid's fractional coordinates (its first point at 0 0 0), and the phase
// takes the grid's cell in P 1.
void PutInGridCell(Scene &scene, unsigned long molecule, unsigned long grid) {
  Crystal &m = *scene.phases_[molecule];
  const Crystal &g = *scene.phases_[grid];
  for (unsigned long i = 0; i < m.sites_.size(); i++) {
    // A copy of the site: the copy of the scene shares its sites with the
    // document, whose molecule keeps its Cartesian coordinates.
    XSite &site = *RenewChild(m.sites_, i);
    double r[3], drawn[3];
    for (int k = 0; k < 3; k++) r[k] = site.xyz_[k];
    for (int k = 0; k < 3; k++)
      drawn[k] = m.c2xyz_(k, 0) * r[0] + m.c2xyz_(k, 1) * r[1] + m.c2xyz_(k, 2) * r[2] + m.c2xyz_(k, 3);
    for (int k = 0; k < 3; k++)
      site.xyz_[k] = static_cast<float>(g.xyz2c_(k, 0) * drawn[0] + g.xyz2c_(k, 1) * drawn[1] +
                                        g.xyz2c_(k, 2) * drawn[2] + g.xyz2c_(k, 3));
  }
  UnitCell &cell = m.cell_;
  for (int i = 0; i < 6; i++) cell.cellParam_[i] = g.cell_.cellParam_[i];
  MakeP1Cell(cell);
  const float *c = cell.cellParam_;
  IO::Printf("The atoms of \"%s\" have no cell of their own: they are written in the cell their grid spans, a = %.6g, "
             "b = %.6g, c = %.6g, alpha = %.6g, beta = %.6g, gamma = %.6g, where they lie over the grid (its "
             "first point at 0 0 0).\n",
             m.title_.c_str(), c[0], c[1], c[2], c[3], c[4], c[5]);
}

}  // namespace

Scene *MoleculeInBox(Scene &scene, int phase) {
  const unsigned long n = scene.phases_.size();
  if (phase >= 0 && static_cast<unsigned long>(phase) >= n) return nullptr;
  const unsigned long first = phase < 0 ? 0 : static_cast<unsigned long>(phase);
  const unsigned long end = phase < 0 ? n : first + 1;
  bool any = false;
  for (unsigned long k = first; k < end; k++) any = any || scene.phases_[k]->cell_.latticeId_ < 0;
  if (!any) return nullptr;
  Scene *copy = scene.Clone(2);
  copy->AddRef();
  // Where every phase is drawn, before any of them changes.
  copy->BuildOrientMatrix();
  std::vector<long> grids(end, -1);
  for (unsigned long k = first; k < end; k++)
    if (copy->phases_[k]->cell_.latticeId_ < 0) grids[k] = GridCellPhase(*copy, k);
  for (unsigned long k = first; k < end; k++) {
    if (copy->phases_[k]->cell_.latticeId_ >= 0) continue;
    if (grids[k] >= 0)
      PutInGridCell(*copy, k, static_cast<unsigned long>(grids[k]));
    else
      PutInBox(*copy->phases_[k]);
  }
  copy->ResetDataFlag();
  copy->Build(nullptr, 1);
  return copy;
}

int check_format_out(const char *name, int variant) {
  if (!name) return EXPORT_UNKNOWN;
  const char *dot = std::strrchr(name, '.');
  if (dot) {
    std::string ext;
    for (const char *p = dot + 1; *p && ext.size() < 128; p++)
      ext += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    const int id = ExportTypeOfExtension(ext.c_str(), variant);
    if (id != EXPORT_UNKNOWN) return id;
  }
  if (std::strstr(name, "POSCAR")) return EXPORT_VASP;
  return EXPORT_UNKNOWN;
}

bool export_data(int id, int option, const std::string &path, Scene &scene, int phase) {
  const ExportType *type = FindExportType(id);
  if (!type) {
    IO::PrintError("Unsupported file type: %s\n", path.c_str());
    return false;
  }
  if (!type->writer) {
    // The native file and the pictures, which the caller writes.
    int err = 0;
    if (CanWrite(path, err)) return true;
    ReportUnwritable(path, err);
    return false;
  }
  const unsigned writes = type->writes;

  // Everything that can be checked is checked before the file is touched.
  const long phases = static_cast<long>(scene.phases_.size());
  if (phases == 0) {
    IO::PrintError("Failed to export %s\n\nThere is no structure to export.\n", path.c_str());
    return false;
  }
  // Whatever the type writes, a phase asked for is one of the scene's.
  if (phase < 0 || phase >= phases) {
    IO::PrintError("Failed to export %s\n\nThere is no phase %d (the structure has %ld).\n",
                   path.c_str(), phase + 1, phases);
    return false;
  }
  if (phase != 0 && !(writes & (kWritesChosenPhase | kWritesEveryPhase))) {
    // A writer of the first phase is given the phase asked for as the
    // first one of a copy, never the first phase in its place.
    Scene *view = PhaseFirst(scene, phase);
    const bool ok = view && export_data(id, option, path, *view, 0);
    if (view) Object::Release(view);
    return ok;
  }
  if (phase != 0 && (writes & kWritesEveryPhase))
    SayEveryPhaseIsWritten(path, phase);
  // The grid writers take the chosen phase (the table's rows say so).
  if (writes & kWritesGrid) {
    Crystal &c = *scene.phases_[phase];
    if (!c.volData_ || !c.volData_->HasData()) {
      IO::PrintError("Failed to export %s\n\nPhase %d has no volumetric data.\n", path.c_str(),
                     phase + 1);
      return false;
    }
  }
  // A structure file made from a phase without sites (the grid phase of a
  // volumetric file, whose atoms live in a phase of their own) would hold
  // no atom and still pass for the structure.
  if (writes & kWritesSites) {
    const int written = ExportedPhase(id, phase);
    if (written >= 0 && scene.phases_[written]->sites_.empty()) {
      IO::PrintError("Failed to export %s\n\nPhase %d (%s) holds no sites to write.\n",
                     path.c_str(), written + 1, scene.phases_[written]->title_.c_str());
      return false;
    }
    if (written < 0 && FirstPhaseWithSites(scene) < 0) {
      IO::PrintError("Failed to export %s\n\nNo phase holds sites to write.\n", path.c_str());
      return false;
    }
    // Some writers write the atoms that the build generated, which a hidden
    // phase has none of; the VASP writers gather them from every phase.
    if (writes & kWritesAtoms) {
      bool atoms = false;
      if (written >= 0 && !(writes & kAtomsOfEveryPhase)) {
        atoms = !scene.phases_[written]->atoms_.empty();
      } else {
        for (unsigned long k = 0; k < scene.phases_.size() && !atoms; k++)
          atoms = !scene.phases_[k]->sites_.empty() && !scene.phases_[k]->atoms_.empty();
      }
      if (!atoms) {
        IO::PrintError("Failed to export %s\n\nThere are no atoms to write: the phase that "
                       "holds the sites is hidden.\n",
                       path.c_str());
        return false;
      }
    }
  }
  if (writes & kWritesCell) {
    // A type of every phase (the ".p1" file) writes each in its own cell.
    const int inBox = (writes & kWritesEveryPhase) ? -1 : TakesPhase(id) ? phase : 0;
    Scene *boxed = MoleculeInBox(scene, inBox);
    if (boxed) {
      const bool ok = WriteReplacing(path, type->writer, *boxed, option, phase);
      Object::Release(boxed);
      return ok;
    }
  }
  return WriteReplacing(path, type->writer, scene, option, phase);
}

// The native writer replaces the file whole itself, and names the user's
// file when it cannot.
bool save_native(const std::string &path, Scene &scene) { return save_data(path, scene) == 1; }
