// Reading the native structure file: the frame, the keyword loop with its
// version gates, the phase blocks, the object and scene blocks.
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "NativeReader.h"
#include "core/diffraction/DataSet.h"
#include "core/diffraction/ExpCond.h"
#include "core/document/NativeFile.h"
#include "core/document/ReadFile.h"
#include "core/model/Crystal.h"
#include "core/model/IsoNotGiven.h"
#include "core/model/SpaceGroup.h"
#include "core/scene/Scene.h"
#include "core/scene/VolumeLoad.h"
#include "core/volume/Resample.h"
#include "core/util/IO.h"
#include "core/util/TextFile.h"

namespace {

const int kLineSize = 256;
const long kMaxSites = 0x3fffffff;  // MAX_ATOMS_IN_ASYMM
// Imported grids are refined by at most this factor, and only while the
// refined grid stays below kMaxRefinedPoints points.
const int kMaxResolutionDivisor = 16;
const double kMaxRefinedPoints = 1 << 28;
// Native files may import native files; a chain deeper than this is taken
// for a cycle even when the paths differ.
const size_t kMaxImportDepth = 16;

// The native files being read, outermost first, by their resolved paths;
// and whether an import has led back into one of them.
std::vector<std::string> &FilesBeingRead() {
  static std::vector<std::string> files;
  return files;
}
bool importCycle = false;

std::string ResolvedPath(const std::string &path) {
  char *real = realpath(path.c_str(), nullptr);
  if (!real) return path;
  std::string out = real;
  std::free(real);
  return out;
}

std::string AbsoluteFilePath(const std::string &path) {
  std::string out = ResolvedPath(path);
  if (IO::IsAbsolutePath(out)) return out;
  char buf[4096];
  if (getcwd(buf, sizeof buf)) out = std::string(buf) + "/" + out;
  return out;
}

bool Has(const char *line, const char *key) { return std::strstr(line, key) != nullptr; }

// "%s %s %s %s" of up to four words into a fixed field, cut to its size.
void JoinWords(char *out, size_t size, const char w[4][16]) {
  std::string joined;
  for (int k = 0; k < 4; k++) {
    if (k) joined += ' ';
    joined.append(w[k], strnlen(w[k], 16));
  }
  CopyName(out, size, joined.c_str());
}

inline unsigned char Byte(int v) { return static_cast<unsigned char>(v & 0xFF); }

// Symbols of fewer than four words keep no blanks at their end.
void TrimRight(char *text) {
  size_t n = std::strlen(text);
  while (n > 0 && text[n - 1] == ' ') text[--n] = '\0';
}

// The number of lattice points in the box that the unit cube spans under
// the 3 x 3 matrix m (rows), or a huge number for values that are not finite.
double BoxPoints(const double m[3][3]) {
  double points = 1.0;
  for (int i = 0; i < 3; i++) {
    const double r0 = m[i][0], r1 = m[i][1], r2 = m[i][2];
    const double sums[8] = {0.0, r0, r1, r2, r0 + r1, r1 + r2, r0 + r2, r0 + r1 + r2};
    double lo = 0.0, hi = 0.0;
    for (double v : sums) {
      if (!std::isfinite(v) || std::fabs(v) > 1e6) return 1e300;
      lo = std::min(lo, std::floor(v));
      hi = std::max(hi, std::ceil(v));
    }
    points *= hi - lo + 1.0;
  }
  return points;
}

// A change of basis between real cells spans a few cells along each axis,
// both ways. The centring search of a file's matrix is run only for such a
// matrix: a garbled one would make it search millions of points.
bool ModestChangeOfBasis(const MatrixD &t) {
  double m[3][3], inv[3][3];
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) m[r][c] = t(r, c);
  const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                     m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  if (!std::isfinite(det) || std::fabs(det) < 1e-6) return false;
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) {
      const int r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
      inv[r][c] = (m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1]) / det;
    }
  const double kMaxPoints = 4096.0;
  return BoxPoints(m) <= kMaxPoints && BoxPoints(inv) <= kMaxPoints;
}

}  // namespace

NativeReader::NativeReader(FILE *file, Scene &scene, const std::string &path)
    : f_(file), scene_(scene), path_(path), version_{0, 0, 0}, current_(nullptr),
      known_(false), failed_(false) {}

int NativeReader::Version(int major, int minor, int patch) const {
  const int w[3] = {major, minor, patch};
  for (int i = 0; i < 3; i++) {
    if (version_[i] > w[i]) return 1;
    if (version_[i] < w[i]) return -1;
  }
  return 0;
}

Crystal *NativeReader::AddPhase() {
  current_ = new Crystal(3);
  scene_.phases_.add(current_);
  return current_;
}

Crystal &NativeReader::Current() { return current_ ? *current_ : *AddPhase(); }

unsigned long NativeReader::CurrentIndex() {
  Crystal *c = &Current();
  for (unsigned long i = 0; i < scene_.phases_.size(); i++)
    if (scene_.phases_[i] == c) return i;
  return 0;
}

bool NativeReader::NextLine(char *line) {
  line[0] = '\0';
  if (!more_lines(f_)) return false;
  get_line(line, kLineSize, f_);
  return true;
}

std::string NativeReader::ReadPathLine() {
  std::string path;
  if (Before(2, 90, 0))
    get_line_mb(path, f_);
  else
    get_line(path, f_);
  if (!path.empty()) IO::toAbsolutePath(path, path_);
  return path;
}

// ---------------------------------------------------------------- phase blocks

void NativeReader::ReadComment() {
  std::string line;
  while (more_lines(f_)) {
    fgets(line, f_);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (line.find("-- END COMMENT -->") != std::string::npos) break;
    scene_.comment_ += line;
    scene_.comment_ += "\n";
  }
}

void NativeReader::ReadImportStructure() {
  Crystal &phase = Current();
  std::string path = ReadPathLine();
  if (path.empty()) return;
  std::string name;
  IO::getFileName(path, name);
  const int code = check_format(name.c_str());
  Scene *temp = new Scene(1);
  temp->AddRef();
  const int result = readdata(code, path, 0, *temp);
  if (importCycle) {
    failed_ = true;
  } else if (result != -1 && !temp->phases_.empty()) {
    if (phase.CopyStructure(*temp->phases_[0], false)) phase.importPath_ = path;
  }
  Object::Release(temp);
}

void NativeReader::ReadImports(const char *keywordLine, bool texture) {
  Crystal &phase = Current();
  const unsigned long index = CurrentIndex();
  int divisor = 0;
  if (!texture && std::sscanf(keywordLine, "%*s %d", &divisor) == 1 && divisor > 1)
    phase.densityResolution_ = divisor;
  std::string line;
  while (more_lines(f_)) {
    if (Before(2, 90, 0))
      get_line_mb(line, f_);
    else
      get_line(line, f_);
    if (line.size() < 2) break;
    // A line without a blank is a bare path with no prefix word.
    const size_t blank = line.find(' ');
    std::string prefix = blank == std::string::npos ? std::string() : line.substr(0, blank);
    std::string path = blank == std::string::npos ? line : line.substr(blank + 1);
    const int code = check_format(path.c_str());
    IO::toAbsolutePath(path, path_);
    const std::string request = prefix.empty() ? path : prefix + " " + path;
    const int result = texture ? read_texture_data(code, request, scene_, index)
                               : read_density_data(code, request, scene_, index, false);
    if (result == -1) break;
  }
  // The refinement of the grid is bounded: a divisor from the file must not
  // ask for a grid that cannot be held.
  int &d = phase.densityResolution_;
  if (d > kMaxResolutionDivisor) d = kMaxResolutionDivisor;
  const VolData *grid = phase.volData_.get();
  while (d > 1 && grid) {
    double points = 1.0;
    for (int k = 0; k < 3; k++) points *= static_cast<double>(grid->n_[k]) * d + 1.0;
    if (points <= kMaxRefinedPoints) break;
    d--;
  }
  if (divisor > d && !texture)
    IO::Printf("The grid refinement %d of the file is reduced to %d.\n", divisor, d);
}

void NativeReader::ReadGroup() {
  Crystal &phase = Current();
  UnitCell &cell = phase.cell_;
  char line[kLineSize];
  NextLine(line);
  char w[4][16] = {"", "", "", ""};
  int number = cell.spgNumber_, setting = cell.setting_;
  std::sscanf(line, "%i %i %9s %4s %4s %4s", &number, &setting, w[0], w[1], w[2], w[3]);
  cell.spgNumber_ = number;
  cell.setting_ = setting;
  if (Has(w[0], "Custom"))
    std::snprintf(cell.spgName_, sizeof cell.spgName_, "Custom");
  else
    JoinWords(cell.spgName_, sizeof cell.spgName_, w);
  TrimRight(cell.spgName_);
  if (!cell.isMagnetic()) return;
  // The file keeps the catalogue number of a magnetic setting.
  bool valid = number >= 1 && number <= 230;
  if (valid) {
    const ObjVector<_SpaceGroup> &list = spaceGroup[number - 1];
    const int n = nSpgSetting[number - 1];
    if (static_cast<unsigned long>(n) < list.size()) {
      const long s = static_cast<long>(setting) + 1 + n - list[n]->bnsIndex_;
      // Only the magnetic entries, which follow the n ordinary settings,
      // can be meant.
      if (s > n && s <= static_cast<long>(list.size())) {
        cell.setting_ = static_cast<int>(s);
        return;
      }
      cell.setting_ = n + 1;
    }
  }
  cell.latticeId_ = 0;
  std::snprintf(cell.spgName_, sizeof cell.spgName_, "Custom");
}

void NativeReader::ReadParentGroup() {
  UnitCell &cell = Current().cell_;
  char line[kLineSize];
  NextLine(line);
  char w[4][16] = {"", "", "", ""};
  int number = cell.parentSpgNumber_, dummy;
  std::sscanf(line, "%i %i %9s %4s %4s %4s", &number, &dummy, w[0], w[1], w[2], w[3]);
  cell.parentSpgNumber_ = number;
  if (w[0][0]) {
    JoinWords(cell.parentSpgName_, sizeof cell.parentSpgName_, w);
    TrimRight(cell.parentSpgName_);
  }
}

void NativeReader::ReadSymop() {
  UnitCell &cell = Current().cell_;
  char line[kLineSize];
  for (;;) {
    // The list ends with its closing line; a file that ends first is cut.
    if (!NextLine(line)) {
      Cut("the symmetry operators (SYMOP)");
      failed_ = true;
      return;
    }
    double v[13] = {0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1};
    v[0] = 0;
    int n = std::sscanf(line, "%lf %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf", &v[0], &v[1],
                        &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &v[11],
                        &v[12]);
    if (n < 1) break;  // no number at all: the block is over
    if (std::fabs(v[0] + 1.0) <= 1.0 / (1 << 23)) break;
    // A symmetry operation maps the lattice onto itself: its rotation has
    // the determinant +1 or -1. Anything else is a line cut short or
    // numbers that are no operator, and would spoil every site it touches.
    const double *r = v + 3;
    const double det = r[0] * (r[4] * r[8] - r[5] * r[7]) - r[1] * (r[3] * r[8] - r[5] * r[6]) +
                       r[2] * (r[3] * r[7] - r[4] * r[6]);
    bool finite = std::isfinite(det);
    for (double x : v) finite = finite && std::isfinite(x);
    if (!finite || std::fabs(std::fabs(det) - 1.0) > 1e-3) {
      IO::SetReadProblem("Symmetry operator %lu of phase %lu is no symmetry operation.",
                         cell.ops_.size() + 1, CurrentIndex() + 1);
      failed_ = true;
      return;
    }
    Matrix4D *op = new Matrix4D;
    MatrixD &m = *op;
    for (int r = 0; r < 3; r++) {
      m(r, 3) = v[r];
      for (int c = 0; c < 3; c++) m(r, c) = v[3 + 3 * r + c];
    }
    m(3, 3) = v[12];
    cell.ops_.add(op);
  }
}

void NativeReader::ReadTranm(const char *keywordLine) {
  UnitCell &cell = Current().cell_;
  int count = 0;
  std::sscanf(keywordLine, "%*s %d", &count);
  char line[kLineSize];
  NextLine(line);
  MatrixD &t = cell.fromStd_;
  double v[12];
  for (int k = 0; k < 3; k++) v[k] = t(k, 3);
  for (int c = 0; c < 3; c++)
    for (int r = 0; r < 3; r++) v[3 + 3 * c + r] = t(r, c);
  std::sscanf(line, "%lf %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf", &v[0], &v[1], &v[2],
              &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &v[11]);
  for (int k = 0; k < 3; k++) t(k, 3) = v[k];
  for (int c = 0; c < 3; c++)
    for (int r = 0; r < 3; r++) t(r, c) = v[3 + 3 * c + r];
  if (count > 0 && ModestChangeOfBasis(t))
    cell.SearchCentering(cell.fromStd_, cell.extraTrans_, cell.extraTransStd_);
}

void NativeReader::ReadLayerTranslation() {
  UnitCell &cell = Current().cell_;
  char line[kLineSize];
  NextLine(line);
  std::sscanf(line, "%d", &cell.layerTransRef_);
  NextLine(line);
  std::sscanf(line, "%f %f %f %f %f %f", &cell.layerPoint_[0], &cell.layerPoint_[1],
              &cell.layerPoint_[2], &cell.layerTarget_[0], &cell.layerTarget_[1],
              &cell.layerTarget_[2]);
}

void NativeReader::ReadLayerOrientation() {
  UnitCell &cell = Current().cell_;
  char line[kLineSize];
  NextLine(line);
  int b[4] = {0, 0, 0, 0};
  std::sscanf(line, "%d %d %d %d %d", &cell.layerOrientRef_, &b[0], &b[1], &b[2], &b[3]);
  for (int k = 0; k < 4; k++)
    if (b[k]) cell.layerOrientFlags_ |= 1 << k;
  float *rows[2][2] = {{cell.layerAxis_, cell.layerRefAxis_}, {cell.layerUp_, cell.layerRefUp_}};
  for (auto &row : rows) {
    NextLine(line);
    std::sscanf(line, "%f %f %f %f %f %f", &row[0][0], &row[0][1], &row[0][2], &row[1][0],
                &row[1][1], &row[1][2]);
  }
}

void NativeReader::ReadLayerMatrix() {
  Crystal &phase = Current();
  MatrixD &m = phase.layerMatrix_;
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++) {
      double v;
      if (std::fscanf(f_, "%lf", &v) == 1) m(r, c) = v;
    }
  for (int k = 0; k < 3; k++)
    if (std::fscanf(f_, "%f", &phase.layerOrigin_[k]) != 1) break;
}

void NativeReader::ReadCellParam() {
  UnitCell &cell = Current().cell_;
  for (int k = 0; k < 6; k++)
    if (std::fscanf(f_, "%f", &cell.cellParam_[k]) != 1) return;
  for (int k = 0; k < 6; k++)
    if (std::fscanf(f_, "%f", &cell.cellEsd_[k]) != 1) return;
}

int NativeReader::Cut(const char *what) {
  IO::SetReadProblem("It ends inside %s of phase %lu.", what, CurrentIndex() + 1);
  return -1;
}

int NativeReader::ReadSites() {
  Crystal &phase = Current();
  char line[kLineSize];
  for (;;) {
    const long count = static_cast<long>(phase.sites_.size());
    if (count > kMaxSites) {
      IO::Printf("======================================================\n");
      IO::Printf("Number of Atoms out of range\n nAtom=%i\n MAX_ATOMS_IN_ASYMM=%i\n",
                 static_cast<int>(count), static_cast<int>(kMaxSites));
      IO::Printf("======================================================\n");
      return -1;
    }
    // The list ends with a site number 0; a file that ends first is cut.
    if (!NextLine(line)) return Cut("the site list (STRUC)");
    int number = 0;
    // Symbols of ions ("Fe3+") and labels are read whole and cut to their
    // fields, so that the numbers after them stay in place.
    char symbol[kLineSize] = "", label[kLineSize] = "";
    float occ = 1.0f, xyz[3] = {0, 0, 0};
    short mult = 0;
    char wyckoff = ' ';
    int n = std::sscanf(line, "%i %255s %255s %f %f %f %f %hd%c", &number, symbol, label, &occ,
                        &xyz[0], &xyz[1], &xyz[2], &mult, &wyckoff);
    if (n < 1 || number == 0) break;
    XSite *site = new XSite;
    site->SetSymbol(symbol);
    label[XSite::LABEL_LEN] = '\0';
    site->SetLabel(label);
    if (n >= 4) site->occupancy_ = occ;
    for (int k = 0; k < 3; k++)
      if (n >= 5 + k) site->xyz_[k] = xyz[k];
    if (n >= 8) site->multiplicity_ = static_cast<unsigned short>(mult);
    if (n >= 9 && wyckoff != ' ') site->wyckoff_ = wyckoff;
    phase.sites_.add(site);
    if (!NextLine(line)) return Cut("the site list (STRUC)");
    std::sscanf(line, "%f %f %f %f", &site->xyzEsd_[0], &site->xyzEsd_[1], &site->xyzEsd_[2],
                &site->charge_);
  }
  return 0;
}

void NativeReader::ReadIsotropic(const char *keywordLine) {
  Crystal &phase = Current();
  int v = phase.isoIsB_;
  std::sscanf(keywordLine, "%*s %i", &v);
  phase.isoIsB_ = (v == 0 || v == 1) ? 1 - v : 1;
  char line[kLineSize];
  const unsigned long count = phase.sites_.size();
  for (unsigned long i = 0; i < count; i++) {
    if (!NextLine(line)) break;
    int number = 0;
    char label[kLineSize];
    float value = 0.0f;
    if (std::sscanf(line, "%i %255s %f", &number, label, &value) != 3 || number < 1 ||
        static_cast<unsigned long>(number) > count)
      continue;
    XSite &site = *phase.sites_[number - 1];
    // 0 stands for a value the structure's source did not give: the site
    // keeps the stand-in of a new site, marked as such.
    if (value == 0.0f)
      site.flags_ |= kSiteIsoNotGiven;
    else
      site.isoDisp_ = value;
  }
}

void NativeReader::ReadAnisotropic() {
  Crystal &phase = Current();
  char line[kLineSize];
  unsigned long read = 0;
  while (read < phase.sites_.size() && NextLine(line)) {
    int number = 0;
    char label[kLineSize];
    float u[6];
    XSite &site = *phase.sites_[read];
    for (int k = 0; k < 6; k++) u[k] = site.aniso_[k];
    int n = std::sscanf(line, "%i %255s %f %f %f %f %f %f", &number, label, &u[0], &u[1], &u[2],
                        &u[3], &u[4], &u[5]);
    if (n < 1 || number == 0) break;
    for (int k = 0; k < 6; k++) site.aniso_[k] = u[k];
    read++;
  }
  phase.anisoPresent_ = read > 0 ? 1 : 0;
}

// ---------------------------------------------------------------- object blocks

void NativeReader::ReadShape() {
  Crystal &phase = Current();
  char line[kLineSize];
  while (NextLine(line)) {
    int number = 1, flag = 0, c[4] = {0, 0, 0, 0}, label = 0;
    double h[4];
    int n = std::sscanf(line, "%i %lf %lf %lf %lf %d %d %d %d %d %d", &number, &h[0], &h[1],
                        &h[2], &h[3], &flag, &c[0], &c[1], &c[2], &c[3], &label);
    if (n >= 1 && number == 0) {
      if (n >= 10)
        for (int k = 0; k < 4; k++) phase.formColour_[k] = Byte(c[k]);
      break;
    }
    if (n < 10) continue;
    Form *form = new Form;
    for (int k = 0; k < 3; k++) form->hkl_[k] = h[k];
    form->dist_ = h[3];
    for (int k = 0; k < 4; k++) form->colour_[k] = Byte(c[k]);
    form->flags_ = (flag ? HKLPlane::EQUIVALENTS : 0) | (n >= 11 && label ? HKLPlane::LABEL_SHOWN : 0);
    phase.forms_.add(form);
  }
}

void NativeReader::ReadBound() {
  Crystal &phase = Current();
  char line[kLineSize];
  NextLine(line);
  float *r = phase.range_;
  std::sscanf(line, "%f %f %f %f %f %f", &r[0], &r[1], &r[2], &r[3], &r[4], &r[5]);
  while (NextLine(line)) {
    int number = 0, flag = 0;
    float h[4];
    int n = std::sscanf(line, "%d %f %f %f %f %d", &number, &h[0], &h[1], &h[2], &h[3], &flag);
    if (n < 5 || number == 0) break;
    Slice *plane = new Slice;
    for (int k = 0; k < 3; k++) plane->hkl_[k] = h[k];
    plane->w_ = h[3];
    // The file holds the plane's distance; the symmetry expansion places
    // the plane from it.
    plane->dist_ = h[3];
    plane->flags_ = (n >= 6 && flag) ? HKLPlane::EQUIVALENTS : 0;
    phase.cutPlanes_.add(plane);
  }
}

void NativeReader::ReadBondSpecs() {
  Crystal &phase = Current();
  char line[kLineSize];
  while (NextLine(line)) {
    int number = 0, search, boundary, a = 0, b = 0, style, c[3];
    char w1[kLineSize] = "", w2[kLineSize] = "";
    char n1[BondSpec::NAME_LEN + 1] = "", n2[BondSpec::NAME_LEN + 1] = "";
    float minLength, maxLength, radius, width;
    int n = std::sscanf(line, "%i %255s %255s %f %f %i %i %i %i %i %f %f %i %i %i", &number, w1, w2,
                        &minLength, &maxLength, &search, &boundary, &a, &b, &style, &radius,
                        &width, &c[0], &c[1], &c[2]);
    // The closing line (number 0) makes no specification; nor does a line
    // without a number.
    if (n < 1 || number == 0) break;
    CopyName(n1, sizeof n1, w1);
    CopyName(n2, sizeof n2, w2);
    BondSpec *spec = new BondSpec;
    BondSpec::SetName(spec->a1_, n1);
    BondSpec::SetName(spec->a2_, n2);
    if (n >= 4) spec->minLength_ = minLength;
    if (n >= 5) spec->maxLength_ = maxLength;
    if (n >= 6) spec->searchMode_ = search;
    if (n >= 7) spec->boundaryMode_ = boundary;
    spec->flags_ = BondSpec::FileFlags(a, b);
    if (n >= 10) spec->style_ = Byte(style);
    if (n >= 11) spec->radius_ = radius;
    if (n >= 12) spec->width_ = width;
    for (int k = 0; k < 3; k++)
      if (n >= 13 + k) spec->colour_[k] = Byte(c[k]);
    phase.bondSpecs_.add(spec);
  }
}

void NativeReader::ReadSiteLooks() {
  Crystal &phase = Current();
  char line[kLineSize];
  while (NextLine(line)) {
    int number = 0, c[7], label = 0;
    char name[kLineSize];
    float radius;
    int n = std::sscanf(line, "%i %255s %f %i %i %i %i %i %i %i %d", &number, name, &radius, &c[0],
                        &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &label);
    if (n < 11 || number == 0) break;
    if (number < 1 || static_cast<unsigned long>(number) > phase.sites_.size()) continue;
    XSite &site = *phase.sites_[number - 1];
    site.radius_ = radius;
    for (int k = 0; k < 3; k++) site.colour_[k] = Byte(c[k]);
    for (int k = 0; k < 4; k++) site.polyColour_[k] = Byte(c[3 + k]);
    site.flags_ |= XSite::OWN_LOOK;
    if (label) site.flags_ |= XSite::LABEL_SHOWN;
  }
}

void NativeReader::ReadVectors() {
  Crystal &phase = Current();
  const float *abc = phase.cell_.cellParam_;
  char line[kLineSize];
  while (NextLine(line)) {
    int number = 0, polar = 0;
    float v[3];
    int n = std::sscanf(line, "%i %f %f %f %d", &number, &v[0], &v[1], &v[2], &polar);
    if (n < 1 || number == 0) break;
    AtomArrow *arrow = new AtomArrow;
    for (int k = 0; k < 3 && k + 1 < n; k++) arrow->comp_[k] = abc[k] != 0.0f ? v[k] / abc[k] : v[k];
    if (n >= 5 && polar) arrow->flags_ |= AtomArrow::POLAR;
    phase.arrows_.add(arrow);
    bool blockOver = false;
    while (NextLine(line)) {
      int row[5];
      int m = std::sscanf(line, "%i %i %i %i %i", &row[0], &row[1], &row[2], &row[3], &row[4]);
      if (m < 1) {
        blockOver = true;
        break;
      }
      if (m < 5 || row[0] < 1) break;
      if (row[1] == 0)
        arrow->siteIds_.push_back(row[0]);
      else
        arrow->atomRows_.add(row);
    }
    if (blockOver) break;
  }
}

void NativeReader::ReadVectorLooks() {
  Crystal &phase = Current();
  char line[kLineSize];
  while (NextLine(line)) {
    int number = 0, c[3] = {0, 0, 0}, style = 0;
    float radius = 0.0f;
    int n = std::sscanf(line, "%i %f %i %i %i %d", &number, &radius, &c[0], &c[1], &c[2], &style);
    if (n < 1 || number < 1) break;
    if (static_cast<unsigned long>(number) > phase.arrows_.size()) continue;
    AtomArrow &a = *phase.arrows_[number - 1];
    if (n >= 2) a.radius_ = radius;
    for (int k = 0; k < 3; k++)
      if (n >= 3 + k) a.colour_[k] = Byte(c[k]);
    a.colour_[3] = 255;
    if (n >= 6) a.flags_ = static_cast<unsigned short>((a.flags_ & ~3u) | (style & 3));
  }
}

void NativeReader::ReadLatticePlanes() {
  char line[kLineSize];
  while (NextLine(line)) {
    int number = 0, c[4] = {255, 255, 255, 255}, symmetry = 0;
    double h[4] = {1, 0, 0, 1};
    int n = std::sscanf(line, "%i %lg %lg %lg %lg %i %i %i %i %i", &number, &h[0], &h[1], &h[2],
                        &h[3], &c[0], &c[1], &c[2], &c[3], &symmetry);
    if (n < 1 || number == 0) break;
    const unsigned char colour[4] = {Byte(c[0]), Byte(c[1]), Byte(c[2]), Byte(c[3])};
    AddPlane(h, colour);
    // A tenth value 1 repeats the plane by the symmetry operations.
    if (n == 10 && symmetry) Current().planes_.back()->flags_ = HKLPlane::EQUIVALENTS;
  }
}

void NativeReader::AddPlane(const double hkld[4], const unsigned char colour[4]) {
  Slice *plane = new Slice;
  for (int k = 0; k < 3; k++) plane->hkl_[k] = hkld[k];
  plane->w_ = hkld[3];
  // The file holds the plane's distance; the symmetry expansion places the
  // plane from it.
  plane->dist_ = hkld[3];
  for (int k = 0; k < 4; k++) plane->colour_[k] = colour[k];
  plane->flags_ = 0;
  Current().planes_.add(plane);
}

void NativeReader::ReadSections() {
  // The two-dimensional sections of the 2D window, each with its settings
  // for the phase being read. A section cut short ends the block and is
  // dropped; one before any phase is read through and dropped.
  char line[kLineSize];
  while (NextLine(line)) {
    int number = 0;
    double hkl[3] = {1, 0, 0}, dist = 0, dist2 = 0;
    unsigned char colour[4] = {255, 255, 255, 255};
    if (std::sscanf(line, "%i %lf %lf %lf %lg %lg %hhu %hhu %hhu %hhu", &number, &hkl[0], &hkl[1],
                    &hkl[2], &dist, &dist2, &colour[0], &colour[1], &colour[2],
                    &colour[3]) < 1 ||
        number == 0)
      break;
    ObjContainer<SliceProp> p(new SliceProp);
    float g[6];
    double c[4];
    if (std::fscanf(f_, " %hhd %hhu %hhu %g %g\n", &p->displayFlags_, &p->contourFlags_, &p->mode_,
                    &p->displayValues2_[1], &p->displayValues2_[0]) != 5)
      break;
    if (std::fscanf(f_, " %g %g %g %g %g %d %d %d\n", &p->contourStep_, &p->contourMin_,
                    &p->contourMax_, &p->factor_, &p->base_, &p->decades_[0], &p->decades_[1],
                    &p->levelsPerDecade_) != 8)
      break;
    if (std::fscanf(f_, " %g %g %g %g\n", &p->displayValues3_[0], &p->displayValues3_[1],
                    &p->displayValues3_[2], &p->displayValue_) != 4)
      break;
    if (std::fscanf(f_, " %g %g  %g %g  %g %g\n", &g[0], &g[1], &g[2], &g[3], &g[4], &g[5]) != 6)
      break;
    std::copy(g, g + 6, p->boxOrVectors_);
    if (std::fscanf(f_, "%lf %lf %lf %g\n", &c[0], &c[1], &c[2], &g[0]) != 4) break;
    std::copy(c, c + 3, p->centre_);
    if (std::fscanf(f_, " %g %g %g %g\n", &p->displayValues4_[1], &p->displayValues4_[2],
                    &p->displayValues4_[3], &p->displayValues4_[0]) != 4)
      break;
    bool ok = true;
    for (int k = 0; k < 4 && ok; k++)
      ok = std::fscanf(f_, " %hhu %hhu %hhu\n", &p->colours_[3 * k], &p->colours_[3 * k + 1],
                       &p->colours_[3 * k + 2]) == 3;
    double view[4][4];
    for (int r = 0; r < 4 && ok; r++)
      ok = std::fscanf(f_, "%lf %lf %lf %lf\n", &view[r][0], &view[r][1], &view[r][2],
                       &view[r][3]) == 4;
    if (!ok) break;
    if (!current_) continue;
    for (int r = 0; r < 4; r++)
      for (int k = 0; k < 4; k++) p->view_(r, k) = view[r][k];
    p->phase_ = static_cast<int>(scene_.phases_.size()) - 1;
    p->distance2_ = dist2;
    Slice *s = new Slice;
    std::copy(hkl, hkl + 3, s->hkl_);
    s->dist_ = dist;
    std::copy(colour, colour + 4, s->colour_);
    s->props_.set(p.get());
    scene_.slices_.add(s);
    sectionNumbers_.push_back(number);
  }
}

void NativeReader::OrderSections() {
  // Only numbers that name distinct places of the list reorder it; a file
  // whose numbers do not keeps the order it lists the sections in.
  std::vector<Object *> &list = scene_.slices_.v;
  const size_t n = list.size();
  if (sectionNumbers_.size() != n) return;
  std::vector<Object *> ordered(n, nullptr);
  for (size_t i = 0; i < n; i++) {
    const long k = sectionNumbers_[i];
    if (k < 1 || static_cast<size_t>(k) > n || ordered[k - 1]) return;
    ordered[k - 1] = list[i];
  }
  list.swap(ordered);
}

// ---------------------------------------------------------------- scene blocks

void NativeReader::ReadAtomTypes() {
  char line[kLineSize];
  while (NextLine(line)) {
    int number = 0, c[7] = {0, 0, 0, 0, 0, 0, 0};
    char word[kLineSize] = "", symbol[sizeof(Element::symbol_)] = "";
    float radius = 0.0f;
    int n = std::sscanf(line, "%i %255s %f %i %i %i %i %i %i %i", &number, word, &radius, &c[0],
                        &c[1], &c[2], &c[3], &c[4], &c[5], &c[6]);
    if (n < 1 || number == 0) break;
    CopyName(symbol, sizeof symbol, word);
    Element *type = new Element(symbol);
    std::memset(type->symbol_, 0, sizeof type->symbol_);
    std::memcpy(type->symbol_, symbol, std::strlen(symbol));
    if (n >= 3) type->radius_ = radius;
    for (int k = 0; k < 3; k++)
      if (n >= 4 + k) type->colour_[k] = Byte(c[k]);
    for (int k = 0; k < 4; k++)
      if (n >= 7 + k) type->polyColour_[k] = Byte(c[3 + k]);
    scene_.atomTypes_.add(type);
  }
}

// "POWDW n", then n lines of a wavelength (angstrom) and its relative
// intensity: the powder pattern's source. The document gets a powder data set
// when it has none; a count outside 1 .. 256 or a line without two positive
// finite numbers leaves the source as it was.
void NativeReader::ReadPowderWavelengths(const char *keywordLine) {
  int count = 0;
  if (std::sscanf(keywordLine, "%*s %d", &count) != 1 || count < 1 || count > 256) return;
  std::vector<double> wavelengths, intensities;
  char line[kLineSize];
  for (int i = 0; i < count; i++) {
    double w = 0.0, r = 0.0;
    if (!NextLine(line) || std::sscanf(line, "%lf %lf", &w, &r) != 2) return;
    if (!std::isfinite(w) || !std::isfinite(r) || w <= 0.0 || r < 0.0) return;
    wavelengths.push_back(w);
    intensities.push_back(r);
  }
  if (scene_.dataSets_.empty()) {
    DataSet *set = new DataSet;
    set->CreateExpCond(0);
    set->CreateObsData(0);
    scene_.dataSets_.add(set);
  }
  DataSet &set = *scene_.dataSets_[0];
  if (!set.expCond_.get()) set.CreateExpCond(0);
  set.expCond_->wavelengths_ = wavelengths;
  set.expCond_->intensities_ = intensities;
}

void NativeReader::ReadView() {
  MatrixD &v = scene_.view_;
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++) {
      double x;
      if (std::fscanf(f_, "%lf", &x) != 1) return;
      v(r, c) = x;
    }
  if (std::fscanf(f_, "%f %f", &scene_.translation_[0], &scene_.translation_[1]) != 2) return;
  if (std::fscanf(f_, "%f", &scene_.viewSpare_) != 1) return;
  std::fscanf(f_, "%f", &scene_.zoom_);
}

// ---------------------------------------------------------------- the loop

int NativeReader::ReadBlocks() {
  static const char *const kOldStyleKeys[] = {
      "BONDP", "ISURF", "ATOMT", "MODEL", "RADII", "ATOMS", "BONDS", "POLYS", "ATOMP", "POLYP",
      "HKLPP", "UCOLP", "BKGRC", "PROJT", "COMPS", "DPTHQ", "ATOMM", "BONDM", "POLYM", "HKLPM",
      "SURFM"};
  char line[kLineSize];
  while (!failed_ && NextLine(line)) {
    // Gated keywords of older layouts first.
    if (Before(1, 0, 0) && Has(line, "BOUND")) { known_ = true; ReadOldBound(); continue; }
    if (Before(2, 90, 0)) {
      if (Has(line, "SPLAN")) { known_ = true; ReadOldPlanes(); continue; }
      if (Has(line, "ARROW")) { known_ = true; ReadOldArrows(false); continue; }
      if (Has(line, "LIGHT")) { known_ = true; ReadOldLight(line); continue; }
    }
    if (Before(2, 10, 0) && Has(line, "SBOND")) { known_ = true; ReadOldBondSpecs(); continue; }
    if (Before(2, 9, 0)) {
      bool hit = false;
      for (const char *key : kOldStyleKeys) hit = hit || Has(line, key);
      if (hit) { known_ = true; ReadOldStyleLine(line); continue; }
    }
    if (Before(3, 1, 8) && Has(line, "ISURF")) { known_ = true; ReadOldIsoLevels(); continue; }
    if (Before(3, 1, 9) && Has(line, "ARROW")) { known_ = true; ReadOldArrows(true); continue; }

    const bool current = !Before(2, 90, 0);
    bool hit = true;
    if (Has(line, "<!-- COMMENT --")) ReadComment();
    else if (Has(line, "TITLE")) { get_line(Current().title_, f_); }
    else if (Has(line, "CRYSTAL")) {
      AddPhase();
      if (Has(line, "MAGNETIC_CRYSTAL")) current_->cell_.setMagnetic(true);
    }
    else if (Has(line, "MOLECULE")) { AddPhase(); current_->cell_.latticeId_ = -1; }
    else if (Has(line, "IMPORT_STRUCTURE")) ReadImportStructure();
    else if (Has(line, "IMPORT_ORFFE")) Current().orffePath_ = ReadPathLine();
    else if (Has(line, "IMPORT_DENSITY")) ReadImports(line, false);
    else if (Has(line, "IMPORT_TEXTURE")) ReadImports(line, true);
    else if (Has(line, "GROUP")) ReadGroup();
    else if (Has(line, "PSPGR")) ReadParentGroup();
    else if (Has(line, "SYMOP")) ReadSymop();
    else if (Has(line, "TRANM")) ReadTranm(line);
    else if (Has(line, "LTRANSL")) ReadLayerTranslation();
    else if (Has(line, "LORIENT")) ReadLayerOrientation();
    else if (Has(line, "LMATRIX")) ReadLayerMatrix();
    else if (Has(line, "CELLP")) ReadCellParam();
    else if (Has(line, "SHAPE")) ReadShape();
    else if (Has(line, "STRUC")) { if (ReadSites() < 0) return -1; }
    else if (Has(line, "THERI")) ReadIsotropic(line);
    else if (Has(line, "THERT")) std::sscanf(line, "%*s %i", &Current().anisoKind_);
    else if (Has(line, "THERM")) ReadAnisotropic();
    else if (Has(line, "BOUND")) ReadBound();
    else if (Has(line, "SBOND")) ReadBondSpecs();
    else if (Has(line, "HBOND"))
      std::sscanf(line, "%*5s %i %i", &scene_.style_.hbondFirst_, &scene_.style_.hbondSecond_);
    else if (Has(line, "VECTR")) ReadVectors();
    else if (Has(line, "VECTT")) ReadVectorLooks();
    else if (current && Has(line, "SITET")) ReadSiteLooks();
    else if (Has(line, "SPLAN")) ReadLatticePlanes();
    else if (current && Has(line, "ATOMT")) ReadAtomTypes();
    else if (Has(line, "SCENE")) ReadView();
    else if (Has(line, "POWDW")) ReadPowderWavelengths(line);
    else if (Has(line, "DELOB")) skipLines(f_, 6);
    else if (Has(line, "PLN2D")) ReadSections();
    else if (current && Has(line, "STYLE")) scene_.style_.read_style(f_);
    else hit = false;
    if (hit) known_ = true;
  }
  return failed_ ? -1 : 0;
}

// ---------------------------------------------------------------- entry

int readNativeFile(const std::string &path, Scene &scene) {
  std::vector<std::string> &reading = FilesBeingRead();
  const std::string resolved = ResolvedPath(path);
  for (const std::string &p : reading)
    if (p == resolved) importCycle = true;
  if (reading.size() >= kMaxImportDepth) importCycle = true;
  if (importCycle) {
    IO::PrintError("The file imports itself:\n%s\n", path.c_str());
    return -1;
  }

  scene.phases_.clear();
  FILE *f = std::fopen(path.c_str(), "r");
  if (!f) return IO::FileExists(path.c_str()) ? -3 : -4;

  NativeReader reader(f, scene, AbsoluteFilePath(path));
  char line[kLineSize] = "";
  get_line(line, kLineSize, f);
  const char *key = std::strstr(line, "#NORIX_FORMAT_VERSION");
  if (key) {
    reader.known_ = true;
    char word[20] = "";
    if (std::strlen(line) > 21) std::sscanf(line + 21, "%19s", word);
    std::sscanf(word, "%d.%d.%d", &reader.version_[0], &reader.version_[1], &reader.version_[2]);
  } else {
    // Without a version line the first line is read again as a block line.
    std::rewind(f);
  }
  if (reader.Version(3, 3, 0) > 0)
    IO::PrintDialog(IO::DLG_OK | IO::DLG_ICON_INFORMATION, "Warning!",
                    "This file was created by newer version of NORIX.\n\nIt contains some "
                    "incompatible entries that are not supported by NORIX 3.4.8.\nPlease update to "
                    "the latest version.\n\n");
  if (reader.Before(2, 9, 0)) reader.AddPhase();

  reading.push_back(resolved);
  int result = reader.ReadBlocks();
  reading.pop_back();
  reader.OrderSections();
  std::fclose(f);
  if (reading.empty()) importCycle = false;
  if (result < 0) return -1;
  // Text in which no block of the format was found is not a native file,
  // and a file without any phase gives nothing to show.
  if (!reader.known_ || scene.phases_.empty()) return -1;
  if (const char *count = scene.style_.MeshCountBeyondReach()) {
    IO::SetReadProblem("Its style asks for more than %d %s.", XStyle::kMostMeshDivisions, count);
    return -1;
  }

  for (unsigned long i = 0; i < scene.phases_.size(); i++) {
    UnitCell &cell = scene.phases_[i]->cell_;
    if (cell.latticeId_ <= 0) continue;
    if (std::strstr(cell.spgName_, "Custom")) {
      cell.latticeId_ = 0;
    } else if (!UnitCell::tableSetting(cell.spgNumber_, cell.setting_)) {
      // The group is taken from the tables by its number and setting: a
      // pair the tables do not hold would leave the phase with the
      // operators of the file and a name that belongs to none of them.
      IO::SetReadProblem("Phase %lu names space group %d in setting %d, which the tables do not "
                         "hold.",
                         i + 1, cell.spgNumber_, cell.setting_);
      return -1;
    } else {
      cell.setSpgNumber(cell.spgNumber_, cell.setting_);
    }
  }
  // The grids were read as their files hold them; the refinement the file
  // names is made once both grids of each phase are there. One that cannot
  // be made is reported and leaves the factor at 1, which is what the grid
  // then is.
  for (unsigned long i = 0; i < scene.phases_.size(); i++) {
    Crystal &phase = *scene.phases_[i];
    const int divisor = phase.densityResolution_;
    if (divisor <= 1) continue;
    phase.densityResolution_ = 1;
    Change_Resolution(phase, 1, divisor, 0);
  }
  if (reader.Before(2, 10, 0)) {
    scene.UpdateBondsProperties(scene.style_);
    for (unsigned long i = 0; i < scene.phases_.size(); i++)
      UpgradeBondSpecs(scene.phases_[i]->bondSpecs_);
  }
  return 0;
}
