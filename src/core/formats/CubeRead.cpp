#include "core/formats/CubeRead.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/formats/StructureText.h"
#include "core/model/Crystal.h"
#include "core/model/ElementSymbols.h"
#include "core/scene/Scene.h"
#include "core/scene/VolumeLoad.h"
#include "core/util/IO.h"
#include "core/util/TextSource.h"
#include "core/util/Units.h"
#include "core/volume/GridReaders.h"
#include "core/util/TextScanner.h"

int readCUBEstream(FILE *file, const std::string &name, Scene &scene) {
  structtext::PhaseAt(scene, 0);
  // The grid and the atoms are both read from where the stream stands.
  const long start = std::ftell(file);
  if (start < 0) return -3;
  // Every cube file holds its grid after the atoms: a grid that cannot be
  // read whole (cut short, a count the values do not fill, a value that is
  // no number) makes the file damaged, not a molecule without its grid.
  if (read_density_stream(scene.formatCode_, file, name, scene, 0, false) == -1) {
    IO::SetReadProblem("Its grid of values is cut short or not readable.");  // unless the grid reader said why
    return -1;
  }
  if (std::fseek(file, start, SEEK_SET) != 0) return -3;
  TextScanner s(file);
  const bool grid = (scene.phases_[0]->contentFlags_ & Crystal::HAS_GRID) != 0;
  CubeHeader h;
  if (!ReadCubeHeader(s, h)) return grid ? 0 : -1;

  // The view is oriented by the first axis and the normal of the first two.
  UnitCell &first = scene.phases_[0]->cell_;
  double axis[3][3];
  for (int k = 0; k < 3; k++)
    for (int i = 0; i < 3; i++) axis[k][i] = h.step[k][i] * (double)std::labs(h.counts[k]);
  const double *a = axis[0], *b = axis[1];
  const double up[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  for (int i = 0; i < 3; i++) {
    first.layerRefAxis_[i] = (float)a[i];
    first.layerRefUp_[i] = (float)up[i];
  }

  const long long count = std::llabs((long long)h.natoms);
  // Every atom takes a line of five numbers.
  const long long left = s.Remaining();
  if (left >= 0 && count > left / 10 + 1) return -1;
  Crystal &phase = structtext::PhaseAt(scene, grid ? 1 : 0);
  structtext::MarkMolecule(phase);
  phase.title_ = h.title;
  const unsigned long firstSite = phase.sites_.size();
  std::string line;
  // The atom lines the count names: atomic number (1 to 118), charge, x, y
  // and z, and nothing after them (a sixth word means a line of some other
  // layout, or of the grid's values).
  for (long long k = 0; k < count; k++) {
    double v[5];
    std::string words[6];
    if (!s.Line(line, 256) || structtext::ScanNumbers(line.c_str(), v, 5) != 5 ||
        structtext::SplitWords(line.c_str(), words, 6) != 5) {
      IO::SetLineProblem(7 + k,
                         "atom %lld of %lld is no line of an atomic number, a charge and three finite coordinates.",
                         k + 1, count);
      return -1;
    }
    const double z = v[0];
    if (z != std::floor(z) || z < 1 || z > 118) {
      IO::SetLineProblem(7 + k, "the atomic number %g names no element.", z);
      return -1;
    }
    std::unique_ptr<XSite> site(new XSite);
    for (int i = 0; i < 3; i++)
      site->xyz_[i] = (float)(v[2 + i] - h.origin[i]) * units::kBohrSingle;
    site->SetSymbol(ElementSymbol((int)z));
    phase.sites_.add(site.release());
  }
  structtext::NumberLabels(phase.sites_, firstSite, phase.sites_.size() - firstSite);
  return grid || phase.sites_.size() > firstSite ? 0 : -1;
}

int readCUBEfile(const std::string &path, Scene &scene) {
  return ReadFromPath(path, [&](FILE *file) { return readCUBEstream(file, path, scene); });
}
