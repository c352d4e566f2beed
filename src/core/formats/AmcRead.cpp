/*
 * Reads a crystal from text whose lines come in a fixed order: title, free text, cell line,
 * optional origin shift, column header, atoms. The stream reader steps through these states, and
 * the header's column layout then decides how each atom line is split into label, coordinates,
 * occupancy and displacement values. After the last line the space group is looked up from the
 * symbol, and a shift that matches the group's second origin is turned into a change of setting.
 * Damaged numbers, unknown columns and incomplete atom lines end the read with -1.
 */
#include "core/util/NumberWords.h"
#include "core/formats/AmcRead.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/math/Matrix4D.h"
#include "core/formats/ElementFromLabel.h"
#include "core/formats/SpgLookup.h"
#include "core/formats/SpgSymbol.h"
#include "core/formats/StructureText.h"
#include "core/model/Crystal.h"
#include "core/model/IsoNotGiven.h"
#include "core/model/SpaceGroup.h"
#include "core/model/XSite.h"
#include "core/scene/Scene.h"
#include "core/util/FileHandle.h"
#include "core/util/IO.h"
#include "core/util/TextFile.h"
#include "core/util/TextSource.h"

namespace {

// Absolute tolerance for comparing matrix elements and the cell lengths of R groups.
const double kEps = 1.1920928955078125e-7;

// The order is that of the AMC_ column constants, which index this table. Atom lines hand out
// their words in this order too, so moving an entry changes which value goes where.
const char *const kNames[AMC_COLUMNS] = {
    "atom",   "x",      "y",      "z",      "occ",    "Biso",   "Uiso",
    "B(1,1)", "B(2,2)", "B(3,3)", "B(1,2)", "B(1,3)", "B(2,3)",
    "U(1,1)", "U(2,2)", "U(3,3)", "U(1,2)", "U(1,3)", "U(2,3)",
};
// From the start of a name to its last character.
const short kEnd[AMC_COLUMNS] = {3, 0, 0, 0, 2, 3, 3, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5};

bool IsComment(const char *line) {
  if (line[0] == '#') return true;
  // A line without a letter or digit, such as a blank one or a row of dashes, counts as a comment.
  // The cast keeps bytes above 127 from reaching isalnum as negative values.
  for (const char *p = line; *p; p++)
    if (std::isalnum(static_cast<unsigned char>(*p))) return false;
  return true;
}

std::vector<std::string> Split(const std::string &line, const char *separators) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    // Runs of separators are skipped as one, so no empty word is produced.
    i = line.find_first_not_of(separators, i);
    if (i == std::string::npos) break;
    size_t e = line.find_first_of(separators, i);
    if (e == std::string::npos) e = line.size();
    out.push_back(line.substr(i, e - i));
    i = e;
  }
  return out;
}

// The whole word is one finite number.
bool WholeNumber(const std::string &word, double &v) {
  // The bound keeps the value within float range, since the cell parameters are stored as floats.
  return ReadNumberWord(word.data(), word.size(), v) && std::isfinite(v) && std::fabs(v) < 3e38;
}

// A word of digits with an optional sign.
bool IsIntegerWord(const std::string &w, bool sign) {
  const size_t b = sign && !w.empty() && (w[0] == '+' || w[0] == '-') ? 1 : 0;
  // At least one digit must follow the sign, so "+" alone fails.
  return w.size() > b && w.find_first_not_of("0123456789", b) == std::string::npos;
}

// "1/4" as the quotient of two integers, anything else as a plain decimal
// number; false (value unchanged) when the word gives no finite value or
// holds more than the number ("0x1p0", "0.5abc", "1/4x").
bool Coordinate(const std::string &word, float &value) {
  double v;
  const size_t slash = word.find('/');
  if (slash != std::string::npos) {
    if (!IsIntegerWord(word.substr(0, slash), true) || !IsIntegerWord(word.substr(slash + 1), false))
      return false;
    long num = 0, den = 0;
    const std::string top = word.substr(0, slash), bottom = word.substr(slash + 1);
    if (!ReadIntegerWord(top.data(), top.size(), num)) return false;
    const bool two = ReadIntegerWord(bottom.data(), bottom.size(), den);
    // Both parts are converted before dividing, so "1/4" gives 0.25; an integer division would
    // give 0.
    v = (two && den != 0) ? static_cast<double>(num) / static_cast<double>(den) : static_cast<double>(num);
  } else {
    if (!IsNumberWord(word.data(), word.size())) return false;
    double x[1];
    if (structtext::ScanNumbers(word.c_str(), x, 1) != 1) return false;
    v = x[0];
  }
  // Checked before the cast, because a larger double may not fit in a float.
  if (!std::isfinite(v) || std::fabs(v) > 3e38) return false;
  value = static_cast<float>(v);
  return true;
}

bool Identity(const MatrixD &m) {
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++)
      if (std::fabs(m(i, j) - (i == j ? 1.0 : 0.0)) > kEps) return false;
  return true;
}

bool HasTwoOrigins(int number) {
  for (int n : spgr_orig_choice)
    if (n == number) return true;
  return false;
}

// A file whose origin shift is the shift from origin choice 1 to origin
// choice 2 of its group is in origin choice 2.
void CheckOriginChoice(UnitCell &cell) {
  // The test needs a group listed with two origins and a tabulated setting after the current one;
  // otherwise the shift stays as it was read.
  if (!HasTwoOrigins(cell.spgNumber_) || !UnitCell::tableSetting(cell.spgNumber_, cell.setting_ + 1))
    return;
  // The change of cell between the two settings, from the tabulated cell.
  MatrixDD saved = cell.fromStd_;
  // The file's matrix is set aside and the identity put in its place while the change of cell is
  // computed.
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) cell.fromStd_(i, j) = i == j ? 1.0 : 0.0;
  Matrix4D A, B;
  cell.CalcTransformMatrix(A, B, cell.setting_ + 1);
  bool same = true;
  for (int i = 0; i < 4 && same; i++)
    for (int j = 0; j < 4 && same; j++) {
      double t = 0.0;
      // The sum runs over the first index of both matrices, so A enters transposed. One differing
      // element out of the sixteen is enough to reject the match.
      for (int k = 0; k < 4; k++) t += A(k, i) * B(k, j);
      if (std::fabs(saved(i, j) - t) > kEps) same = false;
    }
  // On a match the new setting stands for the shift and fromStd_ is not restored, or the shift
  // would be given twice. Otherwise the file's matrix comes back.
  if (same) {
    cell.setting_ += 1;
  } else {
    cell.fromStd_ = saved;
  }
}

}  // namespace

// Records which columns the header names and where each name ends, for use by parseAMCatomLine. It
// must run before the first atom line is parsed.
bool parseAMCcolumns(Crystal &phase, const std::string &header, AMCColumns &columns) {
  const std::vector<std::string> words = Split(header, " \t\r\n");
  for (int c = 0; c < AMC_COLUMNS; c++) {
    columns.present[c] = 0;
    columns.position[c] = 0;
    for (const std::string &w : words)
      if (w.find(kNames[c]) != std::string::npos) columns.present[c] = 1;
    // The position is that of the name's last character: "occ" starting at index 30 gives 32. The
    // limit keeps the sum within a short.
    const size_t at = header.find(kNames[c]);
    if (at != std::string::npos && at + static_cast<size_t>(kEnd[c]) < 32000)
      columns.position[c] = static_cast<short>(at + static_cast<size_t>(kEnd[c]));
  }
  // With both columns present, Biso decides because it is tested last; with neither, the flag
  // stays as it was.
  if (columns.present[AMC_UISO]) phase.isoIsB_ = 0;
  if (columns.present[AMC_BISO]) phase.isoIsB_ = 1;
  // A word that names no column would take the values under it away from
  // the columns that follow, or leave them unread.
  for (const std::string &w : words) {
    bool known = false;
    for (int c = 0; c < AMC_COLUMNS && !known; c++) known = w.find(kNames[c]) != std::string::npos;
    if (!known) return false;
  }
  return true;
}

// Walks the columns in table order and gives each present one the next unused word. The site may
// be partly filled when this returns false, so the caller must discard it.
bool parseAMCatomLine(const std::string &line, const AMCColumns &columns, XSite &site) {
  const std::vector<std::string> words = Split(line, " \t\r\n");
  size_t w = 0;
  bool read = true;
  int given = 0;  // of the label and x, y, z
  // Without the column, or with a blank under it, the file gives no value.
  site.flags_ |= kSiteIsoNotGiven;
  for (int c = 0; c < AMC_COLUMNS; c++) {
    if (!columns.present[c]) continue;
    // The label and x, y, z take their words without a look at the position. From occupancy on, a
    // blank under the column's last character means no value, and the word is left for the next
    // column. With "occ" ending at index 32 and a blank there, the next word goes to Biso if that
    // column is present.
    if (c >= AMC_OCC) {
      const size_t p = static_cast<size_t>(columns.position[c] < 0 ? 0 : columns.position[c]);
      if (line.size() <= p) break;
      if (line[p] == ' ' || line[p] == '\t') continue;
    }
    if (w >= words.size()) break;
    const std::string &word = words[w++];
    if (c <= AMC_Z) given++;
    switch (c) {
      case AMC_ATOM:
        site.SetLabel(word.c_str());
        set_element_from_label(site, word.c_str(), true);
        break;
      case AMC_X:
      case AMC_Y:
      case AMC_Z:
        // Coordinate stands first in the expression so that it still runs after an earlier value
        // has failed.
        read = Coordinate(word, site.xyz_[c - AMC_X]) && read;
        break;
      case AMC_OCC:
        read = Coordinate(word, site.occupancy_) && read;
        break;
      case AMC_BISO:
      case AMC_UISO:
        read = Coordinate(word, site.isoDisp_) && read;
        site.flags_ &= static_cast<unsigned short>(~kSiteIsoNotGiven);
        break;
      default:
        // B and U columns share the six slots: B(1,2) lies three places after B(1,1) and U(1,2)
        // nine, and both go to slot 3.
        read = Coordinate(word, site.aniso_[(c - AMC_B11) % 6]) && read;
        break;
    }
  }
  int named = 0;
  for (int c = AMC_ATOM; c <= AMC_Z; c++) named += columns.present[c] ? 1 : 0;
  // Only columns named in the header are demanded. With atom, x, y and z named, "Si 0 0" gives
  // three of four and is refused.
  return read && given == named;
}

int readAMCstream(FILE *file, Scene &scene) {
  Crystal &phase = structtext::PhaseAt(scene, 0);
  UnitCell &cell = phase.cell_;
  // The state only moves forward, so a line is judged by what has been read before it.
  enum { TITLE, TEXT, SHIFT, HEADER, ATOMS } state = TITLE;
  AMCColumns columns;
  char buf[256];
  while (more_lines(file)) {
    get_line(buf, sizeof buf, file);
    if (IsComment(buf)) continue;
    const std::string line(buf);
    switch (state) {
      case TITLE:
        phase.title_ = line;
        state = TEXT;
        break;
      case TEXT: {
        std::vector<std::string> words = Split(line, " ,\t\r\n");
        double p[6];
        // The cell line has exactly seven words, six numbers and a symbol without blanks, as in
        // "5.43 5.43 5.43 90 90 90 Fd3m". Other lines here are kept as comment text, apart from
        // damaged cell lines.
        bool cellLine = words.size() == 7;
        for (int k = 0; k < 6 && cellLine; k++) cellLine = WholeNumber(words[static_cast<size_t>(k)], p[k]);
        if (!cellLine && words.size() == 7) {
          // Six words that all start numbers, one of them no plain decimal
          // ("0x1p2", "5.4x"), are a damaged cell line, not text.
          int damaged = -1;
          bool numbers = true;
          for (int k = 0; k < 6; k++) {
            const std::string &w = words[static_cast<size_t>(k)];
            if (IsDamagedNumber(w.data(), w.size()) && damaged < 0) damaged = k;
            numbers = numbers && (IsNumberWord(w.data(), w.size()) ||
                                  IsDamagedNumber(w.data(), w.size()));
          }
          if (numbers && damaged >= 0) {
            IO::SetLineProblem(LastLineNumber(file), "cell value %d \"%s\" is no plain decimal number.",
                               damaged + 1, words[static_cast<size_t>(damaged)].c_str());
            return -1;
          }
        }
        if (!cellLine) {
          scene.comment_ += line + "\n";
          break;
        }
        for (int k = 0; k < 6; k++) cell.cellParam_[k] = static_cast<float>(p[k]);
        std::vector<char> compact(words[6].begin(), words[6].end());
        compact.push_back('\0');
        get_space_group_for_AMC(compact.data(), cell.spgName_, sizeof cell.spgName_);
        const float *c = cell.cellParam_;
        // An R group with three equal lengths gets setting 2 before the group is looked up; the
        // angles are not tested.
        if (cell.spgName_[0] == 'R' && std::fabs(c[0] - c[1]) <= kEps && std::fabs(c[1] - c[2]) <= kEps)
          cell.setting_ = 2;
        state = SHIFT;
        break;
      }
      case SHIFT: {
        double t[3];
        const std::vector<std::string> words = Split(line, " ,\t\r\n");
        // This comes before the count below, so that a damaged shift is reported as such and not
        // mistaken for a column header.
        for (size_t k = 0; k < 3 && k < words.size(); k++)
          if (IsDamagedNumber(words[k].data(), words[k].size())) {
            IO::SetLineProblem(LastLineNumber(file), "origin shift value %zu \"%s\" is no plain decimal number.",
                               k + 1, words[k].c_str());
            return -1;
          }
        // Blanks, tabs or commas separate the values of the line, as they
        // do the words of the cell line.
        int shift = 0;
        while (shift < 3 && static_cast<size_t>(shift) < words.size() &&
               ReadNumberWord(words[shift].data(), words[shift].size(), t[shift]) && std::isfinite(t[shift]) &&
               std::fabs(t[shift]) <= 3.4e38)
          shift++;
        if (shift == 3) {
          // The shift fills the translation column of the matrix. Without a shift line this step
          // is skipped, and the identity test after the loop looks at the matrix as it stood.
          for (int k = 0; k < 3; k++) cell.fromStd_(k, 3) = t[k];
          state = HEADER;
          break;
        }
      }
      // A line that is no origin shift is the column header.
      // fall through
      case HEADER:
        if (!parseAMCcolumns(phase, line, columns)) {
          IO::SetLineProblem(LastLineNumber(file), "the column header \"%.60s\" names a column that is not known.",
                             buf);
          return -1;
        }
        phase.anisoKind_ = columns.present[AMC_B11] ? 1 : 0;
        state = ATOMS;
        break;
      case ATOMS: {
        // The unique_ptr frees the site if the line is refused; release() hands a good one to the
        // list.
        std::unique_ptr<XSite> site(new XSite);
        if (!parseAMCatomLine(line, columns, *site)) {
          IO::SetLineProblem(LastLineNumber(file),
                             "the atom line \"%.40s\" does not give its label, x, y and z, or holds a value that "
                             "is no finite number.",
                             buf);
          return -1;
        }
        phase.sites_.add(site.release());
        break;
      }
    }
  }
  phase.anisoPresent_ = 0;
  for (unsigned long i = 0; i < phase.sites_.size(); i++) {
    const float *u = phase.sites_[i]->aniso_;
    // One site with all three diagonal terms nonzero is enough to set the flag for the phase.
    if (u[0] != 0.0f && u[1] != 0.0f && u[2] != 0.0f) phase.anisoPresent_ = 1;
  }
  // A file without a cell line holds no structure.
  if (state == TITLE || state == TEXT) return -1;
  // The lookup has to precede CheckOriginChoice, which works from the cell's group number and
  // setting.
  if (LookUpSpaceGroup(cell, cell.spgName_, false) <= 0) return -1;
  if (Identity(cell.fromStd_)) return 0;
  CheckOriginChoice(cell);
  return 0;
}

int readAMCfile(const std::string &path, Scene &scene) {
  return ReadFromPath(path, [&](FILE *file) { return readAMCstream(file, scene); });
}
