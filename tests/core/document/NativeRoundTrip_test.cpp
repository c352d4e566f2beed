// Everything the native writer writes comes back when the file is opened
// again. The table below follows the writer block by block (phase blocks,
// object blocks, generated-object states, 2D sections, atom types, view,
// powder source, display style); the scene is filled so that every field of
// the table is away from the value a new scene holds, saved, reopened and
// compared field by field. A field the writer drops, or the reader passes
// over, makes the comparison of that field fail by its name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/commands/ExportData.h"
#include "core/diffraction/DataSet.h"
#include "core/diffraction/ExpCond.h"
#include "core/document/DefaultParam.h"
#include "core/document/Document.h"
#include "core/document/NativeFile.h"
#include "core/document/ReadFile.h"
#include "core/document/ReadingTest.h"
#include "core/model/Crystal.h"
#include "core/model/Element.h"
#include "core/model/IsoNotGiven.h"
#include "core/model/SpaceGroup.h"
#include "core/model/SpaceGroupTestUtil.h"
#include "core/scene/Scene.h"
#include "core/scene/VolumeLoad.h"
#include "core/volume/Resample.h"
#include "support/FileText.h"
#include "support/NativeText.h"
#include "support/OutputCapture.h"
#include "support/ShippedElements.h"
#include "support/TempDir.h"
#include "support/WordsAgree.h"

namespace {

// Phase 0: a group in a setting other than the standard one, sites with a
// known, an anisotropic and an unknown displacement value.
const char kPhaseCif[] =
    "data_x\n_cell_length_a 5.1\n_cell_length_b 8.2\n_cell_length_c 7.3\n"
    "_cell_angle_alpha 90\n_cell_angle_beta 101.5\n_cell_angle_gamma 90\n"
    "_symmetry_space_group_name_H-M 'P 1 21/n 1'\n"
    "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
    "_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n_atom_site_occupancy\n"
    "Fe1 Fe 0.125 0.25 0.375 0.0125 1\n"
    "O1 O 0.3125 0.0625 0.1875 0.025 0.8125\n"
    "O2 O 0.4375 0.5625 0.6875 ? 1\n"
    "loop_\n_atom_site_aniso_label\n_atom_site_aniso_U_11\n_atom_site_aniso_U_22\n"
    "_atom_site_aniso_U_33\n_atom_site_aniso_U_12\n_atom_site_aniso_U_13\n_atom_site_aniso_U_23\n"
    "Fe1 0.01 0.02 0.03 0.001 0.002 0.003\n";

// The structure phase 3 imports.
const char kImportedCif[] =
    "data_NaCl\n_cell_length_a 5.64\n_cell_length_b 5.64\n_cell_length_c 5.64\n"
    "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
    "_symmetry_space_group_name_H-M 'F m -3 m'\n"
    "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
    "_atom_site_fract_y\n_atom_site_fract_z\nNa1 Na 0 0 0\nCl1 Cl 0.5 0.5 0.5\n";

// Values joined by blanks; numbers with six significant digits, no more
// than the file keeps of any value the table holds.
struct Text {
  std::string s;
  // Appends one value and returns the same object, so calls chain. The blank goes in only when
  // text is already there: a first empty string leaves no trace, but a later one still adds its
  // blank, so "O1" followed by "" gives "O1 ". Both scenes are rendered by the same code, so such
  // blanks cancel out in the comparison.
  template <class V>
  Text &operator<<(const V &v) {
    if (!s.empty()) s += ' ';
    // The branch is chosen at compile time from the field's type. Six significant digits hide
    // rounding in the file's last digits: 0.70931712 and 0.709317 both give "0.709317". A field
    // that must be compared more coarsely is formatted by its own getter before it comes here.
    if constexpr (std::is_floating_point_v<V>) {
      char b[40];
      std::snprintf(b, sizeof b, "%.6g", static_cast<double>(v));
      s += b;
    } else if constexpr (std::is_integral_v<V>) {
      // Character types count as integral, so colour bytes and flags print as numbers, and a char
      // prints as its code: a letter 'a' comes out as 97. A bool prints as 0 or 1.
      s += std::to_string(static_cast<long long>(v));
    } else {
      // Whatever is left must convert to std::string, such as a char array or the string made by
      // All. A null pointer must not be passed here, and an enum would not compile.
      s += std::string(v);
    }
    return *this;
  }
};

// Joins the first n elements with Text. Only a pointer arrives, so n is not checked against the
// array: it has to match the declared length of the field, for example 3 for a position and 4 for
// a colour with its fourth byte.
template <class V>
std::string All(const V *v, int n) {
  Text t;
  for (int i = 0; i < n; i++) t << v[i];
  return t.s;
}

// Prints the upper left block of rows by cols elements, row after row. The format must take
// exactly one double, and a result longer than 39 characters would be cut. Callers pass "%.4f"
// where a value is recomputed and six digits would be too strict.
std::string Matrix(const MatrixD &m, int rows, int cols, const char *format = "%.6g") {
  std::string out;
  for (int r = 0; r < rows; r++)
    for (int c = 0; c < cols; c++) {
      char b[40];
      std::snprintf(b, sizeof b, format, m(r, c));
      out += (out.empty() ? "" : " ") + std::string(b);
    }
  return out;
}

// List entries that a scene does not have read as new ones.
template <class T>
const T &At(const ObjVector<T> &list, unsigned long i) {
  // One default object for each type T, made at the first call and kept until the program ends,
  // because the reference taken here is not given back. Getters may therefore hold a reference to
  // it as they do to a real list entry. It must not be changed, since later calls for the same
  // type return the same object.
  static T *none = [] {
    T *t = new T;
    t->AddRef();
    return t;
  }();
  // An index past the end yields the default entry, so a getter can be run on an empty scene and
  // on a reopened one that lost entries. The loss then shows as a named field that differs, not as
  // a read outside the list.
  return i < list.size() ? *list[i] : *none;
}

const Crystal &Phase(const Scene &s, unsigned long k) {
  // The same device for phases, made with the constructor argument FillStructure uses for the
  // phases it adds. The new scene that the test compares against has nowhere near the five phases
  // of the table, and its missing ones read as this empty one.
  static Crystal *none = [] {
    Crystal *c = new Crystal(3);
    c->AddRef();
    return c;
  }();
  return k < s.phases_.size() ? *s.phases_[k] : *none;
}

// One character per generated object: its label and shown bits.
template <class T>
std::string States(const ObjVector<T> &list, unsigned label, unsigned shown) {
  // The code is 'a' plus 1 for the label bit plus 2 for the shown bit: 'a' neither, 'b' labelled,
  // 'c' shown, 'd' both. A mask of 0 switches its part off, so faces give 'a' or 'b' and bonds 'a'
  // or 'c'. The length of the string is the number of objects, so a lost object shows as well as a
  // changed state, and the order of the list matters.
  std::string out;
  for (unsigned long i = 0; i < list.size(); i++) {
    const unsigned f = list[i]->flags_;
    out += static_cast<char>('a' + ((f & label) ? 1 : 0) + ((f & shown) ? 2 : 0));
  }
  return out;
}

using Getter = std::function<std::string(const Scene &)>;
using FieldList = std::vector<std::pair<std::string, Getter>>;

// The phase read from the CIF plus the four that FillStructure adds. The test requires exactly
// this number after reopening, so a phase added to the filling needs this count raised too.
const int kPhases = 5;
const int kSitesShown = 3;  // sites of every phase in the table

// The fields save_data writes, in the order it writes them.
FieldList WrittenFields() {
  FieldList f;
  // The helper refers to the local list and is used only while this function runs. The getters
  // outlive the function, which is why each of them captures what it needs by value.
  auto add = [&f](const std::string &name, Getter g) { f.emplace_back(name, std::move(g)); };
  add("comment", [](const Scene &s) { return s.comment_; });

  // The phase number goes into each name, so a failure tells which phase lost the field. The test
  // later replaces the digits of a name by "#" and treats the fields of all phases as one kind, so
  // a field needs a changed value in at least one phase, not in each.
  for (unsigned long k = 0; k < kPhases; k++) {
    const std::string p = "phase " + std::to_string(k) + " ";
    // P and C find the phase anew in whichever scene they are given, so one getter serves the
    // filled, the new and the reopened scene. They hold k by value and are copied into the
    // getters, because the loop variable is gone when those run.
    auto P = [k](const Scene &s) -> const Crystal & { return Phase(s, k); };
    auto C = [k](const Scene &s) -> const UnitCell & { return Phase(s, k).cell_; };
    // Phase line, title and imports.
    add(p + "lattice id", [C](const Scene &s) { return std::to_string(C(s).latticeId_); });
    add(p + "magnetic", [C](const Scene &s) { return std::to_string(C(s).isMagnetic()); });
    add(p + "title", [P](const Scene &s) { return P(s).title_; });
    // Imports are compared for phase 3 alone, the one phase that FillStructure gives an imported
    // structure, a grid and a texture. The index here and the order in which the phases are added
    // there have to stay in step.
    if (k == 3) {
      add(p + "imported structure", [P](const Scene &s) { return P(s).importPath_; });
      add(p + "grid refinement",
          [P](const Scene &s) { return std::to_string(P(s).densityResolution_); });
      add(p + "volumetric files", [P](const Scene &s) {
        std::string out;
        for (const std::string &e : P(s).densityImports_) out += e + ";";
        return out;
      });
      add(p + "texture files", [P](const Scene &s) {
        std::string out;
        for (const std::string &e : P(s).textureImports_) out += e + ";";
        return out;
      });
      add(p + "grid intervals", [P](const Scene &s) {
        // A phase without a grid has a null pointer here and gives an empty text, so a grid that
        // was not read again differs from the expected intervals and no null is followed.
        const VolData *g = P(s).volData_.get();
        return g ? All(g->n_, 3) : std::string();
      });
    }
    if (k == 0) add(p + "ORFFE file", [P](const Scene &s) { return P(s).orffePath_; });
    // GROUP, PSPGR, SYMOP, TRANM.
    add(p + "group", [C](const Scene &s) {
      // The temporary Text lives until the end of the statement, and the lambda returns a
      // std::string by value, so the text is copied out in time.
      return (Text() << C(s).spgNumber_ << C(s).setting_ << C(s).spgName_).s;
    });
    if (k == 2)
      add(p + "parent group", [C](const Scene &s) {
        return (Text() << C(s).parentSpgNumber_ << C(s).parentSpgName_).s;
      });
    add(p + "operators", [C](const Scene &s) {
      // Each operator ends with ";", so a missing, added or reordered one changes the text. All
      // four rows are compared, the last included.
      std::string out;
      for (unsigned long i = 0; i < C(s).ops_.size(); i++) out += Matrix(*C(s).ops_[i], 4, 4) + ";";
      return out;
    });
    add(p + "centrosymmetry", [C](const Scene &s) { return std::to_string(C(s).centro_); });
    add(p + "change of basis", [C](const Scene &s) { return Matrix(C(s).fromStd_, 3, 4); });
    // Only the number of translations is compared here, not their components.
    add(p + "centring translations",
        [C](const Scene &s) { return std::to_string(C(s).extraTrans_.size()); });
    // LTRANSL, LORIENT, LMATRIX.
    add(p + "layer translation", [C](const Scene &s) {
      return (Text() << C(s).layerTransRef_ << All(C(s).layerPoint_, 3)
                     << All(C(s).layerTarget_, 3))
          .s;
    });
    add(p + "layer orientation", [C](const Scene &s) {
      // Only the low four bits of the flags are compared. The phases set 0xA and 0x3, so different
      // bits are on in the two, and exchanging the flags of the phases would be noticed.
      const UnitCell &c = C(s);
      return (Text() << c.layerOrientRef_ << (c.layerOrientFlags_ & 0xF) << All(c.layerAxis_, 3)
                     << All(c.layerRefAxis_, 3) << All(c.layerUp_, 3) << All(c.layerRefUp_, 3))
          .s;
    });
    // The build derives the matrix from the two orientations; the file
    // keeps six decimals of it, four are compared.
    add(p + "layer matrix", [P](const Scene &s) {
      // The origin is added behind the sixteen matrix elements with the same four decimals. The
      // words "layer matrix" in this name are searched for by the test, which compares these
      // fields before the build: renaming the field here without changing the search would compare
      // it after the build instead.
      char o[80];
      std::snprintf(o, sizeof o, " %.4f %.4f %.4f", P(s).layerOrigin_[0], P(s).layerOrigin_[1],
                    P(s).layerOrigin_[2]);
      return Matrix(P(s).layerMatrix_, 4, 4, "%.4f") + o;
    });
    // CELLP, STRUC, THERI, THERT, THERM (not for the imported phase).
    add(p + "cell",
        [C](const Scene &s) { return All(C(s).cellParam_, 6) + " / " + All(C(s).cellEsd_, 6); });
    // Compared by itself because At hides a missing site behind a default one: a lost site whose
    // looked-at values happen to be defaults would pass the other comparisons.
    add(p + "site count", [P](const Scene &s) { return std::to_string(P(s).sites_.size()); });
    add(p + "displacement kinds", [P](const Scene &s) {
      return (Text() << P(s).isoIsB_ << P(s).anisoPresent_ << P(s).anisoKind_).s;
    });
    // The imported structure has two sites, Na1 and Cl1, while the other phases have three. A
    // larger count here would compare default sites with each other and prove nothing.
    const int sites = k == 3 ? 2 : kSitesShown;
    for (unsigned long i = 0; i < static_cast<unsigned long>(sites); i++) {
      const std::string q = p + "site " + std::to_string(i + 1) + " ";
      auto S = [P, i](const Scene &s) -> const XSite & { return At(P(s).sites_, i); };
      add(q + "names", [S](const Scene &s) { return (Text() << S(s).symbol_ << S(s).label_).s; });
      add(q + "occupancy", [S](const Scene &s) { return (Text() << S(s).occupancy_).s; });
      add(q + "position", [S](const Scene &s) { return All(S(s).xyz_, 3); });
      add(q + "position uncertainties", [S](const Scene &s) { return All(S(s).xyzEsd_, 3); });
      add(q + "charge", [S](const Scene &s) { return (Text() << S(s).charge_).s; });
      add(q + "multiplicity and Wyckoff letter",
          [S](const Scene &s) { return (Text() << S(s).multiplicity_ << S(s).wyckoff_).s; });
      add(q + "site symmetry", [S](const Scene &s) { return std::string(S(s).siteSymmetry_); });
      add(q + "isotropic displacement", [S](const Scene &s) {
        // Five decimals: a site with anisotropic values gets the equivalent
        // value from them, which the file keeps to five decimals.
        char b[40];
        std::snprintf(b, sizeof b, "%.5f", S(s).isoDisp_);
        // When the flag says that no value was given, the number behind it is left out of the
        // comparison. A site that comes back with a number where the source had none still fails,
        // since "unknown" then meets a figure.
        return (S(s).flags_ & kSiteIsoNotGiven) ? std::string("unknown") : std::string(b);
      });
      add(q + "anisotropic displacement", [S](const Scene &s) { return All(S(s).aniso_, 6); });
      // SITET.
      add(q + "look", [S](const Scene &s) {
        const XSite &x = S(s);
        // Of the site's flags only the label bit is compared, turned into 0 or 1, so other bits
        // that a build or a read may set do not disturb the result. The flag for a missing
        // displacement value has its own field above.
        return (Text() << x.radius_ << All(x.colour_, 3) << All(x.polyColour_, 4)
                       << ((x.flags_ & XSite::LABEL_SHOWN) ? 1 : 0))
            .s;
      });
    }
    // Fields added below this line exist for phase 0 only; one that should be compared in each
    // phase belongs above it.
    if (k != 0) continue;
    // The object blocks, filled for phase 0.
    for (unsigned long i = 0; i < 2; i++) {
      const std::string q = p + "form " + std::to_string(i + 1) + " ";
      auto F = [P, i](const Scene &s) -> const Form & { return At(P(s).forms_, i); };
      add(q + "plane", [F](const Scene &s) {
        return All(F(s).hkl_, 3) + " " + Text().operator<<(F(s).dist_).s;
      });
      add(q + "colour", [F](const Scene &s) { return All(F(s).colour_, 4); });
      add(q + "flags", [F](const Scene &s) {
        return std::to_string(F(s).flags_ & (HKLPlane::EQUIVALENTS | HKLPlane::LABEL_SHOWN));
      });
    }
    add(p + "shape colour", [P](const Scene &s) { return All(P(s).formColour_, 4); });
    add(p + "drawing range", [P](const Scene &s) { return All(P(s).range_, 6); });
    for (unsigned long i = 0; i < 2; i++)
      add(p + "cutoff plane " + std::to_string(i + 1), [P, i](const Scene &s) {
        const Slice &c = At(P(s).cutPlanes_, i);
        return (Text() << All(c.hkl_, 3) << c.dist_ << (c.flags_ & HKLPlane::EQUIVALENTS)).s;
      });
    for (unsigned long i = 0; i < 2; i++)
      add(p + "bond rule " + std::to_string(i + 1), [P, i](const Scene &s) {
        const BondSpec &b = At(P(s).bondSpecs_, i);
        // The mask keeps just the polyhedron and by-label bits. FillStructure also sets ALWAYS,
        // which is therefore not compared.
        return (Text() << b.a1_ << b.a2_ << b.minLength_ << b.maxLength_ << b.searchMode_
                       << b.boundaryMode_ << (b.flags_ & (BondSpec::SHOW_POLY | BondSpec::BY_LABEL))
                       << b.style_ << b.radius_ << b.width_ << All(b.colour_, 3))
            .s;
      });
    for (unsigned long i = 0; i < 2; i++)
      add(p + "vector " + std::to_string(i + 1), [P, i](const Scene &s) {
        const AtomArrow &a = At(P(s).arrows_, i);
        // The file holds the components in angstrom along the axes.
        const float *abc = P(s).cell_.cellParam_;
        char comp[80];
        // The components are compared as lengths, since the reader has to divide by the cell edge
        // again and the last digits of the fraction may move. With a = 5.1 the component 0.25
        // gives 1.27500. A cell edge that came back wrong would show here as well as in the cell
        // field.
        std::snprintf(comp, sizeof comp, "%.5f %.5f %.5f", a.comp_[0] * abc[0], a.comp_[1] * abc[1],
                      a.comp_[2] * abc[2]);
        Text t;
        t << comp << (a.flags_ & (AtomArrow::POLAR | 3)) << a.radius_ << All(a.colour_, 4)
          << "sites";
        // The words "sites" and "atoms" stand between two lists of varying length. Without them a
        // number that moved from the end of one list to the start of the other would give the same
        // text.
        for (int site : a.siteIds_) t << site;
        t << "atoms";
        for (unsigned long r = 0; r < a.atomRows_.rows(); r++) t << All(a.atomRows_.row(r), 5);
        return t.s;
      });
    for (unsigned long i = 0; i < 2; i++)
      add(p + "lattice plane " + std::to_string(i + 1), [P, i](const Scene &s) {
        const Slice &c = At(P(s).planes_, i);
        return (Text() << All(c.hkl_, 3) << c.dist_ << All(c.colour_, 4)
                       << (c.flags_ & HKLPlane::EQUIVALENTS))
            .s;
      });
    // LBLAT, LBLSP, DLATM, DLBND, DLPLY.
    add(p + "atom states",
        [P](const Scene &s) { return States(P(s).atoms_, XAtom::LABEL_SHOWN, XAtom::SHOWN); });
    add(p + "face labels",
        [P](const Scene &s) { return States(P(s).faces_, HKLPlane::LABEL_SHOWN, 0); });
    add(p + "bond states", [P](const Scene &s) { return States(P(s).bonds_, 0, Bond::SHOWN); });
    add(p + "polyhedron states",
        [P](const Scene &s) { return States(P(s).polyhedra_, 0, Polyhedron::SHOWN); });
  }

  // PLN2D, under the phase each section names.
  for (unsigned long i = 0; i < 2; i++) {
    const std::string q = "2D section " + std::to_string(i + 1) + " ";
    // Sections are taken by their place in the document's list. They are filled with the one of
    // phase 2 first, so the comparison also demands that this order survives a file that groups
    // them by phase.
    auto Sl = [i](const Scene &s) -> const Slice & { return At(s.slices_, i); };
    add(q + "plane", [Sl](const Scene &s) {
      return (Text() << All(Sl(s).hkl_, 3) << Sl(s).dist_ << All(Sl(s).colour_, 4)).s;
    });
    add(q + "settings", [Sl](const Scene &s) {
      static SliceProp none;
      // A section without properties reads as one with default properties, which keeps the getter
      // usable on a new scene and on a section whose properties were not read.
      const SliceProp &p = Sl(s).props_.get() ? *Sl(s).props_ : none;
      Text t;
      t << p.phase_ << p.distance2_ << p.displayFlags_ << p.contourFlags_ << p.mode_
        << All(p.displayValues2_, 2) << p.contourStep_ << p.contourMin_ << p.contourMax_
        << p.factor_ << p.base_ << All(p.decades_, 2) << p.levelsPerDecade_
        << All(p.displayValues3_, 3) << p.displayValue_ << All(p.boxOrVectors_, 6)
        << All(p.centre_, 3) << All(p.displayValues4_, 4) << All(p.colours_, 12)
        << Matrix(p.view_, 4, 4);
      return t.s;
    });
  }

  // ATOMT, SCENE, HBOND, POWDW.
  for (unsigned long i = 0; i < 2; i++)
    add("atom type " + std::to_string(i + 1), [i](const Scene &s) {
      // Unlike At, a missing atom type gives an empty text, which cannot be mistaken for an entry
      // that has default values.
      if (i >= s.atomTypes_.size()) return std::string();
      const Element &e = *s.atomTypes_[i];
      return (Text() << e.symbol_ << e.radius_ << All(e.colour_, 3) << All(e.polyColour_, 4)).s;
    });
  add("view", [](const Scene &s) {
    return (Text() << Matrix(s.view_, 4, 4) << All(s.translation_, 2) << s.viewSpare_ << s.zoom_).s;
  });
  add("hydrogen-bond values",
      [](const Scene &s) { return (Text() << s.style_.hbondFirst_ << s.style_.hbondSecond_).s; });
  add("powder source", [](const Scene &s) {
    // Both the list and the conditions of its first entry may be absent, as in a new scene; either
    // case gives an empty text. The loop below runs over the wavelengths and takes the intensity
    // at the same index, so the intensities must be at least as many.
    if (s.dataSets_.empty() || !s.dataSets_[0]->expCond_.get()) return std::string();
    const ExpCond &c = *s.dataSets_[0]->expCond_;
    Text t;
    for (size_t i = 0; i < c.wavelengths_.size(); i++) t << c.wavelengths_[i] << c.intensities_[i];
    return t.s;
  });

  // STYLE.
  auto St = [](const Scene &s) -> const XStyle & { return s.style_; };
  // The bits compared, as one mask. FillStyle sets all of them except HideNonBonding, which checks
  // that a bit left off also stays off. The field prints a single number, so on a failure the
  // difference of the two numbers has to be split into bits to find the one lost.
  const unsigned kCarriedBits = XStyle::ShowModel | XStyle::DotSurface | XStyle::ShowIsosurfaces |
                                XStyle::ColourBySecondGrid | XStyle::ShowSections |
                                XStyle::ShowShape | XStyle::ShowEllipsoids |
                                XStyle::ScaleIsotropicByUiso | XStyle::HideNonBonding |
                                XStyle::DepthCueing | XStyle::Perspective | XStyle::LabelSiteNames |
                                XStyle::MarkEnantiomorphs | XStyle::LightingOff;
  add("style display bits",
      [St, kCarriedBits](const Scene &s) { return std::to_string(St(s).flags_ & kCarriedBits); });
  add("style switches", [St](const Scene &s) {
    const XStyle &y = St(s);
    return (Text() << y.modelKind_ << y.surfaceFlags_ << y.sectionFlags_ << y.shapeMode_
                   << y.radiiType_ << y.bondStyle_ << y.polyhedronStyle_ << y.vectorScale_
                   << y.compassMode_)
        .s;
  });
  add("style shape edges", [St](const Scene &s) {
    return (Text() << St(s).shapeEdgeMode_ << St(s).shapeEdgeWidth_
                   << All(St(s).shapeEdgeColour_, 3))
        .s;
  });
  add("style atoms", [St](const Scene &s) {
    const XStyle &y = St(s);
    return (Text() << y.sphereStacks_ << y.sphereSlices_ << y.principalEllipses_
                   << y.ellipsoidProbability_ << y.outlineWidth_)
        .s;
  });
  add("style bonds", [St](const Scene &s) {
    const XStyle &y = St(s);
    return (Text() << y.cylinderStacks_ << y.cylinderSlices_ << y.bondRadius_ << y.bondLineWidth_
                   << All(y.bondColour_, 3))
        .s;
  });
  add("style polyhedra", [St](const Scene &s) {
    return (Text() << All(St(s).polyColour_, 4) << St(s).polyEdgeMode_ << St(s).polyEdgeWidth_).s;
  });
  add("style isosurface levels", [St](const Scene &s) {
    Text t;
    // Every level is listed and closed by ";", so their number is part of the comparison. The
    // first one set by FillStyle reads "1 0.03125 41 42 43 61 71 ;".
    for (unsigned long i = 0; i < St(s).isoLevels_.size(); i++) {
      const IsoLevel &l = *St(s).isoLevels_[i];
      t << l.sides_ << l.level_ << All(l.colour_, 3) << l.opacity1_ << l.opacity2_ << ";";
    }
    return t.s;
  });
  add("style texture and section ranges", [St](const Scene &s) {
    const XStyle &y = St(s);
    return (Text() << y.textureMode_ << All(y.textureLevels_, 2) << y.sectionMode_
                   << All(y.sectionLevels_, 3))
        .s;
  });
  add("style lattice planes", [St](const Scene &s) {
    return (Text() << All(St(s).planeColour_, 4) << St(s).planeEdgeMode_ << St(s).planeEdgeWidth_)
        .s;
  });
  add("style unit cell", [St](const Scene &s) {
    const XStyle &y = St(s);
    return (Text() << y.cellLineStyle_ << y.cellMode_ << y.cellLineWidth_ << All(y.cellColour_, 3))
        .s;
  });
  add("style labels, projection, background, fog", [St](const Scene &s) {
    const XStyle &y = St(s);
    return (Text() << y.labelSize_ << y.labelOffsetZ_ << y.perspectiveDepth_
                   << All(y.background_, 3) << y.fogStart_ << y.fogEnd_)
        .s;
  });
  for (int i = 0; i < 4; i++)
    add("style light " + std::to_string(i), [St, i](const Scene &s) {
      const Light &l = St(s).lights_[i];
      return (Text() << All(l.matrix_, 16) << All(l.position_, 4) << All(l.direction_, 3)
                     << All(l.ambient_, 4) << All(l.diffuse_, 4) << All(l.specular_, 4))
          .s;
    });
  // Pointers to members let one loop make the six getters. The numbers in the field names follow
  // this order, so material 4 in a failure is the surface material.
  const XStyle::Material XStyle::*materials[6] = {
      &XStyle::atomMaterial_,    &XStyle::bondMaterial_,  &XStyle::polyMaterial_,
      &XStyle::surfaceMaterial_, &XStyle::shapeMaterial_, &XStyle::planeMaterial_};
  for (int i = 0; i < 6; i++) {
    // Copied out of the array so that the getter holds the pointer itself: the array is local and
    // gone once the list is returned.
    const XStyle::Material XStyle::*m = materials[i];
    add("style material " + std::to_string(i + 1), [St, m](const Scene &s) {
      const XStyle::Material &x = St(s).*m;
      return (Text() << All(x.specular_, 4) << x.shininess_).s;
    });
  }
  return f;
}

// Gives a site a look of its own from a seed. For seed 3 the radius is 0.875, the colour 31 32 33
// and the polyhedron colour 63 to 66, and the label is shown because 3 is odd. An even seed leaves
// the label bit as it was. From seed 13 on the polyhedron colour passes 255 and wraps: 20 * 13 + 3
// = 263 becomes 7. The phases use separate seeds, so a look that lands on the wrong site is
// noticed.
void SetLook(XSite &s, int seed) {
  s.radius_ = 0.5f + 0.125f * seed;
  for (int k = 0; k < 3; k++) s.colour_[k] = static_cast<unsigned char>(10 * seed + k + 1);
  for (int k = 0; k < 4; k++) s.polyColour_[k] = static_cast<unsigned char>(20 * seed + k + 3);
  if (seed % 2) s.flags_ |= XSite::LABEL_SHOWN;
}

// Returns a new site that no list holds yet; the caller must add it to a phase. Fields not named
// here keep the values of a new site until the filling loops set them.
XSite *NewSite(const char *symbol, const char *label, float x, float y, float z) {
  XSite *s = new XSite;
  s->SetSymbol(symbol);
  s->SetLabel(label);
  s->xyz_[0] = x, s->xyz_[1] = y, s->xyz_[2] = z;
  return s;
}

// Fills the upper three rows, the rotation with the translation in the last column. The fourth row
// stays as a new Matrix4D has it, and the operator field compares that row too.
Matrix4D *Operator(const double rows[3][4]) {
  Matrix4D *m = new Matrix4D;
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 4; c++) (*m)(r, c) = rows[r][c];
  return m;
}

// Sets every field of the table away from a new scene's value. The values
// have no more digits than the file keeps of them.
void FillStructure(Scene &scene, const std::string &folder) {
  // Block keywords inside the comment and the title check that the reader takes them as text and
  // does not start a block at them.
  scene.comment_ = "first line\nsecond line, with STRUC and CRYSTAL in it\n";
  Crystal &p = *scene.phases_[0];
  p.title_ = "Fe oxide, a title with TITLE and SBOND in it";
  p.orffePath_ = folder + "/orffe/out.lis";
  const float esd[6] = {0.002f, 0.003f, 0.004f, 0.0f, 0.05f, 0.0f};
  std::memcpy(p.cell_.cellEsd_, esd, sizeof esd);
  p.anisoKind_ = 2;
  // Uncertainties, charges and looks differ from site to site: the first site gets 0.0001, 0.0002,
  // 0.0003 and the third 0.0003, 0.0004, 0.0005. Values that slip by a row or a column are
  // therefore found. The seeds 1 to 3 leave the second site without a label.
  for (unsigned long i = 0; i < p.sites_.size(); i++) {
    XSite &s = *p.sites_[i];
    s.charge_ = i == 0 ? 2.5f : -1.25f;
    for (int k = 0; k < 3; k++) s.xyzEsd_[k] = 0.0001f * static_cast<float>(i + k + 1);
    SetLook(s, static_cast<int>(i) + 1);
  }
  UnitCell &c = p.cell_;
  c.layerTransRef_ = 0;
  c.layerPoint_[0] = 0.25f, c.layerPoint_[1] = 0.5f, c.layerPoint_[2] = 0.125f;
  c.layerTarget_[0] = 1.5f, c.layerTarget_[1] = -0.5f, c.layerTarget_[2] = 2.25f;
  // Phase 0 takes itself as its reference. This is the case for which the test compares the layer
  // matrix as read, since a build starts from the placement already there.
  c.layerOrientRef_ = 0;
  c.layerOrientFlags_ = 0xA;
  c.layerAxis_[0] = 1, c.layerAxis_[1] = 1, c.layerAxis_[2] = 0;
  c.layerUp_[0] = 0, c.layerUp_[1] = 0, c.layerUp_[2] = 1;
  c.layerRefAxis_[0] = 0, c.layerRefAxis_[1] = 1, c.layerRefAxis_[2] = 0;
  c.layerRefUp_[0] = 1, c.layerRefUp_[1] = 0, c.layerRefUp_[2] = 0;
  p.layerOrigin_[0] = 0.5f, p.layerOrigin_[1] = -1.25f, p.layerOrigin_[2] = 2.0f;

  for (int i = 0; i < 2; i++) {
    Form *f = new Form;
    f->hkl_[0] = 1, f->hkl_[1] = i, f->hkl_[2] = -1;
    f->dist_ = 2.5 + i;
    for (int k = 0; k < 4; k++) f->colour_[k] = static_cast<unsigned char>(30 + 10 * i + k);
    f->flags_ = i == 0 ? (HKLPlane::EQUIVALENTS | HKLPlane::LABEL_SHOWN) : HKLPlane::EQUIVALENTS;
    p.forms_.add(f);
  }
  const unsigned char formColour[4] = {9, 8, 7, 6};
  std::memcpy(p.formColour_, formColour, 4);
  const float range[6] = {-0.5f, 1.5f, -0.25f, 1.25f, 0.125f, 1.75f};
  std::memcpy(p.range_, range, sizeof range);
  for (int i = 0; i < 2; i++) {
    Slice *cut = new Slice;
    cut->hkl_[0] = 1, cut->hkl_[1] = 1, cut->hkl_[2] = i;
    cut->dist_ = 12.5 + i;
    cut->flags_ = i == 0 ? HKLPlane::EQUIVALENTS : 0;
    p.cutPlanes_.add(cut);
  }
  // The getters look at the first two rules, so any that the phase already has must go before
  // these are added.
  p.bondSpecs_.clear();
  for (int i = 0; i < 2; i++) {
    BondSpec *b = new BondSpec;
    // The first rule joins atom types and asks for polyhedra, the second joins single sites by
    // label. Their ranges are 0.5 to 4.25 and 1.5 to 3.25. FillGenerated needs at least two bonds
    // and two polyhedra from the build, so narrower ranges can make its checks fail.
    BondSpec::SetName(b->a1_, i == 0 ? "Fe" : "Fe1");
    BondSpec::SetName(b->a2_, i == 0 ? "O" : "O2");
    b->minLength_ = 0.5f + i;
    b->maxLength_ = 4.25f - i;
    b->searchMode_ = i;
    b->boundaryMode_ = 1 - i;
    b->flags_ = BondSpec::ALWAYS | (i == 0 ? BondSpec::SHOW_POLY : BondSpec::BY_LABEL);
    b->style_ = static_cast<unsigned char>(1 + 2 * i);
    b->radius_ = 0.125f + 0.25f * i;
    b->width_ = 2.5f + i;
    for (int k = 0; k < 3; k++) b->colour_[k] = static_cast<unsigned char>(40 + 10 * i + k);
    p.bondSpecs_.add(b);
  }
  for (int i = 0; i < 2; i++) {
    AtomArrow *a = new AtomArrow;
    a->comp_[0] = 0.25f, a->comp_[1] = -0.125f * i, a->comp_[2] = 0.5f;
    a->flags_ = static_cast<unsigned short>((i == 0 ? AtomArrow::POLAR : 0) | (2 - i));
    a->radius_ = 0.25f + 0.125f * i;
    for (int k = 0; k < 3; k++) a->colour_[k] = static_cast<unsigned char>(60 + 10 * i + k);
    a->siteIds_.push_back(1 + i);
    // Each row has five integers, the number the vector getter reads from it. The first differs
    // between the two vectors, so exchanged rows are seen.
    const int row[5] = {2 + i, 3, 0, 1, -1};
    a->atomRows_.add(row);
    p.arrows_.add(a);
  }
  for (int i = 0; i < 2; i++) {
    Slice *plane = new Slice;
    plane->hkl_[0] = 1, plane->hkl_[1] = -1, plane->hkl_[2] = 2 + i;
    plane->dist_ = 0.5 + 1.25 * i;
    for (int k = 0; k < 4; k++) plane->colour_[k] = static_cast<unsigned char>(70 + 10 * i + k);
    plane->flags_ = i == 1 ? HKLPlane::EQUIVALENTS : 0;
    p.planes_.add(plane);
  }

  // Phase 1: a molecule, in Cartesian coordinates.
  Crystal *molecule = new Crystal(3);
  molecule->cell_.latticeId_ = -1;
  molecule->title_ = "water";
  molecule->sites_.add(NewSite("O", "O9", 0.0f, 0.0f, 0.125f));
  molecule->sites_.add(NewSite("H", "H9", 0.75f, 0.0f, -0.5f));
  molecule->sites_.add(NewSite("H", "H8", -0.75f, 0.0f, -0.5f));
  molecule->isoIsB_ = 0;
  for (unsigned long i = 0; i < molecule->sites_.size(); i++) {
    XSite &s = *molecule->sites_[i];
    s.occupancy_ = 0.5f;
    s.isoDisp_ = 0.0625f;
    s.charge_ = i == 0 ? -2.0f : 1.0f;
    s.xyzEsd_[1] = 0.0005f;
    SetLook(s, static_cast<int>(i) + 4);
  }
  scene.phases_.add(molecule);

  // Phase 2: a magnetic setting of group 14, sites without displacement
  // values, placed relative to phase 0.
  Crystal *magnetic = new Crystal(3);
  magnetic->title_ = "magnetic";
  UnitCell &m = magnetic->cell_;
  m.setMagnetic(true);
  // The table is indexed by the group number minus one, so entry 13 belongs to group 14.
  m.setSpgNumber(14, nSpgSetting[13] + 3);
  m.parentSpgNumber_ = 14;
  std::snprintf(m.parentSpgName_, sizeof m.parentSpgName_, "P 1 21/c 1");
  const float mcell[6] = {4.5f, 5.5f, 6.5f, 90.0f, 95.25f, 90.0f};
  std::memcpy(m.cellParam_, mcell, sizeof mcell);
  m.cellEsd_[1] = 0.001f;
  m.layerTransRef_ = 0;
  m.layerTarget_[0] = 0.5f;
  m.layerOrientRef_ = 0;
  m.layerOrientFlags_ = 0x3;
  m.layerAxis_[0] = 0, m.layerAxis_[1] = 0, m.layerAxis_[2] = 1;
  m.layerUp_[0] = 1, m.layerUp_[1] = 0, m.layerUp_[2] = 0;
  magnetic->sites_.add(NewSite("Mn", "Mn1", 0.0f, 0.0f, 0.0f));
  magnetic->sites_.add(NewSite("O", "O5", 0.25f, 0.125f, 0.375f));
  magnetic->sites_.add(NewSite("O", "O6", 0.125f, 0.375f, 0.25f));
  for (unsigned long i = 0; i < magnetic->sites_.size(); i++) {
    XSite &s = *magnetic->sites_[i];
    // These sites carry no displacement value, so their field must read "unknown" after reopening.
    // They stand beside phases with U values and with B values, which shows that the flag stays
    // with its own phase.
    s.flags_ |= kSiteIsoNotGiven;
    s.occupancy_ = 0.75f;
    s.charge_ = 0.5f;
    s.xyzEsd_[2] = 0.002f;
    SetLook(s, static_cast<int>(i) + 7);
  }
  scene.phases_.add(magnetic);

  // Phase 3: an imported structure with a grid and a texture.
  Scene *source = new Scene(1);
  // The source scene is held by this one reference while its structure is copied, and released
  // once the copy is made. Its pointer must not be used after the release.
  source->AddRef();
  const std::string cif = folder + "/import/NaCl.cif";
  source->filePath_ = cif;
  EXPECT_EQ(ReadFile(*source), 0);
  Crystal *imported = new Crystal(3);
  imported->title_ = "imported";
  EXPECT_TRUE(imported->CopyStructure(*source->phases_[0], false));
  // The saved phase refers to the structure by this path, so the CIF has to stay in the test's
  // folder until the native file has been opened again.
  imported->importPath_ = cif;
  Object::Release(source);
  // The phase must be in the list before the grid and the texture are read, because those calls
  // name it by its index, 3. That index is right only while the molecule and the magnetic phase
  // are added first.
  scene.phases_.add(imported);
  const std::string cube = NORIX_TEST_DATA_DIR "volume/grids/field.cube";
  const int code = check_format(cube.c_str());
  EXPECT_EQ(read_density_data(code, "x+2.5 " + cube, scene, 3, false), 0);
  EXPECT_EQ(read_texture_data(code, "/-4 " + cube, scene, 3), 0);
  EXPECT_EQ(Change_Resolution(*imported, 1, 2, 0), 1);
  for (unsigned long i = 0; i < imported->sites_.size(); i++)
    SetLook(*imported->sites_[i], static_cast<int>(i) + 10);

  // Phase 4: operators of its own, a B value and beta tensors.
  Crystal *custom = new Crystal(3);
  custom->title_ = "custom operators";
  UnitCell &u = custom->cell_;
  u.latticeId_ = 0;
  u.spgNumber_ = 2;
  u.setting_ = 1;
  std::snprintf(u.spgName_, sizeof u.spgName_, "Custom");
  const double identity[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  // Maps (x, y, z) to (1/2 - x, y + 1/2, -z): the site Si1 at (0.125, 0.25, 0.0625) goes to
  // (0.375, 0.75, -0.0625). The signs and halves make a transposed or shifted matrix visible in
  // the operator field.
  const double screw[3][4] = {{-1, 0, 0, 0.5}, {0, 1, 0, 0.5}, {0, 0, -1, 0}};
  u.ops_.add(Operator(identity));
  u.ops_.add(Operator(screw));
  // A change of basis that doubles the cell, with its centring.
  const double basis[3][3] = {{1, 0, -1}, {0, 1, 0}, {1, 0, 1}};
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) u.fromStd_(r, c) = basis[r][c];
  u.fromStd_(1, 3) = 0.5;
  // Takes the finished change of basis, so it has to come after the loop and the shift above; the
  // centring field later compares how many translations it found.
  u.SearchCentering(u.fromStd_, u.extraTrans_, u.extraTransStd_);
  const float ucell[6] = {3.5f, 4.25f, 5.0f, 90.0f, 100.5f, 90.0f};
  std::memcpy(u.cellParam_, ucell, sizeof ucell);
  custom->sites_.add(NewSite("Si", "Si1", 0.125f, 0.25f, 0.0625f));
  custom->sites_.add(NewSite("O", "O7", 0.375f, 0.125f, 0.5f));
  custom->sites_.add(NewSite("O", "O8", 0.75f, 0.625f, 0.875f));
  custom->isoIsB_ = 1;
  custom->anisoPresent_ = 1;
  custom->anisoKind_ = 1;
  for (unsigned long i = 0; i < custom->sites_.size(); i++) {
    XSite &s = *custom->sites_[i];
    // The values run 0.75, 1, 1.25 and the tensors start at 0.00125, 0.0025 and 0.00375, one step
    // further for each site, so neither can be taken for those of a neighbour.
    s.isoDisp_ = 0.75f + 0.25f * static_cast<float>(i);
    for (int k = 0; k < 6; k++) s.aniso_[k] = 0.00125f * static_cast<float>(k + 1 + i);
    s.charge_ = -0.5f;
    s.occupancy_ = 0.9375f;
    s.xyzEsd_[0] = 0.003f;
    SetLook(s, static_cast<int>(i) + 13);
  }
  scene.phases_.add(custom);

  // Two sections of the 2D window, of phases 2 and 0: the file lists them
  // under their phases, the document in the order they were made.
  for (int i = 0; i < 2; i++) {
    Slice *s = new Slice;
    s->hkl_[0] = 1, s->hkl_[1] = 1 + i, s->hkl_[2] = 0;
    s->dist_ = 1.5 + i;
    for (int k = 0; k < 4; k++) s->colour_[k] = static_cast<unsigned char>(90 + 10 * i + k);
    SliceProp *q = new SliceProp;
    // Gives 2 for the first section and 0 for the second, the reverse of the phase order in the
    // file.
    q->phase_ = 2 - 2 * i;
    q->distance2_ = 2.5 + i;
    q->displayFlags_ = static_cast<signed char>(-1 - i);
    q->contourFlags_ = static_cast<unsigned char>(0xE4 + i);
    q->mode_ = static_cast<unsigned char>(5 + i);
    q->displayValues2_[0] = 0.75f, q->displayValues2_[1] = -0.25f * (i + 1);
    q->contourStep_ = 0.2f, q->contourMin_ = 0.1f, q->contourMax_ = 2.0f + i;
    q->factor_ = 0.5f, q->base_ = 2.0f + i;
    q->decades_[0] = -2, q->decades_[1] = 3 + i, q->levelsPerDecade_ = 4 + i;
    q->displayValues3_[0] = 1.5f, q->displayValues3_[1] = 2.25f, q->displayValues3_[2] = 3.0f + i;
    q->displayValue_ = 2.5f + i;
    const float box[6] = {1, -1, 0.5f, 0, 0.25f, 1};
    std::copy(box, box + 6, q->boxOrVectors_);
    q->centre_[0] = 0.25, q->centre_[1] = 0.5 + i, q->centre_[2] = -0.125;
    for (int k = 0; k < 4; k++) q->displayValues4_[k] = 0.125f * static_cast<float>(k + 1 + i);
    for (int k = 0; k < 12; k++) q->colours_[k] = static_cast<unsigned char>(100 + 10 * k + i);
    // 0.6 and 0.8 form an exact rotation, since 0.36 + 0.64 = 1, and have one decimal each, so
    // writing them to the file loses nothing. Arbitrary angles would bring rounding into the
    // comparison.
    q->view_(0, 0) = 0.6, q->view_(0, 1) = -0.8, q->view_(1, 0) = 0.8, q->view_(1, 1) = 0.6;
    q->view_(2, 3) = 0.5 * (i + 1);
    s->props_.set(q);
    scene.slices_.add(s);
  }

  // The view, the hydrogen-bond values and the powder source.
  MatrixD &v = scene.view_;
  v(0, 0) = 0.6, v(0, 2) = -0.8, v(2, 0) = 0.8, v(2, 2) = 0.6, v(1, 3) = 0.25;
  scene.translation_[0] = 1.5f, scene.translation_[1] = -2.25f;
  scene.viewSpare_ = 0.125f;
  scene.zoom_ = 1.75f;
  scene.style_.hbondFirst_ = 3;
  scene.style_.hbondSecond_ = 4;
  DataSet *powder = new DataSet;
  // The conditions have to be created before the wavelengths are set, as the lines below follow
  // that pointer. Wavelengths and intensities are given in equal number, because the getter pairs
  // them by index.
  powder->CreateExpCond(0);
  powder->CreateObsData(0);
  powder->expCond_->wavelengths_ = {0.709317, 0.713607};
  powder->expCond_->intensities_ = {1.0, 0.5};
  scene.dataSets_.add(powder);
}

void FillStyle(XStyle &y) {
  // The flags are assigned as a whole, so a bit not listed is cleared, whatever the style held
  // before. HideNonBonding is left out on purpose of the mask in WrittenFields, which then expects
  // it to be off.
  y.flags_ = XStyle::ShowModel | XStyle::DotSurface | XStyle::ShowIsosurfaces |
             XStyle::ColourBySecondGrid | XStyle::ShowSections | XStyle::ShowShape |
             XStyle::ShowEllipsoids | XStyle::ScaleIsotropicByUiso | XStyle::DepthCueing |
             XStyle::Perspective | XStyle::LabelSiteNames | XStyle::MarkEnantiomorphs |
             XStyle::LightingOff;
  y.modelKind_ = 2;
  y.surfaceFlags_ = 1;
  y.sectionFlags_ = 24;
  y.shapeMode_ = 2;
  y.radiiType_ = 1;
  y.bondStyle_ = 3;
  y.polyhedronStyle_ = 2;
  y.vectorScale_ = 1.375f;
  y.compassMode_ = 2;
  y.shapeEdgeMode_ = 1;
  y.shapeEdgeWidth_ = 2.5f;
  for (int k = 0; k < 3; k++) y.shapeEdgeColour_[k] = static_cast<unsigned char>(11 + k);
  y.sphereStacks_ = 13, y.sphereSlices_ = 17, y.principalEllipses_ = 1;
  y.ellipsoidProbability_ = 75, y.outlineWidth_ = 1.5f;
  y.cylinderStacks_ = 3, y.cylinderSlices_ = 9, y.bondRadius_ = 0.175f, y.bondLineWidth_ = 1.25f;
  for (int k = 0; k < 3; k++) y.bondColour_[k] = static_cast<unsigned char>(21 + k);
  for (int k = 0; k < 4; k++) y.polyColour_[k] = static_cast<unsigned char>(31 + k);
  y.polyEdgeMode_ = 1, y.polyEdgeWidth_ = 0.625f;
  // The getter prints the complete list, so the levels are replaced and exactly two remain.
  y.isoLevels_.clear();
  for (int i = 0; i < 2; i++) {
    IsoLevel *l = new IsoLevel;
    l->sides_ = 1 + i;
    l->level_ = 0.03125f * (i + 1);
    for (int k = 0; k < 3; k++) l->colour_[k] = static_cast<unsigned char>(41 + 10 * i + k);
    l->opacity1_ = static_cast<unsigned char>(61 + i),
    l->opacity2_ = static_cast<unsigned char>(71 + i);
    y.isoLevels_.add(l);
  }
  y.textureMode_ = -2, y.textureLevels_[0] = -0.5f, y.textureLevels_[1] = 4.25f;
  y.sectionMode_ = 3;
  y.sectionLevels_[0] = 0.125f, y.sectionLevels_[1] = -1.5f, y.sectionLevels_[2] = 6.75f;
  for (int k = 0; k < 4; k++) y.planeColour_[k] = static_cast<unsigned char>(81 + k);
  y.planeEdgeMode_ = 1, y.planeEdgeWidth_ = 1.75f;
  y.cellLineStyle_ = 2, y.cellMode_ = 2, y.cellLineWidth_ = 2.25f;
  for (int k = 0; k < 3; k++) y.cellColour_[k] = static_cast<unsigned char>(91 + k);
  y.labelSize_ = 14, y.labelOffsetZ_ = 0.375f, y.perspectiveDepth_ = 2.125f;
  for (int k = 0; k < 3; k++) y.background_[k] = static_cast<unsigned char>(101 + k);
  y.fogStart_ = 0.3125f, y.fogEnd_ = 0.875f;
  for (int i = 0; i < 4; i++) {
    Light &l = y.lights_[i];
    // Each light is the one before it shifted by a step: the matrix of light 0 starts at 0.125 and
    // that of light 1 at 0.25. The ambient bytes lie in 110 to 143, the diffuse in 150 to 183 and
    // the specular in 190 to 223, so a colour read into another field cannot match.
    for (int k = 0; k < 16; k++) l.matrix_[k] = 0.125f * static_cast<float>(k + i + 1);
    for (int k = 0; k < 4; k++) l.position_[k] = -0.25f * static_cast<float>(k + i + 1);
    for (int k = 0; k < 3; k++) l.direction_[k] = 0.5f * static_cast<float>(k - i);
    for (int k = 0; k < 4; k++) {
      l.ambient_[k] = static_cast<unsigned char>(110 + 10 * i + k);
      l.diffuse_[k] = static_cast<unsigned char>(150 + 10 * i + k);
      l.specular_[k] = static_cast<unsigned char>(190 + 10 * i + k);
    }
  }
  XStyle::Material *materials[6] = {&y.atomMaterial_,    &y.bondMaterial_,  &y.polyMaterial_,
                                    &y.surfaceMaterial_, &y.shapeMaterial_, &y.planeMaterial_};
  for (int i = 0; i < 6; i++) {
    for (int k = 0; k < 4; k++)
      materials[i]->specular_[k] = static_cast<unsigned char>(7 * i + k + 1);
    materials[i]->shininess_ = 12.5f + i;
  }
}

// What the user changes on the generated model, after the build: labels
// and hidden atoms, a labelled face, hidden bonds and polyhedra; and the
// looks of the atom types.
void FillGenerated(Scene &scene) {
  Crystal &p = *scene.phases_[0];
  // Must run after the build, which makes the lists indexed here. A failed ASSERT only leaves this
  // function, so the caller has to ask for a fatal failure before it goes on. The lower bounds
  // follow from the indices used below: atom 3 needs more than three atoms.
  ASSERT_LT(p.atoms_.size(), 1000u);
  ASSERT_GT(p.atoms_.size(), 3u);
  ASSERT_GT(p.bonds_.size(), 1u);
  ASSERT_GT(p.polyhedra_.size(), 1u);
  ASSERT_GT(p.faces_.size(), 1u);
  p.atoms_[0]->flags_ |= XAtom::LABEL_SHOWN;
  // Clears the shown bit and leaves the others alone, so this atom's code turns from 'c' to 'a',
  // or from 'd' to 'b' when it is labelled. The cast brings the inverted mask back to the width of
  // the flags.
  p.atoms_[2]->flags_ &= static_cast<unsigned short>(~XAtom::SHOWN);
  p.atoms_[3]->flags_ |= XAtom::LABEL_SHOWN;
  p.faces_[1]->flags_ |= HKLPlane::LABEL_SHOWN;
  p.bonds_[1]->flags_ &= static_cast<unsigned char>(~Bond::SHOWN);
  p.polyhedra_[0]->flags_ &= static_cast<unsigned char>(~Polyhedron::SHOWN);
  ASSERT_GE(scene.atomTypes_.size(), 2u);
  for (unsigned long i = 0; i < 2; i++) {
    Element &e = *scene.atomTypes_[i];
    e.radius_ = 1.25f + 0.5f * static_cast<float>(i);
    for (int k = 0; k < 3; k++) e.colour_[k] = static_cast<unsigned char>(120 + 10 * i + k);
    for (int k = 0; k < 4; k++) e.polyColour_[k] = static_cast<unsigned char>(160 + 10 * i + k);
  }
}

class NativeRoundTrip : public ReadingTest {
 protected:
  // Reads a file of either kind by its path. The reference taken first keeps the scene alive
  // during the read; the list then holds it, so the own reference can go. A refused file returns
  // null, with the code left in result_ for the failure message, and the scene still stays in the
  // list until the test ends.
  Scene *Load(const std::string &path) {
    Scene *scene = new Scene(1);
    scene->AddRef();
    scene->filePath_ = path;
    result_ = ReadFile(*scene);
    owned_.add(scene);
    Object::Release(scene);
    return result_ == 0 ? scene : nullptr;
  }
  OutputCapture quiet_;
  // Members are destroyed in reverse order, so the scenes declared below go before the folder that
  // their files lie in.
  TempDir dir_;
  ObjVector<Scene> owned_;
  int result_ = 0;
};

TEST_F(NativeRoundTrip, EveryWrittenFieldComesBack) {
  std::filesystem::create_directories(dir_ / "import");
  // Written before FillStructure runs, which reads it for phase 3, and read once more when the
  // native file is opened.
  dir_.Write("import/NaCl.cif", kImportedCif);
  Scene *scene = Load(dir_.Write("x.cif", kPhaseCif));
  ASSERT_TRUE(scene) << result_;
  // The order is fixed: the build needs the bond rules, forms and phases set here, and the states
  // set by FillGenerated need the objects that the build makes. Filling the structure after the
  // build would leave the model without them.
  FillStructure(*scene, dir_.path());
  FillStyle(scene->style_);
  scene->Build(nullptr, 1);
  FillGenerated(*scene);
  if (HasFatalFailure()) return;

  const FieldList fields = WrittenFields();
  Scene *fresh = new Scene(1);
  fresh->AddRef();
  owned_.add(fresh);
  Object::Release(fresh);
  // Each kind of field (the same field of every phase, site or list entry)
  // is away from a new scene's value somewhere.
  std::map<std::string, bool> moved;
  for (const auto &field : fields) {
    // "phase 0 site 2 charge" and "phase 4 site 1 charge" both become "phase # site # charge". A
    // kind starts as false and turns true once one of its fields differs from the new scene.
    // Without this check a field still at its default would pass the round trip even if the file
    // never held it.
    const std::string kind = std::regex_replace(field.first, std::regex("[0-9]+"), "#");
    moved[kind] = moved[kind] || field.second(*scene) != field.second(*fresh);
  }
  for (const auto &kind : moved)
    EXPECT_TRUE(kind.second) << kind.first << " is nowhere set away from a new scene's value";

  const std::string path = dir_ / "full.norix";
  ASSERT_EQ(save_data(path, *scene), 1);
  Scene *back = Load(path);
  ASSERT_TRUE(back) << result_ << "\n" << OutputCapture::err();
  // Fatal, because Phase would otherwise put an empty phase in place of each missing one and bury
  // the cause under a long list of differing fields.
  ASSERT_EQ(back->phases_.size(), static_cast<unsigned long>(kPhases));
  // A phase placed relative to itself turns from its previous placement,
  // which the file keeps: the placement is compared as read, before the
  // build moves it on. Everything else once the build has made the model.
  std::map<std::string, std::string> asRead;
  for (const auto &field : fields)
    if (field.first.find("layer matrix") != std::string::npos)
      asRead[field.first] = field.second(*back);
  back->Build(nullptr, 2);
  for (const auto &field : fields) {
    const auto read = asRead.find(field.first);
    // The expected side is always the filled scene after its build. The other side is the stored
    // text for the layer matrices and is rendered now for the rest. The loop does not stop at a
    // difference, so one run names all the fields that were lost.
    EXPECT_EQ(read != asRead.end() ? read->second : field.second(*back), field.second(*scene))
        << field.first << " was not kept";
  }
}

// The same words in the same order, where two numbers count as the same
// word when their values agree to a millionth.
static bool SameWordsAndValues(const std::string &a, const std::string &b) {
  return WordsAgree(a, b, [](double x, double y) {
    // The tolerance is absolute up to 1 and relative above it: 0.5 may differ by 0.000001 and a
    // cell angle of 90 by 0.00009.
    return std::fabs(x - y) <= 1e-6 * std::max(1.0, std::fabs(x));
  });
}

// A displacement value that the source file did not give ("?", or no
// column at all) stays unknown through the native file: the CIF written
// after the round trip says "?" where the CIF written directly does, and
// no writer is handed the stand-in as a value. Files that hold a number
// read as that number; 0 is what older files held for "no value".
TEST_F(NativeRoundTrip, UnknownDisplacementStaysUnknown) {
  const std::string cifs[] = {
      // No displacement column.
      "data_a\n_cell_length_a 4\n_cell_length_b 4\n_cell_length_c 4\n_cell_angle_alpha 90\n"
      "_cell_angle_beta 90\n_cell_angle_gamma 90\n_symmetry_space_group_name_H-M 'P 1'\n"
      "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
      "Fe1 0 0 0\nO1 0.5 0.5 0.5\n",
      // A column with "?" beside a value, and B instead of U.
      "data_b\n_cell_length_a 4\n_cell_length_b 4\n_cell_length_c 4\n_cell_angle_alpha 90\n"
      "_cell_angle_beta 90\n_cell_angle_gamma 90\n_symmetry_space_group_name_H-M 'P 1'\n"
      "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
      "_atom_site_B_iso_or_equiv\nFe1 0 0 0 ?\nO1 0.5 0.5 0.5 0.75\n",
  };
  for (int k = 0; k < 2; k++) {
    Scene *scene = Load(dir_.Write("u" + std::to_string(k) + ".cif", cifs[k]));
    ASSERT_TRUE(scene) << result_;
    const std::string native = dir_ / ("u" + std::to_string(k) + ".norix");
    ASSERT_EQ(save_data(native, *scene), 1);
    Scene *back = Load(native);
    ASSERT_TRUE(back) << result_;
    back->Build(nullptr, 1);
    for (unsigned long i = 0; i < 2; i++) {
      const XSite &before = *scene->phases_[0]->sites_[i], &after = *back->phases_[0]->sites_[i];
      EXPECT_EQ(after.flags_ & kSiteIsoNotGiven, before.flags_ & kSiteIsoNotGiven) << k << " " << i;
      // Compared exactly, also where the flag says that the value is unknown: the number held
      // behind the flag must come back unchanged, as must the B value 0.75 of the second file.
      EXPECT_EQ(after.isoDisp_, before.isoDisp_) << k << " " << i;
    }
    // Site 0 has no value in either source, so the flag has to be set here. The comparison above
    // would also pass if the flag were lost on both sides.
    EXPECT_TRUE(back->phases_[0]->sites_[0]->flags_ & kSiteIsoNotGiven) << k;
    // The CIF of the reopened file is the CIF of the source, word for word;
    // numbers may differ in their digits only (the CIF keeps the digits of
    // the file it was read from, the native file its own).
    const std::string direct = dir_ / "direct.cif", after = dir_ / "after.cif";
    ASSERT_TRUE(export_data(EXPORT_CIF, 0, direct, *scene, 0));
    ASSERT_TRUE(export_data(EXPORT_CIF, 0, after, *back, 0));
    EXPECT_TRUE(SameWordsAndValues(ReadText(after), ReadText(direct)))
        << k << "\n" << ReadText(after) << "\n" << ReadText(direct);
    // Guards the comparison of the two CIFs in the same way: they would also agree if both had a
    // number where "?" belongs.
    EXPECT_NE(ReadText(after).find(" ?"), std::string::npos) << k;
    // So is the SHELX file: no U made from the stand-in.
    const std::string directIns = dir_ / "direct.ins", afterIns = dir_ / "after.ins";
    ASSERT_TRUE(export_data(EXPORT_SHELX, 0, directIns, *scene, 0));
    ASSERT_TRUE(export_data(EXPORT_SHELX, 0, afterIns, *back, 0));
    EXPECT_EQ(ReadText(afterIns), ReadText(directIns)) << k;
    // An unknown site holds the number 1.0, as the end of this test shows for the older file.
    // Taken as a B value it would become U = 1 / (8 * pi * pi) = 0.01267, so this figure in the
    // file would mean that the number was written as if it had been measured.
    EXPECT_EQ(ReadText(afterIns).find("0.01267"), std::string::npos) << k;
  }

  // Numbers in older files: 1 is a value, 0 none.
  const std::string old =
      "#NORIX_FORMAT_VERSION 3.3.0\n\nCRYSTAL\n\nTITLE\nold\n\nGROUP\n1 1 P 1\n"
      "CELLP\n4 4 4 90 90 90\n0 0 0 0 0 0\nSTRUC\n"
      "  1 Fe Fe1 1.0 0 0 0 1a 1\n 0 0 0 0\n  2 O O1 1.0 0.5 0.5 0.5 1a 1\n 0 0 0 0\n"
      "  0 0 0 0 0 0 0\nTHERI 0\n  1 Fe1 1.000000\n  2 O1 0.000000\n  0 0 0\n" +
      NativeStyleEnd();
  Scene *oldScene = Load(dir_.Write("old.norix", old));
  ASSERT_TRUE(oldScene) << result_;
  oldScene->Build(nullptr, 1);
  // Both sites end with 1.0 in isoDisp_: for the first it is the value in the file, for the
  // second, whose row holds 0, it is what an unknown site carries. The flag alone tells them
  // apart, so code that uses the number has to look at the flag first.
  const XSite &known = *oldScene->phases_[0]->sites_[0], &none = *oldScene->phases_[0]->sites_[1];
  EXPECT_FALSE(known.flags_ & kSiteIsoNotGiven);
  EXPECT_EQ(known.isoDisp_, 1.0f);
  EXPECT_TRUE(none.flags_ & kSiteIsoNotGiven);
  EXPECT_EQ(none.isoDisp_, 1.0f);
}

}  // namespace
