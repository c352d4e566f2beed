// -calcf: the structure factors of every phase, written as a reflection
// table.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/diffraction/DataSet.h"
#include "core/diffraction/ExpCond.h"
#include "core/diffraction/ReflectionPowder.h"
#include "core/diffraction/StructureFactorTable.h"
#include "core/commands/CommandWords.h"
#include "core/commands/Commands.h"
#include "core/model/Element.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"

namespace {

struct CalcFSettings {
  int source = 0;             // 0 X-rays, 1 neutrons
  double lambda = 0.709317;   // wavelength (angstrom), Mo K alpha 1
  double resolution = 0.7;    // smallest d-spacing (angstrom)
  int anomalous = 1;          // 1: X-ray dispersion terms at lambda
  std::string out;            // output path; empty: DefaultTablePath
};

// Reads the key=value words, which CheckCommandWords has let through: each
// sets the value of its key (the text before the first "="), a later word
// of the same key replacing an earlier one.
void ReadSettings(char **argv, int argc, CalcFSettings &s) {
  for (int i = 1; i < argc; i++) {
    const char *eq = std::strchr(argv[i], '=');
    if (!eq) continue;
    const std::string key(argv[i], static_cast<size_t>(eq - argv[i]));
    const char *value = eq + 1;
    if (key == "source")
      s.source = std::atoi(value);
    else if (key == "lambda")
      s.lambda = std::strtod(value, nullptr);
    else if (key == "resolution")
      s.resolution = std::strtod(value, nullptr);
    else if (key == "anomalous")
      s.anomalous = std::atoi(value);
    else if (key == "out")
      s.out = value;
  }
}

// Where phase `p` of `count` writes its table: the one path for a single
// phase; with several phases every phase but the last gets its own name
// ("sf.txt" -> "sf_phase1.txt"), so no table overwrites another, and the
// last one keeps the name that was asked for.
std::string PhaseTablePath(const std::string &path, unsigned long p, unsigned long count) {
  if (count < 2 || p + 1 == count) return path;
  const size_t slash = path.rfind('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = path.rfind('.');
  if (dot == std::string::npos || dot <= nameStart) dot = path.size();
  return path.substr(0, dot) + "_phase" + std::to_string(p + 1) + path.substr(dot);
}

}  // namespace

int NORIX_cmd_CalcF(char **argv, int argc, Scene *&scene) {
  if (!CheckCommandWords(argv, argc) || !scene) return -1;
  CalcFSettings s;
  ReadSettings(argv, argc, s);
  if (s.out.empty()) s.out = DefaultTablePath(*scene);
  if (!(s.resolution > 0.0) || !std::isfinite(s.resolution)) {
    IO::PrintError("The resolution must be a length above 0 (resolution=%g).\n", s.resolution);
    return -1;
  }
  IO::Printf("Calculating structure factors...\n");
  // A reflection of d below half the wavelength cannot diffract (sin theta
  // would pass 1): its angle and intensity do not exist, so the table stops
  // at lambda / 2 and says so.
  double dMin = s.resolution;
  if (s.lambda / 2.0 > dMin) {
    dMin = s.lambda / 2.0;
    IO::Printf("Reflections of d below %g \xc3\x85 (half the wavelength) cannot diffract and "
               "are left out.\n",
               dMin);
  }

  // The intensities are those of the scene's first powder data set (one is
  // made when there is none), at exactly the one wavelength asked for.
  if (scene->dataSets_.empty()) {
    DataSet *set = new DataSet;
    set->CreateExpCond(0);
    set->CreateObsData(0);
    scene->dataSets_.add(set);
  }
  DataSet &set = *scene->dataSets_[0];
  if (!set.expCond_.get()) set.CreateExpCond(0);
  ExpCond &conditions = *set.expCond_;
  conditions.wavelengths_.assign(1, s.lambda);
  conditions.intensities_.assign(1, 1.0);

  ObjVector<Element> &types = scene->atomTypes_;
  ArrVector<float> dispersion(3);
  PrepareXrayScattering(types, dispersion, s.lambda, s.source == 0 && s.anomalous != 0);

  bool written = false;
  const unsigned long phases = scene->phases_.size();
  for (unsigned long p = 0; p < phases; p++) {
    Crystal &c = *scene->phases_[p];
    ObjVector<StructureFactor> list;
    ReflectionPowder prototype;
    double scale = 1.0;
    if (CalcStructureFactorTable(c, types, dispersion, s.source, false, dMin, prototype, list,
                                 conditions, &scale) != SF_TABLE_OK) {
      IO::PrintError("Phase %lu: resolution=%g asks for too many reflections.\n", p + 1,
                     s.resolution);
      continue;
    }
    if (list.empty()) continue;
    ObjVector<ReflectionPowder> table;
    for (unsigned long i = 0; i < list.size(); i++)
      table.add(static_cast<ReflectionPowder *>(list[i]));
    const std::string path = PhaseTablePath(s.out, p, phases);
    if (ReflectionPowder::ExportData(path, table, scale, 0) == 0) {
      IO::Printf("Structure factors were saved to %s\n", path.c_str());
      written = true;
    }
  }
  if (!written) {
    IO::Printf("Failed to write structure factors to %s\n", s.out.c_str());
    return -1;
  }
  return 0;
}
