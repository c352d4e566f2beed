#include "core/formats/CryRead.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/formats/DatabaseText.h"
#include "core/formats/SpgSymbol.h"
#include "core/formats/StructureText.h"
#include "core/model/Crystal.h"
#include "core/scene/Scene.h"

namespace {

const int kLineSize = 90;

float NotNegative(float v) { return v < 0.0f ? 0.0f : v; }

class CryReader {
 public:
  explicit CryReader(Crystal &phase) : phase_(phase), first_(phase.sites_.size()) {}
  // False at the site limit.
  bool Record(const char *line);
  const char *Symbol() const { return symbol_; }

 private:
  void CellA(const char *line);
  void CellB(const char *line);
  void SpaceGroup(const char *line);
  bool Atom(const char *line);
  void IsoOcc(const char *line);
  void AnisoMain(const char *line, int kind);
  void AnisoMixed(const char *line);
  unsigned long Sites() const { return phase_.sites_.size() - first_; }

  Crystal &phase_;
  unsigned long first_;
  unsigned long anisoCount_ = 0;     // 1300 and 1500 records so far
  long anisoSite_ = -1;              // site of the last of them
  char symbol_[kSpgSymbolSize] = "";
};

bool CryReader::Record(const char *line) {
  long code;
  if (std::sscanf(line, "%ld", &code) != 1) return true;
  switch (code) {
    case 300: {
      char title[kLineSize];
      if (std::sscanf(line, "%*d %89s", title) == 1) phase_.title_ = title;
      break;
    }
    case 800: CellA(line); break;
    case 810: CellB(line); break;
    case 900: SpaceGroup(line); break;
    case 1200: return Atom(line);
    case 1210: IsoOcc(line); break;
    case 1300: AnisoMain(line, 1); break;
    case 1500: AnisoMain(line, 0); break;
    case 1310:
    case 1510: AnisoMixed(line); break;
    default: break;
  }
  return true;
}

void CryReader::CellA(const char *line) {
  float *p = phase_.cell_.cellParam_, *e = phase_.cell_.cellEsd_;
  dbtext::NumberAt(line, 10, p[0]);
  dbtext::NumberAt(line, 18, e[0]);
  dbtext::NumberAt(line, 27, p[1]);
  dbtext::NumberAt(line, 35, e[1]);
  dbtext::NumberAt(line, 44, p[2]);
  dbtext::NumberAt(line, 52, e[2]);
  dbtext::NumberAt(line, 60, p[3]);
  dbtext::NumberAt(line, 68, e[3]);
}

void CryReader::CellB(const char *line) {
  float *p = phase_.cell_.cellParam_, *e = phase_.cell_.cellEsd_;
  dbtext::NumberAt(line, 10, p[4]);
  dbtext::NumberAt(line, 18, e[4]);
  dbtext::NumberAt(line, 24, p[5]);
  dbtext::NumberAt(line, 33, e[5]);
  e[4] = NotNegative(e[4]);
  e[5] = NotNegative(e[5]);
}

void CryReader::SpaceGroup(const char *line) {
  // The code itself holds no letter: the symbol starts at the first lattice
  // letter of the line.
  const char *s = std::strpbrk(line, "PABCIFRpabcifr");
  if (!s) return;
  char text[kLineSize];
  std::snprintf(text, sizeof text, "%s", s);
  get_space_group_for_CIF(text, symbol_, sizeof symbol_);
}

bool CryReader::Atom(const char *line) {
  if ((long long)Sites() > structtext::kMaxAtoms) {
    structtext::ReportTooManyAtoms((long long)Sites());
    return false;
  }
  char element[3];
  long number;
  float v[6] = {0, 0, 0, 0, 0, 0};
  const int n = std::sscanf(line, "%*d %2s %ld %*f %*9s %f %f %f %f %f %f", element, &number, &v[0], &v[1],
                            &v[2], &v[3], &v[4], &v[5]);
  if (n < 7 || !dbtext::AllFinite(v, 6)) return true;
  XSite &site = dbtext::AppendSite(phase_);
  site.SetSymbol(element);
  site.SetLabel((std::string(element) + std::to_string(number)).c_str());
  for (int i = 0; i < 3; i++) {
    site.xyz_[i] = v[2 * i];
    site.xyzEsd_[i] = NotNegative(v[2 * i + 1]);
  }
  return true;
}

void CryReader::IsoOcc(const char *line) {
  if (Sites() == 0) return;
  float iso, occ;
  const bool marked = std::strpbrk(line, "BA") != nullptr;
  const int n = marked ? std::sscanf(line, "%*d %*c %f %*f %f", &iso, &occ)
                       : std::sscanf(line, "%*d %f %*f %f", &iso, &occ);
  XSite &site = *phase_.sites_[phase_.sites_.size() - 1];
  if (n >= 1 && std::isfinite(iso)) site.isoDisp_ = iso;
  if (n >= 2 && std::isfinite(occ)) site.occupancy_ = occ;
}

void CryReader::AnisoMain(const char *line, int kind) {
  phase_.anisoPresent_ = 1;
  phase_.anisoKind_ = kind;
  const unsigned long k = anisoCount_++;
  if (k >= Sites()) {
    anisoSite_ = -1;
    return;
  }
  anisoSite_ = static_cast<long>(first_ + k);
  float v[6];
  const int n = std::sscanf(line, "%*d %*s %*d %f %*f %f %*f %f %*f", &v[0], &v[1], &v[2]);
  XSite &site = *phase_.sites_[static_cast<unsigned long>(anisoSite_)];
  for (int i = 0; i < n; i++)
    if (std::isfinite(v[i])) site.aniso_[i] = v[i];
}

void CryReader::AnisoMixed(const char *line) {
  if (anisoSite_ < 0) return;
  float v[3];
  const int n = std::sscanf(line, "%*d %f %*f %f %*f %f %*f", &v[0], &v[1], &v[2]);
  XSite &site = *phase_.sites_[static_cast<unsigned long>(anisoSite_)];
  for (int i = 0; i < n; i++)
    if (std::isfinite(v[i])) site.aniso_[3 + i] = v[i];
}

}  // namespace

int readCRYfile(const std::string &path, Scene &scene) {
  FileHandle f(std::fopen(path.c_str(), "rb"));
  if (!f) return -3;
  Crystal &phase = structtext::PhaseAt(scene, 0);
  CryReader reader(phase);
  char line[kLineSize];
  while (dbtext::NextLine(f.get(), line, kLineSize))
    if (!reader.Record(line)) return -1;
  f.reset();
  return phase.cell_.setStandardName(reader.Symbol(), 1) == 0 ? -1 : 0;
}
