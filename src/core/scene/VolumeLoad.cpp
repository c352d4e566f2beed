#include "core/scene/VolumeLoad.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/model/Crystal.h"
#include "core/model/UnitCell.h"
#include "core/model/VolData.h"
#include "core/scene/FileFormat.h"
#include "core/scene/DefaultStyle.h"
#include "core/scene/Scene.h"
#include "core/scene/XStyle.h"
#include "core/util/IO.h"
#include "core/util/Units.h"
#include "core/volume/DenFile.h"
#include "core/volume/DorfaFile.h"
#include "core/volume/GridFile.h"
#include "core/volume/GridReaders.h"
#include "core/volume/IsoLevel.h"
#include "core/volume/M3dFile.h"
#include "core/volume/TextGrid.h"

namespace {

const char kMismatch[] = "Number of data grids in the 3D data sets do not match each other.\t\n\n";
const char kLatticeQuestion[] =
    "The lattice parameters of the 3D data do not match those of the current data.\t\n\n"
    "Do you want to overwrite the lattice parameters?\nPress \"Cancel\" to suppress data "
    "import.\n\n";
// Answers of the output hook's question.
const int kYes = 2, kNo = 8, kCancel = 16;
const int kYesNoCancel = IO::DLG_YES | IO::DLG_NO | IO::DLG_CANCEL;

enum class Op { Add, Multiply, Divide };

struct Request {
  std::string prefix;  // the word recorded with the path
  std::string path;
  Op op = Op::Add;
  float factor = 1.0f, exponent = 1.0f;
  int dataSet = 0;
};

bool Readable(const std::string &path) {
  FILE *f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

// The prefix word recorded with a plain path: factor 1.
std::string PlainPrefix() {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%+-f", 1.0);
  return buf;
}

// Splits a request into its prefix word and path; false for an empty one.
bool ParseRequest(const std::string &request, Request &r) {
  if (request.empty()) return false;
  const size_t blank = request.find(' ');
  const std::string word = request.substr(0, blank);
  char opChar = 0;
  size_t signAt = 0;
  if (word[0] == 'x' || word[0] == '/') {
    opChar = word[0];
    signAt = 1;
  }
  if (signAt >= word.size() || (word[signAt] != '+' && word[signAt] != '-')) {
    r.path = request;
    r.prefix = PlainPrefix();
    return true;
  }
  r.prefix = word;
  r.path = blank == std::string::npos ? request : request.substr(blank + 1);
  if (!Readable(r.path)) {
    // Not a prefix after all: a file name that begins like one.
    r.path = request;
    return true;
  }
  r.op = opChar == 'x' ? Op::Multiply : opChar == '/' ? Op::Divide : Op::Add;
  if (request.size() > 1 && request[0] == '-' && request[1] == ' ') {
    r.factor = -1.0f;
  } else {
    const size_t bracket = word.find('[');
    if (bracket != std::string::npos) std::sscanf(word.c_str() + bracket + 1, "%d", &r.dataSet);
    std::sscanf(word.c_str() + signAt, "%f^%f", &r.factor, &r.exponent);
  }
  return true;
}

// Calls the reader of a format code. Formats that cannot be read yet give
// -2.
int ReadGrid(int code, const Request &r, bool volumeFlag, std::string &title,
             std::vector<float> &values, int *n, UnitCell &cell) {
  float origin[3];
  switch (code) {
    case kFormatGamess: return readMMPgrid(r.path, title, values, n, cell);
    case kFormatCube: return readCUBEgrid(r.path, title, values, n, cell);
    case kFormatVasp: return readVASPgrid(r.path, title, values, n, cell, volumeFlag ? 1 : 0);
    case kFormatXsf: return readXSFgrid(r.path, title, values, n, cell, origin);
    case kFormatCastepDensity: return readCASTEP_CHG(r.path, title, values, n, cell);
    case kFormatScatGrid: return readDVXAgrid(r.path, title, values, n, cell);
    case kFormatWien2kGrid:
    case kFormatEnergyBand: return readWIEN2Kgrid(r.path, title, values, n, cell);
    case kFormatFourier: return readFOUgrid(r.path, title, values, n, cell);
    case kFormatXplor: return readXPLORgrid(r.path, title, values, n, cell);
    case kFormatDorfa: return readDORfile(r.path, title, values, n, cell, r.dataSet);
    case kFormatDen: return readDENfile(r.path, title, values, n, cell);
    case kFormat3ed: return read3EDgrid(r.path, title, values, n, cell);
    case kFormatGrd: return readGRDgrid(r.path, title, values, n, cell);
    case kFormatM3d: return readM3Dfile(r.path, values, n, cell);
    case kFormatGeneralGrid:
    case kFormatPeriodicGrid: return readGridFile(r.path, title, values, n, cell, r.dataSet);
    default: return -1;
  }
}

// The same over an open stream, for the formats whose readers take one.
int ReadGridStream(int code, FILE *file, bool volumeFlag, std::string &title, std::vector<float> &values,
                   int *n, UnitCell &cell) {
  float origin[3];
  switch (code) {
    case kFormatGamess: return readMMPgridStream(file, title, values, n, cell);
    case kFormatCube: return readCUBEgridStream(file, title, values, n, cell);
    case kFormatVasp: return readVASPgridStream(file, title, values, n, cell, volumeFlag ? 1 : 0);
    case kFormatXsf: return readXSFgridStream(file, title, values, n, cell, origin);
    case kFormatCastepDensity: return readCASTEP_CHGStream(file, title, values, n, cell);
    case kFormatScatGrid: return readDVXAgridStream(file, title, values, n, cell);
    case kFormatWien2kGrid:
    case kFormatEnergyBand: return readWIEN2KgridStream(file, title, values, n, cell);
    case kFormatFourier: return readFOUgridStream(file, title, values, n, cell);
    case kFormatXplor: return readXPLORgridStream(file, title, values, n, cell);
    default: return -1;
  }
}

// The unit of the values a format gives (see VolData::valueUnit_): cube
// files, WIEN2k and DVXa grids work in atomic units, and the VASP reader
// turns charge densities (values times the cell volume) into values per
// cubic bohr; the others are taken as per cubic angstrom.
int FileValueUnit(int code, bool volumeFlag) {
  switch (code) {
    case 11:
    case 42:
    case 44:
    case 45: return VolData::kPerCubicBohr;
    case 20: return volumeFlag ? VolData::kPerCubicBohr : VolData::kPerCubicAngstrom;
    default: return VolData::kPerCubicAngstrom;
  }
}

// The unit of a grid that a request fills anew: the file's, unless the
// request's factor is one of the unit conversions.
int RequestValueUnit(int fileUnit, const Request &r) {
  if (r.exponent != 1.0f) return fileUnit;
  switch (GridUnitOfFactor(r.factor)) {
    case GridUnitConversion::PerAngstrom3ToPerBohr3: return VolData::kPerCubicBohr;
    case GridUnitConversion::PerBohr3ToPerAngstrom3: return VolData::kPerCubicAngstrom;
    default: return fileUnit;
  }
}

// What one request read: the parsed request and the file's grid and cell.
struct Read {
  int valueUnit = VolData::kPerCubicAngstrom;
  Request r;
  std::string title;
  std::vector<float> values;
  int n[3] = {0, 0, 0};
  UnitCell cell;  // starts as 1, 1, 1, 90, 90, 90, "P 1"
  Read() { cell.Initialize(3); }
};

// Steps shared by both loaders: parse, check the file, read it. VASP charge
// densities are divided by the cell volume unless the file is a potential or
// a localisation function; for a texture grid only when it is a density.
bool VolumeFlag(const std::string &request, bool texture) {
  auto has = [&](const char *name) { return request.find(name) != std::string::npos; };
  return texture ? has("CHGCAR") || has("PARCHG") : !has("LOCPOT") && !has("ELFCAR");
}

int Load(int code, const std::string &request, bool texture, Read &rd) {
  if (!ParseRequest(request, rd.r)) return -1;
  const bool volumeFlag = VolumeFlag(request, texture);
  if (!Readable(rd.r.path)) {
    struct stat st;
    return stat(rd.r.path.c_str(), &st) != 0 ? -4 : -3;
  }
  rd.valueUnit = FileValueUnit(code, volumeFlag);
  return ReadGrid(code, rd.r, volumeFlag, rd.title, rd.values, rd.n, rd.cell);
}

// The main grid of an open file, its name taken as a request of a plain
// path (the prefix word of factor 1).
int LoadStream(int code, FILE *file, const std::string &name, Read &rd) {
  rd.r.path = name;
  rd.r.prefix = PlainPrefix();
  const bool volumeFlag = VolumeFlag(name, false);
  rd.valueUnit = FileValueUnit(code, volumeFlag);
  return ReadGridStream(code, file, volumeFlag, rd.title, rd.values, rd.n, rd.cell);
}

bool SameCounts(const VolData *held, const int *n) {
  return held && held->HasData() && held->n_[0] == n[0] && held->n_[1] == n[1] &&
         held->n_[2] == n[2];
}

// Smallest and largest value, from the start values 1e30 and -1e30.
void Range(const std::vector<float> &v, float &mn, float &mx) {
  for (float x : v) {
    mx = std::max(mx, x);
    mn = std::min(mn, x);
  }
}

bool LatticeDiffers(const UnitCell &a, const UnitCell &b) {
  for (int i = 0; i < 6; i++)
    if (std::fabs(a.cellParam_[i] - b.cellParam_[i]) > 0.0001f) return true;
  return false;
}

// Combines the new values into the held grid g (same size) or replaces it.
void Combine(std::vector<float> &g, const std::vector<float> &v, const Request &r) {
  const bool unitPower = r.exponent == 1.0f;
  auto power = [&](float x) { return unitPower ? x : std::pow(x, r.exponent); };
  if (g.size() == v.size()) {
    for (size_t i = 0; i < g.size(); i++) {
      const float p = power(v[i]);
      switch (r.op) {
        case Op::Multiply: g[i] = r.factor * p * g[i]; break;
        case Op::Divide: g[i] = (r.factor / p) * g[i]; break;
        case Op::Add: g[i] = g[i] + r.factor * p; break;
      }
    }
  } else {
    std::vector<float> fresh(v.size());
    for (size_t i = 0; i < v.size(); i++) fresh[i] = r.factor * power(v[i]);
    g.swap(fresh);
  }
}

// The phase's grid object, copied first when other phases (earlier document
// states among them) share it, so that they keep their values.
VolData &OwnVolData(Crystal &phase) {
  VolData *vd = phase.volData_.get();
  if (vd == nullptr) {
    phase.volData_ = new VolData;
  } else if (vd->GetRefCount() > 1) {
    VolData *copy = new VolData;
    copy->AssignGrids(*vd);
    phase.volData_ = copy;
  }
  return *phase.volData_;
}

void CopyPlacement(UnitCell &to, const UnitCell &from) {
  for (int k = 0; k < 3; k++) {
    to.layerPoint_[k] = from.layerPoint_[k];
    to.layerTarget_[k] = from.layerTarget_[k];
    to.layerAxis_[k] = from.layerAxis_[k];
    to.layerRefAxis_[k] = from.layerRefAxis_[k];
    to.layerUp_[k] = from.layerUp_[k];
    to.layerRefUp_[k] = from.layerRefUp_[k];
  }
  to.layerTransRef_ = from.layerTransRef_;
  to.layerOrientRef_ = from.layerOrientRef_;
  to.layerOrientFlags_ = from.layerOrientFlags_;
}

}  // namespace

float GridUnitFactor(GridUnitConversion conversion) {
  switch (conversion) {
    case GridUnitConversion::PerAngstrom3ToPerBohr3: return units::kPerAngstrom3ToPerBohr3;
    case GridUnitConversion::PerBohr3ToPerAngstrom3: return units::kPerBohr3ToPerAngstrom3;
    default: return 1.0f;
  }
}

GridUnitConversion GridUnitOfFactor(float factor) {
  for (GridUnitConversion c :
       {GridUnitConversion::PerAngstrom3ToPerBohr3, GridUnitConversion::PerBohr3ToPerAngstrom3}) {
    const float f = GridUnitFactor(c);
    if (std::fabs(factor - f) < 1e-6f * f) return c;
  }
  return GridUnitConversion::Unchanged;
}

namespace {

// Puts a grid read for the main grid into the phase (see read_density_data).
int TakeDensity(int code, const Read &rd, Scene &scene, Crystal &phase, bool merge) {
  const int *n = rd.n;
  const UnitCell &scratch = rd.cell;

  int answer = kYes;
  const VolData *held = phase.volData_.get();
  if (merge) {
    if (held && held->HasData() && !SameCounts(held, n)) {
      IO::PrintError("%s", kMismatch);
      return -1;
    }
    if (LatticeDiffers(scratch, phase.cell_)) {
      answer = IO::PrintDialog(kYesNoCancel, "Warning!", "%s", kLatticeQuestion);
      if (answer == kCancel) return -1;
    }
  }

  VolData &vd = OwnVolData(phase);
  // A grid of other size is replaced and takes the unit of the new values;
  // values combined into a held grid count in its unit.
  if (vd.data_.size() != rd.values.size()) vd.valueUnit_ = RequestValueUnit(rd.valueUnit, rd.r);
  Combine(vd.data_, rd.values, rd.r);
  for (int k = 0; k < 3; k++) vd.n_[k] = n[k];
  if (answer == kYes) {
    for (int i = 0; i < 6; i++) phase.cell_.cellParam_[i] = scratch.cellParam_[i];
    CopyPlacement(phase.cell_, scratch);
  }
  if (code == scene.formatCode_) phase.title_ = rd.title;

  float mx = -1e30f, mn = 1e30f;
  Range(vd.data_, mn, mx);
  scene.dataRange_[0] = mn;
  scene.dataRange_[1] = mx;
  phase.contentFlags_ |= Crystal::HAS_GRID;
  scene.dataFlags_ |= Crystal::HAS_GRID;
  const XStyle &def = DefaultStyle();
  scene.style_.sectionLevels_[1] = mn + (mx - mn) * def.sectionLevels_[1];
  scene.style_.sectionLevels_[2] = mn + (mx - mn) * def.sectionLevels_[2];
  phase.densityImports_.push_back(rd.r.prefix + " " + rd.r.path);
  check_isolevel(scene.phases_, scene);
  return 0;
}

}  // namespace

int read_density_data(int code, const std::string &request, Scene &scene, unsigned long phaseNo,
                      bool merge) {
  if (phaseNo >= scene.phases_.size()) return -1;
  Read rd;
  const int st = Load(code, request, false, rd);
  if (st != 0) return st;
  return TakeDensity(code, rd, scene, *scene.phases_[phaseNo], merge);
}

int read_density_stream(int code, FILE *file, const std::string &name, Scene &scene, unsigned long phaseNo,
                        bool merge) {
  if (phaseNo >= scene.phases_.size()) return -1;
  Read rd;
  const int st = LoadStream(code, file, name, rd);
  if (st != 0) return st;
  return TakeDensity(code, rd, scene, *scene.phases_[phaseNo], merge);
}

int read_texture_data(int code, const std::string &request, Scene &scene, unsigned long phaseNo) {
  if (phaseNo >= scene.phases_.size()) return -1;
  Crystal &phase = *scene.phases_[phaseNo];
  Read rd;
  const int st = Load(code, request, true, rd);
  if (st != 0) return st;
  const UnitCell &scratch = rd.cell;

  if (!SameCounts(phase.volData_.get(), rd.n)) {
    IO::PrintError("%s", kMismatch);
    return -1;
  }
  int answer = kNo;
  if (LatticeDiffers(scratch, phase.cell_)) {
    answer = IO::PrintDialog(kYesNoCancel, "Warning!", "%s", kLatticeQuestion);
    if (answer == kCancel) return -1;
  }
  VolData &vd = OwnVolData(phase);
  Combine(vd.texture_, rd.values, rd.r);
  if (answer == kYes)
    for (int i = 0; i < 6; i++) phase.cell_.cellParam_[i] = scratch.cellParam_[i];
  float mx = -1e30f, mn = 1e30f;
  Range(vd.texture_, mn, mx);
  scene.textureRange_[0] = mn;
  scene.textureRange_[1] = mx;
  phase.contentFlags_ |= Crystal::HAS_TEXTURE;
  scene.dataFlags_ |= Crystal::HAS_TEXTURE;
  phase.textureImports_.push_back(rd.r.prefix + " " + rd.r.path);
  return 0;
}

int check_isolevel(ObjVector<Crystal> &phases, Scene &scene) {
  float mx = -1e30f, mn = 1e30f;
  scene.style_.isoLevels_.clear();
  IsoLevel *level = new IsoLevel;
  scene.style_.isoLevels_.add(level);

  double sum = 0.0, lowest = 1e300, highest = 0.0;  // range of |v|
  unsigned long long count = 0;
  for (unsigned long i = 0; i < phases.size(); i++) {
    const VolData *vd = phases[i]->volData_.get();
    if (!vd || !vd->HasData()) continue;
    Range(vd->data_, mn, mx);
    for (float v : vd->data_) {
      const double a = std::fabs(v);
      sum += a;
      lowest = std::min(lowest, a);
      highest = std::max(highest, a);
    }
    count += vd->data_.size();
  }
  double value = 0.0;
  if (count > 0) {
    const double mean = sum / (double)count;
    double var = 0.0;
    for (unsigned long i = 0; i < phases.size(); i++) {
      const VolData *vd = phases[i]->volData_.get();
      if (!vd || !vd->HasData()) continue;
      for (float v : vd->data_) {
        const double d = std::fabs(v) - mean;
        var += d * d;
      }
    }
    value = mean + DefaultIsoLevelParameter() * std::sqrt(var / (double)count);
    // A few high values over a flat background (a small charge density)
    // put mean + n sigma above the largest value, and a negative n can put
    // it below the smallest: no surface would be drawn. The level is then
    // taken halfway between the mean and the end of the range it passed.
    if (!(value < highest)) value = 0.5 * (mean + highest);
    if (!(value > lowest)) value = 0.5 * (mean + lowest);
  }
  level->level_ = (float)value;
  int sides;
  if (mx > 0 && mn < 0)
    sides = IsoLevel::BOTH_SIDES;
  else if (mx >= 0 && mn >= 0)
    sides = IsoLevel::POSITIVE_SIDE;
  else
    sides = IsoLevel::NEGATIVE_SIDE;
  level->sides_ = sides;
  scene.dataRange_[0] = mn;
  scene.dataRange_[1] = mx;
  scene.isoSignMode_ = (signed char)sides;
  return sides;
}
