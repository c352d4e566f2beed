// The batch commands that read, save, report, turn the view and edit the
// model; the structure-factor command is in CalcFCommand.cpp.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <string>
#include <vector>

#include "base/Vec3.h"
#include "core/commands/CommandWords.h"
#include "core/commands/Commands.h"
#include "core/document/Document.h"
#include "core/document/ExportTypes.h"
#include "core/document/ReadFile.h"
#include "core/model/IsoNotGiven.h"
#include "core/commands/ExportData.h"
#include "core/scene/PowderBatch.h"
#include "core/scene/FileFormat.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"

namespace {

// The angle in degrees of the first argument, checked by
// CheckCommandWords, in radians; 0 without one.
double AngleArgument(char **argv, int argc) {
  const double angle = argc > 1 ? std::strtod(argv[1], nullptr) : 0.0;
  return angle * kDegToRad;
}

// A rotation of the view about one axis by the command's angle.
int Rotate(char **argv, int argc, Scene *scene, void (Matrix4D::*turn)(double)) {
  if (!CheckCommandWords(argv, argc) || !scene) return -1;
  (scene->view_.*turn)(AngleArgument(argv, argc));
  return 0;
}

// The atom that stands for site `site` in the reports: the first atom from
// `from` on that was made from the site and lies in the home cell. -1 when
// there is none.
long HomeAtomOfSite(const Crystal &phase, int site, long from) {
  for (unsigned long a = static_cast<unsigned long>(from); a < phase.atoms_.size(); a++) {
    const XAtom &atom = *phase.atoms_[a];
    if (atom.site_ == site && atom.trans_[0] == 0 && atom.trans_[1] == 0 && atom.trans_[2] == 0)
      return static_cast<long>(a);
  }
  return -1;
}

// Calls report(atom) for the home atom of each site in site order; returns
// the number of sites.
template <class Report>
int ForEachSiteAtom(Scene *scene, int phase, Report report) {
  if (!scene || phase < 0 || phase >= static_cast<int>(scene->phases_.size())) return 0;
  const Crystal &c = *scene->phases_[phase];
  long from = 0;
  for (unsigned long s = 0; s < c.sites_.size(); s++) {
    long atom = HomeAtomOfSite(c, static_cast<int>(s), from);
    if (atom < 0) continue;
    from = atom;
    report(*c.atoms_[atom], static_cast<int>(atom));
  }
  return static_cast<int>(c.sites_.size());
}

// The save command word's options: "-o" then an optional variant number,
// "c" and a phase number, "p" and an option number ("-o1", "-oc2p1").
void SaveOptions(const char *word, int &variant, int &phase, int &option) {
  variant = phase = option = 0;
  if (std::strlen(word) >= 3 && std::sscanf(word + 2, "%d", &variant) != 1) variant = 0;
  const char *c = std::strchr(word, 'c');
  if (c && std::sscanf(c + 1, "%d", &phase) != 1) phase = 0;
  const char *p = std::strchr(word, 'p');
  if (p && std::sscanf(p + 1, "%d", &option) != 1) option = 0;
}

// The save command's result; a file that was written is announced.
int Announce(const std::string &path, bool written) {
  if (!written) return -1;
  IO::Printf("Output file: %s\n", path.c_str());
  return 0;
}

}  // namespace

int NORIX_cmd_Read(char **argv, int argc, Scene *&scene) {
  if (!CheckCommandWords(argv, argc) || !scene) return -1;
  const std::string path = argv[1];
  Scene *read = new Scene(1);
  read->AddRef();
  read->filePath_ = path;
  IO::getFileName(path, read->fileName_);
  IO::Printf("Reading... %s\n", path.c_str());
  const int result = ReadFile(*read);
  if (result != 0) {
    PrintReadError(path, result);
    IO::Printf("Failed to read %s\n", path.c_str());
    Object::Release(read);
    return -1;
  }
  // A native file read first is the whole document: its style, view, atom
  // types, sections, comment and powder source come with its phases, as the
  // window opens it, so that writing it again keeps all of it. Any other
  // file gives its phases only.
  // (The caller's scene stays the scene: in the window it is the document's.)
  if (IsNativeFormat(read->formatCode_) && scene->phases_.empty()) {
    Scene &s = *scene, &r = *read;
    s.comment_ = r.comment_;
    s.view_ = r.view_;
    s.translation_[0] = r.translation_[0];
    s.translation_[1] = r.translation_[1];
    s.viewSpare_ = r.viewSpare_;
    s.zoom_ = r.zoom_;
    s.style_ = r.style_;
    s.atomTypes_ = r.atomTypes_;
    s.slices_ = r.slices_;
    s.dataSets_ = r.dataSets_;
    for (int k = 0; k < 2; k++) {
      s.dataRange_[k] = r.dataRange_[k];
      s.textureRange_[k] = r.textureRange_[k];
      s.textureColourRange_[k] = r.textureColourRange_[k];
    }
    s.isoSignMode_ = r.isoSignMode_;
  }
  // The saved states of the generated objects belong to a native file read
  // alone: a document made of several files has no format of its own (-1).
  scene->formatCode_ = scene->phases_.empty() ? read->formatCode_ : -1;
  scene->phases_.append(read->phases_);
  scene->filePath_ = path;
  IO::getFileName(path, scene->fileName_);
  scene->NotifyChange(Scene::PHASES_CHANGED);
  Object::Release(read);
  return 0;
}

namespace {

// The writers whose files have no mark for an unknown displacement value
// write the stand-in (B = 1 A^2) for a site whose file gave none: said once
// a file, naming the sites (the first twenty) of the phase written, or of
// every phase.
void SayStandIns(const Scene &scene, int id, int phase) {
  const ExportType *type = FindExportType(id);
  if (!type || !(type->writes & kWritesStandInIso)) return;
  const unsigned long all = scene.phases_.size();
  const bool every = (type->writes & kWritesEveryPhase) != 0;
  const unsigned long first = every ? 0 : static_cast<unsigned long>(phase);
  const unsigned long end = every ? all : std::min<unsigned long>(first + 1, all);
  const size_t kNamed = 20;
  size_t count = 0;
  std::string names;
  for (unsigned long p = first; p < end; p++) {
    const Crystal &c = *scene.phases_[p];
    for (unsigned long i = 0; i < c.sites_.size(); i++) {
      const XSite &s = *c.sites_[i];
      if (!(s.flags_ & kSiteIsoNotGiven)) continue;
      if (++count > kNamed) continue;
      if (!names.empty()) names += ", ";
      names += s.label_[0] ? s.label_ : s.symbol_;
    }
  }
  if (count == 0) return;
  if (count > kNamed) names += " and " + std::to_string(count - kNamed) + " more";
  IO::Printf("No displacement parameter is known for %s %s: %s written with the stand-in B = 1 %s.\n",
             count == 1 ? "site" : "sites", names.c_str(), count == 1 ? "it is" : "they are", "Å^2");
}

}  // namespace

int NORIX_cmd_Save(char **argv, int argc, Scene *&scene) {
  if (!CheckCommandWords(argv, argc) || !scene) return -1;
  int variant, phase, option;
  SaveOptions(argv[0], variant, phase, option);
  const std::string path = argv[1];
  const int id = check_format_out(path.c_str(), variant);
  if (id < 0) {
    IO::Printf("Unsupported file type: %s\n", path.c_str());
    return -1;
  }
  // The image types are drawn from a window's view by the graphical
  // program; the commands have no view to draw, and an empty file must not
  // pass for a picture.
  if (id >= EXPORT_FIRST_IMAGE && id <= EXPORT_LAST_IMAGE) {
    IO::PrintError("Cannot write %s: images are made from a window's view, which the batch "
                   "commands do not have. Export the image from the program's window.\n",
                   path.c_str());
    return -1;
  }
  // Only a file that was written is announced. The native file holds the
  // whole document: a phase asked for must be one of it, and is written
  // with the others.
  if (id == EXPORT_NATIVE) {
    const long phases = static_cast<long>(scene->phases_.size());
    if (phase < 0 || (phase > 0 && phase >= phases)) {
      IO::PrintError("Failed to save %s\n\nThere is no phase %d (the structure has %ld).\n",
                     path.c_str(), phase + 1, phases);
      return -1;
    }
    if (phase > 0) SayEveryPhaseIsWritten(path, phase);
    return Announce(path, save_native(path, *scene));
  }
  // Without a phase in the command word, a structure is written from the
  // first phase that holds sites: a volumetric file keeps its atoms in a
  // phase after the grid's.
  Scene *view = nullptr;
  long chosen = -1;
  const bool phaseGiven = std::strchr(argv[0], 'c') != nullptr;
  if (!phaseGiven && ExportWritesSites(id) && !scene->phases_.empty() &&
      scene->phases_[0]->sites_.empty()) {
    const long first = FirstPhaseWithSites(*scene);
    if (first > 0) {
      chosen = first;
      view = PhaseFirst(*scene, static_cast<int>(first));
    }
  }
  // The scene build frees its working tables (bond pairs, candidate lists)
  // on several threads; their pages stay with the allocator, where the
  // writer's own tables could not reuse them. Given back first, the writer's
  // memory does not add to what the scene holds at the peak.
  malloc_trim(0);
  const bool ok = export_data(id, option, path, view ? *view : *scene, phase);
  if (ok) SayStandIns(view ? *view : *scene, id, phase);
  if (view) Object::Release(view);
  if (ok && chosen > 0)
    IO::Printf("Phase 1 holds no sites: phase %ld (%s) was written.\n", chosen + 1,
               scene->phases_[chosen]->title_.c_str());
  return Announce(path, ok);
}

int NORIX_cmd_ListBonds(Scene *scene, int phase) {
  return ForEachSiteAtom(scene, phase, [&](const XAtom &atom, int index) {
    for (int n : atom.bonded_) scene->CalcAtomDist(1, index, phase, n, phase);
  });
}

int NORIX_cmd_ListAngle(Scene *scene, int phase) {
  return ForEachSiteAtom(scene, phase, [&](const XAtom &atom, int index) {
    const InlineIntList &b = atom.bonded_;
    for (size_t m = 0; m < b.size(); m++)
      for (size_t n = m + 1; n < b.size(); n++)
        scene->CalcAtomAngle(b[m], phase, index, phase, b[n], phase, 0);
  });
}

int NORIX_cmd_ListPoly(Scene *scene, int phase) {
  if (!scene || phase < 0 || phase >= static_cast<int>(scene->phases_.size())) return 0;
  const Crystal &c = *scene->phases_[phase];
  // The build makes the polyhedra from the last atom to the first, so the
  // list read backwards is in atom order; grouping it by site in one pass
  // gives the site-by-site order without a scan per site.
  std::vector<std::vector<int>> bySite(c.sites_.size());
  for (long i = static_cast<long>(c.polyhedra_.size()) - 1; i >= 0; i--) {
    const Polyhedron &p = *c.polyhedra_[i];
    if (p.centre_ < 0 || p.centre_ >= static_cast<int>(c.atoms_.size())) continue;
    const int site = c.atoms_[p.centre_]->site_;
    if (site >= 0 && site < static_cast<int>(bySite.size())) bySite[site].push_back(static_cast<int>(i));
  }
  for (const std::vector<int> &polys : bySite)
    for (int i : polys) scene->Output_Poly_info(phase, i, 0);
  return static_cast<int>(c.sites_.size());
}

int NORIX_cmd_ListGeom(char **argv, int argc, Scene *&scene) {
  if (!CheckCommandWords(argv, argc) || !scene) return -1;
  bool bonds = false, angles = false, polys = false;
  for (int i = 1; i < argc; i++) {
    if (std::strstr(argv[i], "bond")) bonds = true;
    if (std::strstr(argv[i], "angle")) angles = true;
    if (std::strstr(argv[i], "poly")) polys = true;
  }
  // The reports run on a copy whose drawing range reaches one cell beyond
  // the home cell on every side, so every atom of the home cell has all its
  // neighbours.
  Scene *copy = scene->Clone(static_cast<unsigned>(-1));
  copy->AddRef();
  for (unsigned long p = 0; p < copy->phases_.size(); p++) {
    float *r = copy->phases_[p]->range_;
    r[0] = r[2] = r[4] = -1.0f;
    r[1] = r[3] = r[5] = 2.0f;
  }
  copy->Build(nullptr, 1);
  for (int p = 0; p < static_cast<int>(copy->phases_.size()); p++) {
    if (bonds) NORIX_cmd_ListBonds(copy, p);
    if (angles) NORIX_cmd_ListAngle(copy, p);
    if (polys) NORIX_cmd_ListPoly(copy, p);
  }
  Object::Release(copy);
  return 0;
}

int NORIX_cmd_MergeSplitSite(char **argv, int argc, Scene *&scene) {
  if (!CheckCommandWords(argv, argc) || !scene) return -1;
  // The words are checked: a plain tolerance, and "dmin=", which wins.
  double tolerance = 0.00001;
  for (int i = 1; i < argc; i++)
    if (!std::strchr(argv[i], '=')) tolerance = std::strtod(argv[i], nullptr);
  for (int i = 1; i < argc; i++)
    if (std::strncmp(argv[i], "dmin=", 5) == 0) tolerance = std::strtod(argv[i] + 5, nullptr);
  for (unsigned long p = 0; p < scene->phases_.size(); p++)
    scene->phases_[p]->removeDuplicateAtoms(static_cast<float>(tolerance));
  return 0;
}

int NORIX_cmd_Powder(char **argv, int argc, Scene *&scene) {
  if (!CheckCommandWords(argv, argc)) return -1;
  if (!scene || scene->dataSets_.empty()) {
    IO::PrintError("There is no powder data set to simulate.\n");
    return -1;
  }
  // The form-factor table is printed while the pattern is simulated; the
  // pattern stays in the data set and nothing is written.
  return SimulatePowderPattern(*scene) ? 0 : -1;
}

int NORIX_cmd_RotateX(char **argv, int argc, Scene *&scene) {
  return Rotate(argv, argc, scene, &Matrix4D::RotateX);
}

int NORIX_cmd_RotateY(char **argv, int argc, Scene *&scene) {
  return Rotate(argv, argc, scene, &Matrix4D::RotateY);
}

int NORIX_cmd_RotateZ(char **argv, int argc, Scene *&scene) {
  return Rotate(argv, argc, scene, &Matrix4D::RotateZ);
}

int NORIX_cmd_v2site(char **argv, int argc, Scene *&scene) {
  if (!CheckCommandWords(argv, argc) || !scene) return -1;
  for (unsigned long p = 0; p < scene->phases_.size(); p++) {
    ObjVector<AtomArrow> &arrows = scene->phases_[p]->arrows_;
    for (unsigned long v = 0; v < arrows.size(); v++) {
      if (arrows[v]->atomRows_.empty()) continue;
      // The vector changes in a copy: undo entries may share the old one.
      AtomArrow *arrow = arrows[v]->Clone(0);
      for (unsigned long r = 0; r < arrow->atomRows_.rows(); r++) {
        const int site = arrow->atomRows_.row(r)[0];
        bool known = false;
        for (int s : arrow->siteIds_) known = known || s == site;
        if (!known) arrow->siteIds_.push_back(site);
      }
      arrow->atomRows_.clear();
      arrows.replace(v, arrow);
    }
  }
  scene->NotifyChange(Scene::ARROWS_CHANGED);
  return 0;
}

std::string SafeFileName(const std::string &text) {
  std::string name;
  for (char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (name.empty() && (c == '.' || c == ' ' || c == '\t')) continue;
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) name += '_';
    else name += ch;
  }
  return name.empty() ? "structure" : name;
}

std::string DefaultTablePath(const Scene &scene) {
  const std::string &path = scene.filePath_;
  if (path.find('.') != std::string::npos) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    if (dot != std::string::npos && dot > nameStart)
      return path.substr(0, dot) + ".txt";
    return path + ".txt";
  }
  const std::string title = scene.phases_.empty() ? "" : scene.phases_[0]->title_;
  return SafeFileName(title) + ".txt";
}
