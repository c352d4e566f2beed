// Sites, displacement parameters and magnetic moments of the CIF reader.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <strings.h>

#include "base/Vec3.h"
#include "core/formats/CifBlock.h"
#include "core/formats/ElementFromLabel.h"
#include "core/model/Crystal.h"
#include "core/model/IsoNotGiven.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"
#include "core/util/KeptDigits.h"
#include "core/util/Utf8.h"

namespace {

bool Contains(const std::string &s, const char *what) { return s.find(what) != std::string::npos; }

// A value as a C string for the label rules, cut to what a label can use.
struct Word {
  explicit Word(std::string_view t) {
    size_t n = t.size() < sizeof buf - 1 ? t.size() : sizeof buf - 1;
    std::memcpy(buf, t.data(), n);
    buf[n] = '\0';
  }
  char buf[64];
};

enum SiteRole { kNone, kLabel, kOccupancy, kX, kY, kZ, kSuX, kSuY, kSuZ, kSymbol, kIso, kModel, kCalcFlag };

// The columns of a displacement loop: the six tensor elements in the order
// the site keeps them (U11 U22 U33 U12 U13 U23), and the site's label.
enum AnisoColumn { kNoAnisoColumn = -1, kU11, kU22, kU33, kU12, kU13, kU23, kAnisoLabel };
// The columns of a moment loop: the components along the three cell axes,
// and the site's label.
enum MomentColumn { kNoMomentColumn = -1, kMomentX, kMomentY, kMomentZ, kMomentLabel };

// The role of a column of the site loop; the first test that a tag passes
// decides. isB is set for an isotropic column in B.
SiteRole SiteColumnRole(const std::string &tag, const CifLoopTagMatch &is, bool &labelSeen, int &isoIsB) {
  if (!labelSeen && is.Is(tag, "_atom_site_label")) {
    labelSeen = true;
    return kLabel;
  }
  if (is.Is(tag, "_atom_site_occupancy")) return kOccupancy;
  static const char *const esd[12] = {"_atom_site_fract_x_esd", "_atom_site_fract_y_esd", "_atom_site_fract_z_esd",
                                      "_atom_site_cartn_x_esd", "_atom_site_cartn_y_esd", "_atom_site_cartn_z_esd",
                                      "_atom_site_fract_x_su",  "_atom_site_fract_y_su",  "_atom_site_fract_z_su",
                                      "_atom_site_cartn_x_su",  "_atom_site_cartn_y_su",  "_atom_site_cartn_z_su"};
  for (int k = 0; k < 12; k++)
    if (is.Is(tag, esd[k])) return static_cast<SiteRole>(kSuX + k % 3);
  static const char *const xyz[6] = {"_atom_site_fract_x", "_atom_site_fract_y",
                                     "_atom_site_fract_z", "_atom_site_cartn_x",
                                     "_atom_site_cartn_y", "_atom_site_cartn_z"};
  if (is.Is(tag, "_atom_site_u_iso_or_equiv_esd") || is.Is(tag, "_atom_site_b_iso_or_equiv_esd"))
    return kNone;
  for (int k = 0; k < 6; k++)
    if (is.Is(tag, xyz[k])) return static_cast<SiteRole>(kX + k % 3);
  if (is.Is(tag, "_atom_site_type_symbol", "_type_symbol")) return kSymbol;
  // The model of a macromolecular entry's ensemble (NMR entries list every
  // model in one loop).
  if (tag == "_atom_site_pdbx_pdb_model_num") return kModel;
  // How the site was found; "dum" marks a dummy site (a ring centroid, a
  // point of the geometry), no atom.
  if (is.Is(tag, "_atom_site_calc_flag")) return kCalcFlag;
  if (is.Is(tag, "_atom_site_u_iso_or_equiv")) {
    isoIsB = 0;
    return kIso;
  }
  if (is.Is(tag, "_atom_site_b_iso_or_equiv")) {
    isoIsB = 1;
    return kIso;
  }
  return kNone;
}


// Ends of a row of the displacement and moment loops in the sloppy files:
// a row without any letter or digit.
bool IsEmptyWord(const CifToken *t) {
  if (!t) return true;
  for (char c : t->text())
    if (std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

// A loop's kind is told by the tags it holds, wherever they stand: a site
// loop may begin with another category's column ("_sm_coordination_number"
// before "_atom_site_label"). The label column names the kind of the rows:
// a loop with the label of one kind alone (_atom_site_label,
// _atom_site_aniso_label, _atom_site_moment_label) is of that kind,
// whatever other columns ride along (_atom_site_calc_flag in a loop of
// displacements), unless it gives coordinates. Otherwise a loop with any
// plain site column is a site loop, even when displacement columns ride
// along; a loop with displacement columns is one of displacements before
// one of moments.
CifLoopKind KindOfCifLoop(const CifLoop &loop) {
  static const std::string_view kSite = "_atom_site_";
  bool siteLabel = false, anisoLabel = false, momentLabel = false, coordinates = false;
  for (const std::string &tag : loop.tags) {
    const size_t at = tag.compare(0, kSite.size(), kSite) == 0 ? 0 : tag.find(kSite);
    if (at == std::string::npos) continue;
    const std::string_view after = std::string_view(tag).substr(at + kSite.size());
    siteLabel = siteLabel || after == "label";
    anisoLabel = anisoLabel || after == "aniso_label";
    momentLabel = momentLabel || after == "moment_label";
    coordinates = coordinates || after.compare(0, 6, "fract_") == 0 || after.compare(0, 6, "cartn_") == 0;
  }
  // Rows with coordinates are sites, whatever their label column is named.
  if (siteLabel + anisoLabel + momentLabel == 1 && !coordinates)
    return siteLabel ? kCifSiteLoop : anisoLabel ? kCifAnisoLoop : kCifMomentLoop;
  bool aniso = false, moment = false;
  for (const std::string &tag : loop.tags) {
    // Any "_atom_site_aniso_" or "_atom_site_moment_" in the tag begins at
    // or after its first "_atom_site_": the one there is looked at
    // directly, the others looked for after it.
    const size_t at = tag.compare(0, kSite.size(), kSite) == 0 ? 0 : tag.find(kSite);
    if (at == std::string::npos) continue;
    const std::string_view after = std::string_view(tag).substr(at + kSite.size());
    const bool a = after.compare(0, 6, "aniso_") == 0 || tag.find("_atom_site_aniso_", at + 1) != std::string::npos;
    const bool m = after.compare(0, 7, "moment_") == 0 || tag.find("_atom_site_moment_", at + 1) != std::string::npos;
    if (!a && !m) return kCifSiteLoop;
    aniso = aniso || a;
    moment = moment || m;
  }
  return aniso ? kCifAnisoLoop : moment ? kCifMomentLoop : kCifOtherLoop;
}

namespace {

// A quoted value of the loop whose closing quote is missing shifts every
// later value of its row into the wrong column: the loop cannot be read.
bool NoteUnclosedQuote(const CifLoop &loop, CifPhaseState &state) {
  for (const CifToken &t : loop.values)
    if (t.unclosed) {
      NoteCifProblem(state,
                     "the loop of " + CifShown(loop.tags[0]) + " holds the value \"" + CifShown(t.text()) +
                         "\", a quoted value whose closing quote is missing.",
                     t.ptr);
      return true;
    }
  return false;
}

// A label or symbol holds text on one line: a control character (a NUL
// byte, a line end of a text field) means a damaged value.
bool IsLineText(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) < 32 && c != '\t') return false;
  return !text.empty();
}

// A row that lacks the value of a column the loop has.
void NoteMissingValue(CifPhaseState &state, const CifLoop &loop, const CifRows &rows, size_t row, size_t col) {
  NoteCifProblem(state,
                 "row " + std::to_string(row + 1) + " of the loop of " + CifShown(loop.tags[0]) + " has no value for " +
                     CifShown(loop.tags[col]) + ".",
                 RowStart(rows, row, loop));
}

// Tells of rows and sites of a label that differ in number.
void NoteUneven(CifPhaseState &state, const CifLoop &loop) {
  const std::vector<std::string> uneven = state.labels.Uneven();
  if (uneven.empty()) return;
  std::string list;
  for (size_t i = 0; i < uneven.size() && i < 8; i++) list += (i ? ", " : "") + uneven[i];
  if (uneven.size() > 8) list += ", ...";
  IO::Printf("Data block %s: the rows of the loop of %s and the sites do not match by label: %s. Each "
             "row goes to the site of its label in order (the second row of a label to the second site of "
             "it); sites without a row keep their values, rows without a site are not used.\n",
             CifShown(state.block).c_str(), CifShown(loop.tags[0]).c_str(), list.c_str());
}

}  // namespace

namespace {

// The columns of a site loop by their roles.
struct SiteColumns {
  std::vector<SiteRole> roles;  // per column
  long of[kCalcFlag + 1];       // the column of each role, -1 for none
  int isoIsB = -1;              // the isotropic column gives B (1), U (0), none (-1)
  bool cartesian = false;       // the coordinates are Cartesian (angstrom)
};

// The role of each column, and the checks that the columns make sites:
// one column per role, all three coordinates and of one kind. False when
// the loop lists no sites (no coordinates) or a problem was noted.
bool FindSiteColumns(const CifLoop &loop, CifPhaseState &state, SiteColumns &columns) {
  const size_t n = loop.tags.size();
  columns.roles.assign(n, kNone);
  for (long &c : columns.of) c = -1;
  bool labelSeen = false;
  const CifLoopTagMatch is(loop.tags);
  for (size_t k = 0; k < n; k++) {
    const SiteRole role = columns.roles[k] = SiteColumnRole(loop.tags[k], is, labelSeen, columns.isoIsB);
    if (role == kNone || role == kLabel || role == kModel || role == kCalcFlag) {
      if (role != kNone) columns.of[role] = static_cast<long>(k);
      continue;
    }
    // Two columns of one role (a tag listed twice, or fractional and
    // Cartesian coordinates together) leave no way to tell which holds.
    if (columns.of[role] >= 0) {
      NoteCifProblem(state,
                     "the loop of " + CifShown(loop.tags[0]) + " has the columns " +
                         CifShown(loop.tags[static_cast<size_t>(columns.of[role])]) + " and " +
                         CifShown(loop.tags[k]) + " for one value.",
                     loop.start);
      return false;
    }
    columns.of[role] = static_cast<long>(k);
  }
  // Without coordinates the loop lists no sites.
  if (columns.of[kX] < 0 && columns.of[kY] < 0 && columns.of[kZ] < 0) return false;
  // Cartesian coordinates (angstrom) or fractional ones, told by the first
  // coordinate column; the three must be of one kind.
  int cartesianColumns = 0, coordinateColumns = 0;
  for (int i = 0; i < 3; i++)
    if (columns.of[kX + i] >= 0) {
      coordinateColumns++;
      if (Contains(loop.tags[static_cast<size_t>(columns.of[kX + i])], "_atom_site_cartn_")) cartesianColumns++;
    }
  if (cartesianColumns != 0 && cartesianColumns != coordinateColumns) {
    NoteCifProblem(state,
                   "the loop of " + CifShown(loop.tags[0]) +
                       " gives some coordinates as fractions of the cell edges and some as Cartesian "
                       "coordinates.",
                   loop.start);
    return false;
  }
  columns.cartesian = cartesianColumns > 0;
  // With some coordinates, all three are needed: a missing one has no value
  // that could stand for it.
  static const char *const kAxisTags[2][3] = {{"_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z"},
                                              {"_atom_site_cartn_x", "_atom_site_cartn_y", "_atom_site_cartn_z"}};
  for (int i = 0; i < 3; i++)
    if (columns.of[kX + i] < 0) {
      NoteCifProblem(state,
                     "the loop of " + CifShown(loop.tags[0]) + " gives coordinates but no column " +
                         kAxisTags[columns.cartesian][i] + ".",
                     loop.start);
      return false;
    }
  return true;
}

// One row of the site loop as it is read into a site.
struct SiteRow {
  const CifLoop &loop;
  const CifRows &rows;
  size_t r;  // 0-based
  XSite &site;
  std::string_view fullLabel;  // before it is cut to the site's field
  bool ownLabel = false;       // the label was made from the symbol
  bool isoGiven = false;
  size_t elementFrom;          // the column the element was taken from, n for none
  bool placeholder = false;    // the type symbol names a species of no known element (X)
  std::string_view mixture;    // a type symbol that names several elements, empty for none
  std::string Where() const { return "row " + std::to_string(r + 1) + " of the loop of " + CifShown(loop.tags[0]); }
};

// A type symbol of a site shared by several elements ("0.648(4)Mn +
// 0.352(4)Fe", "Mn0.5Fe0.5", "Fe2+/Mn3+") holds two or more words of
// letters that begin with a capital, outside brackets (what a bracket holds
// is an uncertainty or a note: "O2-(H2O)" is the oxygen of water). A site
// holds one element: the first part of the symbol gives it and its charge
// (a "+" between the parts is none). The length of that first part, 0 for
// a symbol of one element.
size_t FirstPartOfMixture(std::string_view symbol) {
  int names = 0, depth = 0;
  bool inWord = false;
  size_t end = 0;  // where a blank, "/", "," or ";" after the first name ends its part
  for (size_t i = 0; i < symbol.size(); i++) {
    const unsigned char c = static_cast<unsigned char>(symbol[i]);
    if (c == '(' || c == '[') depth++;
    if ((c == ')' || c == ']') && depth > 0) depth--;
    const bool letter = depth == 0 && std::isalpha(c) != 0;
    if (letter && !inWord && std::isupper(c) && ++names == 2) return end ? end : i;
    if (names == 1 && !end && std::strchr(" \t/,;", c)) end = i;
    inWord = letter;
  }
  return 0;
}

// A label or a type symbol into the site: false when it is no name.
bool TakeSiteName(SiteRow &row, size_t k, SiteRole role, const CifToken &t, CifPhaseState &state) {
  if (!IsLineText(t.text())) {
    NoteCifProblem(state,
                   row.Where() + " has the value \"" + CifShown(t.text()) + "\" for " + CifShown(row.loop.tags[k]) +
                       ", which is no name.",
                   t.ptr);
    return false;
  }
  XSite &site = row.site;
  // A bare "?" or "." gives no label: the site is named as if the file
  // gave none (its type symbol then names it). Quoted, either is a label.
  if (role == kLabel && IsCifNull(t)) return true;
  if (role == kLabel) {
    // A label is written into every file the site goes to, all of them
    // UTF-8: bytes of another encoding cannot be passed on.
    if (!IsUtf8(t.text())) {
      NoteCifProblem(state,
                     "the label \"" + CifShown(t.text()) + "\" (" + row.Where() +
                         ") is not UTF-8 text: its bytes are of another encoding.",
                     t.ptr);
      return false;
    }
    row.fullLabel = t.text();
    row.ownLabel = false;
    Word w(t.text());
    // Cut to the label field between two characters (and said).
    site.SetLabel(w.buf);
    if (!site.symbol_[0]) {
      set_element_from_label(site, w.buf, true);
      row.elementFrom = k;
    }
    return true;
  }
  // A type symbol; an unknown one leaves the one the label gave.
  if (IsCifNull(t)) return true;
  Word w(t.text());
  row.elementFrom = k;
  // The type of a dummy atom, or of a species this system could not name
  // (it writes such species as X): a site without an element.
  row.placeholder = IsPlaceholderSpecies(w.buf);
  row.mixture = std::string_view();
  if (row.placeholder) {
    site.SetSymbol(PlaceholderName(w.buf));
  } else if (const size_t first = FirstPartOfMixture(t.text())) {
    set_element_from_label(site, Word(t.text().substr(0, first)).buf, true);
    row.mixture = t.text();
  } else {
    set_element_from_label(site, w.buf, true);
  }
  if (!site.label_[0]) {
    site.SetLabel(site.symbol_);
    row.ownLabel = true;
  }
  return true;
}

// A number of the row into the site: occupancy, coordinate, its
// uncertainty or the isotropic displacement. False on a value that cannot
// stand (a problem is noted; a value that is no number is noted by
// TakeCifNumber and read on, so that the first problem is the one told).
bool TakeSiteNumber(SiteRow &row, size_t k, SiteRole role, const CifToken &t, CifPhaseState &state) {
  XSite &site = row.site;
  const std::string &tag = row.loop.tags[k];
  float su, v;
  switch (role) {
    case kOccupancy:
      if (!TakeCifNumber(t, v, su, state, tag, row.fullLabel)) return true;
      // No site is filled more than once; refinements leave values a
      // little above 1, which are kept as they stand.
      if (!(v >= 0.0f && v <= 1.1f)) {
        NoteCifProblem(state,
                       "the value of " + CifShown(tag) + " for site " + CifShown(row.fullLabel) + " is " +
                           CifShown(t.text()) + ", not an occupancy (0 to 1).",
                       t.ptr);
        return false;
      }
      site.occupancy_ = v;
      site.occupancyForm_ = ReadForm::Of(t.text(), v);
      return true;
    case kX:
    case kY:
    case kZ:
      // "?" and "." give no position, and no value can stand for one.
      if (IsCifNull(t)) {
        NoteCifProblem(state,
                       row.Where() + " has no value for " + CifShown(tag) + " (\"" + CifShown(t.text()) +
                           "\"): the position of the site is not known.",
                       t.ptr);
        return false;
      }
      TakeCifNumber(t, site.xyz_[role - kX], site.xyzEsd_[role - kX], state, tag, row.fullLabel);
      return true;
    case kSuX:
    case kSuY:
    case kSuZ:
      TakeCifNumber(t, site.xyzEsd_[role - kSuX], su, state, tag, row.fullLabel);
      return true;
    case kIso:
      row.isoGiven = TakeCifNumber(t, site.isoDisp_, su, state, tag, row.fullLabel);
      if (row.isoGiven) site.isoForm_ = ReadForm::Of(t.text(), site.isoDisp_);
      return true;
    default:
      return true;
  }
}

// A row must name its element (by a symbol or a label that begins with
// one), and its letters must begin with an element's symbol (charges,
// numbers and the label text after it are dropped): "Zz" or "Q1" gives
// none. A site of no element is no site.
bool CheckSiteElement(const SiteRow &row, CifPhaseState &state) {
  const XSite &site = row.site;
  const size_t n = row.loop.tags.size();
  if (!site.symbol_[0]) {
    NoteCifProblem(state, row.Where() + " names no element (label \"" + CifShown(row.fullLabel) + "\").",
                   RowStart(row.rows, row.r, row.loop));
    return false;
  }
  if (IsElementOrIsotope(site.symbol_) || row.placeholder) return true;
  const CifToken *from = row.elementFrom < n ? row.rows.at(row.r, row.elementFrom) : nullptr;
  NoteCifProblem(state,
                 "the site " + CifShown(row.fullLabel.empty() ? std::string_view(site.label_) : row.fullLabel) + " (" +
                     row.Where() + ") has the " +
                     (row.elementFrom < n ? CifShown(row.loop.tags[row.elementFrom]) : std::string("label")) + " \"" +
                     CifShown(from ? from->text() : std::string_view(site.label_)) + "\", from which no element follows.",
                 from ? from->ptr : RowStart(row.rows, row.r, row.loop));
  return false;
}

// Reads row r into `site`; false when the row gave a problem.
bool ReadSiteRow(SiteRow &row, const SiteColumns &columns, CifPhaseState &state) {
  const size_t n = row.loop.tags.size();
  for (size_t k = 0; k < n; k++) {
    const SiteRole role = columns.roles[k];
    if (role == kNone) continue;
    const CifToken *t = row.rows.at(row.r, k);
    if (!t) {
      // A short row: the values it lacks are not known.
      NoteMissingValue(state, row.loop, row.rows, row.r, k);
      return false;
    }
    const bool ok = role == kLabel || role == kSymbol ? TakeSiteName(row, k, role, *t, state)
                                                      : TakeSiteNumber(row, k, role, *t, state);
    if (!ok) return false;
  }
  return state.problem.empty() && CheckSiteElement(row, state);
}

}  // namespace

// Sites of mixtures named one by one; more are counted.
constexpr size_t kMixturesShown = 10;

// The calc flag "dum" of a dummy site (a ring centroid, a point of the
// geometry), which is no atom.
bool IsDummyFlag(const CifToken *flag) {
  const std::string_view f = flag ? flag->text() : std::string_view();
  return f.size() == 3 && strncasecmp(f.data(), "dum", 3) == 0;
}

void ReadCifSiteLoop(const CifLoop &loop, Crystal &phase, CifPhaseState &state) {
  SiteColumns columns;
  if (!FindSiteColumns(loop, state, columns)) return;
  state.cartesian = columns.cartesian;
  if (NoteUnclosedQuote(loop, state)) return;
  if (columns.isoIsB >= 0) phase.isoIsB_ = columns.isoIsB;

  const CifRows rows(loop);
  state.labels.Reserve(rows.size());
  phase.sites_.v.reserve(phase.sites_.size() + rows.size());
  // Of an ensemble of models the first is the structure; the rows of the
  // others are counted.
  const CifToken *firstModel = columns.of[kModel] >= 0 && rows.size() > 0
                                   ? rows.at(0, static_cast<size_t>(columns.of[kModel]))
                                   : nullptr;
  long models = firstModel ? 1 : 0;
  size_t leftOut = 0, placeholders = 0, numbered = 0, mixtures = 0;
  // Dummy sites (calc flag "dum") are no atoms: left out, and named.
  std::vector<std::string_view> dummies;
  std::string_view lastModel = firstModel ? firstModel->text() : std::string_view();
  for (size_t r = 0; r < rows.size(); r++) {
    if (firstModel) {
      const CifToken *m = rows.at(r, static_cast<size_t>(columns.of[kModel]));
      if (m && m->text() != lastModel) {
        models++;
        lastModel = m->text();
      }
      if (m && m->text() != firstModel->text()) {
        leftOut++;
        continue;
      }
    }
    if (columns.of[kCalcFlag] >= 0) {
      if (IsDummyFlag(rows.at(r, static_cast<size_t>(columns.of[kCalcFlag])))) {
        const CifToken *label =
            columns.of[kLabel] >= 0 ? rows.at(r, static_cast<size_t>(columns.of[kLabel])) : nullptr;
        dummies.push_back(label ? label->text() : std::string_view("?"));
        continue;
      }
    }
    std::unique_ptr<XSite> site(new XSite);
    SiteRow row{loop, rows, r, *site, std::string_view(), false, false, loop.tags.size(), false, std::string_view()};
    if (!ReadSiteRow(row, columns, state)) return;
    // Without a value ("?", "." or no column) the site keeps the stand-in
    // of its defaults, marked as such.
    if (!row.isoGiven) site->flags_ |= kSiteIsoNotGiven;
    if (row.placeholder) (std::strcmp(site->symbol_, "XX") == 0 ? placeholders : numbered)++;
    // A site of a mixture becomes a site of one element: said for each,
    // with what was taken.
    if (!row.mixture.empty() && ++mixtures <= kMixturesShown) {
      char occupancy[32], charge[40] = "";
      std::snprintf(occupancy, sizeof occupancy, "%g", static_cast<double>(site->occupancy_));
      if (site->charge_ != 0.0f)
        std::snprintf(charge, sizeof charge, " (charge %+g)", static_cast<double>(site->charge_));
      IO::Printf("Data block %s: the type symbol of site %s is \"%s\", a mixture of elements; the site is read "
                 "as %s%s with occupancy %s.\n",
                 CifShown(state.block).c_str(),
                 CifShown(row.fullLabel.empty() ? std::string_view(site->label_) : row.fullLabel).c_str(),
                 CifShown(row.mixture).c_str(), site->symbol_, charge, occupancy);
    }
    if (row.ownLabel)
      state.labels.AddOwn(site->label_);
    else
      state.labels.Add(row.fullLabel);
    phase.sites_.add(site.release());
    state.siteCount++;
  }
  if (mixtures > kMixturesShown)
    IO::Printf("Data block %s: %zu more sites have type symbols of mixtures; each is read as the first element of "
               "its symbol.\n",
               CifShown(state.block).c_str(), mixtures - kMixturesShown);
  if (placeholders > 0)
    IO::Printf("Data block %s: %zu site%s the type X, which names no element: %s XX.\n",
               CifShown(state.block).c_str(), placeholders, placeholders == 1 ? " has" : "s have",
               placeholders == 1 ? "it is named" : "they are named");
  if (numbered > 0)
    IO::Printf("Data block %s: %zu site%s of no known element (types X1 to X9): each type is kept as a species "
               "of its own.\n",
               CifShown(state.block).c_str(), numbered, numbered == 1 ? " is" : "s are");
  if (!dummies.empty()) {
    std::string list;
    for (size_t i = 0; i < dummies.size() && i < kMixturesShown; i++) list += (i ? ", " : "") + CifShown(dummies[i]);
    if (dummies.size() > kMixturesShown) list += " and " + std::to_string(dummies.size() - kMixturesShown) + " more";
    IO::Printf("Data block %s: %s %s %s dummy site%s (_atom_site_calc_flag dum), no atom%s: left out.\n",
               CifShown(state.block).c_str(), dummies.size() == 1 ? "the site" : "the sites", list.c_str(),
               dummies.size() == 1 ? "is a" : "are", dummies.size() == 1 ? "" : "s", dummies.size() == 1 ? "" : "s");
  }
  if (leftOut > 0)
    IO::Printf("Data block %s holds %ld models: the first was read, the other %ld (%zu atom records) were left "
               "out.\n",
               CifShown(state.block).c_str(), models, models - 1, leftOut);
}

void ReadCifAnisoLoop(const CifLoop &loop, Crystal &phase, CifPhaseState &state) {
  static const char *const uTags[6] = {"_atom_site_aniso_u_11", "_atom_site_aniso_u_22",
                                       "_atom_site_aniso_u_33", "_atom_site_aniso_u_12",
                                       "_atom_site_aniso_u_13", "_atom_site_aniso_u_23"};
  static const char *const bTags[6] = {"_atom_site_aniso_b_11", "_atom_site_aniso_b_22",
                                       "_atom_site_aniso_b_33", "_atom_site_aniso_b_12",
                                       "_atom_site_aniso_b_13", "_atom_site_aniso_b_23"};
  const size_t n = loop.tags.size();
  std::vector<AnisoColumn> column(n, kNoAnisoColumn);
  std::vector<char> isB(n, 0);
  bool hasLabel = false;
  long flagColumn = -1;  // the calc flag: the rows of dummy sites are left out
  const CifLoopTagMatch is(loop.tags);
  for (size_t k = 0; k < n; k++) {
    const std::string &tag = loop.tags[k];
    if (is.Is(tag, "_atom_site_calc_flag")) {
      flagColumn = static_cast<long>(k);
      continue;
    }
    if (is.Is(tag, "_atom_site_aniso_label", "_label")) {
      column[k] = kAnisoLabel;
      hasLabel = true;
      continue;
    }
    // Every element's tag holds one of these.
    const bool u = Contains(tag, "_atom_site_aniso_u_"), b = Contains(tag, "_atom_site_aniso_b_");
    for (int e = kU11; e <= kU23 && (u || b); e++) {
      if (u && is.Is(tag, uTags[e])) column[k] = static_cast<AnisoColumn>(e);
      if (b && is.Is(tag, bTags[e])) {
        column[k] = static_cast<AnisoColumn>(e);
        isB[k] = 1;
      }
    }
  }
  if (!hasLabel) {
    NoteCifProblem(state, "the loop of " + CifShown(loop.tags[0]) + " names no site (it has no label column).",
                   loop.start);
    return;
  }
  if (NoteUnclosedQuote(loop, state)) return;
  phase.anisoPresent_ = 1;
  phase.anisoKind_ = 0;
  // B_ij = 8 pi^2 U_ij: values given as B are kept as U.
  const double bToU = 1.0 / kEightPiSquared;

  const CifRows rows(loop);
  for (size_t r = 0; r < rows.size(); r++) {
    float u[6] = {0, 0, 0, 0, 0, 0};
    // Values given as B are kept as U: their written form is lost.
    ReadForm forms[6];
    long site = -1;
    bool any = false;
    for (size_t k = 0; k < n; k++) {
      const CifToken *t = rows.at(r, k);
      if (!IsEmptyWord(t)) any = true;
    }
    if (!any) break;
    if (flagColumn >= 0 && IsDummyFlag(rows.at(r, static_cast<size_t>(flagColumn)))) continue;
    for (size_t k = 0; k < n; k++) {
      const CifToken *t = rows.at(r, k);
      if (column[k] == kNoAnisoColumn) continue;
      if (!t) {
        NoteMissingValue(state, loop, rows, r, k);
        return;
      }
      if (column[k] == kAnisoLabel) {
        // A bare "?" or "." names no site; quoted, the site of that label.
        site = IsCifNull(*t) ? -1 : state.labels.Take(t->text());
      } else {
        float v, su;
        if (TakeCifNumber(*t, v, su, state, loop.tags[k], std::string_view())) {
          u[column[k]] = isB[k] ? static_cast<float>(v * bToU) : v;
          if (!isB[k]) forms[column[k]] = ReadForm::Of(t->text(), v);
        } else if (IsCifNull(*t)) {
          // Unknown, as "?" says: 0 in the sums, "?" again when written.
          forms[column[k]] = ReadForm::NotGiven();
        }
      }
    }
    if (!state.problem.empty()) return;
    if (site < 0) continue;
    XSite &target = *phase.sites_[static_cast<unsigned long>(site)];
    std::memcpy(target.aniso_, u, sizeof u);
    target.anisoForm_.Assign(forms);
  }
  NoteUneven(state, loop);
}

void ReadCifMomentLoop(const CifLoop &loop, Crystal &phase, CifPhaseState &state, Scene &scene) {
  UnitCell &cell = phase.cell_;
  cell.UpdateMatrices();
  const size_t n = loop.tags.size();
  std::vector<MomentColumn> column(n, kNoMomentColumn);
  long flagColumn = -1;  // the calc flag: the rows of dummy sites are left out
  const CifLoopTagMatch is(loop.tags);
  for (size_t k = 0; k < n; k++) {
    const std::string &tag = loop.tags[k];
    if (is.Is(tag, "_atom_site_calc_flag"))
      flagColumn = static_cast<long>(k);
    else if (is.Is(tag, "_atom_site_moment_label"))
      column[k] = kMomentLabel;
    else if (is.Is(tag, "_atom_site_moment_crystalaxis_mx") || is.Is(tag, "_atom_site_moment_crystalaxis_x"))
      column[k] = kMomentX;
    else if (is.Is(tag, "_atom_site_moment_crystalaxis_my") || is.Is(tag, "_atom_site_moment_crystalaxis_y"))
      column[k] = kMomentY;
    else if (is.Is(tag, "_atom_site_moment_crystalaxis_mz") || is.Is(tag, "_atom_site_moment_crystalaxis_z"))
      column[k] = kMomentZ;
  }
  if (NoteUnclosedQuote(loop, state)) return;
  const CifRows rows(loop);
  for (size_t r = 0; r < rows.size(); r++) {
    bool any = false;
    for (size_t k = 0; k < n; k++)
      if (!IsEmptyWord(rows.at(r, k))) any = true;
    if (!any) break;
    if (flagColumn >= 0 && IsDummyFlag(rows.at(r, static_cast<size_t>(flagColumn)))) continue;
    std::unique_ptr<AtomArrow> arrow(new AtomArrow);
    long site = -1;
    for (size_t k = 0; k < n; k++) {
      const CifToken *t = rows.at(r, k);
      if (column[k] == kNoMomentColumn) continue;
      if (!t) {
        NoteMissingValue(state, loop, rows, r, k);
        return;
      }
      if (column[k] == kMomentLabel) {
        // A bare "?" or "." names no site; quoted, the site of that label.
        site = IsCifNull(*t) ? -1 : state.labels.Take(t->text());
      } else {
        float v, su;
        if (TakeCifNumber(*t, v, su, state, loop.tags[k], std::string_view())) arrow->comp_[column[k]] = v;
      }
    }
    if (!state.problem.empty()) return;
    // Components along the axes in Bohr magnetons become fractional.
    for (int i = 0; i < 3; i++)
      if (cell.cellParam_[i] != 0.0f) arrow->comp_[i] /= cell.cellParam_[i];
    if (site >= 0) arrow->siteIds_.push_back(static_cast<int>(site) + 1);
    phase.arrows_.add(arrow.release());
  }
  NoteUneven(state, loop);
  scene.style_.vectorScale_ = static_cast<float>(phase.CalcArrowScale());
}

void CifCartesianToFractional(Crystal &phase, CifPhaseState &state) {
  if (!state.cartesian) return;
  state.cartesian = false;
  UnitCell &cell = phase.cell_;
  // o2c_ takes Cartesian coordinates in the cell's standard orientation to
  // fractional ones.
  cell.UpdateMatrices();
  const MatrixD &m = cell.o2c_;
  for (unsigned long i = 0; i < phase.sites_.size(); i++) {
    XSite &site = *phase.sites_[i];
    double f[3], s[3];
    for (int r = 0; r < 3; r++) {
      f[r] = m(r, 0) * site.xyz_[0] + m(r, 1) * site.xyz_[1] + m(r, 2) * site.xyz_[2];
      s[r] = std::sqrt(m(r, 0) * m(r, 0) * site.xyzEsd_[0] * site.xyzEsd_[0] +
                       m(r, 1) * m(r, 1) * site.xyzEsd_[1] * site.xyzEsd_[1] +
                       m(r, 2) * m(r, 2) * site.xyzEsd_[2] * site.xyzEsd_[2]);
    }
    for (int r = 0; r < 3; r++) {
      site.xyz_[r] = static_cast<float>(f[r]);
      site.xyzEsd_[r] = static_cast<float>(s[r]);
    }
  }
}
