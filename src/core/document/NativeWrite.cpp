// Writing the native structure file.
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "NativeCodes.h"
#include "core/diffraction/DataSet.h"
#include "core/diffraction/ExpCond.h"
#include "core/document/NativeFile.h"
#include "core/model/Crystal.h"
#include "core/model/IsoNotGiven.h"
#include "core/model/SpaceGroup.h"
#include "core/scene/Scene.h"
#include "core/util/AtomicWrite.h"
#include "core/util/IO.h"
#include "core/util/KeptDigits.h"

namespace {

// The rows of the lists split at blanks: a name (a site label, an atom type,
// a bond's ends) is written as one word, so that each of its blanks, tabs
// and line breaks becomes "_", and an empty name "_" (a field of blanks
// alone would make the next word the name). Readers of every layout read
// such a word as the name it shows. Other text stays as it is: quotes, "#"
// and letters beyond ASCII are parts of the word.
std::string FileWord(const char *text) {
  std::string word = text;
  for (char &c : word)
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') c = '_';
  if (word.empty()) word = "_";
  return word;
}

// An element symbol as one word: without blanks, and the placeholder of a
// species of no known element when none is left.
std::string SymbolWord(const char *text) {
  std::string word;
  for (const char *c = text; *c; c++)
    if (!std::isspace(static_cast<unsigned char>(*c))) word += *c;
  return word.empty() ? "XX" : word;
}

// A title is one line of the file: a line break in it would make the rest
// of the title a line of its own, read as a block where it names one.
std::string FileLine(const std::string &text) {
  std::string line = text;
  for (char &c : line)
    if (c == '\n' || c == '\r') c = ' ';
  return line;
}

// The comment runs to the line that holds its end mark: the mark within the
// text loses its ">", so that the text after it stays comment.
std::string FileComment(const std::string &text) {
  static const std::string kMark = "-- END COMMENT -->";
  std::string out = text;
  for (size_t at = out.find(kMark); at != std::string::npos; at = out.find(kMark, at))
    out.erase(at + kMark.size() - 1, 1);
  return out;
}

// The names and titles that the file holds otherwise than the document, said
// once when the file is written.
class ChangedTexts {
 public:
  void Note(const std::string &what, const std::string &from, const std::string &to) {
    if (from != to) changes_.push_back("  " + what + ": \"" + from + "\" -> \"" + to + "\"\n");
  }
  void Report() const {
    if (changes_.empty()) return;
    const size_t kShown = 20;
    std::string list;
    for (size_t k = 0; k < changes_.size() && k < kShown; k++) list += changes_[k];
    if (changes_.size() > kShown)
      list += "  and " + std::to_string(changes_.size() - kShown) + " more\n";
    IO::Printf("Names that a NORIX file cannot hold as they are were written changed (each blank "
               "as \"_\", an empty name as \"_\", a line break of a title as a blank):\n%s",
               list.c_str());
  }

 private:
  std::vector<std::string> changes_;
};

std::string Where(const char *what, unsigned long number, unsigned long phase) {
  std::string out;
  IO::Sprintf(out, "%s %lu of phase %lu", what, number, phase);
  return out;
}

// The native file's own absolute path, against which stored paths are made
// relative.
std::string AbsolutePath(const std::string &path) {
  if (IO::IsAbsolutePath(path)) return path;
  char buf[4096];
  if (!getcwd(buf, sizeof buf)) return path;
  std::string cwd = buf;
  if (cwd.empty() || cwd.back() != '/') cwd += '/';
  // Without the "." and ".." steps of a path given relative to the
  // working folder, which the relative form would otherwise carry along.
  return std::filesystem::path(cwd + path).lexically_normal().string();
}

// A path kept as it was given (relative to the working folder when the file
// was read) is first made absolute: relative to the native file it names the
// same file only when both are in the working folder.
std::string Relative(const std::string &path, const std::string &base) {
  std::string out = path.empty() ? path : AbsolutePath(path);
  if (!out.empty()) IO::toRelativePath(out, base);
  return out;
}

// Import lists: the request's prefix word, then its path relative to the file.
void WriteImports(FILE *f, const std::vector<std::string> &entries, const std::string &base) {
  for (const std::string &e : entries) {
    const size_t blank = e.find(' ');
    std::string prefix = blank == std::string::npos ? e : e.substr(0, blank);
    std::string rest = blank == std::string::npos ? e : e.substr(blank + 1);
    std::fprintf(f, "%s %s\n", prefix.c_str(), Relative(rest, base).c_str());
  }
  std::fprintf(f, "\n");
}

// The catalogue number of a magnetic phase's setting: what the file keeps
// in place of the setting number.
int CatalogueNumber(const UnitCell &cell) {
  const int g = cell.spgNumber_;
  if (g < 1 || g > 230) return cell.setting_;
  const ObjVector<_SpaceGroup> &list = spaceGroup[g - 1];
  if (cell.setting_ < 1 || static_cast<unsigned long>(cell.setting_) > list.size())
    return cell.setting_;
  return list[cell.setting_ - 1]->bnsIndex_;
}

void WriteCell(FILE *f, const Crystal &phase) {
  const UnitCell &cell = phase.cell_;
  const bool magnetic = cell.isMagnetic();
  std::fprintf(f, "GROUP\n%i %i %s\n", cell.spgNumber_,
               magnetic ? CatalogueNumber(cell) : cell.setting_, cell.spgName_);
  if (magnetic && cell.parentSpgNumber_ > 0)
    std::fprintf(f, "PSPGR\n%i %i %s\n", cell.parentSpgNumber_, native::kParentSetting,
                 cell.parentSpgName_);

  std::fprintf(f, "SYMOP\n");
  for (unsigned long i = 0; i < cell.ops_.size(); i++) {
    const MatrixD &m = *cell.ops_[i];
    if (m.Dim(0) < 4 || m.Dim(1) < 4) continue;
    std::fprintf(f,
                 "%9.6f %9.6f %9.6f %2g %2g %2g  %2g %2g %2g  %2g %2g %2g  %2g\n",
                 m(0, 3), m(1, 3), m(2, 3), m(0, 0), m(0, 1), m(0, 2), m(1, 0), m(1, 1), m(1, 2),
                 m(2, 0), m(2, 1), m(2, 2), m(3, 3));
  }
  const double end = native::kSymopListEnd;
  std::fprintf(f, " %.1f %.1f %.1f  %i 0 0  0 0 0  0 0 0\n", end, end, end, cell.centro_);

  const MatrixD &t = cell.fromStd_;
  std::fprintf(f, "TRANM %d\n", static_cast<int>(cell.extraTrans_.size()));
  std::fprintf(f, "%9.6f %9.6f %9.6f %2g %2g %2g  %2g %2g %2g  %2g %2g %2g\n", t(0, 3), t(1, 3),
               t(2, 3), t(0, 0), t(1, 0), t(2, 0), t(0, 1), t(1, 1), t(2, 1), t(0, 2), t(1, 2),
               t(2, 2));

  std::fprintf(f, "LTRANSL\n%3d\n", cell.layerTransRef_);
  std::fprintf(f, "%9.6f %9.6f %9.6f %9.6f %9.6f %9.6f\n", cell.layerPoint_[0],
               cell.layerPoint_[1], cell.layerPoint_[2], cell.layerTarget_[0],
               cell.layerTarget_[1], cell.layerTarget_[2]);
  std::fprintf(f, "LORIENT\n%3d", cell.layerOrientRef_);
  for (int bit : native::kLayerOrientBits)
    std::fprintf(f, " %3d", (cell.layerOrientFlags_ & bit) ? 1 : 0);
  std::fprintf(f, "\n");
  const float *rows[2][2] = {{cell.layerAxis_, cell.layerRefAxis_},
                             {cell.layerUp_, cell.layerRefUp_}};
  for (auto &row : rows)
    std::fprintf(f, "%9.6f %9.6f %9.6f %9.6f %9.6f %9.6f\n", row[0][0], row[0][1], row[0][2],
                 row[1][0], row[1][1], row[1][2]);

  const Matrix4D &l = phase.layerMatrix_;
  std::fprintf(f, "LMATRIX\n");
  for (int r = 0; r < 4; r++)
    std::fprintf(f, "%9.6f %9.6f %9.6f %9.6f\n", l(r, 0), l(r, 1), l(r, 2), l(r, 3));
  std::fprintf(f, "%9.6f %9.6f %9.6f\n", phase.layerOrigin_[0], phase.layerOrigin_[1],
               phase.layerOrigin_[2]);
}

void WriteSites(FILE *f, const Crystal &phase, unsigned long phaseNumber, ChangedTexts &changed) {
  const UnitCell &cell = phase.cell_;
  std::fprintf(f, "CELLP\n");
  std::fprintf(f, "%10.6f %10.6f %10.6f %10.6f %10.6f %10.6f\n", cell.cellParam_[0],
               cell.cellParam_[1], cell.cellParam_[2], cell.cellParam_[3], cell.cellParam_[4],
               cell.cellParam_[5]);
  std::fprintf(f, "%10.6f %10.6f %10.6f %10.6f %10.6f %10.6f\n", cell.cellEsd_[0],
               cell.cellEsd_[1], cell.cellEsd_[2], cell.cellEsd_[3], cell.cellEsd_[4],
               cell.cellEsd_[5]);

  // Values with as many decimals as they hold (at least those of the
  // columns), as the CIF writer writes them: a value read with more digits
  // than a column's (an occupancy of 0.33333) comes back unchanged.
  std::vector<std::string> labels, symbols;
  for (unsigned long i = 0; i < phase.sites_.size(); i++) {
    const XSite &s = *phase.sites_[i];
    labels.push_back(FileWord(s.label_));
    symbols.push_back(SymbolWord(s.symbol_));
    changed.Note(Where("label of site", i + 1, phaseNumber), s.label_, labels[i]);
    changed.Note(Where("element of site", i + 1, phaseNumber), s.symbol_, symbols[i]);
  }
  std::fprintf(f, "STRUC\n");
  for (unsigned long i = 0; i < phase.sites_.size(); i++) {
    const XSite &s = *phase.sites_[i];
    // The site symmetry ends the row as its text, blanks and all ("m -3 m"),
    // as every layout writes it: readers take the row's words up to the
    // multiplicity and leave the rest of the line.
    const std::string symmetry = FileLine(s.siteSymmetry_);
    std::fprintf(f, "%3lu %2s %10s %7s %10s %10s %10s %4d%c %7s\n", i + 1,
                 symbols[i].c_str(), labels[i].c_str(),
                 KeptDecimals(s.occupancy_, 4).c_str(), KeptDecimals(s.xyz_[0], 6).c_str(),
                 KeptDecimals(s.xyz_[1], 6).c_str(), KeptDecimals(s.xyz_[2], 6).c_str(),
                 static_cast<int>(s.multiplicity_), s.wyckoff_ ? s.wyckoff_ : ' ',
                 symmetry.c_str());
    std::fprintf(f, "%36s %10s %10s %5s\n", KeptDecimals(s.xyzEsd_[0], 6).c_str(),
                 KeptDecimals(s.xyzEsd_[1], 6).c_str(), KeptDecimals(s.xyzEsd_[2], 6).c_str(),
                 KeptDecimals(s.charge_, 2).c_str());
  }
  std::fprintf(f, "  0 0 0 0 0 0 0\n");

  // A value that no file gave is written as 0, which readers take for "no
  // value": the stand-in drawn meanwhile must not come back as a value.
  std::fprintf(f, "THERI %i\n", native::IsoKindCode(phase.isoIsB_));
  for (unsigned long i = 0; i < phase.sites_.size(); i++) {
    const XSite &s = *phase.sites_[i];
    const bool unknown = (s.flags_ & kSiteIsoNotGiven) || !std::isfinite(s.isoDisp_);
    std::fprintf(f, "%3lu %10s %9s\n", i + 1, labels[i].c_str(),
                 KeptDecimals(unknown ? 0.0f : s.isoDisp_, 6).c_str());
  }
  std::fprintf(f, "  0 0 0\n");

  if (phase.anisoPresent_ > 0) {
    std::fprintf(f, "THERT %i\n", phase.anisoKind_);
    std::fprintf(f, "THERM\n");
    // Eight decimals: beta values of a large cell are of the order of 1e-4,
    // U values of 1e-2; five decimals would keep one or two digits of them.
    // A value the file gave as unknown stays "?".
    for (unsigned long i = 0; i < phase.sites_.size(); i++) {
      const XSite &s = *phase.sites_[i];
      std::string values;
      for (int k = 0; k < 6; k++) {
        char v[32];
        if (AnisoValueNotGiven(s, k)) std::snprintf(v, sizeof v, " %11s", "?");
        else std::snprintf(v, sizeof v, " %11.8f", s.aniso_[k]);
        values += v;
      }
      std::fprintf(f, "%3ld %10s%s\n", static_cast<long>(i + 1), labels[i].c_str(), values.c_str());
    }
    std::fprintf(f, "  0 0 0 0 0 0 0 0\n");
  }
}

void WriteObjects(FILE *f, const Crystal &phase, unsigned long phaseIndex, const Scene &scene,
                  ChangedTexts &changed) {
  std::fprintf(f, "SHAPE\n");
  for (unsigned long i = 0; i < phase.forms_.size(); i++) {
    const Form &m = *phase.forms_[i];
    std::fprintf(f, "%3ld %7g %7g %7g %10.6f %2d %5d %5d %5d %5d %2d\n",
                 static_cast<long>(i + 1), m.hkl_[0], m.hkl_[1], m.hkl_[2], m.dist_,
                 (m.flags_ & HKLPlane::EQUIVALENTS) ? 1 : 0, m.colour_[0], m.colour_[1],
                 m.colour_[2], m.colour_[3], (m.flags_ & HKLPlane::LABEL_SHOWN) ? 1 : 0);
  }
  std::fprintf(f, "%3d %7g %7g %7g %10.6f %2d %5d %5d %5d %5d\n", 0, 0.0, 0.0, 0.0, 0.0, 0,
               phase.formColour_[0], phase.formColour_[1], phase.formColour_[2],
               phase.formColour_[3]);

  const float *r = phase.range_;
  std::fprintf(f, "BOUND\n%8g %8g  %8g %8g  %8g %8g\n", r[0], r[1], r[2], r[3], r[4], r[5]);
  for (unsigned long i = 0; i < phase.cutPlanes_.size(); i++) {
    const Slice &s = *phase.cutPlanes_[i];
    // The distance from the origin in angstrom, as the dialogs enter it and
    // the reader takes it back.
    std::fprintf(f, "%3ld %7g %7g %7g %10.6f %2d\n", static_cast<long>(i + 1), s.hkl_[0],
                 s.hkl_[1], s.hkl_[2], s.dist_, (s.flags_ & HKLPlane::EQUIVALENTS) ? 1 : 0);
  }
  std::fprintf(f, "  0   0   0   0  0\n");

  std::fprintf(f, "SBOND\n");
  for (unsigned long i = 0; i < phase.bondSpecs_.size(); i++) {
    const BondSpec &b = *phase.bondSpecs_[i];
    const std::string a1 = FileWord(b.a1_), a2 = FileWord(b.a2_);
    changed.Note(Where("first name of bond specification", i + 1, phaseIndex + 1), b.a1_, a1);
    changed.Note(Where("second name of bond specification", i + 1, phaseIndex + 1), b.a2_, a2);
    std::fprintf(f,
                 "%3ld %5s %5s %10.5f %10.5f %2i %2i %2i %2i %2i %6.3f %6.3f %3i %3i %3i\n",
                 static_cast<long>(i + 1), a1.c_str(), a2.c_str(), b.minLength_, b.maxLength_,
                 b.searchMode_, b.boundaryMode_, (b.flags_ & BondSpec::SHOW_POLY) ? 1 : 0,
                 (b.flags_ & BondSpec::BY_LABEL) ? 1 : 0, b.style_, b.radius_, b.width_,
                 b.colour_[0], b.colour_[1], b.colour_[2]);
  }
  std::fprintf(f, "  0 0 0 0\n");

  std::fprintf(f, "SITET\n");
  for (unsigned long i = 0; i < phase.sites_.size(); i++) {
    const XSite &s = *phase.sites_[i];
    std::fprintf(f, "%3i %10s %7.4f %3i %3i %3i %3i %3i %3i %3i %2d\n", static_cast<int>(i + 1),
                 FileWord(s.label_).c_str(), s.radius_, s.colour_[0], s.colour_[1], s.colour_[2],
                 s.polyColour_[0],
                 s.polyColour_[1], s.polyColour_[2], s.polyColour_[3],
                 (s.flags_ & XSite::LABEL_SHOWN) ? 1 : 0);
  }
  std::fprintf(f, "  0 0 0 0 0 0\n");

  const float *abc = phase.cell_.cellParam_;
  std::fprintf(f, "VECTR\n");
  for (unsigned long i = 0; i < phase.arrows_.size(); i++) {
    const AtomArrow &a = *phase.arrows_[i];
    std::fprintf(f, " %3ld %10.5f %10.5f %10.5f %i\n", static_cast<long>(i + 1),
                 a.comp_[0] * abc[0], a.comp_[1] * abc[1], a.comp_[2] * abc[2],
                 (a.flags_ & AtomArrow::POLAR) ? 1 : 0);
    for (int site : a.siteIds_) std::fprintf(f, " %4d %3d %4d %4d %4d\n", site, 0, 0, 0, 0);
    for (unsigned long k = 0; k < a.atomRows_.rows(); k++) {
      const int *row = a.atomRows_.row(k);
      std::fprintf(f, " %4d %3d %4d %4d %4d\n", row[0], row[1], row[2], row[3], row[4]);
    }
    std::fprintf(f, " 0 0 0 0 0\n");
  }
  std::fprintf(f, " 0 0 0 0 0\n");

  std::fprintf(f, "VECTT\n");
  for (unsigned long i = 0; i < phase.arrows_.size(); i++) {
    const AtomArrow &a = *phase.arrows_[i];
    std::fprintf(f, " %3ld %6.3f %3i %3i %3i %i\n", static_cast<long>(i + 1), a.radius_,
                 a.colour_[0], a.colour_[1], a.colour_[2],
                 static_cast<int>(a.flags_ & native::kArrowPlacementBits));
  }
  std::fprintf(f, " 0 0 0 0 0\n");

  std::fprintf(f, "SPLAN\n");
  for (unsigned long i = 0; i < phase.planes_.size(); i++) {
    const Slice &s = *phase.planes_[i];
    // The distance in angstrom, with the digits a distance typed as a
    // multiple of the spacing needs to come back as that multiple; after
    // the colour, whether the plane is repeated by the symmetry operations
    // (a value that readers of the nine values pass over).
    std::fprintf(f, "%3ld %12.6E %12.6E %12.6E %.10g %3i %3i %3i %3i %i\n",
                 static_cast<long>(i + 1), s.hkl_[0], s.hkl_[1], s.hkl_[2], s.dist_, s.colour_[0],
                 s.colour_[1], s.colour_[2], s.colour_[3],
                 (s.flags_ & HKLPlane::EQUIVALENTS) ? 1 : 0);
  }
  std::fprintf(f, "  0   0   0   0\n");

  // Saved states of the generated objects, by their positions in the lists.
  std::fprintf(f, "LBLAT\n");
  for (unsigned long i = 0; i < phase.atoms_.size(); i++)
    if (phase.atoms_[i]->flags_ & XAtom::LABEL_SHOWN) std::fprintf(f, "%d ", static_cast<int>(i));
  std::fprintf(f, " -1\n");
  std::fprintf(f, "LBLSP\n");
  for (unsigned long i = 0; i < phase.faces_.size(); i++)
    if (phase.faces_[i]->flags_ & HKLPlane::LABEL_SHOWN) std::fprintf(f, "%d ", static_cast<int>(i));
  std::fprintf(f, " -1\n");
  std::fprintf(f, "DLATM\n");
  for (unsigned long i = 0; i < phase.atoms_.size(); i++)
    if (!(phase.atoms_[i]->flags_ & XAtom::SHOWN)) std::fprintf(f, "%d ", static_cast<int>(i));
  std::fprintf(f, " -1\n");
  std::fprintf(f, "DLBND\n");
  for (unsigned long i = 0; i < phase.bonds_.size(); i++)
    if (!(phase.bonds_[i]->flags_ & Bond::SHOWN)) std::fprintf(f, "%d ", static_cast<int>(i));
  std::fprintf(f, " -1\n");
  std::fprintf(f, "DLPLY\n");
  for (unsigned long i = 0; i < phase.polyhedra_.size(); i++)
    if (!(phase.polyhedra_[i]->flags_ & Polyhedron::SHOWN))
      std::fprintf(f, "%d ", static_cast<int>(i));
  std::fprintf(f, " -1\n");

  // The two-dimensional sections of the 2D window whose settings name this
  // phase, numbered by their place in the scene's list.
  std::fprintf(f, "PLN2D\n");
  for (unsigned long i = 0; i < scene.slices_.size(); i++) {
    const Slice &s = *scene.slices_[i];
    const SliceProp *p = s.props_.get();
    if (!p || p->phase_ < 0 || static_cast<unsigned long>(p->phase_) != phaseIndex) continue;
    std::fprintf(f, "%3ld  %12.6E %12.6E %12.6E %g %g %3d %3d %3d %3d\n", static_cast<long>(i + 1),
                 s.hkl_[0], s.hkl_[1], s.hkl_[2], s.dist_, p->distance2_, s.colour_[0],
                 s.colour_[1], s.colour_[2], s.colour_[3]);
    std::fprintf(f, " %d %d %d %g %g\n", p->displayFlags_, p->contourFlags_, p->mode_,
                 p->displayValues2_[1], p->displayValues2_[0]);
    std::fprintf(f, " %g %g %g %g %g %d %d %d\n", p->contourStep_, p->contourMin_, p->contourMax_,
                 p->factor_, p->base_, p->decades_[0], p->decades_[1], p->levelsPerDecade_);
    std::fprintf(f, " %g %g %g %g\n", p->displayValues3_[0], p->displayValues3_[1],
                 p->displayValues3_[2], p->displayValue_);
    const float *b = p->boxOrVectors_;
    std::fprintf(f, " %9.6f %9.6f %9.6f %9.6f %9.6f %9.6f\n", b[0], b[1], b[2], b[3], b[4], b[5]);
    std::fprintf(f, "%9.6f %9.6f %9.6f %9.6f\n", p->centre_[0], p->centre_[1], p->centre_[2], 1.0);
    std::fprintf(f, " %g %g %g %g\n", p->displayValues4_[1], p->displayValues4_[2],
                 p->displayValues4_[3], p->displayValues4_[0]);
    for (int c = 0; c < 4; c++)
      std::fprintf(f, " %3d %3d %3d\n", p->colours_[3 * c], p->colours_[3 * c + 1],
                   p->colours_[3 * c + 2]);
    for (int r = 0; r < 4; r++)
      std::fprintf(f, " %9.6f %9.6f %9.6f %9.6f\n", p->view_(r, 0), p->view_(r, 1), p->view_(r, 2),
                   p->view_(r, 3));
  }
  std::fprintf(f, "  0   0   0   0\n");
}

void WritePhase(FILE *f, const Crystal &phase, unsigned long index, const Scene &scene,
                const std::string &base, ChangedTexts &changed) {
  if (phase.cell_.latticeId_ == -1)
    std::fprintf(f, "\nMOLECULE\n\n");
  else if (phase.cell_.isMagnetic())
    std::fprintf(f, "\nMAGNETIC_CRYSTAL\n\n");
  else
    std::fprintf(f, "\nCRYSTAL\n\n");
  const std::string title = FileLine(phase.title_);
  std::string where;
  IO::Sprintf(where, "title of phase %lu", index + 1);
  changed.Note(where, phase.title_, title);
  std::fprintf(f, "TITLE\n%s\n\n", title.c_str());
  if (!phase.importPath_.empty())
    std::fprintf(f, "IMPORT_STRUCTURE\n%s\n\n", Relative(phase.importPath_, base).c_str());
  if (!phase.orffePath_.empty())
    std::fprintf(f, "IMPORT_ORFFE\n%s\n\n", Relative(phase.orffePath_, base).c_str());
  if (!phase.densityImports_.empty()) {
    std::fprintf(f, "IMPORT_DENSITY %d\n", phase.densityResolution_);
    WriteImports(f, phase.densityImports_, base);
  }
  if (!phase.textureImports_.empty()) {
    std::fprintf(f, "IMPORT_TEXTURE\n");
    WriteImports(f, phase.textureImports_, base);
  }
  WriteCell(f, phase);
  if (phase.importPath_.empty()) WriteSites(f, phase, index + 1, changed);
  WriteObjects(f, phase, index, scene, changed);
}

void WriteScene(FILE *f, const Scene &scene, ChangedTexts &changed) {
  std::fprintf(f, "ATOMT\n");
  for (unsigned long i = 0; i < scene.atomTypes_.size(); i++) {
    const Element &e = *scene.atomTypes_[i];
    const std::string symbol = SymbolWord(e.symbol_);
    std::string where;
    IO::Sprintf(where, "atom type %lu", i + 1);
    changed.Note(where, e.symbol_, symbol);
    std::fprintf(f, "%3i %10s %7.4f %3i %3i %3i %3i %3i %3i %3i\n", static_cast<int>(i + 1),
                 symbol.c_str(), e.radius_, e.colour_[0], e.colour_[1], e.colour_[2],
                 e.polyColour_[0], e.polyColour_[1], e.polyColour_[2], e.polyColour_[3]);
  }
  std::fprintf(f, "  0 0 0 0 0 0\n");

  std::fprintf(f, "SCENE\n");
  const Matrix4D &v = scene.view_;
  for (int r = 0; r < 4; r++)
    std::fprintf(f, "%9.6f %9.6f %9.6f %9.6f\n", v(r, 0), v(r, 1), v(r, 2), v(r, 3));
  std::fprintf(f, "%7.3f %7.3f\n", scene.translation_[0], scene.translation_[1]);
  std::fprintf(f, "%7.3f\n", scene.viewSpare_);
  std::fprintf(f, "%7.3f\n", scene.zoom_);
  std::fprintf(f, "HBOND %i %i\n", scene.style_.hbondFirst_, scene.style_.hbondSecond_);

  // The wavelengths of the powder pattern and their relative intensities,
  // as the powder window sets them, when the document has a powder pattern.
  const ExpCond *cond =
      scene.dataSets_.empty() ? nullptr : scene.dataSets_[0]->expCond_.get();
  if (cond && !cond->wavelengths_.empty()) {
    std::fprintf(f, "POWDW %lu\n", static_cast<unsigned long>(cond->wavelengths_.size()));
    for (size_t i = 0; i < cond->wavelengths_.size(); i++)
      std::fprintf(f, "%.10g %.10g\n", cond->wavelengths_[i],
                   i < cond->intensities_.size() ? cond->intensities_[i] : 0.0);
  }
}

// The file the user named, and the system's reason.
void ReportNotSaved(const std::string &path, const AtomicWrite &out) {
  const std::string reason = out.Reason();
  if (reason.empty())
    IO::PrintError("The file could not be saved.\n%s\n", path.c_str());
  else
    IO::PrintError("The file could not be saved.\n%s\n\n%s.\n", path.c_str(), reason.c_str());
}

}  // namespace

int save_data(const std::string &path, Scene &scene) {
  // A document without a phase would be a file that no reader takes back:
  // an existing file is worth more than that.
  if (scene.phases_.empty()) {
    IO::PrintError("The file could not be saved.\n%s\n\nThe document holds no phase.\n",
                   path.c_str());
    return 0;
  }
  // Written beside the file and renamed over it once complete: a write cut
  // short (a full disk) leaves the saved file as it was.
  AtomicWrite out(path);
  FILE *f = out.file();
  if (!f) {
    ReportNotSaved(path, out);
    return 0;
  }
  const std::string base = AbsolutePath(path);
  const int *version = native::kFormatVersion;
  std::fprintf(f, "#NORIX_FORMAT_VERSION %d.%d.%d\n\n", version[0], version[1], version[2]);
  ChangedTexts changed;
  if (!scene.comment_.empty()) {
    const std::string comment = FileComment(scene.comment_);
    if (comment != scene.comment_)
      changed.Note("the end mark within the comment", "-- END COMMENT -->", "-- END COMMENT --");
    std::fprintf(f, "<!-- COMMENT --\n%s", comment.c_str());
    if (comment.back() != '\n') std::fprintf(f, "\n");
    std::fprintf(f, "-- END COMMENT -->\n");
  }
  for (unsigned long i = 0; i < scene.phases_.size(); i++)
    WritePhase(f, *scene.phases_[i], i, scene, base, changed);
  WriteScene(f, scene, changed);
  std::fprintf(f, "\nSTYLE\n");
  scene.style_.write_style(f);
  if (!out.Commit()) {
    ReportNotSaved(path, out);
    return 0;
  }
  changed.Report();
  return 1;
}
