// The states of generated objects that a native file keeps (labels and
// hidden atoms, faces, bonds and polyhedra), applied after the scene is
// built; and the upgrade of bond specifications of old files.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/Clone.h"
#include "core/document/NativeFile.h"
#include "core/model/Crystal.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"
#include "core/util/TextFile.h"
#include "core/util/TextSource.h"

namespace {

const int kLineSize = 256;

bool Has(const char *line, const char *key) { return std::strstr(line, key) != nullptr; }

// Reads positions up to a negative number (or anything that is not a
// number); each position below `count` is passed to `apply`.
template <class Apply>
void ReadPositions(FILE *f, unsigned long count, Apply apply) {
  int p;
  while (std::fscanf(f, "%d", &p) == 1 && p >= 0)
    if (static_cast<unsigned long>(p) < count) apply(static_cast<unsigned long>(p));
}

// Old files: "DELOB", then three counted lists of hidden atoms, bonds and
// polyhedra of the first phase.
void ReadHiddenLists(FILE *f, Scene &scene) {
  char line[kLineSize];
  while (more_lines(f)) {
    get_line(line, kLineSize, f);
    if (!Has(line, "DELOB") || scene.phases_.empty()) continue;
    Crystal &phase = *scene.phases_[0];
    for (int list = 0; list < 3; list++) {
      int count = 0;
      if (std::fscanf(f, "%d\n", &count) != 1) return;
      for (int k = 0; k < count; k++) {
        int p;
        if (std::fscanf(f, "%d", &p) != 1) return;
        if (p < 0) continue;
        const unsigned long i = static_cast<unsigned long>(p);
        if (list == 0 && i < phase.atoms_.size()) phase.atoms_[i]->flags_ &= ~XAtom::SHOWN;
        if (list == 1 && i < phase.bonds_.size()) phase.bonds_[i]->flags_ &= ~Bond::SHOWN;
        if (list == 2 && i < phase.polyhedra_.size())
          phase.polyhedra_[i]->flags_ &= ~Polyhedron::SHOWN;
      }
    }
  }
}

void ReadStateLists(FILE *f, Scene &scene) {
  char line[kLineSize];
  long phaseIndex = -1;
  while (more_lines(f)) {
    get_line(line, kLineSize, f);
    Crystal *phase = phaseIndex >= 0 && static_cast<unsigned long>(phaseIndex) < scene.phases_.size()
                         ? scene.phases_[phaseIndex]
                         : nullptr;
    // Lines of text (comment, title, paths) never count as keywords, nor do
    // the rows of the lists, which begin with a number: a site label or a
    // bond's name in them may hold a keyword ("CRYSTAL1").
    const char *first = line;
    while (*first == ' ' || *first == '\t') first++;
    if ((*first >= '0' && *first <= '9') || *first == '-' || *first == '+' || *first == '.')
      continue;
    if (Has(line, "<!-- COMMENT --")) {
      while (more_lines(f)) {
        get_line(line, kLineSize, f);
        if (Has(line, "-- END COMMENT -->")) break;
      }
    } else if (Has(line, "TITLE") || Has(line, "IMPORT_STRUCTURE") || Has(line, "IMPORT_ORFFE")) {
      skipLines(f, 1);
    } else if (Has(line, "IMPORT_DENSITY") || Has(line, "IMPORT_TEXTURE")) {
      while (more_lines(f)) {
        get_line(line, kLineSize, f);
        if (std::strlen(line) < 2) break;
      }
    } else if (Has(line, "CRYSTAL") || Has(line, "MOLECULE")) {
      phaseIndex++;
    } else if (Has(line, "LBLAT")) {
      if (phase)
        for (unsigned long i = 0; i < phase->atoms_.size(); i++)
          phase->atoms_[i]->flags_ &= ~XAtom::LABEL_SHOWN;
      ReadPositions(f, phase ? phase->atoms_.size() : 0,
                    [&](unsigned long i) { phase->atoms_[i]->flags_ |= XAtom::LABEL_SHOWN; });
    } else if (Has(line, "LBLSP")) {
      if (phase)
        for (unsigned long i = 0; i < phase->faces_.size(); i++)
          phase->faces_[i]->flags_ &= ~HKLPlane::LABEL_SHOWN;
      ReadPositions(f, phase ? phase->faces_.size() : 0,
                    [&](unsigned long i) { phase->faces_[i]->flags_ |= HKLPlane::LABEL_SHOWN; });
    } else if (Has(line, "DLATM")) {
      ReadPositions(f, phase ? phase->atoms_.size() : 0,
                    [&](unsigned long i) { phase->atoms_[i]->flags_ &= ~XAtom::SHOWN; });
    } else if (Has(line, "DLBND")) {
      ReadPositions(f, phase ? phase->bonds_.size() : 0,
                    [&](unsigned long i) { phase->bonds_[i]->flags_ &= ~Bond::SHOWN; });
    } else if (Has(line, "DLPLY")) {
      ReadPositions(f, phase ? phase->polyhedra_.size() : 0,
                    [&](unsigned long i) { phase->polyhedra_[i]->flags_ &= ~Polyhedron::SHOWN; });
    }
  }
}

// Vectors of files older than 3.1.9 name their atoms by -1 - (position in
// the atom list); such rows become site, operator and translations.
void ConvertOldAtomRows(Scene &scene) {
  for (unsigned long p = 0; p < scene.phases_.size(); p++) {
    Crystal &phase = *scene.phases_[p];
    for (unsigned long a = 0; a < phase.arrows_.size(); a++) {
      ArrVector<int> &rows = phase.arrows_[a]->atomRows_;
      for (unsigned long r = 0; r < rows.rows(); r++) {
        int *row = rows.row(r);
        if (row[0] >= 1) continue;
        const long n = -1L - row[0];
        if (n < 0 || static_cast<unsigned long>(n) >= phase.atoms_.size()) continue;
        const XAtom &atom = *phase.atoms_[n];
        row[0] = atom.site_ + 1;
        row[1] = atom.op_ + 1;
        for (int k = 0; k < 3; k++) row[2 + k] = atom.trans_[k];
      }
    }
  }
}

// Clears `mask` in the flags of entry i of `list`, on a copy of the entry
// when the bit is set (undo states share the entries).
template <class T>
void ClearListFlag(ObjVector<T> &list, unsigned long i, unsigned mask) {
  if (!(list[i]->flags_ & mask)) return;
  T *own = RenewChild(list, i);
  own->flags_ = static_cast<decltype(own->flags_)>(own->flags_ & ~mask);
}

// The object lists show whole sites, bond specifications and atom types as
// hidden or shown, and hiding one there hides its generated objects, which is
// what the file keeps. So a site whose generated atoms are all hidden is
// hidden, one whose polyhedra are all hidden has its polyhedra hidden, a
// bond specification whose bonds are all hidden is hidden, and an atom type
// whose sites are all hidden (in every phase) is hidden. Sites,
// specifications and types without generated objects keep their state.
void HiddenWholes(Scene &scene) {
  const unsigned long types = scene.atomTypes_.size();
  std::vector<int> typeSites(types, 0), typeShown(types, 0);
  std::vector<int> typePolySites(types, 0), typePolyShown(types, 0);
  for (unsigned long p = 0; p < scene.phases_.size(); p++) {
    Crystal &phase = *scene.phases_[p];
    const unsigned long n = phase.sites_.size();
    std::vector<int> atoms(n, 0), shown(n, 0), polys(n, 0), polysShown(n, 0);
    for (unsigned long a = 0; a < phase.atoms_.size(); a++) {
      const XAtom &atom = *phase.atoms_[a];
      if (atom.site_ < 0 || static_cast<unsigned long>(atom.site_) >= n) continue;
      atoms[atom.site_]++;
      if (atom.flags_ & XAtom::SHOWN) shown[atom.site_]++;
    }
    for (unsigned long k = 0; k < phase.polyhedra_.size(); k++) {
      const Polyhedron &poly = *phase.polyhedra_[k];
      if (poly.centre_ < 0 || static_cast<unsigned long>(poly.centre_) >= phase.atoms_.size())
        continue;
      const int site = phase.atoms_[poly.centre_]->site_;
      if (site < 0 || static_cast<unsigned long>(site) >= n) continue;
      polys[site]++;
      if (poly.flags_ & Polyhedron::SHOWN) polysShown[site]++;
    }
    for (unsigned long i = 0; i < n; i++) {
      if (atoms[i] > 0 && shown[i] == 0) ClearListFlag(phase.sites_, i, XSite::SHOWN);
      if (polys[i] > 0 && polysShown[i] == 0) ClearListFlag(phase.sites_, i, XSite::POLY_SHOWN);
      const int type = phase.sites_[i]->atomType_;
      if (type < 0 || static_cast<unsigned long>(type) >= types) continue;
      typeSites[type]++;
      if (phase.sites_[i]->flags_ & XSite::SHOWN) typeShown[type]++;
      if (polys[i] > 0) {
        typePolySites[type]++;
        if (phase.sites_[i]->flags_ & XSite::POLY_SHOWN) typePolyShown[type]++;
      }
    }
    const unsigned long specs = phase.bondSpecs_.size();
    std::vector<int> bonds(specs, 0), bondsShown(specs, 0);
    for (unsigned long b = 0; b < phase.bonds_.size(); b++) {
      const Bond &bond = *phase.bonds_[b];
      if (bond.spec_ < 0 || static_cast<unsigned long>(bond.spec_) >= specs) continue;
      bonds[bond.spec_]++;
      if (bond.flags_ & Bond::SHOWN) bondsShown[bond.spec_]++;
    }
    for (unsigned long i = 0; i < specs; i++)
      if (bonds[i] > 0 && bondsShown[i] == 0) ClearListFlag(phase.bondSpecs_, i, BondSpec::ALWAYS);
  }
  for (unsigned long t = 0; t < types; t++) {
    if (typeSites[t] > 0 && typeShown[t] == 0) ClearListFlag(scene.atomTypes_, t, XSite::SHOWN);
    if (typePolySites[t] > 0 && typePolyShown[t] == 0)
      ClearListFlag(scene.atomTypes_, t, XSite::POLY_SHOWN);
  }
}

void Reapply(const std::string &path, Scene &scene) { get_spin_from_file(path, scene); }

}  // namespace

void InstallNativeStateHook() { Scene::reapplyStoredStates_ = &Reapply; }

void get_spin_from_file(const std::string &path, Scene &scene) {
  int error = 0;
  FileHandle f = OpenSourceFile(path, error);
  if (!f) {
    IO::Printf("The file (%s) could not be opened\n", path.c_str());
    return;
  }
  get_spin_from_stream(f.get(), scene);
}

void get_spin_from_stream(FILE *f, Scene &scene) {
  char line[kLineSize] = "";
  get_line(line, kLineSize, f);
  int v[3] = {0, 0, 0};
  if (Has(line, "#NORIX_FORMAT_VERSION")) {
    char word[20] = "";
    if (std::strlen(line) > 21) std::sscanf(line + 21, "%19s", word);
    std::sscanf(word, "%d.%d.%d", &v[0], &v[1], &v[2]);
  }
  const std::string text =
      std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]);
  if (CheckVersion(text.c_str(), 2, 9, 0) < 0)
    ReadHiddenLists(f, scene);
  else
    ReadStateLists(f, scene);
  HiddenWholes(scene);
  if (CheckVersion(text.c_str(), 3, 1, 9) < 0)
    ConvertOldAtomRows(scene);
}

void UpgradeBondSpecs(ObjVector<BondSpec> &specs) {
  for (unsigned long i = 0; i < specs.size(); i++) {
    BondSpec &s = *specs[i];
    if (s.searchMode_ == -1) {
      s.searchMode_ = 0;
      s.flags_ |= BondSpec::ALWAYS | BondSpec::SHOW_POLY;
      const bool first = std::strstr(s.a1_, "XX") != nullptr;
      const bool second = std::strstr(s.a2_, "XX") != nullptr;
      if (first) {
        if (second) {
          s.searchMode_ = 2;
          s.flags_ &= ~BondSpec::SHOW_POLY;
        }
      } else if (second) {
        s.searchMode_ = 1;
      }
    }
    // Compared in the precision the length is kept in, so that a length
    // given as 1.1 is not above 1.1.
    if (s.maxLength_ > 1.1f &&
        (std::strcmp(s.a1_, "H") == 0 || std::strcmp(s.a1_, "D") == 0))
      s.style_ = 4;
  }
}
