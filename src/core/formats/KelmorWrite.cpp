#include "core/formats/KelmorWrite.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/Vec3.h"
#include "core/formats/AtomTypeList.h"
#include "core/util/KeptDigits.h"
#include "core/formats/ShortLabels.h"
#include "core/model/Crystal.h"
#include "core/model/IsoNotGiven.h"
#include "core/scene/Scene.h"
#include "core/util/AtomicWrite.h"
#include "core/util/IO.h"
#include "core/util/TextFile.h"
#include "core/util/Utf8.h"

namespace {

// Template lines are read into a buffer of this size: longer lines are cut.
const int kLineSize = 160;

std::string FirstWord(const std::string &line) {
  const size_t p = line.find_first_not_of(" \t");
  if (p == std::string::npos) return std::string();
  const size_t e = line.find_first_of(" \t", p);
  return line.substr(p, e == std::string::npos ? std::string::npos : e - p);
}

bool Has(const std::string &s, const char *what) { return s.find(what) != std::string::npos; }

// Makes a switch line active (":" after its value) when its value is
// `wanted`, inactive ("!") otherwise.
void SetSwitch(std::string &line, int wanted) {
  const size_t eq = line.find('=');
  long value = -1;
  if (eq != std::string::npos) {
    char *end;
    const char *p = line.c_str() + eq + 1;
    const long v = std::strtol(p, &end, 10);
    if (end != p) value = v;
  }
  const size_t from = eq == std::string::npos ? 0 : eq + 1;
  if (value == wanted) {
    const size_t b = line.find('!', from);
    if (b != std::string::npos) line[b] = ':';
  } else {
    const size_t c = line.find(':', from);
    if (c != std::string::npos)
      line[c] = '!';
    else if (line.find('!', from) == std::string::npos)
      line += '!';
  }
}

// The symbol written in the reflection-generation record: the older symbols
// without the e glide, which KELMOR knows, for the groups that have them.
std::string HklmSymbol(const UnitCell &cell) {
  if (!cell.isMagnetic() && std::strchr(cell.spgName_, 'e')) return cell.getSpgrOldName();
  return cell.spgName_;
}

// A number in a field of `width` characters with at least `decimals`
// decimals, more where the value was read with more, and always a blank
// before it: the reader splits its records at blanks.
std::string Field(float v, int width, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, " %*s", width - 1, KeptDecimals(v, decimals).c_str());
  return buf;
}

struct SiteWriter {
  FILE *f;
  Crystal &copy;

  void WriteSites() {
    const double isoFactor = copy.isoIsB_ ? 1.0 : kEightPiSquared;
    double c[6] = {1, 1, 1, 1, 1, 1};
    if (copy.anisoKind_ == 0) copy.cell_.get_U_Beta_trans_coefficients(c);
    // Labels of at most four letters and digits, each its own; a label that
    // earlier sites carry is numbered from 2 (Si, Si2, Si3).
    ShortLabelRules rules;
    rules.firstSuffix = 2;
    std::vector<unsigned long> renamed;
    const std::vector<std::string> labels = ShortSiteLabels(copy.sites_, rules, &renamed);
    // Numbers as the values they stand for: no "-0.000000" of a computed zero.
    auto z = [](double v) { return StoredValue(v, 6); };
    for (unsigned long i = 0; i < copy.sites_.size(); i++) {
      const XSite &s = *copy.sites_[i];
      const std::string &label = labels[i];
      // The occupancy with the digits it has (1/3 is not cut to 0.333).
      const std::string occupancy = KeptDecimals(s.occupancy_, 3);
      double b[6];
      bool aniso = false;
      for (int k = 0; k < 6; k++) {
        b[k] = s.aniso_[k] * c[k];
        aniso = aniso || s.aniso_[k] != 0.0f;
      }
      // A record cannot hold an unknown value: such a site is written with
      // its isotropic value.
      if (!copy.anisoPresent_ || !aniso || AnyAnisoValueNotGiven(s)) {
        // The record needs a B: one that is not known is written as 0, the
        // value that stands for none when this file is read back, and not
        // as the stand-in that is drawn (U = 1, B near 79).
        const double b = (s.flags_ & kSiteIsoNotGiven) ? 0.0 : s.isoDisp_ * isoFactor;
        std::fprintf(f, "%s/%s  %5s %9.6f %9.6f %9.6f %6.3f  00000\n", label.c_str(), s.symbol_,
                     occupancy.c_str(), z(s.xyz_[0]), z(s.xyz_[1]), z(s.xyz_[2]), StoredValue(b, 3));
      } else {
        std::fprintf(f, "%s/%s  %5s %9.6f %9.6f %9.6f %9.6f %9.6f %9.6f\n", label.c_str(),
                     s.symbol_, occupancy.c_str(), z(s.xyz_[0]), z(s.xyz_[1]), z(s.xyz_[2]), z(b[0]),
                     z(b[1]), z(b[2]));
        std::fprintf(f, "%23.6f %9.6f %9.6f  0000000000\n", z(b[3]), z(b[4]), z(b[5]));
      }
    }
    ReportRenamedLabels("KELMOR", copy.sites_, labels, renamed);
  }
};

// The phase as the file describes it: in the standard setting of its group,
// cell and coordinates transformed together, or, for a group the file
// cannot name (operators that match no table setting, a magnetic group),
// in P 1 with every atom of the cell. Says through IO::Printf which it is
// when the file's cell or group is not the phase's own.
void PrepareCopy(Crystal &phase, Crystal &copy) {
  const UnitCell &own = phase.cell_;
  const bool molecule = own.latticeId_ < 0;
  bool named = molecule || (own.latticeId_ > 0 && !own.isMagnetic() && own.spgNumber_ >= 1 &&
                            own.spgNumber_ <= 230);
  if (named) named = copy.setStandardStrucFrom(phase, false) > 0 || molecule;
  if (!named) {
    copy.set_P1_Structure(phase);
    UnitCell &cell = copy.cell_;
    cell.setMagnetic(false);
    cell.latticeId_ = 1;
    cell.spgNumber_ = 1;
    cell.setting_ = 1;
    cell.setSpgNumber(1, 1);
    cell.ops_.clear();
    cell.ptgOps_.clear();
    cell.createSymmetryOP();
    const char *group = own.spgName_;
    while (*group == ' ') group++;
    IO::Printf("The KELMOR file gives the structure in P 1 with all %lu atoms of the cell: its "
               "group (%s) has no name in the file.\n",
               copy.sites_.size(), group);
    return;
  }
  if (molecule) return;
  const UnitCell &cell = copy.cell_;
  if (cell.setting_ != own.setting_ || !own.fromStd_.IsIdentityMatrix())
    IO::Printf("The KELMOR file gives the structure in the setting %s of group %d, cell and "
               "coordinates transformed from the phase's %s.\n",
               cell.spgName_, cell.spgNumber_, own.spgName_);
}

}  // namespace

int exportKELMORfile(const std::string &path, Scene &scene, int option, int phase) {
  const std::string tmpl =
      KelmorTemplateSetting().empty() ? progvar + "template.ins" : KelmorTemplateSetting();
  return exportKELMORfile(path, scene, option, phase, tmpl);
}

int exportKELMORfile(const std::string &path, Scene &scene, int option, int phaseIndex,
                     const std::string &templatePath) {
  if (phaseIndex < 0 || static_cast<unsigned long>(phaseIndex) >= scene.phases_.size()) return -1;
  FILE *in = std::fopen(templatePath.c_str(), "rb");
  if (!in) {
    IO::PrintError("Failed to export data.\n\nCould not open template file.\n");
    return -1;
  }
  AtomicWrite out(path);
  FILE *f = out.file();
  if (!f) {
    std::fclose(in);
    return -1;
  }

  Crystal &phase = *scene.phases_[phaseIndex];
  Crystal *copy = new Crystal(3);
  copy->AddRef();
  PrepareCopy(phase, *copy);
  const UnitCell &cell = copy->cell_;
  const std::string &title = phase.title_;
  std::vector<std::string> symbols;
  SiteAtomTypes(scene, *copy, symbols);
  SiteWriter sites{f, *copy};
  const bool viewer2 =
      Has(KelmorViewerSetting(), "Kavander") || Has(KelmorViewerSetting(), "KELMVIEW");

  int dataLines = 0;
  int quoted = 0;  // element lists seen: 0, 1, 2, then 3 after the element data
  bool cellWritten = false;
  float lastNumber = 0.0f;
  char buf[kLineSize];
  // Every line is handled, the last one also when it has no line end.
  while (more_lines(in)) {
    std::string line = get_line(buf, sizeof buf, in);
    const std::string word = FirstWord(line);
    if (word.empty() || word[0] == '#') {
      std::fprintf(f, "%s\n", line.c_str());
      continue;
    }
    if (option >= 1 && Has(word, "NMODE")) {
      SetSwitch(line, 1);
      std::fprintf(f, "%s\n", line.c_str());
      continue;
    }
    if (option >= 1 && Has(word, "NPAT")) {
      SetSwitch(line, viewer2 ? 2 : 1);
      std::fprintf(f, "%s\n", line.c_str());
      continue;
    }
    if (line.find('!') == std::string::npos || Has(word, "HKLM")) {
      if (dataLines++ == 0) {
        if (title.empty())
          std::fprintf(f, "-\n");
        else
          std::fprintf(f, "%s\n", Utf8Prefix(title, 79).c_str());
        continue;
      }
      if (word[0] == '\'') {
        if (quoted < 2) {
          std::fprintf(f, " ");
          for (const std::string &s : symbols)
            std::fprintf(f, quoted == 0 ? " '%s' 0.0" : " '%s'", s.c_str());
          std::fprintf(f, " /\n");
          quoted++;
        } else {
          std::fprintf(f, "%s\n", line.c_str());
        }
        continue;
      }
      if (quoted == 2) {
        // The element data: one pair of values per element before "end".
        char *end;
        const float v = std::strtof(word.c_str(), &end);
        if (end != word.c_str()) {
          if (std::isfinite(v)) lastNumber = v;
          continue;
        }
        if (Has(word, "end") || Has(word, "End")) {
          for (size_t t = 0; t < symbols.size(); t++) std::fprintf(f, "      0.0  0.0\n");
          quoted = 3;
        }
        std::fprintf(f, "%s\n", line.c_str());
        continue;
      }
      if (Has(word, "PHNAME")) {
        std::fprintf(f, "PHNAME1 = '%s': Phase name (CHARACTER*25).\n", Utf8Prefix(title, 25).c_str());
        continue;
      }
      if (Has(word, "VNS")) {
        std::fprintf(f,
                     "VNS1 = 'A-%i-%i': (Vol.No. of Int.Tables: A or I)-(Space group No)-(Setting "
                     "No).\n",
                     cell.spgNumber_, cell.setting_);
        continue;
      }
      if (Has(word, "HKLM")) {
        const std::string symbol = HklmSymbol(cell);
        if (Has(line, "*"))
          std::fprintf(f,
                       "HKLM1 = '%s*'! Crystal-structure data based on the Hermann-Mauguin "
                       "symbol are standardized.#2\n",
                       symbol.c_str());
        else
          std::fprintf(f,
                       "HKLM1 = '%s': hkl and m are generated from the Hermann-Mauguin symbol.#1\n",
                       symbol.c_str());
        continue;
      }
      if (Has(word, "TITLE")) {
        std::fprintf(f, "TITLE = '%s'\n", Utf8Prefix(title, 60).c_str());
        continue;
      }
      if (!cellWritten && (Has(word, "CELQ") || Has(word, "CELLQ"))) {
        cellWritten = true;
        const float *p = cell.cellParam_;
        // Lengths to five decimals, angles to three, or with the digits
        // they were read with.
        std::fprintf(f, "CELLQ%s%s%s%s%s%s%5.1f  0000000\n", Field(p[0], 9, 5).c_str(),
                     Field(p[1], 9, 5).c_str(), Field(p[2], 9, 5).c_str(), Field(p[3], 9, 3).c_str(),
                     Field(p[4], 9, 3).c_str(), Field(p[5], 9, 3).c_str(), lastNumber);
        // The template's own sites are replaced; its comments and blank
        // lines stay.
        std::string closing;
        bool closed = false;
        while (!closed && more_lines(in)) {
          const std::string skipped = get_line(buf, sizeof buf, in);
          const std::string w = FirstWord(skipped);
          if (Has(w, "}")) {
            closing = skipped;
            closed = true;
          } else if (w.empty() || w[0] == '#') {
            std::fprintf(f, "%s\n", skipped.c_str());
          }
        }
        sites.WriteSites();
        if (closed) std::fprintf(f, "%s\n", closing.c_str());
        continue;
      }
    }
    std::fprintf(f, "%s\n", line.c_str());
  }
  std::fclose(in);
  Object::Release(copy);
  return out.Commit() ? 0 : -1;
}
