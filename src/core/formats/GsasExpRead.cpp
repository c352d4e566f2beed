#include "core/formats/GsasExpRead.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/formats/DatabaseText.h"
#include "core/formats/SpgSymbol.h"
#include "core/formats/StructureText.h"
#include "core/model/Crystal.h"
#include "core/scene/Scene.h"

namespace {

const int kLineSize = 90;

// Up to three numbers of at most 10 characters from columns 13, 23 and 33.
void ThreeValues(const char *line, float *out) {
  for (int i = 0; i < 3; i++) {
    const char *p = dbtext::FromColumn(line, 13 + 10 * i);
    char field[11];
    std::snprintf(field, sizeof field, "%s", p);
    char *end;
    const float v = std::strtof(field, &end);
    if (end != field && std::isfinite(v)) out[i] = v;
  }
}

struct PhaseState {
  unsigned long index;
  char symbol[kSpgSymbolSize];
};

class ExpReader {
 public:
  explicit ExpReader(Scene &scene) : scene_(scene) { Begin(0); }
  void Record(const char *line);
  void Finish();
  bool ReadSomething() const { return any_; }

 private:
  void Begin(unsigned long index) {
    structtext::PhaseAt(scene_, index);
    phases_.push_back(PhaseState{index, ""});
  }
  Crystal &Phase() { return *scene_.phases_[phases_.back().index]; }
  void AtomA(const char *line);
  void AtomB(const char *line);

  Scene &scene_;
  std::vector<PhaseState> phases_;
  int names_ = 0;  // PNAM records so far
  bool any_ = false;
};

void ExpReader::Record(const char *line) {
  char w1[7], w2[7], w3[20];
  const int n = std::sscanf(line, "%6s %6s %19s", w1, w2, w3);
  if (n < 2 || !std::strstr(w1, "CRS")) return;
  std::string key(w2), third(n == 3 ? w3 : "");
  // Atom numbers of three digits fill the gap after "AT" ("AT100A").
  if (key.size() > 2 && key.compare(0, 2, "AT") == 0 && std::isdigit(static_cast<unsigned char>(key[2]))) {
    third = key.substr(2);
    key = "AT";
  }
  if (key == "PNAM") {
    if (names_++ > 0) Begin(phases_.back().index + 1);
    Phase().title_ = dbtext::FromColumn(line, 15);
    Phase().isoIsB_ = 0;
  } else if (key == "ABC") {
    ThreeValues(line, Phase().cell_.cellParam_);
    any_ = true;
  } else if (key == "ABCSIG") {
    ThreeValues(line, Phase().cell_.cellEsd_);
  } else if (key == "ANGLES") {
    ThreeValues(line, Phase().cell_.cellParam_ + 3);
  } else if (key == "ANGSIG") {
    ThreeValues(line, Phase().cell_.cellEsd_ + 3);
  } else if (key == "AT" && !third.empty()) {
    long number;
    char letter;
    if (std::sscanf(third.c_str(), "%ld%c", &number, &letter) != 2) return;
    if (letter == 'A') AtomA(line);
    else if (letter == 'B') AtomB(line);
  } else if (key == "SG" && n == 3 && std::strcmp(w3, "SYM") == 0) {
    const char *s = std::strpbrk(dbtext::FromColumn(line, 13), "ABCFIPR");
    if (!s) return;
    char text[kLineSize];
    std::snprintf(text, sizeof text, "%s", s);
    get_space_group_for_CIF(text, phases_.back().symbol, kSpgSymbolSize);
  }
}

void ExpReader::AtomA(const char *line) {
  const std::string element = dbtext::WordAt(line, 13, 2);
  float v[4];
  char label[12] = "";
  const int n = std::sscanf(dbtext::FromColumn(line, 23), "%f %f %f %f %11s", &v[0], &v[1], &v[2], &v[3], label);
  if (n < 3 || !dbtext::AllFinite(v, 3)) return;
  XSite &site = dbtext::AppendSite(Phase());
  site.SetSymbol(element.c_str());
  for (int i = 0; i < 3; i++) site.xyz_[i] = v[i];
  if (n >= 4 && std::isfinite(v[3])) site.occupancy_ = v[3];
  if (n >= 5) site.SetLabel(label);
  any_ = true;
}

void ExpReader::AtomB(const char *line) {
  Crystal &phase = Phase();
  if (phase.sites_.empty()) return;
  // The values stand in columns 13 to 72; flags may follow.
  char values[61];
  std::snprintf(values, sizeof values, "%s", dbtext::FromColumn(line, 13));
  double u[6];
  int n = structtext::ScanNumbers(values, u, 6);
  for (int i = 0; i < n; i++)
    if (!std::isfinite(static_cast<float>(u[i]))) n = i;
  XSite &site = *phase.sites_[phase.sites_.size() - 1];
  if (n == 1) {
    site.isoDisp_ = static_cast<float>(u[0]);
    site.aniso_[0] = 0.0f;
  } else if (n == 6) {
    for (int i = 0; i < 6; i++) site.aniso_[i] = static_cast<float>(u[i]);
    phase.anisoPresent_ = 1;
  }
}

void ExpReader::Finish() {
  for (const PhaseState &p : phases_) scene_.phases_[p.index]->cell_.setStandardName(p.symbol, 1);
}

}  // namespace

int readEXPfile(const std::string &path, Scene &scene) {
  FileHandle f(std::fopen(path.c_str(), "rb"));
  if (!f) return -3;
  ExpReader reader(scene);
  char line[kLineSize];
  while (dbtext::NextLine(f.get(), line, kLineSize)) reader.Record(line);
  f.reset();
  reader.Finish();
  return reader.ReadSomething() ? 0 : -1;
}
