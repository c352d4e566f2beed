#include "core/formats/SiteLists.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/formats/ShortLabels.h"
#include "core/formats/StructureText.h"
#include "core/model/Crystal.h"
#include "core/scene/Scene.h"
#include "core/util/FileHandle.h"
#include "core/util/IO.h"
#include "core/util/KeptDigits.h"
#include "core/util/Utf8.h"

namespace {

// The most sites the lattice-energy program accepts.
const unsigned long kTorveMaxSites = 300;

// The charge the site list gives an element symbol, compared as stored.
double FixedCharge(const char *symbol) {
  if (std::strcmp(symbol, "Si") == 0) return 2.4;
  if (std::strcmp(symbol, "O") == 0) return -1.2;
  return 1.0;
}

std::string Upper(const char *text) {
  std::string out(text);
  for (char &c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

FileHandle OpenForWriting(const std::string &path) {
  return FileHandle(std::fopen(path.c_str(), "w"));
}

// Closes `f`: true when every write reached the file.
bool Finish(FileHandle &f) {
  const bool failed = std::ferror(f.get()) != 0;
  return std::fclose(f.release()) == 0 && !failed;
}

// Asks the user for one number, which must be finite and above 0: a radius
// and a range of 0 or less mean nothing to the program, and "inf" or "nan"
// in the file no program reads as a length. Such a number is refused and
// asked for again, up to three times. An answer without a number, the end
// of the input (a batch run whose input has ended) or a cancelled question
// stops: there is no value to write, and a made-up one would pass for the
// user's. False, with a message, when no usable number came.
// `value` comes in as the answer to offer (the input hook shows what the
// variable holds; not a number offers none) and goes out as the answer.
bool AskPositive(const char *prompt, const char *what, float &value) {
  for (int ask = 0; ask < 3; ask++) {
    float v = value;
    const int got = IO::scanf(prompt, "%f", &v);
    if (got == EOF) {
      // Declined (the question closed): no failure to report. The output
      // hook may change errno, so it is set last.
      IO::Printf("No %s was given: the TORVE input is not written.\n", what);
      errno = ECANCELED;
      return false;
    }
    if (got < 1) {
      IO::PrintError("No %s was given: the TORVE input is not written.\n", what);
      return false;
    }
    if (std::isfinite(v) && v > 0.0f) {
      value = v;
      return true;
    }
    IO::PrintError("The %s must be a finite number above 0; %g is refused.\n", what,
                   static_cast<double>(v));
  }
  IO::PrintError("No usable %s was given: the TORVE input is not written.\n", what);
  return false;
}

}  // namespace

std::string SiteListLabel(const std::string &upper, int i) {
  char label[64];
  if (i < 100) {
    std::snprintf(label, sizeof label, "%s%.2i", upper.c_str(), i);
    return label;
  }
  std::snprintf(label, sizeof label, "%.1s%i", upper.c_str(), i);
  std::string out(label);
  if (i >= 1000 && out.size() >= 2) {
    out[0] = static_cast<char>(out[0] + i / 1000);
    out.erase(1, 1);
  }
  return out;
}

bool exportSTRUCfile(const std::string &path, Scene &scene) {
  if (scene.phases_.empty()) return false;
  FileHandle f = OpenForWriting(path);
  if (!f) return false;
  Crystal &phase = *scene.phases_[0];
  const MatrixD &c2o = phase.cell_.c2o_;
  std::fprintf(f.get(), "STRUC\n");
  // Rows are read word by word: a label is one word.
  std::vector<unsigned long> renamed;
  const std::vector<std::string> words = OneWordSiteLabels(phase.sites_, XSite::LABEL_LEN, &renamed);
  int n = 0;
  for (unsigned long k = 0; k < phase.atoms_.size(); k++) {
    const XAtom &atom = *phase.atoms_[k];
    if (!(atom.flags_ & XAtom::SHOWN)) continue;
    if (atom.site_ < 0 || static_cast<unsigned long>(atom.site_) >= phase.sites_.size()) continue;
    const XSite &site = *phase.sites_[atom.site_];
    double fr[3], xyz[3];
    structtext::AtomFractional(phase, atom, fr);
    for (int i = 0; i < 3; i++)
      xyz[i] = c2o(i, 0) * fr[0] + c2o(i, 1) * fr[1] + c2o(i, 2) * fr[2];
    std::fprintf(f.get(), "%3i %2s %7s %7.4f %10.6f %10.6f %10.6f\n", ++n, site.symbol_,
                 words[static_cast<unsigned long>(atom.site_)].c_str(), site.occupancy_, StoredValue(xyz[0], 6), StoredValue(xyz[1], 6),
                 StoredValue(xyz[2], 6));
    std::fprintf(f.get(), "%33.6f %10.6f %10.6f\n", site.xyzEsd_[0], site.xyzEsd_[1],
                 site.xyzEsd_[2]);
  }
  std::fprintf(f.get(), "  0 0 0 0 0 0 0\n");
  ReportRenamedLabels("site list", phase.sites_, words, renamed);
  return Finish(f);
}

bool exportTXTfile(const std::string &path, Scene &scene) {
  if (scene.phases_.empty()) return false;
  FileHandle f = OpenForWriting(path);
  if (!f) return false;
  ObjVector<XSite> &sites = scene.phases_[0]->sites_;
  int run = 0, position = 0;
  for (unsigned long k = 0; k < sites.size(); k++) {
    const XSite &site = *sites[k];
    if (k == 0 || std::strcmp(site.symbol_, sites[k - 1]->symbol_) != 0) {
      run++;
      position = 0;
    }
    position++;
    const std::string label = SiteListLabel(Upper(site.symbol_), position);
    std::fprintf(f.get(), "%-9s%i%6.1f%12.5f%10.5f%10.5f\n", label.c_str(), run,
                 FixedCharge(site.symbol_), StoredValue(site.xyz_[0], 5), StoredValue(site.xyz_[1], 5),
                 StoredValue(site.xyz_[2], 5));
  }
  return Finish(f);
}

int exportPMEfile(const std::string &path, Scene &scene, int phaseNo) {
  if (phaseNo < 0 || static_cast<unsigned long>(phaseNo) >= scene.phases_.size()) return 0;
  Crystal &phase = *scene.phases_[phaseNo];
  ObjVector<XSite> &sites = phase.sites_;
  if (sites.size() > kTorveMaxSites) {
    IO::PrintError(
        "Number of atoms in the asymmetric unit exceed the limitation of Torve.\n"
        "Atoms in the asymmetric unit = %i\nMaximum supported atoms = %i",
        static_cast<int>(sites.size()), static_cast<int>(kTorveMaxSites));
    return 0;
  }
  // Both are asked for before anything is written. The questions offer
  // the answers of the last TORVE input written in this run of the
  // program; the first ones offer none, there being no value that fits
  // every structure.
  static float lastRadius = std::nanf(""), lastRange = std::nanf("");
  float radius = lastRadius, range = lastRange;
  if (!AskPositive("Radius of ionic sphere (in \xC3\x85): \n", "radius of the ionic sphere", radius) ||
      !AskPositive("Reciprocal-space range (in \xC3\x85^-1): \n", "reciprocal-space range", range))
    return 0;
  lastRadius = radius;
  lastRange = range;
  FileHandle f = OpenForWriting(path);
  if (!f) return 0;
  // The title in its 72 columns, cut between two characters.
  const std::string title = Utf8Prefix(phase.title_, 72);
  std::fprintf(f.get(), "%-72s\n", title.c_str());
  std::fprintf(f.get(), "%6.2f%6.2f\n", radius, range);

  UnitCell &cell = phase.cell_;
  ObjVector<MatrixD> &ops = cell.ops_;
  const int centro = cell.centro_ ? 1 : 0;
  int positions = 0;
  for (unsigned long k = 0; k < sites.size(); k++)
    if (sites[k]->flags_ & XSite::OWN_ATOMS) positions++;
  std::fprintf(f.get(), "%3i%3i%3i\n", static_cast<int>(ops.size()) / (centro + 1), positions,
               centro);
  const float *c = cell.cellParam_;
  std::fprintf(f.get(), "%9.4f%9.4f%9.4f%9.3f%9.3f%9.3f\n", c[0], c[1], c[2], c[3], c[4], c[5]);
  // Each row of an operator's rotation as up to two codes: +-1 x, +-2 y,
  // +-3 z; 0 where a row has fewer non-zero elements.
  for (unsigned long o = 0; o < ops.size(); o += static_cast<unsigned long>(centro + 1)) {
    const MatrixD &w = *ops[o];
    for (int r = 0; r < 3; r++) {
      int codes[2] = {0, 0}, found = 0;
      for (int col = 0; col < 3 && found < 2; col++) {
        const double m = w(r, col);
        if (m != 0.0) codes[found++] = static_cast<int>(std::floor(m * (col + 1) + 0.5));
      }
      std::fprintf(f.get(), "%11.6f%2i%2i", w(r, 3), codes[0], codes[1]);
    }
    std::fprintf(f.get(), "\n");
  }
  const double opCount = static_cast<double>(ops.size());
  // The label field holds eight bytes, read as one word.
  std::vector<unsigned long> renamed;
  const std::vector<std::string> words = OneWordSiteLabels(sites, 8, &renamed);
  ReportRenamedLabels("TORVE", sites, words, renamed);
  for (unsigned long k = 0; k < sites.size(); k++) {
    const XSite &site = *sites[k];
    if (!(site.flags_ & XSite::OWN_ATOMS)) continue;
    // The chain walk stops at an index outside the list or a loop.
    const float charge = calc_Oxidation_Number(sites, static_cast<long>(k));
    std::fprintf(f.get(), "%-8s %9.4f%9.4f%9.4f%9.4f%9.4f\n", words[k].c_str(), charge,
                 opCount > 0.0 ? site.multiplicity_ / opCount : 0.0, StoredValue(site.xyz_[0], 4),
                 StoredValue(site.xyz_[1], 4), StoredValue(site.xyz_[2], 4));
  }
  return Finish(f) ? 1 : 0;
}
