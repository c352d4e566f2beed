// The STYLE block: a display style as keyword lines. It is the last block of
// a native file and the body of a style file; reading runs to the end of the
// file, so nothing may follow it.
#include <cstring>
#include <string>

#include "core/scene/Light.h"
#include "core/scene/StyleLines.h"
#include "core/scene/XStyle.h"
#include "core/util/NumberWords.h"
#include "core/util/TextFile.h"

namespace {

// Lines of the block are read into a buffer of this size: longer lines are
// cut, the rest of the line dropped.
const int kLineSize = 128;

inline unsigned char LowByte(int v) { return static_cast<unsigned char>(v & 0xFF); }
inline int Bit(unsigned flags, unsigned mask) { return (flags & mask) ? 1 : 0; }

// Clears `mask` in `flags`, then sets it again when the value was scanned
// and is not 0.
inline void SetBit(unsigned &flags, unsigned mask, bool scanned, int value) {
  flags &= ~mask;
  if (scanned && value != 0) flags |= mask;
}

int WriteMaterial(FILE *file, const char *keyword, const XStyle::Material &m) {
  std::fprintf(file, "%s\n", keyword);
  std::fprintf(file, " %3i %3i %3i %3i\n", m.specular_[0], m.specular_[1], m.specular_[2],
               m.specular_[3]);
  return std::fprintf(file, " %7.3f\n", m.shininess_);
}

void ReadMaterial(FILE *file, XStyle::Material &m) {
  read_colori(file, m.specular_, 4);
  read_colorf(file, &m.shininess_, 1);
}

// The isosurface levels: "number sides value red green blue opacity1
// opacity2" lines up to the line numbered 0 (or the end of the file). The old
// levels go first; a line that does not give all eight values is passed over.
bool StartsStep(const char *line);

// What ReadLevels found: the closing line, an end before it, or (only
// when asked to check) a value that is text.
enum LevelsEnd { LEVELS_CLOSED, LEVELS_CUT, LEVELS_NOT_NUMBER };

// Notes in `reach` that the line beginning at `at` holds `word` where a
// number of step `key` belongs.
void NoteNotNumber(XStyle::MeshReach &reach, long at, const char *key, const std::string &word) {
  reach.notNumber = at < 0 ? 0 : at;
  reach.notNumberKey = key;
  std::snprintf(reach.notNumberWord, sizeof reach.notNumberWord, "%s", word.c_str());
}

// The isosurface levels up to their closing line (number 0). LEVELS_CUT
// when the file ends first or the keyword line of another step comes before
// it (the list lost its end): that line is left to be read again. With
// `reach`, a level line with text where a number belongs stops the list.
LevelsEnd ReadLevels(FILE *file, XStyle &style, XStyle::MeshReach *reach = nullptr) {
  style.isoLevels_.clear();
  char line[kLineSize];
  while (more_lines(file)) {
    const long at = std::ftell(file);
    get_line(line, sizeof line, file);
    const char *p = line;
    while (*p == ' ' || *p == '\t') p++;
    const bool numeric = (*p >= '0' && *p <= '9') || *p == '-' || *p == '+';
    if (!numeric && StartsStep(line)) {
      if (at >= 0) std::fseek(file, at, SEEK_SET);
      return LEVELS_CUT;
    }
    std::string bad;
    if (reach && !WordsAreNumbers(line, "nnnnnnnn", &bad)) {
      NoteNotNumber(*reach, at, "ISURF", bad);
      return LEVELS_NOT_NUMBER;
    }
    int number = -1, sides, rgb[3], op1, op2;
    float value;
    int n = std::sscanf(line, "%d %d %f %d %d %d %d %d", &number, &sides, &value, &rgb[0], &rgb[1],
                        &rgb[2], &op1, &op2);
    if (n >= 1 && number == 0) return LEVELS_CLOSED;
    if (n != 8 || number < 1) continue;
    IsoLevel *level = new IsoLevel;
    level->sides_ = sides;
    level->level_ = value;
    for (int k = 0; k < 3; k++) level->colour_[k] = LowByte(rgb[k]);
    level->opacity1_ = LowByte(op1);
    level->opacity2_ = LowByte(op2);
    style.isoLevels_.add(level);
  }
  return LEVELS_CUT;
}

}  // namespace

int read_colori(FILE *file, unsigned char *values, int n) {
  char line[kLineSize];
  if (!more_lines(file)) return -1;
  get_line(line, sizeof line, file);
  int v[4];
  int got = std::sscanf(line, "%d %d %d %d", &v[0], &v[1], &v[2], &v[3]);
  for (int i = 0; i < n && i < 4 && i < got; i++) values[i] = LowByte(v[i]);
  return got;
}

int read_colorf(FILE *file, float *values, int n) {
  char line[kLineSize];
  if (!more_lines(file)) return -1;
  get_line(line, sizeof line, file);
  float v[4];
  int got = std::sscanf(line, "%f %f %f %f", &v[0], &v[1], &v[2], &v[3]);
  for (int i = 0; i < n && i < 4 && i < got; i++) values[i] = v[i];
  return got;
}

int Light::write_data(FILE *file) const {
  // The matrix is held by columns and written by rows.
  for (int i = 0; i < 4; i++)
    std::fprintf(file, "%9.6f %9.6f %9.6f %9.6f\n", matrix_[i], matrix_[4 + i], matrix_[8 + i],
                 matrix_[12 + i]);
  std::fprintf(file, "%9.6f %9.6f %9.6f %9.6f\n", position_[0], position_[1], position_[2],
               position_[3]);
  std::fprintf(file, "%9.6f %9.6f %9.6f\n", direction_[0], direction_[1], direction_[2]);
  const unsigned char *colours[3] = {ambient_, diffuse_, specular_};
  int r = 0;
  for (const unsigned char *c : colours)
    r = std::fprintf(file, " %3d %3d %3d %3d\n", c[0], c[1], c[2], c[3]);
  return r;
}

int Light::read_data(FILE *file) {
  int n = 0;
  for (int i = 0; i < 4; i++) {
    float row[4];
    n = std::fscanf(file, "%f %f %f %f", &row[0], &row[1], &row[2], &row[3]);
    for (int j = 0; j < n && j < 4; j++) matrix_[4 * j + i] = row[j];
  }
  float p[4];
  n = std::fscanf(file, "%f %f %f %f", &p[0], &p[1], &p[2], &p[3]);
  for (int j = 0; j < n && j < 4; j++) position_[j] = p[j];
  float d[3];
  n = std::fscanf(file, "%f %f %f", &d[0], &d[1], &d[2]);
  for (int j = 0; j < n && j < 3; j++) direction_[j] = d[j];
  unsigned char *colours[3] = {ambient_, diffuse_, specular_};
  for (unsigned char *c : colours) {
    int v[4];
    n = std::fscanf(file, "%d %d %d %d", &v[0], &v[1], &v[2], &v[3]);
    for (int j = 0; j < n && j < 4; j++) c[j] = LowByte(v[j]);
  }
  return n;
}

int XStyle::write_style(FILE *file) const {
  std::fprintf(file, "DISPF %i\n", static_cast<int>(flags_));
  std::fprintf(file, "MODEL %3i %2i %2i\n", modelKind_, Bit(flags_, ShowModel),
               Bit(flags_, DotSurface));
  std::fprintf(file, "SURFS %3i %2i %2i\n", surfaceFlags_, Bit(flags_, ShowIsosurfaces),
               Bit(flags_, ColourBySecondGrid));
  std::fprintf(file, "SECTS %3i %2i\n", sectionFlags_, Bit(flags_, ShowSections));
  std::fprintf(file, "FORMS %3i %2i\n", shapeMode_, Bit(flags_, ShowShape));
  std::fprintf(file, "ATOMS %3i %2i %2i\n", radiiType_, Bit(flags_, ShowEllipsoids),
               Bit(flags_, ScaleIsotropicByUiso));
  std::fprintf(file, "BONDS %3i\n", bondStyle_);
  std::fprintf(file, "POLYS %3i\n", polyhedronStyle_);
  std::fprintf(file, "VECTS %f\n", vectorScale_);
  std::fprintf(file, "FORMP\n%3i %4.1f %3i %3i %3i\n", shapeEdgeMode_, shapeEdgeWidth_,
               shapeEdgeColour_[0], shapeEdgeColour_[1], shapeEdgeColour_[2]);
  std::fprintf(file, "ATOMP\n%3i %3i %3i %3i %4.1f %3i\n", sphereStacks_, sphereSlices_,
               principalEllipses_, ellipsoidProbability_, outlineWidth_,
               Bit(flags_, HideNonBonding));
  std::fprintf(file, "BONDP\n%3i %3i %6.3f %6.3f %3i %3i %3i\n", cylinderStacks_, cylinderSlices_,
               bondRadius_, bondLineWidth_, bondColour_[0], bondColour_[1], bondColour_[2]);
  std::fprintf(file, "POLYP\n %3d %i %6.3f %3i %3i %3i\n", polyColour_[3], polyEdgeMode_,
               polyEdgeWidth_, polyColour_[0], polyColour_[1], polyColour_[2]);
  std::fprintf(file, "ISURF\n");
  for (unsigned long i = 0; i < isoLevels_.size(); i++) {
    const IsoLevel &l = *isoLevels_[i];
    std::fprintf(file, "%3i %3i %10g %3i %3i %3i %3i %3i\n", static_cast<int>(i + 1), l.sides_,
                 l.level_, l.colour_[0], l.colour_[1], l.colour_[2], l.opacity1_, l.opacity2_);
  }
  std::fprintf(file, "  0   0   0   0\n");
  std::fprintf(file, "TEX3P\n%3i %12.5E %12.5E\n", textureMode_, textureLevels_[0],
               textureLevels_[1]);
  // sectionLevels_ holds the cutoff level first, the colour minimum and
  // maximum after it; the line gives minimum, maximum, cutoff.
  std::fprintf(file, "SECTP\n%3i %12.5E %12.5E %12.5E\n", sectionMode_, sectionLevels_[1],
               sectionLevels_[2], sectionLevels_[0]);
  std::fprintf(file, "HKLPP\n %3i %i %6.3f %3i %3i %3i\n", planeColour_[3], planeEdgeMode_,
               planeEdgeWidth_, planeColour_[0], planeColour_[1], planeColour_[2]);
  std::fprintf(file, "UCOLP\n %3i %3i %6.3f %3i %3i %3i\n", cellLineStyle_, cellMode_,
               cellLineWidth_, cellColour_[0], cellColour_[1], cellColour_[2]);
  std::fprintf(file, "COMPS %i\n", compassMode_);
  std::fprintf(file, "LABEL %i %5g %6.3f %i\n", Bit(flags_, LabelSiteNames), labelSize_,
               labelOffsetZ_, Bit(flags_, MarkEnantiomorphs));
  std::fprintf(file, "PROJT %i %6.3f\n", Bit(flags_, Perspective), perspectiveDepth_);
  std::fprintf(file, "BKGRC\n %3i %3i %3i\n", background_[0], background_[1], background_[2]);
  std::fprintf(file, "DPTHQ %i %7.4f %7.4f\n", Bit(flags_, DepthCueing), fogStart_, fogEnd_);
  // Light 0 also carries the lighting switch: 1 is lit.
  std::fprintf(file, "LIGHT%i %i\n", 0, (flags_ & LightingOff) ? 0 : 1);
  lights_[0].write_data(file);
  for (int i = 1; i < 4; i++) {
    std::fprintf(file, "LIGHT%i\n", i);
    lights_[i].write_data(file);
  }
  WriteMaterial(file, "ATOMM", atomMaterial_);
  WriteMaterial(file, "BONDM", bondMaterial_);
  WriteMaterial(file, "POLYM", polyMaterial_);
  WriteMaterial(file, "SURFM", surfaceMaterial_);
  WriteMaterial(file, "FORMM", shapeMaterial_);
  return WriteMaterial(file, "HKLPM", planeMaterial_);
}

namespace {

// The steps of the reading, one per keyword. `rest` is the text after the
// keyword on its line; the keywords whose values stand on the next line (or
// lines) read them from `file`.

// The next line of the file, cut to the size of the block's lines.
struct NextLine {
  char text[kLineSize];
  explicit NextLine(FILE *file) { get_line(text, sizeof text, file); }
};

void ReadModelKind(XStyle &s, const char *rest, FILE *) {
  int kind, show = 0, dots = 0;
  int n = std::sscanf(rest, "%d %d %d", &kind, &show, &dots);
  if (n >= 1) s.modelKind_ = kind;
  SetBit(s.flags_, XStyle::ShowModel, n >= 2, show);
  SetBit(s.flags_, XStyle::DotSurface, n >= 3, dots);
}

void ReadSurfaceSwitches(XStyle &s, const char *rest, FILE *) {
  short mode;
  int show = 0, second = 0;
  int n = std::sscanf(rest, "%hd %d %d", &mode, &show, &second);
  if (n >= 1) s.surfaceFlags_ = mode;
  SetBit(s.flags_, XStyle::ShowIsosurfaces, n >= 2, show);
  SetBit(s.flags_, XStyle::ColourBySecondGrid, n >= 3, second);
}

void ReadSectionSwitches(XStyle &s, const char *rest, FILE *) {
  short mode;
  int show = 0;
  int n = std::sscanf(rest, "%hd %d", &mode, &show);
  if (n >= 1) s.sectionFlags_ = mode;
  SetBit(s.flags_, XStyle::ShowSections, n >= 2, show);
}

void ReadShapeSwitches(XStyle &s, const char *rest, FILE *) {
  short mode;
  int show = 0;
  int n = std::sscanf(rest, "%hd %d", &mode, &show);
  if (n >= 1) s.shapeMode_ = mode;
  SetBit(s.flags_, XStyle::ShowShape, n >= 2, show);
}

void ReadAtomSwitches(XStyle &s, const char *rest, FILE *) {
  int radii, ellipsoids = 0, uiso = 0;
  int n = std::sscanf(rest, "%d %d %d", &radii, &ellipsoids, &uiso);
  if (n >= 1) s.radiiType_ = radii;
  SetBit(s.flags_, XStyle::ShowEllipsoids, n >= 2, ellipsoids);
  SetBit(s.flags_, XStyle::ScaleIsotropicByUiso, n >= 3, uiso);
}

void ReadBondStyle(XStyle &s, const char *rest, FILE *) { std::sscanf(rest, "%d", &s.bondStyle_); }

void ReadPolyhedronStyle(XStyle &s, const char *rest, FILE *) {
  std::sscanf(rest, "%d", &s.polyhedronStyle_);
}

void ReadVectorScale(XStyle &s, const char *rest, FILE *) {
  std::sscanf(rest, "%f", &s.vectorScale_);
}

void ReadCompassMode(XStyle &s, const char *rest, FILE *) {
  std::sscanf(rest, "%d", &s.compassMode_);
}

void ReadLabels(XStyle &s, const char *rest, FILE *) {
  int names = 0, marks = 0;
  float size, offset;
  int n = std::sscanf(rest, "%d %f %f %d", &names, &size, &offset, &marks);
  s.flags_ &= ~(XStyle::LabelSiteNames | XStyle::MarkEnantiomorphs);
  if (n >= 1 && names == 1) s.flags_ |= XStyle::LabelSiteNames;
  if (n >= 2) s.labelSize_ = size;
  if (n >= 3) s.labelOffsetZ_ = offset;
  if (n == 4 && marks == 1) s.flags_ |= XStyle::MarkEnantiomorphs;
}

void ReadProjection(XStyle &s, const char *rest, FILE *) {
  int on = 0;
  float depth;
  int n = std::sscanf(rest, "%d %f", &on, &depth);
  SetBit(s.flags_, XStyle::Perspective, n >= 1, on);
  if (n >= 2) s.perspectiveDepth_ = depth;
}

void ReadDepthCueing(XStyle &s, const char *rest, FILE *) {
  int on = 0;
  float start, end;
  int n = std::sscanf(rest, "%d %f %f", &on, &start, &end);
  SetBit(s.flags_, XStyle::DepthCueing, n >= 1, on);
  if (n >= 2) s.fogStart_ = start;
  if (n >= 3) s.fogEnd_ = end;
}

void ReadShapeEdges(XStyle &s, const char *, FILE *file) {
  NextLine line(file);
  short edges;
  float width;
  int rgb[3];
  int n = std::sscanf(line.text, "%hd %f %d %d %d", &edges, &width, &rgb[0], &rgb[1], &rgb[2]);
  if (n >= 1) s.shapeEdgeMode_ = edges;
  if (n >= 2) s.shapeEdgeWidth_ = width;
  for (int k = 0; k < 3 && k + 2 < n; k++) s.shapeEdgeColour_[k] = LowByte(rgb[k]);
  s.shapeEdgeColour_[3] = 255;
}

void ReadAtomDetail(XStyle &s, const char *, FILE *file) {
  NextLine line(file);
  int v[4], hide = 0;
  float width;
  int n = std::sscanf(line.text, "%d %d %d %d %f %d", &v[0], &v[1], &v[2], &v[3], &width, &hide);
  int *fields[4] = {&s.sphereStacks_, &s.sphereSlices_, &s.principalEllipses_,
                    &s.ellipsoidProbability_};
  for (int k = 0; k < 4 && k < n; k++) *fields[k] = v[k];
  if (n >= 5) s.outlineWidth_ = width;
  SetBit(s.flags_, XStyle::HideNonBonding, n >= 6, hide);
}

void ReadBondDetail(XStyle &s, const char *, FILE *file) {
  NextLine line(file);
  int stacks, slices, rgb[3];
  float radius, width;
  int n = std::sscanf(line.text, "%d %d %f %f %d %d %d", &stacks, &slices, &radius, &width,
                      &rgb[0], &rgb[1], &rgb[2]);
  if (n >= 1) s.cylinderStacks_ = stacks;
  if (n >= 2) s.cylinderSlices_ = slices;
  if (n >= 3) s.bondRadius_ = radius;
  if (n >= 4) s.bondLineWidth_ = width;
  for (int k = 0; k < 3 && k + 4 < n; k++) s.bondColour_[k] = LowByte(rgb[k]);
}

// "opacity edge-mode edge-width red green blue", the line of the polyhedra
// and of the lattice planes.
void ReadOpacityEdgesColour(FILE *file, unsigned char *colour, int &edgeMode, float &edgeWidth) {
  NextLine line(file);
  int alpha, edges, rgb[3];
  float width;
  int n = std::sscanf(line.text, "%d %d %f %d %d %d", &alpha, &edges, &width, &rgb[0], &rgb[1],
                      &rgb[2]);
  if (n >= 1) colour[3] = LowByte(alpha);
  if (n >= 2) edgeMode = edges;
  if (n >= 3) edgeWidth = width;
  for (int k = 0; k < 3 && k + 3 < n; k++) colour[k] = LowByte(rgb[k]);
}

void ReadPolyhedronDetail(XStyle &s, const char *, FILE *file) {
  ReadOpacityEdgesColour(file, s.polyColour_, s.polyEdgeMode_, s.polyEdgeWidth_);
}

void ReadPlaneDetail(XStyle &s, const char *, FILE *file) {
  ReadOpacityEdgesColour(file, s.planeColour_, s.planeEdgeMode_, s.planeEdgeWidth_);
}

void ReadIsoLevels(XStyle &s, const char *, FILE *file) { ReadLevels(file, s); }

void ReadTextureRange(XStyle &s, const char *, FILE *file) {
  NextLine line(file);
  int mode;
  float lo, hi;
  int n = std::sscanf(line.text, "%d %f %f", &mode, &lo, &hi);
  if (n >= 1) s.textureMode_ = static_cast<signed char>(LowByte(mode));
  if (n >= 2) s.textureLevels_[0] = lo;
  if (n >= 3) s.textureLevels_[1] = hi;
}

// The line gives the colour minimum, maximum and the cutoff; sectionLevels_
// holds the cutoff first.
void ReadSectionRange(XStyle &s, const char *, FILE *file) {
  NextLine line(file);
  int mode;
  float lo, hi, cutoff;
  int n = std::sscanf(line.text, "%d %f %f %f", &mode, &lo, &hi, &cutoff);
  if (n >= 1) s.sectionMode_ = static_cast<signed char>(LowByte(mode));
  if (n >= 2) s.sectionLevels_[1] = lo;
  if (n >= 3) s.sectionLevels_[2] = hi;
  if (n >= 4) s.sectionLevels_[0] = cutoff;
}

void ReadCellOutline(XStyle &s, const char *, FILE *file) {
  NextLine line(file);
  short lineStyle, mode;
  int rgb[3];
  float width;
  int n = std::sscanf(line.text, "%hd %hd %f %d %d %d", &lineStyle, &mode, &width, &rgb[0],
                      &rgb[1], &rgb[2]);
  if (n >= 1) s.cellLineStyle_ = lineStyle;
  if (n >= 2) s.cellMode_ = mode;
  if (n >= 3) s.cellLineWidth_ = width;
  for (int k = 0; k < 3 && k + 3 < n; k++) s.cellColour_[k] = LowByte(rgb[k]);
}

void ReadBackground(XStyle &s, const char *, FILE *file) {
  NextLine line(file);
  int rgb[3];
  int n = std::sscanf(line.text, "%d %d %d", &rgb[0], &rgb[1], &rgb[2]);
  for (int k = 0; k < 3 && k < n; k++) s.background_[k] = LowByte(rgb[k]);
  // Depth cueing fades to the background.
  std::memcpy(s.fogColour_, s.background_, sizeof s.fogColour_);
}

// "LIGHTn [on]": light n's lines follow; light 0 also carries the lighting
// switch.
void ReadLight(XStyle &s, const char *rest, FILE *file) {
  int number = -1, on = 1;
  int n = std::sscanf(rest, "%d %d", &number, &on);
  if (number < 1) s.flags_ &= ~XStyle::LightingOff;
  if (n == 2 && on == 0) s.flags_ |= XStyle::LightingOff;
  // A number outside 0..3 never reaches a fifth light: it fills light 0.
  s.lights_[(number >= 0 && number < 4) ? number : 0].read_data(file);
}

template <XStyle::Material XStyle::*material>
void ReadMaterialOf(XStyle &s, const char *, FILE *file) {
  ReadMaterial(file, s.*material);
}

// `rest` says what the words after the keyword are (as for
// WordsAreNumbers); `valueLines` lines after the keyword line hold numbers
// only.
struct KeywordStep {
  const char *keyword;
  void (*read)(XStyle &style, const char *rest, FILE *file);
  const char *rest;
  int valueLines;
};

// The keywords in the order a line is tested against them: a line belongs to
// the first one it contains.
const KeywordStep kSteps[] = {
    {"MODEL", ReadModelKind, "nnn", 0},
    {"SURFS", ReadSurfaceSwitches, "nnn", 0},
    {"SECTS", ReadSectionSwitches, "nn", 0},
    {"FORMS", ReadShapeSwitches, "nn", 0},
    {"ATOMS", ReadAtomSwitches, "nnn", 0},
    {"BONDS", ReadBondStyle, "n", 0},
    {"POLYS", ReadPolyhedronStyle, "n", 0},
    {"VECTS", ReadVectorScale, "n", 0},
    {"FORMP", ReadShapeEdges, "", 1},
    {"ATOMP", ReadAtomDetail, "", 1},
    {"BONDP", ReadBondDetail, "", 1},
    {"POLYP", ReadPolyhedronDetail, "", 1},
    {"ISURF", ReadIsoLevels, "", 0},
    {"TEX3P", ReadTextureRange, "", 1},
    {"SECTP", ReadSectionRange, "", 1},
    {"HKLPP", ReadPlaneDetail, "", 1},
    {"UCOLP", ReadCellOutline, "", 1},
    {"COMPS", ReadCompassMode, "n", 0},
    {"LABEL", ReadLabels, "nnnn", 0},
    {"PROJT", ReadProjection, "nn", 0},
    {"BKGRC", ReadBackground, "", 1},
    {"DPTHQ", ReadDepthCueing, "nnn", 0},
    {"LIGHT", ReadLight, "nn", 9},
    {"ATOMM", ReadMaterialOf<&XStyle::atomMaterial_>, "", 2},
    {"BONDM", ReadMaterialOf<&XStyle::bondMaterial_>, "", 2},
    {"POLYM", ReadMaterialOf<&XStyle::polyMaterial_>, "", 2},
    {"SURFM", ReadMaterialOf<&XStyle::surfaceMaterial_>, "", 2},
    {"FORMM", ReadMaterialOf<&XStyle::shapeMaterial_>, "", 2},
    {"HKLPM", ReadMaterialOf<&XStyle::planeMaterial_>, "", 2},
};

// The step of the first keyword the line holds, with `rest` set to the text
// after it; null for a line without a keyword.
const KeywordStep *FindStep(const char *line, const char *&rest) {
  for (const KeywordStep &step : kSteps) {
    if (const char *p = std::strstr(line, step.keyword)) {
      rest = p + std::strlen(step.keyword);
      return &step;
    }
  }
  return nullptr;
}

bool StartsStep(const char *line) {
  const char *rest;
  return FindStep(line, rest) != nullptr;
}

// Whether the values of `step`, on its keyword line (`rest`, the line
// beginning at `at`) and on the value lines after it, are numbers; false,
// noted in `reach`, at the first that is text. The file is left where it
// was. `lines` gets the number of value lines there (a keyword line or the
// end of the file ends them early), `ended` whether the last of them ended
// with a line break, `stepFirst` whether another step's keyword line came
// before all of them.
bool ValuesAreNumbers(FILE *file, long at, const KeywordStep &step, const char *rest,
                      XStyle::MeshReach &reach, int &lines, bool &ended, bool &stepFirst) {
  std::string bad;
  lines = 0;
  ended = false;
  stepFirst = false;
  if (!WordsAreNumbers(rest, step.rest, &bad)) {
    NoteNotNumber(reach, at, step.keyword, bad);
    return false;
  }
  const long back = std::ftell(file);
  if (back < 0) return true;
  char line[kLineSize];
  bool ok = true;
  while (lines < step.valueLines && more_lines(file)) {
    const long start = std::ftell(file);
    get_line(line, sizeof line, file);
    if (StartsStep(line)) {
      stepFirst = true;
      break;
    }
    if (!WordsAreNumbers(line, "*", &bad)) {
      NoteNotNumber(reach, start, step.keyword, bad);
      ok = false;
      break;
    }
    lines++;
    const long end = std::ftell(file);
    ended = false;
    if (end > 0 && std::fseek(file, end - 1, SEEK_SET) == 0) {
      const int c = std::fgetc(file);
      ended = c == '\n' || c == '\r';
    }
  }
  std::fseek(file, back, SEEK_SET);
  return ok;
}

}  // namespace

const char *XStyle::MeshCountBeyondReach() const {
  const struct {
    int value;
    const char *name;
  } counts[] = {{sphereStacks_, "atom sphere stacks"},
                {sphereSlices_, "atom sphere slices"},
                {cylinderStacks_, "bond cylinder stacks"},
                {cylinderSlices_, "bond cylinder slices"}};
  for (const auto &c : counts)
    if (c.value > kMostMeshDivisions) return c.name;
  return nullptr;
}

void XStyle::NoteMeshReach(FILE *file, MeshReach &reach) const {
  const char *now = MeshCountBeyondReach();
  if (now == reach.said) return;
  reach.said = now;
  reach.end = std::ftell(file);
}

int XStyle::read_style(FILE *file, MeshReach *reach) {
  char line[kLineSize];
  while (more_lines(file)) {
    const long at = std::ftell(file);
    get_line(line, sizeof line, file);
    const char *rest = line;
    const KeywordStep *step = FindStep(line, rest);
    if (!step && reach && reach->otherBlock && reach->otherBlock(line)) {
      // The block runs to the end of the file: what stands after it would
      // be read as style lines and lost.
      reach->otherBlockAt = at < 0 ? 0 : at;
      return 0;
    }
    if (step) {
      int lines = 0;
      bool ended = false, stepFirst = false;
      if (reach) {
        reach->lastKey = step->keyword;
        // A value that is text would leave its field, and those after it,
        // as if the line lacked them: the read stops there.
        if (!ValuesAreNumbers(file, at, *step, rest, *reach, lines, ended, stepFirst)) return 0;
        // A step that lost value lines would take the next step's keyword
        // line for its values and lose that step too. (One that the end of
        // the file cuts is read as far as it goes: the caller knows whether
        // its file may end there.)
        if (stepFirst && reach->wholeSteps) {
          reach->stepCut = at < 0 ? 0 : at;
          reach->stepCutKey = step->keyword;
          return 0;
        }
      }
      if (step->read == ReadIsoLevels) {
        const long start = std::ftell(file);
        const LevelsEnd end = ReadLevels(file, *this, reach);
        if (end == LEVELS_NOT_NUMBER) return 0;
        if (end == LEVELS_CUT && reach && reach->levelsCut < 0) reach->levelsCut = start;
        continue;
      }
      step->read(*this, rest, file);
      if (reach) {
        NoteMeshReach(file, *reach);
        // The writer ends the block with the lattice-plane material.
        if (step->read == ReadMaterialOf<&XStyle::planeMaterial_> && lines == step->valueLines &&
            ended)
          reach->whole = true;
      }
    }
  }
  return std::feof(file) ? 1 : 0;
}
