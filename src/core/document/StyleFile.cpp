// The default style file ("style/default.ini" of the settings folder, shipped
// as "style.ini"): twelve lines of numbers, the default bond specifications
// after "SBOND", and the STYLE block, which runs to the end of the file.
#include <cstdio>
#include <cstring>

#include "core/document/DefaultParam.h"
#include "core/document/Document.h"
#include "core/model/BondRule.h"
#include "core/util/AtomicWrite.h"
#include "core/util/IO.h"
#include "core/util/TextFile.h"

namespace {

const char *const kStyleVersion = "3.3.9";
const int kVersion[3] = {3, 3, 9};
const int kLineSize = 128;

inline unsigned char LowByte(int v) { return static_cast<unsigned char>(v & 0xFF); }

// Reads the next line and scans up to four ints from it into the first
// `stored` bytes of `colour` (low eight bits); the other bytes stay.
void ReadColourLine(FILE *f, unsigned char *colour, int stored) {
  char line[kLineSize];
  get_line(line, sizeof line, f);
  int v[4];
  int n = std::sscanf(line, "%d %d %d %d", &v[0], &v[1], &v[2], &v[3]);
  for (int k = 0; k < n && k < stored; k++) colour[k] = LowByte(v[k]);
}

// The default bond specifications: "number name name min max search
// boundary a b style" lines up to the line numbered 0, as the native file
// writes them. A line that gives no number closes the section too, so that a
// section without its closing line does not swallow the STYLE keyword after
// it.
void ReadBondSpecs(FILE *f, ObjVector<BondSpec> &specs) {
  char line[kLineSize];
  while (more_lines(f)) {
    get_line(line, sizeof line, f);
    BondSpec *spec = BondSpec::FromLine(line, BondSpec::LineForm::CURRENT);
    if (!spec) break;
    spec->flags_ = static_cast<unsigned short>(spec->flags_ | BondSpec::PROVISIONAL);
    specs.add(spec);
  }
}

}  // namespace

bool DefaultParam::load_style(const char *name) {
  char line[kLineSize];
  FILE *f = std::fopen((prefdir + name).c_str(), "r");
  if (f) {
    get_line(line, sizeof line, f);
    char word[kLineSize], version[kLineSize];
    bool current = std::sscanf(line, "%127s %127s", word, version) == 2 &&
                   std::strstr(word, "NORIX_STYLE_VER") &&
                   CheckVersion(version, kVersion[0], kVersion[1], kVersion[2]) == 0;
    if (!current) {
      std::fclose(f);
      f = nullptr;
    }
  }
  if (!f) {
    // The user's file is missing or of another format: the shipped style.
    f = std::fopen((progvar + "style.ini").c_str(), "r");
    if (!f) {
      IO::PrintError("The style file could not be open.\n");
      return false;
    }
    get_line(line, sizeof line, f);
  }

  get_line(line, sizeof line, f);
  std::sscanf(line, "%d %d %d", &bondStyle_, &hbondSecond_, &hbondFirst_);
  get_line(line, sizeof line, f);
  std::sscanf(line, "%hd %f %f", &vectorMark_, &vectorRadius_, &vectorLength_);
  ReadColourLine(f, vectorColour_, 4);
  ReadColourLine(f, formColour_, 4);
  for (auto &colour : styleColours_) ReadColourLine(f, colour, 3);
  get_line(line, sizeof line, f);
  std::sscanf(line, "%f %f %f", &styleFloats_[0], &styleFloats_[1], &styleFloats_[2]);
  get_line(line, sizeof line, f);
  {
    int v[3];
    int n = std::sscanf(line, "%d %d %d", &v[0], &v[1], &v[2]);
    signed char *bytes[3] = {&shapeMark_, &sectionMode_, &textureMode_};
    for (int k = 0; k < n; k++) *bytes[k] = static_cast<signed char>(LowByte(v[k]));
  }
  get_line(line, sizeof line, f);
  std::sscanf(line, "%f %f %f %f %f %f", &isoLevelParam_, &sectionLevels_[0], &sectionLevels_[1],
              &sectionLevels_[2], &textureLevels_[0], &textureLevels_[1]);

  while (more_lines(f)) {
    get_line(line, sizeof line, f);
    if (std::strstr(line, "SBOND")) {
      bondSpecs_.clear();  // the file's section replaces the list
      ReadBondSpecs(f, bondSpecs_);
    } else if (std::strstr(line, "STYLE") || std::strstr(line, "DISPF")) {
      read_style(f);
    }
  }
  std::fclose(f);

  // The default specifications draw with the style's bond values.
  for (unsigned long i = 0; i < bondSpecs_.size(); i++) {
    BondSpec *spec = bondSpecs_[i];
    spec->radius_ = bondRadius_;
    spec->width_ = bondLineWidth_;
    std::memcpy(spec->colour_, bondColour_, sizeof spec->colour_);
  }
  return true;
}

void DefaultParam::save_style(const char *name) {
  AtomicWrite out(prefdir + name);
  FILE *f = out.file();
  if (!f) {
    IO::PrintError("The style file \n%s\ncould not be opened for writing.\n\n%s.\n", name,
                   out.Reason().c_str());
    return;
  }
  std::fprintf(f, "#NORIX_STYLE_VER %s\n", kStyleVersion);
  std::fprintf(f, "%3i %3i %3i\n", bondStyle_, hbondSecond_, hbondFirst_);
  std::fprintf(f, " %i %f %f\n", vectorMark_, vectorRadius_, vectorLength_);
  const unsigned char *colours[6] = {vectorColour_, formColour_, styleColours_[0],
                                     styleColours_[1], styleColours_[2], styleColours_[3]};
  for (const unsigned char *c : colours)
    std::fprintf(f, " %3i %3i %3i %3i\n", c[0], c[1], c[2], c[3]);
  std::fprintf(f, "%6.3f %6.3f %6.3f\n", styleFloats_[0], styleFloats_[1], styleFloats_[2]);
  std::fprintf(f, "%6i %6i %6i\n", shapeMark_, sectionMode_, textureMode_);
  std::fprintf(f, "%6.3f %6.3f %6.3f %6.3f %6.3f %6.3f\n", isoLevelParam_, sectionLevels_[0],
               sectionLevels_[1], sectionLevels_[2], textureLevels_[0], textureLevels_[1]);
  std::fprintf(f, "SBOND\n");
  for (unsigned long i = 0; i < bondSpecs_.size(); i++) {
    const BondSpec &s = *bondSpecs_[i];
    std::fprintf(f, "%3ld %5s %5s %10.5f %10.5f %2i %2i %2i %2i %2i\n", static_cast<long>(i + 1),
                 s.a1_, s.a2_, s.minLength_, s.maxLength_, s.searchMode_, s.boundaryMode_,
                 (s.flags_ & BondSpec::SHOW_POLY) ? 1 : 0, (s.flags_ & BondSpec::BY_LABEL) ? 1 : 0,
                 s.style_);
  }
  std::fprintf(f, "  0 0 0 0\n");
  std::fprintf(f, "\nSTYLE\n");
  write_style(f);
  if (!out.Commit())
    IO::PrintError("The style file \n%s\ncould not be written.\n\n%s.\n", name,
                   out.Reason().c_str());
}
