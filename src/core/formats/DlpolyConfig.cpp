#include "core/formats/DlpolyConfig.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/formats/ElementFromLabel.h"
#include "core/formats/StructureText.h"
#include "core/model/Crystal.h"
#include "core/scene/Scene.h"
#include "core/volume/TextScanner.h"

namespace {

struct FileCloser {
  void operator()(FILE *f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<FILE, FileCloser>;

}  // namespace

int readCONFIGfile(const std::string &path, Scene &scene) {
  const int openError = structtext::OpenError(path);
  if (openError) return openError;
  File f(std::fopen(path.c_str(), "rb"));
  if (!f) return -3;
  TextScanner s(f.get());
  Crystal &phase = structtext::PhaseAt(scene, 0);
  std::string line;
  if (!s.Line(line)) return -1;
  phase.title_ = line;
  if (!s.Line(line, 80)) return -1;
  double keys[2] = {0, 3};
  const int nkeys = structtext::ScanNumbers(line.c_str(), keys, 2);
  if (nkeys < 1) return -1;
  const int level = keys[0] < 1 ? 0 : keys[0] < 2 ? 1 : 2;
  const bool periodic = nkeys < 2 || keys[1] != 0;

  double toFrac[3][3], centre[3] = {0, 0, 0};
  if (periodic) {
    double m[3][3];
    for (int j = 0; j < 3; j++) {
      double v[3];
      if (!s.Line(line, 80) || structtext::ScanNumbers(line.c_str(), v, 3) != 3) return -1;
      for (int i = 0; i < 3; i++) m[i][j] = v[i];
    }
    if (!structtext::SetLatticeColumns(phase.cell_, m)) return -1;
    structtext::Invert3(m, toFrac);
    const double half[3] = {0.5, 0.5, 0.5};
    structtext::MulVec3(m, half, centre);
  } else {
    structtext::MarkMolecule(phase);
  }

  for (;;) {
    if (!s.Line(line, 80)) break;
    std::string words[1];
    if (structtext::SplitWords(line.c_str(), words, 1) == 0) break;
    const std::string label = words[0].substr(0, 7);
    double r[3];
    if (!s.Line(line, 80) || structtext::ScanNumbers(line.c_str(), r, 3) != 3) break;
    std::unique_ptr<XSite> site(new XSite);
    for (int i = 0; i < 3; i++) r[i] += centre[i];
    double x[3] = {r[0], r[1], r[2]};
    if (periodic) structtext::MulVec3(toFrac, r, x);
    for (int i = 0; i < 3; i++) site->xyz_[i] = (float)x[i];
    site->SetLabel(label.c_str());
    set_element_from_label(*site, label.c_str(), true);
    phase.sites_.add(site.release());
    bool more = true;
    for (int k = 0; k < level && more; k++) more = s.SkipLine();
    if (!more) break;
  }
  return 0;
}
