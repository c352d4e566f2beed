// Blocks of native files written by earlier versions: colours given as
// fractions, style lines outside a STYLE block, isosurface levels outside
// the style, vectors in their older forms; and the check that the style of
// the layouts from 2.9.0 to before 2.90.0, which is not read, is whole.
// (Bond specifications of their older form are read by the SBOND block's
// reader, told the form.)
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "NativeReader.h"
#include "core/model/Crystal.h"
#include "core/model/ModelDefaults.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"
#include "core/util/NumberWords.h"
#include "core/util/TextFile.h"

namespace {

// A colour fraction as a byte: floor(255 v + 0.5), low eight bits.
unsigned char FractionByte(float v) {
  const double b = std::floor(255.0 * static_cast<double>(v) + 0.5);
  if (!(b > -2147483648.0 && b < 2147483647.0)) return 0;
  return static_cast<unsigned char>(static_cast<long>(b) & 0xFF);
}

}  // namespace

void NativeReader::ReadOldBound() {
  char line[kLineSize];
  NextLine(line);
  if (!Numbers(line, "nnnnnn", "the drawing range (BOUND)")) return;
  float *r = Current().range_;
  std::sscanf(line, "%f %f %f %f %f %f", &r[0], &r[1], &r[2], &r[3], &r[4], &r[5]);
}

void NativeReader::ReadOldPlanes() {
  char line[kLineSize];
  while (NextLine(line) && Numbers(line, "nnnnnnnnn", "the lattice planes (SPLAN)")) {
    int number = 0;
    double h[4] = {1, 0, 0, 1};
    float c[4] = {1, 1, 1, 1};
    int n = std::sscanf(line, "%d %lg %lg %lg %lg %f %f %f %f", &number, &h[0], &h[1], &h[2],
                        &h[3], &c[0], &c[1], &c[2], &c[3]);
    if (n < 1 || number == 0) break;
    const unsigned char colour[4] = {FractionByte(c[0]), FractionByte(c[1]), FractionByte(c[2]),
                                     FractionByte(c[3])};
    AddPlane(h, colour);
  }
}

void NativeReader::ReadOldArrows(bool byteColours) {
  Crystal &phase = Current();
  UnitCell &cell = phase.cell_;
  cell.UpdateMatrices();
  char line[kLineSize];
  const char *what = "the vectors (ARROW)";
  while (NextLine(line) && Numbers(line, "nnnnnnnnnn", what)) {
    int number = 0, flags = 1;
    float v[4] = {0, 0, 1, 0}, radius = 0.0f, fc[3] = {0, 0, 0};
    int bc[3] = {0, 0, 0};
    int n;
    if (byteColours)
      n = std::sscanf(line, "%d %f %f %f %f %f %d %d %d %d", &number, &v[0], &v[1], &v[2], &v[3],
                      &radius, &bc[0], &bc[1], &bc[2], &flags);
    else
      n = std::sscanf(line, "%d %f %f %f %f %f %f %f %f %d", &number, &v[0], &v[1], &v[2], &v[3],
                      &radius, &fc[0], &fc[1], &fc[2], &flags);
    if (n < 1 || number == 0) break;
    AtomArrow *arrow = new AtomArrow;
    // Components scaled so that the vector's Cartesian length is the
    // given length; a vector of no length keeps its components.
    double cart[3];
    for (int r = 0; r < 3; r++) {
      cart[r] = 0.0;
      for (int k = 0; k < 3; k++) cart[r] += cell.c2o_(r, k) * v[k];
    }
    const double len = std::sqrt(cart[0] * cart[0] + cart[1] * cart[1] + cart[2] * cart[2]);
    const double scale = (len > 0.0 && std::isfinite(len)) ? v[3] / len : 1.0;
    for (int k = 0; k < 3; k++) arrow->comp_[k] = static_cast<float>(v[k] * scale);
    if (n >= 6) arrow->radius_ = radius;
    for (int k = 0; k < 3; k++) arrow->colour_[k] = byteColours ? Byte(bc[k]) : FractionByte(fc[k]);
    if (byteColours) arrow->colour_[3] = 255;
    if (n >= 10) arrow->flags_ = static_cast<unsigned short>(flags);
    phase.arrows_.add(arrow);
    // The atoms it stands on, numbered from 0, up to a negative number.
    double atom;
    for (;;) {
      // Text that begins the next block ends the list as the end of the
      // file does.
      if (!StreamNumber(atom, what)) return;
      if (!(atom >= 0.0)) break;
      const int row[5] = {-1 - static_cast<int>(std::min(atom, 2147483646.0)), 0, 0, 0, 0};
      arrow->atomRows_.add(row);
    }
    NextLine(line);  // the rest of that line
  }
}

void NativeReader::ReadOldLight(const char *keywordLine) {
  const char *p = std::strstr(keywordLine, "LIGHT");
  int number = 0;
  const char *what = "the light (LIGHT)";
  if (p && !Numbers(p + 5, "n", what, false)) return;
  const bool hasNumber = p && std::sscanf(p + 5, "%d", &number) == 1;
  if (number < 0 || number > 3) number = 0;
  Light &light = scene_.style_.lights_[number];
  double v;
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++) {
      if (!StreamNumber(v, what, false)) return;
      light.matrix_[4 * c + r] = static_cast<float>(v);
    }
  for (int k = 0; k < 4; k++) {
    if (!StreamNumber(v, what, false)) return;
    light.position_[k] = static_cast<float>(v);
  }
  for (int k = 0; k < 3; k++) {
    if (!StreamNumber(v, what, false)) return;
    light.direction_[k] = static_cast<float>(v);
  }
  unsigned char *colours[3] = {light.ambient_, light.diffuse_, light.specular_};
  for (int i = 0; i < 3; i++) {
    if (i == 2 && !hasNumber) {
      std::memset(light.specular_, 255, 4);
      break;
    }
    for (int k = 0; k < 4; k++) {
      if (!StreamNumber(v, what, false)) return;
      colours[i][k] = FractionByte(static_cast<float>(v));
    }
  }
}

namespace {

// ---- Style lines that stood outside a STYLE block before 2.9.0, one step
// per keyword. Each step gets its keyword line; most read their values from
// the line after it. Colours are fractions.

// "BONDP": the cylinder mesh of bonds, their radius (the file gives the
// diameter), line width and colour.
void ReadOldBondDetail(NativeReader &reader, XStyle &style, const char *) {
  char next[kLineSize];
  int i[2];
  float v[6];
  reader.NextLine(next);
  if (!reader.Numbers(next, "nnnnnnnn", "the bond style (BONDP)", false)) return;
  int n = std::sscanf(next, "%d %d %f %f %f %f %f %f", &i[0], &i[1], &v[0], &v[1], &v[2],
                      &v[3], &v[4], &v[5]);
  if (n >= 1) style.cylinderStacks_ = i[0];
  if (n >= 2) style.cylinderSlices_ = i[1];
  if (n >= 3) style.bondRadius_ = v[0] / 2.0f;
  if (n >= 4) style.bondLineWidth_ = v[1];
  if (n >= 5) style.bondLineWidth_ = v[2];
  for (int k = 0; k < 3; k++)
    if (n >= 6 + k) style.bondColour_[k] = FractionByte(v[3 + k]);
}

// "ISURF [refinement]": one isosurface level with the surface and section
// switches and levels, then the texture levels.
void ReadOldIsoSurface(NativeReader &reader, XStyle &style, const char *line) {
  char next[kLineSize];
  style.isoLevels_.clear();
  IsoLevel *level = new IsoLevel;
  style.isoLevels_.add(level);
  int divisor = 0;
  const char *p = std::strstr(line, "ISURF");
  if (std::sscanf(p + 5, "%d", &divisor) == 1 && divisor > 1)
    reader.Current().densityResolution_ = divisor > 16 ? 16 : divisor;
  reader.NextLine(next);
  int sides, surfs, sects, sectByte;
  float level0, s2, s1;
  if (!reader.Numbers(next, "nnnnnnn", "the isosurface (ISURF)", false)) return;
  int n = std::sscanf(next, "%d %d %d %f %f %f %d", &sides, &surfs, &sects, &level0, &s2, &s1,
                      &sectByte);
  if (n >= 1) level->sides_ = sides;
  if (n >= 2) style.surfaceFlags_ = static_cast<short>(surfs > 2 ? 0 : surfs);
  if (n >= 3) style.sectionFlags_ = static_cast<short>(sects);
  if (n >= 4) level->level_ = level0;
  if (n >= 5) style.sectionLevels_[2] = s2;
  if (n >= 6) style.sectionLevels_[1] = s1;
  if (n >= 7) style.sectionMode_ = static_cast<signed char>(sectByte);
  reader.NextLine(next);
  int texByte;
  float t2, t1;
  if (!reader.Numbers(next, "nnn", "the isosurface (ISURF)", false)) return;
  n = std::sscanf(next, "%d %f %f", &texByte, &t2, &t1);
  if (n >= 2) style.textureLevels_[1] = t2;
  if (n >= 3) {
    style.textureLevels_[0] = t1;
    style.textureMode_ = static_cast<signed char>(texByte);
  }
}

// "ATOMT": the atom types, up to the line numbered 0; a type without
// polyhedron colours takes its atom colour for them.
void ReadOldAtomTypes(NativeReader &reader, XStyle &, const char *) {
  char next[kLineSize];
  while (reader.NextLine(next) &&
         reader.Numbers(next, "nwnnnnnnn", "the atom types (ATOMT)", false)) {
    int number = 0;
    char word[kLineSize] = "", symbol[sizeof(Element::symbol_)] = "";
    float r = 0.0f, c[6];
    int n = std::sscanf(next, "%d %255s %f %f %f %f %f %f %f", &number, word, &r, &c[0], &c[1],
                        &c[2], &c[3], &c[4], &c[5]);
    if (n < 1 || number == 0) break;
    if (!reader.RowWords(next, 9, "the atom types (ATOMT)",
                         "the row of type " + std::to_string(number), false))
      return;
    CopyName(symbol, sizeof symbol, word);
    Element *type = new Element(symbol);
    std::memset(type->symbol_, 0, sizeof type->symbol_);
    std::memcpy(type->symbol_, symbol, std::strlen(symbol));
    if (n >= 3) type->radius_ = r;
    for (int k = 0; k < 3; k++)
      if (n >= 4 + k) type->colour_[k] = FractionByte(c[k]);
    for (int k = 0; k < 3; k++)
      type->polyColour_[k] = n >= 9 ? FractionByte(c[3 + k]) : type->colour_[k];
    type->polyColour_[3] = ModelDefaults::PolyhedronOpacity();
    reader.scene_.atomTypes_.add(type);
  }
}

// "MODEL kind flags": the model kind, counted from 1, and the style's flag
// word.
void ReadOldModelKind(NativeReader &, XStyle &style, const char *line) {
  char word[8];
  int i[2];
  int n = std::sscanf(line, "%5s %d %d", word, &i[0], &i[1]);
  if (n >= 2) style.modelKind_ = static_cast<int>(static_cast<unsigned>(i[0]) - 1u);
  if (n >= 3) style.flags_ = static_cast<unsigned>(i[1]);
}

// A keyword line that carries one whole number after the keyword: its
// value, or false when it has none.
bool OneValue(const char *line, int &value) {
  char word[8];
  return std::sscanf(line, "%5s %d", word, &value) == 2;
}

// The keyword lines of one value that goes into a field of the style as it
// stands: the radii type, the bond and polyhedron styles, the compass mode.
template <int XStyle::*field>
void ReadOldValue(NativeReader &, XStyle &style, const char *line) {
  int i;
  if (OneValue(line, i)) style.*field = i;
}

// "ATOMS": any value but 0 draws atoms as ellipsoids.
void ReadOldEllipsoidSwitch(NativeReader &, XStyle &style, const char *line) {
  int i;
  if (OneValue(line, i) && i != 0) style.flags_ |= XStyle::ShowEllipsoids;
}

// "ATOMP": the sphere mesh, principal ellipses, the ellipsoid probability
// (a fraction or a percentage), the outline width and whether atoms without
// bonds are hidden.
void ReadOldAtomDetail(NativeReader &reader, XStyle &style, const char *) {
  char next[kLineSize];
  int i[4];
  float v[2];
  reader.NextLine(next);
  if (!reader.Numbers(next, "nnnnnn", "the atom style (ATOMP)", false)) return;
  int n = std::sscanf(next, "%d %d %d %f %f %d", &i[0], &i[1], &i[2], &v[0], &v[1], &i[3]);
  if (n >= 1) style.sphereStacks_ = i[0];
  if (n >= 2) style.sphereSlices_ = i[1];
  if (n >= 3) style.principalEllipses_ = i[2];
  if (n >= 4) {
    const double r = v[0] > 1.0f ? v[0] : 100.0 * v[0];
    style.ellipsoidProbability_ =
        (r > -2147483648.0 && r < 2147483647.0) ? static_cast<int>(r) : 0;
  }
  if (n >= 5) style.outlineWidth_ = v[1];
  if (n >= 6 && i[3] != 0) style.flags_ |= XStyle::HideNonBonding;
}

// "POLYP": the opacity of polyhedra (also given to every atom type read so
// far), their edge mode, width and colour.
void ReadOldPolyhedronDetail(NativeReader &reader, XStyle &style, const char *) {
  char next[kLineSize];
  int i;
  float v[5];
  reader.NextLine(next);
  if (!reader.Numbers(next, "nnnnnn", "the polyhedron style (POLYP)", false)) return;
  int n = std::sscanf(next, "%f %d %f %f %f %f", &v[0], &i, &v[1], &v[2], &v[3], &v[4]);
  if (n >= 2) style.polyEdgeMode_ = i;
  if (n >= 3) style.polyEdgeWidth_ = v[1];
  for (int k = 0; k < 3; k++)
    if (n >= 4 + k) style.polyColour_[k] = FractionByte(v[2 + k]);
  if (n >= 1) {
    const unsigned char alpha = FractionByte(v[0]);
    style.polyColour_[3] = alpha;
    ObjVector<Element> &types = reader.scene_.atomTypes_;
    for (unsigned long t = 0; t < types.size(); t++) types[t]->polyColour_[3] = alpha;
  }
}

// "HKLPP": the opacity of the phase's first boundary section, and the edge
// mode and width of lattice planes.
void ReadOldPlaneDetail(NativeReader &reader, XStyle &style, const char *) {
  char next[kLineSize];
  int i;
  float v[5];
  reader.NextLine(next);
  if (!reader.Numbers(next, "nnnnnn", "the lattice-plane style (HKLPP)", false)) return;
  int n = std::sscanf(next, "%f %d %f %f %f %f", &v[0], &i, &v[1], &v[2], &v[3], &v[4]);
  Crystal &phase = reader.Current();
  if (n >= 1 && !phase.boundarySections_.empty())
    phase.boundarySections_[0]->colour_[3] = FractionByte(v[0]);
  if (n >= 2) style.planeEdgeMode_ = i;
  if (n >= 3) style.planeEdgeWidth_ = v[1];
}

// "UCOLP": how the cell outline is drawn, its width and colour (bytes).
void ReadOldCellOutline(NativeReader &reader, XStyle &style, const char *) {
  char next[kLineSize];
  reader.NextLine(next);
  short mode;
  float width;
  unsigned char c[3];
  if (!reader.Numbers(next, "nnnnn", "the unit-cell style (UCOLP)", false)) return;
  int n = std::sscanf(next, "%hd %f %hhu %hhu %hhu", &mode, &width, &c[0], &c[1], &c[2]);
  if (n >= 1) style.cellMode_ = mode;
  if (n >= 2) style.cellLineWidth_ = width;
  for (int k = 0; k < 3; k++)
    if (n >= 3 + k) style.cellColour_[k] = c[k];
}

// "BKGRC": the background colour.
void ReadOldBackground(NativeReader &reader, XStyle &style, const char *) {
  char next[kLineSize];
  float v[3];
  reader.NextLine(next);
  if (!reader.Numbers(next, "nnn", "the background colour (BKGRC)", false)) return;
  int n = std::sscanf(next, "%f %f %f", &v[0], &v[1], &v[2]);
  for (int k = 0; k < n && k < 3; k++) style.background_[k] = FractionByte(v[k]);
}

// "PROJT kind depth": 0 for a perspective projection, and its depth.
void ReadOldProjection(NativeReader &, XStyle &style, const char *line) {
  char word[8];
  int i;
  float v;
  int n = std::sscanf(line, "%5s %d %f", word, &i, &v);
  if (n >= 2 && i == 0) style.flags_ |= XStyle::Perspective;
  if (n >= 3) style.perspectiveDepth_ = v;
}

// "DPTHQ switch start end": 0 turns depth cueing off; the fog range.
void ReadOldDepthCueing(NativeReader &, XStyle &style, const char *line) {
  char word[8];
  int i;
  float v[2];
  int n = std::sscanf(line, "%5s %d %f %f", word, &i, &v[0], &v[1]);
  if (n >= 2 && i == 0) style.flags_ &= ~static_cast<unsigned>(XStyle::DepthCueing);
  if (n >= 3) style.fogStart_ = v[0];
  if (n >= 4) style.fogEnd_ = v[1];
}

// A material: three lines the current style no longer keeps, the specular
// colour, then the shininess.
template <XStyle::Material XStyle::*material>
void ReadOldMaterial(NativeReader &reader, XStyle &style, const char *) {
  XStyle::Material &m = style.*material;
  char next[kLineSize];
  float v[4];
  reader.NextLine(next);
  reader.NextLine(next);
  reader.NextLine(next);
  if (!reader.Numbers(next, "nnnn", "the material", false)) return;
  int n = std::sscanf(next, "%f %f %f %f", &v[0], &v[1], &v[2], &v[3]);
  for (int k = 0; k < n && k < 4; k++) m.specular_[k] = FractionByte(v[k]);
  reader.NextLine(next);
  if (!reader.Numbers(next, "n", "the material", false)) return;
  std::sscanf(next, "%f", &m.shininess_);
}

struct OldStyleStep {
  const char *keyword;
  void (*read)(NativeReader &reader, XStyle &style, const char *line);
};

// The keywords in the order a line is tested against them: a line belongs to
// the first one it holds.
const OldStyleStep kOldStyleSteps[] = {
    {"BONDP", ReadOldBondDetail},
    {"ISURF", ReadOldIsoSurface},
    {"ATOMT", ReadOldAtomTypes},
    {"MODEL", ReadOldModelKind},
    {"RADII", ReadOldValue<&XStyle::radiiType_>},
    {"ATOMS", ReadOldEllipsoidSwitch},
    {"BONDS", ReadOldValue<&XStyle::bondStyle_>},
    {"POLYS", ReadOldValue<&XStyle::polyhedronStyle_>},
    {"ATOMP", ReadOldAtomDetail},
    {"POLYP", ReadOldPolyhedronDetail},
    {"HKLPP", ReadOldPlaneDetail},
    {"UCOLP", ReadOldCellOutline},
    {"BKGRC", ReadOldBackground},
    {"PROJT", ReadOldProjection},
    {"COMPS", ReadOldValue<&XStyle::compassMode_>},
    {"DPTHQ", ReadOldDepthCueing},
    {"ATOMM", ReadOldMaterial<&XStyle::atomMaterial_>},
    {"BONDM", ReadOldMaterial<&XStyle::bondMaterial_>},
    {"POLYM", ReadOldMaterial<&XStyle::polyMaterial_>},
    {"HKLPM", ReadOldMaterial<&XStyle::planeMaterial_>},
    {"SURFM", ReadOldMaterial<&XStyle::surfaceMaterial_>},
};

}  // namespace

bool NativeReader::ReadOldStyleLine(const char *line) {
  for (const OldStyleStep &step : kOldStyleSteps) {
    if (Has(line, step.keyword)) {
      // The values on a keyword line follow the keyword.
      const std::string what = std::string("the style line ") + step.keyword;
      if (!Numbers(line, "wnnn", what.c_str(), false)) return true;
      step.read(*this, scene_.style_, line);
      scene_.style_.NoteMeshReach(f_, meshReach_);
      return true;
    }
  }
  return false;
}

void NativeReader::ReadOldIsoLevels() {
  XStyle &style = scene_.style_;
  style.isoLevels_.clear();
  char line[kLineSize];
  while (NextLine(line) && Numbers(line, "nnnnnnnn", "the isosurface levels (ISURF)", false)) {
    int number = 0, sides, c[3], o1, o2;
    float value;
    int n = std::sscanf(line, "%d %d %f %d %d %d %d %d", &number, &sides, &value, &c[0], &c[1],
                        &c[2], &o1, &o2);
    if (n < 1 || number == 0) break;
    if (number < 0 || n < 8) continue;
    IsoLevel *level = new IsoLevel;
    level->sides_ = sides;
    level->level_ = value;
    for (int k = 0; k < 3; k++) level->colour_[k] = Byte(c[k]);
    level->opacity1_ = Byte(o1);
    level->opacity2_ = Byte(o2);
    style.isoLevels_.add(level);
  }
}

// ---------------------------------------------------------------- the style of 2.9.0 to 2.90.0

namespace {

// The materials of the style of the layouts from 2.9.0 to before 2.90.0, as
// their files hold them all; each ends with its colour line (four numbers)
// and its value line (one number).
const char *const kOldMaterials[] = {"ATOMM", "BONDM", "POLYM", "HKLPM", "SURFM"};
const unsigned kAllOldMaterials = (1u << 5) - 1;

}  // namespace

void NativeReader::TrackOldStyleLine(const char *line) {
  OldMaterials &m = oldMaterials_;
  const char *p = line;
  while (*p == ' ' || *p == '\t') p++;
  // A step begins with its keyword; its lines begin with a number or blank.
  if (std::isalpha(static_cast<unsigned char>(*p))) {
    CloseOldMaterial();
    for (int k = 0; k < 5; k++)
      if (Has(line, kOldMaterials[k])) {
        m.seen |= 1u << k;
        m.open = k;
        m.openLine = LastLine();
        m.lines = 0;
        m.last = m.beforeLast = -1;
        break;
      }
    return;
  }
  if (m.open < 0 || !*p) return;
  int words = 0;
  for (const char *q = p; *q;) {
    while (*q && std::isspace(static_cast<unsigned char>(*q))) q++;
    if (!*q) break;
    words++;
    while (*q && !std::isspace(static_cast<unsigned char>(*q))) q++;
  }
  m.lines++;
  m.beforeLast = m.last;
  m.last = WordsAreNumbers(line, "*") ? words : -1;
}

void NativeReader::CloseOldMaterial() {
  OldMaterials &m = oldMaterials_;
  if (m.open < 0) return;
  if (m.cut < 0 && !(m.lines >= 2 && m.beforeLast == 4 && m.last == 1)) {
    m.cut = m.open;
    m.cutLine = m.openLine;
  }
  m.open = -1;
}

bool NativeReader::OldStyleWhole() {
  // A file of these layouts ends with its style, which holds every material
  // of its form whole: cut inside the style, it lacks one or ends inside
  // one's lines.
  OldMaterials &m = oldMaterials_;
  CloseOldMaterial();
  if (m.cut >= 0) {
    IO::SetLineProblem(m.cutLine, "the material %s of the display style (STYLE) stops before its "
                       "colour and value lines: the file is cut or damaged there.",
                       kOldMaterials[m.cut]);
    return false;
  }
  if (m.seen != kAllOldMaterials) {
    std::string lacking;
    for (int k = 0; k < 5; k++)
      if (!(m.seen & (1u << k))) lacking += std::string(lacking.empty() ? "" : ", ") + kOldMaterials[k];
    IO::SetLineProblem(LastLine(), "the file ends inside the display style (STYLE), before its "
                       "materials %s, which every file of its version holds: the file is cut "
                       "there.", lacking.c_str());
    return false;
  }
  return true;
}
